// tst_kx_mediaThumbnail.cpp: thumbnails of pictures made here: size, orientation, compression, bad input
#include "kx_testPhoto.h"
#include "media/kx_mediaThumbnail.h"
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QtEndian>

namespace {

// Feeds encoded pictures and an EXIF orientation number to MakeThumbnail, then decodes the bytes
// it returns and checks the result. Sizes are compared exactly, while colours are sampled at
// points given as fractions of the picture and compared loosely. Input that can't be decoded must
// give empty bytes and an error text, but a JPEG that merely stops early must still give a
// thumbnail.
QColor colourAt(const QImage& Image, QPointF At)
{
    // Scaling by width - 1 keeps a fraction of 1.0 on the last pixel. At 256 pixels wide, 0.1
    // gives column 25 and 0.9 gives column 229.
    return Image.pixelColor(int(At.x() * (Image.width() - 1)), int(At.y() * (Image.height() - 1)));
}

// JPEG coding shifts colours a little, hence the wide tolerance per channel. Pure red and pure
// blue still can't be confused, as they differ by 255 in two channels.
bool near(const QColor& A, const QColor& B)
{
    return qAbs(A.red() - B.red()) < 60 && qAbs(A.green() - B.green()) < 60 && qAbs(A.blue() - B.blue()) < 60;
}

// A picture with detail everywhere, as photos have, so compression has work to do.
QByteArray detailedPicture(int Width, int Height)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    // The factors differ per channel and the values wrap at 256, so neighbouring pixels vary along
    // both axes and the JPEG stays large.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (x * y / 13) % 256, (y * 5) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
    return bytes;
}

} // namespace

class TestMediaThumbnail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A 400 x 200 picture, red on the left, blue on the right, under each EXIF orientation.
    void orientations_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPointF>("red"); // where the left half ends up
        QTest::addColumn<QPointF>("blue");
        const QPointF left(0.1, 0.5), right(0.9, 0.5), top(0.5, 0.1), bottom(0.5, 0.9);
        // The longer edge becomes 256: 400 x 200 shrinks by 0.64 to 256 x 128. Orientations 5 to 8
        // swap the axes, so they expect the tall size.
        const QSize wide(256, 128), tall(128, 256);
        QTest::newRow("1 as stored") << 1 << wide << left << right;
        QTest::newRow("2 mirrored") << 2 << wide << right << left;
        QTest::newRow("3 half turn") << 3 << wide << right << left;
        // This flip swaps top and bottom only, so red stays on the left as in row 1.
        QTest::newRow("4 upside down mirrored") << 4 << wide << left << right;
        QTest::newRow("5 transposed") << 5 << tall << top << bottom;
        QTest::newRow("6 quarter right") << 6 << tall << top << bottom;
        QTest::newRow("7 transverse") << 7 << tall << bottom << top;
        QTest::newRow("8 quarter left") << 8 << tall << bottom << top;
        // EXIF defines 1 to 8; 0 must leave the picture unturned.
        QTest::newRow("0 unknown, as stored") << 0 << wide << left << right;
    }
    void orientations()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(QPointF, red);
        QFETCH(QPointF, blue);
        const QImage thumbnail = QImage::fromData(MakeThumbnail(TestPicture(400, 200, "JPEG"), orientation));
        QCOMPARE(thumbnail.size(), size);
        QVERIFY(near(colourAt(thumbnail, red), Qt::red));
        QVERIFY(near(colourAt(thumbnail, blue), Qt::blue));
    }

    void smallPicturesAreNotEnlarged()
    {
        const QImage thumbnail = QImage::fromData(MakeThumbnail(TestPicture(160, 120, "PNG"), 1));
        QCOMPARE(thumbnail.size(), QSize(160, 120));
    }

    void compressedToTheTarget()
    {
        const QByteArray thumbnail = MakeThumbnail(detailedPicture(3000, 2000), 1);
        // 2000 * 256 / 3000 is 170.67, and the expected height is cut down to 170, not rounded to
        // 171.
        QCOMPARE(QImage::fromData(thumbnail).size(), QSize(256, 170));
        QVERIFY2(thumbnail.size() <= kThumbnailTargetBytes, qPrintable(QString::number(thumbnail.size())));
    }

    void badInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A PNG header holds width and height as big-endian 32-bit numbers, then the bit depth at
        // byte 8 and the colour type at byte 9. Type 6 with 8 bits is RGBA, so the declared size
        // would need about 17 GB decoded. The chunk literals below pass their length because they
        // contain zero bytes.
        QByteArray ihdr(13, 0);
        qToBigEndian(quint32(65535), ihdr.data());
        qToBigEndian(quint32(65535), ihdr.data() + 4);
        ihdr[8] = 8;
        ihdr[9] = 6;
        // CRCs left wrong on purpose: the decoder must refuse before it allocates either way.
        QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("\0\0\0\x0dIHDR", 8) + ihdr
            + QByteArray(4, 0) + QByteArray("\0\0\x10\0IDAT", 8) + QByteArray(4096, '\x55');
        QTest::newRow("png declaring 65535 x 65535") << png;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a picture") << QByteArray(1000, 'x');
        // 200 bytes must fail, unlike the JPEG cut to two thirds further down, which still yields
        // a picture.
        QTest::newRow("jpeg header alone") << TestPicture(600, 400, "JPEG").left(200);
    }
    void badInput()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        // Failure shows in two ways that must agree: empty bytes and a filled error text. The
        // error pointer may be left out, as the other tests do.
        QVERIFY(MakeThumbnail(bytes, 1, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    // A JPEG cut short decodes as far as it goes: a thumbnail, grey where the data ended.
    void truncatedJpegStillGivesAThumbnail()
    {
        const QByteArray jpeg = TestPicture(600, 400, "JPEG");
        const QImage thumbnail = QImage::fromData(MakeThumbnail(jpeg.left(jpeg.size() * 2 / 3), 1));
        QCOMPARE(thumbnail.size(), QSize(256, 170));
    }
};

QTEST_MAIN(TestMediaThumbnail)
#include "tst_kx_mediaThumbnail.moc"
