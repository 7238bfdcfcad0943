// kx_unit_LibClasses.cpp: life cycle of the library classes and the collection links
#include "model/kx_unit_LibClasses.h"
#include "base/kx_unit_Paths.h"
#include "base/kx_unit_SizeArith.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_TagClasses.h"
#include <algorithm>
#include <unordered_map>

// ---- TLinkTarget -----------------------------------------------------------------------

TLinkTarget::~TLinkTarget()
{
    // Both derived destructors have called DeleteLinks by now, so m_linked is normally false and
    // this ends at once; it is the last guard before the object's address leaves use as a table
    // key.
    DeleteLinks();
}

namespace {

using TLinkTable = std::unordered_map<const TLinkTarget*, std::vector<TLibColItem*>>;

TLinkTable& linkTable()
{
    // Never destroyed: static libraries may drop their links after the end of main.
    static auto* table = new TLinkTable;
    return *table;
}

} // namespace

// Relies on m_linked being true exactly while the table holds a non-empty list for this object;
// otherwise at() would throw. The pointer survives other targets being added, since a rehash does
// not move the mapped vectors, but not removeLink erasing this list.
std::vector<TLibColItem*>* TLinkTarget::linkList() const
{
    if (!m_linked)
        return nullptr;
    return &linkTable().at(this);
}

void TLinkTarget::addLink(TLibColItem* Item)
{
    // Creates the list on the first link. Duplicates are not checked: LinkFolder and LinkItem
    // unlink the item first, so it is listed once.
    linkTable()[this].push_back(Item);
    m_linked = true;
}

void TLinkTarget::removeLink(TLibColItem* Item)
{
    std::vector<TLibColItem*>* links = linkList();
    if (!links)
        return;
    std::erase(*links, Item);
    // An empty list must go together with the mark, or DeleteLinks would loop on and call back()
    // on nothing. After the erase, links dangles.
    if (links->empty()) {
        linkTable().erase(this);
        m_linked = false;
    }
}

const std::vector<TLibColItem*>& TLinkTarget::Links() const
{
    static const std::vector<TLibColItem*> none;
    const std::vector<TLibColItem*>* links = linkList();
    return links ? *links : none;
}

// Walks from the newest link back: with A, B, C linked in that order and C's node out of its tree,
// the result is B's node.
TLibNode* TLinkTarget::CollectionNode() const
{
    const std::vector<TLibColItem*>& links = Links();
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        if ((*it)->Node && (*it)->Node->InTree()) // a deleted node kept for undo is no link
            return (*it)->Node;
    }
    return nullptr;
}

void TLinkTarget::DeleteLinks()
{
    // Deleting a node destroys its item, and the item takes itself out of m_links.
    while (m_linked) {
        // Fetched anew on each pass, because the previous one changed the list or erased it.
        TLibColItem* item = linkList()->back();
        // A node taken out of its tree (for undo) goes with what holds it.
        if (item->Node && item->Node->InTree())
            item->Node->Delete();
        else
            item->Unlink();
    }
}

// ---- TLibFolder ------------------------------------------------------------------------

TLibFolder::TLibFolder(const QString& Path, QChar Separator)
    : Name(LastPathPart(Path, Separator))
{
}

TLibFolder::~TLibFolder()
{
    // Entries go first, while this folder and those above it can still take the subtraction made
    // by each entry's destructor.
    m_items.Clear();
    DeleteLinks();
}

TLibFolderItem* TLibFolder::Add(std::unique_ptr<TLibFolderItem>&& Entry)
{
    // Parent is set only on success, so a refused entry subtracts nothing when destroyed. The size
    // is not added here: AddEntrySize needs the Parent set below, and the entry's destructor later
    // takes the same bytes away.
    TLibFolderItem* added = m_items.Add(std::move(Entry));
    if (added)
        added->Parent = this;
    return added;
}

void TLibFolder::entryRemoving(const TLibFolderItem* Entry) const
{
    // Observers such as a search's result rows hold entry pointers.
    if (Node && Node->Owner() && Entry && Entry->Parent == this)
        Node->Owner()->EntryRemoving(Entry);
}

void TLibFolder::Delete(TLibFolderItem* Entry)
{
    // Observers are told while the entry is still alive and in the list.
    entryRemoving(Entry);
    m_items.Delete(Entry);
}

// Links to the entry survive extraction; until it is added to a folder again, LinkedFolder() of a
// linking item gives nullptr.
std::unique_ptr<TLibFolderItem> TLibFolder::Extract(TLibFolderItem* Entry)
{
    entryRemoving(Entry);
    std::unique_ptr<TLibFolderItem> extracted = m_items.Extract(Entry);
    if (extracted) {
        // Its bytes leave the totals with it, so a detached entry takes nothing away later.
        SubtractFolderSizes(this, extracted->Size);
        extracted->Parent = nullptr;
    }
    return extracted;
}

// ---- TLibFolderItem --------------------------------------------------------------------

// The cost of every entry of a library: keep new fields in the notes block.
static_assert(sizeof(TLibFolderItem) <= 48);

TLibFolderItem::TLibFolderItem() = default; // the tag record comes with the first tag (EntryTags)

TLibFolderItem::TNotes& TLibFolderItem::notes()
{
    if (!m_notes)
        m_notes = std::make_unique<TNotes>();
    return *m_notes;
}

void TLibFolderItem::SetCategory(const QString& Value)
{
    // An empty value allocates nothing when there is no block, but clears the text when there is
    // one. The other two setters follow the same rule.
    if (m_notes || !Value.isEmpty())
        notes().Category = Value;
}

void TLibFolderItem::SetComments(const QString& Value)
{
    if (m_notes || !Value.isEmpty())
        notes().Comments = Value;
}

void TLibFolderItem::SetTags(std::unique_ptr<TTagInfo> Tags)
{
    if (m_notes || Tags)
        notes().Tags = std::move(Tags);
}

std::unique_ptr<TLibFolderItem> TLibFolderItem::NewFile(
    const QString& Path, qint64 Size, TDateTime Date, QChar Separator)
{
    auto entry = std::make_unique<TLibFolderItem>();
    entry->SetName(LastPathPart(Path, Separator));
    entry->Size = Size;
    entry->Date = Date;
    return entry;
}

std::unique_ptr<TLibFolderItem> TLibFolderItem::NewFolder(const QString& Path, TDateTime Date, QChar Separator)
{
    auto entry = std::make_unique<TLibFolderItem>();
    entry->SetName(LastPathPart(Path, Separator));
    entry->Date = Date;
    entry->IsFolder = true;
    return entry;
}

// The subtraction stops at the first archive folder: a 300-byte member takes 300 from its archive
// folder and nothing from the volume above.
TLibFolderItem::~TLibFolderItem()
{
    DeleteLinks();
    if (Parent)
        SubtractFolderSizes(Parent, Size);
}

// ---- TLibColItem -----------------------------------------------------------------------

TLibColItem::TLibColItem(const QString& Caption)
    : Caption(Caption)
{
}

TLibColItem::~TLibColItem()
{
    Unlink();
}

// At most one of the two pointers is set, since both link methods call Unlink first.
TLinkTarget* TLibColItem::target() const
{
    if (m_linkedItem)
        return m_linkedItem;
    return m_linkedFolder;
}

TLibFolder* TLibColItem::LinkedFolder() const
{
    return m_linkedItem ? m_linkedItem->Parent : m_linkedFolder;
}

// Linking again to the same folder moves this item to the end of its list, making it the newest
// link for CollectionNode. A null Folder only unlinks. Kind is left to the caller.
void TLibColItem::LinkFolder(TLibFolder* Folder)
{
    Unlink();
    if (!Folder)
        return;
    m_linkedFolder = Folder;
    Folder->addLink(this);
}

void TLibColItem::LinkItem(TLibFolderItem* Entry)
{
    Unlink();
    if (!Entry)
        return;
    m_linkedItem = Entry;
    Entry->addLink(this);
}

void TLibColItem::Unlink()
{
    // Must precede the resets below, as target() reads those pointers.
    if (TLinkTarget* t = target())
        t->removeLink(this);
    m_linkedFolder = nullptr;
    m_linkedItem = nullptr;
}

// ---- TLibObj ---------------------------------------------------------------------------

TLibObj::TLibObj() = default;

TLibObj::TLibObj(TLibTree* Tree, TLibTree* ColTree, const QString& Version)
    : Version(Version)
    , Tree(Tree)
    , ColTree(ColTree)
{
    for (TLibTree* t : { Tree, ColTree }) {
        if (t)
            t->AddObserver(this);
    }
}

TLibObj::~TLibObj()
{
    // Reads the members, which TreeDestroyed has set to nullptr for a tree already gone.
    for (TLibTree* t : { Tree, ColTree }) {
        if (t)
            t->RemoveObserver(this);
    }
}

void TLibObj::BeforeDestroy(TLibNode* Node)
{
    // A cursor is dropped when it is the node or lies below it; a null Node drops all three.
    for (TLibNode** cursor : { &VolumeNode, &FolderNode, &ArchiveNode }) {
        if (*cursor && (!Node || *cursor == Node || (*cursor)->HasAsParent(Node)))
            *cursor = nullptr;
    }
}

void TLibObj::TreeDestroyed(TLibTree* Destroyed)
{
    BeforeDestroy(nullptr);
    if (Tree == Destroyed)
        Tree = nullptr;
    if (ColTree == Destroyed)
        ColTree = nullptr;
}

TLibNode* AddFolderNode(TLibTree* Tree, TLibNode* Parent, std::unique_ptr<TLibFolder> Folder)
{
    Folder->Parent = Parent ? Parent->Folder() : nullptr;
    Folder->IsSubfolder = Folder->Parent ? 1 : 0;
    // Copied first because argument evaluation order is unspecified: Folder could be moved from
    // before its Name was read.
    const QString text = Folder->Name;
    return Tree->Add(Parent, text, std::move(Folder));
}
