// kx_tagMPEGaudio.h: MPEG audio stream values from the first frame header, without decoding
#pragma once
#include "tags/kx_tagID3v1.h"
#include "tags/kx_tagID3v2.h"
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class QIODevice;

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

/// A Xing or VBRI header of a variable-bit-rate stream.
struct VBRData
{
    bool Found = false;
    QByteArray Marker; ///< "Xing" or "VBRI"
    int32_t FrameCount = 0;
    int32_t StreamBytes = 0;
    uint8_t Quality = 0;
    QByteArray VendorText; ///< 8 bytes as found, NULs included
};

class TMPEGaudio final
{
public:
    void Reset() { *this = TMPEGaudio(); }
    /// Never throws; false when the file cannot be read. True does not mean a frame was found
    /// (Frame.Found tells); without one everything is reset, the tags included.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);

    QString VersionName() const;
    QString LayerName() const;
    QString ChannelModeName() const;
    QString EmphasisName() const;
    uint16_t SampleRate() const; ///< Hz
    uint16_t BitRate() const; ///< kbit/s; the average of a VBR stream
    int32_t FrameCount() const;
    double Duration() const; ///< seconds
    uint8_t EncoderID() const;
    QString EncoderName() const;

    qint64 FileLength = 0;
    QByteArray TailVendor; ///< encoder mark near the end of a constant-bit-rate file
    VBRData VBR;
    MPEGFrame Frame;
    TID3v1 ID3v1;
    TID3v2 ID3v2;

    /// Bytes of each window read from the file; at most three windows are read.
    static constexpr qint64 kWindowSize = 3458;

private:
    void searchFrame(const QByteArray& Window);
    void searchTailVendor(const QByteArray& Window);
    uint16_t tableBitRate() const;
    uint16_t coefficient() const;
    uint16_t paddingSize() const;
    qint64 streamBytes() const;
};
