// tst_kx_settingsDialogs.cpp: the options dialog, the list editors, the handler dialogs and the about box,
// shown offscreen, clicked and closed
#include "gui/main/kx_frmMain.h"
#include "gui/settings/kx_frmAbout.h"
#include "gui/settings/kx_frmFileExtProp.h"
#include "gui/settings/kx_frmHandlers.h"
#include "gui/settings/kx_frmOptions.h"
#include "gui/settings/kx_frmTags.h"
#include "gui/settings/kx_frmTextEdit.h"
#include "gui/settings/kx_gui_FormPosition.h"
#include "kx_testMainWindow.h"
#include "kx_testShell.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibClasses.h"
#include "platform/kx_unit_AppPaths.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace {

// Runs Step on the modal dialog that the next call opens, once it is the active window (its
// keys reach it as the user's would).
void onModal(std::function<void(QWidget*)> Step)
{
    // A zero timer fires on the next turn of the event loop, which is the loop the dialog's exec()
    // runs. So onModal has to be called before the call that opens the dialog. Step is copied into
    // the lambda because onModal has returned by then. What Step captures by reference must still
    // exist at that time, which holds as the tests block in exec() meanwhile.
    QTimer::singleShot(0, [Step] {
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        Step(w);
    });
}

} // namespace

// Drives the dialogs of a test main window as a user would. Most tests follow one pattern: set
// members of GlobalData, queue the clicks with onModal, open the dialog with a call that blocks
// until those clicks close it, then compare what the session holds. Questions and file dialogs are
// answered from a TAskScope filled beforehand.
class TestSettingsDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void optionsShowAndTakeEveryMember();
    void defaultsThenCancel();
    void commentSeparator_data();
    void commentSeparator();
    void browseForAListFile();
    void categoriesEditorSortsAndDropsDoubles();
    void editorLoadsAndSaves();
    void tagsDialogAddsAndDeletes();
    void tagsConfirmationWithDoubledKeys();
    void handlersDialogSwitchesAtOnce();
    void handlersDefaultsRestoreTheTable();
    void extensionEditor_data();
    void extensionEditor();
    void extensionEditorKeepsTheLastOne();
    void aboutBox();
    void editCommentsOfTheProperties();
    void dialogsComeBackAtTheirPlace_data();
    void dialogsComeBackAtTheirPlace();

private:
    TTestMainWindow m_window;
};

void TestSettingsDialogs::init()
{
    // QtTest calls this before each test function and also before each data row, so a dialog's
    // state does not carry over from one row to the next.
    m_window = NewTestMainWindow();
}

void TestSettingsDialogs::cleanup()
{
    // Frees the old window before init builds the next. With the assignment in init alone, the new
    // window would be made while the old one still existed.
    m_window.reset();
}

void TestSettingsDialogs::optionsShowAndTakeEveryMember()
{
    TSession& g = *GlobalData;
    TfrmOptions& d = *m_window->frmOptions;
    g.CheckSerial = false;
    g.ConfirmDeleteCollection = false;
    g.ActionEndBeep = true; // the test window starts without it
    g.FoldersOnly = true;
    g.SizeUnit = 1;
    g.TagsFile = QStringLiteral("/lists/t.txt");
    // Another page is chosen first, so the check below proves that FormShow goes back to page 0.
    d.pcOptions->setCurrentIndex(3);
    d.FormShow();
    QCOMPARE(d.pcOptions->currentIndex(), 0);
    QCOMPARE(d.pcOptions->tabText(5), QStringLiteral("&Files"));
    QVERIFY(!d.cbSer->isChecked());
    QVERIFY(!d.cb_confDelCol->isChecked());
    QVERIFY(d.cbFoldersOnly->isChecked());
    QVERIFY(d.cb_confExit->isChecked());
    // SizeUnit is used as the index of this combo: 1 shows KB, and choosing index 2 below stores
    // 2.
    QCOMPARE(d.cbK->currentText(), QStringLiteral("KB"));
    QCOMPARE(d.edTag->text(), QStringLiteral("/lists/t.txt"));

    // Every check box is bound to its own member: flip them all, and each member flips.
    // Showing refills the controls, so the changes are made while the dialog is open.
    const QList<QCheckBox*> boxes = d.findChildren<QCheckBox*>();
    // An exact count makes the test fail when a check box is added or taken away, so that the
    // member checks below are brought up to date with it.
    QCOMPARE(boxes.size(), 24);
    onModal([&](QWidget*) {
        for (QCheckBox* b : boxes)
            b->setChecked(!b->isChecked());
        d.cbK->setCurrentIndex(2);
        d.edFav->setText(QStringLiteral("/lists/f.txt"));
        d.edImg->setText(QStringLiteral("/pictures/col.ico"));
        d.Buttons.OKBtn->click();
    });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    // Each member must be the opposite of what the dialog showed: CheckSerial went in false and
    // comes out true, FoldersOnly went in true and comes out false. Members not set above, such as
    // ConfirmExit, start out true.
    QVERIFY(g.CheckSerial && g.ConfirmDeleteCollection && !g.FoldersOnly && !g.ConfirmExit && !g.SaveSettingsOnExit);
    QVERIFY(!g.AlphaSort && !g.LocateMain && !g.ActionEndBeep && !g.AddTagsToGlobals);
    QCOMPARE(g.SizeUnit, quint8(2));
    QCOMPARE(g.FavoritesFile, QStringLiteral("/lists/f.txt"));
    QCOMPARE(g.ImagesFile, QStringLiteral("/pictures/col.ico"));
    // The step did not touch this box, so OK writes back the path it was shown with.
    QCOMPARE(g.TagsFile, QStringLiteral("/lists/t.txt"));
}

void TestSettingsDialogs::defaultsThenCancel()
{
    TSession& g = *GlobalData;
    // These values differ from the defaults, otherwise a reset would leave nothing to see.
    g.ConfirmExit = g.AlphaSort = g.MultiApps = false;
    g.SizeUnit = 2;
    g.CommentNewLine = QStringLiteral(",");
    g.CategoriesFile = QStringLiteral("/mine/cats.txt");
    onModal([](QWidget* w) {
        auto* d = static_cast<TfrmOptions*>(w);
        QVERIFY(!d->cb_confExit->isChecked());
        d->btnReset->click();
        QVERIFY(d->cb_confExit->isChecked());
        QCOMPARE(d->cbK->currentIndex(), 0);
        d->Buttons.CancelBtn->click();
    });
    QCOMPARE(m_window->frmOptions->exec(), int(QDialog::Rejected));
    // The defaults hold although the dialog was cancelled: the reset reaches the session itself,
    // and Cancel does not bring the earlier values back.
    QVERIFY(g.ConfirmExit && g.AlphaSort && g.MultiApps);
    QCOMPARE(g.SizeUnit, quint8(0));
    QCOMPARE(g.CommentNewLine, QStringLiteral(";"));
    // The path of the categories file is not part of the reset.
    QCOMPARE(g.CategoriesFile, QStringLiteral("/mine/cats.txt"));
}

void TestSettingsDialogs::commentSeparator_data()
{
    QTest::addColumn<int>("item"); // -1: type the text
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Tab") << 3 << QString() << QStringLiteral("\t");
    QTest::newRow("New Line") << 4 << QString() << QStringLiteral("\r\n");
    QTest::newRow("comma") << 1 << QString() << QStringLiteral(",");
    QTest::newRow("own text") << -1 << QStringLiteral(" | ") << QStringLiteral(" | ");
    // Typing the caption of an item counts as choosing it: the word Tab is stored as one tab
    // character, not as three letters.
    QTest::newRow("typed item caption") << -1 << QStringLiteral("Tab") << QStringLiteral("\t");
}

void TestSettingsDialogs::commentSeparator()
{
    QFETCH(int, item);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TfrmOptions& d = *m_window->frmOptions;
    d.FormShow();
    if (item >= 0)
        d.cbSep->setCurrentIndex(item);
    else
        d.cbSep->setEditText(typed);
    // No event loop is needed here, as accept() itself stores the controls in the session.
    d.accept();
    QCOMPARE(GlobalData->CommentNewLine, stored);
    // Shown again as it was chosen.
    d.FormShow();
    QCOMPARE(d.cbSep->currentText(), item >= 0 ? d.cbSep->itemText(item) : typed);
    // The stored text must lead back to the item that stands for it, so a stored tab selects the
    // Tab item again. The row with its own text is checked by that text alone.
    if (typed != u" | ")
        QCOMPARE(d.cbSep->currentIndex(), TfrmOptions::ComboIndexOfSeparator(stored));
}

void TestSettingsDialogs::browseForAListFile()
{
    TAskScope ask;
    GlobalData->FavoritesFile = QStringLiteral("/old/Favorites.txt");
    // File names are handed out in the order they are queued: F4 in edFav takes the first,
    // btnBrowse4 the second, and btnBrowse2 finds none left, which counts as a cancelled dialog.
    ask->FileNames.push_back(QStringLiteral("/new/Favorites.txt"));
    ask->FileNames.push_back(QStringLiteral("/new/Tags.txt"));
    onModal([&](QWidget* w) {
        auto* d = static_cast<TfrmOptions*>(w);
        // F4 on the comment combo browses for nothing.
        d->cbSep->setFocus();
        QTest::keyClick(d->cbSep, Qt::Key_F4);
        d->cbSep->hidePopup(); // F4 is the combo's own key for its list
        QVERIFY(ask->FileRequests.isEmpty());
        d->edFav->setFocus();
        QTest::keyClick(d->edFav, Qt::Key_F4);
        QCOMPARE(d->edFav->text(), QStringLiteral("/new/Favorites.txt"));
        // A button moves the focus to the box its tag names.
        d->btnBrowse4->click();
        QCOMPARE(d->focusWidget(), d->edTag);
        QCOMPARE(d->edTag->text(), QStringLiteral("/new/Tags.txt"));
        QCOMPARE(d->btnBrowse4->toolTip(), QStringLiteral("Browse (F4)"));
        d->btnBrowse2->click(); // cancelled: the box keeps its text
        QCOMPARE(d->edLoc->text(), GlobalData->LocationsFile);
        d->Buttons.OKBtn->click();
    });
    // This call opens the dialog and returns only after the step above has clicked OK, so the
    // checks below see the stored result.
    m_window->tbOptionsClick();
    // The cancelled request is counted too, while F4 on the comment combo added none.
    QCOMPARE(ask->FileRequests.size(), 3);
    QCOMPARE(ask->FileRequests.first().Kind, TFileDialogKind::Open);
    // Browsing starts from the path that the box held before.
    QCOMPARE(ask->FileRequests.first().Start, QStringLiteral("/old/Favorites.txt"));
    QVERIFY(ask->FileRequests.first().Filter.startsWith(QStringLiteral("Text Files")));
    QCOMPARE(GlobalData->FavoritesFile, QStringLiteral("/new/Favorites.txt"));
}

void TestSettingsDialogs::categoriesEditorSortsAndDropsDoubles()
{
    GlobalData->Categories.Add(QStringLiteral("old"));
    GlobalData->CategoriesFile = QStringLiteral("/lists/Categories.txt");
    onModal([](QWidget* w) {
        auto* e = static_cast<TfrmTextEdit*>(w);
        QCOMPARE(e->windowTitle(), QStringLiteral("Edit Categories - /lists/Categories.txt"));
        QCOMPARE(e->Lines(), QStringList { QStringLiteral("old") });
        // Five lines come down to two: the empty one is dropped, b, B and b count as one entry
        // because case is ignored, and the rest is sorted.
        e->Memo->setPlainText(QStringLiteral("b\na\nB\n\nb\n"));
        e->Buttons.OKBtn->click();
    });
    QVERIFY(m_window->EditCategories());
    QCOMPARE(GlobalData->Categories.ToStringList(), (QStringList { "a", "b" }));
    // Cancel leaves the list alone.
    onModal([](QWidget* w) {
        static_cast<TfrmTextEdit*>(w)->Memo->setPlainText(QStringLiteral("x"));
        static_cast<TfrmTextEdit*>(w)->Buttons.CancelBtn->click();
    });
    // Locations are edited in the same form. Cancel makes the call return false, and the typed x
    // does not reach the list.
    QVERIFY(!m_window->EditLocations());
    QVERIFY(GlobalData->Locations.Count() == 0);
}

void TestSettingsDialogs::editorLoadsAndSaves()
{
    TAskScope ask;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in.txt"));
    QVERIFY(WriteFileBytes(source, "Jazz\r\nRock\r\n"));
    const QString target = dir.filePath(QStringLiteral("out.txt"));
    // Used up in turn by the first load, the second load and the save. The middle file is not
    // created, so reading it fails.
    ask->FileNames = { source, dir.filePath(QStringLiteral("missing.txt")), target };
    onModal([&](QWidget* w) {
        auto* e = static_cast<TfrmTextEdit*>(w);
        e->tbLoad->trigger();
        QCOMPARE(e->Lines(), (QStringList { "Jazz", "Rock" }));
        // A file that cannot be read says so; the editor keeps its lines and stays open.
        e->tbLoad->trigger();
        // The failed load adds one message to Asked; the load before it added none.
        QCOMPARE(ask->Asked.size(), 1);
        QVERIFY(ask->Asked.first().contains(QStringLiteral("missing.txt")));
        QCOMPARE(e->Lines(), (QStringList { "Jazz", "Rock" }));
        QVERIFY(e->isVisible());
        e->Memo->appendPlainText(QStringLiteral("Blues"));
        e->tbSave->trigger();
        // Each line is written with CR LF, the last one included, although the memo's own text has
        // plain line breaks.
        QCOMPARE(ReadFileBytes(target), QByteArray("Jazz\r\nRock\r\nBlues\r\n"));
        // Loading and saving change nothing of the list until OK.
        QCOMPARE(GlobalData->Categories.Count(), 0);
        e->Buttons.CancelBtn->click();
    });
    QVERIFY(!m_window->EditCategories());
    // Index 2 is the third request, the one made by the save.
    QCOMPARE(ask->FileRequests.at(2).Kind, TFileDialogKind::Save);
    QCOMPARE(ask->FileRequests.at(2).DefaultSuffix, QStringLiteral("txt"));
}

void TestSettingsDialogs::tagsDialogAddsAndDeletes()
{
    TAskScope ask;
    GlobalData->Tags.Add(QStringLiteral("Title=Song"));
    GlobalData->Tags.Add(QStringLiteral("Album=Album"));
    // This answers the input box that F3 opens in the step below.
    ask->Inputs.push_back(QStringLiteral("Artist"));
    onModal([&](QWidget* w) {
        auto* d = static_cast<TfrmTags*>(w);
        QCOMPARE(d->vle->rowCount(), 2);
        // The rows are ordered by key, not by when they were added: Album is row 0 and Title row
        // 1.
        QCOMPARE(d->vle->item(1, 1)->text(), QStringLiteral("Song"));
        QTest::keyClick(d->vle, Qt::Key_F3);
        QCOMPARE(d->vle->rowCount(), 3);
        QCOMPARE(d->vle->item(2, 0)->text(), QStringLiteral("Artist"));
        // A new key gets itself as its value. It goes to the end for now, though by order it would
        // stand between Album and Title.
        QCOMPARE(d->vle->item(2, 1)->text(), QStringLiteral("Artist"));
        d->vle->setCurrentCell(0, 0);
        // Deletes the current row, Album, so Title goes from row 1 to row 0.
        QTest::keyClick(d->vle, Qt::Key_F4);
        d->vle->item(0, 1)->setText(QStringLiteral("Track title")); // the Title row moved up
        d->Buttons.OKBtn->click();
    });
    QVERIFY(m_window->EditTags());
    // The list comes back ordered by key, so Artist, which was the last row in the dialog, is now
    // first.
    QCOMPARE(GlobalData->Tags.ToStringList(), (QStringList { "Artist=Artist", "Title=Track title" }));
    QCOMPARE(ask->Asked, QStringList { QStringLiteral("Key") }); // the input box's prompt
}

void TestSettingsDialogs::tagsConfirmationWithDoubledKeys()
{
    TAskScope ask;
    GlobalData->Tags.Add(QStringLiteral("Title=Title"));
    onModal([](QWidget* w) {
        auto* d = static_cast<TfrmTags*>(w);
        // The lines are set directly, without the input box. The two keys differ only in case and
        // so count as doubled.
        d->SetLines({ QStringLiteral("Genre=Genre"), QStringLiteral("genre=Genre") });
        d->Buttons.OKBtn->click();
    });
    // OK leads to one question about the doubled key. The edit is not taken over: the call returns
    // false and the session keeps the tags it had.
    QVERIFY(!m_window->EditTags());
    QCOMPARE(GlobalData->Tags.ToStringList(), QStringList { QStringLiteral("Title=Title") });
    QCOMPARE(ask->Asked.size(), 1);
    QVERIFY(ask->Asked.first().contains(QStringLiteral("genre=Genre"), Qt::CaseInsensitive));
}

void TestSettingsDialogs::handlersDialogSwitchesAtOnce()
{
    THandler* first = GlobalData->Handlers.Handlers(0);
    QVERIFY(first->Active);
    onModal([&](QWidget* w) {
        auto* d = static_cast<TfrmHandlers*>(w);
        QCOMPARE(d->lv_ext->topLevelItemCount(), GlobalData->Handlers.Count());
        QTreeWidgetItem* row = d->lv_ext->topLevelItem(0);
        QCOMPARE(row->text(0), first->Title);
        row->setCheckState(0, Qt::Unchecked);
        QVERIFY(!first->Active); // before the dialog closes
        // Cancel closes the dialog but does not undo a switch already made, as the last check of
        // this test shows.
        d->Buttons.CancelBtn->click();
    });
    m_window->Action(QStringLiteral("miHandlers"))->trigger();
    QVERIFY(!first->Active);
}

void TestSettingsDialogs::handlersDefaultsRestoreTheTable()
{
    TAskScope ask;
    // All handlers are off at the start, so each box found checked after the defaults were loaded
    // was switched on by them.
    for (int i = 0; i < GlobalData->Handlers.Count(); ++i)
        GlobalData->Handlers.Handlers(i)->Active = false;
    onModal([&](QWidget* w) {
        auto* d = static_cast<TfrmHandlers*>(w);
        // F2 opens the extension editor of the current row; its OK puts the list back.
        d->lv_ext->setCurrentItem(d->lv_ext->topLevelItem(1));
        // The inner step has to be queued before F2 is sent. F2 opens the editor and blocks until
        // that step clicks OK, so the row's text can be compared right after the key.
        onModal([](QWidget* e) {
            auto* x = qobject_cast<TfrmFileExtProp*>(e);
            QVERIFY(x);
            x->lb_FileExt->clear();
            // An extension no default row is expected to have, so its absence afterwards shows
            // that the defaults replaced the edit.
            x->lb_FileExt->addItem(QStringLiteral(".ZZZ"));
            x->Buttons.OKBtn->click();
        });
        QTest::keyClick(d->lv_ext, Qt::Key_F2);
        QCOMPARE(d->lv_ext->topLevelItem(1)->text(2), QStringLiteral(".ZZZ"));
        d->btnDefaults->click();
        for (int i = 0; i < d->lv_ext->topLevelItemCount(); ++i)
            QCOMPARE(d->lv_ext->topLevelItem(i)->checkState(0), Qt::Checked);
        QVERIFY(d->lv_ext->topLevelItem(1)->text(2) != QStringLiteral(".ZZZ"));
        d->Buttons.OKBtn->click();
    });
    m_window->miHandlersClick();
    // Looks at the handlers themselves, since the checks in the step only covered the rows.
    for (int i = 0; i < GlobalData->Handlers.Count(); ++i)
        QVERIFY(GlobalData->Handlers.Handlers(i)->Active);
}

void TestSettingsDialogs::extensionEditor_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    // The typed text joins the .MP3 the list starts with: mp4 gets its dot and capitals and
    // becomes .MP4.
    QTest::newRow("bare") << QStringLiteral("mp4") << QStringList { ".MP3", ".MP4" };
    QTest::newRow("with dot") << QStringLiteral(".ogg") << QStringList { ".MP3", ".OGG" };
    QTest::newRow("blank adds nothing") << QStringLiteral("  ") << QStringList { ".MP3" };
}

void TestSettingsDialogs::extensionEditor()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    TAskScope ask;
    ask->Inputs.push_back(typed);
    // Passed by reference: Execute shows these extensions and, after OK, puts the edited ones in
    // their place.
    QStringList extensions { QStringLiteral(".MP3") };
    onModal([](QWidget* w) {
        auto* d = static_cast<TfrmFileExtProp*>(w);
        QCOMPARE(d->windowTitle(), QStringLiteral("MPEG audio"));
        QTest::keyClick(d->lb_FileExt, Qt::Key_F3);
        d->Buttons.OKBtn->click();
    });
    QVERIFY(m_window->frmFileExtProp->Execute(QStringLiteral("MPEG audio"), extensions));
    QCOMPARE(extensions, expected);
    // The caption given to Execute is both the window's title and the prompt of the input box.
    QCOMPARE(ask->Asked, QStringList { QStringLiteral("MPEG audio") });
}

void TestSettingsDialogs::extensionEditorKeepsTheLastOne()
{
    // The form is used without being opened; its list and the delete handler are called directly.
    TfrmFileExtProp& d = *m_window->frmFileExtProp;
    d.lb_FileExt->clear();
    d.lb_FileExt->addItems({ QStringLiteral(".A"), QStringLiteral(".B") });
    d.tbDeleteClick(); // nothing selected
    QCOMPARE(d.Extensions().size(), 2);
    d.lb_FileExt->setCurrentRow(0);
    d.tbDeleteClick();
    QCOMPARE(d.Extensions(), QStringList { QStringLiteral(".B") });
    // The remaining entry is selected, so it is its being the last one that keeps it, not a
    // missing selection as in the first call.
    d.lb_FileExt->setCurrentRow(0);
    d.tbDeleteClick();
    QCOMPARE(d.Extensions(), QStringList { QStringLiteral(".B") });
}

void TestSettingsDialogs::aboutBox()
{
    // Records the addresses the program asks to have opened, which the last check reads.
    TShellScope shell;
    TfrmAbout& d = *m_window->frmAbout;
    QCOMPARE(d.windowTitle(), QStringLiteral("Credits:"));
    QCOMPARE(d.lblVer->text(), QStringLiteral("Kavorex 2.0 (Build: 50)"));
    QCOMPARE(d.lblDB->text(), QStringLiteral("DB Version 2.3"));
    onModal([&](QWidget* w) {
        auto* about = static_cast<TfrmAbout*>(w);
        TCreditLabel* qt = about->Credits.at(1);
        QTest::mouseClick(qt, Qt::LeftButton);
        // Escape closes the box, which lets tbAboutClick return.
        QTest::keyClick(about, Qt::Key_Escape);
    });
    m_window->tbAboutClick();
    QCOMPARE(shell.Opened, QList<QUrl> { QUrl(QStringLiteral("https://www.qt.io/")) });
}

// The properties dialog's "Edit Comments" opens the text editor on the comments field.
void TestSettingsDialogs::editCommentsOfTheProperties()
{
    auto root = std::make_unique<TLibFolder>();
    root->Name = QStringLiteral("Disc");
    // The tree takes over the folder by the move; volume and file below are plain pointers to
    // objects that the tree holds.
    TLibNode* volume = AddFolderNode(&GlobalData->VolumeTree, nullptr, std::move(root));
    TLibFolderItem* file = volume->Folder()->Add(TLibFolderItem::NewFile(QStringLiteral("a.txt"), 1, 40000));
    file->SetComments(QStringLiteral("old"));
    QString editorCaption;
    QStringList editorLines;
    onModal([&](QWidget* properties) {
        // Two dialogs deep: this step is queued while the properties dialog is open, and the click
        // on SpeedButton3 then opens the editor and returns once the step has accepted it.
        onModal([&](QWidget* editor) {
            auto* d = static_cast<TfrmTextEdit*>(editor);
            editorCaption = d->windowTitle();
            editorLines = d->Lines();
            d->Memo->setPlainText(QStringLiteral("first\nsecond"));
            d->accept();
        });
        properties->findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click();
        // The new text reaches the entry through the properties dialog, so that one has to be
        // closed with OK as well.
        properties->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    m_window->ShowEntryProperties(file);
    QCOMPARE(editorCaption, QStringLiteral("Edit Comments - a.txt"));
    QCOMPARE(editorLines, QStringList { QStringLiteral("old") });
    QCOMPARE(file->Comments(), QStringLiteral("first\nsecond"));
}

void TestSettingsDialogs::dialogsComeBackAtTheirPlace_data()
{
    QTest::addColumn<QString>("name");
    // Each name serves twice: as the object name by which findChild finds the dialog, and as the
    // last part of the key that holds its place.
    for (const char* name : { "frmOptions", "frmTextEdit", "frmTags", "frmHandlers", "frmMemo", "frmProperties" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestSettingsDialogs::dialogsComeBackAtTheirPlace()
{
    QFETCH(QString, name);
    m_window->PropertiesDialog(); // the only one made on first use
    auto* dialog = m_window->findChild<QDialog*>(name);
    QVERIFY(dialog);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Measured from the corner of the usable screen area, so the place lies on the screen even
    // where that area does not start at 0, 0.
    const QRect stored(screen.left() + 20, screen.top() + 30, 560, 440);
    // Must be written before exec(), as the dialog takes its place from here when it is shown.
    WriteWindowPlacement(SettingsRoot + QStringLiteral("Pos\\") + name,
        TWindowPlacement { 0, TWindowPlacement::ShowNormal, { -1, -1 }, { -1, -1 }, stored });
    QRect shown;
    onModal([&](QWidget* w) {
        // Taken before the move, so it holds the place the dialog was restored to.
        shown = w->geometry();
        w->move(w->pos() + QPoint(15, 25));
        static_cast<QDialog*>(w)->reject();
    });
    dialog->exec();
    QCOMPARE(shown, stored);
    const auto kept = ReadWindowPlacement(SettingsRoot + QStringLiteral("Pos\\") + name);
    QVERIFY(kept);
    // Closing stores the new place, even by reject(). The corner was 20 and 30 from the edges of
    // the screen area and is now 35 and 55, with the size unchanged.
    QCOMPARE(kept->Normal, stored.translated(15, 25));
}

QTEST_MAIN(TestSettingsDialogs)
#include "tst_kx_settingsDialogs.moc"
