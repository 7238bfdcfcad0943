// kx_unit_TagFill.cpp: the handlers' fill routines
#include "handlers/kx_unit_TagFill.h"
#include "model/kx_unit_TagClasses.h"
#include "tags/kx_tagAPEtag.h"
#include "tags/kx_tagCDAtrack.h"
#include "tags/kx_tagID3v1.h"
#include "tags/kx_tagID3v2.h"
#include "tags/kx_tagMP3Stream.h"
#include "tags/kx_tagMPEGaudio.h"
#include "tags/kx_tagWAV.h"

// Copies what the tag and stream readers found in an audio file into a TTagInfo under shared key
// names. A fill routine makes its readers as locals, calls Read, and touches Tags only after a
// Read has succeeded, so a false result leaves the record as it was. The three Add blocks do the
// copying for tag formats that turn up in more than one kind of file. When two blocks write the
// same keys, the order of the calls decides which value stays, so that order is part of the
// result. The casts fix the integer width handed to SetTag.
void AddID3v1Block(const TID3v1& Tag, TTagInfo& Tags)
{
    Tags.SetTag(QStringLiteral("Artist"), Tag.Artist);
    Tags.SetTag(QStringLiteral("Title"), Tag.Title);
    Tags.SetTag(QStringLiteral("Album"), Tag.Album);
    Tags.SetTag(QStringLiteral("Year"), Tag.Year);
    Tags.SetTag(QStringLiteral("Genre"), Tag.GenreName());
    Tags.SetTag(QStringLiteral("Comments"), Tag.Comment);
    Tags.SetTag(QStringLiteral("Track"), quint8(Tag.Track));
}

// Writes the same seven keys as AddID3v1Block, which is why the two compete when a file carries
// both tags. Genre is taken as the reader's text here, with no lookup by number.
void AddID3v2Block(const TID3v2& Tag, TTagInfo& Tags)
{
    Tags.SetTag(QStringLiteral("Artist"), Tag.Artist);
    Tags.SetTag(QStringLiteral("Title"), Tag.Title);
    Tags.SetTag(QStringLiteral("Album"), Tag.Album);
    Tags.SetTag(QStringLiteral("Year"), Tag.Year);
    Tags.SetTag(QStringLiteral("Genre"), Tag.Genre);
    Tags.SetTag(QStringLiteral("Comments"), Tag.Comment);
    Tags.SetTag(QStringLiteral("Track"), quint16(Tag.Track));
}

void AddAPEBlock(const TAPEtag& Tag, TTagInfo& Tags)
{
    Tags.SetTag(QStringLiteral("Artist"), Tag.Artist);
    Tags.SetTag(QStringLiteral("Title"), Tag.Title);
    Tags.SetTag(QStringLiteral("Album"), Tag.Album);
    Tags.SetTag(QStringLiteral("Year"), Tag.Year);
    Tags.SetTag(QStringLiteral("Genre"), Tag.Genre);
    Tags.SetTag(QStringLiteral("Comments"), Tag.Comment);
    Tags.SetTag(QStringLiteral("Track"), quint8(Tag.Track));
    Tags.SetTag(QStringLiteral("Copyright"), Tag.Copyright);
}

// Three independent readers open the same file, and the failure of one does not stop the others. A
// file without tags but with readable frames still gets its four stream values and returns true.
bool FillMP3(const QString& FileName, TTagInfo& Tags)
{
    TID3v1 v1;
    TID3v2 v2;
    const bool v1Read = v1.Read(FileName);
    const bool v2Read = v2.Read(FileName);
    if (v1Read)
        AddID3v1Block(v1, Tags);
    // Must come after the ID3v1 block: swapping the two would let the shorter ID3v1 texts replace
    // the ID3v2 ones.
    if (v2Read)
        AddID3v2Block(v2, Tags);
    TMP3Stream stream;
    const bool streamRead = stream.Read(FileName);
    if (streamRead) {
        Tags.SetTag(QStringLiteral("DurationSec"), stream.Duration);
        Tags.SetTag(QStringLiteral("BitRateKBS"), quint32(stream.BitRate));
        Tags.SetTag(QStringLiteral("SampleRateHZ"), quint32(stream.SampleRate));
        Tags.SetTag(QStringLiteral("Channels"), quint8(stream.Channels));
    }
    // False only when all three reads failed, which is also the only case in which nothing was
    // written to Tags.
    return v1Read || v2Read || streamRead;
}

// One reader delivers both tags and the stream values, so a single failed Read drops everything,
// unlike FillMP3, where tags and stream succeed separately.
bool FillMPG(const QString& FileName, TTagInfo& Tags)
{
    TMPEGaudio mpeg;
    if (!mpeg.Read(FileName))
        return false;
    // The reverse of the order in FillMP3: ID3v1 goes last here and so takes precedence. Neither
    // block is guarded by a check that its tag was found; both copy whatever the reader's members
    // hold.
    AddID3v2Block(mpeg.ID3v2, Tags);
    AddID3v1Block(mpeg.ID3v1, Tags);
    Tags.SetTag(QStringLiteral("MPEGLayerName"), mpeg.LayerName());
    Tags.SetTag(QStringLiteral("MPEGVersionName"), mpeg.VersionName());
    Tags.SetTag(QStringLiteral("SampleRateHZ"), quint16(mpeg.SampleRate()));
    Tags.SetTag(QStringLiteral("BitRateKBS"), quint16(mpeg.BitRate()));
    Tags.SetTag(QStringLiteral("ChannelModeName"), mpeg.ChannelModeName());
    Tags.SetTag(QStringLiteral("EmphasisName"), mpeg.EmphasisName());
    Tags.SetTag(QStringLiteral("TotalFrames"), qint32(mpeg.FrameCount()));
    Tags.SetTag(QStringLiteral("DurationSec"), mpeg.Duration());
    Tags.SetTag(QStringLiteral("Encoderid"), quint8(mpeg.EncoderID()));
    Tags.SetTag(QStringLiteral("EncoderName"), mpeg.EncoderName());
    return true;
}

// Records only the sound format and the length; no artist, title or other text keys are set for
// these files.
bool FillWAV(const QString& FileName, TTagInfo& Tags)
{
    TWAVfile wav;
    if (!wav.Read(FileName))
        return false;
    Tags.SetTag(QStringLiteral("ChannelModeid"), quint8(wav.ChannelModeID));
    Tags.SetTag(QStringLiteral("ChannelModeName"), wav.ChannelModeName());
    Tags.SetTag(QStringLiteral("SampleRateHZ"), quint16(wav.SampleRate));
    Tags.SetTag(QStringLiteral("BitsPerSample"), quint8(wav.BitsPerSample));
    Tags.SetTag(QStringLiteral("DurationSec"), wav.Duration());
    return true;
}

bool FillAPE(const QString& FileName, TTagInfo& Tags)
{
    TAPEtag ape;
    if (!ape.Read(FileName))
        return false;
    AddAPEBlock(ape, Tags);
    return true;
}

// Track goes in as 16 bits, as in the ID3v2 block. TrackPositionSec is a key that no other routine
// here sets.
bool FillCDA(const QString& FileName, TTagInfo& Tags)
{
    TCDAtrack cda;
    if (!cda.Read(FileName))
        return false;
    Tags.SetTag(QStringLiteral("Artist"), cda.Artist);
    Tags.SetTag(QStringLiteral("Title"), cda.Title);
    Tags.SetTag(QStringLiteral("Album"), cda.Album);
    Tags.SetTag(QStringLiteral("DurationSec"), cda.Duration);
    Tags.SetTag(QStringLiteral("Track"), quint16(cda.Track));
    Tags.SetTag(QStringLiteral("TrackPositionSec"), cda.Position);
    return true;
}
