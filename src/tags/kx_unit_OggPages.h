// kx_unit_OggPages.h: the pages of one logical stream of an Ogg file, found by its serial number
#pragma once
#include <QByteArray>
#include <QList>
#include <cstdint>

class QIODevice;

/// The first packets of the first logical stream whose first packet starts with Magic, read
/// only from the pages of that stream (an Ogg file may interleave several streams). Empty
/// when no such stream begins near the start of the file.
struct TOggStream
{
    bool Found = false;
    uint32_t Serial = 0;
    QList<QByteArray> Packets; // at most the number asked for, the last one possibly cut at a cap
};
TOggStream ReadOggStreamStart(QIODevice& Device, QByteArrayView Magic, int PacketCount);

/// The 32-bit serial number of the page that starts at Offset; false when none starts there.
bool OggPageSerial(QIODevice& Device, qint64 Offset, uint32_t& Serial);
