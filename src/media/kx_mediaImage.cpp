// kx_mediaImage.cpp: photo metadata and embedded previews through exiv2
#include "media/kx_mediaImage.h"
#include "platform/kx_unit_RegularFile.h"
#include <QFile>
#include <cmath>
#include <mutex>
#include <string>
// exiv2 0.27 hands out std::auto_ptr, deprecated since C++11.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

// The XMP toolkit must be set up once before threads read; HEIF, CR3 and AVIF (BMFF) are
// switched off by default.
void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
        // Damage is reported once per file by the caller, not on stderr per makernote quirk.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

template <typename Key, typename Data> QString textOf(const Data& Metadata, const char* Name)
{
    try {
        const auto it = Metadata.findKey(Key(Name));
        return it != Metadata.end() ? QString::fromStdString(it->toString()).trimmed() : QString();
    } catch (const std::exception&) {
        return QString(); // a key the library does not know in this kind of metadata
    }
}

QString text(const Exiv2::ExifData& Exif, const char* Name)
{
    return textOf<Exiv2::ExifKey>(Exif, Name);
}

QString text(const Exiv2::XmpData& Xmp, const char* Name)
{
    return textOf<Exiv2::XmpKey>(Xmp, Name);
}

QString text(const Exiv2::ExifData& Exif, Exiv2::ExifData::const_iterator It)
{
    return It != Exif.end() ? QString::fromStdString(It->toString()).trimmed() : QString();
}

double number(const Exiv2::ExifData& Exif, Exiv2::ExifData::const_iterator It, long Index = 0)
{
    if (It == Exif.end() || It->count() <= Index)
        return 0;
    // As the fraction it is: the library's float would turn 56/10 into 5.59999990463257.
    const Exiv2::Rational r = It->toRational(Index);
    const double value = r.second != 0 ? double(r.first) / r.second : 0;
    return std::isfinite(value) && value > 0 && value < 1e9 ? value : 0;
}

// EXIF dates are "yyyy:MM:dd HH:mm:ss"; XMP ones ISO 8601 with an optional zone.
QString isoDate(const QString& Value)
{
    if (Value.size() < 19)
        return QString();
    QString date = Value.left(19);
    date[4] = u'-';
    date[7] = u'-';
    date[10] = u'T';
    for (int i : { 0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18 }) {
        if (!date[i].isDigit())
            return QString();
    }
    return date.startsWith(u"0000") ? QString() : date;
}

QString exposureText(const Exiv2::ExifData& Exif, Exiv2::ExifData::const_iterator It)
{
    const double seconds = number(Exif, It);
    if (seconds <= 0)
        return QString();
    if (seconds < 1)
        return QStringLiteral("1/%1").arg(std::lround(1 / seconds));
    return QString::number(seconds, 'g', 4);
}

// Degrees, minutes, seconds to signed degrees; nothing when out of range.
bool coordinate(const Exiv2::ExifData& Exif, const char* Key, const char* RefKey, char Negative, double Limit,
    double& Value)
{
    const auto it = Exif.findKey(Exiv2::ExifKey(Key));
    if (it == Exif.end() || it->count() < 3)
        return false;
    double parts[3];
    for (long i = 0; i < 3; ++i) {
        const Exiv2::Rational r = it->toRational(i);
        if (r.second == 0 || r.first < 0 || r.second < 0)
            return false;
        parts[i] = double(r.first) / r.second;
    }
    Value = parts[0] + parts[1] / 60 + parts[2] / 3600;
    if (!std::isfinite(Value) || Value > Limit)
        return false;
    if (text(Exif, RefKey).startsWith(QChar::fromLatin1(Negative), Qt::CaseInsensitive))
        Value = -Value;
    return true;
}

void readExif(const Exiv2::ExifData& Exif, TImageInfo& Info)
{
    Info.CameraMake = text(Exif, Exiv2::make(Exif));
    Info.CameraModel = text(Exif, Exiv2::model(Exif));
    Info.LensModel = text(Exif, "Exif.Photo.LensModel");
    Info.DateTaken = isoDate(text(Exif, Exiv2::dateTimeOriginal(Exif)));
    if (Info.DateTaken.isEmpty())
        Info.DateTaken = isoDate(text(Exif, "Exif.Image.DateTime"));
    Info.ExposureTime = exposureText(Exif, Exiv2::exposureTime(Exif));
    Info.FNumber = number(Exif, Exiv2::fNumber(Exif));
    Info.ISO = int(number(Exif, Exiv2::isoSpeed(Exif)));
    Info.FocalLengthMM = number(Exif, Exiv2::focalLength(Exif));
    const auto orientation = Exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != Exif.end() && orientation->count() > 0) {
        const long value = orientation->toLong();
        Info.Orientation = value >= 1 && value <= 8 ? int(value) : 0;
    }
    double latitude = 0, longitude = 0;
    if (coordinate(Exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S', 90, latitude)
        && coordinate(Exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W', 180, longitude)) {
        Info.HasLocation = true;
        Info.GPSLatitude = latitude;
        Info.GPSLongitude = longitude;
    }
}

// Fills what EXIF left open, as XMP sidecars in DNG or PNG files carry it.
void readXmp(const Exiv2::XmpData& Xmp, TImageInfo& Info)
{
    if (Info.CameraMake.isEmpty())
        Info.CameraMake = text(Xmp, "Xmp.tiff.Make");
    if (Info.CameraModel.isEmpty())
        Info.CameraModel = text(Xmp, "Xmp.tiff.Model");
    if (Info.LensModel.isEmpty())
        Info.LensModel = text(Xmp, "Xmp.aux.Lens");
    if (Info.DateTaken.isEmpty())
        Info.DateTaken = isoDate(text(Xmp, "Xmp.exif.DateTimeOriginal"));
    if (Info.DateTaken.isEmpty())
        Info.DateTaken = isoDate(text(Xmp, "Xmp.photoshop.DateCreated"));
    if (Info.Orientation == 0) {
        const int value = text(Xmp, "Xmp.tiff.Orientation").toInt();
        Info.Orientation = value >= 1 && value <= 8 ? value : 0;
    }
}

void readPreview(const Exiv2::Image& Image, TImageInfo& Info)
{
    Exiv2::PreviewManager previews(Image);
    const Exiv2::PreviewPropertiesList list = previews.getPreviewProperties(); // smallest first
    const Exiv2::PreviewProperties* chosen = nullptr;
    for (const Exiv2::PreviewProperties& p : list) {
        if (p.size_ == 0 || p.size_ > TImageInfo::kMaxPreviewBytes)
            continue;
        chosen = &p;
        if (std::max(p.width_, p.height_) >= uint32_t(TImageInfo::kThumbnailSide))
            break;
    }
    if (!chosen)
        return;
    const Exiv2::PreviewImage image = previews.getPreviewImage(*chosen);
    Info.Preview = QByteArray(reinterpret_cast<const char*>(image.pData()), qsizetype(image.size()));
}

} // namespace

bool TImageInfo::Read(const QString& FileName, bool WantPreview)
{
    Reset();
    initialiseLibrary();
    QFile file;
    if (!OpenRegularFile(file, FileName))
        return false;
    try {
        // Through the descriptor already checked, so a FIFO put in the file's place cannot block.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            QStringLiteral("/proc/self/fd/%1").arg(file.handle()).toStdString(), false);
        if (!image.get())
            return false;
        try {
            image->readMetadata();
        } catch (const std::exception& e) {
            // What was parsed before the damaged part stays in the image's metadata.
            Damage = QString::fromLocal8Bit(e.what());
        }
        Width = int(image->pixelWidth());
        Height = int(image->pixelHeight());
        const Exiv2::ExifData& exif = image->exifData();
        if (Width <= 0 || Height <= 0) {
            Width = text(exif, "Exif.Photo.PixelXDimension").toInt();
            Height = text(exif, "Exif.Photo.PixelYDimension").toInt();
        }
        readExif(exif, *this);
        readXmp(image->xmpData(), *this);
        if (Width < 0 || Height < 0)
            Width = Height = 0;
        if (Orientation >= 5) // turned by a quarter: displayed with the sides swapped
            std::swap(Width, Height);
        if (WantPreview)
            readPreview(*image, *this);
    } catch (const std::exception& e) {
        if (Damage.isEmpty())
            Damage = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}
#pragma GCC diagnostic pop
