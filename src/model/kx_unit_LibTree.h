// kx_unit_LibTree.h: the node tree behind the volume and collections views
#pragma once
#include <QString>
#include <memory>
#include <vector>

class TLibNode;
class TLibTree;
class TLibFolder;
class TLibColItem;
class TLibFolderItem;

/// What a node carries and owns. The tree sets Node when the data is attached.
class TNodeData
{
public:
    virtual ~TNodeData() = default;
    virtual TLibFolder* AsFolder() { return nullptr; }
    virtual TLibColItem* AsColItem() { return nullptr; }
    TLibNode* Node = nullptr; // not owned: the node that owns this object
};

/// One node: parent, ordered children, level, text, images and owned data. A plain class, not
/// a QObject: a library may hold millions of nodes. Only the tree as a whole notifies.
class TLibNode
{
public:
    TLibNode(const TLibNode&) = delete;
    TLibNode& operator=(const TLibNode&) = delete;
    ~TLibNode();

    TLibTree* Owner() const { return m_tree; }
    /// nullptr for a top-level node.
    TLibNode* Parent() const;
    int Count() const { return int(m_children.size()); }
    TLibNode* Item(int Index) const { return m_children[size_t(Index)].get(); }
    /// Row among the siblings; kept up to date by the tree, so O(1).
    int Index() const { return m_index; }
    /// 0 for a top-level node.
    int Level() const { return m_level; }
    /// Position in the pre-order enumeration of the whole tree.
    int AbsoluteIndex() const;
    /// Next node in pre-order, nullptr after the last.
    TLibNode* GetNext() const;
    TLibNode* GetNextSibling() const;
    TLibNode* GetPrevSibling() const;
    bool HasAsParent(const TLibNode* Ancestor) const; // true when Ancestor is above this node
    /// False for a node taken out of its tree (TLibTree::Take) and for the nodes below it.
    bool InTree() const;

    const QString& Text() const { return m_text; }
    void SetText(const QString& Text);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int Index);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int Index);

    TNodeData* Data() const { return m_data.get(); }
    TLibFolder* Folder() const { return m_data ? m_data->AsFolder() : nullptr; }
    TLibColItem* ColItem() const { return m_data ? m_data->AsColItem() : nullptr; }

    /// Removes the node with its subtree from its tree and destroys them.
    void Delete();

private:
    friend class TLibTree;
    explicit TLibNode(TLibTree* Tree);

    TLibTree* m_tree;
    TLibNode* m_parent = nullptr; // not owned; the tree's hidden root for a top-level node
    std::vector<std::unique_ptr<TLibNode>> m_children;
    int m_index = 0; // invariant: m_parent->m_children[m_index] is this node
    int m_level = 0; // invariant: m_parent->m_level + 1 (hidden root: -1)
    mutable int m_absIndex = -1; // valid while the tree's order cache is valid
    QString m_text;
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
    std::unique_ptr<TNodeData> m_data;
};

/// Receives every change of a tree, in the begin/end pairs a QAbstractItemModel needs.
/// Parent is nullptr for top-level rows.
class TTreeObserver
{
public:
    virtual ~TTreeObserver() = default;
    virtual void BeforeInsert(TLibNode* Parent, int First, int Last);
    virtual void AfterInsert(TLibNode* Parent, int First, int Last);
    virtual void BeforeRemove(TLibNode* Parent, int First, int Last);
    virtual void AfterRemove(TLibNode* Parent, int First, int Last);
    /// Around Clear and around a BeginUpdate/EndUpdate bracket.
    virtual void BeforeReset();
    virtual void AfterReset();
    /// Around a sort: rows move but no node is added or removed; each node's Index() is its new row.
    virtual void BeforeLayoutChange();
    virtual void AfterLayoutChange();
    virtual void DataChanged(TLibNode* Node);
    /// Node and its subtree are about to be destroyed (nullptr: every node, by Clear). Sent
    /// also inside an update bracket, for observers that hold node pointers of their own.
    virtual void BeforeDestroy(TLibNode* Node);
    /// Entry is about to leave the folder of one of this tree's nodes (deleted or extracted).
    virtual void BeforeEntryRemove(const TLibFolderItem* Entry);
    /// The tree is going away; it forgets this observer afterwards.
    virtual void TreeDestroyed(TLibTree* Tree);
};

class TLibTree
{
public:
    TLibTree();
    TLibTree(const TLibTree&) = delete;
    TLibTree& operator=(const TLibTree&) = delete;
    ~TLibTree();

    /// Number of nodes in the whole tree.
    int Count() const { return m_count; }
    /// Every node in absolute-index (pre-order) order.
    const std::vector<TLibNode*>& Items() const;
    TLibNode* FirstNode() const { return m_root.Count() ? m_root.Item(0) : nullptr; }
    int TopCount() const { return m_root.Count(); }
    /// Children of Parent, or the top-level nodes when Parent is nullptr.
    int ChildCount(const TLibNode* Parent) const { return Parent ? Parent->Count() : m_root.Count(); }
    TLibNode* Child(const TLibNode* Parent, int Row) const { return Parent ? Parent->Item(Row) : m_root.Item(Row); }

    /// Appends a node below Parent (top level when nullptr); the node takes Data.
    TLibNode* Add(TLibNode* Parent, const QString& Text, std::unique_ptr<TNodeData> Data = nullptr);
    TLibNode* Insert(TLibNode* Parent, int Row, const QString& Text, std::unique_ptr<TNodeData> Data = nullptr);
    void Delete(TLibNode* Node);
    /// Takes Node with its subtree out of the tree as Delete does (the observers are told it
    /// goes), but hands it over alive for Restore; nullptr for a node of another tree.
    std::unique_ptr<TLibNode> Take(TLibNode* Node);
    /// Puts back at Row among the children of Parent (top level when nullptr) a subtree that
    /// Take handed over.
    void Restore(TLibNode* Parent, int Row, std::unique_ptr<TLibNode> Node);
    /// Destroys a subtree that Take handed over, without recursion however deep it is.
    static void DestroyTaken(std::unique_ptr<TLibNode> Node);
    /// Moves Node with its subtree to Row among the children of NewParent (top level when
    /// nullptr); nodes and their data stay the same objects. False, and nothing moves, when
    /// NewParent is Node or lies below it.
    bool Move(TLibNode* Node, TLibNode* NewParent, int Row);
    void Clear();

    /// Sorts the children of Parent (all top-level nodes when nullptr) by text with CompareText;
    /// equal texts keep their order. Recurse sorts every level below as well.
    void Sort(TLibNode* Parent = nullptr, bool Recurse = true);
    /// With NaturalOrder, Sort compares texts with CompareNatural ("a2" before "a10").
    bool NaturalOrder = false;

    /// Many changes in a row (loading a library, adding a volume): one reset for all of them
    /// instead of a notification per node. Brackets nest.
    void BeginUpdate();
    void EndUpdate();

    void AddObserver(TTreeObserver* Observer);
    void RemoveObserver(TTreeObserver* Observer);
    /// Tells the observers that Entry, of a folder of this tree, is about to go.
    void EntryRemoving(const TLibFolderItem* Entry);

private:
    friend class TLibNode;
    std::unique_ptr<TLibNode> remove(TLibNode* Node, bool Destroy);
    // Both return the number of nodes of the subtree; neither changes m_count.
    static int destroySubtree(std::unique_ptr<TLibNode> Node);
    static int subtreeCount(const TLibNode* Node);
    static void relevel(TLibNode* Node);
    void invalidateOrder() { m_orderValid = false; }
    void refreshOrder() const;
    void notifyChanged(TLibNode* Node);
    template <typename F> void notify(F&& Call);

    TLibNode m_root { this }; // hidden: its children are the top-level nodes
    int m_count = 0;
    int m_updating = 0;
    mutable std::vector<TLibNode*> m_order; // invariant: pre-order of all nodes while m_orderValid
    mutable bool m_orderValid = true;
    std::vector<TTreeObserver*> m_observers; // not owned
};
