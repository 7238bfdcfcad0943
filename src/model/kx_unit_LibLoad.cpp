// kx_unit_LibLoad.cpp: reading a library file into the open library, and reading its header alone
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Progress.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibColNodes.h"
#include "model/kx_unit_LibCounts.h"
#include "model/kx_unit_LibFile.h"
#include "model/kx_unit_LibIntegrity.h"
#include "model/kx_unit_LibOpen.h"
#include <QHash>
#include <algorithm>
#include <exception>
#include <new>

namespace {

// Name, category and comments counts, date, size, folder flag: the least one entry takes.
constexpr qint64 kMinEntryBytes = 3 * 4 + 8 + 8 + 1;
constexpr qint32 kEntriesBetweenReports = 4096;

// Where a record of the given level goes after Last (the node placed last): the next sibling
// for the same level, a child for one level deeper, the sibling of an ancestor for a
// shallower one. A deeper jump than one level only occurs in a damaged file; such a record
// becomes a child of Last, so it never takes the place of another node.
TLibNode* parentByLevel(TLibNode* Last, qint32 Level)
{
    if (!Last || Level <= 0)
        return nullptr;
    if (Level > Last->Level())
        return Last;
    TLibNode* parent = Last->Parent();
    while (parent && parent->Level() >= Level)
        parent = parent->Parent();
    return parent;
}

// Keeps both trees quiet while a load adds many nodes: one reset for the whole load.
class TTreesUpdate
{
public:
    explicit TTreesUpdate(TLibObj& Library)
        : m_library(Library)
    {
        m_library.Tree->BeginUpdate();
        m_library.ColTree->BeginUpdate();
    }
    ~TTreesUpdate()
    {
        m_library.ColTree->EndUpdate();
        m_library.Tree->EndUpdate();
    }

private:
    TLibObj& m_library;
};

class TLoader
{
public:
    TLoader(TLibObj& Library, TLibFile& File, bool Import, const TLoadOptions& Options)
        : m_library(Library)
        , m_file(File)
        , m_import(Import)
        , m_options(Options)
    {
    }

    QString Version;
    bool Stopped = false; // the load ended on the user's Stop, not on a fault of the file
    TLibCounts Read; // what was read, so a load into an empty library need not count it again

    void Run()
    {
        TLibObj header;
        m_file.ReadHeader(header);
        Version = header.Version;
        if (Version != m_library.Version && Version != kLibraryVersion22)
            throw EKavorex(LibFileErrorText(m_file.FileName(), GetText(QStringLiteral("errWrongFile"))));
        if (!m_import) {
            m_library.Comments = header.Comments;
            m_library.Category = header.Category;
        }
        readFolders(header.VolumeNodeCount);
        readCollections(header.CollectionNodeCount);
        readCategories(header.CategoryCount);
    }

private:
    void testStopped()
    {
        if (!m_options.Progress.IsStopped())
            return;
        Stopped = true;
        throw EKavorex(GetText(QStringLiteral("infoCancel")));
    }

    void readFolders(qint32 Count)
    {
        const bool withTags = Version != kLibraryVersion22;
        TLibNode* last = nullptr;
        m_library.VolumeNode = nullptr;
        for (qint32 n = 0; n < Count; ++n) {
            auto owned = std::make_unique<TLibFolder>();
            m_file.ReadFolder(*owned);
            // Not placed yet, so this is the folder's own name.
            m_options.Progress.ShowProgress(LibraryPath(owned.get()), m_file.Position());
            testStopped();

            TLibNode* parent = owned->IsSubfolder == 0 ? nullptr : parentByLevel(last, owned->Level);
            TLibNode* node = AddFolderNode(m_library.Tree, parent, std::move(owned));
            if (!parent)
                ++Read.Volumes;
            node->SetImageIndex(0);
            node->SetSelectedIndex(0);
            last = node;
            m_library.VolumeNode = node;
            TLibFolder* folder = node->Folder();

            if (!folder->Location.isEmpty())
                AddUnique(m_library.Locations, m_options.Locations, folder->Location);
            if (const TScanTexts* texts = m_options.Texts; texts && (folder->IsSubfolder == 0 || texts->Folders)) {
                folder->Category = texts->Category;
                folder->Comments = texts->Comments;
            }
            // A damaged count must not reserve more than the rest of the file can hold.
            folder->Reserve(
                int(std::min<qint64>(folder->ItemCount, (m_file.Size() - m_file.Position()) / kMinEntryBytes)));
            for (qint32 i = 0; i < folder->ItemCount; ++i) {
                // A folder of a hundred thousand entries must not hold the window still.
                if (i % kEntriesBetweenReports == kEntriesBetweenReports - 1)
                    m_options.Progress.ShowProgress(LibraryPath(folder), m_file.Position());
                testStopped();
                auto entry = std::make_unique<TLibFolderItem>();
                m_file.ReadEntry(*entry, withTags);
                // Two entries of one name only come from a damaged file; the first one stays.
                if (TLibFolderItem* added = folder->Add(std::move(entry))) {
                    AddEntrySize(added);
                    Read.Add(*added);
                }
            }
        }
    }

    void readCollections(qint32 Count)
    {
        TLibNode* last = nullptr;
        for (qint32 n = 0; n < Count; ++n) {
            auto owned = std::make_unique<TLibColItem>();
            m_file.ReadColItem(*owned);
            TLibNode* parent = last ? parentByLevel(last, owned->Level) : nullptr;
            TLibColItem* item = owned.get();
            const QString caption = item->Caption;
            TLibNode* node = m_library.ColTree->Add(parent, caption, std::move(owned));
            last = node;
            m_options.Progress.ShowProgress(
                FormatText(GetText(QStringLiteral("msgsLoadingCol")), { caption }), m_file.Position());
            resolveLink(item);
            SetItemNode(item, node);
            testStopped();
        }
    }

    // A link names a folder by its position in the file that was saved with it; an imported
    // file's positions may also match folders that were open before, and the first wins.
    void resolveLink(TLibColItem* Item)
    {
        if (Item->LinkedFolderIndex == -1 || Item->Kind < 0 || Item->Kind > 3)
            return;
        TLibFolder* folder = folderAt(Item->LinkedFolderIndex);
        if (!folder)
            return;
        if (Item->Kind != 2) {
            Item->LinkFolder(folder);
            return;
        }
        // The entry's library path is the folder's path and its name, so the name is enough
        // to find it; the comparison of the whole path stays exact.
        const QString folderPath = LibraryPath(folder);
        TLibFolderItem* entry = nullptr;
        if (Item->LinkedPath.startsWith(folderPath)) {
            entry = folder->Find(QStringView(Item->LinkedPath).mid(folderPath.size()));
            if (entry && EntryLibraryPath(entry) != Item->LinkedPath)
                entry = nullptr;
        }
        // Without its entry the link still keeps its folder, so the next save keeps the link.
        if (entry)
            Item->LinkItem(entry);
        else
            Item->LinkFolder(folder);
    }

    TLibFolder* folderAt(qint32 AbsoluteIndex)
    {
        if (!m_indexBuilt) {
            for (TLibNode* node : m_library.Tree->Items()) {
                TLibFolder* folder = node->Folder();
                if (folder && !m_byIndex.contains(folder->AbsoluteIndex))
                    m_byIndex.insert(folder->AbsoluteIndex, folder);
            }
            m_indexBuilt = true;
        }
        return m_byIndex.value(AbsoluteIndex, nullptr);
    }

    void readCategories(qint32 Count)
    {
        for (qint32 n = 0; n < Count; ++n) {
            const QString name = m_file.ReadText();
            if (!name.isEmpty())
                AddUnique(m_library.Categories, m_options.Categories, name);
            m_options.Progress.ShowProgress(
                FormatText(GetText(QStringLiteral("msgsLoadingCat")), { name }), m_file.Position());
            testStopped();
        }
    }

    TLibObj& m_library;
    TLibFile& m_file;
    bool m_import;
    const TLoadOptions& m_options;
    QHash<qint32, TLibFolder*> m_byIndex; // first folder in tree order for each AbsoluteIndex
    bool m_indexBuilt = false;
};

// What a load that failed on its file takes back, so nothing half-read stays: the nodes it
// added (every one lies below a top-level node it added, so those are enough) and the names
// it added to the library's lists. An open had emptied the library first: it ends as a new,
// empty one, without the file's name, so a save cannot write over the damaged file.
class TLoadUndo
{
public:
    TLoadUndo(TLibObj& Library, bool Import)
        : m_library(Library)
        , m_import(Import)
        , m_volumes(Library.Tree->TopCount())
        , m_collections(Library.ColTree->TopCount())
        , m_categories(Library.Categories.ToStringList())
        , m_locations(Library.Locations.ToStringList())
        , m_modified(Library.Modified)
    {
    }

    void Run()
    {
        // Collections first: an imported link may point into an imported volume.
        deleteAddedNodes(*m_library.ColTree, m_collections);
        deleteAddedNodes(*m_library.Tree, m_volumes);
        m_library.Categories.Assign(m_categories);
        m_library.Locations.Assign(m_locations);
        m_library.VolumeNode = nullptr;
        m_library.Modified = m_modified;
        if (!m_import) {
            m_library.FileName.clear();
            m_library.Comments.clear();
            m_library.Category.clear();
            m_library.Modified = false;
        }
    }

private:
    static void deleteAddedNodes(TLibTree& Tree, int Kept)
    {
        while (Tree.TopCount() > Kept)
            Tree.Child(nullptr, Tree.TopCount() - 1)->Delete();
    }

    TLibObj& m_library;
    bool m_import;
    int m_volumes;
    int m_collections;
    QStringList m_categories;
    QStringList m_locations;
    bool m_modified;
};

} // namespace

void LoadLibrary(TLibObj& Library, const QString& FileName, bool Import, const TLoadOptions& Options)
{
    if (!LibraryFileExists(FileName, true))
        return;
    // Opening fails before anything of the open library is touched, and so does damage.
    const bool partial = Options.ReadUpTo >= 0;
    const TLibIntegrity integrity = partial ? TLibIntegrity() : CheckLibraryIntegrity(FileName);
    if (integrity.State == TLibIntegrity::TState::Damaged)
        throw ELibDamaged(FileName, integrity.DamagedFrom);
    TLibFile file(FileName, TLibFileMode::Read);
    if (partial)
        file.LimitTo(Options.ReadUpTo);
    TProgress& progress = Options.Progress;
    TLoader loader(Library, file, Import, Options);
    std::exception_ptr error;
    {
        TTreesUpdate update(Library);
        if (!Import) {
            Library.Tree->Clear();
            Library.ColTree->Clear();
            Library.FileName = FileName;
            Library.Categories.Clear();
        }
        TLoadUndo undo(Library, Import);
        progress.BeginAction(FormatText(GetText(QStringLiteral("msgsLoading")), { FileName }), file.Size());
        try {
            loader.Run();
            // Records read whole but the checksum record behind them cut short: the file
            // lost its end, what it holds cannot be vouched for.
            if (!partial && integrity.State != TLibIntegrity::TState::Whole && file.AtCutChecksumRecord())
                throw EKavorex(LibFileErrorText(FileName,
                    FormatText(GetText(QStringLiteral("errLibTruncated")), { QString::number(file.Size()) })));
        } catch (const EKavorex&) {
            // Reaching the damage of a file read up to it is the planned end.
            if (!file.PastLimit())
                error = std::current_exception();
        } catch (const std::bad_alloc&) {
            // Taken back below like a damaged file, which frees what was read.
            error = std::make_exception_ptr(
                EKavorex(LibFileErrorText(FileName, GetText(QStringLiteral("errNoMemoryLoad")))));
        }
        if (error && !loader.Stopped) {
            undo.Run();
        } else if (Options.AlphaSort) {
            // After a stop what was read so far stays, and is sorted as a complete load is.
            Library.Tree->Sort();
        }
    }
    // A load into the emptied library knows its counts; an import adds to what was there. The
    // end of the action may recount the library itself; a pass over a million entries is not
    // made twice.
    const bool counted = !Import && (!error || loader.Stopped) && loader.Read.WriteTo(Library);
    if (!counted && Options.Recount)
        Library.Recount();
    if (error && !loader.Stopped) {
        // Only the failure is told, by the caller; no summary of a load that did not happen.
        progress.EndFailedAction();
        std::rethrow_exception(error);
    }
    if (partial)
        progress.AddError(FormatText(
            GetText(QStringLiteral("msgsLoadedIncomplete")), { QString::number(Options.ReadUpTo), FileName }));
    progress.EndAction(FormatText(GetText(QStringLiteral("msgsLoaded")), { FileName }));
    Library.Modified = Import || loader.Version != Library.Version || partial;
    // A save under the damaged file's name would take the rest of it for good: none is kept.
    if (partial && !Import)
        Library.FileName.clear();
    if (error)
        std::rethrow_exception(error);
}

std::unique_ptr<TLibObj> ReadHeader(const QString& FileName)
{
    auto header = std::make_unique<TLibObj>();
    TLibFile file(FileName, TLibFileMode::Read);
    try {
        file.ReadHeader(*header);
    } catch (const EKavorex&) {
        // A short file gives what it holds; the caller judges the version.
    }
    return header;
}
