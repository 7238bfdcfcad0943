// kx_tagOptimFROG.h: OptimFROG reader (the 23-byte stream header)
#pragma once
#include "tags/kx_tagAPEtag.h"
#include "tags/kx_tagID3v1.h"
#include "tags/kx_tagID3v2.h"
#include <QString>
#include <cstdint>

class QIODevice;

class TOptimFrog final
{
public:
    TOptimFrog() = default;

    // Never throws. True when the stream header starts with "OFR "; false otherwise or when
    // the header cannot be read.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);
    void Reset() { *this = TOptimFrog(); }

    QString EncoderVersion() const; // such as 4.500, with the locale's decimal separator
    int8_t Bits() const; // bits per sample, negative for floating-point samples
    QString ChannelModeName() const;
    int64_t Samples() const; // sample frames
    double Duration() const;
    int32_t SampleRate() const { return int32_t(m_sampleRate); }

    qint64 FileLength = 0;
    TID3v1 ID3v1;
    TID3v2 ID3v2;
    TAPEtag APEtag;

private:
    uint32_t m_length = 0; // low half of the sample count, all channels
    uint16_t m_highLength = 0;
    uint8_t m_sampleType = 0;
    uint8_t m_channelMode = 0;
    uint32_t m_sampleRate = 0;
    uint16_t m_encoderID = 0;
};
