// kx_testTagBytes.cpp: building audio file bytes in tests
#include "kx_testTagBytes.h"
#include <QtEndian>

// Builds whole ID3v1 and ID3v2 tags as raw bytes, together with integers in a fixed byte order
// that does not depend on the machine.
QByteArray LE16(uint16_t Value)
{
    QByteArray b(2, '\0');
    qToLittleEndian(Value, b.data());
    return b;
}

QByteArray LE32(uint32_t Value)
{
    QByteArray b(4, '\0');
    qToLittleEndian(Value, b.data());
    return b;
}

QByteArray BE32(uint32_t Value)
{
    QByteArray b(4, '\0');
    qToBigEndian(Value, b.data());
    return b;
}

QByteArray ID3v2TagBytes(const QString& Title, int Padding)
{
    const QByteArray text = '\0' + Title.toLatin1();
    const QByteArray frames
        = "TIT2" + BE32(uint32_t(text.size())) + QByteArray(2, '\0') + text + QByteArray(Padding, '\0');
    const auto size = uint32_t(frames.size());
    QByteArray header("ID3\x03\x00\x00", 6);
    // The tag size takes seven bits per byte, unlike the frame size: 200 becomes 00 00 01 48.
    for (int shift = 21; shift >= 0; shift -= 7)
        header += char((size >> shift) & 0x7F);
    return header + frames;
}

QByteArray ID3v1TagBytes(const QString& Title, uint8_t Track)
{
    QByteArray tag = "TAG" + Title.toLatin1().leftJustified(30, '\0', true);
    tag += QByteArray(30 + 30 + 4, '\0'); // artist, album, year
    // The zero byte before the track number marks version 1.1; the block adds up to 3 + 30 + 64 +
    // 30 + 1 = 128.
    tag += QByteArray(28, '\0') + '\0' + char(Track);
    tag += char(255); // no genre
    return tag;
}
