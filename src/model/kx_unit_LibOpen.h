// kx_unit_LibOpen.h: opening, importing and saving library files with the user's questions
#pragma once
#include "platform/kx_unit_Ask.h"
#include <QString>
#include <functional>

class TLibObj;
class TProgress;
struct TLoadOptions;

/// The caller's save command: saves under the library's file name, or asks the user for one
/// (the window shows its save dialog) when the library has none.
using TSaveCommand = std::function<void()>;

/// Yes, No or Cancel; callers go on unless Cancel. A Modified library with the setting
/// Confirm (the setting ConfirmSaveChanges) on is asked "confSave", and Yes runs Save. When the library is still
/// Modified after Save (the user cancelled the name), the answer is Cancel, so no caller
/// discards changes the user meant to keep. A failed save throws from Save.
TAskAnswer SaveChangesQuery(TLibObj& Library, bool Confirm, const TSaveCommand& Save);

/// True when FileName is an existing file (not a folder); otherwise false, after showing
/// "errFNF" when ShowError is set.
bool LibraryFileExists(const QString& FileName, bool ShowError);

/// Opens (Import false) or imports FileName into the library. With Ask, "confLoad" or
/// "confImport" is asked first. The header is checked before the library is touched: a
/// version other than the current one or "Kavorex 2.2" throws EKavorex with "errUnknownFile"
/// after the file name. A damaged file (its checksums disagree) is offered to be loaded up to
/// its damage, "confLoadDamaged", when Options.OfferPartial; otherwise, or on No, ELibDamaged
/// is thrown and nothing changes.
void OpenLibrary(TLibObj& Library, const QString& FileName, bool Import, bool Ask, const TLoadOptions& Options);

/// Saves under FileName, asking "confReplace" first when the file exists. False when the
/// user declined.
bool SaveLibraryAs(TLibObj& Library, const QString& FileName, TProgress& Progress);
