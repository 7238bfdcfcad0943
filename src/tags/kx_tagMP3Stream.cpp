// kx_tagMP3Stream.cpp: MP3 stream values from the frames
#include "tags/kx_tagMP3Stream.h"
#include "base/kx_unit_ByteReader.h"
#include "tags/kx_tagID3v1.h"
#include "tags/kx_unit_MPEGFrames.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>
#include <cmath>

namespace {

// The first frame is looked for this far after the ID3v2 tag (encoders put padding or junk
// there, rarely more than a few kilobytes).
constexpr qint64 kSearchBytes = 64 * 1024;
constexpr qint64 kID3v2HeaderSize = 10;
constexpr qint64 kAPEFooterSize = 32;

// The full size of an ID3v2 tag at the start (header, body, footer), 0 without one.
qint64 id3v2Size(QIODevice& Device)
{
    const QByteArray h = ReadAt(Device, 0, kID3v2HeaderSize);
    if (h.size() < kID3v2HeaderSize || !h.startsWith("ID3"))
        return 0;
    qint64 body = 0;
    for (int i = 6; i < 10; ++i)
        body = (body << 7) | (uint8_t(h[i]) & 0x7F);
    const bool footer = (uint8_t(h[5]) & 0x10) != 0;
    return kID3v2HeaderSize + body + (footer ? kID3v2HeaderSize : 0);
}

// Bytes of ID3v1 and APE tags at the end of the file, which carry no audio.
qint64 tailTagBytes(QIODevice& Device, qint64 FileSize)
{
    qint64 tail = 0;
    if (FileSize >= kID3v1Size && ReadAt(Device, FileSize - kID3v1Size, 3) == "TAG")
        tail = kID3v1Size;
    const qint64 footerAt = FileSize - tail - kAPEFooterSize;
    if (footerAt >= 0) {
        const QByteArray footer = ReadAt(Device, footerAt, kAPEFooterSize);
        if (footer.size() == kAPEFooterSize && footer.startsWith("APETAGEX")) {
            // The size counts the items and the footer; a header, when flagged, comes on top.
            const qint64 size = PeekU32LE(footer, 12);
            const bool header = (PeekU32LE(footer, 20) & 0x80000000u) != 0;
            tail += size + (header ? kAPEFooterSize : 0);
        }
    }
    return std::min(tail, FileSize);
}

struct TFrameAt
{
    MPEGFrame Frame;
    qsizetype Offset = -1; // in the buffer
};

// A header whose frame is followed by another header of the same stream, or by the end of the file.
TFrameAt findFrame(const QByteArray& Buffer, bool BufferReachesEnd)
{
    const auto* b = reinterpret_cast<const uint8_t*>(Buffer.constData());
    for (qsizetype p = 0; p + 4 <= Buffer.size(); ++p) {
        if (!isValidFrameHeader(b + p))
            continue;
        const MPEGFrame f = decodeFrameHeader(b + p);
        const qsizetype next = p + frameLength(f);
        if (next + 4 <= Buffer.size()) {
            const MPEGFrame g = isValidFrameHeader(b + next) ? decodeFrameHeader(b + next) : MPEGFrame();
            if (g.VersionID == f.VersionID && g.LayerID == f.LayerID && g.SampleRateIndex == f.SampleRateIndex)
                return { f, p };
        } else if (BufferReachesEnd && next == Buffer.size()) {
            return { f, p };
        }
    }
    return {};
}

} // namespace

bool TMP3Stream::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& Device) { return Read(Device); });
}

bool TMP3Stream::Read(QIODevice& Device)
{
    Reset();
    const qint64 fileSize = Device.size();
    const qint64 start = id3v2Size(Device);
    if (start >= fileSize)
        return false;
    const QByteArray buffer = ReadAt(Device, start, kSearchBytes);
    const TFrameAt at = findFrame(buffer, start + buffer.size() == fileSize);
    if (at.Offset < 0)
        return false;
    const MPEGFrame& f = at.Frame;
    SampleRate = sampleRateOf(f);
    Channels = f.ModeID == 3 ? 1 : 2;
    const double samplesPerFrame = coefficientOf(f) * 8.0;
    const qint64 audioBytes = fileSize - tailTagBytes(Device, fileSize) - start - at.Offset;

    TByteReader in(buffer);
    in.Seek(at.Offset + vbrHeaderOffset(f));
    const QByteArray marker = in.Bytes(4);
    uint32_t frames = 0;
    uint32_t streamBytes = 0;
    double paddingSamples = 0;
    if (marker == "Xing" || marker == "Info") {
        const uint32_t flags = in.U32BE();
        if (flags & 1)
            frames = in.U32BE();
        if (flags & 2)
            streamBytes = in.U32BE();
        if (flags & 4)
            in.Skip(100); // seek table
        if (in.Failed())
            frames = streamBytes = 0;
        if (flags & 8)
            in.Skip(4); // quality
        // A LAME tag follows: 9 bytes of encoder name, then at 21 the encoder delay and padding
        // in two 12-bit numbers, which are samples that the frames carry but the music does not.
        const QByteArray lame = in.Bytes(24);
        if (!in.Failed() && (lame.startsWith("LAME") || lame.startsWith("Lavf") || lame.startsWith("Lavc"))) {
            const uint32_t delays = (uint32_t(uint8_t(lame[21])) << 16) | (uint8_t(lame[22]) << 8) | uint8_t(lame[23]);
            paddingSamples = double(delays >> 12) + double(delays & 0xFFF);
        }
        VariableBitRate = marker == "Xing";
    } else {
        in.Seek(at.Offset + 36); // VBRI sits after 32 bytes of side information in every version
        if (in.Bytes(4) == "VBRI") {
            in.Skip(6); // version, delay, quality
            streamBytes = in.U32BE();
            frames = in.U32BE();
            VariableBitRate = !in.Failed();
            if (in.Failed())
                frames = streamBytes = 0;
        }
    }

    if (frames > 0 && SampleRate > 0) {
        const double samples = std::max(0.0, frames * samplesPerFrame - paddingSamples);
        Duration = samples / SampleRate;
        // An Info header marks a constant stream, whose frames all carry the rate of the frame
        // after it (the header's own frame may be larger, to hold the header at low rates).
        const double bytes = streamBytes > 0 ? double(streamBytes) : double(audioBytes);
        const qsizetype next = at.Offset + frameLength(f);
        if (!VariableBitRate && next + 4 <= buffer.size())
            BitRate = bitRateOf(decodeFrameHeader(reinterpret_cast<const uint8_t*>(buffer.constData()) + next));
        else if (!VariableBitRate)
            BitRate = bitRateOf(f);
        else if (Duration > 0)
            BitRate = uint32_t(std::lround(bytes * 8 / Duration / 1000));
    } else {
        VariableBitRate = false;
        BitRate = bitRateOf(f);
        Duration = BitRate > 0 && audioBytes > 0 ? audioBytes * 8.0 / (BitRate * 1000.0) : 0.0;
    }
    return true;
}
