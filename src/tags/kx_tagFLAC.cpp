// kx_tagFLAC.cpp: FLAC reader
#include "tags/kx_tagFLAC.h"
#include "base/kx_unit_ByteReader.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>

namespace {
// "fLaC", the 4-byte block header and the STREAMINFO fields up to the sample count.
constexpr qint64 kHeadSize = 42;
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
    return true;
}
