// kx_tagAACfile.h: AAC reader (ADIF header or ADTS frame headers)
#pragma once
#include "tags/kx_tagAPEtag.h"
#include "tags/kx_tagID3v1.h"
#include "tags/kx_tagID3v2.h"
#include <QString>
#include <cstdint>

class QIODevice;

class TAACfile final
{
public:
    TAACfile() = default;

    // Never throws. False when a tag reader or the stream header cannot be read; a file
    // without a known header gives true with every value unknown.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);
    void Reset() { *this = TAACfile(); }

    QString MPEGVersionName() const;
    QString ProfileName() const;
    QString BitRateTypeName() const;
    double Duration() const;

    qint64 FileSize = 0;
    uint8_t HeaderTypeID = 0; // 0 unknown, 1 ADIF, 2 ADTS
    uint8_t MPEGVersionID = 0; // 0 unknown, 1 MPEG-2, 2 MPEG-4
    uint8_t ProfileID = 0; // 0 unknown, 1 Main, 2 LC, 3 SSR, 4 LTP
    uint8_t Channels = 0;
    int32_t SampleRate = 0;
    int32_t BitRate = 0; // bit/s
    uint8_t BitRateTypeID = 0; // 0 unknown, 1 CBR, 2 VBR
    TID3v1 ID3v1;
    TID3v2 ID3v2;
    TAPEtag APEtag;

private:
    void readADIF(QIODevice& Device);
    void readADTS(QIODevice& Device);
};
