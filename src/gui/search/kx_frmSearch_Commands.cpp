// kx_frmSearch_Commands.cpp: the search window's commands: search, Locate, Properties, sorting, saved searches
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "gui/search/kx_frmSearch.h"
#include "gui/search/kx_gui_ResultView.h"
#include "gui/search/kx_gui_SearchHost.h"
#include "lang/kx_unit_Texts.h"
#include "platform/kx_unit_Ask.h"
#include "search/kx_unit_SavedSearch.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Moves search criteria between the window's controls and TSearchCriteria, runs the search and
// acts on its results. Find copies the controls into m_search, empties the old rows, runs, then
// refreshes the lists and status panels; saving and loading go through the same Criteria and
// SetCriteria pair. Locate and Properties turn the first selected row into a library node or entry
// and hand it to the main window through m_host, which may be null and is tested first. The
// commands that need settled rows do nothing while a search is running.
const QString kSearchFilter = QStringLiteral("Catalog Search (*.KXS *.kxs);;All Files (*)");

// Gives midnight UTC of the day, so 5 March 2024 becomes 5 March 2024 00:00 whatever the local
// time zone.
TDateTime dayOf(const QDate& Date)
{
    return FromQDateTime(QDateTime(Date, QTime(0, 0), Qt::UTC));
}

void setDate(QDateEdit* Edit, TDateTime Value)
{
    const QDateTime value = ToQDateTime(Value);
    // A value that gives no valid date leaves the control showing its previous day.
    if (value.isValid())
        Edit->setDate(value.date());
}

// The first selected row in the list's own order, or -1.
int firstSelectedRow(const TResultView* List)
{
    int first = -1;
    // The selection model promises no row order, so the lowest is sought: for rows 7, 2, 5 first
    // goes from 7 to 2 and stays there.
    for (const QModelIndex& index : List->selectionModel()->selectedRows())
        if (first < 0 || index.row() < first)
            first = index.row();
    return first;
}

} // namespace

// Mirror of SetCriteria: a field added to one belongs in the other too, or it is lost when a
// search is saved or loaded.
TSearchCriteria TfrmSearch::Criteria() const
{
    TSearchCriteria c;
    c.Name = edSearch->text();
    c.Volume = edVol->text();
    c.Type = edType->text();
    c.Category = cbCat->currentText();
    c.Comments = edCom->text();
    c.Location = edLoc->currentText();
    c.Date1Use = cbDate1->isChecked();
    c.Date1 = dayOf(edDate1->date());
    c.Date2Use = cbDate2->isChecked();
    c.Date2 = dayOf(edDate2->date());
    c.SizeUse = cbSize->isChecked();
    // Sign and unit are kept as combo box positions, so reordering the items changes the meaning
    // of a stored value.
    c.SizeSign = cbSign->currentIndex();
    c.SizeUnit = cbK->currentIndex();
    c.SizeValue = edSize->value();
    c.ReplaceCategory = cbrepcat->isChecked();
    c.NewCategory = edrepCat->currentText();
    c.ReplaceComments = cbrepcom->isChecked();
    c.NewComments = edrepCom->text();
    c.Anywhere = edAny->text();
    c.ColCaption = edcolCaption->text();
    c.ColUrl = edcolUrl->text();
    c.ColComments = edcolCom->text();
    c.SelectedOnly = cbSel->isChecked();
    c.FoldersOnly = cbFoldersOnly->isChecked();
    c.MatchCase = cbCase->isChecked();
    c.Duplicates = cbDup->isChecked();
    // The cast relies on the items of cbDupKind standing in the order of the TDuplicateKind
    // values.
    c.DuplicateKind = TDuplicateKind(cbDupKind->currentIndex());
    return c;
}

void TfrmSearch::SetCriteria(const TSearchCriteria& c)
{
    edSearch->setText(c.Name);
    edVol->setText(c.Volume);
    edType->setText(c.Type);
    cbCat->setEditText(c.Category);
    edCom->setText(c.Comments);
    edLoc->setEditText(c.Location);
    cbDate1->setChecked(c.Date1Use);
    setDate(edDate1, c.Date1);
    cbDate2->setChecked(c.Date2Use);
    setDate(edDate2, c.Date2);
    cbSize->setChecked(c.SizeUse);
    cbSign->setCurrentIndex(c.SizeSign);
    cbK->setCurrentIndex(c.SizeUnit);
    // The value is narrowed to int, and the spin box then clamps it to its own range.
    edSize->setValue(int(c.SizeValue));
    cbrepcat->setChecked(c.ReplaceCategory);
    edrepCat->setEditText(c.NewCategory);
    cbrepcom->setChecked(c.ReplaceComments);
    edrepCom->setText(c.NewComments);
    edAny->setText(c.Anywhere);
    edcolCaption->setText(c.ColCaption);
    edcolUrl->setText(c.ColUrl);
    edcolCom->setText(c.ColComments);
    cbSel->setChecked(c.SelectedOnly);
    cbFoldersOnly->setChecked(c.FoldersOnly);
    cbCase->setChecked(c.MatchCase);
    cbDup->setChecked(c.Duplicates);
    cbDupKind->setCurrentIndex(int(c.DuplicateKind));
    updateEnabledStates();
    syncMirrors();
}

void TfrmSearch::tbFindClick()
{
    if (m_search.Running())
        return;
    const bool duplicates = cbDup->isChecked();
    slv->setVisible(!duplicates);
    slvdup->setVisible(duplicates);
    m_search.Criteria = Criteria();
    const int page = pcFind->currentIndex();
    // Page indexes are compared with TPage, so the tabs must keep that order. Every page but these
    // two, such as tsReplace, starts a volume search.
    m_search.Kind = page == ysCollections ? TSearchKind::Collections
        : page == tsAnywhere              ? TSearchKind::Anywhere
                                          : TSearchKind::Volumes;
    // Cleared on each run so that an earlier selection cannot carry over; without a host the list
    // stays empty even with cbSel checked.
    m_search.SelectedNodes.clear();
    if (cbSel->isChecked() && m_host)
        m_search.SelectedNodes = m_search.Kind == TSearchKind::Collections ? m_host->SelectedCollectionNodes()
                                                                           : m_host->SelectedVolumeNodes();
    // The lists let go of the old rows before the search replaces them.
    m_search.DropResults();
    refreshLists();

    setSearching(true);
    // Stays true when Run throws, because the assignment never happens. The host still hears of
    // replaced texts and the counters still appear; only a false result from Run skips both.
    bool ran = true;
    QString error;
    try {
        m_search.ConfirmReplace = m_session.ConfirmReplace;
        ran = m_search.Run();
    } catch (const EKavorex& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    setSearching(false);
    refreshLists();
    // Reads the criteria copied before the run, not the controls, which may have changed since.
    if (ran && m_host && (m_search.Criteria.ReplaceCategory || m_search.Criteria.ReplaceComments))
        m_host->TextsReplaced();
    if (ran)
        reportCounters();
    // Shown last, after the searching state has ended and the lists have been refreshed.
    if (!error.isEmpty())
        ShowErrorText(error);
}

void TfrmSearch::reportCounters()
{
    const TSearchCounters& counters = m_search.ReportedCounters();
    const QStringList texts = SearchStatusTexts(counters, m_session.SizeUnit);
    // Stops at the shorter of the two lists, so a differing number of panels and texts is
    // harmless.
    for (int i = 0; i < m_sbPanels.size() && i < texts.size(); ++i)
        m_sbPanels[i]->setText(texts[i]);
    QString results = SearchResultsText(counters);
    // Duplicates by content leave out the entries without a checksum; the bar says how many.
    if (m_search.Criteria.Duplicates && m_search.Criteria.DuplicateKind == TDuplicateKind::Content)
        results += QStringLiteral("  ")
            + FormatText(
                GetText(QStringLiteral("infoNoChecksum")), { QString::number(m_search.Results.WithoutChecksum) });
    m_sbMainPanel->setText(results);
}

void TfrmSearch::refreshLists()
{
    m_slvModel->Refresh();
    m_dupModel->Refresh();
    m_colModel->Refresh();
}

void TfrmSearch::growLists()
{
    m_slvModel->GrowPaced();
    m_dupModel->GrowPaced();
    m_colModel->GrowPaced();
}

void TfrmSearch::tbNewClick()
{
    for (QLineEdit* edit : { edSearch, edCom, edVol, edType, edAny })
        edit->clear();
    cbCat->setEditText(QString());
    edLoc->setEditText(QString());
    // Unchecking switches these criteria off, but the dates, size and replacement texts stay in
    // their controls, as do the collection fields and the options.
    for (QCheckBox* box : { cbDate1, cbDate2, cbSize, cbrepcat, cbrepcom })
        box->setChecked(false);
    // Only the ordinary result list is emptied; the others keep their rows.
    m_search.Results.ClearRows();
    m_slvModel->Refresh();
}

void TfrmSearch::tbStopClick()
{
    // Only sets a flag; the window leaves its searching state in tbFindClick, once Run has
    // returned.
    m_session.Stopped = true;
}

bool TfrmSearch::SaveSearch(const QString& FileName)
{
    return SaveSearchFile(FileName, Criteria());
}

bool TfrmSearch::LoadSearch(const QString& FileName)
{
    // Starting from the current criteria means that whatever the loader leaves untouched keeps its
    // value. A failed load returns before SetCriteria, so the controls do not change.
    TSearchCriteria criteria = Criteria();
    if (!LoadSearchFile(FileName, criteria))
        return false;
    SetCriteria(criteria);
    return true;
}

void TfrmSearch::tbSaveClick()
{
    const QString name = AskSaveFileName(QStringLiteral("Save Search"), kSearchFilter, QStringLiteral("KXS"));
    if (name.isEmpty())
        return;
    if (!SaveSearch(name))
        ShowErrorText(QStringLiteral("Cannot write %1.").arg(name));
}

void TfrmSearch::tbLoadClick()
{
    const QString name = AskOpenFileName(QStringLiteral("Load Search"), kSearchFilter);
    if (!name.isEmpty() && !LoadSearch(name))
        ShowErrorText(FormatText(GetText(QStringLiteral("errFNF")), { name }));
}

void TfrmSearch::tbExportClick()
{
    if (!m_host)
        return;
    // The hidden ordinary list holds every entry found, also after a duplicate search; the
    // rows go out as that list was last sorted.
    m_slvModel->Grow();
    m_slvModel->FinishSorting();
    std::vector<TSearchRow> rows;
    rows.reserve(size_t(m_slvModel->rowCount()));
    for (int row = 0; row < m_slvModel->rowCount(); ++row)
        rows.push_back(*m_slvModel->Row(row));
    m_host->ExportSearchResults(rows);
}

void TfrmSearch::tbHelpClick()
{
    if (m_host)
        m_host->ShowHelp();
}

bool TfrmSearch::collectionsListActive() const
{
    return m_commandSource == lvCol || lvCol->hasFocus();
}

TResultView* TfrmSearch::visibleResultList() const
{
    // isVisibleTo ignores whether the window itself is shown. After the box is unchecked, slvdup
    // remains the target for as long as it is still displayed.
    return cbDup->isChecked() || slvdup->isVisibleTo(this) ? slvdup : slv;
}

TSearchResultModel* TfrmSearch::modelOf(TResultView* List) const
{
    // Anything but slvdup maps to the ordinary model, so callers must deal with lvCol beforehand.
    return List == slvdup ? m_dupModel : m_slvModel;
}

void TfrmSearch::locateEntry(TLibFolderItem* Entry)
{
    if (Entry->IsFolder) {
        const TLibFolder* volume = EntryVolume(Entry);
        TLibNode* node = volume ? FindFolderNode(volume->Node, EntryLibraryPath(Entry) + u'\\') : nullptr;
        if (node)
            m_host->SelectVolumeNode(node);
        return;
    }
    // A file can be reached only through its parent's tree node; without one the main window's
    // selection stays as it is.
    if (!Entry->Parent || !Entry->Parent->Node)
        return;
    m_host->SelectVolumeNode(Entry->Parent->Node);
    m_host->SelectFileListEntry(Entry);
}

TLibNode* TfrmSearch::selectedCollectionNode() const
{
    return m_colModel->Node(firstSelectedRow(lvCol));
}

TLibFolderItem* TfrmSearch::selectedEntry() const
{
    TResultView* list = visibleResultList();
    // With nothing selected the row is -1, and a null result is passed on as no entry.
    const TSearchRow* row = modelOf(list)->Row(firstSelectedRow(list));
    return row ? row->Entry : nullptr;
}

void TfrmSearch::pmiLocateClick()
{
    if (!m_host || m_search.Running())
        return;
    if (collectionsListActive()) {
        TLibNode* node = selectedCollectionNode();
        if (!node)
            return;
        m_host->SelectCollectionNode(node);
    } else {
        TLibFolderItem* entry = selectedEntry();
        if (!entry)
            return;
        locateEntry(entry);
    }
    // locateEntry reports no outcome, so the main window comes forward even when no matching node
    // was found.
    if (m_session.LocateMain)
        m_host->ActivateMain();
}

void TfrmSearch::pmiPropertiesClick()
{
    if (!m_host || m_search.Running())
        return;
    if (collectionsListActive()) {
        if (TLibNode* node = selectedCollectionNode()) {
            m_host->SelectCollectionNode(node);
            m_host->ShowCollectionProperties();
        }
        return;
    }
    if (TLibFolderItem* entry = selectedEntry()) {
        // Locate must come first: ShowEntryProperties is told only whether the entry is a folder,
        // so it depends on the main window's selection.
        pmiLocateClick();
        m_host->ShowEntryProperties(entry->IsFolder);
    }
}

void TfrmSearch::slvColumnClick(TResultView* List, int Column)
{
    if (Column < 0 || size_t(Column) >= m_directions.Descending.size())
        return;
    // One direction per column index is shared by all the lists. If column 2 holds false, a click
    // sorts ascending and stores true, and the next click on column 2, in whichever list, sorts
    // descending.
    bool& descending = m_directions.Descending[size_t(Column)];
    if (List == lvCol)
        m_colModel->SortBy(descending);
    else
        modelOf(List)->SortBy(Column, descending);
    descending = !descending;
}
