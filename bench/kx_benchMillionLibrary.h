// kx_benchMillionLibrary.h: the library of a million entries the search benchmarks run over, and
// the memory figures the library benchmarks print
#pragma once
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibTree.h"
#include "search/kx_unit_Search.h"
#include <QCoreApplication>
#include <QFile>
#include <functional>
#include <memory>
#include <sys/resource.h>

// The highest resident size of this process so far.
inline long PeakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// CPU time of this process, for figures taken on a shared machine.
inline double CpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The resident size now, so a step's own growth can be told from the peak of earlier steps.
inline long CurrentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

constexpr int kBenchVolumes = 10;
constexpr int kBenchFoldersPerVolume = 1000;
constexpr int kBenchFilesPerFolder = 100; // 10 * 1000 * 100 = 1 000 000 entries

// Counts the status refreshes, standing in for the window (no widgets in these programs).
class TBenchStatusCounter final : public TSearchProgress
{
public:
    int Refreshes = 0;
    void ShowSearchStatus(const QString&) override { ++Refreshes; }
    void ProcessEvents() override { QCoreApplication::processEvents(); }
};

// Volumes "Volume N" of folders "Folder NNNN"; AddFile puts the file numbered Serial into Folder.
inline void BuildBenchLibrary(TLibTree* Tree, const std::function<void(TLibFolder& Folder, quint64 Serial)>& AddFile)
{
    Tree->BeginUpdate();
    quint64 serial = 0;
    for (int v = 0; v < kBenchVolumes; ++v) {
        auto root = std::make_unique<TLibFolder>();
        root->Name = QStringLiteral("Volume %1").arg(v);
        TLibNode* volume = AddFolderNode(Tree, nullptr, std::move(root));
        for (int f = 0; f < kBenchFoldersPerVolume; ++f) {
            const QString folderName = QStringLiteral("Folder %1").arg(f, 4, 10, QChar(u'0'));
            volume->Folder()->Add(TLibFolderItem::NewFolder(folderName, 45000));
            auto folder = std::make_unique<TLibFolder>();
            folder->Name = folderName;
            TLibFolder* target = AddFolderNode(Tree, volume, std::move(folder))->Folder();
            for (int i = 0; i < kBenchFilesPerFolder; ++i, ++serial)
                AddFile(*target, serial);
        }
    }
    Tree->EndUpdate();
}
