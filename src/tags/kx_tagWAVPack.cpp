// kx_tagWAVPack.cpp: WavPack reader
#include "tags/kx_tagWAVPack.h"
#include "base/kx_unit_ByteReader.h"
#include "tags/kx_unit_DeviceReader.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>

namespace {

constexpr qint64 kChunkHeaderSize = 8;
constexpr qint64 kWaveFormatSize = 16;
// The old format's header inside the data chunk, and the block header of the new format.
constexpr qint64 kOldHeaderSize = 36;
constexpr qint64 kBlockHeaderSize = 32;
// A wave file holds a handful of chunks before its data; the cap keeps a damaged file of
// tiny chunks from being walked to its end.
constexpr int kMaxChunks = 1000;
// Sample rates of a block by the 4-bit index in its flags; 15 means a rate given elsewhere.
constexpr int32_t kBlockSampleRates[15]
    = { 6000, 8000, 9600, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000, 192000 };
constexpr uint32_t kUnknownSampleCount = 0xFFFFFFFF;

} // namespace

bool TWAVPackfile::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& Device) { return Read(Device); });
}

bool TWAVPackfile::Read(QIODevice& Device)
{
    Reset();
    ID3v2.Read(Device);
    ID3v1.Read(Device);
    APEtag.Read(Device);
    const qint64 tagSize
        = (ID3v1.Exists ? kID3v1Size : 0) + (ID3v2.Exists ? ID3v2.Size : 0) + (APEtag.Exists ? APEtag.Size : 0);

    const QByteArray head = ReadAt(Device, ID3v2.Size, kBlockHeaderSize);
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") {
        Device.seek(ID3v2.Size + 12);
        readRiff(Device, tagSize);
    } else if (head.startsWith("wvpk") && head.size() == kBlockHeaderSize) {
        FileSize = Device.size();
        readBlock(head, tagSize);
    }
    return true;
}

// A wave file whose data chunk holds a version 3 stream, or plain wave data.
void TWAVPackfile::readRiff(QIODevice& Device, qint64 TagSize)
{
    TDeviceReader in(Device);
    uint32_t bytesPerSecond = 0;
    bool haveFormat = false;
    for (int i = 0; i < kMaxChunks && in.Pos() < in.Size(); ++i) {
        const QByteArray id = in.Bytes(4);
        const uint32_t size = in.U32LE();
        if (in.Failed() || size == 0)
            return;
        const qint64 next = in.Pos() + size;
        if (id == "fmt " && size >= kWaveFormatSize) {
            const QByteArray format = in.Bytes(kWaveFormatSize);
            if (in.Failed())
                return;
            haveFormat = true;
            FileSize = in.Size();
            Valid = true;
            FormatTag = PeekU16LE(format, 0);
            Channels = PeekU16LE(format, 2);
            SampleRate = int32_t(PeekU32LE(format, 4));
            bytesPerSecond = PeekU32LE(format, 8);
            Bits = PeekU16LE(format, 14);
            BitRate = bytesPerSecond / 125.0;
        } else if (id == "data" && haveFormat) {
            QByteArray header = in.Some(kOldHeaderSize);
            header.resize(kOldHeaderSize, '\0');
            if (header.startsWith("wvpk")) {
                Valid = true;
                Version = PeekU16LE(header, 8);
                Channels = 2 - (PeekU16LE(header, 12) & 1);
                if (SampleRate > 0) {
                    Duration = double(PeekU32LE(header, 16)) / SampleRate;
                    if (Duration > 0)
                        BitRate = double(FileSize - TagSize - PeekU32LE(header, 4)) * 8 / (Duration * 1000);
                }
            } else {
                const qint64 data = std::min<qint64>(size, in.Size() - (next - size));
                if (data > 0 && bytesPerSecond > 0)
                    Duration = double(data) / bytesPerSecond;
            }
            return;
        }
        if (!in.Seek(next))
            return;
    }
}

// Version 4 and later files are a chain of blocks, each starting with this header.
void TWAVPackfile::readBlock(const QByteArray& Header, qint64 TagSize)
{
    const uint32_t samples = PeekU32LE(Header, 12);
    const uint32_t flags = PeekU32LE(Header, 24);
    const uint32_t rateIndex = (flags >> 23) & 0xF;
    Valid = true;
    Version = PeekU16LE(Header, 8);
    Channels = (flags & 4) ? 1 : 2;
    Bits = int32_t((flags & 3) + 1) * 8;
    SampleRate = rateIndex < 15 ? kBlockSampleRates[rateIndex] : 0;
    if (SampleRate > 0 && samples != kUnknownSampleCount)
        Duration = double(samples) / SampleRate;
    if (Duration > 0)
        BitRate = double(FileSize - TagSize) * 8 / (Duration * 1000);
}
