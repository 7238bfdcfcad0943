// kx_unit_ByteReader.cpp: bounds-checked reading of outside bytes
#include "base/kx_unit_ByteReader.h"
#include <QIODevice>
#include <algorithm>

// Moves through a borrowed buffer with one checked step, take, on which the number, byte and skip
// calls all rest. A seek or read outside the buffer sets the failure flag and parks the position
// at the end, so later reads of one byte or more fail too unless the caller seeks back. The flag
// itself is not cleared again. The free functions at the end read at a given offset and keep no
// such state.
void TByteReader::Seek(qsizetype Pos)
{
    if (Pos < 0 || Pos > m_data.size()) {
        m_failed = true;
        m_pos = m_data.size();
        return;
    }
    m_pos = Pos;
}

void TByteReader::Skip(qsizetype Count)
{
    const char* p;
    take(Count, p);
}

bool TByteReader::take(qsizetype Count, const char*& Out)
{
    // Has also refuses negative counts, and it compares with what remains instead of adding to the
    // position, so a huge count cannot overflow.
    if (!Has(Count)) {
        m_failed = true;
        m_pos = m_data.size();
        Out = nullptr;
        return false;
    }
    Out = m_data.data() + m_pos;
    m_pos += Count;
    return true;
}

namespace {
template <typename T>
T littleEndian(const char* p, int n)
{
    // Starts from the last byte, the most significant: 34 12 gives 0x12, then 0x1234.
    T v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = T(v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}
template <typename T>
T bigEndian(const char* p, int n)
{
    T v = 0;
    for (int i = 0; i < n; ++i)
        v = T(v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}
} // namespace

uint8_t TByteReader::U8()
{
    const char* p;
    return take(1, p) ? static_cast<uint8_t>(*p) : 0;
}
uint16_t TByteReader::U16LE()
{
    const char* p;
    return take(2, p) ? littleEndian<uint16_t>(p, 2) : 0;
}
uint32_t TByteReader::U32LE()
{
    const char* p;
    return take(4, p) ? littleEndian<uint32_t>(p, 4) : 0;
}
uint64_t TByteReader::U64LE()
{
    const char* p;
    return take(8, p) ? littleEndian<uint64_t>(p, 8) : 0;
}
uint16_t TByteReader::U16BE()
{
    const char* p;
    return take(2, p) ? bigEndian<uint16_t>(p, 2) : 0;
}
uint32_t TByteReader::U24BE()
{
    const char* p;
    return take(3, p) ? bigEndian<uint32_t>(p, 3) : 0;
}
uint32_t TByteReader::U32BE()
{
    const char* p;
    return take(4, p) ? bigEndian<uint32_t>(p, 4) : 0;
}
uint64_t TByteReader::U64BE()
{
    const char* p;
    return take(8, p) ? bigEndian<uint64_t>(p, 8) : 0;
}

QByteArray TByteReader::Bytes(qsizetype Count)
{
    return View(Count).toByteArray();
}

QByteArrayView TByteReader::View(qsizetype Count)
{
    // The view points into the reader's buffer and is valid only as long as that is; Bytes makes a
    // copy.
    const char* p;
    return take(Count, p) ? QByteArrayView(p, Count) : QByteArrayView();
}

QByteArray ReadAt(QIODevice& Device, qint64 Offset, qint64 MaxCount)
{
    if (Offset < 0 || MaxCount <= 0 || !Device.seek(Offset))
        return {};
    qint64 available = Device.size() - Offset;
    // The request is cut to what is left before reading: with 10 bytes left and 1000 asked for, 10
    // are requested. An offset beyond the end gives 0.
    if (!Device.isSequential())
        MaxCount = std::min(MaxCount, std::max<qint64>(available, 0));
    return Device.read(MaxCount);
}

uint16_t PeekU16LE(QByteArrayView Data, qsizetype Pos)
{
    return (Pos >= 0 && Pos + 2 <= Data.size()) ? littleEndian<uint16_t>(Data.data() + Pos, 2) : 0;
}
uint32_t PeekU32LE(QByteArrayView Data, qsizetype Pos)
{
    return (Pos >= 0 && Pos + 4 <= Data.size()) ? littleEndian<uint32_t>(Data.data() + Pos, 4) : 0;
}
uint32_t PeekU32BE(QByteArrayView Data, qsizetype Pos)
{
    return (Pos >= 0 && Pos + 4 <= Data.size()) ? bigEndian<uint32_t>(Data.data() + Pos, 4) : 0;
}
