// kx_frmMain_Exchange.cpp: the main window's text export and import commands
#include "gui/exchange/kx_frmExport.h"
#include "gui/exchange/kx_frmImport.h"
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_TagColumns.h"
#include "search/kx_unit_Search.h"

namespace {

// What entries may store beyond the fixed fields: the checksum and each tag key the library
// has met, so an export can carry them and an import read them back.
std::vector<TOfferedField> storedFields(const TSession& Session)
{
    // The checksum goes in first with an empty caption, and the tag keys follow in the order
    // OfferedTagKeys gives them. Both dialogs are filled from this list, so an exported field name
    // is one that the import also offers.
    std::vector<TOfferedField> fields { { QString::fromUtf16(kChecksumField), QString() } };
    for (const QString& key : OfferedTagKeys(Session.Tags))
        fields.push_back({ TagFieldName(key), TagCaption(Session.Tags, key) });
    return fields;
}

} // namespace

TfrmExport* TfrmMain::exportDialog()
{
    // The dialog is made on first use and kept, with the window as its parent. Later calls get the
    // same object back, so anything that depends on the session has to be set again before it is
    // shown.
    if (!m_frmExport)
        m_frmExport = new TfrmExport(Session, this);
    return m_frmExport;
}

TfrmImport* TfrmMain::importDialog()
{
    if (!m_frmImport)
        m_frmImport = new TfrmImport(this);
    return m_frmImport;
}

void TfrmMain::runExport(TExportSource Source)
{
    TSession& g = Session;
    // Nothing starts while another action is running.
    if (!g.Stopped)
        return;
    TfrmExport* dialog = exportDialog();
    // This must come before Execute and on each run, because the reused dialog would otherwise
    // offer the tag keys of an earlier call.
    dialog->OfferFields(storedFields(g));
    if (dialog->Execute(Source.Kind) != QDialog::Accepted)
        return;
    // The source is completed after the dialog is accepted. Results needs no branch here, as
    // ExportSearchRows has already filled Entries.
    if (Source.Kind == TExportKind::Library) {
        Source.Tree = &g.VolumeTree;
    } else if (Source.Kind == TExportKind::Volume) {
        const QList<TLibNode*> selected = SelectedNodes();
        Source.Nodes.assign(selected.cbegin(), selected.cend());
    }
    const QString fileName = dialog->FileName();
    const bool exported = RunExport(Session, dialog->Options(), fileName, Source);
    TLibObj& library = *g.Library;
    library.Recount();
    // A failed export must not end with a line that says it was exported.
    g.EndAction(exported ? FormatText(GetText(QStringLiteral("msgsExported")), { library.FileName })
                         : FormatText(GetText(QStringLiteral("msgsExportFailed")), { fileName }));
}

void TfrmMain::miExportClick()
{
    runExport({ TExportKind::Library });
}

void TfrmMain::AsText1Click()
{
    runExport({ TExportKind::Volume });
}

void TfrmMain::ExportSearchRows(const std::vector<TSearchRow>& Rows)
{
    TExportSource source { TExportKind::Results };
    for (const TSearchRow& row : Rows) {
        // Rows without an entry are left out: three rows with one null Entry give two entries.
        if (row.Entry)
            source.Entries.push_back(row.Entry);
    }
    runExport(std::move(source));
}

void TfrmMain::miImpTextClick()
{
    TSession& g = Session;
    if (!g.Stopped)
        return;
    TfrmImport* dialog = importDialog();
    dialog->OfferFields(storedFields(g));
    if (dialog->exec() != QDialog::Accepted)
        return;
    TLibObj& library = *g.Library;
    const TImportResult result = RunImport(library, Session, dialog->Options(), dialog->FileName());
    library.Recount();
    // Imported nodes are put in order before one is selected below.
    if (g.AlphaSort)
        library.Tree->Sort();
    g.EndAction(FormatText(GetText(QStringLiteral("msgsAdded")), { library.FileName }));
    // An import that brought in no rows leaves the Modified flag as it was.
    if (result.ImportedRows > 0)
        library.Modified = true;
    if (library.VolumeNode)
        SelectNode(library.VolumeNode);
}
