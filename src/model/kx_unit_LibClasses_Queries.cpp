// kx_unit_LibClasses_Queries.cpp: paths, look-ups, sizes and counts over the library
#include "base/kx_unit_SizeArith.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibCounts.h"
#include <QHash>
#include <algorithm>

namespace {

// Root text, then every folder name below the root followed by Sep.
template <typename RootText> QString folderPath(const TLibFolder* Folder, RootText Root, QChar Sep)
{
    if (!Folder)
        return {};
    std::vector<const TLibFolder*> chain;
    const TLibFolder* f = Folder;
    for (; f->Parent; f = f->Parent)
        chain.push_back(f);
    QString path = Root(f);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path += (*it)->Name + Sep;
    return path;
}

TLibNode* childNodeNamed(const TLibNode* Node, QStringView Name)
{
    for (int i = 0; Node && i < Node->Count(); ++i) {
        TLibFolder* child = Node->Item(i)->Folder();
        if (child && child->Name == Name)
            return Node->Item(i);
    }
    return nullptr;
}

// The child folders of one folder by exact name, first one winning, so loops over a folder
// with thousands of subfolders do not scan the children once per entry.
class TChildFolders
{
public:
    explicit TChildFolders(const TLibFolder* Folder)
    {
        const TLibNode* node = Folder->Node;
        for (int i = 0; node && i < node->Count(); ++i) {
            TLibFolder* child = node->Item(i)->Folder();
            if (child && !m_byName.contains(child->Name))
                m_byName.insert(child->Name, child);
        }
    }
    // The folder of a subfolder entry when it is another folder than its parent, else nullptr.
    TLibFolder* Of(const TLibFolderItem* Entry) const
    {
        return Entry->IsFolder ? m_byName.value(QStringView(Entry->Name()), nullptr) : nullptr;
    }

private:
    QHash<QStringView, TLibFolder*> m_byName;
};

} // namespace

QString LibraryPath(const TLibFolder* Folder)
{
    const auto root = [](const TLibFolder* r) {
        const qsizetype slash = r->Name.indexOf(u'\\');
        const bool onlyLastSlash = slash >= 0 && slash == r->Name.size() - 1;
        return (onlyLastSlash ? r->Name.chopped(1) : r->Name) + u'\\';
    };
    return folderPath(Folder, root, u'\\');
}

QString RealPath(const TLibFolder* Folder)
{
    return folderPath(
        Folder, [](const TLibFolder* r) { return r->SourcePath; }, u'/');
}

QString DisplayPath(const TLibFolder* Folder)
{
    return folderPath(
        Folder, [](const TLibFolder* r) { return u'[' + r->Name + QStringLiteral("]\\"); }, u'\\');
}

QString EntryLibraryPath(const TLibFolderItem* Entry)
{
    return Entry->Parent ? LibraryPath(Entry->Parent) + Entry->Name().toString() : Entry->Name().toString();
}

QString EntryRealPath(const TLibFolderItem* Entry)
{
    return Entry->Parent ? RealPath(Entry->Parent) + Entry->Name().toString() : Entry->Name().toString();
}

QString EntryTypeText(const TLibFolderItem* Entry)
{
    return EntryExtension(Entry).toString().toLower();
}

QStringView EntryExtension(const TLibFolderItem* Entry)
{
    if (Entry->IsFolder)
        return {};
    // The extension follows the last dot unless a path separator comes after that dot.
    const QStringView name = Entry->Name();
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (name[i] == u'.')
            return name.sliced(i + 1);
        if (name[i] == u'\\' || name[i] == u'/')
            break;
    }
    return {};
}

bool IsArchiveFolder(const TLibFolder* Folder)
{
    return IsArchiveName(Folder->Name);
}

bool IsVolumeRoot(const TLibFolder* Folder)
{
    return !Folder->Parent;
}

// By the Parent chain, which AddFolderNode keeps equal to the node chain; it stays usable
// while a node is being destroyed.
TLibFolder* RootFolder(const TLibFolder* Folder)
{
    while (Folder && Folder->Parent)
        Folder = Folder->Parent;
    return const_cast<TLibFolder*>(Folder);
}

TLibNode* RootNode(TLibNode* Node)
{
    while (Node && Node->Parent())
        Node = Node->Parent();
    return Node;
}

// A node's paths start with those of every node above it, so a subtree whose paths cannot
// be a prefix of Path holds no match and is skipped; the paths grow by one name per level
// instead of being rebuilt for every node.
TLibNode* FindFolderNode(TLibNode* Start, const QString& Path)
{
    if (!Start || !Start->Folder())
        return nullptr;
    struct Pending
    {
        TLibNode* Node;
        QString Real;
        QString Library;
    };
    std::vector<Pending> pending { { Start, RealPath(Start->Folder()), LibraryPath(Start->Folder()) } };
    while (!pending.empty()) {
        Pending p = std::move(pending.back());
        pending.pop_back();
        if (p.Real == Path || p.Library == Path)
            return p.Node;
        if (!Path.startsWith(p.Real) && !Path.startsWith(p.Library))
            continue;
        for (int i = p.Node->Count() - 1; i >= 0; --i) {
            TLibNode* child = p.Node->Item(i);
            if (const TLibFolder* f = child->Folder())
                pending.push_back({ child, p.Real + f->Name + u'/', p.Library + f->Name + u'\\' });
        }
    }
    return nullptr;
}

TLibNode* FindNodeByText(const TLibTree* Tree, const QString& Text)
{
    for (TLibNode* n = Tree ? Tree->FirstNode() : nullptr; n; n = n->GetNext()) {
        if (n->Text() == Text)
            return n;
    }
    return nullptr;
}

TLibNode* EntryNode(const TLibFolderItem* Entry)
{
    if (!Entry->Parent)
        return nullptr;
    TLibNode* child = Entry->IsFolder ? childNodeNamed(Entry->Parent->Node, Entry->Name()) : nullptr;
    return child ? child : Entry->Parent->Node;
}

TLibFolder* EntryFolder(const TLibFolderItem* Entry)
{
    if (!Entry->Parent)
        return nullptr;
    TLibNode* child = Entry->IsFolder ? childNodeNamed(Entry->Parent->Node, Entry->Name()) : nullptr;
    return child ? child->Folder() : Entry->Parent;
}

TLibFolder* EntryVolume(const TLibFolderItem* Entry)
{
    return Entry->Parent ? RootFolder(Entry->Parent) : nullptr;
}

bool InArchive(const TLibFolder* Folder)
{
    for (const TLibFolder* f = Folder; f; f = f->Parent) {
        if (IsArchiveFolder(f))
            return true;
    }
    return false;
}

qint64 EntryMediumSize(const TLibFolderItem* Entry)
{
    return Entry->Parent && InArchive(Entry->Parent) ? 0 : Entry->Size;
}

void AddFolderSizes(TLibFolder* Folder, qint64 Bytes)
{
    if (Bytes == 0)
        return;
    for (TLibFolder* f = Folder; f; f = f->Parent) {
        f->Size = SizeSum(f->Size, Bytes);
        if (IsArchiveFolder(f))
            return;
    }
}

void SubtractFolderSizes(TLibFolder* Folder, qint64 Bytes)
{
    if (Bytes == 0)
        return;
    for (TLibFolder* f = Folder; f; f = f->Parent) {
        f->Size = SizeDifference(f->Size, Bytes);
        if (IsArchiveFolder(f))
            return;
    }
}

void AddEntrySize(const TLibFolderItem* Entry)
{
    AddFolderSizes(Entry->Parent, Entry->Size);
}

qint64 FolderEntriesSize(const TLibFolder* Folder)
{
    qint64 total = 0;
    for (int i = 0; i < Folder->Count(); ++i)
        AddToSize(total, Folder->Items(i)->Size);
    return total;
}

qint64 FolderDisplaySize(const TLibFolder* Folder)
{
    return Folder->Size;
}

// A subfolder entry without a folder node of its own (a scan stopped by the level limit) shows
// its own size; taking the folder it falls back to would show this folder's total.
qint64 EntryTotalSize(const TLibFolderItem* Entry)
{
    if (!Entry->IsFolder || !Entry->Parent || IsArchiveName(Entry->Name()))
        return Entry->Size;
    const TLibFolder* folder = EntryFolder(Entry);
    return folder && folder != Entry->Parent ? folder->Size : Entry->Size;
}

// Depth-first by an explicit list: each folder gets its texts before its own entries are
// processed, which is all the order the result depends on.
void ApplyFolderTexts(TLibFolder* Folder, bool Overwrite)
{
    const auto take = [Overwrite](QString& Text, const QString& From) {
        if (Text.isEmpty() || Overwrite)
            Text = From;
    };
    std::vector<TLibFolder*> pending { Folder };
    while (!pending.empty()) {
        TLibFolder* f = pending.back();
        pending.pop_back();
        const TChildFolders children(f);
        for (int i = 0; i < f->Count(); ++i) {
            TLibFolderItem* entry = f->Items(i);
            if (entry->Category().isEmpty() || Overwrite)
                entry->SetCategory(f->Category);
            if (entry->Comments().isEmpty() || Overwrite)
                entry->SetComments(f->Comments);
            if (TLibFolder* sub = children.Of(entry); sub && sub != f) {
                take(sub->Category, f->Category);
                take(sub->Comments, f->Comments);
                pending.push_back(sub);
            }
        }
    }
}

void TLibObj::Recount()
{
    TLibCounts counts;
    for (int v = 0; Tree && v < Tree->TopCount(); ++v)
        counts.AddVolume(Tree->Child(nullptr, v));
    counts.WriteHeldTo(*this);
}
