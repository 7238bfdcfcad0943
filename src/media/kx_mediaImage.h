// kx_mediaImage.h: camera data of photos and the previews embedded in them, read with exiv2
#pragma once
#include <QByteArray>
#include <QString>

/// Reads EXIF, IPTC and XMP of JPEG, PNG, GIF, BMP, WebP, TIFF, HEIF and camera raw files
/// without decoding the picture.
class TImageInfo final
{
public:
    /// Never throws. True when the library recognised the image kind; the values it could
    /// read before a damaged part stay set. False for a path that is not a regular file.
    /// With WantPreview, Preview takes the smallest embedded preview that covers a
    /// thumbnail, else the largest there is.
    bool Read(const QString& FileName, bool WantPreview = false);
    void Reset() { *this = TImageInfo(); }

    // Zero or empty means unknown.
    int Width = 0; ///< pixels, as displayed: after the orientation
    int Height = 0;
    QString DateTaken; ///< yyyy-MM-ddTHH:mm:ss
    QString CameraMake;
    QString CameraModel;
    QString LensModel;
    QString ExposureTime; ///< seconds, "1/125" below one second
    double FNumber = 0;
    int ISO = 0;
    double FocalLengthMM = 0;
    bool HasLocation = false;
    double GPSLatitude = 0; ///< decimal degrees, south negative
    double GPSLongitude = 0; ///< west negative
    int Orientation = 0; ///< EXIF 1-8
    QByteArray Preview; ///< an embedded JPEG or other picture, as stored
    QString Damage; ///< the library's text when it stopped on a damaged part; the values before it stay

    /// A preview at least this long on its longer side covers a thumbnail.
    static constexpr int kThumbnailSide = 256;
    /// Previews past this are not loaded: a raw's full-size JPEG would cost more than a decode.
    static constexpr quint32 kMaxPreviewBytes = 8 * 1024 * 1024;
};
