// kx_bench_search.cpp: searching a library of a million entries by name, and for duplicates (prints figures)
#include "app/kx_unit_Session.h"
#include "kx_benchMillionLibrary.h"
#include "search/kx_unit_Search.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// One entry in 50 takes one of these names, so each of them occurs ten times.
constexpr int kSharedNames = 2000;

void build()
{
    // Serials 100 000 apart share a name: 50 / 50 % 2000 and 100 050 / 50 % 2000 both give 1, so
    // both entries are "Shared Song 1.MP3". The other names contain the serial itself, so they
    // differ wherever the serials do.
    BuildBenchLibrary(GlobalData->Library->Tree, [](TLibFolder& Folder, quint64 Serial) {
        const QString name = Serial % 50 == 0 ? QStringLiteral("Shared Song %1.MP3").arg(Serial / 50 % kSharedNames)
                                              : QStringLiteral("Track %1 of the set.mp3").arg(Serial);
        // The size depends on Serial % 1000, so entries with the same shared name also have the
        // same size: serials 50 and 100 050 both get 4146 bytes.
        Folder.Add(TLibFolderItem::NewFile(name, qint64(4096 + Serial % 1000), 45000.5));
    });
}

// Runs the search with whatever criteria the caller has set; a new counter for each call keeps the
// refreshes of one search out of the next line.
void run(const char* What, TSearch& Search)
{
    TBenchStatusCounter status;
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

    // One search object serves every step and keeps its criteria between them, so each step sets
    // only what changes and the order matters.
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
