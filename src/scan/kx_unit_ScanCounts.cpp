// kx_unit_ScanCounts.cpp: counts of the library moved with each recorded entry
#include "scan/kx_unit_ScanCounts.h"
#include "base/kx_unit_SizeArith.h"
#include "model/kx_unit_LibClasses.h"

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
    m_counts = TLibCounts(Library);
    // A total that already stands at the end of the range may have lost terms there.
    m_broken = Library.TotalSize == kMaxSize;
    if (m_tree)
        m_tree->AddObserver(this);
}

void TScanCounts::VolumeAdded()
{
    ++m_counts.Volumes;
}

void TScanCounts::Remove(const TLibFolderItem& Entry)
{
    if (m_library)
        m_counts.Add(Entry, -1);
}

void TScanCounts::Add(const TLibFolderItem& Entry)
{
    if (m_library)
        m_counts.Add(Entry);
}

void TScanCounts::Finish()
{
    TLibObj* library = m_library;
    const bool broken = m_broken;
    Stop();
    if (!library)
        return;
    if (broken)
        library->CountsValid = false;
    else
        m_counts.WriteTo(*library);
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
