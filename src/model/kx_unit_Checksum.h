// kx_unit_Checksum.h: the content checksum of an entry, kept as one line of its tag record
#pragma once
#include <QString>
#include <QStringView>
#include <QtGlobal>

class TLibFolderItem;
class TStringList;

enum class TChecksumKind : quint8 {
    None,
    Xxh3_128, // "xxh3-128:" + 32 hex digits: read from the file itself
    Crc32, // "crc32:" + 8 hex digits: what an archive stores for its member
};

struct TChecksum
{
    TChecksumKind Kind = TChecksumKind::None;
    quint64 High = 0; // a CRC-32 is all in Low
    quint64 Low = 0;

    static TChecksum Xxh3(quint64 High, quint64 Low) { return { TChecksumKind::Xxh3_128, High, Low }; }
    static TChecksum Crc32(quint32 Value) { return { TChecksumKind::Crc32, 0, Value }; }
    /// The value as the tag line holds it, lower-case hex; empty for None.
    QString Text() const;
    bool operator==(const TChecksum&) const = default;
};

/// The tag key of the line. Older readers of the library file keep it as any other tag.
inline constexpr char16_t kChecksumKey[] = u"Checksum";

/// A value as Text() writes it; anything else (wrong prefix, length or digit) is None.
TChecksum ParseChecksum(QStringView Text);

enum class TChecksumState { Absent, Malformed, Present };
struct TEntryChecksum
{
    TChecksumState State = TChecksumState::Absent;
    TChecksum Value; // only when Present
};
/// The entry's checksum line: absent, present, or there but not a checksum that may be trusted.
TEntryChecksum ReadEntryChecksum(const TLibFolderItem& Entry);
/// Sets (or replaces) the entry's checksum line; Captions takes the key as SetTag adds keys.
void SetEntryChecksum(TLibFolderItem& Entry, const TChecksum& Value, TStringList* Captions);
/// Drops the line, for a file that changed since it was read.
void RemoveEntryChecksum(TLibFolderItem& Entry);

/// Whether an entry stands for bytes of its own: a file, an archive member, or an archive file
/// (a folder entry named as an archive whose folder node holds the members).
bool IsContentEntry(const TLibFolderItem& Entry);
