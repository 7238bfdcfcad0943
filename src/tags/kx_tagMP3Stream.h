// kx_tagMP3Stream.h: duration, bit rate, sample rate and channels of an MP3 file from its frames
#pragma once
#include <QString>
#include <cstdint>

class QIODevice;

/// Reads the first frame after the ID3v2 tag and the Xing/Info, LAME or VBRI header it may
/// carry; without one, the stream is taken as constant bit rate over the rest of the file.
/// Reads a fixed amount of the file, whatever its size.
class TMP3Stream final
{
public:
    /// Never throws. True when a frame followed by a second one (or by the end of the file) was found.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);
    void Reset() { *this = TMP3Stream(); }

    double Duration = 0; ///< seconds
    uint32_t BitRate = 0; ///< kbit/s; the average of a variable-bit-rate stream
    uint32_t SampleRate = 0; ///< Hz
    uint8_t Channels = 0;
    bool VariableBitRate = false; ///< a Xing or VBRI header gave the frame count
};
