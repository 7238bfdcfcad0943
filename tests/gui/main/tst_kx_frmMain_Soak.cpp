// tst_kx_frmMain_Soak.cpp: a bounded run of random commands, selections and paints on the real
// main window while its scans, updates, imports, loads, saves and searches run
#include "app/kx_unit_Session.h"
#include "gui/main/kx_frmMain.h"
#include "kx_testMainWindow.h"
#include "kx_testSoak.h"
#include <QTemporaryDir>
#include <QTest>

namespace {

// Counted, not timed, so a loaded machine runs the same steps, only slower.
constexpr qint64 kSteps = 600;

} // namespace

class TestFrmMainSoak : public QObject
{
    Q_OBJECT
private slots:
    void randomUseWhileActionsRun();
};

void TestFrmMainSoak::randomUseWhileActionsRun()
{
    const quint32 seed = TSoakDriver::SeedFromEnvironment();
    qInfo("soak seed %u (set KX_SOAK_SEED=%u to replay)", seed, seed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TTestMainWindow window = NewTestMainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    TSoakDriver soak(*window, dir.path(), seed);
    soak.Run(kSteps);
    const TSoakCounts& c = soak.Counts();
    qInfo("steps %lld, commands %lld, dialogs %lld, selections %lld, paints %lld, nested %lld, source changes %lld",
        c.Steps, c.Commands, c.Dialogs, c.Selections, c.Paints, c.Nested, c.SourceChanges);
    QVERIFY2(c.Findings.isEmpty(), qPrintable(c.Findings.join(u'\n')));
    QCOMPARE(c.Steps, kSteps);
    // Every command came back and nothing is left running.
    QVERIFY(GlobalData->Stopped);
}

QTEST_MAIN(TestFrmMainSoak)
#include "tst_kx_frmMain_Soak.moc"
