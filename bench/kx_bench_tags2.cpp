// kx_bench_tags2.cpp: files per second of the WMA, WPA, OGG, VQF, AAC, FLAC and OFR handlers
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

const QHash<QString, TFill> kFills = { { "wma", FillWMA }, { "wv", FillWPA }, { "ogg", FillOGG }, { "vqf", FillVQF },
    { "aac", FillAAC }, { "flac", FillFLAC }, { "ofr", FillOFR } };

// Reads Files round-robin until Total reads are done.
double readsPerSecond(const QStringList& Files, int Total)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Total; ++i) {
        const QString& name = Files[i % Files.size()];
        TTagInfo tags(nullptr);
        kFills.value(QFileInfo(name).suffix().toLower())(name, tags);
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
        if (kFills.contains(QFileInfo(name).suffix().toLower()))
            files << QDir(dir).filePath(name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no audio files in %s\n", qPrintable(dir));
        return 1;
    }
    constexpr int kTotal = 10000;
    std::printf("WMA/WPA/OGG/VQF/AAC/FLAC/OFR handlers: %d reads over %lld real files: %.0f files/s\n", kTotal,
        qlonglong(files.size()), readsPerSecond(files, kTotal));

    // The variable-rate ADTS walk grows with the stream: one header per frame.
    QTemporaryDir tmp;
    for (int frames : { 1000, 10000, 100000 }) {
        const QString path = tmp.filePath(QStringLiteral("vbr%1.aac").arg(frames));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(adtsStream(frames)) < 0)
            return 1;
        f.close();
        std::printf(
            "VBR ADTS, %d frames (%.1f MB): %.1f files/s\n", frames, frames * 400 / 1e6, readsPerSecond({ path }, 20));
    }
    return 0;
}
