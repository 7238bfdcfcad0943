// kx_tagWMA.h: WMA reader (the header object of an ASF file)
#pragma once
#include <QString>
#include <cstdint>

class QIODevice;

class TWMAfile final
{
public:
    TWMAfile() = default;

    // Never throws. False when the header walk fails (unreadable, or an object or field
    // runs past the end); a readable file that is not ASF, or whose stream values are out
    // of range, gives true with Valid false.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);
    void Reset() { *this = TWMAfile(); }

    QString ChannelModeName() const;

    bool Valid = false;
    qint64 FileSize = 0;
    uint8_t ChannelModeID = 0; // 0 unknown, 1 mono, 2 stereo
    int32_t SampleRate = 0;
    double Duration = 0;
    int32_t BitRate = 0; // kbit/s of the audio stream
    QString Title;
    QString Artist;
    QString Album;
    QString Year;
    QString Genre;
    QString Comment;
    int32_t Track = 0;
};
