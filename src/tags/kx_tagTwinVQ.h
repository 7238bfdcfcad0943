// kx_tagTwinVQ.h: TwinVQ reader (the header and text chunks of a VQF file)
#pragma once
#include <QString>
#include <cstdint>

class QIODevice;

class TTwinVQ final
{
public:
    TTwinVQ() = default;

    // Never throws. False when fewer than 40 bytes can be read; a readable file with
    // another identifier gives true with Valid false.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);
    void Reset() { *this = TTwinVQ(); }

    QString ChannelModeName() const;

    bool Valid = false;
    uint8_t ChannelModeID = 0; // 0 unknown, 1 mono, 2 stereo
    uint8_t BitRate = 0; // kbit/s
    uint16_t SampleRate = 0; // Hz
    qint64 FileSize = 0;
    double Duration = 0;
    QString Title;
    QString Comment;
    QString Author;
    QString Copyright;
    QString OriginalFile;

private:
    void readChunks(QIODevice& Device);
};
