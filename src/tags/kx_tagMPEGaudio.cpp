// kx_tagMPEGaudio.cpp: MPEG audio stream values from the first frame header
#include "tags/kx_tagMPEGaudio.h"
#include "base/kx_unit_ByteReader.h"
#include "tags/kx_unit_MPEGFrames.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Each name table is indexed directly by the matching field of the frame header, so the order of
// the entries is fixed: VersionID 3 reads "MPEG 1" and LayerID 1 reads "Layer III".
const char* const kVersionNames[] = { "MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1" };
const char* const kLayerNames[] = { "Layer ?", "Layer III", "Layer II", "Layer I" };
const char* const kModeNames[] = { "Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown" };
const char* const kEmphasisNames[] = { "None", "50/15 ms", "Unknown", "CCIT J.17" };
const char* const kEncoderNames[] = { "Unknown", "Xing", "FhG", "LAME", "Blade", "GoGo", "Shine" };

// These values index kEncoderNames, so both lists must change together.
enum : uint8_t { kUnknown = 0, kXing = 1, kFhG = 2, kLame = 3, kBlade = 4, kGoGo = 5, kShine = 6 };

// At is the marker's place in the window, and the caller keeps At + 127 inside it. An "Info"
// marker is not accepted, so such a stream keeps Found false and goes through the
// constant-bit-rate paths.
VBRData readVBRHeader(const QByteArray& Window, qsizetype At)
{
    VBRData v;
    const QByteArray marker = Window.mid(At, 4);
    if (marker == "Xing") {
        v.Found = true;
        v.Marker = marker;
        v.FrameCount = int32_t(PeekU32BE(Window, At + 8));
        v.StreamBytes = int32_t(PeekU32BE(Window, At + 12));
        // A 100-byte seek table fills 16 to 115; the big-endian quality follows at 116, so its low
        // byte is at 119, and the vendor text starts at 120.
        v.Quality = uint8_t(Window.at(At + 119));
        v.VendorText = Window.mid(At + 120, 8);
    } else if (marker == "VBRI") {
        v.Found = true;
        v.Marker = marker;
        v.Quality = uint8_t(Window.at(At + 9));
        // VBRI stores the byte count before the frame count, the reverse of Xing.
        v.StreamBytes = int32_t(PeekU32BE(Window, At + 10));
        v.FrameCount = int32_t(PeekU32BE(Window, At + 14));
    }
    return v;
}

// Windows always count kWindowSize bytes; what the file did not deliver reads as zero.
QByteArray readWindow(QIODevice& Device, qint64 Offset, qsizetype& Delivered)
{
    QByteArray w = ReadAt(Device, Offset, TMPEGaudio::kWindowSize);
    // Taken before the padding, since afterwards a short read can no longer be told from a full
    // one.
    Delivered = w.size();
    w.resize(TMPEGaudio::kWindowSize, '\0');
    return w;
}

} // namespace

void TMPEGaudio::searchFrame(const QByteArray& Window)
{
    Frame = MPEGFrame();
    const auto* w = reinterpret_cast<const uint8_t*>(Window.constData());
    // The VBR header's last byte lies at most 36 + 127 bytes into the frame, so reading it
    // stays inside the window; the next header is checked against the window's end.
    static_assert(kWindowSize / 2 + 36 + 128 <= kWindowSize);
    // The last start tried is 1729, half of the 3458-byte window, which leaves room behind it for
    // the VBR header and the next frame.
    for (qsizetype p = 0; p < kWindowSize / 2 + 1; ++p) {
        if (!isValidFrameHeader(w + p))
            continue;
        MPEGFrame f = decodeFrameHeader(w + p);
        f.Size = frameLength(f);
        const qsizetype next = p + f.Size;
        // A chance bit pattern can pass for a header, so a candidate counts only when another
        // valid header starts where it ends: a 417-byte frame at 0 needs one at 417.
        if (next + 4 > kWindowSize || !isValidFrameHeader(w + next))
            continue;
        f.Found = true;
        f.Position = int32_t(p);
        f.EmptySideInfo = std::all_of(w + p + 4, w + p + 10, [](uint8_t b) { return b == 0; });
        Frame = f;
        VBR = readVBRHeader(Window, p + vbrHeaderOffset(f));
        return;
    }
}

void TMPEGaudio::searchTailVendor(const QByteArray& Window)
{
    // Starts 8 bytes before the end so that a full "LAME" mark with its version fits, then steps
    // backwards for up to two frame lengths; the mark nearest the end wins. With fewer than 8
    // bytes the loop never runs.
    const qsizetype base = Window.size() - 8;
    for (qsizetype i = 0; i <= 2 * qsizetype(Frame.Size) && base - i >= 0; ++i) {
        const QByteArray mark = Window.mid(base - i, 4);
        if (mark == "LAME") {
            TailVendor = Window.mid(base - i, 8);
            return;
        }
        if (mark == "GOGO") {
            TailVendor = mark;
            return;
        }
    }
}

bool TMPEGaudio::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& d) { return Read(d); });
}

bool TMPEGaudio::Read(QIODevice& Device)
{
    Reset();
    bool ok = ID3v1.Read(Device) && ID3v2.Read(Device);
    if (ok) {
        FileLength = Device.size();
        qsizetype delivered = 0;
        searchFrame(readWindow(Device, ID3v2.Size, delivered));
        // A short first window already reached the end of the file, so a second probe is made only
        // after a full one.
        if (!Frame.Found && delivered == kWindowSize)
            searchFrame(readWindow(Device, (FileLength - ID3v2.Size) / 2, delivered));
        if (Frame.Found && !VBR.Found) {
            // A file shorter than the tail window is searched as far as it goes.
            const qint64 end = FileLength - (ID3v1.Exists ? kID3v1Size : 0);
            const qint64 begin = std::max<qint64>(0, end - kWindowSize);
            const QByteArray tail = ReadAt(Device, begin, end - begin);
            // A short read here makes the result false although the frame found earlier is kept.
            ok = tail.size() == end - begin;
            searchTailVendor(tail);
        }
    }
    if (!Frame.Found)
        Reset();
    return ok;
}

QString TMPEGaudio::VersionName() const
{
    return QString::fromLatin1(kVersionNames[Frame.VersionID & 3]);
}
QString TMPEGaudio::LayerName() const
{
    return QString::fromLatin1(kLayerNames[Frame.LayerID & 3]);
}
QString TMPEGaudio::ChannelModeName() const
{
    return QString::fromLatin1(kModeNames[std::min<uint8_t>(Frame.ModeID, 4)]);
}
QString TMPEGaudio::EmphasisName() const
{
    return QString::fromLatin1(kEmphasisNames[Frame.EmphasisID & 3]);
}
uint16_t TMPEGaudio::SampleRate() const
{
    return sampleRateOf(Frame);
}
uint16_t TMPEGaudio::tableBitRate() const
{
    return bitRateOf(Frame);
}
uint16_t TMPEGaudio::coefficient() const
{
    return coefficientOf(Frame);
}
uint16_t TMPEGaudio::paddingSize() const
{
    return paddingOf(Frame);
}

// The stream's bytes as the formulas count them: the ID3v1 block is not taken off.
qint64 TMPEGaudio::streamBytes() const
{
    return FileLength - ID3v2.Size - Frame.Position;
}

uint16_t TMPEGaudio::BitRate() const
{
    if (VBR.Found && VBR.FrameCount >= 1 && SampleRate() > 0) {
        // Turns the frame length formula around: 418000 bytes in 1000 frames without padding, at
        // 44100 Hz and coefficient 144, give 418 * 44100 / 144 / 1000 = 128.01, so 128.
        const double bytesPerFrame = double(VBR.StreamBytes) / VBR.FrameCount - paddingSize();
        const double rate = std::nearbyint(bytesPerFrame * SampleRate() / coefficient() / 1000.0);
        // Clamped before the cast because converting an out-of-range double is undefined; a byte
        // count that turned negative as int32_t ends up as 0.
        return uint16_t(std::clamp(rate, 0.0, double(std::numeric_limits<uint16_t>::max())));
    }
    return tableBitRate();
}

int32_t TMPEGaudio::FrameCount() const
{
    if (!Frame.Found)
        return 0;
    if (VBR.Found)
        return VBR.FrameCount;
    if (Frame.Size == 0)
        return 0;
    // An estimate that takes every frame to be as long as the first; the limit is applied in 64
    // bits, before narrowing.
    return int32_t(std::min<qint64>(streamBytes() / Frame.Size, std::numeric_limits<int32_t>::max()));
}

double TMPEGaudio::Duration() const
{
    if (!Frame.Found || SampleRate() == 0)
        return 0;
    // Coefficient times 8 is the samples per frame: 144 gives 1152, so 1000 frames at 44100 Hz
    // last about 26.12 s. A header without a positive count falls through to the table rate.
    if (VBR.Found && VBR.FrameCount > 0)
        return double(coefficient()) * VBR.FrameCount * 8 / SampleRate();
    const uint16_t rate = tableBitRate();
    return rate == 0 ? 0 : double(streamBytes()) * 8 / rate / 1000;
}

uint8_t TMPEGaudio::EncoderID() const
{
    if (!Frame.Found)
        return kUnknown;
    if (VBR.Found) {
        const QByteArray vendor = VBR.VendorText.left(4);
        uint8_t id = kUnknown;
        if (vendor == "LAME")
            id = kLame;
        else if (vendor == "GOGO" || vendor == "MPGE")
            id = kGoGo;
        else if (VBR.Marker == "Xing")
            id = kXing;
        // Comes last so that a VBRI marker overrides whatever the vendor text gave.
        if (VBR.Marker == "VBRI")
            id = kFhG;
        return id;
    }
    // Without a VBR header the encoder is guessed from header bits. Later tests overwrite earlier
    // ones, so their order is their precedence: an original, protected plain stereo frame at 128
    // kbit/s becomes LAME, then Blade, and a LAME mark in the tail makes it LAME again.
    uint8_t id = kFhG;
    if (Frame.OriginalBit && Frame.Protected)
        id = kLame;
    if (tableBitRate() <= 160 && Frame.ModeID == 0)
        id = kBlade;
    if (Frame.CopyrightBit && Frame.OriginalBit && !Frame.Protected)
        id = kXing;
    if (Frame.EmptySideInfo && Frame.OriginalBit)
        id = kXing;
    if (Frame.ModeID == 2 && Frame.Protected)
        id = kShine;
    if (TailVendor.startsWith("LAME"))
        id = kLame;
    if (TailVendor.startsWith("GOGO"))
        id = kGoGo;
    return id;
}

QString TMPEGaudio::EncoderName() const
{
    const uint8_t id = EncoderID();
    const QByteArray vendor = TailVendor.isEmpty() ? VBR.VendorText : TailVendor;
    const auto digit = [&vendor](int i) { return vendor[i] >= '0' && vendor[i] <= '9'; };
    // LAME may have been guessed from bits alone with no vendor text, so the size is tested before
    // indexing. "LAME3.97" gives "LAME 3.97"; text without that digit pattern gives the plain
    // table name.
    if (id == kLame && vendor.size() >= 8 && digit(4) && vendor[5] == '.' && digit(6) && digit(7))
        return QStringLiteral("LAME ") + QString::fromLatin1(vendor.mid(4, 4));
    return QString::fromLatin1(kEncoderNames[id]);
}
