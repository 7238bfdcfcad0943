// kx_bench_contentDuplicates.cpp: duplicates by content and "only here" over a million entries (prints figures)
#include "app/kx_unit_Session.h"
#include "kx_benchMillionLibrary.h"
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_TagClasses.h"
#include "search/kx_unit_OnlyHere.h"
#include "search/kx_unit_Search.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// One file in 20 has no checksum; one in 25 shares its content with nine others (one a volume).
constexpr int kWithoutChecksumEvery = 20;
// Divides the 100 000 files of a volume evenly, so the shared serials fall at the same places in
// each one: 4000 contents, 40 000 files in all.
constexpr int kSharedEvery = 25;

// Spreads neighbouring serials over all 64 bits. Each step can be undone, so different inputs
// never give the same result.
quint64 mix(quint64 x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return x;
}

void build()
{
    BuildBenchLibrary(GlobalData->Library->Tree, [](TLibFolder& Folder, quint64 Serial) {
        // The same content key in every volume for the shared ones, so each has ten copies.
        const quint64 content = Serial % kSharedEvery == 0 ? Serial % 100000 : Serial;
        // The size follows from the content, so copies agree in it: serials 25 and 300025 both get
        // content 25 and 4121 bytes. Serials 26 and 300026 also agree in size, at 4122 bytes, but
        // their checksums differ.
        TLibFolderItem* e = Folder.Add(TLibFolderItem::NewFile(
            QStringLiteral("Track %1.flac").arg(Serial), 4096 + qint64(content % 100000), 45000.5));
        // Multiples of 25 leave 0, 5, 10 or 15 here, never 7, so no shared file loses its
        // checksum. 50 000 of the others do.
        if (Serial % kWithoutChecksumEvery != 7) {
            EntryTags(*e).Items << QStringLiteral("DurationSec=215.4")
                                << QStringLiteral("Checksum=") + TChecksum::Xxh3(mix(content), mix(content + 1)).Text();
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TSession data;
    QElapsedTimer clock;
    clock.start();
    build();
    // build() puts files straight into their folders, so the totals are counted here before they
    // are printed.
    GlobalData->Library->Recount();
    std::printf("library: %d folders, %d files built in %lld ms\n", GlobalData->Library->FolderCount,
        GlobalData->Library->FileCount, clock.elapsed());

    TSearch search(*GlobalData->Library, *GlobalData);
    TBenchStatusCounter status;
    search.Progress = &status;
    search.Criteria.Duplicates = true;
    for (const auto& [kind, what] :
        { std::pair { TDuplicateKind::Name, "by name" }, std::pair { TDuplicateKind::NameAndSize, "by name and size" },
            std::pair { TDuplicateKind::Content, "by content" } }) {
        // One search object serves all three runs; only the kind changes between them.
        search.Criteria.DuplicateKind = kind;
        clock.start();
        search.Run();
        std::printf("  duplicates %-18s %8lld ms  %8zu rows  %7zu duplicates  %7lld without checksum\n", what,
            clock.elapsed(), search.Results.Rows.size(), search.Results.DupRows.size(),
            static_cast<long long>(search.Results.WithoutChecksum));
    }

    clock.start();
    // Volume 0 holds serials 0 to 99999, of which the 4000 multiples of 25 have copies on the
    // other nine volumes.
    const TOnlyHereResult only = FindOnlyHere(GlobalData->VolumeTree, { GlobalData->VolumeTree.Child(nullptr, 0) });
    std::printf("  only here on Volume 0          %8lld ms  %8zu files  %lld bytes\n", clock.elapsed(),
        only.Rows.size(), static_cast<long long>(only.TotalSize));
    return 0;
}
