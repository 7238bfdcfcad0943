// kx_tagMPEGaudio.cpp: MPEG audio stream values from the first frame header
#include "tags/kx_tagMPEGaudio.h"
#include "base/kx_unit_ByteReader.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

enum : uint8_t { kMpeg25 = 0, kMpegReserved = 1, kMpeg2 = 2, kMpeg1 = 3 };
enum : uint8_t { kLayerReserved = 0, kLayer3 = 1, kLayer2 = 2, kLayer1 = 3 };

// kbit/s by [MPEG-1?][layer][index]; MPEG-2 and 2.5 share the lower-sampling-frequency rows.
constexpr uint16_t kBitRates[2][4][16] = {
    { { 0 }, { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 } },
    { { 0 }, { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 },
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },
        { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 } },
};
constexpr uint16_t kSampleRates[4][4]
    = { { 11025, 12000, 8000, 0 }, { 0, 0, 0, 0 }, { 22050, 24000, 16000, 0 }, { 44100, 48000, 32000, 0 } };

const char* const kVersionNames[] = { "MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1" };
const char* const kLayerNames[] = { "Layer ?", "Layer III", "Layer II", "Layer I" };
const char* const kModeNames[] = { "Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown" };
const char* const kEmphasisNames[] = { "None", "50/15 ms", "Unknown", "CCIT J.17" };
const char* const kEncoderNames[] = { "Unknown", "Xing", "FhG", "LAME", "Blade", "GoGo", "Shine" };

enum : uint8_t { kUnknown = 0, kXing = 1, kFhG = 2, kLame = 3, kBlade = 4, kGoGo = 5, kShine = 6 };

bool isValidHeader(const uint8_t* b)
{
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != kMpegReserved
        && ((b[1] >> 1) & 3) != kLayerReserved && (b[2] & 0xF0) != 0xF0 && (b[2] & 0xF0) != 0 && (b[2] & 0x0C) != 0x0C
        && (b[3] & 3) != 2;
}

MPEGFrame decode(const uint8_t* b)
{
    MPEGFrame f;
    f.HeaderBytes = { b[0], b[1], b[2], b[3] };
    f.VersionID = (b[1] >> 3) & 3;
    f.LayerID = (b[1] >> 1) & 3;
    f.Protected = (b[1] & 1) == 0 ? 1 : 0;
    f.BitRateIndex = b[2] >> 4;
    f.SampleRateIndex = (b[2] >> 2) & 3;
    f.PaddingBit = (b[2] >> 1) & 1;
    f.PrivateBit = b[2] & 1;
    f.ModeID = b[3] >> 6;
    f.ModeExtension = (b[3] >> 4) & 3;
    f.CopyrightBit = (b[3] >> 3) & 1;
    f.OriginalBit = (b[3] >> 2) & 1;
    f.EmphasisID = b[3] & 3;
    return f;
}

uint16_t bitRateOf(const MPEGFrame& f)
{
    return kBitRates[f.VersionID == kMpeg1 ? 1 : 0][f.LayerID][f.BitRateIndex & 15];
}
uint16_t sampleRateOf(const MPEGFrame& f)
{
    return kSampleRates[f.VersionID & 3][f.SampleRateIndex & 3];
}
// Bytes per frame per unit of bit rate over sample rate; times 8 it is the samples per frame.
// Layers I and II have the same frame in every version (384 and 1152 samples); only Layer III
// halves it at the lower sample rates.
uint16_t coefficientOf(const MPEGFrame& f)
{
    if (f.LayerID == kLayer1)
        return 48;
    if (f.LayerID == kLayer2 || f.VersionID == kMpeg1)
        return 144;
    return 72;
}
uint16_t paddingOf(const MPEGFrame& f)
{
    return f.PaddingBit == 0 ? 0 : (f.LayerID == kLayer1 ? 4 : 1);
}
uint16_t frameLength(const MPEGFrame& f)
{
    const uint16_t rate = sampleRateOf(f);
    if (rate == 0)
        return 0;
    const uint32_t bitsPerSecond = uint32_t(bitRateOf(f)) * 1000;
    // Layer I frames are counted in 4-byte slots, so the length is a multiple of 4.
    if (f.LayerID == kLayer1)
        return uint16_t(12 * bitsPerSecond / rate * 4 + paddingOf(f));
    return uint16_t(coefficientOf(f) * bitsPerSecond / rate + paddingOf(f));
}
int vbrHeaderOffset(const MPEGFrame& f)
{
    if (f.VersionID == kMpeg1)
        return f.ModeID == 3 ? 21 : 36;
    return f.ModeID == 3 ? 13 : 21;
}

VBRData readVBRHeader(const QByteArray& Window, qsizetype At)
{
    VBRData v;
    const QByteArray marker = Window.mid(At, 4);
    if (marker == "Xing") {
        v.Found = true;
        v.Marker = marker;
        v.FrameCount = int32_t(PeekU32BE(Window, At + 8));
        v.StreamBytes = int32_t(PeekU32BE(Window, At + 12));
        v.Quality = uint8_t(Window.at(At + 119));
        v.VendorText = Window.mid(At + 120, 8);
    } else if (marker == "VBRI") {
        v.Found = true;
        v.Marker = marker;
        v.Quality = uint8_t(Window.at(At + 9));
        v.StreamBytes = int32_t(PeekU32BE(Window, At + 10));
        v.FrameCount = int32_t(PeekU32BE(Window, At + 14));
    }
    return v;
}

// Windows always count kWindowSize bytes; what the file did not deliver reads as zero.
QByteArray readWindow(QIODevice& Device, qint64 Offset, qsizetype& Delivered)
{
    QByteArray w = ReadAt(Device, Offset, TMPEGaudio::kWindowSize);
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
    for (qsizetype p = 0; p < kWindowSize / 2 + 1; ++p) {
        if (!isValidHeader(w + p))
            continue;
        MPEGFrame f = decode(w + p);
        f.Size = frameLength(f);
        const qsizetype next = p + f.Size;
        if (next + 4 > kWindowSize || !isValidHeader(w + next))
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
        if (!Frame.Found && delivered == kWindowSize)
            searchFrame(readWindow(Device, (FileLength - ID3v2.Size) / 2, delivered));
        if (Frame.Found && !VBR.Found) {
            // A file shorter than the tail window is searched as far as it goes.
            const qint64 end = FileLength - (ID3v1.Exists ? kID3v1Size : 0);
            const qint64 begin = std::max<qint64>(0, end - kWindowSize);
            const QByteArray tail = ReadAt(Device, begin, end - begin);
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
        const double bytesPerFrame = double(VBR.StreamBytes) / VBR.FrameCount - paddingSize();
        const double rate = std::nearbyint(bytesPerFrame * SampleRate() / coefficient() / 1000.0);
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
    return int32_t(std::min<qint64>(streamBytes() / Frame.Size, std::numeric_limits<int32_t>::max()));
}

double TMPEGaudio::Duration() const
{
    if (!Frame.Found || SampleRate() == 0)
        return 0;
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
        if (VBR.Marker == "VBRI")
            id = kFhG;
        return id;
    }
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
    if (id == kLame && vendor.size() >= 8 && digit(4) && vendor[5] == '.' && digit(6) && digit(7))
        return QStringLiteral("LAME ") + QString::fromLatin1(vendor.mid(4, 4));
    return QString::fromLatin1(kEncoderNames[id]);
}
