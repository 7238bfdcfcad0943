// tst_kx_gui_FirstStartSize.cpp: the main window's size at the first start fits the screen
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_FirstStartSize.h"
#include "kx_testMainWindow.h"
#include <QScreen>
#include <QTest>

// Checks the size rule on plain numbers first, then on a real window. The table rows feed screen
// sizes to FirstStartSize without needing such a screen, and the last test confirms that a newly
// built main window takes that size and sits centred.
class TestFirstStartSize : public QObject
{
    Q_OBJECT
private slots:
    void fitsTheScreen_data();
    void fitsTheScreen();
    void firstStartUsesIt();
};

void TestFirstStartSize::fitsTheScreen_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("expected");
    // 80% of 1920x1040 is 1536x832, and the width stops at 1400. On the netbook row 80% of 576 is
    // 460, raised to 560.
    QTest::newRow("full HD: most of it") << QSize(1920, 1040) << QSize(1400, 832);
    QTest::newRow("4K: not sprawling") << QSize(3840, 2120) << QSize(1400, 1000);
    QTest::newRow("laptop") << QSize(1366, 728) << QSize(1092, 582);
    QTest::newRow("netbook: at least usable") << QSize(1024, 576) << QSize(819, 560);
    QTest::newRow("tiny: never larger than the screen") << QSize(640, 480) << QSize(640, 480);
    QTest::newRow("doubled scale on full HD") << QSize(960, 520) << QSize(800, 520);
}

void TestFirstStartSize::fitsTheScreen()
{
    QFETCH(QSize, available);
    QFETCH(QSize, expected);
    QCOMPARE(FirstStartSize(available), expected);
}

void TestFirstStartSize::firstStartUsesIt()
{
    TTestMainWindow window = NewTestMainWindow(); // an empty key store: a first start
    const QRect available = window->screen()->availableGeometry();
    // The layout's minimum can exceed the computed size on a small test screen, so the expectation
    // grows with it.
    const QSize expected = FirstStartSize(available.size()).expandedTo(window->minimumSizeHint());
    QCOMPARE(window->size(), expected);
    QCOMPARE(window->geometry().center(), available.center());
}

QTEST_MAIN(TestFirstStartSize)
#include "tst_kx_gui_FirstStartSize.moc"
