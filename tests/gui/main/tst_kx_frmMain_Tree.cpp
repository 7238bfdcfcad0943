// tst_kx_frmMain_Tree.cpp: renaming volume roots in the tree, refresh, and auto-sized list columns
#include "gui/main/kx_frmMain.h"
#include "kx_testMainWindow.h"
#include "kx_testSupport.h"
#include "platform/kx_unit_AppPaths.h"
#include <QAction>
#include <QFile>
#include <QTest>
#include <QTreeView>

// Drives a real main window through volume renames in the tree model, a list refresh and column
// auto-sizing, then checks the models, the selection and the library's Modified flag. Qt Test runs
// init() before each test slot and cleanup() after it, so a test starts with a new window and
// fills GlobalData->VolumeTree itself. The tests share only m_window and GlobalData, and take
// nodes from volume() as raw pointers.
class TestFrmMainTree : public QObject
{
    Q_OBJECT

    TTestMainWindow m_window;

    // The null parent makes the new node a root, the only kind the rename test expects setData()
    // to accept.
    static TLibNode* volume(const QString& Title)
    {
        auto root = std::make_unique<TLibFolder>();
        root->Name = Title;
        return AddFolderNode(&GlobalData->VolumeTree, nullptr, std::move(root));
    }

private slots:
    void init()
    {
        m_window = NewTestMainWindow();
        GlobalData->AlphaSort = true;
    }
    void cleanup() { m_window.reset(); }

    void renamingAVolumeRootMovesItAmongItsSiblings()
    {
        TLibNode* b = volume(QStringLiteral("B disc"));
        TLibNode* c = volume(QStringLiteral("C disc"));
        TLibNode* sub = AddFolderNode(&GlobalData->VolumeTree, b, std::make_unique<TLibFolder>(QStringLiteral("sub")));
        // Cleared after the setup, so that the later checks see only what setData() does to the
        // flag.
        GlobalData->Library->Modified = false;
        TLibTreeModel* model = m_window->TreeModel();

        QVERIFY(!model->setData(model->IndexOf(sub), QStringLiteral("renamed"), Qt::EditRole)); // only roots
        QCOMPARE(sub->Folder()->Name, QStringLiteral("sub"));
        QVERIFY(!GlobalData->Library->Modified);

        QVERIFY(model->setData(model->IndexOf(c), QStringLiteral("A disc"), Qt::EditRole));
        QCOMPARE(c->Folder()->Name, QStringLiteral("A disc"));
        // "A disc" sorts before "B disc", so the renamed root goes from row 1 to row 0.
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("A disc"));
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("B disc"));
        QCOMPARE(m_window->SelectedNode(), c);
        QVERIFY(GlobalData->Library->Modified);
    }

    void refreshShowsEntriesAddedBehindTheList()
    {
        TLibNode* v = volume(QStringLiteral("Disc"));
        v->Folder()->Add(TLibFolderItem::NewFile(QStringLiteral("one.txt"), 1, 45000));
        m_window->SelectNode(v);
        QCOMPARE(m_window->ListModel()->rowCount(), 1);
        // Goes straight to the folder, past the window; the row count is checked only after the
        // refresh.
        v->Folder()->Add(TLibFolderItem::NewFile(QStringLiteral("two.txt"), 2, 45000));
        m_window->tbRefreshClick();
        QCOMPARE(m_window->ListModel()->rowCount(), 2);
        QCOMPARE(m_window->SelectedNode(), v);
    }

    void autoResizeFitsTheNameColumn()
    {
        TLibNode* v = volume(QStringLiteral("Disc"));
        const QString longName = QString(120, u'w') + QStringLiteral(".txt");
        v->Folder()->Add(TLibFolderItem::NewFile(longName, 1, 45000));
        QAction* autoResize = m_window->Action(QStringLiteral("miAutoResizeColumns"));
        // trigger() toggles a checkable action, so it must start unchecked for the trigger below
        // to switch it on.
        autoResize->setChecked(false);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->SelectNode(v);
        QCOMPARE(m_window->lv->columnWidth(flcName), TfrmMain::DefaultColumnWidth(flcName));
        autoResize->trigger(); // checks it
        QVERIFY(autoResize->isChecked());
        QVERIFY(m_window->lv->columnWidth(flcName) > TfrmMain::DefaultColumnWidth(flcName));
    }
};

QTEST_MAIN(TestFrmMainTree)
#include "tst_kx_frmMain_Tree.moc"
