// kx_mediaThumbnail.cpp: decode, scale, turn and compress a thumbnail with QtGui's image classes
#include "media/kx_mediaThumbnail.h"
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

namespace {

// Turns encoded picture bytes into a small JPEG: decode near the final size, scale down what is
// still too large, turn, then compress at falling quality until the result fits. Turning comes
// after scaling, so it handles at most 256 by 256 pixels, and since that box is square, swapped
// sides still fit. The PNG writer starts from finished thumbnail bytes and decodes them again.
QImage oriented(const QImage& Image, int Orientation)
{
    QTransform t;
    switch (Orientation) {
    case 2: return Image.mirrored(true, false);
    case 3: return Image.mirrored(true, true);
    case 4: return Image.mirrored(false, true);
    // Mirror and turn together swap rows and columns: with width w, pixel (x, y) goes to (w-1-x,
    // y) and then to (y, x).
    case 5: return Image.mirrored(true, false).transformed(t.rotate(270));
    case 6: return Image.transformed(t.rotate(90));
    case 7: return Image.mirrored(true, false).transformed(t.rotate(90));
    case 8: return Image.transformed(t.rotate(270));
    default: return Image;
    }
}

QByteArray jpeg(const QImage& Image, int Quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(Quality);
    writer.setOptimizedWrite(true);
    return writer.write(Image) ? bytes : QByteArray();
}

} // namespace

QByteArray MakeThumbnail(const QByteArray& Encoded, int Orientation, QString* Error)
{
    // The limit is process-wide in Qt; every decode here wants the same one.
    QImageReader::setAllocationLimit(kThumbnailAllocationLimitMB);
    QByteArray data = Encoded;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false); // the orientation is applied below, for previews and files alike
    const QSize size = reader.size();
    if (size.isValid() && size.width() > 0 && size.height() > 0) {
        const QSize target = size.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio);
        // Only shrinks: 4000x3000 asks for 256x192, while 100x50 would become 256x128 and is left
        // alone. A 10000x10 strip scales to 256x0, so each side is kept at one pixel or more.
        if (target.width() < size.width())
            reader.setScaledSize(target.expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (Error)
            *Error = reader.errorString();
        return QByteArray();
    }
    // Decoders that cannot scale while decoding give the whole picture.
    if (image.width() > kThumbnailSide || image.height() > kThumbnailSide)
        image = image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = oriented(image.convertToFormat(QImage::Format_RGB32), Orientation);
    QByteArray best;
    // If even quality 35 exceeds the target, that last result is still returned. A failed encode
    // gives zero bytes, which ends the loop at once and is reported below.
    for (int quality : { 80, 65, 50, 35 }) {
        best = jpeg(image, quality);
        if (best.size() <= kThumbnailTargetBytes)
            break;
    }
    if (best.isEmpty() && Error)
        *Error = QStringLiteral("cannot encode the thumbnail");
    return best;
}

bool WriteThumbnailPng(const QByteArray& Thumbnail, const QString& FileName)
{
    const QImage image = QImage::fromData(Thumbnail);
    return !image.isNull() && image.save(FileName, "PNG");
}
