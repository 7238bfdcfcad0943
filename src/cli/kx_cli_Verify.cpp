// kx_cli_Verify.cpp: kavorex-cli verify and unique: a volume against its medium, and what only it holds
#include "cli/kx_cli_Verify.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "cli/kx_cli_Commands.h"
#include "cli/kx_cli_Console.h"
#include "lang/kx_unit_Texts.h"
#include "scan/kx_unit_Verify.h"
#include "search/kx_unit_OnlyHere.h"
#include <QTextStream>
#include <cstdio>

namespace {
constexpr int kVerifySame = 0;
constexpr int kVerifyDiffers = 1;
constexpr int kVerifyTrouble = 2;
} // namespace

void RunVerify(TSession& Session, const QString& Library, const QString& VolumeTitle, const QString& Source,
    QTextStream& Out, const TInterruptWatch& Interrupt)
{
    // Scripts tell "differs" from "could not compare" by the code, so trouble is not 1.
    TVerifyReport report;
    try {
        const QString folder = sourceFolder(Source);
        OpenCliLibrary(Session, Library, Interrupt);
        TLibNode* volume = CliVolume(Session, VolumeTitle);
        report = VerifyVolume(volume, folder, Session);
        throwIfInterrupted(Interrupt);
    } catch (const EKavorex& e) {
        throw TExitWith { kVerifyTrouble, e.Message() };
    }
    for (const TVerifyFinding& finding : report.Findings)
        Out << VerifyKindName(finding.Kind) << '\t' << FieldText(finding.Path) << '\n';
    Out.flush();
    // The findings decide, not the message lines (a malformed checksum line is one).
    throw TExitWith { report.AllSame() ? kVerifySame : kVerifyDiffers, QString() };
}

void RunUnique(TSession& Session, const QString& Library, const QString& VolumeTitle, QTextStream& Out,
    const TInterruptWatch& Interrupt)
{
    OpenCliLibrary(Session, Library, Interrupt);
    const TOnlyHereResult result = FindOnlyHere(Session.VolumeTree, { CliVolume(Session, VolumeTitle) });
    for (const TOnlyHereRow& row : result.Rows) {
        Out << (row.ByChecksum ? "checksum" : "name-size") << '\t';
        PrintEntry(*row.Entry, false, Out);
    }
    Out.flush();
    if (result.MalformedChecksums > 0)
        Session.AddMessage(
            FormatText(GetText(QStringLiteral("msgsChecksumBad")), { QString::number(result.MalformedChecksums) }));
    std::fprintf(stderr, "Files\t%zu\tSize\t%lld\n", result.Rows.size(), static_cast<long long>(result.TotalSize));
}
