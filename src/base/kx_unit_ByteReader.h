// kx_unit_ByteReader.h: bounds-checked reading of outside bytes (readers of file formats)
#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

class QIODevice;

// Reads little- and big-endian numbers from a byte buffer. A read past the end yields 0
// (or empty bytes) and sets Failed, so a reader checks once after a block of reads instead
// of before every field; nothing is ever read outside the buffer.
class TByteReader
{
public:
    explicit TByteReader(QByteArrayView Data)
        : m_data(Data)
    {
    }

    qsizetype Pos() const { return m_pos; }
    qsizetype Size() const { return m_data.size(); }
    qsizetype Remaining() const { return m_data.size() - m_pos; }
    bool Failed() const { return m_failed; }
    bool AtEnd() const { return m_pos >= m_data.size(); }

    void Seek(qsizetype Pos);
    void Skip(qsizetype Count);
    bool Has(qsizetype Count) const { return Count >= 0 && Count <= Remaining(); }

    uint8_t U8();
    uint16_t U16LE();
    uint32_t U32LE();
    uint64_t U64LE();
    uint16_t U16BE();
    uint32_t U24BE();
    uint32_t U32BE();
    uint64_t U64BE();
    QByteArray Bytes(qsizetype Count);
    QByteArrayView View(qsizetype Count);

private:
    bool take(qsizetype Count, const char*& Out);
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

// Reads at most MaxCount bytes at Offset of a device; a short read returns what there is.
// Never allocates more than MaxCount, whatever a length field claimed.
QByteArray ReadAt(QIODevice& Device, qint64 Offset, qint64 MaxCount);
// Little/big-endian numbers at a position of a buffer, 0 when out of range.
uint16_t PeekU16LE(QByteArrayView Data, qsizetype Pos);
uint32_t PeekU32LE(QByteArrayView Data, qsizetype Pos);
uint32_t PeekU32BE(QByteArrayView Data, qsizetype Pos);
