// kx_gui_MainSearchHost.cpp: the main window as the search window sees it
#include "gui/main/kx_gui_MainSearchHost.h"
#include "gui/main/kx_frmMain.h"
#include <QItemSelectionModel>
#include <QTreeView>

// Passes the search window's requests on to the main window's views, models and click handlers.
// Nodes and entries cross as pointers; the models turn them into rows and back here, so the search
// window needs no indexes. Nothing is stored between calls.
std::vector<TLibNode*> TMainSearchHost::SelectedVolumeNodes() const
{
    const QList<TLibNode*> nodes = m_main.SelectedNodes();
    return { nodes.begin(), nodes.end() };
}

std::vector<TLibNode*> TMainSearchHost::SelectedCollectionNodes() const
{
    std::vector<TLibNode*> nodes;
    for (const QModelIndex& i : m_main.tvCol->selectionModel()->selectedRows())
        nodes.push_back(m_main.ColModel()->NodeOf(i));
    return nodes;
}

void TMainSearchHost::SelectVolumeNode(TLibNode* Node)
{
    m_main.SelectNode(Node);
}

void TMainSearchHost::SelectFileListEntry(TLibFolderItem* Entry)
{
    QTreeView* list = m_main.lv;
    // Cleared first, so an entry that is not in the list leaves nothing selected instead of the
    // previous row.
    list->selectionModel()->clearSelection();
    const int row = m_main.ListModel()->RowOf(Entry);
    if (row < 0)
        return;
    const QModelIndex index = m_main.ListModel()->index(row, 0);
    // Sets the current row and the selection in one call, across all columns.
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(index);
}

void TMainSearchHost::SelectCollectionNode(TLibNode* Node)
{
    m_main.SelectColNode(Node);
}

void TMainSearchHost::ShowEntryProperties(bool FolderEntry)
{
    // The click handler takes no argument, so the focus has to be set before the call.
    if (FolderEntry)
        m_main.tvNodes->setFocus();
    else
        m_main.lv->setFocus();
    m_main.pmLVPropertiesClick();
}

void TMainSearchHost::ShowCollectionProperties()
{
    m_main.tvCol->setFocus();
    m_main.miColPropClick();
}

void TMainSearchHost::ExportSearchResults(const std::vector<TSearchRow>& Rows)
{
    m_main.ExportSearchRows(Rows);
}

void TMainSearchHost::ActivateMain()
{
    m_main.raise();
    m_main.activateWindow();
}

void TMainSearchHost::TextsReplaced()
{
    // Replaced texts make the recorded ones outdated; undoing an older step would write those
    // back.
    m_main.ForgetUndo();
}

void TMainSearchHost::ShowHelp()
{
    m_main.miContentsClick();
}

QIcon TMainSearchHost::FileImage(int Index) const
{
    return m_main.fImages.Icon(Index);
}

QIcon TMainSearchHost::CollectionImage(int Index) const
{
    return m_main.lv_StandardCol.Icon(Index);
}
