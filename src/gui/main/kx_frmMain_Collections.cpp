// kx_frmMain_Collections.cpp: the collections tree: own items, links, memo items, drag and drop
#include "gui/collections/kx_frmMemo.h"
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_LibraryUndo.h"
#include "gui/main/kx_gui_NodeSteps.h"
#include "gui/main/kx_gui_PanelBar.h"
#include "model/kx_unit_LibColNodes.h"
#include "platform/kx_unit_Ask.h"
#include <QAction>
#include <QListView>
#include <QMenu>
#include <QTreeView>
#include <algorithm>

namespace {

// Runs the collections tree, whose items are plain collections, memo items or links to volumes,
// folders and files. New items pass through addOwnItem, which adds the node and pushes an undo
// step; MakeLink then turns an item into a link where one is wanted. Selecting a link moves the
// volume tree and the file list to its target, and m_followingLinks holds this back while a drop
// or an earlier selection is being handled. Changes read the library's Modified flag before they
// set it, because the undo step is given the old value.
const QString kFromVolumeTree = QStringLiteral("tvNodes");
const QString kFromCollections = QStringLiteral("tvCol");
const QString kFromList = QStringLiteral("lv");

void setModified(TSession& Session)
{
    Session.Library->Modified = true;
}

// Sets a flag for the life of a scope, so an early return cannot leave it set.
class TFlagScope
{
public:
    // Remembers the value found, so a scope opened inside another one leaves the flag set until
    // the outer scope ends.
    explicit TFlagScope(bool& Flag)
        : m_flag(Flag)
        , m_old(Flag)
    {
        m_flag = true;
    }
    ~TFlagScope() { m_flag = m_old; }
    // A copy would restore the flag a second time, possibly while the original scope is still
    // running.
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

void TfrmMain::connectCollections()
{
    // These names come back as Source in tvColDragOver and tvColDragDrop, which decide by them
    // what a drag carries.
    m_treeModel->DragSource = kFromVolumeTree;
    m_colModel->DragSource = kFromCollections;
    m_colModel->CanRename = [](TLibNode* Node) { return Node && Node->ColItem(); };
    // The model hands the new text over instead of storing it, so tvColEdited can refuse it or
    // record it for undo.
    m_colModel->Renamed = [this](TLibNode* Node, const QString& Text) { tvColEdited(Node, Text); };
    m_colModel->CanDrop = [this](const QString& Source, TLibNode* Target) { return tvColDragOver(Source, Target); };
    m_colModel->Dropped = [this](const QString& Source, TLibNode* Target) { return tvColDragDrop(Source, Target); };
    // A drop lands on the node under the pointer, never between two nodes.
    tvCol->setDragDropOverwriteMode(true);
    // With a move action the view would remove the dragged rows itself after the drop;
    // tvColDragDrop does the moving.
    tvCol->setDefaultDropAction(Qt::CopyAction);
    connect(tvCol->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmMain::tvColChange);
    connect(tvCol->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection& Selected, const QItemSelection&) { limitSelectionToSiblings(tvCol, Selected); });
    connect(tvCol, &QTreeView::expanded, tvCol->viewport(), qOverload<>(&QWidget::update));
    connect(tvCol, &QTreeView::collapsed, tvCol->viewport(), qOverload<>(&QWidget::update));
    connect(pmCol, &QMenu::aboutToShow, this, &TfrmMain::pmColPopup);
    // One dialog serves all memo items, so each use begins with ClearMemoDialog to drop the
    // previous contents.
    frmMemo = new TfrmMemo(this);
}

// selectedRows gives one index per row, so a node is listed once however many columns the tree
// has.
QList<TLibNode*> TfrmMain::selectedColNodes() const
{
    QList<TLibNode*> nodes;
    for (const QModelIndex& i : tvCol->selectionModel()->selectedRows())
        nodes << m_colModel->NodeOf(i);
    return nodes;
}

// Adds an item below Parent, or at the top level for null, and records the step. The tree takes
// ownership of the item; the raw pointer is kept because owned is empty after the move.
TLibNode* TfrmMain::addOwnItem(TLibNode* Parent, const QString& Caption)
{
    auto owned = std::make_unique<TLibColItem>(Caption);
    TLibColItem* item = owned.get();
    const bool wasModified = Session.Library->Modified;
    TLibNode* node = nullptr;
    {
        // The guard's scope covers only the insertion and ends before the step is pushed.
        const TUndoGuard::TOwnChanges own(*m_undoGuard);
        node = Session.CollectionTree.Add(Parent, Caption, std::move(owned));
    }
    SetItemNode(item, node);
    setModified(Session);
    PushStep(new TCollectionStep(Caption, TCollectionStep::TKind::Added, Session.CollectionTree, { node },
                 *m_undoGuard, [this] { refreshAfterUndo(); }),
        wasModified);
    return node;
}

// Index is a position in the volume tree's selection if Source is tvNodes, otherwise a row of the
// file list. Kind ends as 0 for a volume root, 1 for a folder, 2 for a file, 3 for an archive
// folder. If Index finds nothing, Kind stays -1 and the node keeps its default caption.
void TfrmMain::MakeLink(TLibColItem* Item, TLibNode* Node, const QObject* Source, int Index)
{
    Item->Kind = -1;
    if (Source == tvNodes) {
        const QList<TLibNode*> selected = SelectedNodes();
        TLibFolder* folder = Index >= 0 && Index < selected.size() ? selected[Index]->Folder() : nullptr;
        if (folder) {
            Item->Kind = 1;
            Item->LinkFolder(folder);
            Item->LinkedPath = LibraryPath(folder);
            Node->SetText(folder->Name);
        }
    } else if (TLibFolderItem* entry = m_listModel->Entry(Index)) {
        if (entry->IsFolder) {
            TLibFolder* folder = EntryFolder(entry);
            Item->Kind = 1;
            Item->LinkFolder(folder);
            Item->LinkedPath = LibraryPath(folder);
            Node->SetText(folder->Name);
        } else {
            Item->Kind = 2;
            Item->LinkItem(entry);
            Item->LinkedPath = EntryLibraryPath(entry);
            Node->SetText(entry->Name().toString());
        }
    }
    // Refines the 1 set above: a dropped volume root is first a folder and becomes 0 here. A file
    // is left out, so it stays 2 even if it has a linked folder.
    if (const TLibFolder* folder = Item->LinkedFolder(); folder && Item->Kind != 2) {
        if (IsVolumeRoot(folder))
            Item->Kind = 0;
        else if (IsArchiveFolder(folder))
            Item->Kind = 3;
    }
    // addOwnItem made this call before Kind and the target were known, so it is repeated.
    SetItemNode(Item, Node);
    Item->Caption = Node->Text();
}

TLibNode* TfrmMain::LinkFromVolumeTree(TLibNode* Target)
{
    // Tested before the item is created, so an empty selection does not leave an item without a
    // link. Of several selected nodes only the first is linked.
    if (SelectedNodes().isEmpty())
        return nullptr;
    TLibNode* node = addOwnItem(Target, GetText(QStringLiteral("infoDefNewFol")));
    MakeLink(node->ColItem(), node, tvNodes, 0);
    return node;
}

// The commands below change the collections tree, which a running save or scan walks: they
// refuse while an action runs, as the other commands that change the library do.

void TfrmMain::miColAddClick()
{
    if (refusedWhileActionRuns())
        return;
    const TLibNode* selected = SelectedColNode();
    // The new collection becomes a sibling of the selected one, while miColAddSubClick puts it
    // below.
    addOwnItem(selected ? selected->Parent() : nullptr, GetText(QStringLiteral("infoDefNewCol")));
}

void TfrmMain::miColAddSubClick()
{
    if (refusedWhileActionRuns())
        return;
    SelectColNode(addOwnItem(SelectedColNode(), GetText(QStringLiteral("infoDefNewCol"))));
}

void TfrmMain::miColNewMemoClick()
{
    if (refusedWhileActionRuns())
        return;
    frmMemo->ClearMemoDialog(lv_StandardCol);
    // The node is created only after the dialog is accepted, so cancelling leaves the tree and the
    // undo history alone.
    if (frmMemo->exec() != QDialog::Accepted)
        return;
    TLibNode* node = addOwnItem(SelectedColNode(), GetText(QStringLiteral("infoDefNewMemo")));
    TLibColItem* item = node->ColItem();
    frmMemo->StoreMemoDialog(*item);
    node->SetText(item->Caption);
    SetItemNode(item, node);
    SelectColNode(node);
}

void TfrmMain::miColRenClick()
{
    if (refusedWhileActionRuns())
        return;
    // Only opens the editor in the tree; the new name arrives in tvColEdited.
    if (SelectedColNode())
        tvCol->edit(tvCol->currentIndex());
}

void TfrmMain::tvColEdited(TLibNode* Node, const QString& Text)
{
    // An edit opened before the action began may be committed while it runs.
    if (refusedWhileActionRuns())
        return;
    // The old text has to be collected before the lines below overwrite it, or undo would have
    // nothing to go back to.
    TLibraryTexts before;
    before.AddCollectionNode(Node);
    const bool wasModified = Session.Library->Modified;
    Node->ColItem()->Caption = Text;
    Node->SetText(Text);
    setModified(Session);
    PushEdit(QStringLiteral("Rename"), before, wasModified);
}

void TfrmMain::miColDelClick()
{
    if (refusedWhileActionRuns())
        return;
    const QList<TLibNode*> selected = selectedColNodes();
    if (selected.isEmpty())
        return;
    if (Session.ConfirmDeleteCollection) {
        QStringList texts;
        for (const TLibNode* node : selected)
            texts << node->Text();
        // The captions appear in one question, so nodes "A" and "B" are asked about as "A; B".
        if (!Confirm(FormatText(GetText(QStringLiteral("confDelete")), { texts.join(QStringLiteral("; ")) })))
            return;
    }
    // A node below another selected node goes with that one's subtree.
    PushStep(new TCollectionStep(QStringLiteral("Delete"), TCollectionStep::TKind::Deleted, Session.CollectionTree,
                 { selected.begin(), selected.end() }, *m_undoGuard, [this] { refreshAfterUndo(); }),
        Session.Library->Modified);
}

// Edits a memo item in place. For a link it goes to the target and triggers the ordinary
// Properties command there; a link whose folder has no node in the volume tree is ignored.
void TfrmMain::miColPropClick()
{
    // A memo item is edited here; a link's own properties are refused anyway while an action runs.
    if (refusedWhileActionRuns())
        return;
    TLibNode* node = SelectedColNode();
    TLibColItem* item = node ? node->ColItem() : nullptr;
    if (!item)
        return;
    if (item->Kind == -1) {
        editMemoItem(node);
        return;
    }
    TLibFolder* folder = item->LinkedFolder();
    if (!folder || !folder->Node)
        return;
    SelectNode(folder->Node);
    if (item->Kind != 2) {
        // pmTVProperties and pmLVProperties share one handler, so the focus is moved before the
        // trigger to mark whether the tree or the list is meant.
        tvNodes->setFocus();
        Action(QStringLiteral("pmTVProperties"))->trigger();
        return;
    }
    // Looked up after SelectNode has gone to the entry's folder. A negative row means the list
    // does not show the entry, and nothing is opened.
    const int row = m_listModel->RowOf(item->LinkedItem());
    if (row < 0)
        return;
    lv->selectionModel()->setCurrentIndex(
        m_listModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lvStack->currentWidget()->setFocus();
    Action(QStringLiteral("pmLVProperties"))->trigger();
}

void TfrmMain::editMemoItem(TLibNode* Node)
{
    TLibColItem* item = Node->ColItem();
    frmMemo->ClearMemoDialog(lv_StandardCol);
    frmMemo->FillMemoDialog(*item);
    if (frmMemo->exec() != QDialog::Accepted)
        return;
    // Taken after the dialog is accepted but before StoreMemoDialog writes to the item, so it
    // holds the old texts.
    TLibraryTexts before;
    before.AddCollectionNode(Node);
    const bool wasModified = Session.Library->Modified;
    frmMemo->StoreMemoDialog(*item);
    Node->SetText(item->Caption);
    SetItemNode(item, Node);
    setModified(Session);
    PushEdit(QStringLiteral("Memo"), before, wasModified);
}

void TfrmMain::miColRunClick()
{
    if (const TLibNode* node = SelectedColNode(); node && node->ColItem())
        OpenLink(node->ColItem()->Url);
}

void TfrmMain::pmColPopup()
{
    const TLibNode* node = SelectedColNode();
    Action(QStringLiteral("miColRun"))->setEnabled(node && node->ColItem() && !node->ColItem()->Url.isEmpty());
}

void TfrmMain::tvColChange()
{
    const TLibNode* node = SelectedColNode();
    const TLibColItem* item = node ? node->ColItem() : nullptr;
    if (item && !m_followingLinks) {
        // Keeps a change of the current item that arises while following from starting another
        // round. tvColDragDrop sets the same flag, because following a link there would change the
        // selection its links are read from.
        TFlagScope following(m_followingLinks);
        if (const TLibFolder* folder = item->LinkedFolder(); folder && folder->Node)
            SelectNode(folder->Node);
        if (const TLibFolderItem* entry = item->LinkedItem()) {
            // Cleared first, so an entry missing from the list leaves nothing selected rather than
            // an unrelated file.
            lv->selectionModel()->clearSelection();
            const int row = m_listModel->RowOf(entry);
            if (row >= 0) {
                const QModelIndex shown = m_listModel->index(row, 0);
                lv->selectionModel()->setCurrentIndex(
                    shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                lv->scrollTo(shown);
                lvIcons->scrollTo(shown);
            }
        }
    }
    // Copied after the link was followed, and also when no item is selected.
    sb_colH->SetText(0, sb_loc->Text(0));
    sb_colL->SetText(
        0, FormatText(GetText(QStringLiteral("infoItems")), { QString::number(Session.CollectionTree.Count()) }));
    sb_colL->SetText(1, sb_tree->Text(1));
}

// Nodes of the collections tree may also be dropped on empty space, where Target is null.
bool TfrmMain::tvColDragOver(const QString& Source, TLibNode* Target) const
{
    if (Source == kFromCollections)
        return true;
    if (Source != kFromVolumeTree && Source != kFromList)
        return false;
    // Links need a node to land on, unless the tree is empty and gets its first collection.
    return Target || Session.CollectionTree.Count() == 0;
}

// Moves a node within the collections, or creates one link per selected folder or file below
// Target. The drag-over test is repeated because the drop itself must obey it too.
bool TfrmMain::tvColDragDrop(const QString& Source, TLibNode* Target)
{
    if (!tvColDragOver(Source, Target) || refusedWhileActionRuns())
        return false;
    TLibTree& tree = Session.CollectionTree;
    TFlagScope following(m_followingLinks);
    if (Source == kFromCollections) {
        // Onto itself or its own subtree the node stays where it is; Move refuses that.
        if (TLibNode* moving = SelectedColNode(); moving && moving != Target) {
            tree.Move(moving, Target, 0);
            SelectColNode(moving);
        }
        setModified(Session);
        return true;
    }
    tvCol->setEnabled(false);
    // The links of one drop are one step of Edit → Undo.
    m_undo->beginMacro(QStringLiteral("Link"));
    // Created inside the macro, so one undo also removes the collection made for a drop on an
    // empty tree.
    if (!Target)
        Target = addOwnItem(nullptr, GetText(QStringLiteral("infoDefNewCol")));
    if (Source == kFromVolumeTree) {
        // MakeLink reads the selection anew for each i, so it must not change until the loop is
        // done; it is cleared only afterwards.
        const qsizetype count = SelectedNodes().size();
        for (int i = 0; i < count; ++i) {
            TLibNode* node = addOwnItem(Target, GetText(QStringLiteral("infoDefNewFol")));
            MakeLink(node->ColItem(), node, tvNodes, i);
        }
        tvNodes->selectionModel()->clearSelection();
    } else {
        QModelIndexList rows = lv->selectionModel()->selectedRows();
        // selectedRows need not follow the order on screen. Rows picked as 7, 2, 5 are linked as
        // 2, 5, 7.
        std::sort(
            rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        for (const QModelIndex& row : rows) {
            TLibNode* node = addOwnItem(Target, GetText(QStringLiteral("infoDefNewFile")));
            MakeLink(node->ColItem(), node, lv, row.row());
        }
    }
    m_undo->endMacro();
    // m_followingLinks is still set, so selecting the target does not move the volume tree or the
    // list.
    SelectColNode(Target);
    setModified(Session);
    tvCol->setEnabled(true);
    return true;
}
