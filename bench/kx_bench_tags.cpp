// kx_bench_tags.cpp: files per second of every audio handler over the real audio files, and the
// two cases where a file's size could cost time: a sparse 4 GiB MPEG file and variable-rate AAC
#include "handlers/kx_unit_TagFill.h"
#include "model/kx_unit_TagClasses.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using TFill = bool (*)(const QString&, TTagInfo&);

// The stream reader also reads both tags: the costlier of the two MPEG handlers.
const QHash<QString, TFill> kFills = { { "mp3", FillMPG }, { "mp1", FillMPG }, { "mp2", FillMPG }, { "wav", FillWAV },
    { "ape", FillAPE }, { "cda", FillCDA }, { "wma", FillWMA }, { "wv", FillWPA }, { "ogg", FillOGG },
    { "vqf", FillVQF }, { "aac", FillAAC }, { "flac", FillFLAC }, { "ofr", FillOFR } };

TFill fillFor(const QString& Name)
{
    return kFills.value(QFileInfo(Name).suffix().toLower());
}

// Reads Files round-robin until Total reads are done.
double readsPerSecond(const QStringList& Files, int Total)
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

// A variable-rate ADTS stream of Frames frames of 400 bytes; only their 7-byte headers are read.
QByteArray adtsStream(int Frames)
{
    QByteArray frame(400, '\x21');
    const char header[7]
        = { char(0xFF), char(0xF1), char(0x50), char(0x80), char(400 >> 3), char(((400 & 7) << 5) | 0x1F), char(0xFC) };
    frame.replace(0, 7, QByteArray(header, 7));
    return frame.repeated(Frames);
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
        readsPerSecond(files, kTotal));

    QTemporaryDir tmp;
    // A sparse 4 GiB MPEG file costs what a small one does: only fixed windows are read.
    const QString big = tmp.filePath("big.mp3");
    QFile f(big);
    if (f.open(QIODevice::WriteOnly)) {
        const QByteArray frame = QByteArray("\xFF\xFB\x90\x44", 4) + QByteArray(413, '\x55');
        f.write(frame.repeated(100));
        f.resize(qint64(4) << 30);
        f.close();
        std::printf("sparse 4 GiB MPEG file: %.0f files/s\n", readsPerSecond({ big }, 2000));
    }
    // The variable-rate ADTS walk grows with the stream: one header per frame.
    for (int frames : { 1000, 10000, 100000 }) {
        const QString path = tmp.filePath(QStringLiteral("vbr%1.aac").arg(frames));
        QFile aac(path);
        if (!aac.open(QIODevice::WriteOnly) || aac.write(adtsStream(frames)) < 0)
            return 1;
        aac.close();
        std::printf(
            "VBR ADTS, %d frames (%.1f MB): %.1f files/s\n", frames, frames * 400 / 1e6, readsPerSecond({ path }, 20));
    }
    return 0;
}
