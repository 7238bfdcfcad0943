// kx_bench_sizeThreads.cpp: totalling a million entries on a size thread while the event loop runs (prints figures)
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_SizeThreads.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int kVolumes = 10;
constexpr int kFoldersPerVolume = 100;
constexpr int kFilesPerFolder = 1000; // 1 000 000 entries in all

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TLibTree tree;
    qint64 expected = 0;
    for (int v = 0; v < kVolumes; ++v) {
        TLibNode* volume = AddFolderNode(&tree, nullptr, std::make_unique<TLibFolder>(QStringLiteral("V%1").arg(v)));
        for (int f = 0; f < kFoldersPerVolume; ++f) {
            TLibNode* folder = AddFolderNode(&tree, volume, std::make_unique<TLibFolder>(QStringLiteral("F%1").arg(f)));
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const qint64 size = 1 + (i % 4096);
                folder->Folder()->Add(TLibFolderItem::NewFile(QStringLiteral("file %1.mp3").arg(i), size, 45000));
                expected += size;
            }
        }
    }
    QElapsedTimer prepare;
    prepare.start();
    PrepareForSizeThreads(&tree);
    const qint64 prepareMs = prepare.elapsed();

    TFolderFileSizeThread thread(&tree, nullptr);
    int reports = 0;
    qint64 lastTotal = 0;
    QObject::connect(&thread, &TFileSizeThread::TotalChanged, &thread, [&](qint64 Total) {
        ++reports;
        lastTotal = Total;
    });
    // A 5 ms timer on the event loop stands in for the window: its longest gap is how long the
    // window would not answer.
    QElapsedTimer tick;
    qint64 longestGap = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { longestGap = std::max(longestGap, tick.restart()); });
    QElapsedTimer clock;
    qint64 countMs = 0;
    // The last report is queued before finished; quitting a little later lets it arrive.
    QObject::connect(&thread, &QThread::finished, &app, [&] {
        countMs = clock.elapsed();
        QTimer::singleShot(100, &app, &QCoreApplication::quit);
    });
    clock.start();
    tick.start();
    timer.start();
    thread.start();
    app.exec();
    std::printf("size thread over %d entries\n", kVolumes * kFoldersPerVolume * kFilesPerFolder);
    std::printf("  sorting the entry lists first: %lld ms\n", static_cast<long long>(prepareMs));
    std::printf("  count:                         %lld ms\n", static_cast<long long>(countMs));
    std::printf("  reports delivered:             %d\n", reports);
    std::printf("  longest event-loop gap:        %lld ms\n", static_cast<long long>(longestGap));
    std::printf("  last total %s\n", lastTotal == expected ? "exact" : "WRONG");
    return lastTotal == expected ? 0 : 1;
}
