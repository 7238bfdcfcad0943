// kx_unit_AppPaths.h: the per-user folders that stand in for the program's own folder
#pragma once
#include <QString>
#include <QStringList>

// Every function reads the XDG variables at call time, so tests can point them at a
// temporary folder. A variable that is unset, empty or not absolute means its default.

/// $XDG_CONFIG_HOME/Orvandel/Kavorex/ (default ~/.config/...), with a final "/".
QString ConfigFolder();
/// The file of the key store inside ConfigFolder().
QString KeyStoreFile();
/// $XDG_DATA_HOME/Orvandel/Kavorex/ (default ~/.local/share/...), with a final "/"; created
/// when missing. This is "the program's folder" of the user lists and languages.
QString DataFolder();
/// The languages folder below DataFolder(), where the original-language file is written.
QString UserLanguageFolder();
/// Where the files shipped with the program (languages, manual) are, in this order: the
/// folder of the executable (a build tree), then <prefix>/share/kavorex/ of a copy installed
/// in <prefix>/bin. ProgramFolder is the executable's folder. Each ends with "/".
QStringList ShippedFolders(const QString& ProgramFolder);
/// ShippedFolders of the running program; empty without an application object.
QStringList ShippedFolders();
/// Relative (a path below a shipped folder) in the first shipped folder that has it; empty
/// when none does.
QString ShippedFile(const QString& Relative);
/// Where language files are looked for, in this order: the user's folder, then the languages
/// folder of each shipped folder.
QStringList LanguageFolders();
/// $XDG_RUNTIME_DIR, else the temporary folder; holds the single-instance lock file.
QString RuntimeFolder();
/// Kavorex.lock in RuntimeFolder().
QString LockFileName();
