// kx_tagWAV.h: format of a RIFF WAVE file
#pragma once
#include <QString>
#include <cstdint>

class QIODevice;

class TWAVfile final
{
public:
    void Reset() { *this = TWAVfile(); }
    /// Never throws; false when the first 44 bytes cannot be read. True with Valid false for a
    /// file that is not a one- or two-channel WAVE file.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);
    QString ChannelModeName() const;
    double Duration() const; ///< seconds

    bool Valid = false;
    uint8_t ChannelModeID = 0; ///< the channel count: 1 mono, 2 stereo
    uint16_t SampleRate = 0; ///< Hz, low 16 bits of the header's value
    uint8_t BitsPerSample = 0;
    uint32_t FileSize = 0; ///< RIFF size + 8
    /// Bytes of the "data" chunk that the file holds; -1 when there is none.
    qint64 DataSize = -1;
};
