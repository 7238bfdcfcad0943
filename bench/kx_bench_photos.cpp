// kx_bench_photos.cpp: adding a folder of 12-megapixel JPEGs without the Images handler, with it
// (metadata only), and with thumbnails from embedded previews and from decoding (prints figures)
#include "app/kx_unit_Session.h"
#include "kx_testPhoto.h"
#include "scan/kx_unit_Scan.h"
#include "thumbs/kx_unit_ThumbStore.h"
#include <QDir>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {

// One picture, written Count times: the encoder is not what is measured.
bool writePhotos(const QString& Folder, int Count, bool WithPreview)
{
    // The marker alone decides: a folder that has it is used as it stands, whatever Count says.
    if (QFile::exists(Folder + QStringLiteral("/.complete")))
        return true;
    QDir().mkpath(Folder);
    QImage image(4000, 3000, QImage::Format_RGB32);
    // Example: x = 700, y = 330 gives red 210 (100 + 110), green 56 (231 000 / 4099) and blue 30.
    // The largest x * y is about 12 million, well within an int.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x / 7 + y / 3) % 256, (x * y / 4099) % 256, (y / 11) % 256));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    TTestExif exif;
    exif.Make = QStringLiteral("Canon");
    exif.Model = QStringLiteral("Canon EOS R5");
    exif.DateTimeOriginal = QStringLiteral("2024:05:01 10:20:30");
    exif.ISO = 200;
    exif.Orientation = 1;
    if (WithPreview) {
        QByteArray preview;
        QBuffer previewBuffer(&preview);
        previewBuffer.open(QIODevice::WriteOnly);
        // scaled() ignores the aspect ratio by default; 320 x 240 has the same 4:3 shape as 4000 x
        // 3000, so nothing is distorted.
        image.scaled(320, 240).save(&previewBuffer, "JPEG", 80);
        exif.Thumbnail = preview;
    }
    const QByteArray photo = WithExif(jpeg, exif);
    for (int i = 0; i < Count; ++i)
        WriteTestFile(QStringLiteral("%1/IMG_%2.JPG").arg(Folder).arg(i, 4, 10, QChar(u'0')), photo);
    // Written last, so a run broken off halfway leaves no marker and the next one writes the
    // photos again.
    WriteTestFile(Folder + QStringLiteral("/.complete"), {});
    return true;
}

// Times one add of Folder in a session of its own, so no run starts with the volume of an earlier
// one. Only AddVolume() lies inside the clock; loading the handlers and setting up the scan do not
// count.
double addSeconds(const QString& Folder, bool Images, bool Thumbnails)
{
    TSession session;
    session.Handlers.LoadDefaultHandlers();
    // The handlers have to be loaded before this one can be looked up and switched.
    session.Handlers.Find(u"Images")->Active = Images;
    TVolumeScan scan(*session.Library, session, session.Handlers, session.TagCaptions());
    TThumbStore store;
    TAddVolumeRequest request;
    request.Folder = Folder;
    request.Title = QStringLiteral("Bench");
    request.Thumbnails = Thumbnails ? &store : nullptr;
    QElapsedTimer clock;
    clock.start();
    AddVolume(scan, request);
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

// Arguments: the number of photos (default 1000) and a folder to keep them in between runs
// (default a temporary one). The files are read once before timing, so every run finds them cached.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir temporary;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    const QString withPreview = root + QStringLiteral("/preview");
    const QString withoutPreview = root + QStringLiteral("/plain");
    if (!writePhotos(withPreview, count, true) || !writePhotos(withoutPreview, count, false))
        return 1;
    QProcess::execute(QStringLiteral("sh"), { QStringLiteral("-c"),
        QStringLiteral("cat '%1'/* '%2'/* >/dev/null").arg(withPreview, withoutPreview) });

    // The first three runs share one set of files, so they differ only in the handler and
    // thumbnail settings. The fourth takes the photos without a preview, which leaves the full
    // picture as the source for a thumbnail.
    const double plain = addSeconds(withPreview, false, false);
    const double metadata = addSeconds(withPreview, true, false);
    const double previews = addSeconds(withPreview, true, true);
    const double decoded = addSeconds(withoutPreview, true, true);
    std::printf("%d JPEGs of 12 megapixels, cached, %d threads for thumbnails\n", count, QThread::idealThreadCount());
    std::printf("  add without the Images handler   %8.2f s\n", plain);
    std::printf("  add, metadata only               %8.2f s  (%.2fx)\n", metadata, metadata / plain);
    // The time of the whole add is used, not of the thumbnail work alone: 1000 photos in 8 s print
    // as 125.0 files/s.
    std::printf("  thumbnails from embedded previews %7.1f files/s\n", count / previews);
    std::printf("  thumbnails decoded from the file  %7.1f files/s\n", count / decoded);
    return 0;
}
