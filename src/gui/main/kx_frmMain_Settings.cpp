// kx_frmMain_Settings.cpp: the main window's settings: load and save, the recent list, list editors, options, help,
// about
#include "app/kx_unit_ListEdit.h"
#include "app/kx_unit_Settings.h"
#include "base/kx_unit_Error.h"
#include "gui/main/kx_frmMain.h"
#include "gui/search/kx_frmSearch.h"
#include "gui/settings/kx_frmAbout.h"
#include "gui/settings/kx_frmFileExtProp.h"
#include "gui/settings/kx_frmHandlers.h"
#include "gui/settings/kx_frmOptions.h"
#include "gui/settings/kx_frmTags.h"
#include "gui/settings/kx_frmTextEdit.h"
#include "gui/settings/kx_gui_FormPosition.h"
#include "gui/settings/kx_gui_Help.h"
#include "platform/kx_unit_Ask.h"
#include "platform/kx_unit_KeyStore.h"
#include <QAction>
#include <QMenu>
#include <QTabBar>

namespace {

const QString kView = SettingsRoot + QStringLiteral("View");
// Each entry has a numbered subkey counted from 0, such as Recent\0 and Recent\1, with the path in
// its Filename value.
const QString kRecent = SettingsRoot + QStringLiteral("Recent\\");

// The View marks as stored, with their menu items.
constexpr std::pair<const char*, const char*> kViewMarks[] = { { "Toolbar", "miViewToolbar" },
    { "StatusBar", "miViewStatusbar" }, { "Messages", "miViewMessages" }, { "InfoBar", "miInfobar" } };

// The ampersand makes the number's first digit the menu mnemonic: number 2 and file a.dat give "&2
// a.dat". Code that needs the path reads the action's data, not this text.
QString recentCaption(int Number, const QString& FileName)
{
    return QStringLiteral("&") + QString::number(Number) + QLatin1Char(' ') + FileName;
}

} // namespace

void TfrmMain::createSettingsDialogs()
{
    // The hints give the list editors their captions; the language engine translates them.
    Action(QStringLiteral("miCategories"))->setStatusTip(QStringLiteral("Edit Categories"));
    Action(QStringLiteral("miLocations"))->setStatusTip(QStringLiteral("Edit Locations"));
    miFavorites->menuAction()->setStatusTip(QStringLiteral("Favorites"));
    frmOptions = new TfrmOptions(Session, this);
    frmAbout = new TfrmAbout(this);
    frmTextEdit = new TfrmTextEdit(this);
    frmHandlers = new TfrmHandlers(Session, this);
    frmFileExtProp = new TfrmFileExtProp(this);
    frmTags = new TfrmTags(this);
    // The dialog gets a callback, not a pointer to frmFileExtProp; the member is read each time
    // the callback runs.
    frmHandlers->SetExtensionEditor(ExtensionEditor());
}

// The returned function captures this window, so it must not be called after the window is gone.
// It passes on the result of Execute, and the caller's list is edited through the reference.
TExtensionEditor TfrmMain::ExtensionEditor()
{
    return [this](const QString& Caption, QStringList& Extensions) {
        return frmFileExtProp->Execute(Caption, Extensions);
    };
}

// Starts from the defaults and lays the stored values over them. An exception part way keeps what
// was read so far, except that the handlers go back to their defaults. The lists and the natural
// order are set up on each of these paths, after the settings.
void TfrmMain::LoadSettings()
{
    TSession& g = Session;
    g.ResetSettings();
    try {
        g.Handlers.LoadFromRegistry();
        const QString version = ReadRegValue(SettingsRoot, QStringLiteral("Version"), QString());
        // Must be read before the wipe below, which removes the stored version: a missing version
        // means a first run, a different one does not.
        g.FirstRun = version.isEmpty();
        // Stored settings are used only when their version matches exactly; otherwise the whole
        // settings key is deleted, the recent list's subkeys included.
        if (version != SettingsVersion) {
            DeleteRegKey(SettingsRoot);
            // The handler list read a moment ago came from the wiped store.
            g.Handlers.LoadDefaultHandlers();
        } else {
            RestoreFormPosition(this);
            ReadSettings(MainSettings(g));
            for (const auto& [value, item] : kViewMarks) {
                QAction* a = Action(QString::fromLatin1(item));
                // The item's present state is the default, so a mark that was not stored stays as
                // it is.
                a->setChecked(ReadRegValue(kView, QString::fromLatin1(value), a->isChecked()));
            }
            const int t = ReadRegValue(kView, QStringLiteral("View"), tab->currentIndex());
            // The stored index may not fit the tabs there are: with two tabs only 0 and 1 are
            // taken, and any other value leaves the current tab.
            if (t >= 0 && t < tab->count())
                tab->setCurrentIndex(t);
            g.LanguageName = ReadRegValue(kView, QStringLiteral("Language"), QString());
            QAction* autoResize = Action(QStringLiteral("miAutoResizeColumns"));
            autoResize->setChecked(ReadRegValue(kView, QStringLiteral("Auto Resize Columns"), autoResize->isChecked()));
            ReadSettings(PrintSettings(g));
        }
    } catch (const std::exception&) {
        g.Handlers.LoadDefaultHandlers();
    }
    g.LoadLists();
    ApplyNaturalOrder();
}

// Writes the values that LoadSettings reads, under the same names; a value added to one must be
// added to the other. The version goes with them, because without it the next start would discard
// the rest.
void TfrmMain::SaveSettings()
{
    TSession& g = Session;
    TKeyStoreBatch batch;
    WriteRegValue(SettingsRoot, QStringLiteral("Version"), SettingsVersion);
    WriteSettings(MainSettings(g));
    for (const auto& [value, item] : kViewMarks)
        WriteRegValue(kView, QString::fromLatin1(value), Action(QString::fromLatin1(item))->isChecked());
    WriteRegValue(kView, QStringLiteral("View"), tab->currentIndex());
    WriteRegValue(kView, QStringLiteral("Language"), g.LanguageName);
    WriteRegValue(
        kView, QStringLiteral("Auto Resize Columns"), Action(QStringLiteral("miAutoResizeColumns"))->isChecked());
    WriteSettings(PrintSettings(g));
    // A list file that cannot be written must not cost the settings that can.
    QString listError;
    try {
        g.SaveLists();
    } catch (const EKavorex& e) {
        listError = e.Message();
    }
    StoreFormPosition(this);
    g.Handlers.SaveToRegistry();
    // Thrown only after the window position and the handlers are stored. FormClose turns it into a
    // question to the user.
    if (!listError.isEmpty())
        throw EKavorex(listError);
}

// False means the window should stay open, which happens only when saving failed and the user did
// not answer Yes. With SaveSettingsOnExit off, the search window is still closed and SavePositions
// still runs.
bool TfrmMain::FormClose()
{
    if (Session.SaveSettingsOnExit) {
        try {
            SaveSettings();
        } catch (const EKavorex& e) {
            // Said once; the user decides whether to close with the list unsaved.
            const QString text = e.Message() + QStringLiteral("\n\n") + GetText(QStringLiteral("confExit"));
            if (Asker().Ask(text, TAskKind::Error, TAskButtons::YesNo) != TAskAnswer::Yes)
                return false;
        }
    }
    // An open search window is not closed by the program's end; it keeps its placement here.
    frmSearch->close();
    SavePositions();
    return true;
}

// The recent list

QStringList TfrmMain::RecentFiles() const
{
    QStringList files;
    for (const QAction* a : miReopen->actions())
        files << a->data().toString();
    return files;
}

// The menu is the action's parent and owns it. The path is kept in the action's data, where
// RecentFiles, SaveRecentList and AddRecent look for it.
QAction* TfrmMain::newRecentItem(const QString& FileName, int Number)
{
    auto* a = new QAction(recentCaption(Number, FileName), miReopen);
    a->setData(FileName);
    a->setStatusTip(FileName);
    a->setProperty("tag", 1);
    // tbOpenClick takes the file from the sending item.
    connect(a, &QAction::triggered, this, &TfrmMain::tbOpenClick);
    return a;
}

void TfrmMain::LoadRecentList()
{
    const int max = Session.RecentMax;
    // An empty slot is skipped but keeps its number: with slots 0 and 2 filled, the items are
    // numbered 1 and 3 until AddRecent renumbers them.
    for (int n = 0; n < max; ++n) {
        const QString file = ReadRegValue(kRecent + QString::number(n), QStringLiteral("Filename"), QString());
        if (!file.isEmpty())
            miReopen->addAction(newRecentItem(file, n + 1));
    }
    UpdateEmptyLibraryView();
}

// Writes the items without gaps in menu order, so the newest file lands in slot 0.
void TfrmMain::SaveRecentList()
{
    // Entries left from a longer or gapped list would come back at the next start.
    DeleteRegKey(kRecent);
    const QList<QAction*> items = miReopen->actions();
    for (int n = 0; n < items.size(); ++n)
        WriteRegValue(kRecent + QString::number(n), QStringLiteral("Filename"), items[n]->data().toString());
}

// Puts the file at the top and drops at most one item to make room. With a limit of 3 and the list
// A, B, C, adding D drops C and gives D, A, B, while adding B only moves it and gives B, A, C.
void TfrmMain::AddRecent(const QString& FileName)
{
    QList<QAction*> items = miReopen->actions();
    QAction* same = nullptr;
    for (QAction* a : items) {
        if (a->data().toString() == FileName)
            same = a;
    }
    // A file already listed needs no further room, so the oldest item goes only when the name is
    // new and the list is full. The isEmpty test protects last() when the limit is 0.
    if (!same && !items.isEmpty() && items.size() >= Session.RecentMax)
        same = items.last();
    if (same) {
        miReopen->removeAction(same);
        delete same;
    }
    // Read again because the earlier copy may still hold the deleted action.
    items = miReopen->actions();
    // With a null first argument insertAction appends, which is right for an empty menu.
    miReopen->insertAction(items.isEmpty() ? nullptr : items.first(), newRecentItem(FileName, 1));
    items = miReopen->actions();
    // The insertion shifted the other items, so all captions are numbered afresh from the paths.
    for (int i = 0; i < items.size(); ++i)
        items[i]->setText(recentCaption(i + 1, items[i]->data().toString()));
    Action(QStringLiteral("miReopen"))->setEnabled(Session.Stopped);
    UpdateEmptyLibraryView();
}

// The list editors

bool TfrmMain::EditCategories()
{
    return editPlainList(Session.Categories, QStringLiteral("miCategories"), Session.CategoriesFile);
}

bool TfrmMain::EditLocations()
{
    return editPlainList(Session.Locations, QStringLiteral("miLocations"), Session.LocationsFile);
}

// The caption joins the item's translated hint and the file name, as in "Edit Categories - " plus
// the file. FileName serves only for that: the edit changes the list in memory and does not write
// the file. False means that the editor was not accepted and the list is unchanged.
bool TfrmMain::editPlainList(TStringList& List, const QString& Item, const QString& FileName)
{
    QStringList lines = List.ToStringList();
    if (!frmTextEdit->Execute(Action(Item)->statusTip() + QStringLiteral(" - ") + FileName, lines))
        return false;
    List.Assign(EditedLines(lines));
    return true;
}

bool TfrmMain::EditTags()
{
    QStringList lines = Session.Tags.ToStringList();
    if (!frmTags->Execute(lines))
        return false;
    // ReplaceLines can refuse the edited lines by throwing; the user sees the message and the
    // caller gets false, as after a cancel.
    try {
        ReplaceLines(Session.Tags, lines);
    } catch (const EKavorex& e) {
        ShowErrorText(e.Message());
        return false;
    }
    return true;
}

void TfrmMain::tbCatClick()
{
    EditCategories();
}

void TfrmMain::miLocationsClick()
{
    EditLocations();
}

void TfrmMain::miTagsClick()
{
    EditTags();
}

void TfrmMain::tbOptionsClick()
{
    if (frmOptions->exec() != QDialog::Accepted)
        return;
    // Both are rebuilt from the session after accepted options; a cancelled dialog skips the work.
    BuildFavoritesMenu();
    LoadCollectionImages();
}

void TfrmMain::miHandlersClick()
{
    frmHandlers->exec();
}

void TfrmMain::miContentsClick()
{
    ShowHelpContents();
}

void TfrmMain::tbAboutClick()
{
    frmAbout->exec();
}
