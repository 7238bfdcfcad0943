// kx_bench_checksums.cpp: reading files for their content checksums against cat, on the same cached files (prints
// figures)
#include "platform/kx_unit_FileChecksum.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRounds = 5;

// Seconds of the fastest of kRounds runs of Work.
template <typename F> double fastest(F Work)
{
    double best = 1e30;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        Work();
        best = std::min(best, clock.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

// Arguments: the number of files and their size in MiB (default 8 files of 64 MiB). The files
// are written to a temporary folder and read once before timing, so both readers see the cache.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 8;
    const qint64 mib = argc > 2 ? std::atoll(argv[2]) : 64;
    QTemporaryDir dir;
    QStringList paths;
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 2654435761u) >> 11);
    for (int f = 0; f < files; ++f) {
        QFile file(dir.filePath(QStringLiteral("f%1.bin").arg(f)));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (qint64 m = 0; m < mib; ++m) {
            block[0] = char(m + f);
            file.write(block);
        }
        paths << file.fileName();
    }
    const double megabytes = double(files) * double(mib);

    const auto cat = [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("cat"), paths);
        process.waitForFinished(-1);
    };
    const auto checksums = [&] {
        for (const QString& path : paths)
            if (ReadFileChecksum(path).Status != TFileChecksum::Read)
                std::exit(1);
    };
    cat(); // into the cache
    const double catSeconds = fastest(cat);
    const double sumSeconds = fastest(checksums);
    std::printf("%d files of %lld MiB, cached, fastest of %d rounds\n", files, static_cast<long long>(mib), kRounds);
    std::printf("  cat FILES >/dev/null   %8.1f MiB/s\n", megabytes / catSeconds);
    std::printf("  ReadFileChecksum       %8.1f MiB/s  (%.0f %% of cat)\n", megabytes / sumSeconds,
        100.0 * catSeconds / sumSeconds);
    return 0;
}
