// kx_tagWAVPack.h: WavPack reader (RIFF-wrapped version 3 streams and version 4 blocks)
#pragma once
#include "tags/kx_tagAPEtag.h"
#include "tags/kx_tagID3v1.h"
#include "tags/kx_tagID3v2.h"
#include <QString>
#include <cstdint>

class QIODevice;

class TWAVPackfile final
{
public:
    TWAVPackfile() = default;

    // Never throws; false only when the file cannot be opened.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);
    void Reset() { *this = TWAVPackfile(); }

    qint64 FileSize = 0;
    bool Valid = false;
    int32_t FormatTag = 0;
    int32_t Version = 0;
    int32_t Channels = 0;
    int32_t SampleRate = 0;
    int32_t Bits = 0; // bits per sample
    double BitRate = 0; // kbit/s
    double Duration = 0; // seconds
    TID3v1 ID3v1;
    TID3v2 ID3v2;
    TAPEtag APEtag;

private:
    void readRiff(QIODevice& Device, qint64 TagSize);
    void readBlock(const QByteArray& Header, qint64 TagSize);
};
