// tst_kx_frmMain_Update.cpp: what the main window shows while an update frees the entries on screen
#include "app/kx_unit_Session.h"
#include "gui/main/kx_frmMain.h"
#include "kx_testMainWindow.h"
#include "kx_testScan.h"
#include "model/kx_unit_LibClasses.h"
#include "scan/kx_unit_Scan.h"
#include "scan/kx_unit_Update.h"
#include <QDir>
#include <QListView>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

class TestFrmMainUpdate : public QObject
{
    Q_OBJECT
private slots:
    void listAndInfoDropWhatAnUpdateDeletes();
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
    doomed->Comments = QStringLiteral("gone soon");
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

QTEST_MAIN(TestFrmMainUpdate)
#include "tst_kx_frmMain_Update.moc"
