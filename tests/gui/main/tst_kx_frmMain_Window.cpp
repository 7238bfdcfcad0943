// tst_kx_frmMain_Window.cpp: what the main window shows beyond the library's own columns: tag
// columns from the header menu, folder sizes, the title, the empty library's view, problems
// written while the messages pane is closed, the Linux keys and a dropped folder
#include "base/kx_unit_DisplayText.h"
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_EmptyLibraryView.h"
#include "gui/scan/kx_frmNewVolume.h"
#include "kx_testDialogs.h"
#include "kx_testMainWindow.h"
#include "kx_testShell.h"
#include "kx_testSupport.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_HelpFile.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// A volume "MUSIC" holding the folder "album" (two tracks with tags, 5 000 bytes in all) and
// the files "cover.jpg" (300) and "notes.txt" (20).
struct TMusicLibrary
{
    TLibNode* Root = nullptr;
    TLibNode* Album = nullptr;

    TMusicLibrary()
    {
        TLibTree& tree = GlobalData->VolumeTree;
        Root = AddFolderNode(&tree, nullptr, std::make_unique<TLibFolder>(QStringLiteral("MUSIC")));
        TLibFolder* root = Root->Folder();
        root->Add(TLibFolderItem::NewFolder(QStringLiteral("album"), 40000));
        root->Add(TLibFolderItem::NewFile(QStringLiteral("cover.jpg"), 300, 40001));
        root->Add(TLibFolderItem::NewFile(QStringLiteral("notes.txt"), 20, 40002));
        for (int i = 0; i < root->Count(); ++i)
            AddEntrySize(root->Items(i));
        Album = AddFolderNode(&tree, Root, std::make_unique<TLibFolder>(QStringLiteral("album")));
        addTrack("b.mp3", 3000, { "Artist=Zed", "Title=Slow", "DurationSec=245", "Year=1999" });
        addTrack("a.mp3", 2000, { "Artist=abba", "Title=Fast", "DurationSec=61", "Year=2001" });
    }

    void addTrack(const char* Name, qint64 Size, const QStringList& Tags)
    {
        auto track = TLibFolderItem::NewFile(QString::fromLatin1(Name), Size, 40003);
        track->SetTags(std::make_unique<TTagInfo>(nullptr));
        track->Tags()->Items = Tags;
        TLibFolderItem* added = Album->Folder()->Add(std::move(track));
        AddEntrySize(added);
    }
};

QStringList column(const TFileListModel* Model, int Column)
{
    QStringList texts;
    for (int r = 0; r < Model->rowCount(); ++r)
        texts << Model->data(Model->index(r, Column)).toString();
    return texts;
}

QAction* menuItem(QMenu* Menu, const QString& Text)
{
    for (QAction* a : Menu->actions()) {
        if (a->text() == Text || a->data().toString() == Text)
            return a;
    }
    return nullptr;
}

} // namespace

class TestFrmMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_window = NewTestMainWindow(); }
    void cleanup() { m_window.reset(); }
    void tagColumnsComeFromTheHeaderMenuAndStay();
    void folderEntriesShowAndSortByTheirTotal();
    void naturalOrderIsASetting();
    void titleNamesTheLibraryAndMarksChanges();
    void emptyLibraryShowsTheWaysToBegin();
    void problemsWhileTheMessagesAreClosedAreCounted();
    void linuxKeys();
    void helpWithoutABrowserSaysSo();
    void droppedFolderOpensTheAddDialogWithIt();

private:
    TTestMainWindow m_window;
};

void TestFrmMainWindow::tagColumnsComeFromTheHeaderMenuAndStay()
{
    TMusicLibrary lib;
    m_window->SelectNode(lib.Album);
    TFileListModel* model = m_window->ListModel();
    QTreeView* lv = m_window->lv;

    m_window->resize(500, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QMenu* menu = m_window->ColumnMenu(); // the window's child, as every menu it shows
    // Every common tag key is offered before the library has met it, in words a user reads;
    // the name column never hides.
    for (const char* caption :
        { "Artist", "Title", "Album", "Year", "Track", "Duration", "Bit rate", "Sample rate", "Channels" })
        QVERIFY2(menuItem(menu, QString::fromLatin1(caption)), caption);
    QCOMPARE(menuItem(menu, QStringLiteral("DurationSec"))->text(), QStringLiteral("Duration")); // found by its key
    QVERIFY(!menuItem(menu, QStringLiteral("Name")));
    menuItem(menu, QStringLiteral("Artist"))->trigger();
    menuItem(menu, QStringLiteral("Duration"))->trigger();
    menuItem(menu, QStringLiteral("Type"))->trigger();
    QCOMPARE(model->columnCount(), flcCount + 2);
    QCOMPARE(model->headerData(flcCount, Qt::Horizontal).toString(), QStringLiteral("Artist"));
    QCOMPARE(model->headerData(flcCount + 1, Qt::Horizontal).toString(), QStringLiteral("Duration"));
    QVERIFY(lv->isColumnHidden(flcType));
    // The column just added is in view, though the fixed ones are wider than the list.
    const int durationEnd = lv->header()->sectionViewportPosition(flcCount + 1) + lv->columnWidth(flcCount + 1);
    QVERIFY2(lv->header()->sectionViewportPosition(flcCount + 1) >= 0 && durationEnd <= lv->viewport()->width(),
        qPrintable(QStringLiteral("%1 of %2").arg(durationEnd).arg(lv->viewport()->width())));

    // Durations read as minutes and seconds; numbers sort by value, texts without regard to case.
    m_window->SortList(flcName, false);
    QCOMPARE(column(model, flcCount + 1), QStringList({ "1:01", "4:05" }));
    m_window->lvColumnClick(flcCount); // the first click sorts descending
    QCOMPARE(column(model, flcCount), QStringList({ "Zed", "abba" }));
    m_window->lvColumnClick(flcCount + 1);
    QCOMPARE(column(model, flcName), QStringList({ "b.mp3", "a.mp3" }));
    m_window->lvColumnClick(flcCount + 1);
    QCOMPARE(column(model, flcName), QStringList({ "a.mp3", "b.mp3" }));

    // The choice, the widths and the sort column come back with the next start.
    lv->setColumnWidth(flcCount, 123);
    m_window->SaveSettings();
    m_window->SavePositions();
    m_window.reset();
    m_window = NewMainWindow();
    TMusicLibrary again;
    m_window->SelectNode(again.Album);
    model = m_window->ListModel();
    QCOMPARE(model->TagColumns(), QStringList({ "Artist", "DurationSec" }));
    QCOMPARE(m_window->lv->columnWidth(flcCount), 123);
    QVERIFY(m_window->lv->isColumnHidden(flcType));
    QCOMPARE(column(model, flcName), QStringList({ "a.mp3", "b.mp3" }));

    // Taking away the column the list is sorted by leaves it sorted by name.
    menuItem(m_window->ColumnMenu(), QStringLiteral("Duration"))->trigger();
    QCOMPARE(model->columnCount(), flcCount + 1);
    QCOMPARE(int(GlobalData->SortColumn), int(flcName));
}

void TestFrmMainWindow::folderEntriesShowAndSortByTheirTotal()
{
    TMusicLibrary lib;
    m_window->SelectNode(lib.Root);
    TFileListModel* model = m_window->ListModel();
    // The folder shows what its own panel totals, never 0.
    const int album = model->RowOf(lib.Root->Folder()->Find(QStringLiteral("album")));
    QCOMPARE(model->data(model->index(album, flcSize)).toString(), QStringLiteral("5 000"));
    m_window->lvColumnClick(flcSize); // largest first
    QCOMPARE(column(model, flcName), QStringList({ "album", "cover.jpg", "notes.txt" }));
    GlobalData->SizeUnit = 1;
    m_window->SelectNode(lib.Album);
    m_window->SelectNode(lib.Root);
    QCOMPARE(model->data(model->index(0, flcSize)).toString(), SizeText(1, 5000));
    QVERIFY(model->data(model->index(0, flcSize)).toString() != SizeText(1, 0));
}

void TestFrmMainWindow::naturalOrderIsASetting()
{
    TLibTree& tree = GlobalData->VolumeTree;
    TLibNode* root = AddFolderNode(&tree, nullptr, std::make_unique<TLibFolder>(QStringLiteral("V")));
    for (const char* name : { "disc10", "disc2", "Disc1" }) {
        root->Folder()->Add(TLibFolderItem::NewFile(QString::fromLatin1(name), 1, 40000));
        AddFolderNode(&tree, root, std::make_unique<TLibFolder>(QString::fromLatin1(name)));
    }
    auto treeOrder = [root] {
        QStringList texts;
        for (int i = 0; i < root->Count(); ++i)
            texts << root->Item(i)->Text();
        return texts;
    };
    m_window->SelectNode(root);
    // Off by default: the stored order stays letter by letter.
    QVERIFY(!m_window->Action(QStringLiteral("miNaturalOrder"))->isChecked());
    QCOMPARE(column(m_window->ListModel(), flcName), QStringList({ "Disc1", "disc10", "disc2" }));
    tree.Sort();
    QCOMPARE(treeOrder(), QStringList({ "Disc1", "disc10", "disc2" }));

    m_window->Action(QStringLiteral("miNaturalOrder"))->trigger();
    QVERIFY(GlobalData->NaturalOrder);
    QCOMPARE(column(m_window->ListModel(), flcName), QStringList({ "Disc1", "disc2", "disc10" }));
    QCOMPARE(treeOrder(), QStringList({ "Disc1", "disc2", "disc10" }));

    // Kept with the other settings.
    GlobalData->Library->Modified = false;
    m_window->SaveSettings();
    m_window.reset();
    m_window = NewMainWindow();
    QVERIFY(GlobalData->NaturalOrder);
    QVERIFY(m_window->Action(QStringLiteral("miNaturalOrder"))->isChecked());
    QVERIFY(GlobalData->VolumeTree.NaturalOrder);
}

void TestFrmMainWindow::titleNamesTheLibraryAndMarksChanges()
{
    TAskScope ask;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("My discs.kxc"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Kavorex[*]"));
    QVERIFY(!m_window->isWindowModified());

    TMusicLibrary lib;
    GlobalData->Library->Modified = true;
    QTRY_VERIFY(m_window->isWindowModified());
    ask->FileNames.push_back(file);
    m_window->Action(QStringLiteral("miSaveAs"))->trigger();
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("My discs.kxc[*] \u2014 Kavorex"));
    QVERIFY(!m_window->isWindowModified());

    lib.Root->Folder()->Items(0)->SetComments(QStringLiteral("edited"));
    GlobalData->Library->Modified = true;
    QTRY_VERIFY(m_window->isWindowModified());

    // A language captions the program, not the file name nor the mark.
    m_window->setProperty("baseCaption", QStringLiteral("Katalog"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("My discs.kxc[*] \u2014 Katalog"));
}

void TestFrmMainWindow::emptyLibraryShowsTheWaysToBegin()
{
    auto* empty = m_window->findChild<TEmptyLibraryView*>(QStringLiteral("lvEmpty"));
    QVERIFY(empty);
    QVERIFY(empty->isVisibleTo(m_window.get()));
    QVERIFY(!empty->lblEmptyRecent->isVisibleTo(m_window.get()));

    // Recent libraries are offered as they are in the menu, and open as their items do.
    QTemporaryDir dir;
    const QString known = dir.filePath(QStringLiteral("known.kxc"));
    m_window->AddRecent(known);
    QVERIFY(empty->lblEmptyRecent->isVisibleTo(m_window.get()));
    const QList<QToolButton*> recent = empty->findChildren<QToolButton*>();
    QCOMPARE(recent.size(), 1);
    QVERIFY(recent.first()->text().contains(QStringLiteral("known.kxc")));
    QCOMPARE(recent.first()->defaultAction(), m_window->miReopen->actions().first());

    // The open button asks for a library; cancelling opens nothing.
    TAskScope ask;
    GlobalData->Library->Modified = false;
    empty->btnEmptyOpen->click();
    QCOMPARE(ask->FileRequests.size(), 1);

    // The add button is the add command.
    TDialogAnswers answers("TfrmNewVolume");
    answers.Add([](QDialog* Dialog) { Dialog->reject(); });
    empty->btnEmptyAdd->click();
    QCOMPARE(answers.Left(), 0);

    // A volume takes the view away; a library without volumes brings it back.
    TMusicLibrary lib;
    QVERIFY(!empty->isVisibleTo(m_window.get()));
    lib.Root->Delete();
    QVERIFY(empty->isVisibleTo(m_window.get()));
}

void TestFrmMainWindow::problemsWhileTheMessagesAreClosedAreCounted()
{
    QTemporaryDir dir;
    QVERIFY(WriteFileBytes(dir.filePath(QStringLiteral("a.txt")), "abc"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("broken1"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("broken2"))));
    QToolButton* pointer = m_window->sbMessages;
    QVERIFY(!m_window->Action(QStringLiteral("miViewMessages"))->isChecked());
    QVERIFY(!pointer->isVisibleTo(m_window.get()));

    TDialogAnswers answers("TfrmNewVolume");
    answers.Add([&](QDialog* Dialog) {
        auto* form = qobject_cast<TfrmNewVolume*>(Dialog);
        form->edFolder->setText(dir.path());
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    m_window->Action(QStringLiteral("tbAdd"))->trigger();
    QCOMPARE(answers.Left(), 0);
    // Two broken links: two problem lines; the start and summary lines do not count.
    QVERIFY(pointer->isVisibleTo(m_window.get()));
    QVERIFY2(pointer->text().contains(QStringLiteral("2")), qPrintable(pointer->text()));

    pointer->click();
    QVERIFY(m_window->Action(QStringLiteral("miViewMessages"))->isChecked());
    QVERIFY(m_window->panMessages->isVisibleTo(m_window.get()));
    QVERIFY(!pointer->isVisibleTo(m_window.get()));
    QVERIFY(m_window->msgs->toPlainText().contains(QStringLiteral("broken1")));

    // With the pane open, a problem is in view: nothing to point at.
    GlobalData->AddError(QStringLiteral("seen"));
    QVERIFY(!pointer->isVisibleTo(m_window.get()));
}

void TestFrmMainWindow::linuxKeys()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // F10 opens the menu bar at its first menu.
    QTest::keyClick(m_window.get(), Qt::Key_F10);
    QTRY_VERIFY(m_window->MainMenu->activeAction() == m_window->MainMenu->actions().first());
    QTest::keyClick(
        QApplication::activePopupWidget() ? QApplication::activePopupWidget() : m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTest::keyClick(m_window->MainMenu, Qt::Key_Escape);
    // Escape only leaves menus and edits; a shortcut would have closed the window right here.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QVERIFY(m_window->isVisible());
    // Ctrl+Q quits, as Alt+F4 does; the close questions still come first.
    QVERIFY(m_window->Action(QStringLiteral("miExit"))->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!m_window->isVisible());
}

void TestFrmMainWindow::helpWithoutABrowserSaysSo()
{
    // The program's manual, where the tests look for it, unless a build put it there already.
    const QString manual = HelpFolders().value(0) + HelpStartPage;
    const bool made = !QFile::exists(manual);
    if (made) {
        QDir().mkpath(HelpFolders().value(0));
        QVERIFY(WriteFileBytes(manual, "<html></html>"));
    }
    TShellScope shell;
    TAskScope ask;
    shell.ProgramStarts = true;
    m_window->Action(QStringLiteral("miContents"))->trigger();
    QCOMPARE(shell.Opened.size(), 1);
    QCOMPARE(ask->Asked.size(), 0);
    shell.ProgramStarts = false;
    m_window->Action(QStringLiteral("tbHelp"))->trigger();
    QCOMPARE(ask->Asked.size(), 1);
    QVERIFY2(ask->Asked.first().contains(manual), qPrintable(ask->Asked.first()));
    if (made)
        QFile::remove(manual);
}

void TestFrmMainWindow::droppedFolderOpensTheAddDialogWithIt()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Holiday"))));
    const QString folder = dir.filePath(QStringLiteral("Holiday"));
    QString shownFolder;
    TDialogAnswers answers("TfrmNewVolume");
    answers.Add([&](QDialog* Dialog) {
        auto* form = qobject_cast<TfrmNewVolume*>(Dialog);
        shownFolder = form->edFolder->text();
        QCOMPARE(form->PickerPath(), folder);
        Dialog->reject();
    });

    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(folder) });
    const QPoint at = m_window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(answers.Left(), 0);
    QCOMPARE(shownFolder, folder);

    // A file, or two folders, is no source to add.
    QMimeData file;
    file.setUrls({ QUrl::fromLocalFile(dir.filePath(QStringLiteral("x.txt"))) });
    QVERIFY(WriteFileBytes(dir.filePath(QStringLiteral("x.txt")), "x"));
    QDragEnterEvent refused(at, Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QApplication::sendEvent(m_window.get(), &refused);
    QVERIFY(!refused.isAccepted());
}

QTEST_MAIN(TestFrmMainWindow)
#include "tst_kx_frmMain_Window.moc"
