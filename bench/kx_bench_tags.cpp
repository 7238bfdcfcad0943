// kx_bench_tags.cpp: files per second of the audio handlers over the real audio files
#include "kx_unit_TagClasses.h"
#include "kx_unit_TagFill.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using TFill = bool (*)(const QString&, TTagInfo&);

TFill fillFor(const QString& Name)
{
    const QString ext = QFileInfo(Name).suffix().toLower();
    // The stream reader also reads both tags: the costlier of the two MPEG handlers.
    if (ext == "mp3" || ext == "mp1" || ext == "mp2")
        return FillMPG;
    if (ext == "wav")
        return FillWAV;
    if (ext == "ape")
        return FillAPE;
    if (ext == "cda")
        return FillCDA;
    return nullptr;
}

double filesPerSecond(const QStringList& Files, int Total)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Total; ++i) {
        const QString& name = Files[i % Files.size()];
        TTagInfo tags(nullptr);
        fillFor(name)(name, tags);
    }
    return Total / (clock.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : qEnvironmentVariable("KX_SHARED_FIXTURES", "../shared/fixtures") + "/audio";
    QStringList files;
    for (const QString& name : QDir(dir).entryList(QDir::Files, QDir::Name))
        if (fillFor(name))
            files << QDir(dir).filePath(name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no audio files in %s\n", qPrintable(dir));
        return 1;
    }
    constexpr int kTotal = 10000;
    std::printf("audio handlers: %d reads over %lld real files: %.0f files/s\n", kTotal, qlonglong(files.size()),
        filesPerSecond(files, kTotal));

    // A sparse 4 GiB MPEG file costs what a small one does: only fixed windows are read.
    QTemporaryDir tmp;
    const QString big = tmp.filePath("big.mp3");
    QFile f(big);
    if (f.open(QIODevice::WriteOnly)) {
        const QByteArray frame = QByteArray("\xFF\xFB\x90\x44", 4) + QByteArray(413, '\x55');
        f.write(frame.repeated(100));
        f.resize(qint64(4) << 30);
        f.close();
        std::printf("sparse 4 GiB MPEG file: %.0f files/s\n", filesPerSecond({ big }, 2000));
    }
    return 0;
}
