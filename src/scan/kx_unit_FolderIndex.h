// kx_unit_FolderIndex.h: finds the folder nodes of one volume by path without walking its tree
#pragma once
#include "kx_unit_LibTree.h"
#include <QHash>
#include <QString>

/// Answers FindFolderNode(Start, Path) for one start node (the volume being scanned) from a
/// hash of every node's real and library path, so a scan that looks up each directory stays
/// linear. The answer is the same as FindFolderNode's: where two nodes share a path, the index
/// hands the question to FindFolderNode, whose pre-order rule then decides.
///
/// The index follows the tree: it is rebuilt after any node is destroyed, after a reset, and
/// when the tree holds another number of nodes than the index knows of (nodes added by other
/// code). Nodes the scanner adds are taken in one by one through Added. Folder names must not
/// change while the index is in use.
class TFolderIndex final : public TTreeObserver
{
public:
    explicit TFolderIndex(TLibTree* Tree);
    ~TFolderIndex() override;
    TFolderIndex(const TFolderIndex&) = delete;
    TFolderIndex& operator=(const TFolderIndex&) = delete;

    TLibNode* Find(TLibNode* Start, const QString& Path);
    /// Node was just added below the start node of the last Find.
    void Added(TLibNode* Node);

    void BeforeReset() override;
    void BeforeDestroy(TLibNode* Node) override;
    void TreeDestroyed(TLibTree* Tree) override;

private:
    void rebuild(TLibNode* Start);
    void insert(const QString& Path, TLibNode* Node);

    TLibTree* m_tree; // not owned; nullptr once the tree is gone
    TLibNode* m_start = nullptr; // not owned: the node the index was built from
    bool m_valid = false;
    int m_treeCount = 0; // invariant while m_valid: the tree's node count the index has seen
    QHash<QString, TLibNode*> m_nodes; // real and library path -> node; nullptr: several nodes
};
