// kx_unit_LibClasses.h: the library in memory: library object, folders, entries, collection items
#pragma once
#include "base/kx_unit_DisplayText.h"
#include "base/kx_unit_StringList.h"
#include "model/kx_unit_EntryName.h"
#include "model/kx_unit_EntryPool.h"
#include "model/kx_unit_LibEntryList.h"
#include "model/kx_unit_LibTree.h"
#include <QString>
#include <memory>
#include <vector>

class TTagInfo;
class TLibFolder;
class TLibFolderItem;

/// A folder or entry that collection items may link to. Every linking item is remembered, so
/// destroying the target deletes every link node and no collection item is left pointing at
/// freed memory, however many nodes link to it.
class TLinkTarget
{
public:
    TLinkTarget() = default;
    TLinkTarget(const TLinkTarget&) = delete;
    TLinkTarget& operator=(const TLinkTarget&) = delete;

    /// The collections node that linked to this object last, among those still linking.
    TLibNode* CollectionNode() const;
    const std::vector<TLibColItem*>& Links() const;

protected:
    ~TLinkTarget();
    /// Deletes every linking collections node (an item without node is only unlinked).
    void DeleteLinks();

private:
    friend class TLibColItem;
    std::vector<TLibColItem*>* linkList() const;
    void addLink(TLibColItem* Item);
    void removeLink(TLibColItem* Item);
    // Few of a library's millions of entries are ever linked, so the lists of linking items
    // (not owned, in the order they linked) live in one table beside the objects, and an
    // object only marks that it has a list there.
    bool m_linked = false;
};

/// A volume root, a folder, or an archive's contents. Owned by its volume-tree node.
class TLibFolder final : public TNodeData, public TLinkTarget
{
public:
    TLibFolder() = default;
    /// Name is the last component of Path after one trailing separator is dropped.
    explicit TLibFolder(const QString& Path, QChar Separator = u'\\');
    ~TLibFolder() override;
    TLibFolder* AsFolder() override { return this; }

    QString Name;
    QString Serial;
    TDateTime Date = 0;
    QString Category;
    QString Comments;
    qint32 IsSubfolder = 0;
    QString Location;
    qint32 ItemCount = 0;
    QString SourcePath; // roots: a real path ending in "/"
    TLibFolder* Parent = nullptr; // not owned
    qint64 Size = 0;
    bool Marked = false;
    qint32 Level = 0;
    qint32 AbsoluteIndex = -1;

    // The entries (Items), sorted by name with CompareText, one per name.
    int Count() const { return m_items.Count(); }
    void Reserve(int Count) { m_items.Reserve(Count); }
    TLibFolderItem* Items(int Index) const { return m_items.Items(Index); }
    /// Takes Entry and sets its Parent, or returns nullptr leaving Entry with the caller when
    /// the name is already present.
    TLibFolderItem* Add(std::unique_ptr<TLibFolderItem>&& Entry);
    TLibFolderItem* Find(QStringView Name) const { return m_items.Find(Name); }
    int IndexOf(const TLibFolderItem* Entry) const { return m_items.IndexOf(Entry); }
    void Delete(TLibFolderItem* Entry);
    /// Gives Entry back to the caller without destroying it; its Parent becomes nullptr.
    std::unique_ptr<TLibFolderItem> Extract(TLibFolderItem* Entry);

private:
    void entryRemoving(const TLibFolderItem* Entry) const;
    TLibEntryList m_items;
};

/// One entry of a folder: a file, a subfolder, an archive file or an archive member.
class TLibFolderItem final : public TLinkTarget
{
public:
    TLibFolderItem();
    /// A file entry named after the file-name part of Path.
    static std::unique_ptr<TLibFolderItem> NewFile(
        const QString& Path, qint64 Size, TDateTime Date, QChar Separator = u'\\');
    /// A folder entry (size 0) named after the file-name part of Path.
    static std::unique_ptr<TLibFolderItem> NewFolder(const QString& Path, TDateTime Date, QChar Separator = u'\\');
    /// Subtracts its size as the size rules say and deletes every collections node linking to it.
    ~TLibFolderItem();
    // A library holds millions of entries: they come from the entry pool, not one heap block each.
    static void* operator new(std::size_t Size) { return EntryPool::Allocate(Size); }
    static void operator delete(void* Block, std::size_t Size) noexcept { EntryPool::Release(Block, Size); }

    // The flags first: they share the word of the link mark, and an entry stays 48 bytes.
    bool IsFolder = false;
    bool Seen = false;
    /// A view of the name, valid until the entry is renamed or destroyed. Const, so that
    /// assigning to it is an error and not a silent no-op.
    const QStringView Name() const { return m_name.View(); }
    void SetName(QStringView Value) { m_name.Assign(Value); }
    TDateTime Date = 0;
    qint64 Size = 0;
    TLibFolder* Parent = nullptr; // not owned: the folder whose Items hold this entry

    // Most entries have neither category, comments nor tags, so the three share one block
    // made when the first is set; an entry without them costs one pointer for all three.
    const QString& Category() const { return m_notes ? m_notes->Category : s_noText; }
    void SetCategory(const QString& Value);
    const QString& Comments() const { return m_notes ? m_notes->Comments : s_noText; }
    void SetComments(const QString& Value);
    /// The tag record, nullptr until the first tag (EntryTags makes it).
    TTagInfo* Tags() const { return m_notes ? m_notes->Tags.get() : nullptr; }
    void SetTags(std::unique_ptr<TTagInfo> Tags);

private:
    struct TNotes
    {
        QString Category;
        QString Comments;
        std::unique_ptr<TTagInfo> Tags;
    };
    static inline const QString s_noText;
    TNotes& notes();
    TEntryName m_name;
    std::unique_ptr<TNotes> m_notes;
};

/// One node of the collections tree: an own item (Kind -1) or a link (0 volume, 1 folder,
/// 2 file entry, 3 archive folder).
class TLibColItem final : public TNodeData
{
public:
    explicit TLibColItem(const QString& Caption = QString());
    ~TLibColItem() override;
    TLibColItem* AsColItem() override { return this; }

    qint32 Kind = -1;
    QString Caption;
    QString Memo;
    QString Url;
    QString LinkedPath;
    qint32 Level = 0;
    qint32 ImageIndex = -1;
    qint32 LinkedFolderIndex = -1;

    /// Kinds 0, 1, 3: the linked folder; kind 2: the folder holding the linked entry.
    TLibFolder* LinkedFolder() const;
    TLibFolderItem* LinkedItem() const { return m_linkedItem; }
    /// Links to a folder or to an entry (replacing any previous link); the target records
    /// this item so that destroying the target removes this item's node.
    void LinkFolder(TLibFolder* Folder);
    void LinkItem(TLibFolderItem* Entry);
    void Unlink();

private:
    TLinkTarget* target() const;
    TLibFolder* m_linkedFolder = nullptr; // not owned
    TLibFolderItem* m_linkedItem = nullptr; // not owned
};

/// The open library. The two trees are its containers, owned by the session; this object
/// only points at them.
class TLibObj final : public TTreeObserver
{
public:
    TLibObj(TLibTree* Tree, TLibTree* ColTree, const QString& Version);
    /// Detached, for reading a file header or exporting: no trees, no version.
    TLibObj();
    ~TLibObj() override;
    TLibObj(const TLibObj&) = delete;
    TLibObj& operator=(const TLibObj&) = delete;

    QString Version;
    QString FileName;
    QString Comments;
    QString Category;
    TStringList Categories { true, TDuplicates::Ignore };
    TStringList Locations { true, TDuplicates::Ignore };
    bool Modified = false;
    TLibTree* Tree = nullptr; // not owned: the volume tree
    TLibTree* ColTree = nullptr; // not owned: the collections tree
    qint32 VolumeCount = 0;
    qint32 FolderCount = 0;
    qint32 FileCount = 0;
    qint64 TotalSize = 0;
    bool CountsValid = false;
    qint32 VolumeNodeCount = 0;
    qint32 CollectionNodeCount = 0;
    qint32 CategoryCount = 0;
    // Scan cursors into the volume tree; set to nullptr when their node leaves the tree.
    TLibNode* VolumeNode = nullptr;
    TLibNode* FolderNode = nullptr;
    TLibNode* ArchiveNode = nullptr;

    void Recount();

    void BeforeDestroy(TLibNode* Node) override;
    void TreeDestroyed(TLibTree* Tree) override;
};

// Paths. Library and display paths use "\"; a real path starts with the volume's SourcePath
// and joins folder names with "/".
QString LibraryPath(const TLibFolder* Folder);
QString RealPath(const TLibFolder* Folder);
QString DisplayPath(const TLibFolder* Folder);
QString EntryLibraryPath(const TLibFolderItem* Entry);
QString EntryRealPath(const TLibFolderItem* Entry);
/// Empty for folders and archives; otherwise the extension without its dot, lower case.
QString EntryTypeText(const TLibFolderItem* Entry);
/// The extension as the name has it: what EntryTypeText lowers.
QStringView EntryExtension(const TLibFolderItem* Entry);

bool IsArchiveFolder(const TLibFolder* Folder);
bool IsVolumeRoot(const TLibFolder* Folder);
TLibFolder* RootFolder(const TLibFolder* Folder);
TLibNode* RootNode(TLibNode* Node);
/// First node in pre-order from Start (Start first) whose folder's RealPath or LibraryPath is Path.
TLibNode* FindFolderNode(TLibNode* Start, const QString& Path);
/// First node in absolute-index order whose text is Text exactly.
TLibNode* FindNodeByText(const TLibTree* Tree, const QString& Text);

/// Folder entries: the first child node of the parent's node named exactly as the entry;
/// otherwise (and for files) the entry's Parent.
TLibFolder* EntryFolder(const TLibFolderItem* Entry);
TLibNode* EntryNode(const TLibFolderItem* Entry);
TLibFolder* EntryVolume(const TLibFolderItem* Entry);

// Sizes. A folder's Size is the total of everything below it, kept as entries come and go.
// What counts is what lies on the medium: files with their sizes, an archive file with the
// bytes it takes, subfolders with their totals. An archive's members count toward the archive
// folder and the folders inside it only (their uncompressed total is the archive's own total),
// never toward the folder holding the archive, the volume or the library.

/// Folder is an archive folder or lies inside one.
bool InArchive(const TLibFolder* Folder);
/// The bytes Entry adds to the volume and library totals: 0 for an archive member.
qint64 EntryMediumSize(const TLibFolderItem* Entry);
/// Adds Bytes (negative: takes them away) to Folder and every folder above it, the first
/// archive folder on the way being the last one.
void AddFolderSizes(TLibFolder* Folder, qint64 Bytes);
/// Takes Bytes away from the same folders.
void SubtractFolderSizes(TLibFolder* Folder, qint64 Bytes);
/// Adds a new entry's size to the folders above it (AddFolderSizes from its Parent).
void AddEntrySize(const TLibFolderItem* Entry);
qint64 FolderEntriesSize(const TLibFolder* Folder);
/// The folder's total: its Size.
qint64 FolderDisplaySize(const TLibFolder* Folder);
/// What an entry shows as its size: a subfolder's total, an archive file's bytes on the
/// medium, a file's size.
qint64 EntryTotalSize(const TLibFolderItem* Entry);
void ApplyFolderTexts(TLibFolder* Folder, bool Overwrite);

/// Appends a node for Folder below Parent (a root when nullptr), with the folder's name as
/// text, and keeps Parent, IsSubfolder and the node link consistent.
TLibNode* AddFolderNode(TLibTree* Tree, TLibNode* Parent, std::unique_ptr<TLibFolder> Folder);
