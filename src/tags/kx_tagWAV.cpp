// kx_tagWAV.cpp: format of a RIFF WAVE file
#include "tags/kx_tagWAV.h"
#include "base/kx_unit_ByteReader.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>

namespace {

constexpr qint64 kCanonicalHeader = 44;
// Real files hold a handful of chunks; this bounds the walk of a damaged one.
constexpr int kMaxChunks = 1000;

struct TChunk
{
    qint64 Pos = -1; // of the chunk's data
    qint64 Size = 0;
};

// The first chunk with the given identifier after the RIFF header.
TChunk findChunk(QIODevice& Device, QByteArrayView Id)
{
    const qint64 length = Device.size();
    qint64 pos = 12;
    for (int n = 0; n < kMaxChunks && pos + 8 <= length; ++n) {
        const QByteArray head = ReadAt(Device, pos, 8);
        if (head.size() < 8)
            break;
        const qint64 size = PeekU32LE(head, 4);
        if (head.startsWith(Id))
            return { pos + 8, size };
        pos += 8 + size + (size & 1); // chunks are padded to even sizes
    }
    return {};
}

} // namespace

bool TWAVfile::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& d) { return Read(d); });
}

bool TWAVfile::Read(QIODevice& Device)
{
    Reset();
    const QByteArray head = ReadAt(Device, 0, kCanonicalHeader);
    if (head.size() < kCanonicalHeader)
        return false;
    if (!head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return true;
    // Most files have the format at offset 12; some put other chunks (JUNK, bext) first.
    QByteArray format = head.mid(20, 16);
    if (head.mid(12, 4) != "fmt ") {
        const TChunk fmt = findChunk(Device, "fmt ");
        format = fmt.Pos < 0 ? QByteArray() : ReadAt(Device, fmt.Pos, 16);
        if (format.size() < 16)
            return true;
    }
    const uint16_t channels = PeekU16LE(format, 2);
    if (channels != 1 && channels != 2)
        return true;
    Valid = true;
    ChannelModeID = uint8_t(channels);
    SampleRate = uint16_t(PeekU32LE(format, 4));
    BitsPerSample = uint8_t(PeekU16LE(format, 14));
    FileSize = PeekU32LE(head, 4) + 8;
    // The sound lies in the data chunk; other chunks (LIST, fact) do not count for the length.
    const TChunk data = findChunk(Device, "data");
    if (data.Pos >= 0)
        DataSize = std::min(data.Size, Device.size() - data.Pos);
    return true;
}

QString TWAVfile::ChannelModeName() const
{
    return MonoStereoName(ChannelModeID);
}

double TWAVfile::Duration() const
{
    if (!Valid || SampleRate == 0 || BitsPerSample == 0)
        return 0;
    const double bytes = DataSize >= 0 ? double(DataSize) : double(FileSize) - kCanonicalHeader;
    return bytes * 8 / SampleRate / BitsPerSample / ChannelModeID;
}
