// kx_testRar4.h: a stored RAR 4 archive written field by field, and the little-endian helpers it shares
#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>

uint32_t crc32(QByteArrayView Data);
void put16(QByteArray& B, uint16_t V);
void put32(QByteArray& B, uint32_t V);
/// A block: CRC16 of everything after the CRC field, then the block.
QByteArray block(const QByteArray& Body);

struct RarMember
{
    QByteArray Name;
    QByteArray Data;
    uint32_t HighUnpackedSize = 0; // > 0: a large-file header claiming this high half
    uint32_t DosTime = 0x5A3C6000;
    uint16_t Flags = 0; // more file header flags: 0x04 data encrypted, 0x10 solid
};

QByteArray buildRar4(const QList<RarMember>& Members);
