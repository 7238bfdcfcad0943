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

/// Walks the member headers through libarchive. Compressed tar streams and solid 7z blocks
/// can only be walked by decompressing them, so the input is read in blocks through
/// Progress: events run between blocks and Stop ends the listing at the next one.
class TArchiveLister
{
public:
    using TMemberEvent = std::function<void(TArchiveLister& Sender, const TArchiveMember& Member)>;

    /// Delivers every member that can be read to OnMember, in archive order. False when the
    /// file is not such an archive, is damaged or cut short, or Stop was pressed: ErrorText
    /// then says why (members read before stay delivered). Progress may be null.
    bool List(const QString& FileName, TProgress* Progress);

    QString FileName; // of the last List
    QString ErrorText;
    bool Stopped = false; // the last List ended because Stop was pressed
    TMemberEvent OnMember;
};
