// kx_tagAACfile.cpp: AAC reader
#include "tags/kx_tagAACfile.h"
#include "base/kx_unit_ByteReader.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>
#include <cmath>

namespace {

enum : uint8_t { kUnknownHeader = 0, kADIF = 1, kADTS = 2 };
enum : uint8_t { kMPEG2 = 1, kMPEG4 = 2 };
enum : uint8_t { kCBR = 1, kVBR = 2 };

constexpr int32_t kSampleRates[16]
    = { 96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 0, 0, 0, 0 };
// Enough bytes for every ADIF field read, even behind a copyright identifier.
constexpr qint64 kADIFBytes = 32;
// An ADTS frame header without its checksum; no frame can be shorter.
constexpr qint64 kADTSHeaderSize = 7;
// Enough bytes for every ADTS field read (a 32-bit window from the last field's byte).
constexpr qint64 kADTSBytes = 9;

// The n bits from bit position p of a buffer (bit 0 the top bit of byte 0); bytes past the
// end of the buffer read as zero.
uint32_t bits(const QByteArray& Data, int64_t Pos, int Count)
{
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k) {
        const qsizetype at = qsizetype(Pos / 8) + k;
        word = (word << 8) | (at < Data.size() ? uint8_t(Data[at]) : 0);
    }
    return (word << (Pos % 8)) >> (32 - Count);
}

} // namespace

bool TAACfile::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& Device) { return Read(Device); });
}

bool TAACfile::Read(QIODevice& Device)
{
    Reset();
    if (!ID3v2.Read(Device) || !ID3v1.Read(Device) || !APEtag.Read(Device))
        return false;
    FileSize = Device.size();
    const QByteArray head = ReadAt(Device, ID3v2.Size, 4);
    if (head.size() < 4)
        return false;
    if (head == "ADIF") {
        HeaderTypeID = kADIF;
        readADIF(Device);
    } else if (uint8_t(head[0]) == 0xFF) {
        HeaderTypeID = kADTS;
        readADTS(Device);
    }
    return true;
}

void TAACfile::readADIF(QIODevice& Device)
{
    const QByteArray h = ReadAt(Device, ID3v2.Size, kADIFBytes);
    int64_t p = bits(h, 32, 1) ? 107 : 35; // a 72-bit copyright identifier may follow the flag
    BitRateTypeID = bits(h, p, 1) ? kVBR : kCBR;
    BitRate = int32_t(bits(h, p + 1, 23));
    p += BitRateTypeID == kCBR ? 52 : 32; // a constant rate stream also gives its buffer fullness
    MPEGVersionID = kMPEG4;
    ProfileID = uint8_t(bits(h, p, 2) + 1);
    SampleRate = kSampleRates[bits(h, p + 2, 4)];
    Channels = uint8_t(bits(h, p + 6, 4) + bits(h, p + 10, 4) + bits(h, p + 14, 4) + bits(h, p + 18, 2));
}

// Constant bit rate streams are judged by their first frame; variable ones by a walk over
// every frame header (7 bytes each), which is why the walk reads headers only.
void TAACfile::readADTS(QIODevice& Device)
{
    qint64 walked = 0;
    qint64 looked = 0;
    while (true) {
        const QByteArray h = ReadAt(Device, ID3v2.Size + walked, kADTSBytes);
        ++looked;
        if (bits(h, 0, 12) != 0xFFF)
            break;
        MPEGVersionID = bits(h, 12, 1) ? kMPEG2 : kMPEG4;
        ProfileID = uint8_t(bits(h, 16, 2) + 1);
        SampleRate = kSampleRates[bits(h, 18, 4)];
        Channels = uint8_t(bits(h, 23, 3));
        // The frame length follows the same fields in both versions; the two-bit emphasis
        // field that once preceded it in MPEG-4 headers is gone from the standard and from
        // every encoder in use.
        const qint64 frameLength = bits(h, 30, 13);
        BitRateTypeID = bits(h, 43, 11) == 0x7FF ? kVBR : kCBR;
        // A frame shorter than its own header cannot be real; walking on by a byte or two
        // would read the same bytes again as new frames.
        if (frameLength < kADTSHeaderSize)
            break;
        walked += frameLength;
        if (BitRateTypeID == kCBR || ID3v2.Size + walked >= FileSize)
            break;
    }
    BitRate = int32_t(std::nearbyint(double(SampleRate) * walked * 8 / 1024 / looked));
}

double TAACfile::Duration() const
{
    return BitRate > 0 ? double(FileSize - ID3v2.Size) * 8 / BitRate : 0.0;
}

QString TAACfile::MPEGVersionName() const
{
    static const char* const names[] = { "Unknown", "MPEG-2", "MPEG-4" };
    return QString::fromLatin1(names[MPEGVersionID < 3 ? MPEGVersionID : 0]);
}

QString TAACfile::ProfileName() const
{
    static const char* const names[] = { "Unknown", "AAC Main", "AAC LC", "AAC SSR", "AAC LTP" };
    return QString::fromLatin1(names[ProfileID < 5 ? ProfileID : 0]);
}

QString TAACfile::BitRateTypeName() const
{
    static const char* const names[] = { "Unknown", "CBR", "VBR" };
    return QString::fromLatin1(names[BitRateTypeID < 3 ? BitRateTypeID : 0]);
}
