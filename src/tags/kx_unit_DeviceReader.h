// kx_unit_DeviceReader.h: sequential, bounds-checked reading of a file or device (tag readers)
#pragma once
#include <QByteArray>
#include <cstdint>

class QIODevice;

// Reads forward through a device the way the stream readers walk a file: every read either
// gets all the bytes it asked for or sets Failed, and once failed the reader stays failed and
// returns zeros. Nothing is allocated from a length field beyond the bytes the device holds.
class TDeviceReader
{
public:
    explicit TDeviceReader(QIODevice& Device);

    qint64 Size() const { return m_size; }
    qint64 Pos() const { return m_pos; }
    bool Failed() const { return m_failed; }

    // A position outside 0..Size fails: a seek past the end is where a damaged length points.
    bool Seek(qint64 Pos);
    bool Skip(qint64 Count) { return Seek(m_pos + Count); }
    // Exactly Count bytes, or empty and Failed.
    QByteArray Bytes(qint64 Count);
    // Up to Count bytes; a short read at the end of the device is not a failure.
    QByteArray Some(qint64 Count);

    uint16_t U16LE();
    uint32_t U32LE();
    uint32_t U32BE();

private:
    QIODevice& m_device;
    qint64 m_size = 0;
    qint64 m_pos = 0;
    bool m_failed = false;
};
