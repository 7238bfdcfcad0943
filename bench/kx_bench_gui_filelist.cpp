// kx_bench_filelist.cpp: filling and sorting the file list with a folder of 100 000 entries (with
// and without tag columns), and opening the volume tree of a library with 1 000 000 entries
#include "gui/main/kx_frmMain.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_Ask.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>
#include <cstdio>

namespace {

// Names in no particular order, with a tenth of them folders and a few archives.
std::unique_ptr<TLibFolderItem> makeEntry(int i)
{
    const QString name
        = QStringLiteral("entry %1 %2.%3")
              .arg((i * 7919) % 100003)
              .arg(i)
              .arg(i % 3 == 0 ? QStringLiteral("mp3") : (i % 3 == 1 ? QStringLiteral("txt") : QStringLiteral("zip")));
    auto e = i % 10 == 0 ? TLibFolderItem::NewFolder(name, 40000 + i % 1000)
                         : TLibFolderItem::NewFile(name, qint64(i) * 37 % 1000003, 40000 + i % 1000);
    e->SetCategory(QStringLiteral("cat %1").arg(i % 17));
    if (i % 3 == 0) {
        // A third carry tags, as the audio files of a music folder do.
        EntryTags(*e).Items = { QStringLiteral("Artist=Artist %1").arg(i % 997), QStringLiteral("Title=Song %1").arg(i),
            QStringLiteral("DurationSec=%1").arg(i % 600), QStringLiteral("BitRateKBS=%1").arg(128 + i % 3 * 64) };
    }
    return e;
}

double ms(QElapsedTimer& t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TSession session;
    TfrmMain window(session);
    window.show();
    TLibTree& tree = GlobalData->VolumeTree;

    // One folder of 100 000 entries.
    auto root = std::make_unique<TLibFolder>();
    root->Name = QStringLiteral("BIG");
    TLibNode* big = AddFolderNode(&tree, nullptr, std::move(root));
    for (int i = 0; i < 100000; ++i)
        big->Folder()->Add(makeEntry(i));
    big->Folder()->Items(0); // the entry list sorts lazily: do it outside the timing

    QElapsedTimer t;
    t.start();
    GlobalData->SortDirections[0] = 2;
    window.SelectNode(big);
    QApplication::processEvents();
    const double fill = ms(t);
    for (int column : { flcName, flcSize, flcDate, flcType, flcCategory }) {
        window.lvColumnClick(column);
        QApplication::processEvents();
        std::printf("sort 100000 entries by column %d: %.1f ms\n", column, ms(t));
    }
    std::printf("select folder of 100000 entries (fill, sort by name, bars, paint): %.1f ms\n", fill);

    // The same folder with three tag columns shown.
    window.SetTagColumns({ QStringLiteral("Artist"), QStringLiteral("DurationSec"), QStringLiteral("BitRateKBS") });
    window.lvColumnClick(flcName);
    window.SelectNode(nullptr);
    QApplication::processEvents();
    t.restart();
    window.SelectNode(big);
    QApplication::processEvents();
    std::printf("select folder of 100000 entries with 3 tag columns (fill, sort, bars, paint): %.1f ms\n", ms(t));
    for (const int column : { int(flcCount), int(flcCount) + 1, int(flcCount) + 2 }) {
        window.lvColumnClick(column);
        QApplication::processEvents();
        std::printf("sort 100000 entries by tag column %d: %.1f ms\n", column, ms(t));
    }

    // A library of 1 000 000 entries in 20 000 folders, opened in the tree.
    tree.Clear();
    tree.BeginUpdate();
    for (int v = 0; v < 20; ++v) {
        auto vol = std::make_unique<TLibFolder>();
        vol->Name = QStringLiteral("VOLUME %1").arg(v);
        TLibNode* volNode = AddFolderNode(&tree, nullptr, std::move(vol));
        for (int f = 0; f < 1000; ++f) {
            TLibNode* folder
                = AddFolderNode(&tree, volNode, std::make_unique<TLibFolder>(QStringLiteral("folder %1").arg(f)));
            for (int e = 0; e < 50; ++e)
                folder->Folder()->Add(makeEntry(e));
        }
    }
    t.restart();
    tree.EndUpdate();
    window.tvNodes->expandAll();
    QApplication::processEvents();
    std::printf("open tree of 20020 folder nodes (1000000 entries), expand all and paint: %.1f ms\n", ms(t));
    window.SelectNode(tree.Child(tree.Child(nullptr, 10), 500));
    QApplication::processEvents();
    std::printf("select a folder deep in that tree: %.1f ms\n", ms(t));
    GlobalData->Library->Modified = false;
    return 0;
}
