// kx_bench_search.cpp: searching a library of a million entries by name, and for duplicates (prints figures)
#include "app/kx_unit_Session.h"
#include "search/kx_unit_Search.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int kVolumes = 10;
constexpr int kFoldersPerVolume = 1000;
constexpr int kFilesPerFolder = 100; // 10 * 1000 * 100 = 1 000 000 entries
// One entry in 50 takes one of these names, so each of them occurs ten times.
constexpr int kSharedNames = 2000;

// Counts the status refreshes, standing in for the window (no widgets in this program).
class TStatusCounter final : public TSearchProgress
{
public:
    int Refreshes = 0;
    void ShowSearchStatus(const QString&) override { ++Refreshes; }
    void ProcessEvents() override { QCoreApplication::processEvents(); }
};

void build()
{
    TLibTree* tree = GlobalData->Library->Tree;
    tree->BeginUpdate();
    int serial = 0;
    for (int v = 0; v < kVolumes; ++v) {
        auto root = std::make_unique<TLibFolder>();
        root->Name = QStringLiteral("Volume %1").arg(v);
        TLibNode* volume = AddFolderNode(tree, nullptr, std::move(root));
        for (int f = 0; f < kFoldersPerVolume; ++f) {
            const QString folderName = QStringLiteral("Folder %1").arg(f, 4, 10, QChar(u'0'));
            volume->Folder()->Add(TLibFolderItem::NewFolder(folderName, 45000));
            auto folder = std::make_unique<TLibFolder>();
            folder->Name = folderName;
            TLibFolder* target = AddFolderNode(tree, volume, std::move(folder))->Folder();
            for (int i = 0; i < kFilesPerFolder; ++i, ++serial) {
                const QString name = serial % 50 == 0
                    ? QStringLiteral("Shared Song %1.MP3").arg(serial / 50 % kSharedNames)
                    : QStringLiteral("Track %1 of the set.mp3").arg(serial);
                target->Add(TLibFolderItem::NewFile(name, 4096 + serial % 1000, 45000.5));
            }
        }
    }
    tree->EndUpdate();
}

void run(const char* What, TSearch& Search)
{
    TStatusCounter status;
    Search.Progress = &status;
    QElapsedTimer clock;
    clock.start();
    Search.Run();
    const qint64 ms = clock.elapsed();
    std::printf("  %-44s %8lld ms  %8zu rows  %7zu duplicates  %4d status refreshes\n", What, ms,
        Search.Results.Rows.size(), Search.Results.DupRows.size(), status.Refreshes);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TSession data;
    QElapsedTimer clock;
    clock.start();
    build();
    GlobalData->Library->Recount();
    std::printf("library: %d folders, %d files built in %lld ms\n", GlobalData->Library->FolderCount,
        GlobalData->Library->FileCount, clock.elapsed());

    TSearch search(*GlobalData->Library, *GlobalData);
    search.Criteria.Name = QStringLiteral("song 1");
    run("name substring \"song 1\", any case", search);
    search.Criteria.MatchCase = true;
    search.Criteria.Name = QStringLiteral("Song 1");
    run("name substring \"Song 1\", match case", search);
    search.Criteria.MatchCase = false;
    search.Criteria.Name = QStringLiteral("no such name");
    run("name substring without a match", search);
    search.Criteria.Name.clear();
    run("every entry (all criteria empty)", search);
    search.Criteria.Duplicates = true;
    run("duplicates over every entry", search);
    search.Criteria.Name = QStringLiteral("song");
    run("duplicates of names containing \"song\"", search);
    return 0;
}
