// tst_kx_mediaImage.cpp: camera data of photos made here and of real camera and phone files,
// and damaged or hostile pictures
#include "handlers/kx_unit_TagFill.h"
#include "kx_testPhoto.h"
#include "media/kx_mediaImage.h"
#include "model/kx_unit_TagClasses.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <sys/stat.h>

namespace {

// Bit-by-bit CRC-32 as PNG requires it: start with all bits set, shift right eight times per byte,
// invert at the end. Empty input gives 0.
quint32 crc32(const QByteArray& Bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (char c : Bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise widen to
        // 0xFFFFFF89 and disturb the upper 24 bits.
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

// Lays out length, type, data and checksum. The big-endian length counts the data alone, while the
// checksum covers type and data but not the length. Type must have at least four characters, as
// exactly four are copied.
QByteArray pngChunk(const char* Type, const QByteArray& Data)
{
    QByteArray body = QByteArray(Type, 4) + Data;
    QByteArray out(4, 0);
    qToBigEndian(quint32(Data.size()), out.data());
    QByteArray crc(4, 0);
    qToBigEndian(crc32(body), crc.data());
    return out + body + crc;
}

// A PNG header that declares Width x Height pixels and holds no pixel data.
QByteArray pngHeaderOnly(quint32 Width, quint32 Height)
{
    // The 13 bytes are width, height, bit depth, colour type, then compression, filter and
    // interlace, which stay 0.
    QByteArray ihdr(13, 0);
    qToBigEndian(Width, ihdr.data());
    qToBigEndian(Height, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IEND", {});
}

// Camera data that the expected tag lists spell out again, so a change here must be made there
// too. FNumberTenths 56 becomes "FNumber=5.6" and the denominator 250 becomes
// "ExposureTime=1/250". Negative coordinates mean south and west. Orientation is left at its
// default, for which no Orientation tag is expected.
TTestExif fullExif()
{
    TTestExif e;
    e.Make = QStringLiteral("Canon");
    e.Model = QStringLiteral("Canon EOS 5D Mark IV");
    e.Lens = QStringLiteral("EF24-105mm f/4L IS USM");
    e.DateTimeOriginal = QStringLiteral("2019:07:14 18:05:09");
    e.ExposureDenominator = 250;
    e.FNumberTenths = 56;
    e.ISO = 400;
    e.FocalLengthMM = 35;
    e.HasLocation = true;
    e.Latitude = -33.856784;
    e.Longitude = -70.215300;
    return e;
}

} // namespace

// Generated pictures test exact tag lists, and real photos are compared with a manifest. Pictures
// with broken structures check that the reader stops and keeps what it could. FillImage is used
// where the tag texts matter and TImageInfo directly elsewhere.
class TestMediaImage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString write(const QString& Name, const QByteArray& Bytes)
    {
        const QString path = m_dir.filePath(Name);
        WriteTestFile(path, Bytes);
        return path;
    }

private Q_SLOTS:
    // The expected list is compared whole, so it fixes the order of the tags and also which ones
    // must be absent.
    void generated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("tags");
        const QByteArray jpeg = TestPicture(64, 48, "JPEG");
        // Covers the positive signs of both coordinates and their six decimals: 0.125 is written
        // as "0.125000". Orientation 1 turns nothing but still has to appear as a tag.
        TTestExif north = fullExif();
        north.Latitude = 51.5;
        north.Longitude = 0.125;
        north.Orientation = 1;
        QTest::newRow("jpeg with camera data, south-west") << "a.jpg" << WithExif(jpeg, fullExif())
                                                           << QStringList { "Width=64", "Height=48",
                                                                  "DateTaken=2019-07-14T18:05:09", "CameraMake=Canon",
                                                                  "CameraModel=Canon EOS 5D Mark IV",
                                                                  "LensModel=EF24-105mm f/4L IS USM",
                                                                  "ExposureTime=1/250", "FNumber=5.6", "ISO=400",
                                                                  "FocalLengthMM=35", "GPSLatitude=-33.856784",
                                                                  "GPSLongitude=-70.215300" };
        QTest::newRow("north-east, orientation kept")
            << "b.JPEG" << WithExif(jpeg, north)
            << QStringList { "Width=64", "Height=48", "DateTaken=2019-07-14T18:05:09", "CameraMake=Canon",
                   "CameraModel=Canon EOS 5D Mark IV", "LensModel=EF24-105mm f/4L IS USM", "ExposureTime=1/250",
                   "FNumber=5.6", "ISO=400", "FocalLengthMM=35", "GPSLatitude=51.500000", "GPSLongitude=0.125000",
                   "Orientation=1" };
        QTest::newRow("jpeg without exif") << "c.jpg" << jpeg << QStringList { "Width=64", "Height=48" };
        QTest::newRow("png") << "d.png" << TestPicture(30, 20, "PNG") << QStringList { "Width=30", "Height=20" };
        QTest::newRow("bmp") << "e.bmp" << TestPicture(7, 9, "BMP") << QStringList { "Width=7", "Height=9" };
        for (int orientation = 1; orientation <= 8; ++orientation) {
            TTestExif e;
            e.Orientation = orientation;
            // EXIF orientations 5 to 8 include a quarter turn, so the reported size is that of the
            // upright picture: 64x48 becomes 48x64.
            const bool turned = orientation >= 5;
            QTest::addRow("orientation %d", orientation)
                << "o.jpg" << WithExif(jpeg, e)
                << QStringList { turned ? "Width=48" : "Width=64", turned ? "Height=64" : "Height=48",
                       QStringLiteral("Orientation=%1").arg(orientation) };
        }
    }
    void generated()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, tags);
        TTagInfo info(nullptr);
        QVERIFY(FillImage(write(name, bytes), info));
        QCOMPARE(info.Items, tags);
    }

    void embeddedPreview()
    {
        TTestExif e = fullExif();
        // The thumbnail has its own size and colours, so it cannot be mistaken for the main
        // picture.
        e.Thumbnail = TestPicture(160, 120, "JPEG", Qt::green, Qt::yellow);
        const QString path = write("preview.jpg", WithExif(TestPicture(1200, 900, "JPEG"), e));
        TImageInfo image;
        QVERIFY(image.Read(path, true));
        // Byte equality means the preview is handed over as stored, not decoded and compressed
        // again.
        QCOMPARE(image.Preview, e.Thumbnail);
        // Without asking, the preview is not loaded.
        QVERIFY(image.Read(path));
        // The same object still held a preview from the first Read, so this also shows that each
        // Read starts afresh.
        QVERIFY(image.Preview.isEmpty());
        QVERIFY(image.Read(write("none.jpg", TestPicture(64, 48, "JPEG")), true));
        QVERIFY(image.Preview.isEmpty());
    }

    // Real files from cameras and phones, against what exiftool reports of them.
    void cameraFiles()
    {
        const QString folder = QStringLiteral(KX_SHARED_FIXTURES "/photos");
        QFile manifest(folder + "/MANIFEST.tsv");
        // The fixtures may be missing on a machine; the test is then skipped, not failed.
        if (!manifest.open(QIODevice::ReadOnly))
            QSKIP("the shared photo fixtures are absent");
        // The first line holds the column headings.
        manifest.readLine();
        int files = 0;
        while (!manifest.atEnd()) {
            const QStringList c = QString::fromUtf8(manifest.readLine()).trimmed().split(u'\t');
            // Columns are name, width, height, date, make, model, latitude, longitude and
            // orientation. Trimming would also remove trailing tabs, so an unknown value must be
            // written as "-" to keep the count at nine.
            QCOMPARE(c.size(), 9);
            const auto known = [](const QString& v) { return v == QLatin1String("-") ? QString() : v; };
            TImageInfo image;
            QVERIFY2(image.Read(folder + u'/' + c[0]), qPrintable(c[0]));
            // An unknown orientation becomes an empty string and so 0, the value the reader must
            // then report.
            const int orientation = known(c[8]).toInt();
            const bool turned = orientation >= 5;
            QCOMPARE(image.Orientation, orientation);
            // The manifest holds the stored size and the reader gives the upright one, so width
            // and height change places for turned pictures.
            QCOMPARE(image.Width, c[turned ? 2 : 1].toInt());
            QCOMPARE(image.Height, c[turned ? 1 : 2].toInt());
            // "-" where exiftool reported nothing; the phone's HEIF holds more than it says.
            QString date = known(c[3]);
            // Turns "2019:07:14 18:05:09" into "2019-07-14T18:05:09" by replacing the characters
            // at positions 4, 7 and 10; the length stays the same, so the positions hold.
            if (!date.isEmpty())
                QCOMPARE(image.DateTaken, date.replace(4, 1, u'-').replace(7, 1, u'-').replace(10, 1, u'T'));
            if (c[4] != QLatin1String("-"))
                QCOMPARE(image.CameraMake, c[4]);
            if (c[5] != QLatin1String("-"))
                QCOMPARE(image.CameraModel, c[5]);
            QCOMPARE(image.HasLocation, !known(c[6]).isEmpty());
            if (image.HasLocation) {
                // The tolerance is half a unit of the sixth decimal, the precision the coordinate
                // tags are written with.
                QVERIFY2(qAbs(image.GPSLatitude - c[6].toDouble()) < 5e-7, qPrintable(c[0]));
                QVERIFY2(qAbs(image.GPSLongitude - c[7].toDouble()) < 5e-7, qPrintable(c[0]));
            }
            ++files;
        }
        // Keeps a nearly empty manifest from passing without having tested anything.
        QVERIFY(files > 10);
    }

    // Damaged and hostile pictures: answered at once, what could be read kept.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<int>("width");
        const QByteArray jpeg = TestPicture(64, 48, "JPEG");
        const QByteArray withExif = WithExif(jpeg, fullExif());
        QTest::newRow("empty") << QByteArray() << false << 0;
        QTest::newRow("not a picture") << QByteArray(4096, 'x') << false << 0;
        // Over four thousand million declared pixels with no data behind them. The size has to
        // come from the header alone, without memory being set aside for the picture.
        QTest::newRow("png declaring 65535 x 65535") << pngHeaderOnly(65535, 65535) << true << 65535;
        // The picture's size stands after the EXIF block, so the cut loses it: recognised, but
        // width 0.
        QTest::newRow("jpeg cut inside its exif") << withExif.left(120) << true << 0;
        // Dropping two bytes removes the JPEG end marker, and the added megabyte contains no other
        // marker to stop at.
        QTest::newRow("jpeg that never ends") << withExif.left(withExif.size() - 2) + QByteArray(1 << 20, '\x55')
                                             << true << 64;
        // IFD0's next-IFD pointer aimed back at IFD0 itself.
        QByteArray loop = withExif;
        // "II*" and a zero byte begin the little-endian TIFF header inside the EXIF block. The
        // header is 8 bytes long and IFD0 follows it directly.
        const int ifd0 = loop.indexOf(QByteArray("II*\0", 4)) + 8;
        const quint16 count = qFromLittleEndian<quint16>(loop.constData() + ifd0);
        // An IFD is a 2-byte entry count, 12 bytes per entry and a 4-byte offset of the next IFD.
        // With 3 entries that offset would lie at ifd0 + 38. Offsets count from the TIFF header,
        // so 8 leads back to IFD0.
        qToLittleEndian(quint32(8), loop.data() + ifd0 + 2 + 12 * count);
        QTest::newRow("exif ifd chain that loops") << loop << true << 64;
        // Every count in IFD0 set to 0x7fffffff.
        QByteArray huge = withExif;
        // Inside an entry the tag and type take 2 bytes each, so its count begins at byte 4. The
        // width is still expected, as it does not depend on these entries.
        for (int i = 0; i < count; ++i)
            qToLittleEndian(quint32(0x7fffffff), huge.data() + ifd0 + 2 + 12 * i + 4);
        QTest::newRow("exif counts past the end") << huge << true << 64;
    }
    void badInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, recognised);
        QFETCH(int, width);
        TImageInfo image;
        // Passing true asks for the preview too, so the damaged offsets and counts are also tried
        // on the path that copies bytes out of the file.
        QCOMPARE(image.Read(write("bad.jpg", bytes), true), recognised);
        QCOMPARE(image.Width, width);
        QVERIFY(image.Preview.size() <= qsizetype(TImageInfo::kMaxPreviewBytes));
    }

    void notARegularFile()
    {
        const QString fifo = m_dir.filePath("pipe.jpg");
        // A named pipe with no writer would hold up an ordinary open for reading, so its type must
        // be checked before reading starts.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        TImageInfo image;
        QVERIFY(!image.Read(fifo)); // refused without blocking on the pipe
        QVERIFY(!image.Read(m_dir.path()));
        QVERIFY(!image.Read(m_dir.filePath("missing.jpg")));
    }
};

QTEST_GUILESS_MAIN(TestMediaImage)
#include "tst_kx_mediaImage.moc"
