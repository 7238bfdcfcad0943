// kx_unit_LibIntegrity.cpp: block checksums of a library file's records, written and checked
#include "model/kx_unit_LibIntegrity.h"
#include <QFile>
#include <QtEndian>
#include <cstring>
#include <vector>
#include <xxhash.h>

namespace {

constexpr qint64 kMagicSize = 8;
// Comes to 24 bytes, so the block sums begin at offset 24 of the record, and a record without
// blocks is 24 + 8 = 32 bytes before its tail.
constexpr qint64 kRecordHead = kMagicSize + 8 + 4 + 4;

struct TStateFree
{
    void operator()(XXH3_state_t* State) const { XXH3_freeState(State); }
};

void append64(QByteArray& Bytes, quint64 Value)
{
    char b[8];
    qToLittleEndian(Value, b);
    Bytes.append(b, 8);
}

void append32(QByteArray& Bytes, quint32 Value)
{
    char b[4];
    qToLittleEndian(Value, b);
    Bytes.append(b, 4);
}

} // namespace

struct TLibBlockHasher::TState
{
    // XXH3_createState returns null when memory runs out; the constructor tests for that before
    // the first reset.
    std::unique_ptr<XXH3_state_t, TStateFree> Block { XXH3_createState() };
    qint64 Filled = 0;
    std::vector<quint64> Sums;
};

TLibBlockHasher::TLibBlockHasher()
    : m_state(std::make_unique<TState>())
{
    if (!m_state->Block)
        throw std::bad_alloc();
    XXH3_64bits_reset(m_state->Block.get());
}

// Defined here, where TState is complete: unique_ptr cannot delete the type the header only
// declares.
TLibBlockHasher::~TLibBlockHasher() = default;

// Cuts the stream into blocks itself, so the sums do not depend on how the caller portions its
// data. With 60000 bytes in the block and 10000 more coming, 5536 fill it up to 65536, its sum is
// stored, and the other 4464 start the next block.
void TLibBlockHasher::Add(const char* Data, qint64 Count)
{
    while (Count > 0) {
        const qint64 n = std::min(Count, kLibChecksumBlock - m_state->Filled);
        XXH3_64bits_update(m_state->Block.get(), Data, size_t(n));
        m_state->Filled += n;
        Data += n;
        Count -= n;
        if (m_state->Filled == kLibChecksumBlock) {
            m_state->Sums.push_back(XXH3_64bits_digest(m_state->Block.get()));
            XXH3_64bits_reset(m_state->Block.get());
            m_state->Filled = 0;
        }
    }
}

// Meant to be called once, after the last Add: it closes the open block but keeps Sums, and
// RecordsLength must equal the bytes added or the check will not accept the record.
QByteArray TLibBlockHasher::Record(qint64 RecordsLength)
{
    // A short last block gets a sum of its own. When the bytes end exactly on a block boundary
    // nothing is open and no empty block is added, which matches the rounded-up count the check
    // expects.
    if (m_state->Filled > 0) {
        m_state->Sums.push_back(XXH3_64bits_digest(m_state->Block.get()));
        XXH3_64bits_reset(m_state->Block.get());
        m_state->Filled = 0;
    }
    QByteArray record(kLibChecksumMagic, kMagicSize);
    append64(record, quint64(RecordsLength));
    append32(record, quint32(kLibChecksumBlock));
    append32(record, quint32(m_state->Sums.size()));
    for (quint64 sum : m_state->Sums)
        append64(record, sum);
    // The sum is computed before it is appended, so it covers the head and the block sums but
    // neither itself nor the tail.
    append64(record, XXH3_64bits(record.constData(), size_t(record.size())));
    append64(record, quint64(RecordsLength));
    record.append(kLibChecksumMagic, kMagicSize);
    return record;
}

TLibIntegrity CheckLibraryIntegrity(const QString& FileName)
{
    TLibIntegrity result;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const qint64 size = file.size();
    // The smallest file with a record has 24 + 8 + 16 = 48 bytes; a shorter one stays Unchecked,
    // as does one that cannot be opened.
    if (size < kRecordHead + 8 + kLibChecksumTail || !file.seek(size - kLibChecksumTail))
        return result;
    const QByteArray tail = file.read(kLibChecksumTail);
    if (tail.size() != kLibChecksumTail || std::memcmp(tail.constData() + 8, kLibChecksumMagic, kMagicSize) != 0)
        return result;
    // A tail that does not lead to a record's start is no tail: the file may have been cut
    // right after the magic at the start of its record.
    const qint64 records = qFromLittleEndian<qint64>(tail.constData());
    // For 100000 bytes of records the file has 100064 bytes, which leaves 100064 - 16 - 100000 =
    // 48 for the record: head 24, two sums 16, own sum 8.
    const qint64 recordSize = size - kLibChecksumTail - records;
    if (records < 0 || recordSize < kRecordHead + 8 || !file.seek(records))
        return result;
    const QByteArray record = file.read(recordSize);
    if (record.size() != recordSize || std::memcmp(record.constData(), kLibChecksumMagic, kMagicSize) != 0)
        return result;
    // From here a record that cannot be read as written vouches for nothing before it.
    result.State = TLibIntegrity::TState::Damaged;
    result.RecordsLength = records;
    result.DamagedFrom = records;
    const qint64 blockSize = qFromLittleEndian<qint32>(record.constData() + 16);
    const qint64 blocks = qFromLittleEndian<quint32>(record.constData() + 20);
    const qint64 hashed = recordSize - 8;
    // The order matters: blockSize is known to be positive before it divides. 100000 bytes give
    // (100000 + 65535) / 65536 = 2 blocks, and 24 + 2 * 8 = 40 must equal hashed, which also keeps
    // the reads of stored sums inside the record.
    if (qFromLittleEndian<qint64>(record.constData() + 8) != records || blockSize <= 0
        || blocks != (records + blockSize - 1) / blockSize || hashed != kRecordHead + blocks * 8
        || XXH3_64bits(record.constData(), size_t(hashed)) != qFromLittleEndian<quint64>(record.constData() + hashed))
        return result;
    if (!file.seek(0))
        return result;
    QByteArray block;
    for (qint64 i = 0; i < blocks; ++i) {
        // The last block may be shorter: of 100000 bytes, block 1 takes the remaining 34464.
        block = file.read(std::min(blockSize, records - i * blockSize));
        const quint64 stored = qFromLittleEndian<quint64>(record.constData() + kRecordHead + i * 8);
        if (XXH3_64bits(block.constData(), size_t(block.size())) != stored) {
            result.DamagedFrom = i * blockSize;
            return result;
        }
    }
    // Reached only when no block disagreed; with no records at all the loop does not run and the
    // file is Whole.
    result.State = TLibIntegrity::TState::Whole;
    result.DamagedFrom = -1;
    return result;
}
