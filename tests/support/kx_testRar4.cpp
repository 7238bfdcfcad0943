// kx_testRar4.cpp: a stored RAR 4 archive written field by field
#include "kx_testRar4.h"

// Computes the common reflected CRC-32 bit by bit. 0 - (c & 1) is all ones or all zeros, so the
// polynomial is applied only when the lowest bit is set. Empty data gives 0.
uint32_t crc32(QByteArrayView Data)
{
    uint32_t c = 0xFFFFFFFF;
    for (char ch : Data) {
        c ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
}
void put16(QByteArray& B, uint16_t V)
{
    B.append(char(V & 0xFF)).append(char(V >> 8));
}
void put32(QByteArray& B, uint32_t V)
{
    put16(B, uint16_t(V & 0xFFFF));
    put16(B, uint16_t(V >> 16));
}
// Puts the low 16 bits of the CRC in front of Body, so every header size given in a Body must
// count these two bytes as well.
QByteArray block(const QByteArray& Body)
{
    QByteArray b;
    put16(b, uint16_t(crc32(Body) & 0xFFFF));
    return b + Body;
}

QByteArray buildRar4(const QList<RarMember>& Members)
{
    QByteArray r("Rar!\x1a\x07\x00", 7);
    QByteArray main;
    main.append(char(0x73));
    put16(main, 0);
    put16(main, 13);
    put16(main, 0);
    put32(main, 0);
    r += block(main);
    for (const RarMember& m : Members) {
        const bool large = m.HighUnpackedSize > 0;
        QByteArray h;
        h.append(char(0x74));
        put16(h, uint16_t(0x8000 | (large ? 0x0100 : 0) | m.Flags));
        // 32 is the length of the fixed fields with the CRC, and the two high size words add 8: a
        // five-byte name gives 37, or 45 when large.
        put16(h, uint16_t(32 + (large ? 8 : 0) + m.Name.size()));
        put32(h, uint32_t(m.Data.size()));
        put32(h, uint32_t(m.Data.size()));
        h.append(char(2)); // Windows
        put32(h, crc32(m.Data));
        put32(h, m.DosTime);
        h.append(char(29));
        h.append(char(0x30)); // stored
        put16(h, uint16_t(m.Name.size()));
        put32(h, 0x20);
        if (large) {
            // The high word of the packed size stays 0, as only Data is really there. With a
            // HighUnpackedSize of 1 and 10 bytes of Data the header claims 4294967306 unpacked
            // bytes.
            put32(h, 0);
            put32(h, m.HighUnpackedSize);
        }
        h += m.Name;
        r += block(h) + m.Data;
    }
    QByteArray end;
    end.append(char(0x7B));
    put16(end, 0x4000);
    put16(end, 7);
    r += block(end);
    return r;
}
