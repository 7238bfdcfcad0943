// kx_bench_catalogue.cpp: a library file published to a shared catalogue, then searched there
// (prints figures)
//
//   kx_bench_catalogue LIBRARY URI [--checksums]
//
// LIBRARY is a generated library (kx_bench_tenMillion N --keep LIBRARY); URI an empty database
// on a running server. With --checksums every file gets a content checksum first, one in four
// shared with the other files of its size, so the duplicate search has work to do. Prints the time
// of the publish (COPY with the indexes in place, then ANALYZE), the catalogue's size on disk
// per entry, and the times of `info`, a selective name search and the content duplicates query,
// each from a fresh connection to its last row.
#include "app/kx_unit_Session.h"
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibFile.h"
#include "postgres/kx_unit_PgConnection.h"
#include "postgres/kx_unit_PgPublish.h"
#include "postgres/kx_unit_PgQuery.h"
#include "postgres/kx_unit_PgSchema.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

void print(const char* Step, qint64 Ms, const QString& Detail)
{
    std::printf("%-22s %9lld ms  %s\n", Step, static_cast<long long>(Ms), qUtf8Printable(Detail));
    std::fflush(stdout);
}

qint64 addChecksums(TLibObj& Library)
{
    qint64 n = 0;
    for (TLibNode* node : Library.Tree->Items())
        for (int i = 0; node->Folder() && i < node->Folder()->Count(); ++i) {
            TLibFolderItem* entry = node->Folder()->Items(i);
            if (entry->IsFolder)
                continue;
            const quint64 serial = quint64(++n);
            // One file in four has the content that its size stands for, so those of one size
            // are duplicates; the others are unique.
            const quint64 content = serial % 4 == 0 ? quint64(entry->Size) : serial << 32;
            SetEntryChecksum(*entry, TChecksum::Xxh3(content * 0x9E3779B97F4A7C15ULL, content), nullptr);
        }
    return n;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("usage: kx_bench_catalogue LIBRARY URI [--checksums]\n", stderr);
        return 2;
    }
    const QString uri = args.at(2);
    TSession session;
    QElapsedTimer clock;
    clock.start();
    LoadLibrary(*session.Library, args.at(1), false, session.LoadOptions(*session.Library));
    const qint64 entries = qint64(session.Library->FileCount) + session.Library->FolderCount;
    print("load file", clock.elapsed(), QStringLiteral("%1 entries").arg(entries));
    if (args.contains(QStringLiteral("--checksums")))
        print("checksums", 0, QStringLiteral("%1 files").arg(addChecksums(*session.Library)));

    try {
        TPgConnection connection(uri);
        PrepareCatalogueSchema(connection);
        clock.restart();
        for (int i = 0; i < session.VolumeTree.TopCount(); ++i)
            PublishVolume(connection, session.VolumeTree.Child(nullptr, i), session);
        const qint64 copyMs = clock.elapsed();
        connection.Exec("ANALYZE kx_volume, kx_folder, kx_entry");
        const qint64 publishMs = clock.elapsed();
        print("publish", publishMs,
            QStringLiteral("COPY %1 ms, ANALYZE %2 ms, %3 entries/s")
                .arg(copyMs)
                .arg(publishMs - copyMs)
                .arg(entries * 1000 / std::max<qint64>(publishMs, 1)));
        const qint64 bytes = connection
                                 .Exec("SELECT pg_total_relation_size('kx_entry') + pg_total_relation_size('kx_folder') "
                                       "+ pg_total_relation_size('kx_volume')")
                                 .Int(0, 0);
        const qint64 nameIndex = connection.Exec("SELECT pg_relation_size('kx_entry_name')").Int(0, 0);
        print("disk", 0,
            QStringLiteral("%1 MB, %2 bytes/entry (name index %3 bytes/entry)")
                .arg(bytes / 1048576)
                .arg(bytes / std::max<qint64>(entries, 1))
                .arg(nameIndex / std::max<qint64>(entries, 1)));

        clock.restart();
        {
            TPgConnection fresh(uri);
            const TCatalogueCounts counts = CatalogueCounts(fresh);
            print("info", clock.elapsed(), QStringLiteral("%1 volumes, %2 files").arg(counts.Volumes).arg(counts.Files));
        }
        for (const QString& name : { QStringLiteral("Song 4711"), QStringLiteral("IMG_0042") }) {
            clock.restart();
            TSearchCriteria criteria;
            criteria.Name = name;
            qint64 found = 0;
            SearchCatalogue(uri, criteria, TSearchKind::Volumes, [&](const TLibFolderItem&) {
                ++found;
                return true;
            });
            print("search --name", clock.elapsed(), QStringLiteral("\"%1\": %2 rows").arg(name).arg(found));
        }
        clock.restart();
        {
            TPgConnection fresh(uri);
            const qint64 groups = fresh.Exec("SELECT count(*) FROM (SELECT 1 FROM kx_entry WHERE checksum IS NOT NULL "
                                             "GROUP BY checksum, size HAVING count(*) > 1) d")
                                      .Int(0, 0);
            print("duplicates by content", clock.elapsed(), QStringLiteral("%1 groups").arg(groups));
        }
    } catch (const EKavorex& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.Message()));
        return 1;
    }
    return 0;
}
