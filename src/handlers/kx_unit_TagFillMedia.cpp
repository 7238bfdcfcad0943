// kx_unit_TagFillMedia.cpp: the fill routines of the handlers read through the container and document readers
#include "handlers/kx_unit_TagFill.h"
#include "media/kx_mediaContainer.h"
#include "media/kx_mediaImage.h"
#include "media/kx_mediaPdf.h"
#include "model/kx_unit_TagClasses.h"

// Fills the record for video, container audio, PDF and photo files, each through one reader object
// that lives only for the call. When Read fails, the routine returns false before the first
// SetTag, so Tags is unchanged. FillVideo and FillContainerAudio share the same reader and differ
// in the keys they take from it and in how they pick the bit rate. FillImage is the exception to
// the plain pattern: it can return false after it has written its values.
bool FillVideo(const QString& FileName, TTagInfo& Tags)
{
    TMediaContainer media;
    if (!media.Read(FileName))
        return false;
    Tags.SetTag(QStringLiteral("Artist"), media.Artist);
    Tags.SetTag(QStringLiteral("Title"), media.Title);
    Tags.SetTag(QStringLiteral("DurationSec"), media.Duration);
    Tags.SetTag(QStringLiteral("Width"), qint32(media.Width));
    Tags.SetTag(QStringLiteral("Height"), qint32(media.Height));
    Tags.SetTag(QStringLiteral("FrameRate"), media.FrameRate);
    Tags.SetTag(QStringLiteral("VideoCodec"), media.VideoCodec);
    Tags.SetTag(QStringLiteral("AudioCodec"), media.AudioCodec);
    Tags.SetTag(QStringLiteral("SampleRateHZ"), qint32(media.SampleRate));
    Tags.SetTag(QStringLiteral("Channels"), qint32(media.Channels));
    // Takes the reader's general bit rate as it is, whereas FillContainerAudio prefers the audio
    // one.
    Tags.SetTag(QStringLiteral("BitRateKBS"), qint64(media.BitRate));
    return true;
}

// Leaves out the picture values even if the container has them. The keys match those of the other
// audio routines, so a song looks the same in the record whichever reader handled it.
bool FillContainerAudio(const QString& FileName, TTagInfo& Tags)
{
    TMediaContainer media;
    if (!media.Read(FileName))
        return false;
    Tags.SetTag(QStringLiteral("Artist"), media.Artist);
    Tags.SetTag(QStringLiteral("Title"), media.Title);
    Tags.SetTag(QStringLiteral("Album"), media.Album);
    Tags.SetTag(QStringLiteral("Year"), media.Year);
    Tags.SetTag(QStringLiteral("Genre"), media.Genre);
    Tags.SetTag(QStringLiteral("Comments"), media.Comment);
    Tags.SetTag(QStringLiteral("Track"), qint32(media.Track));
    Tags.SetTag(QStringLiteral("Channels"), qint32(media.Channels));
    Tags.SetTag(QStringLiteral("SampleRateHZ"), qint32(media.SampleRate));
    // The audio stream's own rate comes first, and zero or less counts as not known. With
    // AudioBitRate 128 and BitRate 400 the key gets 128; with AudioBitRate 0 and BitRate 320 it
    // gets 320.
    Tags.SetTag(QStringLiteral("BitRateKBS"), qint64(media.AudioBitRate > 0 ? media.AudioBitRate : media.BitRate));
    Tags.SetTag(QStringLiteral("DurationSec"), media.Duration);
    Tags.SetTag(QStringLiteral("AudioCodec"), media.AudioCodec);
    return true;
}

bool FillDocument(const QString& FileName, TTagInfo& Tags)
{
    TPdfInfo pdf;
    if (!pdf.Read(FileName))
        return false;
    Tags.SetTag(QStringLiteral("Title"), pdf.Title);
    Tags.SetTag(QStringLiteral("Author"), pdf.Author);
    Tags.SetTag(QStringLiteral("Pages"), qint32(pdf.Pages));
    return true;
}

// A false result has two meanings: Read failed and nothing was recorded, or Read succeeded with
// damage noted and the values are in Tags. A caller must not take false to mean an untouched
// record.
bool FillImage(const QString& FileName, TTagInfo& Tags)
{
    TImageInfo image;
    if (!image.Read(FileName))
        return false;
    Tags.SetTag(QStringLiteral("Width"), qint32(image.Width));
    Tags.SetTag(QStringLiteral("Height"), qint32(image.Height));
    Tags.SetTag(QStringLiteral("DateTaken"), image.DateTaken);
    Tags.SetTag(QStringLiteral("CameraMake"), image.CameraMake);
    Tags.SetTag(QStringLiteral("CameraModel"), image.CameraModel);
    Tags.SetTag(QStringLiteral("LensModel"), image.LensModel);
    Tags.SetTag(QStringLiteral("ExposureTime"), image.ExposureTime);
    Tags.SetTag(QStringLiteral("FNumber"), image.FNumber);
    Tags.SetTag(QStringLiteral("ISO"), qint32(image.ISO));
    Tags.SetTag(QStringLiteral("FocalLengthMM"), image.FocalLengthMM);
    // The flag is needed because 0, 0 is a real position, so the numbers alone cannot show that a
    // photo has no location. Without it, such photos would get coordinates of 0.000000.
    if (image.HasLocation) {
        // Fixed six decimals with a dot, whatever the locale: a map link and a search take them as they are.
        Tags.SetTag(QStringLiteral("GPSLatitude"), QString::number(image.GPSLatitude, 'f', 6));
        // A value of -0.5 becomes "-0.500000": the sign is kept and the decimals are padded with
        // zeros. Six decimals of a degree are about 11 cm on the ground.
        Tags.SetTag(QStringLiteral("GPSLongitude"), QString::number(image.GPSLongitude, 'f', 6));
    }
    Tags.SetTag(QStringLiteral("Orientation"), qint32(image.Orientation));
    // Tested last, so that whatever was read from a damaged file is already stored when false is
    // returned.
    return image.Damage.isEmpty();
}
