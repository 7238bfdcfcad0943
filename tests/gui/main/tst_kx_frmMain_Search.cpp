// tst_kx_frmMain_Search.cpp: the main window opens the search window and serves its Locate
#include "gui/main/kx_frmMain.h"
#include "gui/search/kx_frmSearch.h"
#include "gui/search/kx_gui_ResultView.h"
#include "gui/search/kx_gui_SearchModels.h"
#include "kx_testMainWindow.h"
#include "kx_testSearchLibrary.h"
#include "kx_testSupport.h"
#include "platform/kx_unit_KeyStore.h"
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <cstdlib>

// Checks the traffic between the main window and its search window in both directions: menu
// commands open the search window with the right fields preset, and Locate there selects the node
// and list row here. A fresh main window is made before each test and destroyed after it, and the
// tests reach the search window through it. Controls are looked up by object name, and list rows
// are picked by entry name after the tree node that holds them has been selected. The last two
// tests cover where the search window opens and how its placement survives a restart.
class TestFrmMainSearch : public QObject
{
    Q_OBJECT

    TTestMainWindow m_window;

    // T can't be deduced, so callers name the control's type. A missing name or a wrong type ends
    // the whole run through qFatal, which is why callers use the result without a null check.
    template <class T> T* searchChild(const char* Name) const
    {
        T* w = m_window->SearchWindow()->findChild<T*>(QString::fromLatin1(Name));
        if (!w)
            qFatal("no control %s", Name);
        return w;
    }
    // Looks through the rows of the node now shown in the list, so SelectNode must come first. The
    // comparison is exact, letter case included. A missing name records a failure, but QFAIL
    // returns from this helper alone and the calling test goes on.
    void selectListEntry(const QString& Name)
    {
        TFileListModel* model = m_window->ListModel();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->Entry(r)->Name() == Name) {
                // The row becomes both current and selected, and an earlier selection is dropped,
                // so the command that follows sees a single entry.
                m_window->lv->selectionModel()->setCurrentIndex(
                    model->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return;
            }
        }
        QFAIL(qPrintable(Name));
    }

private slots:
    void init() { m_window = NewTestMainWindow(); }
    void cleanup() { m_window.reset(); }

    void commandsOpenTheWindow()
    {
        TTestSearchLibrary lib;
        TfrmSearch* search = m_window->SearchWindow();
        m_window->Action(QStringLiteral("miFind"))->trigger();
        QVERIFY(search->isVisible());
        // The plain Find command leaves cbSel off; the tree's own search command at the end of
        // this test must turn it on.
        QVERIFY(!searchChild<QCheckBox>("cbSel")->isChecked());

        // With nothing selected in the list, search by name does nothing.
        searchChild<QLineEdit>("edSearch")->setText(QStringLiteral("kept"));
        m_window->Action(QStringLiteral("pmLVSearchBy"))->trigger();
        QCOMPARE(searchChild<QLineEdit>("edSearch")->text(), QStringLiteral("kept"));

        m_window->SelectNode(lib.Cd1);
        selectListEntry(QStringLiteral("xAbY.txt"));
        m_window->Action(QStringLiteral("pmLVSearchBy"))->trigger();
        QCOMPARE(searchChild<QLineEdit>("edSearch")->text(), QStringLiteral("xAbY.txt"));
        QVERIFY(!searchChild<QCheckBox>("cbDup")->isChecked());

        // Duplicates start at once: a.mp3 is found three times over both volumes.
        m_window->SelectNode(lib.Music);
        selectListEntry(QStringLiteral("a.mp3"));
        m_window->Action(QStringLiteral("pmLVSearchDuplicates"))->trigger();
        QVERIFY(searchChild<QCheckBox>("cbDup")->isChecked());
        QCOMPARE(search->Search().Results.DupRows.size(), size_t(3));

        m_window->SelectNode(lib.Backup);
        m_window->Action(QStringLiteral("pmTvSearch"))->trigger();
        QVERIFY(searchChild<QCheckBox>("cbSel")->isChecked());
    }

    void locateSelectsNodeAndRow()
    {
        TTestSearchLibrary lib;
        TfrmSearch* search = m_window->SearchWindow();
        search->ShowSearchBy(QStringLiteral("a.Mp3"));
        // Letter case decides here: with cbCase on, the a.mp3 in Music no longer matches and one
        // row is left, so the steps below can rely on row 0.
        searchChild<QCheckBox>("cbCase")->setChecked(true);
        search->tbFindClick();
        TResultView* slv = searchChild<TResultView>("slv");
        QCOMPARE(slv->model()->rowCount(), 1);
        slv->setFocus();
        slv->selectionModel()->select(
            slv->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        search->pmiLocateClick();
        // Both halves count: the tree has to move to the folder that holds the file, and the list
        // has to select the file's row in it.
        QCOMPARE(m_window->SelectedNode(), lib.Sub);
        QCOMPARE(m_window->SelectedEntry(), TTestSearchLibrary::Entry(QStringLiteral("Backup\\sub\\a.Mp3")));
    }

    // The first time, the search window opens over the main window, with the result columns
    // up to the path in view.
    void searchWindowFirstOpensOverTheMainWindow()
    {
        m_window->setGeometry(
            QRect(m_window->screen()->availableGeometry().topLeft() + QPoint(100, 80), QSize(600, 400)));
        m_window->show();
        // The window must really be on screen before its frame is measured and the search window
        // is placed against it.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->Action(QStringLiteral("miFind"))->trigger();
        TfrmSearch* search = m_window->SearchWindow();
        QVERIFY(search->isVisible());
        const QPoint offset = search->frameGeometry().center() - m_window->frameGeometry().center();
        // Centres are whole pixels, so odd widths or heights may shift them slightly; up to 2
        // pixels each way are allowed.
        QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2,
            qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        const TResultView* slv = search->findChild<TResultView*>(QStringLiteral("slv"));
        QVERIFY(slv);
        // Right edge of the path column as seen in the view: starting at 300 with a width of 250
        // it ends at 550, so the viewport must be at least 550 wide.
        const int pathEnd = slv->header()->sectionViewportPosition(TSearchResultModel::colPath)
            + slv->header()->sectionSize(TSearchResultModel::colPath);
        // A screen too narrow for the columns gets a window as wide as the screen.
        QVERIFY2(pathEnd <= slv->viewport()->width()
                || search->frameGeometry().width() >= search->screen()->availableGeometry().width(),
            qPrintable(QString::number(pathEnd)));
    }

    // The program's end does not close the search window by itself: it keeps its placement.
    void searchWindowOpenAtExitKeepsItsPlacement()
    {
        TfrmSearch* search = m_window->SearchWindow();
        m_window->Action(QStringLiteral("miFind"))->trigger();
        const QRect wanted(search->screen()->availableGeometry().topLeft() + QPoint(30, 40), QSize(620, 440));
        search->setGeometry(wanted);
        m_window->show();
        // The search window is still open at this point; closing the main window has to be enough
        // to store its placement.
        QVERIFY(m_window->close());
        m_window.reset();
        TKeyStore::Reset(); // read back from the file, as the next start does
        // NewMainWindow keeps what is stored, while NewTestMainWindow would start from an empty
        // store and lose the placement under test.
        m_window = NewMainWindow();
        m_window->Action(QStringLiteral("miFind"))->trigger();
        QCOMPARE(m_window->SearchWindow()->geometry(), wanted);
    }
};

QTEST_MAIN(TestFrmMainSearch)
#include "tst_kx_frmMain_Search.moc"
