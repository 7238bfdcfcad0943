// tst_kx_frmMain.cpp: the main window driven offscreen: list and sorting, bars, views, commands
// during an action, the close questions and the single-instance rule
#include "app/kx_unit_Settings.h"
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_PanelBar.h"
#include "kx_testMainWindow.h"
#include "kx_testShell.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibFile.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QListView>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// A volume "MYDISC" with subfolders b and A, files c.txt and B.TXT and an archive z.zip.
struct TSmallLibrary
{
    // Borrowed pointers into GlobalData->VolumeTree. The struct has no destructor, so the nodes
    // stay in the tree after it goes out of scope; a test that needs the tree empty again clears
    // it itself, as startupLibrary does.
    TLibNode* Root = nullptr;
    TLibNode* FolderB = nullptr;

    // Builds straight into the global volume tree, so a window from init() must be there first.
    // The entries go in unsorted (b, A, c.txt, B.TXT, z.zip), which lets the sort tests tell a
    // sorted list from one left in insertion order.
    TSmallLibrary()
    {
        TLibTree& tree = GlobalData->VolumeTree;
        auto root = std::make_unique<TLibFolder>();
        root->Name = QStringLiteral("MYDISC");
        root->Location = QStringLiteral("Shelf 3");
        root->SourcePath = QStringLiteral("/media/disc/");
        Root = AddFolderNode(&tree, nullptr, std::move(root));
        // The local pointer was emptied by the move above, so from here on the folder is reached
        // only through its node.
        TLibFolder* f = Root->Folder();
        f->Add(TLibFolderItem::NewFolder(QStringLiteral("b"), 40000));
        f->Add(TLibFolderItem::NewFolder(QStringLiteral("A"), 40001));
        f->Add(TLibFolderItem::NewFile(QStringLiteral("c.txt"), 300, 40002));
        f->Add(TLibFolderItem::NewFile(QStringLiteral("B.TXT"), 20, 40003));
        // The archive is made as a folder entry and then given a size. That mix is what the
        // sorting and picture checks rely on: it is placed among the files and has a picture index
        // of its own.
        auto zip = TLibFolderItem::NewFolder(QStringLiteral("z.zip"), 40004);
        zip->Size = 1000;
        f->Add(std::move(zip));
        // Runs once per entry after the archive has its size, since a size set later would not be
        // seen here. The sizes 300, 20 and 1000 make the 1 320 that selectingAVolumeFillsTheBars
        // expects.
        for (int i = 0; i < f->Count(); ++i)
            AddEntrySize(f->Items(i));
        // The subfolders need tree nodes besides their list entries, matched by name. The archive
        // gets an entry but no node here; volumeTreePictures adds that node for itself.
        FolderB = AddFolderNode(&tree, Root, std::make_unique<TLibFolder>(QStringLiteral("b")));
        AddFolderNode(&tree, Root, std::make_unique<TLibFolder>(QStringLiteral("A")));
    }
};

// Reads the names in row order, so comparing the result with a list checks the displayed order and
// the number of rows at once.
QStringList listedNames(const TFileListModel* Model)
{
    QStringList names;
    for (int r = 0; r < Model->rowCount(); ++r)
        names << Model->Entry(r)->Name().toString();
    return names;
}

} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the slot with the same
// name plus "_data". init() and cleanup() surround every such row, so no window is carried from
// one row to the next.
class TestFrmMain : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlsOfTheActionChannelExist();
    void stopLineOnlyAfterAStop();
    void sortsByName_data();
    void sortsByName();
    void headerClicksToggleDirection();
    void selectingAVolumeFillsTheBars();
    void viewStylesKeepBothMenusInStep();
    void commandsDuringAnAction_data();
    void commandsDuringAnAction();
    void closeQuestions_data();
    void closeQuestions();
    void secondInstanceIsRefused_data();
    void secondInstanceIsRefused();
    void startupLibrary_data();
    void startupLibrary();
    void volumeTreePictures_data();
    void volumeTreePictures();
    void everyCommandWithNothingSelected();

private:
    TTestMainWindow m_window;
};

void TestFrmMain::init()
{
    m_window = NewTestMainWindow();
}

// Also runs after a test that has already released the window, as secondInstanceIsRefused does;
// resetting an empty pointer does nothing.
void TestFrmMain::cleanup()
{
    m_window.reset();
}

void TestFrmMain::controlsOfTheActionChannelExist()
{
    // Every control the channel switches must exist, or a command would stay usable mid-action.
    for (const QStringList* names : { &IdleOnlyCommands(), &IdleOnlyMenus(), &StopCommands(), &BrowsingControls() }) {
        // The name is passed as the failure message, because the bare expression would not tell
        // which control is absent. The test ends at the first one it misses.
        for (const QString& name : *names)
            QVERIFY2(m_window->Control(name), qPrintable(name));
    }
}

// "Stopped by user." is written when the user stopped an action, never at the start of the
// window nor at the end of an action that ran to its end.
void TestFrmMain::stopLineOnlyAfterAStop()
{
    // Taken from the text table rather than written out, so the counts below follow the wording
    // the window itself uses.
    const QString stopped = GetText(QStringLiteral("msgsStopped"));
    // The log must start empty: the later counts are totals over the whole log, not differences.
    QCOMPARE(m_window->msgs->toPlainText(), QString());
    QVERIFY(m_window->Action(QStringLiteral("tbOpen"))->isEnabled());
    QVERIFY(!m_window->Action(QStringLiteral("tbStop"))->isEnabled());

    // An action that runs to its end, without a Stop in between, must leave the count at 0.
    GlobalData->BeginAction(QStringLiteral("Adding"), 10);
    GlobalData->EndAction(QStringLiteral("Done."));
    QCOMPARE(m_window->msgs->toPlainText().count(stopped), 0);

    // At the Stop, and again after the action's summary.
    GlobalData->BeginAction(QStringLiteral("Adding"), 10);
    m_window->Action(QStringLiteral("tbStop"))->trigger();
    // One line comes from the Stop itself while the action is still open. EndAction then brings
    // the total to 2, and the endsWith check shows that the second line follows the summary
    // "Done." instead of preceding it.
    QCOMPARE(m_window->msgs->toPlainText().count(stopped), 1);
    GlobalData->EndAction(QStringLiteral("Done."));
    QVERIFY(m_window->msgs->toPlainText().endsWith(stopped));
    QCOMPARE(m_window->msgs->toPlainText().count(stopped), 2);
}

void TestFrmMain::sortsByName_data()
{
    // The direction codes are those of GlobalData->SortDirections: 1 is descending, 2 is
    // ascending.
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("expected");
    // Folders first, upper-cased names, the archive among the files.
    QTest::newRow("ascending") << 2 << QStringList { "A", "b", "B.TXT", "c.txt", "z.zip" };
    // Descending mirrors the whole list, groups included, so the folders end up at the bottom
    // instead of staying on top.
    QTest::newRow("descending") << 1 << QStringList { "z.zip", "c.txt", "B.TXT", "b", "A" };
}

void TestFrmMain::sortsByName()
{
    QFETCH(int, direction);
    QFETCH(QStringList, expected);
    TSmallLibrary lib;
    // Column and direction are set before the node is selected, because nothing after SelectNode
    // asks for another sort. Directions are kept per column, hence the index 0 for column 0.
    GlobalData->SortColumn = 0;
    GlobalData->SortDirections[0] = quint8(direction);
    m_window->SelectNode(lib.Root);
    QCOMPARE(listedNames(m_window->ListModel()), expected);
    // Pictures: folder 0, archive 1, files from the file-type cache.
    const TFileListModel* model = m_window->ListModel();
    // The row is looked up in the expected list, which was just shown to equal the model.
    // Ascending, "A" is row 0 and "z.zip" row 4; descending, it is the other way round, and the
    // pictures must move with the entries.
    QCOMPARE(model->ImageIndex(int(expected.indexOf(QStringLiteral("A")))), 0);
    QCOMPARE(model->ImageIndex(int(expected.indexOf(QStringLiteral("z.zip")))), 1);
}

void TestFrmMain::headerClicksToggleDirection()
{
    TSmallLibrary lib;
    m_window->SelectNode(lib.Root);
    m_window->lvColumnClick(flcSize);
    QCOMPARE(GlobalData->SortColumn, quint8(flcSize));
    // The first click on the size column sorts descending, so the largest entry, the archive with
    // 1000, comes first. The second click turns the same column round and puts it last.
    QCOMPARE(listedNames(m_window->ListModel()).first(), QStringLiteral("z.zip"));
    m_window->lvColumnClick(flcSize);
    const QStringList ascending = listedNames(m_window->ListModel());
    QCOMPARE(ascending.last(), QStringLiteral("z.zip"));
    // 20 must come before 300. Only the files are compared, so the check does not depend on where
    // the folders are placed.
    QCOMPARE(ascending.indexOf(QStringLiteral("B.TXT")) < ascending.indexOf(QStringLiteral("c.txt")), true);
    // The arrange items of both menus follow the header.
    QVERIFY(m_window->Action(QStringLiteral("miFArrangeSize"))->isChecked());
    QVERIFY(m_window->Action(QStringLiteral("pmLVArrangeSize"))->isChecked());
    // Selecting another folder keeps the chosen column and direction.
    m_window->SelectNode(lib.FolderB);
    m_window->SelectNode(lib.Root);
    QCOMPARE(listedNames(m_window->ListModel()), ascending);
}

void TestFrmMain::selectingAVolumeFillsTheBars()
{
    TSmallLibrary lib;
    m_window->SelectNode(lib.Root);
    QCOMPARE(m_window->PanelText(QStringLiteral("sb_loc"), 0), QStringLiteral("Shelf 3"));
    // The path bar shows the volume name in brackets, with a backslash as separator, and not the
    // SourcePath with its forward slashes.
    QCOMPARE(m_window->PanelText(QStringLiteral("sb_fp"), 0), QStringLiteral("[MYDISC]\\"));
    // The count covers all entries of the folder: two folders, two files and the archive. The size
    // next to it groups thousands with a blank.
    QCOMPARE(m_window->PanelText(QStringLiteral("sb"), 0), QStringLiteral("Files: 5"));
    QCOMPARE(m_window->PanelText(QStringLiteral("sb"), 1), QStringLiteral("Size: 1 320"));
    QCOMPARE(m_window->PanelText(QStringLiteral("sb_tree"), 0), QStringLiteral("Volumes: 1"));
    QCOMPARE(m_window->PanelText(QStringLiteral("sb_colL"), 0), QStringLiteral("Items: 0"));
    QCOMPARE(m_window->infolblLoc->text(), QStringLiteral("Location: Shelf 3"));
    // Deleting the shown folder's node empties the list instead of leaving dangling rows.
    lib.Root->Delete();
    QCOMPARE(m_window->ListModel()->rowCount(), 0);
}

void TestFrmMain::viewStylesKeepBothMenusInStep()
{
    TSmallLibrary lib;
    m_window->SelectNode(lib.Root);
    m_window->Action(QStringLiteral("pmLVLargeIcons"))->trigger();
    // Two widgets share the stack: lvIcons serves the icon and list styles by changing its view
    // mode, while lv is used for details. Each switch below is triggered from one menu and checked
    // in the other.
    QCOMPARE(m_window->lvStack->currentWidget(), m_window->lvIcons);
    QCOMPARE(m_window->lvIcons->viewMode(), QListView::IconMode);
    QVERIFY(m_window->Action(QStringLiteral("miFLargeIcons"))->isChecked());
    m_window->Action(QStringLiteral("miFList"))->trigger();
    QCOMPARE(m_window->lvIcons->viewMode(), QListView::ListMode);
    QCOMPARE(m_window->lvIcons->flow(), QListView::TopToBottom);
    QVERIFY(m_window->Action(QStringLiteral("pmLVList"))->isChecked());
    m_window->Action(QStringLiteral("miFDetails"))->trigger();
    QCOMPARE(m_window->lvStack->currentWidget(), m_window->lv);
    // Both views share one selection: invert in one style shows in the other.
    m_window->InvertSelection2Click();
    // Nothing is selected at first, so inverting selects all five entries, and inverting again
    // returns to none.
    QCOMPARE(m_window->SelectedEntries().size(), 5);
    m_window->InvertSelection2Click();
    QCOMPARE(m_window->SelectedEntries().size(), 0);
}

void TestFrmMain::commandsDuringAnAction_data()
{
    // Decides only whether the trees and the list are disabled during an action. Commands such as
    // tbOpen and miImport must be off in both rows, and both Stop commands on.
    QTest::addColumn<bool>("disableControls");
    QTest::newRow("controls disabled") << true;
    QTest::newRow("controls stay usable") << false;
}

void TestFrmMain::commandsDuringAnAction()
{
    QFETCH(bool, disableControls);
    TSmallLibrary lib;
    m_window->SelectNode(lib.Root);
    // Cleared so that the check after the refused delete can prove that nothing was changed.
    GlobalData->Library->Modified = false;
    // Must be set before BeginAction, which is the call that switches the controls.
    GlobalData->DisableControls = disableControls;
    GlobalData->BeginAction(QStringLiteral("Adding"), 10);
    // isVisibleTo is used because the window is never shown in this test; isVisible would be false
    // whatever the panel's own state is.
    QVERIFY(m_window->infoPan->isVisibleTo(m_window.get()));
    // Selecting an entry and opening the list's menu gives back nothing the action took away,
    // and a delete that still gets through is refused.
    m_window->lv->selectionModel()->setCurrentIndex(
        m_window->ListModel()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(m_window->SelectedEntry());
    m_window->pmLvPopup();
    // Opening an entry only browses, so it stays available during the action, unlike the
    // properties and the real source next to it.
    QVERIFY(m_window->Action(QStringLiteral("pmLVOpen"))->isEnabled());
    QVERIFY(!m_window->Action(QStringLiteral("pmLVProperties"))->isEnabled());
    QVERIFY(!m_window->Action(QStringLiteral("pmLVRealSource"))->isEnabled());
    const int entries = lib.Root->Folder()->Count();
    {
        // A scope of its own, so that the recorded list holds only what the delete asked. The
        // single expected entry is the refusal; a delete confirmation there would mean that the
        // command had gone further than it may.
        TAskScope ask;
        m_window->lv->setFocus();
        m_window->tbDelClick();
        QCOMPARE(ask->Asked, QStringList { GetText(QStringLiteral("errStop")) });
    }
    QCOMPARE(lib.Root->Folder()->Count(), entries);
    QVERIFY(!GlobalData->Library->Modified);
    QCOMPARE(m_window->Action(QStringLiteral("tbOpen"))->isEnabled(), false);
    QCOMPARE(m_window->Action(QStringLiteral("miImport"))->isEnabled(), false);
    QCOMPARE(m_window->Action(QStringLiteral("tbStop"))->isEnabled(), true);
    QCOMPARE(m_window->Action(QStringLiteral("miVStopProcess"))->isEnabled(), true);
    // With the setting off the user can keep browsing during the action, so both widgets stay
    // enabled.
    QCOMPARE(m_window->tvNodes->isEnabled(), !disableControls);
    QCOMPARE(m_window->lvStack->isEnabled(), !disableControls);
    QCOMPARE(m_window->PanelText(QStringLiteral("sb_main"), 1), QStringLiteral("Adding"));
    GlobalData->EndAction(QStringLiteral("Done."));
    QCOMPARE(m_window->Action(QStringLiteral("tbOpen"))->isEnabled(), true);
    QCOMPARE(m_window->Action(QStringLiteral("tbStop"))->isEnabled(), false);
    QVERIFY(m_window->tvNodes->isEnabled());
    QVERIFY(!m_window->infoPan->isVisibleTo(m_window.get()));
    // The recent list is empty, so it stays disabled after the action.
    QCOMPARE(m_window->Action(QStringLiteral("miReopen"))->isEnabled(), false);
    // The closing text is extended with the library's counts, hence "Volumes: 1" behind the
    // "Done." passed to EndAction.
    QVERIFY(m_window->msgs->toPlainText().contains(QStringLiteral("Done. Volumes: 1")));
}

void TestFrmMain::closeQuestions_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("confirmExit");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("closes");
    // The answers are stored as ints in the data column and turned back into TAskAnswer by
    // closeQuestions.
    const int yes = int(TAskAnswer::Yes), no = int(TAskAnswer::No), cancel = int(TAskAnswer::Cancel);
    QTest::newRow("unmodified asks nothing") << false << false << true << QList<int> {} << QStringList {} << true;
    // A running action blocks the close by itself: the one message appears, and neither the exit
    // nor the save question follows.
    QTest::newRow("action running") << true << false << true << QList<int> {}
                                    << QStringList { "Stop current process first." } << false;
    // The questions form a chain, and a No to the first ends it, so the save question is never
    // put.
    QTest::newRow("exit answered no") << false << true << true << QList<int> { no } << QStringList { "Exit?" } << false;
    QTest::newRow("save cancelled") << false << true << true << QList<int> { yes, cancel }
                                    << QStringList { "Exit?", "Save changes?" } << false;
    // Declining the save lets the window close without it, whereas Cancel in the row above keeps
    // the window open.
    QTest::newRow("save declined") << false << true << true << QList<int> { yes, no }
                                   << QStringList { "Exit?", "Save changes?" } << true;
    // Without the exit question the chain starts at the save question, so the single No is the
    // answer to that one.
    QTest::newRow("no exit question") << false << true << false << QList<int> { no } << QStringList { "Save changes?" }
                                      << true;
}

void TestFrmMain::closeQuestions()
{
    QFETCH(bool, running);
    QFETCH(bool, modified);
    QFETCH(bool, confirmExit);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, closes);
    // Set up before the window is closed, so the questions are recorded and answered in the order
    // of the row's list.
    TAskScope ask;
    for (int a : answers)
        ask->Answers.push_back(TAskAnswer(a));
    GlobalData->Library->Modified = modified;
    GlobalData->ConfirmExit = confirmExit;
    if (running)
        GlobalData->BeginAction(QStringLiteral("Adding"), 0);
    // The window has to be visible first, or the isVisible check after the close could not tell a
    // refused close from an accepted one.
    m_window->show();
    QCOMPARE(m_window->close(), closes);
    QCOMPARE(ask->Asked, asked);
    QCOMPARE(m_window->isVisible(), !closes);
    // Ends the action that kept the window open, so cleanup() does not destroy a window in the
    // middle of one.
    if (running)
        GlobalData->EndAction(QString());
}

void TestFrmMain::secondInstanceIsRefused_data()
{
    QTest::addColumn<bool>("multiApps");
    QTest::newRow("multi apps off") << false;
    QTest::newRow("multi apps on") << true;
}

void TestFrmMain::secondInstanceIsRefused()
{
    QFETCH(bool, multiApps);
    // The window from init() goes first, so the settings and the lock prepared below concern only
    // the second window.
    m_window.reset();
    // Settings of another version are wiped at start, so the store must carry this one.
    WriteRegValue(SettingsRoot, QStringLiteral("Version"), SettingsVersion);
    WriteRegValue(SettingsRoot + QStringLiteral("Defaults"), QStringLiteral("Multi Apps"), multiApps);
    // QLockFile does not create missing folders, so the lock could not be taken without this.
    QDir().mkpath(RuntimeFolder());
    QLockFile other(LockFileName());
    // Plays the first instance: the lock is taken without waiting and held until the function
    // returns, so it is still in place while the second window starts.
    QVERIFY(other.tryLock(0));
    // Must exist before the window is made, because the message is put during construction.
    TAskScope ask;
    TTestMainWindow second = NewMainWindow();
    QCOMPARE(second->InstanceRefused(), !multiApps);
    QCOMPARE(ask->Asked, multiApps ? QStringList() : QStringList { QStringLiteral("Application already running!") });
}

void TestFrmMain::startupLibrary_data()
{
    QTest::addColumn<QString>("argument"); // "good", "damaged", "missing" or "" for none
    QTest::addColumn<bool>("loadLast");
    QTest::addColumn<int>("volumes");
    QTest::addColumn<int>("errors");
    QTest::newRow("argument names the library") << "good" << false << 1 << 0;
    QTest::newRow("last library") << "" << true << 1 << 0;
    QTest::newRow("last library, load last off") << "" << false << 0 << 0;
    // A library named on the command line is not replaced by the last one: even with loadLast on,
    // the result is 0 volumes and one message.
    QTest::newRow("missing argument: said, the last not opened") << "missing" << true << 0 << 1;
    QTest::newRow("damaged library: empty, error once") << "damaged" << false << 0 << 1;
}

void TestFrmMain::startupLibrary()
{
    QFETCH(QString, argument);
    QFETCH(bool, loadLast);
    QFETCH(int, volumes);
    QFETCH(int, errors);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.kxc"));
    {
        // Writes a valid library and then empties the global state, so any volume counted later
        // can only come from the load under test.
        TSmallLibrary lib;
        SaveLibrary(*GlobalData->Library, good, *GlobalData);
        GlobalData->VolumeTree.Clear();
        GlobalData->NewLibrary(false);
    }
    const QString damaged = dir.filePath(QStringLiteral("damaged.kxc"));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QFile source(good);
    QVERIFY(source.open(QIODevice::ReadOnly));
    file.write(source.readAll().left(60)); // cut inside the first volume
    // Closing flushes the buffered bytes, which must be on disk before the window reads the file.
    file.close();

    TAskScope ask;
    GlobalData->LoadLast = loadLast;
    GlobalData->Library->FileName = good; // as "Last Library" leaves it
    // Stays empty for the rows without an argument; then only LoadLast decides whether the last
    // library is opened.
    QStringList arguments;
    if (argument == u"good")
        arguments << good;
    else if (argument == u"damaged")
        arguments << damaged;
    else if (argument == u"missing")
        arguments << dir.filePath(QStringLiteral("none.kxc"));
    m_window->OpenStartupLibrary(arguments);
    QCOMPARE(GlobalData->VolumeTree.TopCount(), volumes);
    QCOMPARE(int(ask->Asked.size()), errors);
    // Where nothing was loaded the remembered file name must go too; otherwise the empty library
    // would still carry the name of the good file.
    if (volumes == 0) {
        QCOMPARE(GlobalData->CollectionTree.Count(), 0);
        QCOMPARE(GlobalData->Library->FileName, QString());
    }
    // An error names the file it is about, and a load that failed reports no load.
    if (errors)
        QVERIFY2(
            ask->Asked.first().contains(QDir::toNativeSeparators(arguments.first())), qPrintable(ask->Asked.first()));
    QVERIFY(!m_window->msgs->toPlainText().contains(FormatText(GetText(QStringLiteral("msgsLoaded")), { damaged })));
}

void TestFrmMain::volumeTreePictures_data()
{
    QTest::addColumn<int>("kind"); // 0 root, 1 folder, 2 archive
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("picture");
    QTest::newRow("root") << 0 << false << false << 3;
    // A volume root has no expanded picture: 3 stays 3, and only selection changes it to 4.
    QTest::newRow("root expanded") << 0 << true << false << 3;
    QTest::newRow("root selected") << 0 << false << true << 4;
    QTest::newRow("folder") << 1 << false << false << 0;
    QTest::newRow("folder expanded") << 1 << true << false << 1;
    QTest::newRow("folder selected") << 1 << false << true << 2;
    QTest::newRow("archive") << 2 << false << false << 5;
    // An expanded archive shares picture 1 with an expanded folder; only the closed state has its
    // own picture, 5. In the next row selection wins over expansion, giving 2.
    QTest::newRow("archive expanded") << 2 << true << false << 1;
    QTest::newRow("archive selected") << 2 << true << true << 2;
}

void TestFrmMain::volumeTreePictures()
{
    QFETCH(int, kind);
    QFETCH(bool, expanded);
    QFETCH(bool, selected);
    QFETCH(int, picture);
    TSmallLibrary lib;
    TLibNode* zip
        = AddFolderNode(&GlobalData->VolumeTree, lib.Root, std::make_unique<TLibFolder>(QStringLiteral("z.zip")));
    // The order must match the kind column: 0 root, 1 folder, 2 archive.
    const TLibNode* nodes[] = { lib.Root, lib.FolderB, zip };
    QCOMPARE(TfrmMain::VolumeNodeImage(nodes[kind], expanded, selected), picture);
}

// Every command of the window on an empty library with nothing selected: the dialogs it opens
// are closed at once, questions are answered Yes, file dialogs cancelled; nothing may crash,
// and no library appears from nowhere.
void TestFrmMain::everyCommandWithNothingSelected()
{
    TAskScope ask;
    TShellScope shell;
    QTimer closer;
    closer.setInterval(20);
    // The timer fires inside the event loop of the modal dialog, which is what lets it act while
    // trigger() below is still waiting for that dialog. Modal widgets that are not a QDialog are
    // left alone.
    connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start();
    const QStringList leaving { "miExit" }; // would close the window under test
    int triggered = 0;
    for (QAction* action : m_window->findChildren<QAction*>()) {
        // Skips actions without a name and those that merely open a submenu, as neither stands for
        // a command of its own.
        if (action->objectName().isEmpty() || action->menu() || leaving.contains(action->objectName()))
            continue;
        action->trigger();
        ++triggered;
    }
    // Guards the loop itself: if the filter skipped nearly everything, the checks below would pass
    // without having tested much.
    QVERIFY(triggered > 100);
    QCOMPARE(GlobalData->VolumeTree.Count(), 0);
    // Stopped is true while no action runs, so this shows that no command left one open.
    QVERIFY(GlobalData->Stopped);
}

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFrmMain)
#include "tst_kx_frmMain.moc"
