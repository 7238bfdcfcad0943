// kx_bench_scan.cpp: adding a generated tree as a volume, timed against find(1) on the same tree,
// and updating that volume from the unchanged tree, timed against the add
//
// kx_bench_scan [TREE] [ROUNDS]: builds TREE (default /tmp/kx_bench_tree) once with 20 000
// folders and 200 000 files unless it is there, then alternates `find TREE -printf '%s %T@\n'`
// and a headless add of TREE with the built-in handlers active, each add followed by an update
// of the new volume from TREE with "delete not found", and prints the times and the peak memory
// of a scan of half the tree and of the whole tree; then how long the event loop waits at most
// during a scan (the window's repaints) and how soon a stop ends one.
#include "app/kx_unit_Session.h"
#include "model/kx_unit_LibClasses.h"
#include "scan/kx_unit_Scan.h"
#include "scan/kx_unit_Update.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTopFolders = 20;
constexpr int kFoldersEach = 1000; // 20 000 folders in all
constexpr int kFilesEach = 10; // 200 000 files in all
const char* const kExtensions[] = { ".txt", ".dat", ".jpg", ".c", ".pdf" };

bool buildTree(const QString& Root, int TopFolders = kTopFolders)
{
    if (QFile::exists(Root + QStringLiteral("/.complete")))
        return true;
    std::printf("building %s ...\n", qPrintable(Root));
    QDir().mkpath(Root);
    for (int t = 0; t < TopFolders; ++t) {
        for (int f = 0; f < kFoldersEach; ++f) {
            const QString folder
                = QStringLiteral("%1/top%2/folder%3").arg(Root).arg(t, 2, 10, QChar(u'0')).arg(f, 4, 10, QChar(u'0'));
            if (!QDir().mkpath(folder))
                return false;
            for (int n = 0; n < kFilesEach; ++n) {
                const QByteArray file = QFile::encodeName(folder) + "/file" + QByteArray::number(n)
                    + kExtensions[(f + n) % std::size(kExtensions)];
                const int fd = ::open(file.constData(), O_CREAT | O_WRONLY, 0644);
                if (fd < 0)
                    return false;
                if (::write(fd, file.constData(), size_t(n * 7)) < 0) {
                    ::close(fd);
                    return false;
                }
                ::close(fd);
            }
        }
    }
    QFile complete(Root + QStringLiteral("/.complete"));
    return complete.open(QIODevice::WriteOnly);
}

double runFind(const QString& Root)
{
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    find.start(QStringLiteral("find"), { Root, QStringLiteral("-printf"), QStringLiteral("%s %T@\\n") });
    find.waitForFinished(-1);
    return double(clock.nsecsElapsed()) / 1e9;
}

struct TScanFigures
{
    double Seconds;
    double UpdateSeconds; // 0 unless asked for
    qint32 Folders;
    qint32 Files;
};

// A headless add of a folder with the built-in handlers, in a session of its own.
struct TBenchAdd
{
    explicit TBenchAdd(const QString& Folder)
        : Scan(*Global.Library, Global, Global.Handlers, Global.TagCaptions())
    {
        Global.Handlers.LoadDefaultHandlers();
        Request.Folder = Folder;
        Request.Title = QStringLiteral("Bench");
    }
    TLibNode* Run() { return AddVolume(Scan, Request); }

    TSession Global;
    TVolumeScan Scan;
    TAddVolumeRequest Request;
};

TScanFigures runScan(const QString& Folder, bool AlsoUpdate = false)
{
    TBenchAdd add(Folder);
    QElapsedTimer clock;
    clock.start();
    TLibNode* volume = add.Run();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    double updateSeconds = 0;
    if (AlsoUpdate) {
        TUpdateRequest update;
        update.Source = Folder;
        update.RealSource = true;
        update.DeleteMissing = true;
        clock.restart();
        UpdateVolume(add.Scan, volume, update);
        updateSeconds = double(clock.nsecsElapsed()) / 1e9;
    }
    return { seconds, updateSeconds, add.Global.Library->FolderCount, add.Global.Library->FileCount };
}

// Peak resident memory of a scan, in a child process so each figure starts from the same base.
long peakKilobytes(const QString& Folder)
{
    const pid_t child = fork();
    if (child == 0) {
        runScan(Folder);
        _exit(0);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    return usage.ru_maxrss;
}

// The longest wait between ticks of a 5 ms timer while a whole scan runs, and the time from a
// stop request, half a second into a second scan, until that scan returns.
struct TResponsiveness
{
    qint64 LongestGapMs = 0;
    qint64 StopMs = -1;
};

TResponsiveness runResponsiveness(const QString& Folder)
{
    TResponsiveness figures;
    const auto scanOnce = [&Folder](bool Stop, qint64& LongestGap) {
        TBenchAdd add(Folder);
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] { LongestGap = std::max(LongestGap, sinceTick.restart()); });
        QElapsedTimer stopClock;
        if (Stop)
            QTimer::singleShot(500, [&] {
                stopClock.start();
                add.Global.RequestStop();
            });
        tick.start();
        sinceTick.start();
        try {
            add.Run();
        } catch (const std::exception&) {
            // A stopped add may end with an error; the time is what counts.
        }
        return stopClock.isValid() ? stopClock.elapsed() : qint64(-1);
    };
    scanOnce(false, figures.LongestGapMs);
    qint64 ignored = 0;
    figures.StopMs = scanOnce(true, ignored);
    return figures;
}

double median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString root = args.size() > 1 ? args[1] : QStringLiteral("/tmp/kx_bench_tree");
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    // The scan's handlers and settings must not come from the user's own key store.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir::tempPath() + QStringLiteral("/kx_bench_config")));
    if (!buildTree(root)) {
        std::fprintf(stderr, "cannot build %s\n", qPrintable(root));
        return 1;
    }
    runFind(root); // the tree's metadata in the cache for both
    // Half the tree as a tree of its own: the scan enters no linked folder.
    const QString half = root + QStringLiteral("_half");
    if (!buildTree(half, kTopFolders / 2)) {
        std::fprintf(stderr, "cannot build %s\n", qPrintable(half));
        return 1;
    }
    // Measured before any scan in this process, so the children start from a small heap.
    const long base = peakKilobytes(root + QStringLiteral("/top00/folder0000"));
    const long halfPeak = peakKilobytes(half);
    const long fullPeak = peakKilobytes(root);
    std::printf("peak memory: empty-ish %ld KiB, half tree %ld KiB, whole tree %ld KiB\n", base, halfPeak, fullPeak);
    std::printf("growth per 100 000 files: half tree %.0f KiB, whole tree %.0f KiB\n", double(halfPeak - base),
        double(fullPeak - base) / 2.0);
    runScan(root);

    std::vector<double> finds, scans, updates;
    TScanFigures last {};
    for (int i = 0; i < rounds; ++i) {
        finds.push_back(runFind(root));
        last = runScan(root, true);
        scans.push_back(last.Seconds);
        updates.push_back(last.UpdateSeconds);
    }
    std::printf("tree: %d folders, %d files (entries of folders: %d)\n", kTopFolders * (kFoldersEach + 1), last.Files,
        last.Folders);
    std::printf("find  median %.3f s  best %.3f s\n", median(finds), *std::min_element(finds.begin(), finds.end()));
    std::printf("scan  median %.3f s  best %.3f s\n", median(scans), *std::min_element(scans.begin(), scans.end()));
    std::printf("scan / find (medians): %.2f\n", median(scans) / median(finds));
    std::printf("update of the unchanged volume  median %.3f s  best %.3f s\n", median(updates),
        *std::min_element(updates.begin(), updates.end()));
    std::printf("update / add (medians): %.2f\n", median(updates) / median(scans));
    const TResponsiveness responsiveness = runResponsiveness(root);
    std::printf("longest event-loop wait during a scan: %lld ms; a stop ended the scan after %lld ms\n",
        responsiveness.LongestGapMs, responsiveness.StopMs);

    return 0;
}
