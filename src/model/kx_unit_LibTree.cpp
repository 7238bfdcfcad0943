// kx_unit_LibTree.cpp: the node tree behind the volume and collections views
#include "model/kx_unit_LibTree.h"
#include "base/kx_unit_NaturalCompare.h"
#include "base/kx_unit_TextCompare.h"
#include <algorithm>

// Keeps an owning tree of nodes below a hidden root and tells registered observers about its
// changes. Edits change a parent's child vector, renumber the rows behind the edit and wrap this
// in before/after notifications. Pre-order positions come from a cache that most edits invalidate
// and that the next Items or AbsoluteIndex call rebuilds. While an update bracket is open the
// paired notifications are held back and a reset stands for them, but removals are still
// announced, since observers may hold node pointers. Walks over whole subtrees use loops, so a
// deep tree does not use up the call stack.
void TTreeObserver::BeforeInsert(TLibNode*, int, int) { }
void TTreeObserver::AfterInsert(TLibNode*, int, int) { }
void TTreeObserver::BeforeRemove(TLibNode*, int, int) { }
void TTreeObserver::AfterRemove(TLibNode*, int, int) { }
void TTreeObserver::BeforeReset() { }
void TTreeObserver::AfterReset() { }
void TTreeObserver::BeforeLayoutChange() { }
void TTreeObserver::AfterLayoutChange() { }
void TTreeObserver::DataChanged(TLibNode*) { }
void TTreeObserver::BeforeDestroy(TLibNode*) { }
void TTreeObserver::BeforeEntryRemove(const TLibFolderItem*) { }
void TTreeObserver::TreeDestroyed(TLibTree*) { }

// ---- TLibNode --------------------------------------------------------------------------

TLibNode::TLibNode(TLibTree* Tree)
    : m_tree(Tree)
{
}

// destroySubtree frees a node only once its children are gone, so destroying m_children here does
// not recurse.
TLibNode::~TLibNode()
{
    // The data goes first while the node still hangs below its parent, so a folder being
    // destroyed can still find its volume (its entries subtract their sizes there).
    m_data.reset();
}

TLibNode* TLibNode::Parent() const
{
    // The hidden root never leaves the tree: callers see nullptr for a top-level node. The top of
    // a taken subtree also gives nullptr, its m_parent being cleared.
    return m_parent == &m_tree->m_root ? nullptr : m_parent;
}

int TLibNode::AbsoluteIndex() const
{
    // One call may cost a walk over the whole tree when an edit has invalidated the cache; further
    // calls are cheap until the next such edit.
    m_tree->refreshOrder();
    return m_absIndex;
}

TLibNode* TLibNode::GetNext() const
{
    if (!m_children.empty())
        return m_children.front().get();
    // Without children, the next node is the next sibling of the nearest node on the way up that
    // has one. With A holding B, B holding C, and D after A, the climb from C passes B and A and
    // returns D. It ends at the node without a parent, so the last node gives nullptr.
    for (const TLibNode* n = this; n->m_parent; n = n->m_parent) {
        if (TLibNode* sibling = n->GetNextSibling())
            return sibling;
    }
    return nullptr;
}

TLibNode* TLibNode::GetNextSibling() const
{
    if (!m_parent || m_index + 1 >= m_parent->Count())
        return nullptr;
    return m_parent->Item(m_index + 1);
}

TLibNode* TLibNode::GetPrevSibling() const
{
    if (!m_parent || m_index == 0)
        return nullptr;
    return m_parent->Item(m_index - 1);
}

bool TLibNode::HasAsParent(const TLibNode* Ancestor) const
{
    // Starts at the parent, so a node does not count as its own ancestor.
    for (const TLibNode* n = m_parent; n; n = n->m_parent) {
        if (n == Ancestor)
            return true;
    }
    return false;
}

void TLibNode::SetText(const QString& Text)
{
    m_text = Text;
    // Sent even when the text is the same as before. The siblings are not sorted again.
    m_tree->notifyChanged(this);
}

void TLibNode::SetImageIndex(int Index)
{
    m_imageIndex = Index;
    m_tree->notifyChanged(this);
}

void TLibNode::SetSelectedIndex(int Index)
{
    m_selectedIndex = Index;
    m_tree->notifyChanged(this);
}

bool TLibNode::InTree() const
{
    // m_tree stays set on a taken node, so only the climb can tell: it ends at the hidden root for
    // a node in the tree and at the taken top otherwise.
    const TLibNode* n = this;
    while (n->m_parent)
        n = n->m_parent;
    return n == &m_tree->m_root;
}

void TLibNode::Delete()
{
    // A node in the tree is destroyed by this call, so the caller must not touch it afterwards.
    m_tree->Delete(this);
}

// ---- TLibTree --------------------------------------------------------------------------

TLibTree::TLibTree()
{
    // A child's level is its parent's plus one, so -1 here gives top-level nodes level 0.
    m_root.m_level = -1;
}

TLibTree::~TLibTree()
{
    // Observers hear of the end, not of every node: they may be half torn down themselves.
    const auto observers = m_observers;
    // Emptied before the calls, so an observer that removes itself in TreeDestroyed does not
    // disturb the loop, and Clear below finds nobody to notify.
    m_observers.clear();
    for (TTreeObserver* o : observers)
        o->TreeDestroyed(this);
    // Frees the nodes with the loop of destroySubtree; left to the destructor of m_root, they
    // would be destroyed recursively.
    Clear();
}

template <typename F> void TLibTree::notify(F&& Call)
{
    // By index: an observer may remove itself while it is called.
    for (size_t i = 0; i < m_observers.size(); ++i)
        Call(m_observers[i]);
}

void TLibTree::EntryRemoving(const TLibFolderItem* Entry)
{
    notify([Entry](TTreeObserver* o) { o->BeforeEntryRemove(Entry); });
}

void TLibTree::notifyChanged(TLibNode* Node)
{
    // Inside a bracket the reset at its end makes the views read everything again, so single
    // changes are not sent.
    if (m_updating == 0 && Node != &m_root)
        notify([Node](TTreeObserver* o) { o->DataChanged(Node); });
}

void TLibTree::AddObserver(TTreeObserver* Observer)
{
    // An observer registered twice would get each event twice.
    if (std::find(m_observers.begin(), m_observers.end(), Observer) == m_observers.end())
        m_observers.push_back(Observer);
}

void TLibTree::RemoveObserver(TTreeObserver* Observer)
{
    std::erase(m_observers, Observer);
}

const std::vector<TLibNode*>& TLibTree::Items() const
{
    refreshOrder();
    // This is the cache itself, not a copy: an edit followed by a refresh rewrites it, so do not
    // change the tree while iterating over it.
    return m_order;
}

void TLibTree::refreshOrder() const
{
    // Although const, this writes the mutable cache and the nodes' m_absIndex, so threads must not
    // call it at the same time on an invalid cache.
    if (m_orderValid)
        return;
    m_order.clear();
    m_order.reserve(size_t(m_count));
    for (TLibNode* n = FirstNode(); n; n = n->GetNext()) {
        n->m_absIndex = int(m_order.size());
        m_order.push_back(n);
    }
    m_orderValid = true;
}

TLibNode* TLibTree::Add(TLibNode* Parent, const QString& Text, std::unique_ptr<TNodeData> Data)
{
    return Insert(Parent, ChildCount(Parent), Text, std::move(Data));
}

TLibNode* TLibTree::Insert(TLibNode* Parent, int Row, const QString& Text, std::unique_ptr<TNodeData> Data)
{
    TLibNode* parent = Parent ? Parent : &m_root;
    // Out-of-range rows are accepted: with three children, 9 becomes 3 (append) and -1 becomes 0.
    Row = std::clamp(Row, 0, parent->Count());
    // A node that ends up last in pre-order (loading appends this way) keeps the order cache;
    // its pre-order predecessor is the deepest last node of what stands before it.
    TLibNode* predecessor = parent;
    if (Row > 0) {
        predecessor = parent->Item(Row - 1);
        while (predecessor->Count())
            predecessor = predecessor->m_children.back().get();
    }
    // With A holding B and nothing after them, the cache ends in B. Appending to A finds
    // predecessor B there, so the new node simply gets position 2. Were D to follow A, the cache
    // would end in D and has to be rebuilt. An empty valid cache means an empty tree, where only
    // the root can be the parent.
    const bool appendsOrder = m_orderValid && Row == parent->Count()
        && (m_order.empty() ? parent == &m_root : m_order.back() == predecessor);

    if (m_updating == 0)
        notify([&](TTreeObserver* o) { o->BeforeInsert(Parent, Row, Row); });
    auto owned = std::unique_ptr<TLibNode>(new TLibNode(this));
    TLibNode* node = owned.get();
    node->m_parent = parent;
    node->m_level = parent->m_level + 1;
    node->m_text = Text;
    node->m_data = std::move(Data);
    if (node->m_data)
        node->m_data->Node = node;
    parent->m_children.insert(parent->m_children.begin() + Row, std::move(owned));
    // Rows before the insertion point keep their index; only those from Row on have shifted.
    for (int i = Row; i < parent->Count(); ++i)
        parent->m_children[size_t(i)]->m_index = i;
    ++m_count;
    if (appendsOrder) {
        node->m_absIndex = int(m_order.size());
        m_order.push_back(node);
    } else {
        invalidateOrder();
    }
    if (m_updating == 0)
        notify([&](TTreeObserver* o) { o->AfterInsert(Parent, Row, Row); });
    return node;
}

void TLibTree::Delete(TLibNode* Node)
{
    remove(Node, true);
}

std::unique_ptr<TLibNode> TLibTree::Take(TLibNode* Node)
{
    return remove(Node, false);
}

// Shared by Delete, which gets nullptr back because the subtree is destroyed, and Take, which
// receives it alive.
std::unique_ptr<TLibNode> TLibTree::remove(TLibNode* Node, bool Destroy)
{
    // A taken node's parent is cleared: it is no longer in this tree.
    if (!Node || Node->m_tree != this || Node == &m_root || !Node->m_parent)
        return nullptr;
    TLibNode* parent = Node->m_parent;
    // Parent and row are saved now because AfterRemove needs them when Node may already be
    // destroyed.
    TLibNode* publicParent = Node->Parent();
    const int row = Node->m_index;
    if (m_updating == 0)
        notify([&](TTreeObserver* o) { o->BeforeRemove(publicParent, row, row); });
    std::unique_ptr<TLibNode> owned = std::move(parent->m_children[size_t(row)]);
    parent->m_children.erase(parent->m_children.begin() + row);
    for (int i = row; i < parent->Count(); ++i)
        parent->m_children[size_t(i)]->m_index = i;
    invalidateOrder();
    // Taken nodes go for the observers too: they hold no pointer into what is out of the tree.
    notify([Node](TTreeObserver* o) { o->BeforeDestroy(Node); });
    if (Destroy) {
        m_count -= destroySubtree(std::move(owned));
    } else {
        m_count -= subtreeCount(owned.get());
        // Cleared only after BeforeDestroy, so that during that call an observer can still use
        // HasAsParent on the nodes it holds.
        owned->m_parent = nullptr;
    }
    if (m_updating == 0) {
        notify([&](TTreeObserver* o) { o->AfterRemove(publicParent, row, row); });
        return owned;
    }
    // Inside an update bracket the views are being reset, but what they keep across a reset
    // (the current and selected rows) is let go only at its end, and events run during the
    // bracket (a load reports its progress): the reset ends now, with the nodes gone, and the
    // bracket goes on with a new one.
    notify([](TTreeObserver* o) { o->AfterReset(); });
    notify([](TTreeObserver* o) { o->BeforeReset(); });
    return owned;
}

void TLibTree::Restore(TLibNode* Parent, int Row, std::unique_ptr<TLibNode> Node)
{
    if (!Node || Node->m_tree != this || (Parent && Parent->m_tree != this))
        return;
    TLibNode* parent = Parent ? Parent : &m_root;
    Row = std::clamp(Row, 0, parent->Count());
    if (m_updating == 0)
        notify([&](TTreeObserver* o) { o->BeforeInsert(Parent, Row, Row); });
    // Kept because the move into the vector empties Node.
    TLibNode* node = Node.get();
    node->m_parent = parent;
    parent->m_children.insert(parent->m_children.begin() + Row, std::move(Node));
    for (int i = Row; i < parent->Count(); ++i)
        parent->m_children[size_t(i)]->m_index = i;
    // The subtree may return at another depth: taken from level 3 and put back at top level, its
    // top becomes 0 and its children 1.
    relevel(node);
    m_count += subtreeCount(node);
    invalidateOrder();
    if (m_updating == 0)
        notify([&](TTreeObserver* o) { o->AfterInsert(Parent, Row, Row); });
}

// Reported as a removal followed by an insertion, but without BeforeDestroy: the nodes stay alive,
// pointers to them remain valid and m_count does not change.
bool TLibTree::Move(TLibNode* Node, TLibNode* NewParent, int Row)
{
    if (!Node || Node->m_tree != this || Node == &m_root || (NewParent && NewParent->m_tree != this))
        return false;
    // Hanging a node below itself would cut the subtree off from the root in a cycle.
    if (NewParent && (NewParent == Node || NewParent->HasAsParent(Node)))
        return false;
    TLibNode* oldParent = Node->m_parent;
    TLibNode* publicOldParent = Node->Parent();
    const int oldRow = Node->m_index;
    if (m_updating == 0)
        notify([&](TTreeObserver* o) { o->BeforeRemove(publicOldParent, oldRow, oldRow); });
    std::unique_ptr<TLibNode> owned = std::move(oldParent->m_children[size_t(oldRow)]);
    oldParent->m_children.erase(oldParent->m_children.begin() + oldRow);
    for (int i = oldRow; i < oldParent->Count(); ++i)
        oldParent->m_children[size_t(i)]->m_index = i;
    if (m_updating == 0)
        notify([&](TTreeObserver* o) { o->AfterRemove(publicOldParent, oldRow, oldRow); });

    TLibNode* parent = NewParent ? NewParent : &m_root;
    // Row counts the siblings after Node has been taken out. Moving A of A, B, C to row 2 leaves
    // B, C and gives B, C, A.
    Row = std::clamp(Row, 0, parent->Count());
    if (m_updating == 0)
        notify([&](TTreeObserver* o) { o->BeforeInsert(NewParent, Row, Row); });
    owned->m_parent = parent;
    parent->m_children.insert(parent->m_children.begin() + Row, std::move(owned));
    for (int i = Row; i < parent->Count(); ++i)
        parent->m_children[size_t(i)]->m_index = i;
    relevel(Node);
    invalidateOrder();
    if (m_updating == 0)
        notify([&](TTreeObserver* o) { o->AfterInsert(NewParent, Row, Row); });
    return true;
}

void TLibTree::DestroyTaken(std::unique_ptr<TLibNode> Node)
{
    // m_count is not touched here: Take already subtracted these nodes.
    if (Node)
        destroySubtree(std::move(Node));
}

// Levels below Node follow its depth; iterative, as a tree may be deep.
void TLibTree::relevel(TLibNode* Node)
{
    std::vector<TLibNode*> pending { Node };
    while (!pending.empty()) {
        TLibNode* n = pending.back();
        pending.pop_back();
        // A node's level is set before its children are queued, since they derive theirs from it.
        n->m_level = n->m_parent->m_level + 1;
        for (const auto& child : n->m_children)
            pending.push_back(child.get());
    }
}

int TLibTree::subtreeCount(const TLibNode* Node)
{
    int count = 0;
    std::vector<const TLibNode*> pending { Node };
    while (!pending.empty()) {
        const TLibNode* n = pending.back();
        pending.pop_back();
        ++count;
        for (const auto& child : n->m_children)
            pending.push_back(child.get());
    }
    return count;
}

// Deepest nodes first, without recursion: a damaged library file may describe a very deep
// tree. Each node keeps its parent pointer while it is destroyed.
int TLibTree::destroySubtree(std::unique_ptr<TLibNode> Top)
{
    int count = 0;
    TLibNode* n = Top.get();
    for (;;) {
        // Taking the last child each time lets pop_back remove it without shifting or renumbering
        // siblings.
        while (!n->m_children.empty())
            n = n->m_children.back().get();
        if (n == Top.get())
            break;
        TLibNode* parent = n->m_parent;
        std::unique_ptr<TLibNode> leaf = std::move(parent->m_children.back());
        parent->m_children.pop_back();
        leaf.reset();
        ++count;
        // Back to the parent, which may have other children to descend into. For A with children B
        // and D, and C below B, the order is D, C, B, then A: three in the loop plus the top makes
        // 4.
        n = parent;
    }
    Top.reset();
    return count + 1;
}

void TLibTree::Clear()
{
    if (m_updating == 0)
        notify([](TTreeObserver* o) { o->BeforeReset(); });
    notify([](TTreeObserver* o) { o->BeforeDestroy(nullptr); });
    while (!m_root.m_children.empty()) {
        std::unique_ptr<TLibNode> top = std::move(m_root.m_children.back());
        m_root.m_children.pop_back();
        m_count -= destroySubtree(std::move(top));
    }
    m_order.clear();
    // An empty cache is correct for an empty tree, so loading by appending can extend it from the
    // first node on.
    m_orderValid = true;
    notify([](TTreeObserver* o) { o->AfterReset(); });
    if (m_updating > 0) // as in Delete
        notify([](TTreeObserver* o) { o->BeforeReset(); });
}

void TLibTree::Sort(TLibNode* Parent, bool Recurse)
{
    if (m_updating == 0)
        notify([](TTreeObserver* o) { o->BeforeLayoutChange(); });
    const auto compare = NaturalOrder ? CompareNatural : CompareText;
    const auto byText = [compare](const std::unique_ptr<TLibNode>& a, const std::unique_ptr<TLibNode>& b) {
        return compare(a->m_text, b->m_text) < 0;
    };
    std::vector<TLibNode*> pending { Parent ? Parent : &m_root };
    while (!pending.empty()) {
        TLibNode* p = pending.back();
        pending.pop_back();
        // Moves only the owning pointers; the nodes stay where they are in memory, so pointers to
        // them survive a sort.
        std::stable_sort(p->m_children.begin(), p->m_children.end(), byText);
        for (int i = 0; i < p->Count(); ++i) {
            TLibNode* child = p->m_children[size_t(i)].get();
            // m_index still holds the old row until this line.
            child->m_index = i;
            if (Recurse && child->Count())
                pending.push_back(child);
        }
    }
    invalidateOrder();
    if (m_updating == 0)
        notify([](TTreeObserver* o) { o->AfterLayoutChange(); });
}

void TLibTree::BeginUpdate()
{
    // Only the outermost bracket announces the reset; nested ones just raise the count.
    if (m_updating++ == 0)
        notify([](TTreeObserver* o) { o->BeforeReset(); });
}

void TLibTree::EndUpdate()
{
    // Two nested brackets count 1, 2, 1, 0 and AfterReset goes out at the 0. A call without an
    // open bracket does nothing.
    if (m_updating > 0 && --m_updating == 0)
        notify([](TTreeObserver* o) { o->AfterReset(); });
}
