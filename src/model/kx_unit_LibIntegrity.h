// kx_unit_LibIntegrity.h: the checksum record after a library file's records, written and checked
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

/// A save appends one record after the categories: a checksum of every 64 KiB block of the
/// bytes before it. Readers of the format stop after the categories and never look further,
/// so files with the record still load in releases that do not know it.
///
/// Layout (little-endian): "KXCHECK1", int64 records length R, int32 block size, int32 block
/// count, one uint64 XXH3-64 per block of the first R bytes, a uint64 XXH3-64 of the record's
/// bytes so far, then the tail: int64 R and "KXCHECK1" again, so a reader finds the record
/// from the end of the file.
inline constexpr char kLibChecksumMagic[] = "KXCHECK1";
inline constexpr qint64 kLibChecksumBlock = 64 * 1024;
inline constexpr qint64 kLibChecksumTail = 16;

/// Collects the block checksums while a file is written.
class TLibBlockHasher
{
public:
    TLibBlockHasher();
    ~TLibBlockHasher();
    TLibBlockHasher(const TLibBlockHasher&) = delete;
    TLibBlockHasher& operator=(const TLibBlockHasher&) = delete;

    void Add(const char* Data, qint64 Count);
    /// The checksum record of the RecordsLength bytes added so far.
    QByteArray Record(qint64 RecordsLength);

private:
    struct TState;
    std::unique_ptr<TState> m_state;
};

struct TLibIntegrity
{
    enum class TState {
        Unchecked, // no checksum record at the end: an older file, or one cut short
        Whole, // every block agrees with its checksum
        Damaged, // DamagedFrom says where the first block that disagrees begins
    };
    TState State = TState::Unchecked;
    qint64 DamagedFrom = -1;
    qint64 RecordsLength = -1; // where the records end, when known
};

/// Checks FileName against its checksum record. A record that is itself damaged makes the
/// file damaged from where the record begins (the records before it cannot be vouched for).
TLibIntegrity CheckLibraryIntegrity(const QString& FileName);
