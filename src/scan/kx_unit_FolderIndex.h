// kx_unit_FolderIndex.h: finds the folder nodes of one volume by path without walking its tree
#pragma once
#include "model/kx_unit_LibTree.h"
#include <QHash>
#include <QString>

/// Answers FindFolderNode(Start, Path) for one start node (the volume being scanned) from a
/// hash of each node's folder name below its parent node, so a scan that looks up each
/// directory stays linear, and the index costs one name per node however deep the tree is
/// (full paths would grow with the square of the depth). A lookup follows Path's names down
/// from Start, as a real path ("/") or as a library path ("\"). The answer is the same as
/// FindFolderNode's: where the names alone cannot decide (sibling folders of the same name, a
/// name holding a separator, both kinds of path matching), the index hands the question to
/// FindFolderNode, whose pre-order rule then decides.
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
    /// The first child folder node of Parent (Start or below it) named Name.
    TLibNode* FindChild(TLibNode* Start, TLibNode* Parent, const QString& Name);
    /// Node was just added below the start node of the last Find.
    void Added(TLibNode* Node);
    /// The paths of the nodes changed (a volume's SourcePath): rebuilt on the next Find.
    void Invalidate() { m_valid = false; }

    void BeforeReset() override;
    void BeforeDestroy(TLibNode* Node) override;
    void TreeDestroyed(TLibTree* Tree) override;

private:
    struct TChildKey
    {
        const TLibNode* Parent;
        QString Name;
        bool operator==(const TChildKey& Other) const = default;
    };
    friend size_t qHash(const TChildKey& Key, size_t Seed) { return qHashMulti(Seed, Key.Parent, Key.Name); }

    void validate(TLibNode* Start);
    void rebuild(TLibNode* Start);
    void insert(TLibNode* Node);
    /// The node Path names below Start when read with Separator after Prefix; Ambiguous is
    /// set where the names cannot decide.
    TLibNode* follow(const QString& Path, const QString& Prefix, QChar Separator, bool& Ambiguous) const;

    TLibTree* m_tree; // not owned; nullptr once the tree is gone
    TLibNode* m_start = nullptr; // not owned: the node the index was built from
    bool m_valid = false;
    int m_treeCount = 0; // invariant while m_valid: the tree's node count the index has seen
    QString m_realRoot; // while m_valid: RealPath and LibraryPath of m_start
    QString m_libraryRoot;
    bool m_oddNames = false; // a name that is empty or holds "/" or "\": a missed path may still exist
    QHash<TChildKey, TLibNode*> m_children; // folder name below its parent -> node; nullptr: several
};
