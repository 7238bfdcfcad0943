// kx_unit_LibOpen.cpp: opening, importing and saving library files with the user's questions
#include "model/kx_unit_LibOpen.h"
#include "base/kx_unit_Error.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibFile.h"
#include <QFileInfo>

namespace {

bool askOkCancel(const QString& Key, const QString& FileName)
{
    return Asker().Ask(FormatText(GetText(Key), { FileName }), TAskKind::Confirmation, TAskButtons::OkCancel)
        != TAskAnswer::Cancel;
}

} // namespace

TAskAnswer SaveChangesQuery(TLibObj& Library, bool Confirm, const TSaveCommand& Save)
{
    // Yes here means only that the caller may go on: with Confirm off, a modified library is
    // neither asked about nor saved.
    if (!Library.Modified || !Confirm)
        return TAskAnswer::Yes;
    const TAskAnswer answer
        = Asker().Ask(GetText(QStringLiteral("confSave")), TAskKind::Confirmation, TAskButtons::YesNoCancel);
    if (answer != TAskAnswer::Yes)
        return answer;
    Save();
    return Library.Modified ? TAskAnswer::Cancel : TAskAnswer::Yes;
}

// A folder or a device is no library file; opening a FIFO would even block the program.
bool LibraryFileExists(const QString& FileName, bool ShowError)
{
    if (QFileInfo(FileName).isFile())
        return true;
    if (ShowError)
        ShowErrorText(FormatText(GetText(QStringLiteral("errFNF")), { FileName }));
    return false;
}

void OpenLibrary(TLibObj& Library, const QString& FileName, bool Import, bool Ask, const TLoadOptions& Options)
{
    if (Ask && !askOkCancel(Import ? QStringLiteral("confImport") : QStringLiteral("confLoad"), FileName))
        return;
    if (!LibraryFileExists(FileName, true))
        return;
    // ReadHeader does not throw on a short file but returns what it could read, so judging the
    // file is left to the comparison below.
    const QString version = ReadHeader(FileName)->Version;
    if (version != Library.Version && version != kLibraryVersion22)
        throw EKavorex(LibFileErrorText(FileName, GetText(QStringLiteral("errUnknownFile"))));
    try {
        // LoadLibrary checks the sums before it changes the library, so after ELibDamaged the
        // second load below still starts from the untouched library.
        LoadLibrary(Library, FileName, Import, Options);
    } catch (const ELibDamaged& damage) {
        const QString question
            = FormatText(GetText(QStringLiteral("confLoadDamaged")), { FileName, QString::number(damage.DamagedFrom) });
        // Without OfferPartial the question is never asked, and the same ELibDamaged goes on to
        // the caller.
        if (!Options.OfferPartial || Asker().Ask(question, TAskKind::Warning, TAskButtons::YesNo) != TAskAnswer::Yes)
            throw;
        // Options is const, so the limit goes into a copy. A ReadUpTo of 0 or more makes
        // LoadLibrary skip the checksum check, which would otherwise throw again, and stop at the
        // limit: damage in block 3 gives 3 * 65536 = 196608.
        TLoadOptions before = Options;
        before.ReadUpTo = damage.DamagedFrom;
        LoadLibrary(Library, FileName, Import, before);
    }
}

bool SaveLibraryAs(TLibObj& Library, const QString& FileName, TProgress& Progress)
{
    if (QFileInfo::exists(FileName) && !askOkCancel(QStringLiteral("confReplace"), FileName))
        return false;
    // A stopped or failed save throws from here, so true is returned only after the file was
    // written, and false only when the user declined to replace it.
    SaveLibrary(Library, FileName, Progress);
    return true;
}
