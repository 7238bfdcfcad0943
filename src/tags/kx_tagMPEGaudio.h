// kx_tagMPEGaudio.h: MPEG audio stream values from the first frame header, without decoding
#pragma once
#include "tags/kx_tagID3v1.h"
#include "tags/kx_tagID3v2.h"
#include "tags/kx_unit_MPEGFrames.h"
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class QIODevice;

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
