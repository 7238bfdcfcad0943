// kx_unit_ScanCounts.cpp: counts of the library moved with each recorded entry
#include "scan/kx_unit_ScanCounts.h"
#include "base/kx_unit_SizeArith.h"
#include "model/kx_unit_LibClasses.h"
#include <limits>

TScanCounts::~TScanCounts()
{
    Stop();
}

void TScanCounts::Begin(TLibObj& Library)
{
    Stop();
    m_library = &Library;
    m_tree = Library.Tree;
    if (m_tree && m_tree->TopCount() > 0)
        Library.Recount();
    else {
        Library.VolumeCount = Library.FolderCount = Library.FileCount = 0;
        Library.TotalSize = 0;
    }
    m_volumes = Library.VolumeCount;
    m_folders = Library.FolderCount;
    m_files = Library.FileCount;
    m_size = Library.TotalSize;
    // A total that already stands at the end of the range may have lost terms there.
    m_broken = Library.TotalSize == kMaxSize;
    if (m_tree)
        m_tree->AddObserver(this);
}

void TScanCounts::VolumeAdded()
{
    ++m_volumes;
}

void TScanCounts::Remove(const TLibFolderItem& Entry)
{
    change(Entry, -1);
}

void TScanCounts::Add(const TLibFolderItem& Entry)
{
    change(Entry, 1);
}

void TScanCounts::change(const TLibFolderItem& Entry, int Sign)
{
    if (!m_library)
        return;
    if (Entry.IsFolder) {
        m_folders += Sign;
        return;
    }
    m_files += Sign;
    if (Entry.Size < 0)
        m_broken = true;
    m_size += __int128(Entry.Size) * Sign;
}

void TScanCounts::Finish()
{
    TLibObj* library = m_library;
    const bool broken = m_broken;
    Stop();
    if (!library)
        return;
    constexpr qint64 countMax = std::numeric_limits<qint32>::max();
    if (broken || m_size < 0 || m_size >= kMaxSize || m_volumes > countMax || m_folders > countMax
        || m_files > countMax) {
        library->CountsValid = false;
        return;
    }
    library->VolumeCount = qint32(m_volumes);
    library->FolderCount = qint32(m_folders);
    library->FileCount = qint32(m_files);
    library->TotalSize = qint64(m_size);
    library->CountsValid = true;
}

void TScanCounts::Stop()
{
    if (m_tree)
        m_tree->RemoveObserver(this);
    m_tree = nullptr;
    m_library = nullptr;
}

// The library goes with its tree: nothing is left to write the counts into.
void TScanCounts::TreeDestroyed(TLibTree*)
{
    m_tree = nullptr;
    m_library = nullptr;
}
