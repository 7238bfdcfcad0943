// kx_cli_Commands.h: the commands of kavorex-cli over the library and scan code of the program
#pragma once
#include "model/kx_unit_ScanTexts.h"
#include <QString>
#include <QtGlobal>

class QTextStream;
class QFileInfo;
class TInterruptWatch;
class TVolumeScan;
class TLibFolderItem;
class TLibNode;
class TSession;

/// A wrong command line: the program ends with the usage text and exit code 2.
struct TUsageError
{
    QString Message;
};

/// The values of the add command; the library and source as given on the command line.
struct TAddOptions
{
    QString Library;
    QString Source;
    QString Title; // empty: the default title of the add dialog
    bool TitleGiven = false;
    TScanTexts Texts; // the new volume's category, comments and location, and who else takes them
    quint16 Levels = 0;
    bool FoldersOnly = false;
    bool Checksums = false;
    bool Thumbnails = false; // photos get thumbnails in the store beside the library
    bool CrossMounts = false; // enters mount points below the source (find without -xdev)
};

/// Reads the settings and the handler list the commands use from the user's key store.
void LoadCliSettings(TSession& Session);

// Each command works in a session of its own, which reports to the console, and throws
// EKavorex with a one-line message when it fails. The library file is written by add alone,
// and only when the whole command succeeded.
void RunAdd(TSession& Session, const TAddOptions& Options, const TInterruptWatch& Interrupt);
void RunInfo(TSession& Session, const QString& Library, QTextStream& Out, const TInterruptWatch& Interrupt);
/// VolumeTitle empty: every volume.
void RunList(TSession& Session, const QString& Library, const QString& VolumeTitle, bool WithTags, QTextStream& Out,
    const TInterruptWatch& Interrupt);

/// Opens an existing library for a command; a missing one is an error.
void OpenCliLibrary(TSession& Session, const QString& FileName, const TInterruptWatch& Interrupt);
/// The volume titled Title of the open library; an error when there is none.
TLibNode* CliVolume(TSession& Session, const QString& Title);
/// Ends a command with "infoCancel" once SIGINT arrived.
void throwIfInterrupted(const TInterruptWatch& Interrupt);
/// Checked before a long scan, so a library that cannot be written fails at once.
void checkWritableLibrary(const QFileInfo& Info);
/// The absolute, clean path of a readable folder; anything else is an error.
QString sourceFolder(const QString& Source);
/// A test switch: with KAVOREX_CLI_HOLD_FIRST_FOLDER set, the scan holds at its first folder
/// until SIGINT arrives, so an interrupted scan can be checked whatever the machine's speed.
void holdFirstFolder(TVolumeScan& Scan, const TInterruptWatch& Interrupt);
/// One entry as `list` prints it: library path, size, ISO date, D/F, category, comments; with
/// WithTags its tag lines follow, indented by a tab.
void PrintEntry(const TLibFolderItem& Entry, bool WithTags, QTextStream& Out);

/// A text as one field of a tab-separated line: "\" becomes "\\", and tab, line feed and
/// carriage return become "\t", "\n" and "\r", so every escape reads back one way.
QString FieldText(const QString& Text);
