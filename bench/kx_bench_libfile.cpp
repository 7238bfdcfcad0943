// kx_bench_libfile.cpp: save and load times and memory of a library of a million entries
//
//   kx_bench_libfile [file]          builds the library, saves it (to file, kept; else a temporary
//                                    file), then loads it in a new process
//   kx_bench_libfile --load <file>   loads only (what the first form runs for the load figures)
//
// The load runs in its own process so that its peak memory is that of the loaded library,
// not of the library the benchmark built first.
#include "app/kx_unit_Session.h"
#include "kx_benchMillionLibrary.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibFile.h"
#include "model/kx_unit_TagClasses.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

namespace {

constexpr int kVolumes = 100;
constexpr int kFoldersPerVolume = 200; // the root and 199 folders on two levels
constexpr int kEntriesPerFolder = 50; // 20 000 folders, 1 000 000 entries

void addEntries(TLibFolder* Folder, int& Serial)
{
    for (int i = 0; i < kEntriesPerFolder; ++i, ++Serial) {
        auto entry = std::make_unique<TLibFolderItem>();
        entry->SetName(QStringLiteral("file %1 of the folder.dat").arg(Serial, 7, 10, QChar(u'0')));
        entry->Size = 1000 + Serial;
        entry->Date = 44000.0 + Serial / 86400.0;
        if (Serial % 10 == 0) {
            EntryTags(*entry).SetTag(QStringLiteral("TITLE"), QStringLiteral("Title number %1").arg(Serial));
            EntryTags(*entry).SetTag(QStringLiteral("ARTIST"), QStringLiteral("Some Artist"));
            EntryTags(*entry).SetTag(QStringLiteral("BITRATE"), qint32(192));
        }
        AddEntrySize(Folder->Add(std::move(entry)));
    }
}

TLibFolder* addFolder(TLibObj& Lib, TLibNode* Parent, const QString& Name)
{
    auto folder = std::make_unique<TLibFolder>();
    folder->Name = Name;
    if (!Parent) {
        folder->SourcePath = QStringLiteral("/media/disc/");
        folder->Serial = QStringLiteral("1234abcd");
        folder->Location = QStringLiteral("Shelf");
    }
    return AddFolderNode(Lib.Tree, Parent, std::move(folder))->Folder();
}

void buildLibrary(TLibObj& Lib)
{
    int serial = 0;
    Lib.Tree->BeginUpdate();
    for (int v = 0; v < kVolumes; ++v) {
        TLibFolder* root = addFolder(Lib, nullptr, QStringLiteral("Volume %1").arg(v, 3, 10, QChar(u'0')));
        addEntries(root, serial);
        TLibNode* level1 = nullptr;
        for (int f = 1; f < kFoldersPerVolume; ++f) {
            // Every tenth folder is a first-level folder; the others sit below the last one.
            const bool top = (f - 1) % 10 == 0;
            TLibFolder* folder
                = addFolder(Lib, top ? root->Node : level1, QStringLiteral("Folder %1").arg(f, 3, 10, QChar(u'0')));
            if (top)
                level1 = folder->Node;
            addEntries(folder, serial);
        }
    }
    Lib.Tree->EndUpdate();
    Lib.Categories.Add(QStringLiteral("Music"));
}

int load(const QString& FileName)
{
    TSession globals;
    const long before = CurrentKiB();
    QElapsedTimer clock;
    clock.start();
    const double cpu = CpuMs();
    LoadLibrary(*globals.Library, FileName, false, globals.LoadOptions(*globals.Library));
    const qint64 ms = clock.elapsed();
    const qint64 cpuUsed = qint64(CpuMs() - cpu);
    const TLibObj& lib = *globals.Library;
    const qint64 entries = qint64(lib.FileCount) + lib.FolderCount;
    std::printf("load: %lld ms (cpu %lld ms), %.0f entries/s, %d folders, %lld entries\n", ms, cpuUsed,
        entries * 1000.0 / std::max<qint64>(ms, 1), globals.VolumeTree.Count(), entries);
    std::printf("load memory: peak %.1f MB, library %.1f MB (%.0f bytes/entry in memory)\n", PeakKiB() / 1024.0,
        (CurrentKiB() - before) / 1024.0, (CurrentKiB() - before) * 1024.0 / std::max<qint64>(entries, 1));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"--load")
        return load(args[2]);

    const QString fileName = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("kx_bench_libfile.kxc"));
    {
        TSession globals;
        QElapsedTimer clock;
        clock.start();
        buildLibrary(*globals.Library);
        std::printf("build: %lld ms\n", clock.elapsed());
        clock.restart();
        const double cpu = CpuMs();
        SaveLibrary(*globals.Library, fileName, globals);
        const qint64 ms = clock.elapsed();
        const qint64 cpuUsed = qint64(CpuMs() - cpu);
        const qint64 entries = qint64(globals.Library->FileCount) + globals.Library->FolderCount;
        const qint64 bytes = QFileInfo(fileName).size();
        std::printf("save: %lld ms (cpu %lld ms), %.0f entries/s, %lld bytes, %.1f bytes/entry\n", ms, cpuUsed,
            entries * 1000.0 / std::max<qint64>(ms, 1), bytes, double(bytes) / double(entries));
        std::printf("save memory: peak %.1f MB (with the library built in memory)\n", PeakKiB() / 1024.0);
    }
    std::fflush(stdout);
    // Once more from the page cache, in a process of its own.
    QProcess loader;
    loader.setProcessChannelMode(QProcess::ForwardedChannels);
    loader.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--load"), fileName });
    loader.waitForFinished(-1);
    if (args.size() == 1)
        QFile::remove(fileName);
    return loader.exitCode();
}
