// kx_unit_DetachedFolder.cpp: a volume or folder taken out of the library whole, to be put back
#include "model/kx_unit_DetachedFolder.h"
#include "model/kx_unit_LibClasses.h"

namespace {

// Takes a folder node out of the library tree together with its entry, its share of the size
// totals and the collections nodes linking to it, and can put them all back. Taking records the
// parent and row first, since the detached node no longer gives its place; restoring uses them to
// reinsert the node before the links that refer to it.
bool linksInto(const TLibColItem* Item, const TLibNode* Node, const TLibFolderItem* Entry)
{
    if (Entry && Item->LinkedItem() == Entry)
        return true;
    const TLibFolder* folder = Item->LinkedFolder();
    return folder && folder->Node && (folder->Node == Node || folder->Node->HasAsParent(Node));
}

} // namespace

TDetachedFolder::TDetachedFolder(TLibObj& Library, TLibNode* Node)
    : m_library(Library)
    , m_target(Node)
    , m_links(Library.ColTree)
{
}

TDetachedFolder::~TDetachedFolder()
{
    // Links go before the node, because they point into the subtree destroyed next.
    DestroyLinks();
    TLibTree::DestroyTaken(std::move(m_node));
}

void TDetachedFolder::DestroyLinks()
{
    m_links.Destroy();
}

void TDetachedFolder::Take()
{
    // A repeated call, or a node without a folder, changes nothing.
    if (Taken() || !m_target || !m_target->Folder())
        return;
    m_parentNode = m_target->Parent();
    m_row = m_target->Index();
    m_parentFolder = m_parentNode ? m_parentNode->Folder() : nullptr;
    TLibFolderItem* entry = m_parentFolder ? m_parentFolder->Find(m_target->Text()) : nullptr;

    // The collections nodes a deletion would destroy with their targets.
    if (const TLibTree* collections = m_library.ColTree) {
        // Gathered first and taken afterwards, so the walk never steps on from a node already
        // removed.
        std::vector<TLibNode*> linking;
        for (TLibNode* n = collections->FirstNode(); n; n = n->GetNext()) {
            if (n->ColItem() && linksInto(n->ColItem(), m_target, entry))
                linking.push_back(n);
        }
        m_links.Take(linking);
    }

    TLibFolder* folder = m_target->Folder();
    if (entry)
        m_entry = m_parentFolder->Extract(entry);
    // What lies below the folder leaves the totals above it; an archive's members never
    // reached them.
    if (m_parentFolder && !IsArchiveFolder(folder))
        SubtractFolderSizes(m_parentFolder, folder->Size);
    folder->Parent = nullptr;
    m_node = m_target->Owner()->Take(m_target);
}

void TDetachedFolder::Restore()
{
    if (!Taken())
        return;
    // Tree and folder are fetched while m_node still owns the node; the move below gives it away.
    TLibTree* tree = m_node->Owner();
    TLibFolder* folder = m_node->Folder();
    tree->Restore(m_parentNode, m_row, std::move(m_node));
    folder->Parent = m_parentFolder;
    if (m_parentFolder && !IsArchiveFolder(folder))
        AddFolderSizes(m_parentFolder, folder->Size);
    if (m_entry)
        AddEntrySize(m_parentFolder->Add(std::move(m_entry)));
    m_links.Restore();
}
