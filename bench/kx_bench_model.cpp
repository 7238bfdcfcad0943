// kx_bench_model.cpp: how adding entries to the library model scales (prints figures; no pass or fail)
#include "model/kx_unit_LibClasses.h"
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// Measures what one entry costs as the library grows to a million entries, in two shapes: all in
// one folder, and spread over 10 000 folders of 100. Both scenarios take the same prepared names
// and add them through AddEntry(), while TReport prints running figures at the checkpoints.
// Timed() then covers single operations on the filled tree, with clearing last because the other
// steps need the entries.
constexpr int kEntries = 1000000;
constexpr int kFolders = 10000;
// Ascending, and the last equals kEntries, so OneFolder() adds every name. ManyFolders() compares
// only after a full folder, so each value must also be a multiple of 100.
const int kCheckpoints[] = { 10000, 100000, 1000000 };

// Directory listings come unsorted, so names arrive in random order.
QStringList RandomNames(int Count)
{
    // A fixed seed gives each run the same names, so figures can be compared.
    QRandomGenerator random(42);
    QStringList names;
    names.reserve(Count);
    // The running number keeps names distinct even if a random value repeats, so no name is a
    // duplicate of an earlier one.
    for (int i = 0; i < Count; ++i)
        names << QStringLiteral("File %1 %2.mp3").arg(random.generate(), 8, 16, QChar('0')).arg(i);
    return names;
}

// The scan's pattern: look the name up, create the entry, add it, add its size.
void AddEntry(TLibFolder* Folder, const QString& Name)
{
    if (Folder->Find(Name))
        return;
    AddEntrySize(Folder->Add(TLibFolderItem::NewFile(Name, 4096, 45000.5, u'/')));
}

class TReport
{
public:
    explicit TReport(const char* Title)
    {
        std::printf(
            "%s\n  %10s %12s %16s %20s\n", Title, "entries", "total ms", "us/entry total", "us/entry since last");
        m_clock.start();
    }
    void Checkpoint(int Done)
    {
        const qint64 ns = m_clock.nsecsElapsed();
        // Example: 10 000 entries after 20 ms and 100 000 after 290 ms give 2.9 us per entry
        // overall, but 270 ms / 90 000 = 3.0 us since the last checkpoint, which shows a slowdown
        // sooner. Done must grow from call to call, or the last division is by zero.
        std::printf("  %10d %12.1f %16.3f %20.3f\n", Done, ns / 1e6, ns / 1e3 / Done,
            (ns - m_lastNs) / 1e3 / (Done - m_lastDone));
        m_lastNs = ns;
        m_lastDone = Done;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    int m_lastDone = 0;
};

void Timed(const char* What, auto&& Work)
{
    QElapsedTimer clock;
    clock.start();
    Work();
    std::printf("  %-44s %10.1f ms\n", What, clock.nsecsElapsed() / 1e6);
}

void OneFolder(const QStringList& Names)
{
    TLibTree tree;
    TLibObj library(&tree, nullptr, QStringLiteral("Kavorex 2.3"));
    auto root = std::make_unique<TLibFolder>();
    root->Name = QStringLiteral("Volume");
    TLibFolder* folder = AddFolderNode(&tree, nullptr, std::move(root))->Folder();

    TReport report("1 000 000 entries into one folder (random name order)");
    int next = 0;
    for (int checkpoint : kCheckpoints) {
        for (; next < checkpoint; ++next)
            AddEntry(folder, Names[next]);
        report.Checkpoint(checkpoint);
    }
    Timed("first sorted access (sorts the list once)", [&] { folder->Items(0); });
    Timed("1 000 000 look-ups by name, other case", [&] {
        int found = 0;
        for (const QString& name : Names)
            found += folder->Find(name.toUpper()) != nullptr;
        if (found != kEntries)
            std::printf("  look-ups found only %d\n", found);
    });
    Timed("recount", [&] { library.Recount(); });
    // Cleared here, inside the clock, rather than left to the end of the scope where it would go
    // unmeasured.
    Timed("clear (destroy every entry)", [&] { tree.Clear(); });
    std::printf("\n");
}

void ManyFolders(const QStringList& Names)
{
    TLibTree tree;
    TLibObj library(&tree, nullptr, QStringLiteral("Kavorex 2.3"));
    auto root = std::make_unique<TLibFolder>();
    root->Name = QStringLiteral("Volume");
    root->SourcePath = QStringLiteral("/media/disc/");
    TLibNode* volume = AddFolderNode(&tree, nullptr, std::move(root));

    // 100 folders of 100 subfolders, 100 entries each, filled folder after folder as a scan does.
    TReport report("1 000 000 entries over 10 000 folders (100 x 100, 100 entries each)");
    const int perFolder = kEntries / kFolders;
    TLibNode* top = nullptr;
    int next = 0;
    size_t checkpoint = 0;
    for (int f = 0; f < kFolders; ++f) {
        // A new top folder starts at every hundredth f, the first at f = 0, so top is set before
        // its first use. f = 257 becomes "Sub 57" in "Folder 2".
        if (f % 100 == 0) {
            const QString name = QStringLiteral("Folder %1").arg(f / 100);
            // A folder goes in twice: as an entry in its parent's list and as a node in the tree.
            AddEntrySize(volume->Folder()->Add(TLibFolderItem::NewFolder(name, 0)));
            top = AddFolderNode(&tree, volume, std::make_unique<TLibFolder>(name));
        }
        const QString name = QStringLiteral("Sub %1").arg(f % 100);
        AddEntrySize(top->Folder()->Add(TLibFolderItem::NewFolder(name, 0)));
        TLibFolder* folder = AddFolderNode(&tree, top, std::make_unique<TLibFolder>(name))->Folder();
        for (int i = 0; i < perFolder; ++i)
            AddEntry(folder, Names[next++]);
        if (checkpoint < std::size(kCheckpoints) && next == kCheckpoints[checkpoint])
            report.Checkpoint(kCheckpoints[checkpoint++]);
    }
    Timed("sort the volume tree", [&] { tree.Sort(); });
    Timed("absolute indexes of all nodes after the sort", [&] { tree.Items(); });
    Timed("recount", [&] { library.Recount(); });
    Timed("find the last folder by real path", [&] {
        // The volume's SourcePath followed by the folder made at f = 9999.
        if (!FindFolderNode(volume, QStringLiteral("/media/disc/Folder 99/Sub 99/")))
            std::printf("  last folder not found\n");
    });
    Timed("clear (destroy every folder and entry)", [&] { tree.Clear(); });
}

} // namespace

// Each scenario best runs in a process of its own ("one" or "many"): the first one's million
// freed entries would otherwise leave the allocator busy consolidating during the second.
int main(int argc, char** argv)
{
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QStringList names = RandomNames(kEntries);
    if (only.isEmpty() || only == u"one")
        OneFolder(names);
    if (only.isEmpty() || only == u"many")
        ManyFolders(names);
    return 0;
}
