// kx_tagFLAC.h: FLAC reader (the STREAMINFO block at the start of the file and the Vorbis comments)
#pragma once
#include "tags/kx_unit_VorbisComments.h"
#include <QString>
#include <cstdint>

class QIODevice;

// The comment fields come from the VORBIS_COMMENT block.
class TFLACfile final : public TVorbisTexts
{
public:
    TFLACfile() = default;

    // Never throws. True when the file starts with "fLaC"; false when it does not or
    // cannot be read. A damaged block chain ends the comment reading quietly.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);
    void Reset() { *this = TFLACfile(); }

    bool Valid() const { return Channels > 0 && SampleRate > 0 && BitsPerSample > 0 && Samples > 0; }
    double Duration() const { return Valid() ? double(Samples) / SampleRate : 0.0; }

    uint8_t Channels = 0;
    int32_t SampleRate = 0;
    uint8_t BitsPerSample = 0;
    int64_t Samples = 0;
    qint64 FileSize = 0;

private:
    void readComments(QIODevice& Device);
};
