// kx_bench_tenMillion.cpp: a generated library of ten million entries saved, loaded, searched by
// name and for duplicates, with the time and peak memory of each step
//
//   kx_bench_tenMillion [ENTRIES] [--keep FILE]   builds a library of ENTRIES entries (default
//                                    10 000 000) in memory and saves it (to FILE, kept; else a
//                                    temporary file), then loads and searches it in a new process
//   kx_bench_tenMillion --load FILE  loads FILE, searches a name and runs the duplicate search
//
// The load runs in its own process so that its peak memory is that of the loaded library, not
// of the library built before. The shape: a hundred volumes per ten million entries, folders of
// 10 to 1000 entries on two levels, one folder of 100 000 entries in the first volume, camera
// and track names that repeat across volumes (some with the same size), a tag record on one
// entry in twenty. Keep a library for the window benchmark with --keep.
#include "app/kx_unit_Session.h"
#include "kx_benchMillionLibrary.h"
#include "model/kx_unit_LibFile.h"
#include "model/kx_unit_TagClasses.h"
#include "search/kx_unit_Search.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kDefaultEntries = 10'000'000;
constexpr qint64 kEntriesPerVolume = 100'000;
constexpr int kBigFolderEntries = 100'000;
// What the name search looks for: one track title, found once per volume or so.
const QString kSearchedName = QStringLiteral("Song 4711");

// A fixed sequence, so every run builds the same library.
class TSequence
{
public:
    quint32 Next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(m_state >> 33);
    }
    int Between(int Low, int High) { return Low + int(Next() % quint32(High - Low + 1)); }

private:
    quint64 m_state = 0x5eed;
};

class TLibraryGenerator
{
public:
    TLibraryGenerator(TLibObj& Library, qint64 Entries)
        : m_library(Library)
        , m_target(Entries)
    {
    }

    qint64 Run()
    {
        const qint64 volumes = std::max<qint64>(1, m_target / kEntriesPerVolume);
        m_library.Tree->BeginUpdate();
        for (qint64 v = 0; v < volumes && m_made < m_target; ++v) {
            const qint64 quota = (m_target - m_made) / (volumes - v);
            addVolume(int(v), m_made + quota);
        }
        m_library.Tree->EndUpdate();
        m_library.Recount();
        return m_made;
    }

private:
    void addVolume(int Number, qint64 End)
    {
        auto root = std::make_unique<TLibFolder>();
        root->Name = QStringLiteral("Disc %1").arg(Number, 3, 10, QChar(u'0'));
        root->SourcePath = QStringLiteral("/media/disc/");
        root->Serial = QStringLiteral("%1").arg(0x1000abcdU + quint32(Number), 8, 16, QChar(u'0'));
        root->Location = QStringLiteral("Shelf %1").arg(Number % 12);
        root->Date = 44000.0 + Number;
        TLibNode* volume = AddFolderNode(m_library.Tree, nullptr, std::move(root));
        addFiles(volume, m_random.Between(3, 12), End);
        // The folder of 100 000 comes on top of the volume's share; the later volumes get less.
        if (Number == 0)
            addFiles(addFolder(volume, QStringLiteral("All photos")), kBigFolderEntries,
                std::min(m_target, std::max(End, m_made + kBigFolderEntries + 1)));
        for (int top = 0; m_made < End; ++top) {
            TLibNode* folder = addFolder(volume, QStringLiteral("Folder %1").arg(top, 3, 10, QChar(u'0')));
            addFiles(folder, m_random.Between(10, 1000), End);
            const int below = m_random.Between(0, 9);
            for (int sub = 0; sub < below && m_made < End; ++sub) {
                TLibNode* subfolder = addFolder(folder, QStringLiteral("Part %1").arg(sub));
                addFiles(subfolder, m_random.Between(10, 1000), End);
            }
        }
    }

    // The folder's node, and its entry in the parent's list as a scan makes it.
    TLibNode* addFolder(TLibNode* Parent, const QString& Name)
    {
        TLibFolderItem* entry = Parent->Folder()->Add(TLibFolderItem::NewFolder(Name, 44000.0));
        if (entry)
            ++m_made;
        return AddFolderNode(m_library.Tree, Parent, std::make_unique<TLibFolder>(Name));
    }

    void addFiles(TLibNode* Node, int Count, qint64 End)
    {
        TLibFolder* folder = Node->Folder();
        // Every tenth folder holds the same small file, as many real folders do.
        if (m_folders++ % 10 == 0 && m_made < End)
            add(folder, TLibFolderItem::NewFile(QStringLiteral("Thumbs.db"), 4096, 44000.25));
        for (int i = 0; i < Count && m_made < End; ++i, ++m_serial)
            add(folder, newFile(m_serial));
    }

    void add(TLibFolder* Folder, std::unique_ptr<TLibFolderItem> Entry)
    {
        if (TLibFolderItem* added = Folder->Add(std::move(Entry))) {
            AddEntrySize(added);
            ++m_made;
        }
    }

    // Names of consecutive serials never repeat within 100 000, so no folder gets a name twice;
    // camera names repeat with the same size across volumes, track names with other sizes.
    std::unique_ptr<TLibFolderItem> newFile(qint64 Serial)
    {
        const int n = int(Serial % 100000);
        const TDateTime date = 40000.0 + double(Serial % 5000) + double(Serial % 86400) / 86400.0;
        switch (Serial % 5) {
        case 0:
            return TLibFolderItem::NewFile(
                QStringLiteral("IMG_%1.JPG").arg(n, 5, 10, QChar(u'0')), 1'500'000 + n * 37, date);
        case 1: {
            auto entry
                = TLibFolderItem::NewFile(QStringLiteral("%1 - Song %2.mp3").arg(n % 20 + 1, 2, 10, QChar(u'0')).arg(n),
                    m_random.Between(2'000'000, 9'000'000), date);
            if (Serial % 20 == 1) {
                EntryTags(*entry).SetTag(QStringLiteral("Artist"), QStringLiteral("Artist %1").arg(n % 997));
                EntryTags(*entry).SetTag(QStringLiteral("Title"), QStringLiteral("Song %1").arg(n));
            }
            return entry;
        }
        case 2:
            return TLibFolderItem::NewFile(
                QStringLiteral("report %1 of the year.pdf").arg(Serial), m_random.Next() % 5'000'000, date);
        case 3:
            return TLibFolderItem::NewFile(
                QStringLiteral("source_file_%1.cpp").arg(Serial), m_random.Next() % 80'000, date);
        default:
            return TLibFolderItem::NewFile(
                QStringLiteral("Document-%1.txt").arg(Serial), m_random.Next() % 20'000, date);
        }
    }

    TLibObj& m_library;
    qint64 m_target;
    qint64 m_made = 0;
    qint64 m_serial = 0;
    qint64 m_folders = 0;
    TSequence m_random;
};

// Wall time of a step and the CPU time this process spent in it (the machine may be shared).
class TStepClock
{
public:
    TStepClock()
    {
        m_wall.start();
        m_cpu = CpuMs();
    }
    void Print(const char* Step, const QString& Detail = QString())
    {
        const double cpu = CpuMs();
        std::printf("%-20s %7.2f s (cpu %7.2f s)   peak %6.0f MB   now %6.0f MB   %s\n", Step,
            double(m_wall.nsecsElapsed()) / 1e9, (cpu - m_cpu) / 1000.0, PeakKiB() / 1024.0, CurrentKiB() / 1024.0,
            qPrintable(Detail));
        std::fflush(stdout);
        m_wall.restart();
        m_cpu = CpuMs();
    }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

int loadAndSearch(const QString& FileName)
{
    TSession session;
    const long before = CurrentKiB();
    TStepClock clock;
    LoadLibrary(*session.Library, FileName, false, session.LoadOptions(*session.Library));
    const TLibObj& library = *session.Library;
    const qint64 entries = qint64(library.FileCount) + library.FolderCount;
    clock.Print("load",
        QStringLiteral("%1 entries in %2 folders, %3 bytes/entry in memory")
            .arg(entries)
            .arg(session.VolumeTree.Count())
            .arg(double(CurrentKiB() - before) * 1024.0 / double(std::max<qint64>(entries, 1)), 0, 'f', 0));

    // What the end of every long action walks to count the library for its bars and summary.
    clock = TStepClock();
    session.Library->Recount();
    clock.Print("recount");

    TSearch search(*session.Library, session);
    search.Criteria.Name = kSearchedName;
    clock = TStepClock();
    search.Run();
    clock.Print("name search", QStringLiteral("\"%1\": %2 rows").arg(kSearchedName).arg(search.Results.Rows.size()));

    search.Criteria.Name.clear();
    search.Criteria.Duplicates = true;
    clock = TStepClock();
    search.Run();
    clock.Print("duplicates by name",
        QStringLiteral("%1 of %2 entries share a name")
            .arg(search.Results.DupRows.size())
            .arg(search.Results.Rows.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == u"--load")
        return loadAndSearch(args[1]);
    QString kept;
    if (const qsizetype keep = args.indexOf(QStringLiteral("--keep")); keep >= 0 && keep + 1 < args.size()) {
        kept = args[keep + 1];
        args.remove(keep, 2);
    }
    const qint64 entries = args.isEmpty() ? kDefaultEntries : args[0].toLongLong();
    if (entries <= 0 || args.size() > 1) {
        std::fprintf(stderr, "usage: kx_bench_tenMillion [ENTRIES] [--keep FILE] | --load FILE\n");
        return 2;
    }
    const QString fileName = kept.isEmpty() ? QDir::temp().filePath(QStringLiteral("kx_bench_tenMillion.kxc")) : kept;
    {
        TSession session;
        TStepClock clock;
        const qint64 made = TLibraryGenerator(*session.Library, entries).Run();
        clock.Print("build in memory",
            QStringLiteral("%1 entries in %2 folders, %3 volumes")
                .arg(made)
                .arg(session.VolumeTree.Count())
                .arg(session.Library->VolumeCount));
        SaveLibrary(*session.Library, fileName, session);
        clock.Print("save", QStringLiteral("%1 MB").arg(QFileInfo(fileName).size() / 1e6, 0, 'f', 1));
        session.VolumeTree.Clear();
        session.NewLibrary(false);
        clock.Print("free");
    }
    // Once more from the page cache, in a process of its own.
    QProcess loader;
    loader.setProcessChannelMode(QProcess::ForwardedChannels);
    loader.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--load"), fileName });
    loader.waitForFinished(-1);
    if (kept.isEmpty())
        QFile::remove(fileName);
    return loader.exitStatus() == QProcess::NormalExit ? loader.exitCode() : 1;
}
