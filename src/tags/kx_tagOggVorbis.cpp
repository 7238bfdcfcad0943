// kx_tagOggVorbis.cpp: Ogg Vorbis reader
#include "tags/kx_tagOggVorbis.h"
#include "base/kx_unit_ByteReader.h"
#include "tags/kx_unit_DeviceReader.h"
#include "tags/kx_unit_OggPages.h"
#include "tags/kx_unit_TagIO.h"
#include "tags/kx_unit_VorbisComments.h"
#include <QIODevice>
#include <cmath>
#include <optional>

namespace {

// The identification packet directly follows a first page with a single segment.
constexpr qint64 kIdHeaderOffset = 28;
constexpr qint64 kIdHeaderSize = 30;
// The last page start is searched in 50 overlapping windows of 250 bytes from the end.
constexpr int kSampleWindows = 50;
constexpr qint64 kWindowStep = 240;
constexpr qint64 kWindowSize = 250;

const QByteArrayView kIdMagic("\x01vorbis", 7);
const QByteArrayView kCommentMagic("\x03vorbis", 7);

// The comment header found by its marker among the first bytes, read on through the file.
void readFileComments(QIODevice& Device, TVorbisComments& Raw)
{
    const QByteArray head = ReadAt(Device, 0, 250);
    const qsizetype marker = head.indexOf(kCommentMagic);
    if (marker < 0 || marker > 243)
        return;
    TDeviceReader in(Device);
    in.Seek(marker + kCommentMagic.size());
    ReadVorbisComments(in, Raw);
}

} // namespace

bool TOggVorbis::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& Device) { return Read(Device); });
}

bool TOggVorbis::Read(QIODevice& Device)
{
    Reset();
    FileSize = Device.size();
    QByteArray id = ReadAt(Device, kIdHeaderOffset, kIdHeaderSize);
    if (id.size() < kIdHeaderSize)
        return false;
    TVorbisComments raw;
    std::optional<uint32_t> serial; // none: any page counts
    if (id.startsWith(kIdMagic)) {
        // The usual file: one stream whose headers start the file.
        if (uint32_t first = 0; OggPageSerial(Device, 0, first))
            serial = first;
        readFileComments(Device, raw);
    } else {
        // Several logical streams: the Vorbis one is known by its serial number.
        const TOggStream stream = ReadOggStreamStart(Device, kIdMagic, 2);
        if (!stream.Found || stream.Packets.isEmpty() || stream.Packets[0].size() < kIdHeaderSize)
            return true;
        serial = stream.Serial;
        id = stream.Packets[0];
        if (stream.Packets.size() > 1 && stream.Packets[1].startsWith(kCommentMagic)) {
            TByteReader in(stream.Packets[1]);
            in.Seek(kCommentMagic.size());
            ReadVorbisComments(in, raw);
        }
    }

    Valid = true;
    const uint8_t channels = static_cast<uint8_t>(id[11]);
    ChannelModeID = (channels == 1 || channels == 2) ? channels : 0;
    const uint32_t sampleRate = PeekU32LE(id, 12);
    SampleRate = (sampleRate >= 8000 && sampleRate <= 48000) ? static_cast<uint16_t>(sampleRate) : 0;
    const uint32_t nominal = PeekU32LE(id, 20) / 1000;
    NominalBitRate = (nominal >= 16 && nominal <= 350) ? static_cast<uint16_t>(nominal) : 0;
    TakeVorbisComments(raw, *this);
    findSamples(Device, serial);
    return true;
}

// The granule position of a late page of the Vorbis stream: pages of other streams are passed by.
void TOggVorbis::findSamples(QIODevice& Device, std::optional<uint32_t> Serial)
{
    for (int i = 1; i <= kSampleWindows; ++i) {
        const qint64 start = FileSize - (kWindowStep * i + 10);
        if (start < 0)
            return;
        const QByteArray window = ReadAt(Device, start, kWindowSize);
        if (window.size() < kWindowSize)
            return;
        for (qsizetype page = window.indexOf("OggS"); page >= 0 && page + 10 <= kWindowSize;
             page = window.indexOf("OggS", page + 1)) {
            uint32_t serial = 0;
            if (!Serial || (OggPageSerial(Device, start + page, serial) && serial == *Serial)) {
                Samples = PeekU32LE(window, page + 6);
                return;
            }
        }
    }
}

QString TOggVorbis::ChannelModeName() const
{
    return MonoStereoName(ChannelModeID);
}

double TOggVorbis::Duration() const
{
    if (Samples > 0)
        return SampleRate > 0 ? double(Samples) / SampleRate : 0.0;
    if (NominalBitRate > 0 && ChannelModeID > 0)
        return double(FileSize) / NominalBitRate / ChannelModeID / 125 * 2;
    return 0.0;
}

uint16_t TOggVorbis::BitRate() const
{
    const double duration = Duration();
    if (duration <= 0)
        return 0;
    // Halves go to the even neighbour (the default rounding mode).
    const double rate = std::nearbyint(double(FileSize) / duration / 125);
    return static_cast<uint16_t>(std::min(rate, 65535.0));
}
