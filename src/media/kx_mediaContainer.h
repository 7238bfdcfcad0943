// kx_mediaContainer.h: stream values and tags of video and audio containers, read with MediaInfo
#pragma once
#include <QString>
#include <cstdint>

class QIODevice;

/// Reads the headers of MP4/MOV, Matroska/WebM, AVI, MPEG-PS/TS, ASF, Ogg, AIFF and the like
/// without decoding a stream. The library is fed from our own reads, so it never opens a path
/// itself, and a file costs at most kMaxReadBytes read in at most kMaxJumps places.
class TMediaContainer final
{
public:
    /// Never throws. True when the library recognised the container; false when it did not,
    /// when the path is not a regular file (a FIFO would block) or cannot be read.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);
    void Reset() { *this = TMediaContainer(); }

    // Zero or empty means unknown.
    QString Format; ///< the container, as the library names it ("MPEG-4", "Matroska" ...)
    double Duration = 0; ///< seconds
    int64_t BitRate = 0; ///< kbit/s over the whole file
    bool HasVideo = false;
    int32_t Width = 0;
    int32_t Height = 0;
    double FrameRate = 0;
    QString VideoCodec;
    bool HasAudio = false;
    QString AudioCodec;
    int32_t SampleRate = 0; ///< Hz, of the first audio stream
    int32_t Channels = 0;
    int64_t AudioBitRate = 0; ///< kbit/s of the first audio stream
    QString Title;
    QString Artist;
    QString Album;
    QString Year;
    QString Genre;
    QString Comment;
    int32_t Track = 0;

    static constexpr qint64 kMaxReadBytes = 16 * 1024 * 1024;
    static constexpr int kMaxJumps = 64;
};
