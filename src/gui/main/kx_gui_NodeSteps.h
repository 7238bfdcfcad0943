// kx_gui_NodeSteps.h: undo steps that take nodes out of the trees and put them back
#pragma once
#include "model/kx_unit_TakenNodes.h"
#include <QUndoCommand>
#include <functional>
#include <memory>
#include <vector>

class TDetachedFolder;
class TLibNode;
class TLibObj;
class TUndoGuard;

/// Deleting volumes and folders of the volume tree: redo takes them out of the library with
/// all a deletion removes, undo puts them back; when the step goes from the stack while they
/// are out, the deletion is complete.
class TFolderDeletion final : public QUndoCommand
{
public:
    /// Nodes below another of Nodes go with it.
    TFolderDeletion(const QString& Text, TLibObj& Library, const std::vector<TLibNode*>& Nodes, TUndoGuard& Guard,
        std::function<void()> Refresh);
    ~TFolderDeletion() override;
    void undo() override;
    void redo() override;

private:
    std::vector<std::unique_ptr<TDetachedFolder>> m_folders;
    TUndoGuard& m_guard; // not owned
    std::function<void()> m_refresh;
};

/// Collections nodes added or deleted by hand. An addition is pushed once made (its first
/// redo does nothing) and undone by taking the nodes out; a deletion takes them out on redo.
class TCollectionStep final : public QUndoCommand
{
public:
    enum class TKind { Added, Deleted };
    TCollectionStep(const QString& Text, TKind Kind, TLibTree& Tree, std::vector<TLibNode*> Nodes, TUndoGuard& Guard,
        std::function<void()> Refresh);
    void undo() override;
    void redo() override;

private:
    void take();
    void restore();
    TKind m_kind;
    std::vector<TLibNode*> m_nodes; // not owned
    TTakenNodes m_taken;
    TUndoGuard& m_guard; // not owned
    std::function<void()> m_refresh;
    bool m_made; // an addition made before its push
};
