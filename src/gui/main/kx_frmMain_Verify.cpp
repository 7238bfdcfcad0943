// kx_frmMain_Verify.cpp: the main window's checks of volumes: verify against the medium, and "only here"
#include "base/kx_unit_Paths.h"
#include "gui/main/kx_frmCheckResults.h"
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_MainSearchHost.h"
#include "gui/main/kx_gui_PanelBar.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "platform/kx_unit_Ask.h"
#include "scan/kx_unit_Verify.h"
#include "search/kx_unit_OnlyHere.h"
#include <QDateTime>
#include <QFileInfo>
#include <QToolButton>

namespace {

// Checks volumes and reports the outcome as session messages, in the status bar and in the check
// results window. Verify compares the selected folder's whole volume with a folder the user picks;
// the only-here check passes the selected nodes to FindOnlyHere. Both turn each finding into a
// message and a TCheckResultRow, give showCheckOutcome a one-line summary, and open the results
// window only when there are rows. selectCheckedEntry goes the other way, from a folder path and a
// name to the tree node and its list entry.
const char* const kFindingKeys[kVerifyKinds]
    = { "msgsVerifyMissing", "msgsVerifyNew", "msgsVerifyChanged", "msgsVerifyDamaged", "msgsVerifyUnreadable" };
// Like the table above, this one is indexed by int(TVerifyKind), so the order of both must follow
// the enum. verifyOutcome pairs kinds and keys itself and is free to use another order.
const char* const kKindKeys[kVerifyKinds]
    = { "infoKindMissing", "infoKindNew", "infoKindChanged", "infoKindDamaged", "infoKindUnreadable" };

// What a finding's row shows: the library's entry where there is one, else the file on the medium.
TCheckResultRow verifyRow(TLibFolder* Volume, const QString& Source, const TVerifyFinding& Finding)
{
    TCheckResultRow row;
    row.Kind = GetText(QString::fromLatin1(kKindKeys[int(Finding.Kind)]));
    const qsizetype slash = Finding.Path.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : Finding.Path.left(slash);
    row.Name = Finding.Path.mid(slash + 1);
    row.FolderPath = LibraryPath(Volume);
    if (!folder.isEmpty())
        row.FolderPath += QString(folder).replace(u'/', u'\\') + u'\\';
    row.Path = row.FolderPath + row.Name;
    // These two kinds are looked up on the medium. A folder there gets size -1; a file that can no
    // longer be found keeps the row's initial size and date.
    if (Finding.Kind == TVerifyKind::New || Finding.Kind == TVerifyKind::Unreadable) {
        const QFileInfo file(Source + u'/' + Finding.Path);
        if (file.exists()) {
            row.Size = file.isFile() ? file.size() : -1;
            row.Date = FileTimeToDateTime(file.lastModified().toSecsSinceEpoch());
        }
        return row;
    }
    // A folder or entry that is not found leaves size and date at their initial values; the row is
    // still returned with its path.
    if (TLibNode* node = FindFolderNode(Volume->Node, row.FolderPath)) {
        if (const TLibFolderItem* entry = node->Folder()->Find(row.Name)) {
            row.Size = entry->Size;
            row.Date = entry->Date;
        }
    }
    return row;
}

// "4 differences: 1 changed, 1 damaged, 1 missing, 1 new"; the kinds in the order a user
// weighs them.
QString verifyOutcome(const TVerifyReport& Report)
{
    if (Report.Findings.empty())
        return GetText(QStringLiteral("infoVerifySame"));
    const std::pair<TVerifyKind, const char*> order[] = {
        { TVerifyKind::Changed, "infoCountChanged" },
        { TVerifyKind::Damaged, "infoCountDamaged" },
        { TVerifyKind::Missing, "infoCountMissing" },
        { TVerifyKind::New, "infoCountNew" },
        { TVerifyKind::Unreadable, "infoCountUnreadable" },
    };
    QStringList parts;
    // Kinds with a count of zero are left out, and each count picks its own plural form. Two
    // changed and one new give two parts and a total of 3.
    for (const auto& [kind, key] : order) {
        if (const int n = Report.Counts[int(kind)]; n > 0)
            parts << FormatText(PluralForm(GetText(QString::fromLatin1(key)), n), { QString::number(n) });
    }
    const qint64 total = qint64(Report.Findings.size());
    return FormatText(PluralForm(GetText(QStringLiteral("infoVerifyOutcome")), total),
        { QString::number(total), parts.join(QStringLiteral(", ")) });
}

} // namespace

// Volumes are tried in turn until one holds the folder path; if none does, nothing happens. The
// node is selected before the entry, since the file list shows the entries of one folder at a
// time. When only the name is gone, the folder is still selected.
void TfrmMain::selectCheckedEntry(const QString& FolderPath, const QString& Name)
{
    TLibNode* node = nullptr;
    for (int i = 0; !node && i < Session.VolumeTree.TopCount(); ++i)
        node = FindFolderNode(Session.VolumeTree.Child(nullptr, i), FolderPath);
    if (!node)
        return;
    SelectNode(node);
    if (TLibFolderItem* entry = node->Folder()->Find(Name))
        m_searchHost->SelectFileListEntry(entry);
    m_searchHost->ActivateMain();
}

void TfrmMain::showCheckOutcome(const QString& Outcome, bool Differs)
{
    sb_main->SetText(1, Outcome);
    // The problems button carries the outcome too, where a user looks when something is wrong.
    if (Differs) {
        sbMessages->setText(Outcome);
        sbMessages->show();
        m_checkOutcomeShown = true;
    }
}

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
    std::vector<TCheckResultRow> rows;
    rows.reserve(report.Findings.size());
    for (const TVerifyFinding& finding : report.Findings) {
        Session.AddMessage(FormatText(GetText(QString::fromLatin1(kFindingKeys[int(finding.Kind)])), { finding.Path }));
        rows.push_back(verifyRow(volume->Folder(), source, finding));
    }
    showCheckOutcome(verifyOutcome(report), !report.Findings.empty());
    if (!rows.empty())
        m_frmCheckResults->ShowRows(
            FormatText(GetText(QStringLiteral("infoVerifyResults")), { volume->Folder()->Name }), rows);
}

void TfrmMain::miVOnlyHereClick()
{
    const QList<TLibNode*> selected = SelectedNodes();
    std::vector<TLibNode*> nodes(selected.begin(), selected.end());
    const TOnlyHereResult result = FindOnlyHere(Session.VolumeTree, nodes);
    QStringList volumes;
    // Each name is collected once, so two selected nodes of one volume add a single name. If the
    // list stays empty, no node was selected and the command ends without a message.
    for (TLibNode* node : nodes)
        if (node && !volumes.contains(RootNode(node)->Folder()->Name))
            volumes << RootNode(node)->Folder()->Name;
    if (volumes.isEmpty())
        return;
    const QString byChecksum = GetText(QStringLiteral("msgsOnlyHereChecksum"));
    const QString byNameSize = GetText(QStringLiteral("msgsOnlyHereNameSize"));
    std::vector<TCheckResultRow> rows;
    rows.reserve(result.Rows.size());
    for (const TOnlyHereRow& row : result.Rows) {
        const QString path = EntryLibraryPath(row.Entry);
        const QString kind = row.ByChecksum ? byChecksum : byNameSize;
        Session.AddMessage(FormatText(GetText(QStringLiteral("msgsOnlyHere")), { kind, path }));
        // Filled by position: the values must stand in the order of TCheckResultRow's members.
        rows.push_back({ kind, path, LibraryPath(row.Entry->Parent), row.Entry->Name().toString(), row.Entry->Size,
            row.Entry->Date });
    }
    if (result.MalformedChecksums > 0)
        Session.AddMessage(
            FormatText(GetText(QStringLiteral("msgsChecksumBad")), { QString::number(result.MalformedChecksums) }));
    const QString names = volumes.join(QStringLiteral(", "));
    // The sum is added even when no row was found; its count is then 0.
    Session.AddMessage(FormatText(GetText(QStringLiteral("msgsOnlyHereSum")),
        { names, QString::number(result.Rows.size()), SizeText(Session.SizeUnit, double(result.TotalSize)) }));
    const qint64 found = qint64(result.Rows.size());
    showCheckOutcome(
        FormatText(PluralForm(GetText(QStringLiteral("infoOnlyHereOutcome")), found), { QString::number(found) }),
        found > 0);
    if (!rows.empty())
        m_frmCheckResults->ShowRows(FormatText(GetText(QStringLiteral("infoOnlyHereResults")), { names }), rows);
}
