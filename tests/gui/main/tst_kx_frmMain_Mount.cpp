// tst_kx_frmMain_Mount.cpp: Volume → Open as Folder, from the click to the end of the mount
#include "app/kx_unit_Session.h"
#include "gui/main/kx_frmMain.h"
#include "kx_testMainWindow.h"
#include "kx_testMount.h"
#include "kx_testShell.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibFile.h"
#include "platform/kx_unit_Volumes.h"
#include "scan/kx_unit_Scan.h"
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Drives the miVOpenFolder action of a real main window and checks where it leads: the selected
// volume of a saved library is mounted below the runtime folder and shown in the shell, while an
// unsaved library gets a message instead. The one-time setup prepares the environment for both
// tests. addVolume works on the library behind GlobalData, so each test creates its window first,
// then adds a volume, selects its node and triggers the action. TShellScope and TAskScope collect
// the opened addresses and the messages for checking.
class TestFrmMainMount : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void openAsFolderLastsAsLongAsTheLibrary();
    void unsavedLibraryIsRefused();

private:
    TLibNode* addVolume(const QString& Source, const QString& Title);
};

// The window runs the kavorex-cli it finds on the PATH when none lies beside it.
void TestFrmMainMount::initTestCase()
{
    // The folder goes in front of the old PATH, so the program named by KX_CLI_EXE is found before
    // another one further along.
    const QString cliFolder = QFileInfo(QStringLiteral(KX_CLI_EXE)).absolutePath();
    qputenv("PATH", (cliFolder + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
    // Qt takes a runtime folder only when no one else may enter it.
    QVERIFY(QFile::setPermissions(qEnvironmentVariable("XDG_RUNTIME_DIR"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

TLibNode* TestFrmMainMount::addVolume(const QString& Source, const QString& Title)
{
    TVolumeScan scan(*GlobalData->Library, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
    TAddVolumeRequest add;
    add.Folder = Source;
    add.Title = Title;
    add.Serial = VolumeSerial(Source); // as the add dialog fills it in: reads need it
    return AddVolume(scan, add);
}

void TestFrmMainMount::openAsFolderLastsAsLongAsTheLibrary()
{
    if (!FuseAvailable())
        QSKIP("/dev/fuse is missing: this machine cannot mount with FUSE");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("src"));
    QVERIFY(QDir().mkpath(source));
    QVERIFY(WriteFileBytes(source + QStringLiteral("/a.txt"), "alpha"));
    TTestMainWindow window = NewTestMainWindow();
    TLibNode* disc = addVolume(source, QStringLiteral("Disc"));
    // Both volumes share one source folder. The second is there so that the listing of the mount,
    // which must be just "Disc", proves that the selected volume alone is mounted.
    QVERIFY(disc && addVolume(source, QStringLiteral("Other")));
    // The mount needs a library that has been saved; unsavedLibraryIsRefused covers the other
    // case.
    SaveLibrary(*GlobalData->Library, dir.filePath(QStringLiteral("lib.kxc")), *GlobalData);
    TShellScope shell;
    window->SelectNode(disc);

    window->Action(QStringLiteral("miVOpenFolder"))->trigger();
    QCOMPARE(shell.Opened.size(), 1);
    const QString folder = shell.Opened.first().toLocalFile();
    // The added slash keeps out a neighbour that merely begins with the same name, as /run/x1
    // would for /run/x.
    QVERIFY2(folder.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/'), qPrintable(folder));
    QVERIFY(IsMountPoint(folder));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { QStringLiteral("Disc") });
    QCOMPARE(ReadFileBytes(folder + QStringLiteral("/Disc/a.txt")), QByteArray("alpha"));
    // Asked again, the window shows the same mount.
    window->Action(QStringLiteral("miVOpenFolder"))->trigger();
    QCOMPARE(shell.Opened.size(), 2);
    QCOMPARE(shell.Opened.at(1), shell.Opened.at(0));

    // Closing the library ends the mount and takes its folder away.
    window->ClearLibrary(false);
    QVERIFY(!IsMountPoint(folder));
    QVERIFY(!QFileInfo::exists(folder));

    // So does quitting.
    disc = addVolume(source, QStringLiteral("Disc"));
    // Adding the volume changed the library again, so it is saved once more before the next mount.
    SaveLibrary(*GlobalData->Library, dir.filePath(QStringLiteral("lib.kxc")), *GlobalData);
    window->SelectNode(disc);
    window->Action(QStringLiteral("miVOpenFolder"))->trigger();
    QCOMPARE(shell.Opened.size(), 3);
    const QString again = shell.Opened.last().toLocalFile();
    QVERIFY(IsMountPoint(again));
    // The library is not cleared first, so the teardown of the window alone has to end the mount.
    window.reset();
    QVERIFY(!IsMountPoint(again));
}

void TestFrmMainMount::unsavedLibraryIsRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TTestMainWindow window = NewTestMainWindow();
    TLibNode* disc = addVolume(dir.path(), QStringLiteral("Disc"));
    QVERIFY(disc);
    TShellScope shell;
    TAskScope ask;
    window->SelectNode(disc);
    window->Action(QStringLiteral("miVOpenFolder"))->trigger();
    // Comparing the whole list proves that one message appeared and no other. No FUSE check is
    // needed here, as the refusal comes before a mount.
    QCOMPARE(ask->Asked, QStringList { GlobalData->GetText(QStringLiteral("errMountUnsaved")) });
    QVERIFY(shell.Opened.isEmpty());
}

QTEST_MAIN(TestFrmMainMount)
#include "tst_kx_frmMain_Mount.moc"
