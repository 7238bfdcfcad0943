// kx_unit_FolderIndex.cpp: name index of the volume being scanned
#include "scan/kx_unit_FolderIndex.h"
#include "model/kx_unit_LibClasses.h"

// Keeps a hash from parent node and folder name to the child node, and answers path lookups by
// stepping down it one name at a time. Both lookups pass through validate first, which rebuilds
// the hash when the start node, the tree's node count or the valid flag no longer fits. A reset or
// a node's destruction only clears that flag, so many deletions in a row cost one rebuild at the
// next lookup.
TFolderIndex::TFolderIndex(TLibTree* Tree)
    : m_tree(Tree)
{
    if (m_tree)
        m_tree->AddObserver(this);
}

TFolderIndex::~TFolderIndex()
{
    if (m_tree)
        m_tree->RemoveObserver(this);
}

TLibNode* TFolderIndex::Find(TLibNode* Start, const QString& Path)
{
    if (!Start || !Start->Folder())
        return nullptr;
    validate(Start);
    if (m_oddNames)
        return FindFolderNode(Start, Path);
    bool ambiguous = false;
    TLibNode* real = Path.startsWith(m_realRoot) ? follow(Path, m_realRoot, u'/', ambiguous) : nullptr;
    TLibNode* library = Path.startsWith(m_libraryRoot) ? follow(Path, m_libraryRoot, u'\\', ambiguous) : nullptr;
    if (ambiguous || (real && library && real != library))
        return FindFolderNode(Start, Path);
    return real ? real : library;
}

TLibNode* TFolderIndex::FindChild(TLibNode* Start, TLibNode* Parent, const QString& Name)
{
    if (!Start || !Start->Folder() || !Parent)
        return nullptr;
    validate(Start);
    const auto it = m_children.constFind(TChildKey { Parent, Name });
    if (it == m_children.constEnd())
        return nullptr;
    if (it.value())
        return it.value();
    // A null value marks siblings sharing this name, so the children are walked in order and the
    // first match wins.
    for (int i = 0; i < Parent->Count(); ++i) {
        TLibNode* child = Parent->Item(i);
        if (child->Folder() && child->Folder()->Name == Name)
            return child;
    }
    return nullptr;
}

void TFolderIndex::Added(TLibNode* Node)
{
    // With 12 nodes counted and 14 now in the tree, another node came in unannounced, so the next
    // lookup must rebuild.
    if (!m_valid || !m_tree || m_tree->Count() != m_treeCount + 1) {
        m_valid = false;
        return;
    }
    // A node outside the start's subtree is never reached from the start: no check needed.
    ++m_treeCount;
    insert(Node);
}

void TFolderIndex::BeforeReset()
{
    m_valid = false;
}

void TFolderIndex::BeforeDestroy(TLibNode*)
{
    m_valid = false;
}

void TFolderIndex::TreeDestroyed(TLibTree*)
{
    // Keeps the destructor from unregistering with a tree that is gone.
    m_tree = nullptr;
    m_valid = false;
}

void TFolderIndex::validate(TLibNode* Start)
{
    if (!m_valid || Start != m_start || !m_tree || m_tree->Count() != m_treeCount)
        rebuild(Start);
}

void TFolderIndex::rebuild(TLibNode* Start)
{
    m_children.clear();
    m_oddNames = false;
    m_start = Start;
    m_treeCount = m_tree ? m_tree->Count() : 0;
    m_realRoot = RealPath(Start->Folder());
    m_libraryRoot = LibraryPath(Start->Folder());
    // Stops at the first node no deeper than Start, where its subtree ends.
    for (TLibNode* node = Start->GetNext(); node && node->Level() > Start->Level(); node = node->GetNext())
        insert(node);
    m_valid = true;
}

void TFolderIndex::insert(TLibNode* Node)
{
    const TLibFolder* folder = Node->Folder();
    if (!folder)
        return;
    if (folder->Name.isEmpty() || folder->Name.contains(u'/') || folder->Name.contains(u'\\'))
        m_oddNames = true;
    // A second node under one key turns the value to nullptr, and a third leaves it so.
    auto it = m_children.find(TChildKey { Node->Parent(), folder->Name });
    if (it == m_children.end())
        m_children.insert(TChildKey { Node->Parent(), folder->Name }, Node);
    else if (it.value() != Node)
        it.value() = nullptr;
}

TLibNode* TFolderIndex::follow(const QString& Path, const QString& Prefix, QChar Separator, bool& Ambiguous) const
{
    TLibNode* node = m_start;
    qsizetype position = Prefix.size();
    while (position < Path.size()) {
        // Each name must be closed by a separator: after prefix "/m/", "/m/a/b/" yields "a" then
        // "b", while "/m/a/b" gives nullptr. A path equal to the prefix gives the start node.
        const qsizetype end = Path.indexOf(Separator, position);
        if (end < 0)
            return nullptr;
        const auto it = m_children.constFind(TChildKey { node, Path.mid(position, end - position) });
        if (it == m_children.constEnd())
            return nullptr;
        if (!it.value()) {
            Ambiguous = true;
            return nullptr;
        }
        node = it.value();
        position = end + 1;
    }
    return node;
}
