// kx_unit_MPEGFrames.h: MPEG audio frame headers: the test, the decoding and the tables (MPEG readers)
#pragma once
#include <array>
#include <cstdint>

/// The first frame header that was accepted, decoded.
struct MPEGFrame
{
    bool Found = false;
    int32_t Position = 0; ///< within the window in which it was found, not within the file
    uint16_t Size = 0; ///< the frame's length in bytes
    bool EmptySideInfo = false;
    std::array<uint8_t, 4> HeaderBytes {};
    uint8_t VersionID = 1; ///< 0 MPEG 2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    uint8_t LayerID = 0; ///< 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I
    uint8_t Protected = 0;
    uint16_t BitRateIndex = 0;
    uint16_t SampleRateIndex = 3;
    uint8_t PaddingBit = 0;
    uint8_t PrivateBit = 0;
    uint8_t ModeID = 4; ///< 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    uint8_t ModeExtension = 4;
    uint8_t CopyrightBit = 0;
    uint8_t OriginalBit = 0;
    uint8_t EmphasisID = 2;
};

enum : uint8_t { kMpeg25 = 0, kMpegReserved = 1, kMpeg2 = 2, kMpeg1 = 3 };
enum : uint8_t { kLayerReserved = 0, kLayer3 = 1, kLayer2 = 2, kLayer1 = 3 };

// kbit/s by [MPEG-1?][layer][index]; MPEG-2 and 2.5 share the lower-sampling-frequency rows.
inline constexpr uint16_t kBitRates[2][4][16] = {
    { { 0 }, { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 } },
    { { 0 }, { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 },
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },
        { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 } },
};
inline constexpr uint16_t kSampleRates[4][4]
    = { { 11025, 12000, 8000, 0 }, { 0, 0, 0, 0 }, { 22050, 24000, 16000, 0 }, { 44100, 48000, 32000, 0 } };

/// Frame sync, no reserved version, layer, sample rate or emphasis, no free-format bit rate.
inline bool isValidFrameHeader(const uint8_t* b)
{
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != kMpegReserved
        && ((b[1] >> 1) & 3) != kLayerReserved && (b[2] & 0xF0) != 0xF0 && (b[2] & 0xF0) != 0 && (b[2] & 0x0C) != 0x0C
        && (b[3] & 3) != 2;
}

inline MPEGFrame decodeFrameHeader(const uint8_t* b)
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

inline uint16_t bitRateOf(const MPEGFrame& f)
{
    return kBitRates[f.VersionID == kMpeg1 ? 1 : 0][f.LayerID][f.BitRateIndex & 15];
}
inline uint16_t sampleRateOf(const MPEGFrame& f)
{
    return kSampleRates[f.VersionID & 3][f.SampleRateIndex & 3];
}
// Bytes per frame per unit of bit rate over sample rate; times 8 it is the samples per frame.
// Layers I and II have the same frame in every version (384 and 1152 samples); only Layer III
// halves it at the lower sample rates.
inline uint16_t coefficientOf(const MPEGFrame& f)
{
    if (f.LayerID == kLayer1)
        return 48;
    if (f.LayerID == kLayer2 || f.VersionID == kMpeg1)
        return 144;
    return 72;
}
inline uint16_t paddingOf(const MPEGFrame& f)
{
    return f.PaddingBit == 0 ? 0 : (f.LayerID == kLayer1 ? 4 : 1);
}
inline uint16_t frameLength(const MPEGFrame& f)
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
// Where a Xing, Info or VBRI header starts, counted from the frame header: after the side
// information of a Layer III frame.
inline int vbrHeaderOffset(const MPEGFrame& f)
{
    if (f.VersionID == kMpeg1)
        return f.ModeID == 3 ? 21 : 36;
    return f.ModeID == 3 ? 13 : 21;
}
