// kx_unit_LibCounts.cpp: the library's volume, folder and file counts and total size, kept as entries come and go
#include "model/kx_unit_LibCounts.h"
#include "base/kx_unit_SizeArith.h"
#include "model/kx_unit_LibClasses.h"
#include <algorithm>
#include <limits>

TLibCounts::TLibCounts(const TLibObj& Library)
    : Volumes(Library.VolumeCount)
    , Folders(Library.FolderCount)
    , Files(Library.FileCount)
    , Size(Library.TotalSize)
    , HeldSize(Library.TotalSize)
{
}

void TLibCounts::Add(const TLibFolderItem& Entry, int Sign)
{
    // Most entries that are not files have no size: their folder chain need not be walked.
    Add(Entry, Sign, Entry.Size != 0 && Entry.Parent && InArchive(Entry.Parent));
}

void TLibCounts::AddVolume(const TLibNode* Volume)
{
    ++Volumes;
    // In pre-order a node's parent is the last node met one level up: whether a node lies in
    // an archive follows from it without walking up (a tree may be very deep).
    const std::vector<TLibNode*>& order = Volume->Owner()->Items();
    std::vector<bool> inArchive;
    for (size_t i = size_t(Volume->AbsoluteIndex()); i < order.size(); ++i) {
        const TLibNode* node = order[i];
        if (node != Volume && node->Level() <= Volume->Level())
            break;
        const TLibFolder* folder = node->Folder();
        const size_t level = size_t(node->Level() - Volume->Level());
        inArchive.resize(level + 1);
        inArchive[level] = (level > 0 && inArchive[level - 1]) || (folder && IsArchiveFolder(folder));
        for (int e = 0; folder && e < folder->Count(); ++e)
            Add(*folder->Items(e), 1, inArchive[level]);
    }
}

void TLibCounts::Add(const TLibFolderItem& Entry, int Sign, bool InsideArchive)
{
    if (Entry.IsFolder)
        Folders += Sign;
    else
        Files += Sign;
    // The total is what the volumes take on their media: members are inside their archive's bytes.
    const qint64 bytes = InsideArchive ? 0 : Entry.Size;
    if (bytes == 0)
        return;
    if (bytes < 0)
        NegativeSize = true;
    Size += __int128(bytes) * Sign;
    HeldSize = Sign > 0 ? SizeSum(HeldSize, bytes) : SizeDifference(HeldSize, bytes);
}

bool TLibCounts::WriteTo(TLibObj& Library) const
{
    constexpr qint64 countMax = std::numeric_limits<qint32>::max();
    // A total at the end of the range may have saturated, where the order of terms matters.
    if (NegativeSize || Size < 0 || Size >= kMaxSize || Volumes < 0 || Folders < 0 || Files < 0 || Volumes > countMax
        || Folders > countMax || Files > countMax) {
        Library.CountsValid = false;
        return false;
    }
    Library.VolumeCount = qint32(Volumes);
    Library.FolderCount = qint32(Folders);
    Library.FileCount = qint32(Files);
    Library.TotalSize = qint64(Size);
    Library.CountsValid = true;
    return true;
}

void TLibCounts::WriteHeldTo(TLibObj& Library) const
{
    constexpr qint64 countMax = std::numeric_limits<qint32>::max();
    Library.VolumeCount = qint32(std::clamp<qint64>(Volumes, 0, countMax));
    Library.FolderCount = qint32(std::clamp<qint64>(Folders, 0, countMax));
    Library.FileCount = qint32(std::clamp<qint64>(Files, 0, countMax));
    Library.TotalSize = HeldSize;
    Library.CountsValid = true;
}
