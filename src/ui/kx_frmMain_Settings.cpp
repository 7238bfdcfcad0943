// kx_frmMain_Settings.cpp: the main window's settings: load and save, list editors, favorites, options, help, about
#include "kx_frmMain.h"
#include "kx_unit_regUtils.h"
#include <QAction>
#include <QTabBar>

namespace {

// Moves the window's settings between the settings store and the live state: the GlobalData
// fields, the checked marks of the View actions and the current tab. LoadSettings and SaveSettings
// have to agree on key and value names, so a setting renamed in one must be renamed in the other.
const QString kDefaults = SettingsRoot + QStringLiteral("Defaults");
const QString kView = SettingsRoot + QStringLiteral("View");

} // namespace

// The settings this window needs so far: the start-up switches, the size unit, icons and the
// View marks and tab. The list files are read as well.
void TfrmMain::LoadSettings()
{
    TGlobalData& g = *GlobalData;
    // The reset comes before the reads because many of them pass the field's current value as the
    // default for an entry that is not stored.
    g.ResetSettings();
    // FirstRun follows from an absent or empty Version; SaveSettings writes Version, so the next
    // load no longer counts as a first run.
    g.FirstRun = ReadRegValue(SettingsRoot, QStringLiteral("Version"), QString()).isEmpty();
    g.Library->FileName = ReadRegValue(kDefaults, QStringLiteral("Last Library"), QString());
    g.MultiApps = ReadRegValue(kDefaults, QStringLiteral("Multi Apps"), g.MultiApps);
    g.LoadLast = ReadRegValue(kDefaults, QStringLiteral("Load Last"), g.LoadLast);
    g.SaveSettingsOnExit = ReadRegValue(kDefaults, QStringLiteral("Save settings"), g.SaveSettingsOnExit);
    g.ShowIcons = ReadRegValue(kDefaults, QStringLiteral("Show Icons"), g.ShowIcons);
    // A stored value outside 0 to 2 is clamped before the narrowing to quint8: 300 gives 2, where
    // a plain cast would give 44.
    g.SizeUnit = quint8(std::clamp(ReadRegValue(kDefaults, QStringLiteral("Sizes"), int(g.SizeUnit)), 0, 2));
    g.AlphaSort = ReadRegValue(kDefaults, QStringLiteral("Sort"), g.AlphaSort);
    g.DisableControls = ReadRegValue(kDefaults, QStringLiteral("Disable Controls"), g.DisableControls);
    g.ActionEndBeep = ReadRegValue(kDefaults, QStringLiteral("Action End Beep"), g.ActionEndBeep);
    g.ConfirmSaveChanges = ReadRegValue(
        SettingsRoot + QStringLiteral("Confirm"), QStringLiteral("Confirm Save changes"), g.ConfirmSaveChanges);
    g.ConfirmExit
        = ReadRegValue(SettingsRoot + QStringLiteral("Confirm"), QStringLiteral("Confirm Exit"), g.ConfirmExit);
    // Each pair holds the stored value name and the name passed to Action. SaveSettings has the
    // same table, and the two must match for the marks to come back.
    const std::pair<const char*, const char*> marks[]
        = { { "Toolbar", "miViewToolbar" }, { "StatusBar", "miViewStatusbar" }, { "Messages", "miViewMessages" },
              { "InfoBar", "miInfobar" }, { "Auto Resize Columns", "miAutoResizeColumns" } };
    for (const auto& [value, item] : marks) {
        // The result is used at once, so every name in the table must belong to an existing
        // action.
        QAction* a = Action(QString::fromLatin1(item));
        a->setChecked(ReadRegValue(kView, QString::fromLatin1(value), a->isChecked()));
    }
    // The stored index is held to 0 to 2, so 7 selects tab 2 and -1 selects tab 0.
    tab->setCurrentIndex(std::clamp(ReadRegValue(kView, QStringLiteral("View"), tab->currentIndex()), 0, 2));
    g.LoadLists();
}

// Writes the live state back under the names LoadSettings reads. The marks and the tab are taken
// from the widgets, so those must still exist when this runs.
void TfrmMain::SaveSettings()
{
    TGlobalData& g = *GlobalData;
    WriteRegValue(SettingsRoot, QStringLiteral("Version"), QStringLiteral("2.0 (Build: 50)"));
    WriteRegValue(kDefaults, QStringLiteral("Last Library"), g.Library->FileName);
    WriteRegValue(kDefaults, QStringLiteral("Multi Apps"), g.MultiApps);
    WriteRegValue(kDefaults, QStringLiteral("Load Last"), g.LoadLast);
    WriteRegValue(kDefaults, QStringLiteral("Save settings"), g.SaveSettingsOnExit);
    WriteRegValue(kDefaults, QStringLiteral("Show Icons"), g.ShowIcons);
    // The cast picks the int form, matching the int that LoadSettings reads and clamps.
    WriteRegValue(kDefaults, QStringLiteral("Sizes"), int(g.SizeUnit));
    WriteRegValue(kDefaults, QStringLiteral("Sort"), g.AlphaSort);
    WriteRegValue(kDefaults, QStringLiteral("Disable Controls"), g.DisableControls);
    WriteRegValue(kDefaults, QStringLiteral("Action End Beep"), g.ActionEndBeep);
    WriteRegValue(
        SettingsRoot + QStringLiteral("Confirm"), QStringLiteral("Confirm Save changes"), g.ConfirmSaveChanges);
    WriteRegValue(SettingsRoot + QStringLiteral("Confirm"), QStringLiteral("Confirm Exit"), g.ConfirmExit);
    const std::pair<const char*, const char*> marks[]
        = { { "Toolbar", "miViewToolbar" }, { "StatusBar", "miViewStatusbar" }, { "Messages", "miViewMessages" },
              { "InfoBar", "miInfobar" }, { "Auto Resize Columns", "miAutoResizeColumns" } };
    for (const auto& [value, item] : marks)
        WriteRegValue(kView, QString::fromLatin1(value), Action(QString::fromLatin1(item))->isChecked());
    WriteRegValue(kView, QStringLiteral("View"), tab->currentIndex());
    WriteRegValue(kView, QStringLiteral("Language"), g.LanguageName);
    g.SaveLists();
}

// Empty until their commands are built: the menu items and tool buttons exist and do nothing.

void TfrmMain::tbCatClick() { }

void TfrmMain::miLocationsClick() { }

void TfrmMain::miTagsClick() { }

void TfrmMain::miAddFavoritesClick() { }

void TfrmMain::tbOrgFavoritesClick() { }

void TfrmMain::tbOptionsClick() { }

void TfrmMain::miHandlersClick() { }

void TfrmMain::miContentsClick() { }

void TfrmMain::tbAboutClick() { }

// Empty until the recent list is built.
void TfrmMain::AddRecent(const QString&) { }
