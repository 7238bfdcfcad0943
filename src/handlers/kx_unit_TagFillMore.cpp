// kx_unit_TagFillMore.cpp: the fill routines of the WMA, WPA, OGG, VQF, AAC, FLAC and OFR handlers
#include "handlers/kx_unit_TagFill.h"
#include "model/kx_unit_TagClasses.h"
#include "tags/kx_tagAACfile.h"
#include "tags/kx_tagFLAC.h"
#include "tags/kx_tagOggVorbis.h"
#include "tags/kx_tagOptimFROG.h"
#include "tags/kx_tagTwinVQ.h"
#include "tags/kx_tagWAVPack.h"
#include "tags/kx_tagWMA.h"
#include <cmath>

// Maps the results of seven audio readers onto the common tag keys, so that the rest of the
// program can ask for Artist or DurationSec without knowing the format. Each routine builds its
// reader, gives up with false and an unchanged record if Read fails, and otherwise copies the
// values and returns true. Formats that can carry ID3 tags reuse AddID3v1Block and AddID3v2Block
// and then add their stream values; the others copy their own text fields. Not every format
// supplies every key, so code that uses the record must cope with missing ones.
bool FillWMA(const QString& FileName, TTagInfo& Tags)
{
    TWMAfile wma;
    if (!wma.Read(FileName))
        return false;
    Tags.SetTag(QStringLiteral("Artist"), wma.Artist);
    Tags.SetTag(QStringLiteral("Title"), wma.Title);
    Tags.SetTag(QStringLiteral("Album"), wma.Album);
    Tags.SetTag(QStringLiteral("Year"), wma.Year);
    Tags.SetTag(QStringLiteral("Genre"), wma.Genre);
    Tags.SetTag(QStringLiteral("Comments"), wma.Comment);
    Tags.SetTag(QStringLiteral("Track"), qint32(wma.Track));
    Tags.SetTag(QStringLiteral("ChannelModeid"), quint8(wma.ChannelModeID));
    Tags.SetTag(QStringLiteral("ChannelModeName"), wma.ChannelModeName());
    Tags.SetTag(QStringLiteral("SampleRateHZ"), qint32(wma.SampleRate));
    Tags.SetTag(QStringLiteral("BitRateKBS"), qint32(wma.BitRate));
    Tags.SetTag(QStringLiteral("DurationSec"), wma.Duration);
    return true;
}

// Text values come from the ID3v1 tag alone; the rest describes the stream.
bool FillWPA(const QString& FileName, TTagInfo& Tags)
{
    TWAVPackfile wv;
    if (!wv.Read(FileName))
        return false;
    AddID3v1Block(wv.ID3v1, Tags);
    Tags.SetTag(QStringLiteral("Channels"), qint32(wv.Channels));
    Tags.SetTag(QStringLiteral("SampleRateHZ"), qint32(wv.SampleRate));
    // The key names a bit rate, so it gets the stream's rate rather than the sample width.
    const double kbps = std::nearbyint(wv.BitRate);
    // Converting a double that is not finite or does not fit into qint32 is undefined in C++, so
    // such rates are stored as 0. The limit of 2e9 lies just below the qint32 maximum of
    // 2147483647. A rate of 705.6 was rounded to 706 above and passes; 3e9, infinity and NaN all
    // give 0.
    Tags.SetTag(QStringLiteral("BitRateKBS"), qint32(std::isfinite(kbps) && std::fabs(kbps) < 2e9 ? kbps : 0));
    Tags.SetTag(QStringLiteral("DurationSec"), wv.Duration);
    return true;
}

bool FillOGG(const QString& FileName, TTagInfo& Tags)
{
    TOggVorbis ogg;
    if (!ogg.Read(FileName))
        return false;
    Tags.SetTag(QStringLiteral("Artist"), ogg.Artist);
    Tags.SetTag(QStringLiteral("Title"), ogg.Title);
    Tags.SetTag(QStringLiteral("Album"), ogg.Album);
    // The reader's Date goes under Year unshortened, so the key holds a full date if that is what
    // the field contains. FillFLAC does the same.
    Tags.SetTag(QStringLiteral("Year"), ogg.Date);
    Tags.SetTag(QStringLiteral("Genre"), ogg.Genre);
    Tags.SetTag(QStringLiteral("Comments"), ogg.Comment);
    Tags.SetTag(QStringLiteral("Track"), quint8(ogg.Track));
    Tags.SetTag(QStringLiteral("ChannelModeid"), quint8(ogg.ChannelModeID));
    Tags.SetTag(QStringLiteral("ChannelModeName"), ogg.ChannelModeName());
    Tags.SetTag(QStringLiteral("SampleRateHZ"), quint16(ogg.SampleRate));
    Tags.SetTag(QStringLiteral("BitRateKBS"), quint16(ogg.BitRate()));
    Tags.SetTag(QStringLiteral("DurationSec"), ogg.Duration());
    Tags.SetTag(QStringLiteral("Vendor"), ogg.Vendor);
    return true;
}

// Author is stored as Artist, so these files are found under the same key as other music. No
// Album, Year, Genre or Track is set for this format.
bool FillVQF(const QString& FileName, TTagInfo& Tags)
{
    TTwinVQ vqf;
    if (!vqf.Read(FileName))
        return false;
    Tags.SetTag(QStringLiteral("Artist"), vqf.Author);
    Tags.SetTag(QStringLiteral("Title"), vqf.Title);
    Tags.SetTag(QStringLiteral("Comments"), vqf.Comment);
    Tags.SetTag(QStringLiteral("Copyright"), vqf.Copyright);
    Tags.SetTag(QStringLiteral("ChannelModeid"), quint8(vqf.ChannelModeID));
    Tags.SetTag(QStringLiteral("ChannelModeName"), vqf.ChannelModeName());
    Tags.SetTag(QStringLiteral("SampleRateHZ"), quint16(vqf.SampleRate));
    Tags.SetTag(QStringLiteral("BitRateKBS"), quint8(vqf.BitRate));
    Tags.SetTag(QStringLiteral("DurationSec"), vqf.Duration);
    Tags.SetTag(QStringLiteral("OriginalFilename"), vqf.OriginalFile);
    return true;
}

// Relies on one Read for both tags and the stream values, so the tags are not recorded when that
// Read fails.
bool FillAAC(const QString& FileName, TTagInfo& Tags)
{
    TAACfile aac;
    if (!aac.Read(FileName))
        return false;
    AddID3v1Block(aac.ID3v1, Tags);
    // Follows the ID3v1 block so that ID3v2 has the last word on the seven keys they share, as in
    // FillMP3 and FillOFR.
    AddID3v2Block(aac.ID3v2, Tags);
    Tags.SetTag(QStringLiteral("MPEGVersionid"), quint8(aac.MPEGVersionID));
    Tags.SetTag(QStringLiteral("SampleRateHZ"), qint32(aac.SampleRate));
    Tags.SetTag(QStringLiteral("BitRateKBS"), qint32(aac.BitRate));
    Tags.SetTag(QStringLiteral("MPEGVersionName"), aac.MPEGVersionName());
    Tags.SetTag(QStringLiteral("Profileid"), quint8(aac.ProfileID));
    Tags.SetTag(QStringLiteral("ProfileName"), aac.ProfileName());
    Tags.SetTag(QStringLiteral("Channels"), quint8(aac.Channels));
    Tags.SetTag(QStringLiteral("BitrateTypeid"), quint8(aac.BitRateTypeID));
    Tags.SetTag(QStringLiteral("BitrateTypeName"), aac.BitRateTypeName());
    Tags.SetTag(QStringLiteral("DurationSec"), aac.Duration());
    return true;
}

// Sets no BitRateKBS; the sample width, sample count and duration are recorded instead.
bool FillFLAC(const QString& FileName, TTagInfo& Tags)
{
    TFLACfile flac;
    if (!flac.Read(FileName))
        return false;
    Tags.SetTag(QStringLiteral("Artist"), flac.Artist);
    Tags.SetTag(QStringLiteral("Title"), flac.Title);
    Tags.SetTag(QStringLiteral("Album"), flac.Album);
    Tags.SetTag(QStringLiteral("Year"), flac.Date);
    Tags.SetTag(QStringLiteral("Genre"), flac.Genre);
    Tags.SetTag(QStringLiteral("Comments"), flac.Comment);
    Tags.SetTag(QStringLiteral("Track"), quint8(flac.Track));
    Tags.SetTag(QStringLiteral("Channels"), quint8(flac.Channels));
    Tags.SetTag(QStringLiteral("SampleRateHZ"), qint32(flac.SampleRate));
    Tags.SetTag(QStringLiteral("BitsPerSample"), quint8(flac.BitsPerSample));
    // Long recordings need the 64 bits: at 192000 samples per second a signed 32-bit count would
    // run out after about 3.1 hours.
    Tags.SetTag(QStringLiteral("Samples"), qint64(flac.Samples));
    Tags.SetTag(QStringLiteral("DurationSec"), flac.Duration());
    Tags.SetTag(QStringLiteral("Vendor"), flac.Vendor);
    return true;
}

// Combines both ID3 blocks with stream values that the reader supplies through methods. Like
// FillFLAC it records Samples as 64 bits and sets no bit rate.
bool FillOFR(const QString& FileName, TTagInfo& Tags)
{
    TOptimFrog ofr;
    if (!ofr.Read(FileName))
        return false;
    AddID3v1Block(ofr.ID3v1, Tags);
    // Added second so that its values replace those of the ID3v1 block under the shared keys.
    AddID3v2Block(ofr.ID3v2, Tags);
    Tags.SetTag(QStringLiteral("EncoderVersion"), ofr.EncoderVersion());
    Tags.SetTag(QStringLiteral("BitsPerSample"), qint8(ofr.Bits()));
    Tags.SetTag(QStringLiteral("ChannelModeName"), ofr.ChannelModeName());
    Tags.SetTag(QStringLiteral("Samples"), qint64(ofr.Samples()));
    Tags.SetTag(QStringLiteral("DurationSec"), ofr.Duration());
    Tags.SetTag(QStringLiteral("SampleRateHZ"), qint32(ofr.SampleRate()));
    return true;
}
