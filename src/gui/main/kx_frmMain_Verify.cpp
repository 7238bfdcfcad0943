// kx_frmMain_Verify.cpp: the main window's checks of volumes: verify against the medium, and "only here"
#include "gui/main/kx_frmMain.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "platform/kx_unit_Ask.h"
#include "scan/kx_unit_Verify.h"
#include "search/kx_unit_OnlyHere.h"

namespace {

const char* const kFindingKeys[kVerifyKinds]
    = { "msgsVerifyMissing", "msgsVerifyNew", "msgsVerifyChanged", "msgsVerifyDamaged", "msgsVerifyUnreadable" };

} // namespace

void TfrmMain::miVVerifyClick()
{
    TLibNode* selected = SelectedNode();
    if (!selected || !selected->Folder())
        return;
    TLibNode* volume = RootNode(selected);
    TFileRequest request;
    request.Kind = TFileDialogKind::Folder;
    request.Caption = FormatText(GetText(QStringLiteral("msgsVerifying")), { volume->Folder()->Name });
    request.Start = volume->Folder()->SourcePath;
    const QString source = Asker().FileName(request);
    if (source.isEmpty())
        return;
    const TVerifyReport report = VerifyVolume(volume, source, Session);
    for (const TVerifyFinding& finding : report.Findings)
        Session.AddMessage(FormatText(GetText(QString::fromLatin1(kFindingKeys[int(finding.Kind)])), { finding.Path }));
}

void TfrmMain::miVOnlyHereClick()
{
    const QList<TLibNode*> selected = SelectedNodes();
    std::vector<TLibNode*> nodes(selected.begin(), selected.end());
    const TOnlyHereResult result = FindOnlyHere(Session.VolumeTree, nodes);
    QStringList volumes;
    for (TLibNode* node : nodes)
        if (node && !volumes.contains(RootNode(node)->Folder()->Name))
            volumes << RootNode(node)->Folder()->Name;
    if (volumes.isEmpty())
        return;
    const QString byChecksum = GetText(QStringLiteral("msgsOnlyHereChecksum"));
    const QString byNameSize = GetText(QStringLiteral("msgsOnlyHereNameSize"));
    for (const TOnlyHereRow& row : result.Rows)
        Session.AddMessage(FormatText(GetText(QStringLiteral("msgsOnlyHere")),
            { row.ByChecksum ? byChecksum : byNameSize, EntryLibraryPath(row.Entry) }));
    if (result.MalformedChecksums > 0)
        Session.AddMessage(
            FormatText(GetText(QStringLiteral("msgsChecksumBad")), { QString::number(result.MalformedChecksums) }));
    Session.AddMessage(FormatText(GetText(QStringLiteral("msgsOnlyHereSum")),
        { volumes.join(QStringLiteral(", ")), QString::number(result.Rows.size()),
            SizeText(Session.SizeUnit, double(result.TotalSize)) }));
}
