// kx_unit_LibCounts.h: the library's volume, folder and file counts and total size, kept as entries come and go
#pragma once
#include <QtGlobal>

class TLibObj;
class TLibFolderItem;
class TLibNode;

/// The library's one counting rule: a folder entry (folders and archives) counts as a folder,
/// any other entry as a file; the size is what the entry takes on the medium (an archive file
/// its bytes, a member nothing: see EntryMediumSize). Exact and signed, so an entry can leave
/// the counts again and the order of the terms does not matter.
struct TLibCounts
{
    qint64 Volumes = 0;
    qint64 Folders = 0;
    qint64 Files = 0;
    __int128 Size = 0;
    bool NegativeSize = false; // a negative size makes the held total depend on order
    qint64 HeldSize = 0; // the total summed in order and held within range, as the library shows it

    /// Takes the library's current counts.
    explicit TLibCounts(const TLibObj& Library);
    TLibCounts() = default;

    /// Entry joins the counts (Sign 1) or leaves them (Sign -1).
    void Add(const TLibFolderItem& Entry, int Sign = 1);
    /// The same, for a caller that knows whether Entry's folder lies in an archive.
    void Add(const TLibFolderItem& Entry, int Sign, bool InsideArchive);
    /// A volume (a top-level node) and every entry of its folders join the counts.
    void AddVolume(const TLibNode* Volume);
    /// Gives the library the counts and marks them valid, if they are what Recount would give;
    /// else marks them stale for a recount and returns false.
    bool WriteTo(TLibObj& Library) const;
    /// Gives the library the counts as they stand and marks them valid: counts held at the end
    /// of their range, the held total in place of an exact one. What a recount shows.
    void WriteHeldTo(TLibObj& Library) const;
};
