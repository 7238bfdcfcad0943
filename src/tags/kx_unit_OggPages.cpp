// kx_unit_OggPages.cpp: walks Ogg pages from the start of a file, bounded by page and byte caps
#include "tags/kx_unit_OggPages.h"
#include "base/kx_unit_ByteReader.h"
#include <QIODevice>

namespace {

constexpr qint64 kPageHeaderSize = 27;
// The headers of all streams lie near the start; a comment packet with a cover picture may
// span a few hundred pages.
constexpr int kMaxPages = 4096;
// What a packet keeps: comment texts are looked at up to 250 bytes each, so a packet holding
// a large picture is cut, not held whole.
constexpr qsizetype kMaxPacketBytes = 1 << 20;
constexpr uint8_t kContinuedPacket = 0x01;

struct TPage
{
    uint32_t Serial = 0;
    bool Continued = false;
    QByteArray Lacing;
    qint64 DataStart = 0;
    qint64 DataSize = 0;
};

bool readPage(QIODevice& Device, qint64 Offset, TPage& Page)
{
    const QByteArray header = ReadAt(Device, Offset, kPageHeaderSize);
    if (header.size() < kPageHeaderSize || !header.startsWith("OggS"))
        return false;
    Page.Continued = uint8_t(header[5]) & kContinuedPacket;
    Page.Serial = PeekU32LE(header, 14);
    const int segments = uint8_t(header[26]);
    Page.Lacing = ReadAt(Device, Offset + kPageHeaderSize, segments);
    if (Page.Lacing.size() < segments)
        return false;
    Page.DataStart = Offset + kPageHeaderSize + segments;
    Page.DataSize = 0;
    for (char l : Page.Lacing)
        Page.DataSize += uint8_t(l);
    return true;
}

} // namespace

bool OggPageSerial(QIODevice& Device, qint64 Offset, uint32_t& Serial)
{
    const QByteArray header = ReadAt(Device, Offset, kPageHeaderSize);
    if (header.size() < 18 || !header.startsWith("OggS"))
        return false;
    Serial = PeekU32LE(header, 14);
    return true;
}

TOggStream ReadOggStreamStart(QIODevice& Device, QByteArrayView Magic, int PacketCount)
{
    TOggStream stream;
    QByteArray packet;
    qint64 offset = 0;
    for (int pages = 0; pages < kMaxPages && int(stream.Packets.size()) < PacketCount; ++pages) {
        TPage page;
        if (!readPage(Device, offset, page))
            break;
        offset = page.DataStart + page.DataSize; // always forward: a page is at least its header
        if (!stream.Found) {
            if (page.Continued || !ReadAt(Device, page.DataStart, Magic.size()).startsWith(Magic))
                continue;
            stream.Found = true;
            stream.Serial = page.Serial;
        } else if (page.Serial != stream.Serial) {
            continue;
        }
        const QByteArray data = ReadAt(Device, page.DataStart, page.DataSize);
        qsizetype at = 0;
        for (char l : page.Lacing) {
            const int length = uint8_t(l);
            if (packet.size() < kMaxPacketBytes)
                packet += data.mid(at, std::min<qsizetype>(length, kMaxPacketBytes - packet.size()));
            at += length;
            if (length < 255) {
                stream.Packets.append(packet);
                packet.clear();
                if (int(stream.Packets.size()) == PacketCount)
                    break;
            }
        }
    }
    // A packet cut by the end of the file still gives what it holds.
    if (stream.Found && int(stream.Packets.size()) < PacketCount && !packet.isEmpty())
        stream.Packets.append(packet);
    return stream;
}
