// tst_kx_frmMain_Library.cpp: the main window's library commands driven offscreen: new, open,
// reload, save, close, import, delete, open real source and the cover command
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_PanelBar.h"
#include "gui/print/kx_frmPrintCover.h"
#include "kx_testMainWindow.h"
#include "kx_testSearchLibrary.h"
#include "kx_testShell.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibFile.h"
#include "model/kx_unit_LibOpen.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_AppPaths.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

using TLib = TTestSearchLibrary;

// The volume "DISC" with the subfolders "other" and "sub" (holding deep.txt; its entry counts
// 50 bytes, as an archive's would), and the files f0.txt … f7.txt of 100 bytes each.
TLibNode* makeDisc()
{
    // The volume ends up with ten entries, two subfolders and eight files, and the tests below
    // count down from that ten.
    TLibNode* disc = TLib::Volume(QStringLiteral("DISC"), QString());
    TLib::Folder(disc, QStringLiteral("other"));
    // The folder entry's 50 bytes and the file's 5 are kept different on purpose: when "sub" is
    // deleted, the volume's total must fall by 5 + 50 = 55, so losing either part shows up in the
    // sum.
    TLib::File(TLib::Folder(disc, QStringLiteral("sub"), 0, 50), QStringLiteral("deep.txt"), 5);
    // Eight files leave one over after the largest deletion in the tests, which takes f0.txt to
    // f6.txt and must keep f7.txt.
    for (int i = 0; i < 8; ++i)
        TLib::File(disc, QStringLiteral("f%1.txt").arg(i), 100);
    return disc;
}

// Passing nullptr as the parent addresses the top level. Titles come in the tree's order, which
// need not be the order of creation: after the import test, DISC stands before MINE although MINE
// was there first.
QStringList topTitles()
{
    QStringList titles;
    for (int i = 0; i < GlobalData->VolumeTree.TopCount(); ++i)
        titles << GlobalData->VolumeTree.Child(nullptr, i)->Text();
    return titles;
}

// Lists just the direct child nodes. Files have no nodes, so DISC gives "other" and "sub" here
// while its folder counts ten entries.
QStringList childTitles(const TLibNode* Node)
{
    QStringList titles;
    for (int i = 0; i < Node->Count(); ++i)
        titles << Node->Item(i)->Text();
    return titles;
}

// Builds the expected question from the same text table and formatter as the program, so a check
// depends on the text key and the file name and not on the wording.
QString quoted(const QString& Key, const QString& FileName)
{
    return FormatText(GetText(Key), { FileName });
}

} // namespace

// Qt Test runs init before and cleanup after each test function and each of its data rows, so rows
// share neither a window nor files. The library itself is reached through GlobalData, and the
// tests prepare its modified mark and file name where a check depends on them.
class TestFrmMainLibrary : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveAsAddsTheExtensionAndOpenReadsItBack();
    void thumbnailsFollowSaveAndOpen();
    void saveAsksBeforeReplacing();
    void newAtTheEndOfTheSaveThatAQuestionAskedFor();
    void newAndClose_data();
    void newAndClose();
    void reload_data();
    void reload();
    void recentItemOpensItsPathAfterConfLoad();
    void openRefusesAnUnknownFileAndKeepsTheLibrary();
    void importAddsVolumesAndKeepsTheFileName();
    void deleteFilesFromTheList_data();
    void deleteFilesFromTheList();
    void deleteKeepsTheListSorted();
    void deleteSubfolderEntryDropsItsNode();
    void deleteNodesFromTheTree_data();
    void deleteNodesFromTheTree();
    void realSourceGoesToTheShell_data();
    void realSourceGoesToTheShell();
    void printOpensTheCoverForTheSelectedVolume();
    void undoTakesBackHandEditsUntilTheSave();

private:
    // Gives a path inside the temporary folder without creating anything. It needs m_dir, so it
    // may be used between init and cleanup and not outside them.
    QString path(const QString& Name) const { return m_dir->filePath(Name); }
    QString savedDisc(); // a library file holding DISC; the window is left with an empty library
    void focus(QWidget* Widget);
    void selectEntries(const QStringList& Names);
    QStringList listed() const;

    // Owns the folder on disk: destroying the object removes the folder with all the libraries
    // saved in it. Being declared before the window, it also outlives the window when the members
    // are destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    TTestMainWindow m_window;
};

void TestFrmMainLibrary::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_window = NewTestMainWindow();
}

void TestFrmMainLibrary::cleanup()
{
    // The window goes first so that the files it may have open or named do not vanish while it
    // still exists.
    m_window.reset();
    m_dir.reset();
}

// Saves by a direct call and not by a window command, so no dialog answers have to be prepared.
// The nodes made here go with the clearing; a test that needs DISC afterwards must open the
// returned file and fetch the node from the tree again.
QString TestFrmMainLibrary::savedDisc()
{
    makeDisc();
    const QString name = path(QStringLiteral("disc.KXC"));
    SaveLibrary(*GlobalData->Library, name, *GlobalData);
    m_window->ClearLibrary(false);
    return name;
}

// A widget reports focus only while its window is active, hence the wait before setFocus. A failed
// QVERIFY here leaves this helper and marks the test as failed, but the calling test carries on
// with its next line.
void TestFrmMainLibrary::focus(QWidget* Widget)
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    Widget->setFocus();
    QVERIFY(Widget->hasFocus());
}

// Looks names up in the folder the list is showing and converts them to rows, so it works under
// any sort order. The right node must have been selected in the window before the call.
void TestFrmMainLibrary::selectEntries(const QStringList& Names)
{
    QItemSelectionModel* selection = m_window->lv->selectionModel();
    selection->clearSelection();
    const TFileListModel* model = m_window->ListModel();
    for (const QString& name : Names) {
        const int row = model->RowOf(model->Folder()->Find(name));
        QVERIFY2(row >= 0, qPrintable(name));
        // Select without a clearing flag adds the row to those chosen so far. ClearAndSelect would
        // leave just the last name selected and the tests with several files would delete one.
        selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Names come in row order, so the result shows how the list is sorted as well as what it holds.
QStringList TestFrmMainLibrary::listed() const
{
    QStringList names;
    for (int row = 0; row < m_window->ListModel()->rowCount(); ++row)
        names << m_window->ListModel()->Entry(row)->Name().toString();
    return names;
}

void TestFrmMainLibrary::saveAsAddsTheExtensionAndOpenReadsItBack()
{
    makeDisc();
    // Set by hand so that the check for a cleared mark after the save proves something.
    GlobalData->Library->Modified = true;
    TAskScope ask;
    // The name is given without an extension; the file must still appear as typed.KXC. FileNames
    // holds the answers for the file dialogs in the order they are shown.
    ask->FileNames = { path(QStringLiteral("typed")) };
    m_window->tbSaveAsClick();
    const QString saved = path(QStringLiteral("typed.KXC"));
    QVERIFY(QFileInfo(saved).isFile());
    QCOMPARE(ask->FileRequests.size(), 1);
    QCOMPARE(ask->FileRequests[0].Kind, TFileDialogKind::Save);
    QCOMPARE(ask->FileRequests[0].DefaultSuffix, QStringLiteral("KXC"));
    QCOMPARE(GlobalData->Library->FileName, saved);
    QVERIFY(!GlobalData->Library->Modified);

    // Nothing is lost by New over the saved library, nor by Open over the new empty one: no
    // question on the way.
    ask->FileNames = { saved };
    m_window->tbNewClick();
    QCOMPARE(GlobalData->VolumeTree.Count(), 0);
    QVERIFY(!GlobalData->Library->Modified);
    m_window->tbOpenClick();
    QCOMPARE(ask->Asked, QStringList());
    QCOMPARE(topTitles(), QStringList { "DISC" });
    QCOMPARE(childTitles(GlobalData->VolumeTree.FirstNode()), QStringList({ "other", "sub" }));
    // The node titles cover the two subfolders alone, so the entry count is what shows that the
    // eight files were read back as well.
    QCOMPARE(GlobalData->VolumeTree.FirstNode()->Folder()->Count(), 10);
    QCOMPARE(GlobalData->Library->FileName, saved);
    QVERIFY(!GlobalData->Library->Modified);
}

// A thumbnail the session holds is saved beside the library and found again after New and
// Open; a copy of the library without its store still opens, with one message.
void TestFrmMainLibrary::thumbnailsFollowSaveAndOpen()
{
    makeDisc();
    TLibFolderItem* photo = TLib::Entry(QStringLiteral("DISC\\f1.txt"));
    const QString id = GlobalData->Thumbnails.Put("thumbnail bytes");
    // The tag on the entry is the sole link between the library and the picture. It is saved with
    // the entry, so the id must still find the same bytes after New has emptied the store and Open
    // has filled it again.
    EntryTags(*photo).SetTag(TThumbStore::TagKey, id);
    // Two pictures go in, but one has no tag pointing at it. The count is expected to be 0 after
    // New and 1 after Open, not 2.
    GlobalData->Thumbnails.Put("no entry refers to this one");
    GlobalData->Library->Modified = true;
    TAskScope ask;
    ask->FileNames = { path(QStringLiteral("photos.KXC")) };
    m_window->tbSaveAsClick();
    const QString saved = path(QStringLiteral("photos.KXC"));
    // The store's name is the library's full name with .thumbs added, extension included:
    // photos.KXC.thumbs.
    QVERIFY(QFileInfo(saved + QStringLiteral(".thumbs")).isFile());

    ask->FileNames = { saved };
    m_window->tbNewClick();
    QCOMPARE(GlobalData->Thumbnails.Count(), 0);
    m_window->tbOpenClick();
    QCOMPARE(GlobalData->Thumbnails.Get(id), QByteArray("thumbnail bytes"));
    QCOMPARE(GlobalData->Thumbnails.Count(), 1); // the one nothing referred to was freed

    // Copies the library file and leaves its store behind, so copy.KXC still has an entry with a
    // thumbnail id but no copy.KXC.thumbs to look in.
    QVERIFY(QFile::copy(saved, path(QStringLiteral("copy.KXC"))));
    ask->FileNames = { path(QStringLiteral("copy.KXC")) };
    m_window->tbNewClick();
    m_window->tbOpenClick();
    QCOMPARE(GlobalData->Library->FileName, path(QStringLiteral("copy.KXC")));
    QCOMPARE(GlobalData->VolumeTree.FirstNode()->Folder()->Count(), 10);
    // Counting the occurrences, and not just looking for one, catches a message repeated for the
    // same absent store.
    QCOMPARE(m_window->msgs->toPlainText().count(QStringLiteral("copy.KXC.thumbs")), 1);
}

void TestFrmMainLibrary::saveAsksBeforeReplacing()
{
    const QString name = savedDisc();
    const QString other = path(QStringLiteral("other.KXC"));
    QVERIFY(QFile::copy(name, other));
    // The two files are identical at this point, so one set of bytes serves both checks: the
    // library's own file must differ from it after Ctrl+S, and the other file must still equal it
    // after the cancelled save.
    const QByteArray before = ReadFileBytes(other);
    TAskScope ask;
    ask->FileNames = { name };
    m_window->tbOpenClick();
    TLib::Volume(QStringLiteral("NEW"), QString());
    GlobalData->Library->Modified = true;

    // Ctrl+S writes the library's own file without a word.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Sent as a key and not as a call so that the shortcut itself is tested; that is why the
    // window has to be active first.
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ask->Asked, QStringList());
    QVERIFY(ReadFileBytes(name) != before);
    QVERIFY(!GlobalData->Library->Modified);
    QCOMPARE(ask->FileRequests.size(), 1); // only the open dialog: save kept the file name

    // Save as onto its own file asks nothing either; onto another existing file it does.
    GlobalData->Library->Modified = true;
    // Two names for the two Save as commands that follow, the library's own file first and the
    // foreign one second.
    ask->FileNames = { name, other };
    m_window->tbSaveAsClick();
    QCOMPARE(ask->Asked, QStringList());
    GlobalData->Library->Modified = true;
    // Cancel has to leave everything as it was: the other file's bytes, the modified mark and the
    // library's old file name.
    ask->Answers = { TAskAnswer::Cancel };
    m_window->tbSaveAsClick();
    QCOMPARE(ask->Asked, QStringList { quoted(QStringLiteral("confReplace"), other) });
    QCOMPARE(ReadFileBytes(other), before);
    QVERIFY(GlobalData->Library->Modified);
    QCOMPARE(GlobalData->Library->FileName, name);
}

// The events processed at the end of a save may run New while the command whose question asked
// for the save still holds the library it read.
void TestFrmMainLibrary::newAtTheEndOfTheSaveThatAQuestionAskedFor()
{
    TAskScope ask; // Yes to every question
    makeDisc();
    TLibObj& library = *GlobalData->Library;
    library.FileName = path(QStringLiteral("disc.KXC"));
    library.Modified = true;
    // The action passed in runs when the question is answered with Yes. It triggers New right
    // after saving, which stands for the events a save may process, so the query returns to a
    // library that has been emptied meanwhile. The checks below read the library through
    // GlobalData again.
    const TAskAnswer answer = SaveChangesQuery(library, GlobalData->ConfirmSaveChanges, [this, &library] {
        SaveLibraryAs(library, library.FileName, *GlobalData);
        m_window->Action(QStringLiteral("tbNew"))->trigger();
    });
    // The library was saved, so New asked nothing and left an empty library with nothing to
    // lose: the command that asked may go on over it.
    QCOMPARE(answer, TAskAnswer::Yes);
    QVERIFY(!GlobalData->Library->Modified);
    QCOMPARE(GlobalData->VolumeTree.TopCount(), 0);
    QVERIFY(GlobalData->Library->FileName.isEmpty());
    QVERIFY(QFile::exists(path(QStringLiteral("disc.KXC"))));
}

void TestFrmMainLibrary::newAndClose_data()
{
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("confirm");
    // The answers are stored as int and cast back to TAskAnswer by the test, in the order the
    // questions are expected. An empty list also tells the test to start from an unchanged
    // library.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("saveAs"); // the name the save dialog gives, if it is shown
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("cleared");
    const int yes = int(TAskAnswer::Yes), no = int(TAskAnswer::No), cancel = int(TAskAnswer::Cancel);
    // No to saving followed by Yes to creating discards the changes: both questions appear, in
    // this order, and the library is cleared.
    QTest::newRow("new: save question first, then create") << false << true << QList<int> { no, yes } << QString()
                                                           << QStringList { "Save changes?", "Create New?" } << true;
    QTest::newRow("new: cancel keeps the library")
        << false << true << QList<int> { cancel } << QString() << QStringList { "Save changes?" } << false;
    // Yes to saving, then no name chosen: the library is still unsaved, so nothing is lost.
    QTest::newRow("new: save without a name keeps the library")
        << false << true << QList<int> { yes } << QString() << QStringList { "Save changes?" } << false;
    // Declining to save does not by itself permit closing. The second No keeps the volumes and the
    // modified mark.
    QTest::newRow("close: answered no") << true << true << QList<int> { no, no } << QString()
                                        << QStringList { "Save changes?", "Close Current Library?" } << false;
    // With the confirmation off, the save question is still asked, and No to it is enough to
    // close.
    QTest::newRow("close: confirmation off")
        << true << false << QList<int> { no } << QString() << QStringList { "Save changes?" } << true;
    // Saved first: nothing is left to lose, so the second question is not asked.
    QTest::newRow("close: saved on the way")
        << true << true << QList<int> { yes } << QStringLiteral("saved.KXC") << QStringList { "Save changes?" } << true;
    QTest::newRow("new: unchanged library") << false << true << QList<int> {} << QString() << QStringList {} << true;
    QTest::newRow("close: unchanged library") << true << true << QList<int> {} << QString() << QStringList {} << true;
}

void TestFrmMainLibrary::newAndClose()
{
    QFETCH(bool, close);
    QFETCH(bool, confirm);
    QFETCH(QList<int>, answers);
    QFETCH(QString, saveAs);
    QFETCH(QStringList, asked);
    QFETCH(bool, cleared);
    TLibNode* disc = makeDisc();
    m_window->SelectNode(disc);
    // Derived from the answers: a row that expects questions needs unsaved changes, and the two
    // rows for an unchanged library have none.
    GlobalData->Library->Modified = !answers.isEmpty();
    (close ? GlobalData->ConfirmClose : GlobalData->ConfirmNew) = confirm;
    TAskScope ask;
    for (int a : answers)
        ask->Answers.push_back(TAskAnswer(a));
    // Without a name the save dialog returns nothing, which is how the row that says Yes but
    // chooses no file comes about.
    if (!saveAs.isEmpty())
        ask->FileNames = { path(saveAs) };
    m_window->Action(close ? QStringLiteral("miClose") : QStringLiteral("tbNew"))->trigger();
    QCOMPARE(ask->Asked, asked);
    // Compares two truth values, so a library cleared when it should have been kept fails just
    // like the reverse. The list is checked too, since it could go on showing a folder that is
    // gone.
    QCOMPARE(GlobalData->VolumeTree.Count() == 0, cleared);
    QCOMPARE(m_window->ListModel()->rowCount() == 0, cleared);
    // The empty library that follows has nothing to save.
    QCOMPARE(GlobalData->Library->Modified, !cleared);
}

void TestFrmMainLibrary::reload_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("asked");
    // Tells the outcomes apart: DISC alone means that the file was read again and NEW was dropped,
    // while DISC with NEW means that the library in memory was kept.
    QTest::addColumn<QStringList>("volumes");
    const int yes = int(TAskAnswer::Yes), no = int(TAskAnswer::No);
    QTest::newRow("tool button") << "tbReload" << true << QList<int> { no, yes }
                                 << QStringList { "Save changes?", "Reload Current Library?" }
                                 << QStringList { "DISC" };
    QTest::newRow("menu item") << "miReload" << true << QList<int> { no, yes }
                               << QStringList { "Save changes?", "Reload Current Library?" } << QStringList { "DISC" };
    QTest::newRow("reload declined") << "tbReload" << true << QList<int> { no, no }
                                     << QStringList { "Save changes?", "Reload Current Library?" }
                                     << QStringList { "DISC", "NEW" };
    QTest::newRow("no file name: nothing happens")
        << "tbReload" << false << QList<int> {} << QStringList {} << QStringList { "DISC", "NEW" };
}

void TestFrmMainLibrary::reload()
{
    QFETCH(QString, command);
    QFETCH(bool, named);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, volumes);
    const QString name = savedDisc();
    TAskScope ask;
    if (named) {
        ask->FileNames = { name };
        m_window->tbOpenClick();
    } else {
        // Reads the same volume by a direct call that leaves the library without a file name, so
        // there is content but nothing to reload it from.
        OpenLibrary(*GlobalData->Library, name, true, false, GlobalData->LoadOptions(*GlobalData->Library));
    }
    TLib::Volume(QStringLiteral("NEW"), QString());
    GlobalData->Library->Modified = true;
    for (int a : answers)
        ask->Answers.push_back(TAskAnswer(a));
    m_window->Action(command)->trigger();
    QCOMPARE(ask->Asked, asked);
    QCOMPARE(topTitles(), volumes);
    QCOMPARE(GlobalData->Library->FileName, named ? name : QString());
    // Two volumes mean that NEW is still there unsaved, so the mark must be set; after a real
    // reload one volume is left and the mark must be clear.
    QCOMPARE(GlobalData->Library->Modified, volumes.size() > 1);
}

void TestFrmMainLibrary::recentItemOpensItsPathAfterConfLoad()
{
    const QString name = savedDisc();
    // Stands for a recent item: the path travels in the action's data and the slot is the one the
    // Open button uses. The action is a local whose parent is the window, so it is destroyed at
    // the end of this function, before cleanup destroys the window.
    QAction item(m_window.get());
    item.setData(name);
    connect(&item, &QAction::triggered, m_window.get(), &TfrmMain::tbOpenClick);
    TAskScope ask;
    // Changes the user chose not to save: "confLoad" guards them, and Cancel keeps them.
    TLib::Volume(QStringLiteral("NEW"), QString());
    GlobalData->Library->Modified = true;
    // No gets past the question about saving, which leads to the second question about loading
    // over the changes. Cancel there must keep NEW.
    ask->Answers = { TAskAnswer::No, TAskAnswer::Cancel };
    item.trigger();
    QCOMPARE(ask->Asked, QStringList({ "Save changes?", quoted(QStringLiteral("confLoad"), name) }));
    QCOMPARE(topTitles(), QStringList { "NEW" });
    // Over an unchanged library the recent item opens without a question.
    m_window->ClearLibrary(false);
    // The list of questions grows over the whole scope, so it is emptied before checking that the
    // second opening asks nothing.
    ask->Asked.clear();
    item.trigger();
    QCOMPARE(ask->Asked, QStringList());
    // No file dialog was shown in either round: the path came from the action.
    QVERIFY(ask->FileRequests.isEmpty());
    QCOMPARE(topTitles(), QStringList { "DISC" });
    QCOMPARE(GlobalData->Library->FileName, name);
}

void TestFrmMainLibrary::openRefusesAnUnknownFileAndKeepsTheLibrary()
{
    const QString other = path(QStringLiteral("other.KXC"));
    // This file exists and can be read but announces a version the loader does not accept, so it
    // fails on its content. The second name has no file at all and must give a different message.
    QVERIFY(WriteFileBytes(other, QByteArray::fromHex("0b000000") + "Kavorex 9.9" + QByteArray(40, '\0')));
    makeDisc();
    TAskScope ask;
    ask->FileNames = { other, path(QStringLiteral("missing.KXC")) };
    m_window->tbOpenClick();
    m_window->tbOpenClick();
    // Both name the file.
    QCOMPARE(ask->Asked,
        QStringList({ QDir::toNativeSeparators(other) + QStringLiteral(": Unknown File Version!"),
            quoted(QStringLiteral("errFNF"), path(QStringLiteral("missing.KXC"))) }));
    // DISC is still there after both failures, so a failed opening must not clear the library
    // before it knows that the new one can be read.
    QCOMPARE(topTitles(), QStringList { "DISC" });
    QVERIFY(GlobalData->Library->FileName.isEmpty());
}

void TestFrmMainLibrary::importAddsVolumesAndKeepsTheFileName()
{
    const QString name = savedDisc();
    TLib::Volume(QStringLiteral("MINE"), QString());
    // The library gets a name of its own that differs from the imported file's, or the check that
    // import keeps it would prove nothing.
    GlobalData->Library->FileName = path(QStringLiteral("mine.KXC"));
    GlobalData->Library->Modified = false;
    TAskScope ask;
    ask->FileNames = { name, name };
    // Ok confirms the first import, which finds no changes to ask about. No then declines to save
    // what that import changed, and the last Ok confirms the second import.
    ask->Answers = { TAskAnswer::Ok, TAskAnswer::No, TAskAnswer::Ok };
    m_window->Action(QStringLiteral("miImpLibrabry"))->trigger();
    m_window->Action(QStringLiteral("miImpLibrabry"))->trigger(); // the first import left changes
    const QString question = quoted(QStringLiteral("confImport"), name);
    QCOMPARE(ask->Asked, QStringList({ question, "Save changes?", question }));
    QCOMPARE(ask->FileRequests[0].Kind, TFileDialogKind::Open);
    // Importing the same file twice gives two DISC volumes; equal titles are neither merged nor
    // replaced.
    QCOMPARE(topTitles(), QStringList({ "DISC", "DISC", "MINE" }));
    QCOMPARE(GlobalData->Library->FileName, path(QStringLiteral("mine.KXC")));
    QVERIFY(GlobalData->Library->Modified);
}

void TestFrmMainLibrary::deleteFilesFromTheList_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    const int yes = int(TAskAnswer::Yes), no = int(TAskAnswer::No);
    // The rows cover the three forms of the question: one name stands alone, three names each end
    // in a semicolon, and seven names are cut to the first one followed by dots.
    QTest::newRow("one file") << 1 << yes << "Delete f0.txt";
    QTest::newRow("three files") << 3 << yes << "Delete f0.txt;f1.txt;f2.txt;";
    QTest::newRow("seven files") << 7 << yes << "Delete f0.txt;...";
    QTest::newRow("answered no") << 3 << no << "Delete f0.txt;f1.txt;f2.txt;";
}

void TestFrmMainLibrary::deleteFilesFromTheList()
{
    QFETCH(int, count);
    QFETCH(int, answer);
    QFETCH(QString, question);
    TLibNode* disc = makeDisc();
    const qint64 size = disc->Folder()->Size;
    m_window->SelectNode(disc);
    focus(m_window->lv);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("f%1.txt").arg(i);
    selectEntries(names);
    TAskScope ask;
    ask->Answers = { TAskAnswer(answer) };
    m_window->Action(QStringLiteral("pmLVDelete"))->trigger();
    QCOMPARE(ask->Asked, QStringList { question });
    // Turns the answer into the expected loss, which the checks then share. Three files deleted
    // leave 10 - 3 = 7 entries and 300 bytes less; after No all the numbers stay as they were.
    const int gone = answer == int(TAskAnswer::Yes) ? count : 0;
    QCOMPARE(disc->Folder()->Count(), 10 - gone);
    QCOMPARE(m_window->ListModel()->rowCount(), 10 - gone);
    QCOMPARE(disc->Folder()->Size, size - 100 * gone);
    QVERIFY(disc->Folder()->Find(QStringLiteral("f7.txt")));
    QCOMPARE(childTitles(disc), QStringList({ "other", "sub" }));
    // A declined question deleted nothing, so nothing is left to save.
    QCOMPARE(GlobalData->Library->Modified, gone > 0);
}

void TestFrmMainLibrary::deleteKeepsTheListSorted()
{
    TLibNode* disc = makeDisc();
    m_window->SelectNode(disc);
    focus(m_window->lv);
    // Names descending, which is not the order the folder keeps them in.
    const QStringList natural = listed();
    // One click may give the order the list already had, in which case a second click reverses it.
    // The test needs a different order, because a list rebuilt in folder order would otherwise
    // pass unnoticed.
    m_window->lvColumnClick(0);
    if (listed() == natural)
        m_window->lvColumnClick(0);
    QStringList expected = listed();
    QVERIFY(expected != natural);
    selectEntries({ QStringLiteral("f3.txt") });
    TAskScope ask;
    m_window->tbDelClick();
    // The expected list is the sorted one minus the deleted name, so the comparison checks the
    // order of the remaining rows and not just that the row is gone.
    expected.removeOne(QStringLiteral("f3.txt"));
    QCOMPARE(listed(), expected);
}

void TestFrmMainLibrary::deleteSubfolderEntryDropsItsNode()
{
    TLibNode* disc = makeDisc();
    m_window->SelectNode(disc);
    focus(m_window->lv);
    // A subfolder exists twice, as an entry in the volume's folder and as a node in the tree.
    // Deleting it from the list has to remove both and leave its neighbour "other" alone, with 10
    // - 1 = 9 rows.
    selectEntries({ QStringLiteral("sub") });
    TAskScope ask;
    m_window->tbDelClick();
    QCOMPARE(ask->Asked, QStringList { "Delete sub" });
    QCOMPARE(childTitles(disc), QStringList { "other" });
    QVERIFY(!disc->Folder()->Find(QStringLiteral("sub")));
    QVERIFY(disc->Folder()->Find(QStringLiteral("other")));
    QCOMPARE(m_window->ListModel()->rowCount(), 9);
}

void TestFrmMainLibrary::deleteNodesFromTheTree_data()
{
    QTest::addColumn<bool>("subfolder");
    QTest::addColumn<bool>("confirmFolder");
    QTest::addColumn<QStringList>("asked");
    // The folder question is off in this row and the volume is asked about all the same, so that
    // setting does not cover volumes.
    QTest::newRow("volume") << false << false << QStringList { "Delete DISC" };
    QTest::newRow("subfolder asked") << true << true << QStringList { "Delete sub" };
    QTest::newRow("subfolder, folder question off") << true << false << QStringList {};
}

void TestFrmMainLibrary::deleteNodesFromTheTree()
{
    QFETCH(bool, subfolder);
    QFETCH(bool, confirmFolder);
    QFETCH(QStringList, asked);
    TLibNode* disc = makeDisc();
    TLib::Volume(QStringLiteral("KEEP"), QString());
    GlobalData->ConfirmDeleteFolder = confirmFolder;
    const qint64 size = disc->Folder()->Size;
    // A collections node linking to a file inside goes with it.
    TLibFolderItem* deep = disc->Item(1)->Folder()->Find(QStringLiteral("deep.txt"));
    auto link = std::make_unique<TLibColItem>(QStringLiteral("deep"));
    link->Kind = 2;
    link->LinkItem(deep);
    // The tree takes over the item, while the link inside it still points at an entry owned by the
    // volume. That is why the link has to go when the entry does, and why undo has to restore the
    // two together.
    GlobalData->CollectionTree.Add(nullptr, QStringLiteral("deep"), std::move(link));
    GlobalData->Library->Modified = false; // as just saved
    // Starts the history empty at the unmodified state, so that a single undo can bring the mark
    // back to clear.
    m_window->ResetUndo();
    TLibNode* target = subfolder ? disc->Item(1) : disc; // "sub"
    // Copied before the command runs, because the node is taken out of the tree and its title is
    // still needed for the messages.
    const QString text = target->Text();
    m_window->SelectNode(target);
    focus(m_window->tvNodes);
    TAskScope ask;
    m_window->Action(QStringLiteral("miVDelete"))->trigger();
    QCOMPARE(ask->Asked, asked);
    const QString messages = m_window->msgs->toPlainText();
    QVERIFY(messages.contains(QStringLiteral("Free data.. ") + text));
    QVERIFY(messages.contains(QStringLiteral("Node deleted: ") + text));
    if (subfolder) {
        QCOMPARE(childTitles(disc), QStringList { "other" });
        QVERIFY(!disc->Folder()->Find(QStringLiteral("sub")));
        // deep.txt leaves the volume's total with its folder, and the removed entry's own
        // 50 bytes with the entry.
        QCOMPARE(disc->Folder()->Size, size - 5 - 50);
    } else {
        QCOMPARE(topTitles(), QStringList { "KEEP" });
        // Whatever is selected now, no bar counts or names the deleted volume.
        QCOMPARE(m_window->sb_tree->Text(0), QStringLiteral("Volumes: 1"));
        QVERIFY2(!m_window->sb_fp->Text(0).contains(QStringLiteral("DISC")), qPrintable(m_window->sb_fp->Text(0)));
    }
    QVERIFY(GlobalData->Library->Modified);
    QVERIFY(GlobalData->CollectionTree.Count() == 0);

    // Undo brings back the nodes, the entry, the totals and the collections link as they were;
    // redo deletes them again.
    for (int round = 0; round < 2; ++round) {
        // The pointers taken before the deletion are used again here, so undo must put back the
        // same node and entry objects and not copies of them. The second round repeats this on the
        // state that redo left, which shows that a step can be run back and forth.
        m_window->Action(QStringLiteral("miUndo"))->trigger();
        QCOMPARE(topTitles(), (QStringList { "DISC", "KEEP" }));
        QCOMPARE(childTitles(disc), (QStringList { "other", "sub" }));
        QCOMPARE(disc->Folder()->Size, size);
        QCOMPARE(disc->Folder()->Find(QStringLiteral("sub"))->Size, qint64(50));
        QCOMPARE(GlobalData->CollectionTree.Count(), 1);
        QCOMPARE(GlobalData->CollectionTree.FirstNode()->ColItem()->LinkedItem(), deep);
        QVERIFY(!GlobalData->Library->Modified);
        m_window->Action(QStringLiteral("miRedo"))->trigger();
        QCOMPARE(GlobalData->CollectionTree.Count(), 0);
        QVERIFY(GlobalData->Library->Modified);
    }
    // Once the step is gone the deletion is final, and the totals stay as they are.
    m_window->UndoStack()->clear();
    // The volume's node is read just when a subfolder was deleted. In the other case it was itself
    // deleted, and nothing keeps it once the undo steps have been cleared.
    if (subfolder)
        QCOMPARE(disc->Folder()->Size, size - 5 - 50);
    QCOMPARE(topTitles(), subfolder ? (QStringList { "DISC", "KEEP" }) : (QStringList { "KEEP" }));
}

void TestFrmMainLibrary::realSourceGoesToTheShell_data()
{
    QTest::addColumn<bool>("fromList");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file of the list") << true << "/media/DISC/sub/deep.txt";
    QTest::newRow("folder of the tree") << false << "/media/DISC/sub";
}

void TestFrmMainLibrary::realSourceGoesToTheShell()
{
    QFETCH(bool, fromList);
    QFETCH(QString, expected);
    TLibNode* disc = makeDisc();
    m_window->SelectNode(disc->Item(1)); // "sub"
    // The two views are of different classes, so one side is cast to give the expression a common
    // type. The focus is what differs between the rows: the list sends the selected file, the tree
    // sends the folder.
    focus(fromList ? static_cast<QWidget*>(m_window->lv) : m_window->tvNodes);
    // The file is selected in both rows, so the tree row shows that a selection in the list does
    // not count while the tree has the focus.
    selectEntries({ QStringLiteral("deep.txt") });
    TShellScope shell;
    m_window->pmLVRealSourceClick();
    QCOMPARE(shell.Opened.size(), 1);
    // Cleaning the path removes doubled and trailing slashes, so the comparison rests on the
    // folders and names alone.
    QCOMPARE(QDir::cleanPath(shell.Opened[0].toLocalFile()), expected);
}

void TestFrmMainLibrary::printOpensTheCoverForTheSelectedVolume()
{
    // A second volume makes the selection matter: a cover for the wrong volume would show OTHER in
    // the label.
    TLib::Volume(QStringLiteral("OTHER"), QString());
    TLibNode* disc = makeDisc();
    m_window->SelectNode(disc);
    QString label;
    QStringList front;
    // Triggering the action blocks in the modal dialog's own event loop, so the code that reads
    // and closes the dialog must be queued beforehand. The timer fires inside that loop.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<TfrmPrintCover*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        label = dialog->edLabelL->text();
        front = dialog->itemsFront->toPlainText().split(u'\n');
        // Closes the dialog so that the trigger call can return. The texts have been copied by
        // then, and if no dialog appeared they stay empty and fail the checks below.
        dialog->reject();
    });
    m_window->Action(QStringLiteral("pmTVPrintCover"))->trigger();
    QCOMPARE(label, QStringLiteral("DISC"));
    // The front lists one entry per line, in the order of the window's list.
    QCOMPARE(front, listed());
    QCOMPARE(front.size(), 10);
}

// Renames in both trees are steps of Edit → Undo; the modified mark follows the steps back to
// the saved state, and a save or a change beyond the steps empties them.
void TestFrmMainLibrary::undoTakesBackHandEditsUntilTheSave()
{
    const QString name = savedDisc();
    TAskScope ask;
    ask->FileNames = { name };
    // Opening a file gives the library a name and a saved state to return to, so the later save
    // needs no dialog.
    m_window->tbOpenClick();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QAction* undo = m_window->Action(QStringLiteral("miUndo"));
    QAction* redo = m_window->Action(QStringLiteral("miRedo"));
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    TLibNode* disc = GlobalData->VolumeTree.FirstNode();
    TLibTreeModel* tree = m_window->TreeModel();
    // This is the call a view makes when an edit in place is finished. It has to change the node's
    // title and the folder's name together, and undo has to take both back.
    QVERIFY(tree->setData(tree->IndexOf(disc), QStringLiteral("Holiday"), Qt::EditRole));
    QCOMPARE(disc->Folder()->Name, QStringLiteral("Holiday"));
    QVERIFY(GlobalData->Library->Modified);
    QVERIFY(undo->isEnabled());

    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(disc->Folder()->Name, QStringLiteral("DISC"));
    QCOMPARE(disc->Text(), QStringLiteral("DISC"));
    // The mark follows the position in the history: one step back is the saved state again, so
    // nothing is left to save.
    QVERIFY(!GlobalData->Library->Modified);
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(disc->Text(), QStringLiteral("Holiday"));
    QVERIFY(GlobalData->Library->Modified);

    // Collections added and deleted by hand are steps as well.
    m_window->Action(QStringLiteral("miColAdd"))->trigger();
    TLibNode* collection = GlobalData->CollectionTree.FirstNode();
    TLibTreeModel* col = m_window->ColModel();
    QVERIFY(col->setData(col->IndexOf(collection), QStringLiteral("Trips"), Qt::EditRole));
    // Keeps the deletion below from asking, since the test later checks that no question was asked
    // up to the save.
    GlobalData->ConfirmDeleteCollection = false;
    m_window->SelectColNode(collection);
    m_window->Action(QStringLiteral("miColDel"))->trigger();
    QCOMPARE(GlobalData->CollectionTree.Count(), 0);
    // Both trees share one history. Four undos take back the collection's deletion, its renaming,
    // its creation and finally the volume's renaming, in the reverse of the order in which they
    // were made.
    undo->trigger();
    QCOMPARE(GlobalData->CollectionTree.FirstNode(), collection);
    QCOMPARE(collection->Text(), QStringLiteral("Trips"));
    undo->trigger();
    QCOMPARE(collection->Text(), GetText(QStringLiteral("infoDefNewCol")));
    undo->trigger();
    QCOMPARE(GlobalData->CollectionTree.Count(), 0);
    undo->trigger();
    QCOMPARE(disc->Text(), QStringLiteral("DISC"));
    QVERIFY(!GlobalData->Library->Modified);

    // Saved: nothing left to undo.
    redo->trigger();
    m_window->tbSaveClick();
    QVERIFY(!GlobalData->Library->Modified);
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    QCOMPARE(ask->Asked, QStringList());

    // A deleted volume is a step too, and the steps before it still apply once it is back.
    QVERIFY(tree->setData(tree->IndexOf(disc), QStringLiteral("Gone"), Qt::EditRole));
    m_window->SelectNode(disc);
    focus(m_window->tvNodes);
    ask->Answers = { TAskAnswer::Yes };
    m_window->Action(QStringLiteral("miVDelete"))->trigger();
    QCOMPARE(GlobalData->VolumeTree.TopCount(), 0);
    QVERIFY(GlobalData->Library->Modified);
    // The first undo returns the volume under the name it had when deleted, Gone. The second
    // undoes the renaming on that restored node and so arrives at Holiday, the saved name, with
    // the mark clear.
    undo->trigger();
    QCOMPARE(topTitles(), QStringList { "Gone" });
    undo->trigger();
    QCOMPARE(topTitles(), QStringList { "Holiday" });
    QVERIFY(!GlobalData->Library->Modified);
}

// Supplies main, which creates the application object and runs the private slots as tests. The
// class is declared in a .cpp file, so the generated meta-object code has to be included after it.
QTEST_MAIN(TestFrmMainLibrary)
#include "tst_kx_frmMain_Library.moc"
