// kx_mediaContainer.cpp: container headers through MediaInfo's buffer interface
#include "media/kx_mediaContainer.h"
#include "platform/kx_unit_RegularFile.h"
#include <MediaInfo/MediaInfo.h>
#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cmath>

using namespace MediaInfoLib;

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;
// Open_Buffer_Continue's status bit: the library has what it wants.
constexpr size_t kFinished = 0x08;

QString text(MediaInfo& Info, stream_t Kind, const wchar_t* Parameter)
{
    return QString::fromStdWString(Info.Get(Kind, 0, Parameter)).trimmed();
}

// The library gives numbers as texts, some with several values ("48000 / 48000").
double number(MediaInfo& Info, stream_t Kind, const wchar_t* Parameter)
{
    // The first cut, at the blank, makes "48000 / 48000" into "48000"; the second handles values
    // joined without blanks, as in "48000/48000".
    const QString value = text(Info, Kind, Parameter).section(u' ', 0, 0).section(u'/', 0, 0);
    bool ok = false;
    const double n = value.toDouble(&ok);
    // Zero stands for a missing, unreadable or non-positive value. The upper limit keeps the
    // results small enough for the later llround calls.
    return ok && std::isfinite(n) && n > 0 && n < 1e15 ? n : 0;
}

// The limit lies below the int32_t maximum of 2147483647, so the rounded value fits; larger ones
// become 0.
int32_t whole(double Value)
{
    return Value < 2e9 ? int32_t(std::lround(Value)) : 0;
}

} // namespace

bool TMediaContainer::Read(const QString& FileName)
{
    Reset();
    QFile file;
    if (!OpenRegularFile(file, FileName))
        return false;
    return Read(file);
}

// Feeds the device to the library in chunks, following its requests to jump, then copies the
// results into the fields. False means that no format was recognised or nothing could be read; the
// device's position is not restored.
bool TMediaContainer::Read(QIODevice& Device)
{
    Reset();
    const qint64 size = Device.size();
    if (size <= 0 || !Device.seek(0))
        return false;
    MediaInfo info;
    // Nothing beyond the bytes we hand over: no sibling files of a sequence, no network.
    info.Option(L"File_TestContinuousFileNames", L"0");
    info.Option(L"Internet", L"No");
    info.Open_Buffer_Init(uint64_t(size), 0);
    qint64 read = 0;
    int jumps = 0;
    // Counts the bytes handed over, not the position, so jumps do not extend the budget.
    while (read < kMaxReadBytes) {
        const QByteArray chunk = Device.read(std::min(kChunkBytes, kMaxReadBytes - read));
        if (chunk.isEmpty())
            break;
        read += chunk.size();
        const size_t status = info.Open_Buffer_Continue(
            reinterpret_cast<const ZenLib::int8u*>(chunk.constData()), size_t(chunk.size()));
        if (status & kFinished)
            break;
        const uint64_t jumpTo = info.Open_Buffer_Continue_GoTo_Get();
        // The value -1 means that the library wants the next bytes in sequence.
        if (jumpTo != uint64_t(-1)) {
            // The jump limit ends a file whose headers keep sending the reader around. Leaving the
            // loop is no failure: what was gathered so far is still evaluated.
            if (++jumps > kMaxJumps || jumpTo >= uint64_t(size) || !Device.seek(qint64(jumpTo)))
                break;
            // Tells the library the new offset; otherwise it would take the next chunk as
            // following the previous one.
            info.Open_Buffer_Init(uint64_t(size), jumpTo);
        }
    }
    // Ends the input so that the library completes its results before they are queried.
    info.Open_Buffer_Finalize();
    Format = text(info, Stream_General, L"Format");
    if (Format.isEmpty())
        return false;

    // The library gives milliseconds and bits per second: 215000 becomes 215 seconds, and 128000
    // becomes 128 kbit/s.
    Duration = number(info, Stream_General, L"Duration") / 1000;
    BitRate = std::llround(number(info, Stream_General, L"OverallBitRate") / 1000);
    Title = text(info, Stream_General, L"Title");
    if (Title.isEmpty())
        Title = text(info, Stream_General, L"Track");
    // Matroska keeps ARTIST as a field of its own; the library names the artist of an AVI's
    // INFO list its director.
    for (const wchar_t* artist : { L"Performer", L"ARTIST", L"Director" }) {
        // The first name with a value wins, which depends on Reset having emptied Artist.
        if (Artist.isEmpty())
            Artist = text(info, Stream_General, artist);
    }
    Album = text(info, Stream_General, L"Album");
    Year = text(info, Stream_General, L"Recorded_Date");
    Genre = text(info, Stream_General, L"Genre");
    Comment = text(info, Stream_General, L"Comment");
    Track = whole(number(info, Stream_General, L"Track/Position"));

    HasVideo = info.Count_Get(Stream_Video) > 0;
    if (HasVideo) {
        Width = whole(number(info, Stream_Video, L"Width"));
        Height = whole(number(info, Stream_Video, L"Height"));
        FrameRate = number(info, Stream_Video, L"FrameRate");
        VideoCodec = text(info, Stream_Video, L"Format");
    }
    HasAudio = info.Count_Get(Stream_Audio) > 0;
    if (HasAudio) {
        AudioCodec = text(info, Stream_Audio, L"Format");
        SampleRate = whole(number(info, Stream_Audio, L"SamplingRate"));
        Channels = whole(number(info, Stream_Audio, L"Channel(s)"));
        AudioBitRate = std::llround(number(info, Stream_Audio, L"BitRate") / 1000);
        // Fallback for containers that state no overall duration; a known one is kept.
        if (Duration <= 0)
            Duration = number(info, Stream_Audio, L"Duration") / 1000;
    }
    return true;
}
