// kx_bench_gui_soak.cpp: random use of the main window while actions run, for MINUTES minutes
// (default 10) in rounds of STEPS steps (default 600), each on fresh data with its own seed.
// A round's seed is printed before it starts; KX_SOAK_SEED=seed replays it in the soak test.
// Usage: kx_bench_gui_soak [MINUTES] [STEPS]
#include "app/kx_unit_Session.h"
#include "gui/main/kx_frmMain.h"
#include "kx_benchWindowHome.h"
#include "kx_testMainWindow.h"
#include "kx_testSoak.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

// Runs soak rounds until the time is up and sums their counts for one report at the end. Each
// round gets a new main window and temporary folder, lets a driver take its steps with the round's
// seed, then adds the driver's counts and findings to the total; the next round uses the seed plus
// one. Findings are only printed: the exit code is 0 with or without them, and 2 for bad
// arguments.
int main(int argc, char* argv[])
{
    const TBenchHome home;
    QApplication app(argc, argv);
    const double minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 10.0;
    const qint64 steps = argc > 2 ? QString::fromLocal8Bit(argv[2]).toLongLong() : 600;
    // Text that is not a number converts to 0, so it ends here as well.
    if (minutes <= 0 || steps <= 0) {
        std::fprintf(stderr, "usage: kx_bench_gui_soak [MINUTES] [STEPS]\n");
        return 2;
    }

    quint32 seed = TSoakDriver::SeedFromEnvironment();
    TSoakCounts total;
    int rounds = 0;
    QElapsedTimer clock;
    clock.start();
    // The time is checked between rounds only, so a round that has begun is finished and the run
    // can exceed MINUTES.
    while (clock.elapsed() < qint64(minutes * 60000.0)) {
        std::printf("round %d seed %u\n", rounds + 1, seed);
        // Flushed so that the seed is already out should the round crash or hang.
        std::fflush(stdout);
        // Destroyed in reverse order at the end of the round: driver, window, then folder.
        QTemporaryDir dir;
        TTestMainWindow window = NewTestMainWindow();
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            std::printf("  the window did not become active\n");
        TSoakDriver soak(*window, dir.path(), seed);
        soak.Run(steps);
        const TSoakCounts& c = soak.Counts();
        total.Steps += c.Steps;
        total.Commands += c.Commands;
        total.Dialogs += c.Dialogs;
        total.Selections += c.Selections;
        total.Paints += c.Paints;
        total.Nested += c.Nested;
        total.SourceChanges += c.SourceChanges;
        for (const QString& f : c.Findings)
            total.Findings << QStringLiteral("seed %1: %2").arg(seed).arg(f);
        if (!GlobalData->Stopped)
            total.Findings << QStringLiteral("seed %1: an action was left running").arg(seed);
        ++rounds;
        ++seed;
    }
    std::printf("minutes %.1f, rounds %d, steps %lld, commands %lld, dialogs answered %lld, selections %lld, "
                "paints %lld, nested steps %lld, source changes %lld\n",
        double(clock.elapsed()) / 60000.0, rounds, total.Steps, total.Commands, total.Dialogs, total.Selections,
        total.Paints, total.Nested, total.SourceChanges);
    std::printf("findings %lld\n", qint64(total.Findings.size()));
    for (const QString& f : total.Findings)
        std::printf("  %s\n", qPrintable(f));
    return 0;
}
