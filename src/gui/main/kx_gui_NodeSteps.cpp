// kx_gui_NodeSteps.cpp: undo steps that take nodes out of the trees and put them back
#include "gui/main/kx_gui_NodeSteps.h"
#include "gui/main/kx_gui_LibraryUndo.h"
#include "model/kx_unit_DetachedFolder.h"
#include "model/kx_unit_LibTree.h"
#include <algorithm>
#include <utility>

// Carries out deletions and additions of tree nodes as undo commands. Each step holds what it took
// out, wraps the tree change in a TOwnChanges scope on the shared guard, and calls the refresh
// callback once that scope has closed. QUndoStack calls redo on push, so a deletion happens at
// that moment, while an addition lets that first call pass.
TFolderDeletion::TFolderDeletion(const QString& Text, TLibObj& Library, const std::vector<TLibNode*>& Nodes,
    TUndoGuard& Guard, std::function<void()> Refresh)
    : QUndoCommand(Text)
    , m_guard(Guard)
    , m_refresh(std::move(Refresh))
{
    for (TLibNode* node : Nodes) {
        const bool below = std::any_of(
            Nodes.begin(), Nodes.end(), [node](const TLibNode* Other) { return node->HasAsParent(Other); });
        if (!below)
            m_folders.push_back(std::make_unique<TDetachedFolder>(Library, node));
    }
}

TFolderDeletion::~TFolderDeletion()
{
    // A collections node taken with one folder may link into another: all links go first.
    for (const auto& folder : m_folders)
        folder->DestroyLinks();
}

void TFolderDeletion::redo()
{
    {
        const TUndoGuard::TOwnChanges own(m_guard);
        for (const auto& folder : m_folders)
            folder->Take();
    }
    m_refresh();
}

void TFolderDeletion::undo()
{
    {
        const TUndoGuard::TOwnChanges own(m_guard);
        // Runs against the order of redo: the folder taken last goes back first, so each one finds
        // the tree as it was when it was taken.
        for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder)
            (*folder)->Restore();
    }
    m_refresh();
}

TCollectionStep::TCollectionStep(const QString& Text, TKind Kind, TLibTree& Tree, std::vector<TLibNode*> Nodes,
    TUndoGuard& Guard, std::function<void()> Refresh)
    : QUndoCommand(Text)
    , m_kind(Kind)
    , m_nodes(std::move(Nodes))
    , m_taken(&Tree)
    , m_guard(Guard)
    , m_refresh(std::move(Refresh))
    , m_made(Kind == TKind::Added)
{
}

void TCollectionStep::undo()
{
    if (m_kind == TKind::Added)
        take();
    else
        restore();
}

void TCollectionStep::redo()
{
    // The added nodes are already in the tree when the push calls redo. The exchange clears the
    // flag in the same step, so a redo after an undo does restore them.
    if (std::exchange(m_made, false))
        return;
    if (m_kind == TKind::Added)
        restore();
    else
        take();
}

void TCollectionStep::take()
{
    {
        const TUndoGuard::TOwnChanges own(m_guard);
        m_taken.Take(m_nodes);
    }
    m_refresh();
}

void TCollectionStep::restore()
{
    {
        const TUndoGuard::TOwnChanges own(m_guard);
        m_taken.Restore();
    }
    m_refresh();
}
