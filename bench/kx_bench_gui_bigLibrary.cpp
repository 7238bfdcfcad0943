// kx_bench_gui_bigLibrary.cpp: the main window with a big library: opening it, selecting its largest
// folder, sorting that folder by each column, a name search and a duplicate search with its list
// sorted, each with its time and the longest wait of the event loop
//
//   kx_bench_gui_bigLibrary LIBRARY [NAME]   NAME is searched for (default "Song 4711")
//
// Make a library of ten million entries with `kx_bench_tenMillion 10000000 --keep FILE`.
// The event loop's waits are taken as the scan benchmark takes them: a 5 ms timer runs through
// each step and the longest time between two of its ticks is the longest freeze a user sees.
// The machine may be shared: the CPU time of each step tells how much of it was this program.
#include "app/kx_unit_Session.h"
#include "gui/main/kx_frmMain.h"
#include "gui/search/kx_frmSearch.h"
#include "gui/search/kx_gui_ResultView.h"
#include "gui/search/kx_gui_SearchModels.h"
#include "kx_benchMillionLibrary.h"
#include "kx_benchWindowHome.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Runs Step from the event loop, then lets the window paint what it changed; with Settled, the
// step lasts until it holds (a result list sorts big lists from the event loop).
void runStep(const QString& What, const std::function<void()>& Step, const std::function<bool()>& Settled = {})
{
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    QEventLoop loop;
    double ms = 0;
    double cpu = 0;
    QTimer::singleShot(0, [&] {
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = CpuMs();
        Step();
        do
            QApplication::processEvents();
        while (Settled && !Settled());
        ms = double(clock.nsecsElapsed()) / 1e6;
        cpu = CpuMs() - cpuBefore;
        loop.quit();
    });
    tick.start();
    sinceTick.start();
    loop.exec();
    longestGap = std::max(longestGap, sinceTick.elapsed());
    tick.stop();
    std::printf("%-44s %8.1f ms (cpu %7.1f ms)   longest event-loop wait %5lld ms   peak %5.0f MB\n", qPrintable(What),
        ms, cpu, longestGap, PeakKiB() / 1024.0);
    std::fflush(stdout);
}

TLibNode* largestFolder(TLibTree& Tree)
{
    TLibNode* largest = nullptr;
    for (TLibNode* node : Tree.Items()) {
        if (node->Folder() && (!largest || node->Folder()->Count() > largest->Folder()->Count()))
            largest = node;
    }
    return largest;
}

} // namespace

int main(int argc, char* argv[])
{
    const TBenchHome home;
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2 || !QFile::exists(args[0])) {
        std::fprintf(stderr, "usage: kx_bench_gui_bigLibrary LIBRARY [NAME]\n");
        return 2;
    }
    const QString name = args.size() > 1 ? args[1] : QStringLiteral("Song 4711");
    TSession session;
    TfrmMain window(session);
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    TLibTree& tree = session.VolumeTree;

    runStep(QStringLiteral("open library until the trees are shown"), [&] { window.OpenStartupLibrary({ args[0] }); });
    std::printf("  %d volumes, %d folders, %d files\n", session.Library->VolumeCount, session.Library->FolderCount,
        session.Library->FileCount);
    if (tree.TopCount() == 0) {
        std::fprintf(stderr, "the library holds no volume\n");
        return 1;
    }
    runStep(QStringLiteral("select the first volume"), [&] { window.SelectNode(tree.Child(nullptr, 0)); });
    TLibNode* big = largestFolder(tree);
    runStep(
        QStringLiteral("select a folder of %1 entries").arg(big->Folder()->Count()), [&] { window.SelectNode(big); });
    for (int column = flcName; column < flcCount; ++column)
        runStep(QStringLiteral("sort it by column %1").arg(column), [&] { window.lvColumnClick(column); });
    runStep(QStringLiteral("sort it by column %1 again").arg(int(flcName)), [&] { window.lvColumnClick(flcName); });

    TfrmSearch* search = window.SearchWindow();
    runStep(QStringLiteral("name search \"%1\"").arg(name), [&] {
        search->ShowSearchBy(name);
        search->tbFindClick();
    });
    std::printf("  %zu rows found\n", search->Search().Results.Rows.size());
    auto* duplicates = search->findChild<TResultView*>(QStringLiteral("slvdup"));
    const auto* duplicateRows = qobject_cast<const TSearchListModel*>(duplicates->model());
    const auto sorted = [&] { return !duplicateRows->Sorting(); };
    runStep(
        QStringLiteral("duplicate search by name over every entry"), [&] { search->ShowSearchDuplicates({}); }, sorted);
    std::printf("  %zu of %zu entries share a name\n", search->Search().Results.DupRows.size(),
        search->Search().Results.Rows.size());
    for (const int column : { int(TSearchResultModel::colSize), int(TSearchResultModel::colName) }) {
        runStep(
            QStringLiteral("sort the duplicates by column %1").arg(column),
            [&] { emit duplicates->header()->sectionClicked(column); }, sorted);
    }
    runStep(QStringLiteral("select the first volume again"), [&] { window.SelectNode(tree.Child(nullptr, 0)); });
    session.Library->Modified = false;
    return 0;
}
