// tst_kx_frmMain_Update.cpp: what the main window shows while an update frees the entries on screen
#include "app/kx_unit_Session.h"
#include "gui/main/kx_frmCheckResults.h"
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_PanelBar.h"
#include "kx_testMainWindow.h"
#include "kx_testScan.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibClasses.h"
#include "scan/kx_unit_Scan.h"
#include "scan/kx_unit_Update.h"
#include <QAction>
#include <QDir>
#include <QListView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <sys/stat.h>
#include <utime.h>

class TestFrmMainUpdate : public QObject
{
    Q_OBJECT
private slots:
    void listAndInfoDropWhatAnUpdateDeletes();
    void verifyAndOnlyHereFromTheVolumeMenu();
};

// The update runs as the engine, without the command's refill at the end: the list is painted
// in the state the action leaves it, as a paint from the action's own event processing would.
void TestFrmMainUpdate::listAndInfoDropWhatAnUpdateDeletes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.path() + QStringLiteral("/src");
    QVERIFY(QDir().mkpath(source + QStringLiteral("/sub")));
    for (const char* name : { "a.txt", "b.txt", "keep.txt", "sub/c.txt" })
        makeFile(source + u'/' + QLatin1String(name), 7);
    TTestMainWindow window = NewTestMainWindow();
    GlobalData->Handlers.LoadDefaultHandlers();
    TVolumeScan scan(*GlobalData->Library, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
    TAddVolumeRequest add;
    add.Folder = source;
    add.Title = QStringLiteral("Disc");
    TLibNode* volume = AddVolume(scan, add);
    QVERIFY(volume);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->SelectNode(volume);
    TFileListModel* list = window->ListModel();
    TLibFolderItem* doomed = volume->Folder()->Find(QStringLiteral("b.txt"));
    doomed->SetComments(QStringLiteral("gone soon"));
    window->lv->selectionModel()->setCurrentIndex(
        list->index(list->RowOf(doomed), 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(window->infomemo->toPlainText(), QStringLiteral("gone soon"));

    QVERIFY(QFile::remove(source + QStringLiteral("/a.txt")));
    QVERIFY(QFile::remove(source + QStringLiteral("/b.txt")));
    TUpdateRequest request;
    request.Source = source;
    request.RealSource = true;
    request.DeleteMissing = true;
    QVERIFY(UpdateVolume(scan, volume, request));

    QStringList names;
    for (int r = 0; r < list->rowCount(); ++r)
        names << list->data(list->index(r, flcName)).toString();
    QCOMPARE(names, (QStringList { "sub", "keep.txt" }));
    // Painting reads every visible row.
    for (QWidget* view : QList<QWidget*> { window->lv, window->lvStack, window->tvNodes })
        view->grab();
    QCOMPARE(window->SelectedEntry(), nullptr);
    QVERIFY(window->infomemo->toPlainText().isEmpty());
}

namespace {

QStringList resultRows(const TfrmCheckResults* Results)
{
    QStringList rows;
    for (int r = 0; r < Results->RowCount(); ++r) {
        const TCheckResultRow row = Results->Row(r);
        rows << row.Kind + u' ' + row.Path + u' ' + QString::number(row.Size);
    }
    return rows;
}

} // namespace

// The two Volume menu checks show their findings in a list of their own and the status bar,
// write them to the messages pane, and change nothing.
void TestFrmMainUpdate::verifyAndOnlyHereFromTheVolumeMenu()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.path() + QStringLiteral("/src");
    const QString copy = dir.path() + QStringLiteral("/copy");
    QVERIFY(QDir().mkpath(source) && QDir().mkpath(copy));
    QVERIFY(WriteFileBytes(source + QStringLiteral("/a.txt"), "alpha"));
    QVERIFY(WriteFileBytes(source + QStringLiteral("/b.txt"), "bravo"));
    QVERIFY(WriteFileBytes(copy + QStringLiteral("/other name.txt"), "alpha"));
    TTestMainWindow window = NewTestMainWindow();
    GlobalData->Handlers.LoadDefaultHandlers();
    TVolumeScan scan(*GlobalData->Library, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
    TAddVolumeRequest add;
    add.Folder = source;
    add.Title = QStringLiteral("Disc");
    add.Checksums = true;
    TLibNode* volume = AddVolume(scan, add);
    add.Folder = copy;
    add.Title = QStringLiteral("Copy");
    QVERIFY(volume && AddVolume(scan, add));
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    // "b.txt" has no copy elsewhere; "a.txt" has one under another name.
    window->SelectNode(volume);
    window->msgs->clear();
    window->Action(QStringLiteral("miVOnlyHere"))->trigger();
    QString shown = window->msgs->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("Only here (by checksum): ")) && shown.contains(QStringLiteral("b.txt")),
        qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("a.txt")), qPrintable(shown));
    TfrmCheckResults* results = window->CheckResultsWindow();
    QTRY_VERIFY(results->isVisible());
    QCOMPARE(resultRows(results), QStringList { "by checksum Disc\\b.txt 5" });
    QCOMPARE(window->sb_main->Text(1), QStringLiteral("1 file only here"));
    results->close();

    // One byte of a.txt rots (size and date kept), b.txt goes.
    struct stat before
    {
    };
    QVERIFY(stat(QFile::encodeName(source + QStringLiteral("/a.txt")).constData(), &before) == 0);
    QVERIFY(WriteFileBytes(source + QStringLiteral("/a.txt"), "alphx"));
    const struct utimbuf times
    {
        before.st_atime, before.st_mtime
    };
    QVERIFY(utime(QFile::encodeName(source + QStringLiteral("/a.txt")).constData(), &times) == 0);
    QVERIFY(QFile::remove(source + QStringLiteral("/b.txt")));
    QVERIFY(WriteFileBytes(source + QStringLiteral("/c.txt"), "charlie"));
    GlobalData->Library->Modified = false;
    TAskScope ask;
    ask->FileNames.push_back(source);
    window->msgs->clear();
    window->Action(QStringLiteral("miVVerify"))->trigger();
    shown = window->msgs->toPlainText();
    QCOMPARE(ask->FileRequests.size(), 1);
    QCOMPARE(ask->FileRequests.first().Start, volume->Folder()->SourcePath);
    QVERIFY2(
        shown.contains(QStringLiteral("Damaged: ")) && shown.contains(QStringLiteral("Missing: ")), qPrintable(shown));
    QVERIFY(!GlobalData->Library->Modified);
    QVERIFY(volume->Folder()->Find(QStringLiteral("b.txt")));

    // The list: sorted by path at first, then by the user's column; sizes from the library
    // where it holds the entry, from the medium for a new file.
    QTRY_VERIFY(results->isVisible());
    QCOMPARE(
        resultRows(results), QStringList({ "damaged Disc\\a.txt 5", "missing Disc\\b.txt 5", "new Disc\\c.txt 7" }));
    results->lvResults->sortByColumn(TfrmCheckResults::rcSize, Qt::DescendingOrder);
    QCOMPARE(results->Row(0).Name, QStringLiteral("c.txt"));
    const QString outcome = QStringLiteral("3 differences: 1 damaged, 1 missing, 1 new");
    QCOMPARE(window->sb_main->Text(1), outcome);
    QVERIFY(window->sbMessages->isVisibleTo(window.get()));
    QCOMPARE(window->sbMessages->text(), outcome);

    // Enter on a row selects its entry in the main window.
    window->SelectNode(nullptr);
    results->lvResults->setCurrentIndex(results->lvResults->model()->index(1, 0));
    results->lvResults->setFocus();
    QTest::keyClick(results->lvResults, Qt::Key_Return);
    QCOMPARE(window->SelectedNode(), volume);
    QCOMPARE(window->SelectedEntry(), volume->Folder()->Find(results->Row(1).Name));

    // The export writes the rows as shown, a tab between the columns.
    ask->FileNames.push_back(dir.path() + QStringLiteral("/found.txt"));
    results->btnExport->click();
    const QStringList lines
        = QString::fromUtf8(ReadFileBytes(dir.path() + QStringLiteral("/found.txt"))).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(QStringLiteral("new\tDisc\\c.txt\t")), qPrintable(lines[0]));

    // Closed, the results come back from the outcome on the problems button.
    results->close();
    QVERIFY(!results->isVisible());
    window->sbMessages->click();
    QVERIFY(results->isVisible());
}

QTEST_MAIN(TestFrmMainUpdate)
#include "tst_kx_frmMain_Update.moc"
