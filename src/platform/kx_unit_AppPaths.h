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
/// Where language files are looked for, in this order: the user's folder, the languages
/// folder beside the executable, and <prefix>/share/kavorex/languages of an installed copy.
QStringList LanguageFolders();
/// $XDG_RUNTIME_DIR, else the temporary folder; holds the single-instance lock file.
QString RuntimeFolder();
/// Kavorex.lock in RuntimeFolder().
QString LockFileName();
