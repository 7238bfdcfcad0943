// kx_comp_archLister.h: lists the members of 7z, tar (plain or compressed) and ISO 9660 files
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

class TProgress;

struct TArchiveMember
{
    QString Name; // as stored, folders separated by "/"
    int64_t Size = 0; // unpacked
    double Time = 0; // days since 1899-12-30, UTC as the archive stores it; 0: none
    bool Directory = false;
};

/// What one archive may cost before its listing ends with a message: members and unpacked
/// bytes grow with the archive's own size up to a ceiling. Unpacked bytes have a floor too:
/// a small archive of a large, sparse file (a disk image) is no bomb.
struct TArchiveLimits
{
    static constexpr int64_t kMinMembers = 1000;
    static constexpr int64_t kMaxMembers = 10'000'000;
    static constexpr int64_t kMaxRatio = 1000; // unpacked bytes per byte of the archive
    static constexpr int64_t kMinUnpackedBytes = 64LL << 20;
    static constexpr int64_t kMaxUnpackedBytes = 100LL << 30;
    static constexpr int64_t kMaxNameBytes = 32 * 1024; // far beyond any file system's paths

    int64_t MaxMembers = 0; // a member takes at least a byte of the archive
    int64_t MaxUnpackedBytes = 0;

    static TArchiveLimits ForSize(int64_t ArchiveSize);
};

/// Walks the member headers through libarchive. Compressed tar streams and solid 7z blocks
/// can only be walked by decompressing them, so the input is read in blocks through
/// Progress: events run between blocks and Stop ends the listing at the next one.
class TArchiveLister
{
public:
    using TMemberEvent = std::function<void(TArchiveLister& Sender, const TArchiveMember& Member)>;

    /// Delivers every member that can be read to OnMember, in archive order. False when the
    /// file is not such an archive, is damaged or cut short, goes beyond TArchiveLimits, or
    /// Stop was pressed: ErrorText then says why (members read before stay delivered).
    /// Progress may be null.
    bool List(const QString& FileName, TProgress* Progress);

    QString FileName; // of the last List
    QString ErrorText;
    bool Stopped = false; // the last List ended because Stop was pressed
    TMemberEvent OnMember;
};
