// kx_bench_contentDuplicates.cpp: duplicates by content and "only here" over a million entries (prints figures)
#include "app/kx_unit_Session.h"
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_TagClasses.h"
#include "search/kx_unit_OnlyHere.h"
#include "search/kx_unit_Search.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int kVolumes = 10;
constexpr int kFoldersPerVolume = 1000;
constexpr int kFilesPerFolder = 100; // 10 * 1000 * 100 = 1 000 000 entries
// One file in 20 has no checksum; one in 25 shares its content with nine others (one a volume).
constexpr int kWithoutChecksumEvery = 20;
constexpr int kSharedEvery = 25;

class TStatusCounter final : public TSearchProgress
{
public:
    int Refreshes = 0;
    void ShowSearchStatus(const QString&) override { ++Refreshes; }
    void ProcessEvents() override { QCoreApplication::processEvents(); }
};

quint64 mix(quint64 x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return x;
}

void build()
{
    TLibTree* tree = GlobalData->Library->Tree;
    tree->BeginUpdate();
    quint64 serial = 0;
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
                // The same content key in every volume for the shared ones, so each has ten copies.
                const quint64 content = serial % kSharedEvery == 0 ? serial % 100000 : serial;
                TLibFolderItem* e = target->Add(TLibFolderItem::NewFile(
                    QStringLiteral("Track %1.flac").arg(serial), 4096 + qint64(content % 100000), 45000.5));
                if (serial % kWithoutChecksumEvery != 7) {
                    EntryTags(*e).Items << QStringLiteral("DurationSec=215.4")
                                        << QStringLiteral("Checksum=")
                            + TChecksum::Xxh3(mix(content), mix(content + 1)).Text();
                }
            }
        }
    }
    tree->EndUpdate();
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
    TStatusCounter status;
    search.Progress = &status;
    search.Criteria.Duplicates = true;
    for (const auto& [kind, what] :
        { std::pair { TDuplicateKind::Name, "by name" }, std::pair { TDuplicateKind::NameAndSize, "by name and size" },
            std::pair { TDuplicateKind::Content, "by content" } }) {
        search.Criteria.DuplicateKind = kind;
        clock.start();
        search.Run();
        std::printf("  duplicates %-18s %8lld ms  %8zu rows  %7zu duplicates  %7lld without checksum\n", what,
            clock.elapsed(), search.Results.Rows.size(), search.Results.DupRows.size(),
            static_cast<long long>(search.Results.WithoutChecksum));
    }

    clock.start();
    const TOnlyHereResult only = FindOnlyHere(GlobalData->VolumeTree, { GlobalData->VolumeTree.Child(nullptr, 0) });
    std::printf("  only here on Volume 0          %8lld ms  %8zu files  %lld bytes\n", clock.elapsed(),
        only.Rows.size(), static_cast<long long>(only.TotalSize));
    return 0;
}
