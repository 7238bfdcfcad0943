// kx_tagFLAC.cpp: FLAC reader
#include "tags/kx_tagFLAC.h"
#include "base/kx_unit_ByteReader.h"
#include "tags/kx_unit_DeviceReader.h"
#include "tags/kx_unit_TagIO.h"
#include "tags/kx_unit_VorbisComments.h"
#include <QIODevice>

namespace {
// "fLaC", the 4-byte block header and the STREAMINFO fields up to the sample count.
constexpr qint64 kHeadSize = 42;
constexpr uint8_t kVorbisCommentBlock = 4;
// A real file has a handful of metadata blocks; the cap bounds the walk of a damaged chain
// of empty blocks.
constexpr int kMaxBlocks = 1024;
} // namespace

bool TFLACfile::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& Device) { return Read(Device); });
}

bool TFLACfile::Read(QIODevice& Device)
{
    Reset();
    FileSize = Device.size();
    QByteArray head = ReadAt(Device, 0, kHeadSize);
    if (!head.startsWith("fLaC"))
        return false;
    head.resize(kHeadSize, '\0');
    auto b = [&head](int i) { return static_cast<uint8_t>(head[i]); };
    SampleRate = b(18) * 4096 + b(19) * 16 + (b(20) >> 4);
    Channels = static_cast<uint8_t>(((b(20) >> 1) & 7) + 1);
    BitsPerSample = static_cast<uint8_t>((((b(20) & 1) << 4) | (b(21) >> 4)) + 1);
    // The sample count has 36 bits; its top four share byte 21 with the sample size.
    Samples = (int64_t(b(21) & 0x0F) << 32) | PeekU32BE(head, 22);
    readComments(Device);
    return true;
}

// The metadata blocks follow "fLaC" as a chain of headers (last-block flag, type, 24-bit length).
void TFLACfile::readComments(QIODevice& Device)
{
    TDeviceReader in(Device);
    in.Seek(4);
    for (int i = 0; i < kMaxBlocks && !in.Failed(); ++i) {
        const uint32_t header = in.U32BE();
        if (in.Failed())
            return;
        const uint8_t type = (header >> 24) & 0x7F;
        const qint64 length = header & 0xFFFFFF;
        if (type == kVorbisCommentBlock) {
            TVorbisComments raw;
            ReadVorbisComments(in, raw);
            TakeVorbisComments(raw, *this);
            return;
        }
        if (header & 0x80000000u)
            return;
        in.Skip(length);
    }
}
