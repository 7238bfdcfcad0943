// kx_unit_DeviceReader.cpp: sequential, bounds-checked reading of a file or device
#include "tags/kx_unit_DeviceReader.h"
#include "base/kx_unit_ByteReader.h"
#include <QIODevice>

TDeviceReader::TDeviceReader(QIODevice& Device)
    : m_device(Device)
    , m_size(Device.size())
    , m_pos(Device.pos())
{
}

bool TDeviceReader::Seek(qint64 Pos)
{
    // Pos equal to the size is allowed, so a chunk that ends with the file can still be skipped.
    if (m_failed || Pos < 0 || Pos > m_size || !m_device.seek(Pos)) {
        m_failed = true;
        return false;
    }
    m_pos = Pos;
    return true;
}

QByteArray TDeviceReader::Some(qint64 Count)
{
    if (m_failed || Count <= 0)
        return {};
    QByteArray data = m_device.read(std::min(Count, m_size - m_pos));
    m_pos += data.size();
    return data;
}

QByteArray TDeviceReader::Bytes(qint64 Count)
{
    QByteArray data = Some(Count);
    // Some gives an empty array for a negative count, so that case is tested apart; a count of 0
    // succeeds with an empty array.
    if (Count < 0 || data.size() != Count) {
        m_failed = true;
        return {};
    }
    return data;
}

uint16_t TDeviceReader::U16LE()
{
    // A failed read gives 0, which can also be a stored value; only Failed tells the two apart.
    return PeekU16LE(Bytes(2), 0);
}

uint32_t TDeviceReader::U32LE()
{
    return PeekU32LE(Bytes(4), 0);
}

uint32_t TDeviceReader::U32BE()
{
    return PeekU32BE(Bytes(4), 0);
}
