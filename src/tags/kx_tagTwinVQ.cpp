// kx_tagTwinVQ.cpp: TwinVQ reader
#include "tags/kx_tagTwinVQ.h"
#include "base/kx_unit_ByteReader.h"
#include "platform/kx_unit_Text8.h"
#include "tags/kx_unit_DeviceReader.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kHeaderSize = 40;
constexpr qint64 kFirstChunk = 16;
// Chunks carry at most this many bytes of text.
constexpr uint32_t kMaxChunkText = 250;
// Real headers hold about ten chunks; the cap keeps a large damaged file from being walked
// a few bytes at a time.
constexpr int kMaxChunks = 1000;

// Big-endian header fields count only with their low 16 bits.
uint16_t field(const QByteArray& Header, int Offset)
{
    return static_cast<uint16_t>(PeekU32BE(Header, Offset) & 0xFFFF);
}

} // namespace

bool TTwinVQ::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& Device) { return Read(Device); });
}

bool TTwinVQ::Read(QIODevice& Device)
{
    Reset();
    const QByteArray header = ReadAt(Device, 0, kHeaderSize);
    if (header.size() < kHeaderSize)
        return false;
    if (!header.startsWith("TWIN97012000"))
        return true;

    Valid = true;
    const uint16_t channelMode = field(header, 24);
    ChannelModeID = channelMode == 0 ? 1 : channelMode == 1 ? 2 : 0;
    const uint16_t bitRate = field(header, 28);
    BitRate = static_cast<uint8_t>(bitRate & 0xFF);
    const uint16_t rate = field(header, 32);
    switch (rate) {
    case 11:
        SampleRate = 11025;
        break;
    case 22:
        SampleRate = 22050;
        break;
    case 44:
        SampleRate = 44100;
        break;
    default:
        SampleRate = static_cast<uint16_t>(uint32_t(rate) * 1000);
    }
    FileSize = Device.size();
    if (bitRate > 0)
        Duration = std::fabs(double(FileSize - field(header, 12) - 20)) / 125 / bitRate;
    readChunks(Device);
    return true;
}

void TTwinVQ::readChunks(QIODevice& Device)
{
    TDeviceReader in(Device);
    in.Seek(kFirstChunk);
    for (int i = 0; i < kMaxChunks && in.Pos() < in.Size(); ++i) {
        const QByteArray id = in.Bytes(4);
        const uint32_t size = in.U32BE();
        if (in.Failed() || id == "DATA" || std::any_of(id.begin(), id.end(), [](char c) { return uint8_t(c) < 0x20; }))
            return;
        // A long chunk contributes its first bytes and is then skipped whole, so a long
        // comment does not derail the chunks after it.
        const QByteArray text = in.Bytes(std::min(size, kMaxChunkText));
        in.Skip(qint64(size) - text.size());
        if (in.Failed())
            return;
        if (id == "NAME")
            Title = DecodeText8(text);
        else if (id == "COMT")
            Comment = DecodeText8(text);
        else if (id == "AUTH")
            Author = DecodeText8(text);
        else if (id == "(c) ")
            Copyright = DecodeText8(text);
        else if (id == "FILE")
            OriginalFile = DecodeText8(text);
    }
}

QString TTwinVQ::ChannelModeName() const
{
    return MonoStereoName(ChannelModeID);
}
