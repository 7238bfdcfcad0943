// kx_tagOggVorbis.h: Ogg Vorbis reader (identification and comment headers, last granule)
#pragma once
#include "tags/kx_unit_VorbisComments.h"
#include <QString>
#include <cstdint>
#include <optional>

class QIODevice;

class TOggVorbis final : public TVorbisTexts
{
public:
    TOggVorbis() = default;

    // Never throws. False only when the file cannot be read; a readable file that is not
    // Vorbis gives true with Valid false.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);
    void Reset() { *this = TOggVorbis(); }

    QString ChannelModeName() const;
    double Duration() const;
    uint16_t BitRate() const; // kbit/s over the whole file

    bool Valid = false;
    qint64 FileSize = 0;
    uint8_t ChannelModeID = 0; // 0 unknown, 1 mono, 2 stereo
    uint16_t SampleRate = 0; // Hz
    uint16_t NominalBitRate = 0; // kbit/s
    uint32_t Samples = 0; // low half of a late page's granule position

private:
    void findSamples(QIODevice& Device, std::optional<uint32_t> Serial);
};
