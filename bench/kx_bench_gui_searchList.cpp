// kx_bench_gui_searchList.cpp: filling and sorting the search window's result list of 100 000 rows (prints figures)
#include "app/kx_unit_Session.h"
#include "gui/search/kx_frmSearch.h"
#include "gui/search/kx_gui_ResultView.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>

namespace {

// Fills the session's library with one volume of 1000 folders holding 100 files each, opens the
// search form on it off screen, and times the search that fills the list, the list's first paint
// and its sorting. build() reaches the tree through GlobalData, so main() creates the session
// first. The form's handlers are called directly, and timed() reads the clock as soon as they
// return.
constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;

void build()
{
    TLibTree* tree = GlobalData->Library->Tree;
    tree->BeginUpdate();
    auto root = std::make_unique<TLibFolder>();
    root->Name = QStringLiteral("Volume");
    TLibNode* volume = AddFolderNode(tree, nullptr, std::move(root));
    for (int f = 0; f < kFolders; ++f) {
        const QString name = QStringLiteral("Folder %1").arg(f, 4, 10, QChar(u'0'));
        auto folder = std::make_unique<TLibFolder>();
        folder->Name = name;
        TLibFolder* target = AddFolderNode(tree, volume, std::move(folder))->Folder();
        // File numbers run on across folders: file 5 of folder 12 is "Track 1205.mp3".
        for (int i = 0; i < kFilesPerFolder; ++i)
            target->Add(TLibFolderItem::NewFile(
                QStringLiteral("Track %1.mp3").arg(f * kFilesPerFolder + i), 4096 + i, 45000.5));
    }
    tree->EndUpdate();
}

double timed(auto&& Work)
{
    QElapsedTimer clock;
    clock.start();
    Work();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TSession data;
    build();
    TfrmSearch form(data);
    form.resize(1000, 700);
    form.show();
    QApplication::processEvents();
    auto* list = form.findChild<TResultView*>(QStringLiteral("slv"));
    form.findChild<QLineEdit*>(QStringLiteral("edSearch"))->setText(QStringLiteral("track"));

    const double search = timed([&] { form.tbFindClick(); });
    // repaint() paints at once, where update() would only queue the work past the end of the
    // timing.
    const double paint = timed([&] { list->repaint(); });
    std::printf("search of %d entries and filling the list: %.1f ms (%d rows); first paint %.1f ms\n",
        kFolders * kFilesPerFolder, search, list->model()->rowCount(), paint);
    for (int column : { 0, 4, 9 }) {
        const double sort = timed([&] {
            form.slvColumnClick(list, column);
            list->repaint();
        });
        std::printf("sort by column %d and repaint: %.1f ms\n", column, sort);
    }
    return 0;
}
