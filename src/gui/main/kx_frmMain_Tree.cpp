// kx_frmMain_Tree.cpp: the volume tree (tvNodes) and the tree side of the collections tree (tvCol)
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_LibraryUndo.h"
#include <QAction>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QTabBar>
#include <QTreeView>

// Connects the trees and the file list to their handlers and keeps the list in step with the
// volume tree. A change of the current node, by the user or through SelectNode, reaches
// tvNodesChange, which refills the list. Commands ask SelectedNode or SelectedNodes what to work
// on, and a click on a volume node can also select its linked collection. An edited root name goes
// through renameVolumeRoot, which records an undo step and sorts the tree again. The expand and
// collapse commands of both trees share expandNode.
void TfrmMain::connectViews()
{
    // Only a top-level node that has a folder can be renamed in place.
    m_treeModel->CanRename = [](TLibNode* Node) { return Node && !Node->Parent() && Node->Folder(); };
    m_treeModel->Renamed = [this](TLibNode* Node, const QString& Text) { renameVolumeRoot(Node, Text); };

    connect(tvNodes->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmMain::tvNodesChange);
    connect(tvNodes->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection& Selected, const QItemSelection&) { limitSelectionToSiblings(tvNodes, Selected); });
    connect(tvNodes, &QTreeView::clicked, this, &TfrmMain::tvNodesClick);
    connect(tvNodes, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& Pos) { onTreeContextMenu(tvNodes, pmTv, Pos); });
    connect(tvCol, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& Pos) { onTreeContextMenu(tvCol, pmCol, Pos); });
    // The expanded pictures depend on the state that only the view knows.
    connect(tvNodes, &QTreeView::expanded, tvNodes->viewport(), qOverload<>(&QWidget::update));
    connect(tvNodes, &QTreeView::collapsed, tvNodes->viewport(), qOverload<>(&QWidget::update));

    connect(lv->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmMain::lvChange);
    connect(lv->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmMain::lvChange);
    connect(lv, &QTreeView::clicked, this, &TfrmMain::lvClick);
    connect(lvIcons, &QListView::clicked, this, &TfrmMain::lvClick);
    connect(lv, &QTreeView::doubleClicked, this, &TfrmMain::pmLVPropertiesClick);
    connect(lvIcons, &QListView::doubleClicked, this, &TfrmMain::pmLVPropertiesClick);
    connect(lv, &QWidget::customContextMenuRequested, this, &TfrmMain::onListContextMenu);
    connect(lvIcons, &QWidget::customContextMenuRequested, this, &TfrmMain::onListContextMenu);
    connect(lv->header(), &QHeaderView::sectionClicked, this, &TfrmMain::lvColumnClick);
    connect(tab, &QTabBar::currentChanged, this, &TfrmMain::tabChange);
    connectCollections();
}

// Selected holds just the newly selected indexes. Deselecting raises selectionChanged again, but
// with nothing newly selected, so the nested call ends at once.
void TfrmMain::limitSelectionToSiblings(QTreeView* Tree, const QItemSelection& Selected)
{
    // Several nodes may be selected only among siblings of the current node.
    const QModelIndex current = Tree->currentIndex();
    for (const QModelIndex& i : Selected.indexes()) {
        if (current.isValid() && i.parent() != current.parent())
            Tree->selectionModel()->select(i, QItemSelectionModel::Deselect);
    }
}

// The current node counts only while it is also selected: Ctrl+click can deselect a node and leave
// it current, and the result is then null.
TLibNode* TfrmMain::SelectedNode() const
{
    const QModelIndex current = tvNodes->currentIndex();
    if (!current.isValid() || !tvNodes->selectionModel()->isSelected(current))
        return nullptr;
    return m_treeModel->NodeOf(current);
}

QList<TLibNode*> TfrmMain::SelectedNodes() const
{
    QList<TLibNode*> nodes;
    for (const QModelIndex& i : tvNodes->selectionModel()->selectedRows())
        nodes << m_treeModel->NodeOf(i);
    return nodes;
}

// Selects the node and makes sure the file list shows it. A node that the model cannot find, such
// as null, clears both the selection and the list.
void TfrmMain::SelectNode(TLibNode* Node)
{
    const QModelIndex i = m_treeModel->IndexOf(Node);
    if (!i.isValid()) {
        tvNodes->selectionModel()->clear();
        // Clearing raises currentChanged only if there was a current node, so the list is emptied
        // here in either case.
        FillList(nullptr, true);
        return;
    }
    tvNodes->scrollTo(i);
    // Must be read before the next call, which makes the node current; afterwards the two would
    // always match.
    const bool same = tvNodes->currentIndex() == i;
    tvNodes->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    // Selecting the node that is already current refills the list all the same: other commands
    // refresh the list this way after changing the folder.
    if (same)
        tvNodesChange();
}

TLibNode* TfrmMain::SelectedColNode() const
{
    const QModelIndex current = tvCol->currentIndex();
    return current.isValid() && tvCol->selectionModel()->isSelected(current) ? m_colModel->NodeOf(current) : nullptr;
}

// Unlike SelectNode, a node that is not found leaves the selection as it was.
void TfrmMain::SelectColNode(TLibNode* Node)
{
    const QModelIndex i = m_colModel->IndexOf(Node);
    if (!i.isValid())
        return;
    tvCol->scrollTo(i);
    tvCol->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
}

// Goes by the current node whether or not it is selected, unlike SelectedNode.
void TfrmMain::tvNodesChange()
{
    FillList(m_treeModel->NodeOf(tvNodes->currentIndex()), true);
}

// Tied to the click, not to the change of current node, so moving with the keys leaves the
// collections tree alone.
void TfrmMain::tvNodesClick()
{
    const TLibNode* node = SelectedNode();
    if (node && node->Folder() && node->Folder()->CollectionNode())
        SelectColNode(node->Folder()->CollectionNode());
}

// Called by the tree model with the text typed for a root node. An unchanged name returns early,
// so it adds no undo step and does not mark the library as modified.
void TfrmMain::renameVolumeRoot(TLibNode* Node, const QString& Text)
{
    TLibFolder* folder = Node->Folder();
    if (!folder || Text == folder->Name)
        return;
    // The old texts and the old Modified flag must be taken before anything is written: PushEdit
    // compares the texts with the new state and adds no step when they are equal.
    TLibraryTexts before;
    before.AddFolder(folder);
    const bool wasModified = Session.Library->Modified;
    // The name is held twice, in the folder and as the node's text, and both must change together.
    folder->Name = Text;
    Node->SetText(Text);
    Session.Library->Modified = true;
    PushEdit(QStringLiteral("Rename"), before, wasModified);
    // The tree keeps its nodes in text order: a renamed node moves among its siblings.
    Session.VolumeTree.Sort(nullptr, Session.AlphaSort);
    // Brings the moved node back into view and refills the list even when the node was already
    // current.
    SelectNode(Node);
}

// Works on the current node, not on the whole selection, and does nothing when there is none.
// AllLevels extends the step to the subtree.
void TfrmMain::expandNode(QTreeView* Tree, bool Expand, bool AllLevels)
{
    const QModelIndex i = Tree->currentIndex();
    if (!i.isValid())
        return;
    if (Expand && AllLevels)
        Tree->expandRecursively(i);
    else if (Expand)
        Tree->expand(i);
    else if (AllLevels) {
        // Collapse the subtree bottom-up so that expanding it again shows one level.
        std::vector<QModelIndex> stack { i };
        // An explicit stack takes the place of recursion. A node's own expanded state outlives the
        // collapse of its parent, so the children pushed below can still be tested with
        // isExpanded.
        while (!stack.empty()) {
            const QModelIndex n = stack.back();
            stack.pop_back();
            if (!Tree->isExpanded(n))
                continue;
            Tree->collapse(n);
            const int rows = Tree->model()->rowCount(n);
            for (int r = 0; r < rows; ++r)
                stack.push_back(Tree->model()->index(r, 0, n));
        }
    } else {
        Tree->collapse(i);
    }
}

void TfrmMain::pmTVNodeExpandOneClick()
{
    expandNode(tvNodes, true, false);
}

void TfrmMain::pmTVNodeColapseOneClick()
{
    expandNode(tvNodes, false, false);
}

void TfrmMain::pmTVNodeExpandAllClick()
{
    expandNode(tvNodes, true, true);
}

void TfrmMain::pmTVNodeColapseAllClick()
{
    expandNode(tvNodes, false, true);
}

// From here on the same four commands act on the collections tree.
void TfrmMain::ExpandNodeOneLevel1Click()
{
    expandNode(tvCol, true, false);
}

void TfrmMain::CollapseNodeOneLevel1Click()
{
    expandNode(tvCol, false, false);
}

void TfrmMain::ExpandNodeAllLevels2Click()
{
    expandNode(tvCol, true, true);
}

void TfrmMain::CollapseNodeAllLevels2Click()
{
    expandNode(tvCol, false, true);
}

// A right click on a node that is already selected keeps a multiple selection, so the menu can act
// on all of it. Over empty space the selection stays and the menu still opens.
void TfrmMain::onTreeContextMenu(QTreeView* Tree, QMenu* Menu, const QPoint& Pos)
{
    // A right click selects the node under the pointer first.
    const QModelIndex i = Tree->indexAt(Pos);
    if (i.isValid() && !Tree->selectionModel()->isSelected(i))
        Tree->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    Menu->popup(Tree->viewport()->mapToGlobal(Pos));
}
