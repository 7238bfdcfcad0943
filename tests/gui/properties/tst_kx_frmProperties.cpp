// tst_kx_frmProperties.cpp: the properties dialog driven offscreen, and the main window's Properties commands
#include "gui/main/kx_frmMain.h"
#include "gui/properties/kx_frmPickList.h"
#include "gui/properties/kx_frmProperties.h"
#include "kx_testMainWindow.h"
#include "kx_testSearchLibrary.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_AppPaths.h"
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

using Lib = TTestSearchLibrary;

// Vol: Music/ with song.mp3 (2000 B), a.mp3 (100 B), pack.zip (archive, 500 B) with m.txt (7 B).
struct TDialogLibrary
{
    // File sits directly in Vol while Song sits in Music, so a test can select entries on two
    // levels.
    TLibNode* Vol = nullptr;
    TLibNode* Music = nullptr;
    TLibFolderItem* Song = nullptr;
    TLibFolderItem* File = nullptr;

    TDialogLibrary()
    {
        // Each line pairs the stored tag name with its caption: an entry holding "Artist=ABBA"
        // appears in the dialog's grid as "Performer".
        GlobalData->Tags.Add(QStringLiteral("Artist=Performer"));
        GlobalData->Tags.Add(QStringLiteral("Title=Song"));
        Vol = Lib::Volume(QStringLiteral("Vol"), QStringLiteral("Shelf"));
        Music = Lib::Folder(Vol, QStringLiteral("Music"));
        Song = Lib::File(Music, QStringLiteral("song.mp3"), 2000);
        EntryTags(*Song).Items = QStringList { "Artist=ABBA" };
        File = Lib::File(Vol, QStringLiteral("a.mp3"), 100);
        TLibNode* pack = Lib::Folder(Vol, QStringLiteral("pack.zip"), 0, 500);
        Lib::File(pack, QStringLiteral("m.txt"), 7);
    }
};

// Searches the whole subtree by object name and by type. The result is null if either does not
// match, and callers use it without a check, so a renamed widget stops the test right there.
template <typename T> T* child(QWidget* Parent, const char* Name)
{
    return Parent->findChild<T*>(QString::fromLatin1(Name));
}

// Runs Check on the next modal dialog, then closes it with Cancel. The check runs inside the
// dialog's own event loop, so it must not wait.
void onNextModal(std::function<void(QDialog*)> Check)
{
    // The timer keeps its own copy of Check and fires once, in whichever event loop runs next.
    // With no modal dialog open it does nothing, which is how a caller can tell that none came.
    QTimer::singleShot(0, [Check] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Check(dialog);
            dialog->reject();
        }
    });
}

} // namespace

// Qt Test calls init() and cleanup() around every test and around every data row, so each one
// starts with its own main window.
class TestFrmProperties : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void routing_data();
    void routing();
    void sizesAndEditsThroughTheWidgets();
    void closingStopsTheSizeThreads();
    void driveFieldLock_data();
    void driveFieldLock();
    void pickListAddsOnlyNewCaptions();
    void editCommentsOfTheShownPage();

private:
    // Usable only between init() and cleanup(), because the dialog is reached through the current
    // window.
    TfrmProperties& dialog() { return *m_window->PropertiesDialog(); }
    TTestMainWindow m_window;
};

void TestFrmProperties::init()
{
    m_window = NewTestMainWindow();
}

void TestFrmProperties::cleanup()
{
    m_window.reset();
}

void TestFrmProperties::routing_data()
{
    // The last column is the text of the tree node selected afterwards. Opening a folder or
    // archive moves the selection into it, while a Properties command leaves it on Vol.
    QTest::addColumn<QString>("row"); // list row to select in Vol, or empty
    QTest::addColumn<QString>("command"); // an action name, or "double click"
    QTest::addColumn<QString>("page"); // page the dialog shows, or empty when none is shown
    QTest::addColumn<QString>("selectedNode");
    QTest::newRow("double click on a folder") << "Music"
                                              << "double click"
                                              << ""
                                              << "Music";
    QTest::newRow("open on an archive") << "pack.zip"
                                        << "pmLVOpen"
                                        << ""
                                        << "pack.zip";
    QTest::newRow("tool button on a folder") << "Music"
                                             << "tbEdit"
                                             << ""
                                             << "Music";
    QTest::newRow("list properties on a folder") << "Music"
                                                 << "pmLVProperties"
                                                 << "tsFile"
                                                 << "Vol";
    QTest::newRow("double click on a file") << "a.mp3"
                                            << "double click"
                                            << "tsFile"
                                            << "Vol";
    QTest::newRow("tree properties on a volume") << ""
                                                 << "pmTVProperties"
                                                 << "tsVolume"
                                                 << "Vol";
    // With no current row the command must neither open a dialog nor move the selection away from
    // Vol.
    QTest::newRow("list command without a row") << ""
                                                << "pmLVOpen"
                                                << ""
                                                << "Vol";
    QTest::newRow("files menu on a file") << "a.mp3"
                                          << "miFProperties"
                                          << "tsFile"
                                          << "Vol";
}

void TestFrmProperties::routing()
{
    QFETCH(QString, row);
    QFETCH(QString, command);
    QFETCH(QString, page);
    QFETCH(QString, selectedNode);
    TDialogLibrary lib;
    // Selecting the node comes first, since the row lookup below relies on the list showing Vol's
    // entries.
    m_window->SelectNode(lib.Vol);
    if (!row.isEmpty()) {
        const int r = m_window->ListModel()->RowOf(lib.Vol->Folder()->Find(row));
        // Sets both the current index and the row selection; the double click below is sent for
        // the current index.
        m_window->lv->selectionModel()->setCurrentIndex(
            m_window->ListModel()->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QString shownPage, caption;
    // Must be queued before the command: a modal dialog blocks inside the command until something
    // closes it. The lambda writes to locals by reference, so it also has to run before this
    // function returns.
    onNextModal([&](QDialog* Dialog) {
        auto* pages = child<QTabWidget>(Dialog, "pcProp");
        shownPage = pages->currentWidget()->objectName();
        caption = child<QLineEdit>(Dialog, shownPage == QLatin1String("tsFile") ? "filecaption" : "volCaption")->text();
    });
    // The signal is emitted directly, so no item has to be scrolled into view or hit with the
    // mouse.
    if (command == QLatin1String("double click"))
        emit m_window->lv->doubleClicked(m_window->lv->currentIndex());
    else
        m_window->Action(command)->trigger();
    QCoreApplication::processEvents(); // lets the check run when no dialog came
    // When no dialog came, shownPage is still a null string, which compares equal to the empty one
    // in the table.
    QCOMPARE(shownPage, page);
    // Only the tree command has a page but no row, and there the caption is the volume's own.
    if (!page.isEmpty())
        QCOMPARE(caption, row.isEmpty() ? QStringLiteral("Vol") : row);
    QCOMPARE(m_window->SelectedNode()->Text(), selectedNode);
}

void TestFrmProperties::sizesAndEditsThroughTheWidgets()
{
    TDialogLibrary lib;
    TfrmProperties& d = dialog();
    d.SetSelection({ lib.Song }, { lib.Music }, lib.Music);
    d.show();
    // Reads the widget anew on each call, so the QTRY macros below can poll it.
    const auto field = [&d](const char* Name) { return child<QLineEdit>(&d, Name)->text(); };
    // Formats the expected bytes with the current unit setting, so the test does not depend on
    // which unit that is.
    const auto size = [](qint64 Bytes) { return SizeText(GlobalData->SizeUnit, double(Bytes)); };
    // The fields are polled even after the threads have ended, because a result may still be
    // waiting in the event loop.
    QTRY_VERIFY(!d.SizeThreadsRunning());
    // pack.zip counts with its 500 bytes on the medium, not its member's 7.
    QTRY_COMPARE(field("infoFis"), size(2000 + 100 + 500));
    QTRY_COMPARE(field("volsize"), size(2000 + 100 + 500));
    // This one covers the selected folder Music alone, which holds only song.mp3.
    QTRY_COMPARE(field("catSize"), size(2000));
    QCOMPARE(field("filecaption"), QStringLiteral("song.mp3"));
    // Column 0 holds the tag's caption and column 1 its value. Only Artist is set on the song,
    // hence one row.
    QCOMPARE(d.vle->rowCount(), 1);
    QCOMPARE(d.vle->item(0, 0)->text(), QStringLiteral("Performer"));

    child<QPlainTextEdit>(&d, "filecom")->setPlainText(QStringLiteral("line 1\nline 2"));
    d.vle->item(0, 1)->setText(QStringLiteral("Queen"));
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QVERIFY(d.Changed);
    // OK writes the edits to the selected song only, and the caption "Performer" is turned back
    // into the tag name "Artist". The unselected a.mp3 keeps its empty comment.
    QCOMPARE(lib.Song->Comments(), QStringLiteral("line 1\nline 2"));
    QCOMPARE(EntryTags(*lib.Song).Items, QStringList { "Artist=Queen" });
    QCOMPARE(lib.File->Comments(), QString());
}

void TestFrmProperties::closingStopsTheSizeThreads()
{
    // Enough files that the count is still running when the dialog closes on most machines;
    // what is checked holds either way.
    TLibNode* vol = Lib::Volume(QStringLiteral("Big"), QString());
    // Makes 20 folders with 2000 files of one byte each, 40,000 entries to count.
    for (int f = 0; f < 20; ++f) {
        TLibNode* folder = Lib::Folder(vol, QStringLiteral("d%1").arg(f));
        for (int i = 0; i < 2000; ++i)
            Lib::File(folder, QStringLiteral("f%1").arg(i), 1);
    }
    TfrmProperties& d = dialog();
    d.SetSelection({}, { vol }, vol);
    d.show();
    d.reject();
    // Checked without waiting: the threads must already have ended when reject() returns, since
    // the tree is cleared next.
    QVERIFY(!d.SizeThreadsRunning());
    const QString shown = child<QLineEdit>(&d, "infoFis")->text();
    // Nothing reads the library once the dialog is closed (ASan watches this build), and no
    // late report reaches the field.
    GlobalData->VolumeTree.Clear();
    // Runs the event loop, so a report still queued would be delivered here and change the text.
    QTest::qWait(100);
    QCOMPARE(child<QLineEdit>(&d, "infoFis")->text(), shown);
}

void TestFrmProperties::driveFieldLock_data()
{
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<QString>("expected");
    // This is the path the volume gets when the library is built, so it shows that OK left it
    // alone.
    QTest::newRow("locked keeps the path") << false << "/media/Vol/";
    QTest::newRow("unlocked writes the field") << true << "/mnt/other/";
}

void TestFrmProperties::driveFieldLock()
{
    QFETCH(bool, unlocked);
    QFETCH(QString, expected);
    TDialogLibrary lib;
    TfrmProperties& d = dialog();
    d.SetSelection({}, { lib.Vol }, lib.Vol);
    d.show();
    auto* drive = child<QLineEdit>(&d, "volDrive");
    QVERIFY(drive->isReadOnly());
    // The first click unlocks the field. In the locked case a second click, after the new text is
    // set, locks it again, and OK must then ignore that text.
    d.tbEditDrive->click();
    QVERIFY(!drive->isReadOnly());
    drive->setText(QStringLiteral("/mnt/other/"));
    if (!unlocked)
        d.tbEditDrive->click();
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    QCOMPARE(lib.Vol->Folder()->SourcePath, expected);
}

void TestFrmProperties::pickListAddsOnlyNewCaptions()
{
    TDialogLibrary lib;
    TfrmProperties& d = dialog();
    d.SetSelection({ lib.Song }, {}, nullptr);
    d.show();
    QStringList offered;
    // onNextModal() does not fit here because it ends with Cancel, and the pick list has to be
    // accepted for its choices to count.
    QTimer::singleShot(0, [&offered] {
        auto* pick = qobject_cast<TfrmPickList*>(QApplication::activeModalWidget());
        if (!pick)
            return;
        for (int i = 0; i < pick->clbKeys->count(); ++i) {
            offered << pick->clbKeys->item(i)->text();
            // Checks every caption, including "Performer", which the grid already shows.
            pick->clbKeys->item(i)->setCheckState(Qt::Checked);
        }
        pick->accept();
    });
    d.tbAdd->trigger();
    QCOMPARE(offered, (QStringList { "Performer", "Song" }));
    // One row was there and two captions were checked, but only "Song" is new: 1 + 1 = 2. Its
    // value starts empty.
    QCOMPARE(d.vle->rowCount(), 2);
    QCOMPARE(d.vle->item(1, 0)->text(), QStringLiteral("Song"));
    QCOMPARE(d.vle->item(1, 1)->text(), QString());
    // Delete works on the current cell's row, here the "Performer" row.
    d.vle->setCurrentCell(0, 1);
    d.tbDelete->trigger();
    QCOMPARE(d.vle->rowCount(), 1);
    d.reject();
}

void TestFrmProperties::editCommentsOfTheShownPage()
{
    TDialogLibrary lib;
    TfrmProperties& d = dialog();
    QString asked;
    // Stands in for the text editor so that no second dialog opens. Returning true accepts the
    // changed text; asked is captured by reference, so the function may only be called while this
    // test runs.
    d.EditText = [&asked](const QString& Caption, QString& Text) {
        asked = Caption;
        Text += QStringLiteral("\nmore");
        return true;
    };
    d.SetSelection({ lib.File }, { lib.Vol }, lib.Vol);
    d.show();
    child<QPlainTextEdit>(&d, "volcom")->setPlainText(QStringLiteral("first"));
    // The visible page decides whose comments are edited: the volume's here, the file's after the
    // switch below.
    d.pcProp->setCurrentWidget(d.tsVolume);
    child<QToolButton>(&d, "tbEdit")->click();
    QCOMPARE(asked, QStringLiteral("Edit Comments - Vol"));
    QCOMPARE(child<QPlainTextEdit>(&d, "volcom")->toPlainText(), QStringLiteral("first\nmore"));
    d.pcProp->setCurrentWidget(d.tsFile);
    child<QToolButton>(&d, "SpeedButton3")->click();
    QCOMPARE(asked, QStringLiteral("Edit Comments - a.mp3"));
    d.reject();
}

// Supplies main() with a QApplication. The .moc file is included below because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(TestFrmProperties)
#include "tst_kx_frmProperties.moc"
