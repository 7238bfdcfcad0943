// kx_unit_ScanCounts.h: the library's counts kept up to date while an add records entries
#pragma once
#include "model/kx_unit_LibCounts.h"
#include "model/kx_unit_LibTree.h"
#include <QtGlobal>

class TLibObj;
class TLibFolderItem;

/// The library's volume, folder and file counts and total size as an add changes them: taken
/// when the add begins and moved with every entry the scan records, so the end of the add need
/// not count the whole library again.
///
/// Anything taken out of the tree while the counts are kept (a node, an entry, a reset), a
/// negative size or a total past the end of the size range (where the saturating total
/// depends on the order of its terms) leaves the counts to be taken afresh.
class TScanCounts final : public TTreeObserver
{
public:
    TScanCounts() = default;
    ~TScanCounts() override;
    TScanCounts(const TScanCounts&) = delete;
    TScanCounts& operator=(const TScanCounts&) = delete;

    /// Starts keeping the counts of Library: its volumes are counted once here, so a library
    /// without volumes costs nothing.
    void Begin(TLibObj& Library);
    /// A new volume was added to the tree.
    void VolumeAdded();
    /// Entry as it stands leaves the counts: called before its size or kind changes...
    void Remove(const TLibFolderItem& Entry);
    /// ... and it comes back with the new values (or a new entry comes in).
    void Add(const TLibFolderItem& Entry);
    /// Writes the kept counts into the library and marks them valid, unless they must be taken
    /// afresh (then the library is left for its recount). Stops keeping them.
    void Finish();
    /// Stops keeping the counts without writing them.
    void Stop();

    void BeforeReset() override { m_broken = true; }
    void BeforeDestroy(TLibNode*) override { m_broken = true; }
    void BeforeEntryRemove(const TLibFolderItem*) override { m_broken = true; }
    void TreeDestroyed(TLibTree* Tree) override;

private:
    TLibObj* m_library = nullptr; // not owned: the library whose counts are kept; nullptr when none
    TLibTree* m_tree = nullptr; // not owned: the volume tree watched for removals
    bool m_broken = false; // the kept counts can no longer be trusted
    TLibCounts m_counts;
};
