// tst_kx_unit_Update.cpp: updating volumes from real temporary folders, and texts-only updates
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Paths.h"
#include "kx_testAudio.h"
#include "kx_testScan.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include "scan/kx_unit_Scan.h"
#include "scan/kx_unit_Update.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>
#include <utime.h>

namespace {

// Everything a scan decides about a volume below its title: entries with size, date, folder
// mark and tags, folder nodes with their sizes. Folder dates are left out: a scan leaves a new
// node's date 0 and the date of a folder entry as first met, an update refreshes a known node.
QStringList describe(TLibNode* Volume)
{
    // Paths are cut to the part below the volume's own path, so two volumes with different titles
    // but the same contents give equal lists.
    QStringList lines;
    const QString top = LibraryPath(Volume->Folder());
    // GetNext runs on past the end of the volume into whatever follows in the tree, so HasAsParent
    // ends the walk there. The volume itself is let in by the first comparison.
    for (TLibNode* n = Volume; n && (n == Volume || n->HasAsParent(Volume)); n = n->GetNext()) {
        const TLibFolder* folder = n->Folder();
        const QString path = LibraryPath(folder).mid(top.size());
        lines << QStringLiteral("[%1] size %2").arg(path).arg(folder->Size);
        for (int i = 0; i < folder->Count(); ++i) {
            const TLibFolderItem* e = folder->Items(i);
            // An archive is marked as a folder but is a file on disk, so its date is kept in the
            // comparison; a plain folder gets 0.
            const TDateTime date = e->IsFolder && !IsArchiveName(e->Name()) ? 0 : e->Date;
            // The tag text is joined on after the placeholders are filled, so a percent sign in a
            // tag is not taken for one.
            lines << QStringLiteral("%1%2 %3 %4 %5").arg(path, e->Name()).arg(e->Size).arg(date).arg(e->IsFolder)
                    + (e->Tags() ? e->Tags()->Text() : QString());
        }
    }
    return lines;
}

// Sets access and modification time alike, in whole seconds. A failed comparison leaves only this
// helper; the calling test is marked as failed but goes on.
void setTime(const QString& Path, time_t Time)
{
    const utimbuf times { Time, Time };
    QCOMPARE(utime(QFile::encodeName(Path).constData(), &times), 0);
}

} // namespace

// Each slot starts from the small folder tree made by init, adds it as a volume, changes the disk,
// updates and checks the library. QtTest calls init and cleanup around each test function and each
// data row, so rows share neither files nor session. Many checks compare the updated volume with a
// fresh add of the same folder.
class TestUpdate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deletedNewAndChangedFiles();
    void levelLimitKeepsEntries();
    void addedFolderTakesItsSortedPlace_data();
    void addedFolderTakesItsSortedPlace();
    void stopDeletesNothing();
    void archiveRelistedIntoItsFolder();
    void serialAndOtherMedium_data();
    void serialAndOtherMedium();
    void unreadableSourceChangesNothing_data();
    void unreadableSourceChangesNothing();
    void subfolderMatchedAgainstItself();
    void textsOnly_data();
    void textsOnly();

private:
    // Levels 0 sets no depth limit: with it the scan goes down to sub/deep, while 1 stops at the
    // top folder.
    TLibNode* add(const QString& Title = QStringLiteral("Disc"), quint16 Levels = 0, const QString& Serial = {});
    // An empty Source stands for DefaultUpdateSource of the selected node.
    bool update(TLibNode* Selected, bool Delete = true, quint16 Levels = 0, const QString& Source = {},
        const QString& Serial = {});
    QString src(const char* Relative) const { return m_source + u'/' + QLatin1String(Relative); }

    // Assigning a new QTemporaryDir in init deletes the folder of the test before; cleanup leaves
    // it on disk until then.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_source;
    std::unique_ptr<TSession> m_global;
    TScanView m_view;
    std::unique_ptr<TVolumeScan> m_scan;
};

// src/ a.txt(5) sub/{b.txt(3) deep/{c.txt(7)}} empty/
void TestUpdate::init()
{
    // The stored settings are dropped before the session is made, so that values left by an
    // earlier test do not reach it.
    TKeyStore::Reset();
    TKeyStore::Instance().DeleteKey(SettingsRoot);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_source = m_dir->path() + QStringLiteral("/src");
    QVERIFY(QDir().mkpath(src("sub/deep")));
    QVERIFY(QDir().mkpath(src("empty")));
    // The file sizes 5, 3 and 7 are distinct and add up to 15, which the size checks of the tests
    // build on.
    makeFile(src("a.txt"), 5);
    makeFile(src("sub/b.txt"), 3);
    makeFile(src("sub/deep/c.txt"), 7);
    m_global = std::make_unique<TSession>();
    m_global->View = &m_view;
    m_global->Handlers.LoadDefaultHandlers();
    // The view is reset by assignment, so its address, already handed to the session, stays valid.
    m_view = TScanView();
    // The scan comes last because it is built from the session's library and the handlers loaded
    // above.
    m_scan = std::make_unique<TVolumeScan>(
        *m_global->Library, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
}

// The scan goes before the session whose library it was built on.
void TestUpdate::cleanup()
{
    m_scan.reset();
    m_global.reset();
}

// Sort and serial settings are read from the session at the time of the call. A test may call this
// again after changing the disk to get a second volume as the yardstick for the updated one.
TLibNode* TestUpdate::add(const QString& Title, quint16 Levels, const QString& Serial)
{
    TAddVolumeRequest request;
    request.Folder = m_source;
    request.Title = Title;
    request.Serial = Serial;
    request.Levels = Levels;
    request.CheckSerial = m_global->CheckSerial;
    request.AlphaSort = m_global->AlphaSort;
    return AddVolume(*m_scan, request);
}

bool TestUpdate::update(TLibNode* Selected, bool Delete, quint16 Levels, const QString& Source, const QString& Serial)
{
    TUpdateRequest request;
    // For a subfolder the default is that folder's own path, as in src/sub/, and not the source of
    // the whole volume.
    request.Source = Source.isEmpty() ? DefaultUpdateSource(Selected) : Source;
    request.RealSource = true;
    request.DeleteMissing = Delete;
    request.Levels = Levels;
    request.Serial = Serial;
    request.AlphaSort = m_global->AlphaSort;
    // Cleared before each update, so checks on the messages see the last update alone.
    m_view.Messages.clear();
    return UpdateVolume(*m_scan, Selected, request);
}

// Covers removal, change and addition in one update, then checks that the result equals a fresh
// scan.
void TestUpdate::deletedNewAndChangedFiles()
{
    TLibNode* volume = add();
    const qint64 before = volume->Folder()->Size;
    QCOMPARE(before, 15);
    QVERIFY(QFile::remove(src("sub/b.txt")));
    QVERIFY(QDir(src("sub/deep")).removeRecursively());
    makeFile(src("a.txt"), 9);
    // A fixed time makes the expected date exact and surely different from the one stored by the
    // first scan.
    setTime(src("a.txt"), 1200000000);
    QFile mp3(src("sub/new.mp3"));
    QVERIFY(mp3.open(QIODevice::WriteOnly));
    // The file is 20 frames of 417 bytes and a 128-byte ID3v1 block, 8468 bytes in all. The tag
    // block has to be last, since ID3v1 is looked for at the end of a file.
    mp3.write(MpegFrames(QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(6, '\x55'), 417, 20)
        + ID3v1Block("New Song", "Band", "", "2001", "", 0, 17));
    mp3.close();

    QVERIFY(update(volume));
    // The count is of entries removed from their folder: c.txt goes with deep/ and is not counted
    // on its own.
    QVERIFY(m_view.Messages.contains(QStringLiteral("Deleted: 2 files"))); // b.txt and deep/
    QCOMPARE(m_view.Messages.filter(QStringLiteral("Updated Disc\\ ")).size(), 1);
    // 9 bytes for the changed a.txt and 8468 for the song make 8477: the sizes of removed files
    // must be taken off the folders above them.
    QCOMPARE(volume->Folder()->Size, 9 + 417 * 20 + 128);
    const TLibFolderItem* a = volume->Folder()->Find(u"a.txt");
    QCOMPARE(a->Date, FileTimeToDateTime(1200000000));
    TLibNode* sub = FindFolderNode(volume, src("sub/"));
    QVERIFY(sub);
    QVERIFY(!sub->Folder()->Find(u"b.txt"));
    // Count is the number of child nodes: the node of deep/ has to go together with its entry in
    // sub.
    QCOMPARE(sub->Count(), 0);
    const TLibFolderItem* song = sub->Folder()->Find(u"new.mp3");
    QVERIFY(song);
    // Tags on a file first met by the update show that the handlers run there too, not only when a
    // volume is added.
    QVERIFY(song->Tags());
    QVERIFY2(song->Tags()->Text().contains(QStringLiteral("Title=New Song")), qPrintable(song->Tags()->Text()));
    QVERIFY(m_global->Library->Modified);
    // The scan object is used again for the add below, so an update must not leave Texts set on
    // it.
    QVERIFY(!m_scan->Texts);

    // The same as reading the changed folder afresh.
    QCOMPARE(describe(volume), describe(add()));
}

// With one level, sub and empty are listed as entries but not entered. The update must not take
// their unread contents for missing ones, nor add nodes for them.
void TestUpdate::levelLimitKeepsEntries()
{
    TLibNode* volume = add(QStringLiteral("Disc"), 1);
    QVERIFY(update(volume, true, 1));
    QVERIFY(m_view.Messages.contains(QStringLiteral("Deleted: 0 files")));
    QCOMPARE(volume->Count(), 0);
    QCOMPARE(describe(volume), describe(add(QStringLiteral("Disc"), 1)));
    // a.txt, empty and sub.
    QCOMPARE(volume->Folder()->Count(), 3);
}

void TestUpdate::addedFolderTakesItsSortedPlace_data()
{
    QTest::addColumn<bool>("alphaSort");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("sorted tree") << true << QStringList { "empty", "mid", "sub", "sub/ant", "sub/deep" };
    // The folders known before keep their places; ant comes after deep and mid after sub, each at
    // the end of its own parent.
    QTest::newRow("sorting switched off: appended")
        << false << QStringList { "empty", "sub", "sub/deep", "sub/ant", "mid" };
}

void TestUpdate::addedFolderTakesItsSortedPlace()
{
    QFETCH(bool, alphaSort);
    QFETCH(QStringList, expected);
    TLibNode* volume = add();
    QVERIFY(QDir().mkpath(src("mid")));
    QVERIFY(QDir().mkpath(src("sub/ant")));
    // Set after the first add, so both rows start from the same tree and only the update's way of
    // placing new nodes differs.
    m_global->AlphaSort = alphaSort;
    QVERIFY(update(volume));
    QStringList shown;
    // The tree is at most two folders deep here, so the parent's name in front is enough to tell
    // the nodes apart.
    for (TLibNode* n = volume->GetNext(); n && n->HasAsParent(volume); n = n->GetNext())
        shown << (n->Parent() == volume ? n->Text() : n->Parent()->Text() + u'/' + n->Text());
    QCOMPARE(shown, expected);
}

// A walk that was stopped cannot tell a missing file from one it had not reached, so nothing may
// be deleted, though a.txt and sub really are gone.
void TestUpdate::stopDeletesNothing()
{
    TLibNode* volume = add();
    const QStringList before = describe(volume);
    QVERIFY(QFile::remove(src("a.txt")));
    QVERIFY(QDir(src("sub")).removeRecursively());
    makeFile(src("z1.txt"), 1);
    makeFile(src("z2.txt"), 1);
    // The add above may already have sent reports; the count starts again so that the stop falls
    // into the update.
    m_view.Reports = 0;
    m_view.StopAfterReports = 1;
    // A stopped update still returns true: what it took in stays, unlike the case of a source that
    // cannot be read.
    QVERIFY(update(volume));
    QVERIFY(m_view.Messages.contains(QStringLiteral("Deleted: 0 files")));
    QVERIFY(FindFolderNode(volume, src("sub/deep/")));
    // Every entry is still there; the walk took in what it met before the stop.
    const QStringList after = describe(volume);
    // Lines that start with a bracket hold folder sizes, which may grow by the new files, so only
    // entry lines are compared.
    for (const QString& line : before) {
        if (!line.startsWith(u'['))
            QVERIFY2(after.contains(line), qPrintable(line));
    }
}

// When an archive changes, its members must be replaced inside the existing node, with no second
// node beside it.
void TestUpdate::archiveRelistedIntoItsFolder()
{
    writeZip(src("sub/pack.zip"), { { "x.txt", QByteArray(3, 'x'), 1000000000 }, { "d/y.txt", "yy", 1000000000 } });
    TLibNode* volume = add();
    // Both listings hold 5 bytes in all, 3 + 2 and then 4 + 1, so the folder size alone would not
    // show a stale listing; the entry checks below do.
    writeZip(src("sub/pack.zip"), { { "d/y.txt", "yyyy", 1100000000 }, { "z.txt", "z", 1100000000 } });

    QVERIFY(update(volume));
    int archives = 0;
    TLibNode* zip = nullptr;
    // The whole tree is searched instead of stopping at the first match, because a duplicate node
    // is just what has to be noticed.
    for (TLibNode* n : m_global->VolumeTree.Items()) {
        if (n->HasAsParent(volume) && n->Folder()->Name == QStringLiteral("pack.zip")) {
            ++archives;
            zip = n;
        }
    }
    QCOMPARE(archives, 1);
    QCOMPARE(zip->Folder()->Count(), 2);
    QVERIFY(!zip->Folder()->Find(u"x.txt"));
    QVERIFY(zip->Folder()->Find(u"d")->IsFolder); // members keep their folders
    QCOMPARE(zip->Item(0)->Folder()->Find(u"y.txt")->Size, 4);
    QCOMPARE(zip->Folder()->Size, 4 + 1);
    QVERIFY(zip->Folder()->Find(u"z.txt"));
    QCOMPARE(describe(volume), describe(add()));

    // The archive gone from the disk takes its folder node along.
    QVERIFY(QFile::remove(src("sub/pack.zip")));
    QVERIFY(update(volume));
    // The trailing slash asks for the archive's node, not for its entry in sub.
    QVERIFY(!FindFolderNode(volume, src("sub/pack.zip/")));
    QCOMPARE(describe(volume), describe(add()));
}

// Missing files are deleted unless both serials are known and differ. The volume's own serial is
// filled in when empty and otherwise kept.
void TestUpdate::serialAndOtherMedium_data()
{
    QTest::addColumn<QString>("volumeSerial");
    QTest::addColumn<QString>("sourceSerial");
    QTest::addColumn<bool>("deleteMissing");
    QTest::addColumn<QString>("serialAfter");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("empty is filled") << QString() << "abcd0001" << true << "abcd0001" << true;
    QTest::newRow("same medium") << "abcd0001"
                                 << "abcd0001" << true << "abcd0001" << true;
    QTest::newRow("source serial unknown") << "abcd0001" << QString() << true << "abcd0001" << true;
    QTest::newRow("another medium") << "abcd0001"
                                    << "ffff0002" << true << "abcd0001" << false;
    // Said even when nothing was to be deleted: the user is merging another disc.
    QTest::newRow("another medium, no deleting") << "abcd0001"
                                                 << "ffff0002" << false << "abcd0001" << false;
}

void TestUpdate::serialAndOtherMedium()
{
    QFETCH(QString, volumeSerial);
    QFETCH(QString, sourceSerial);
    QFETCH(bool, deleteMissing);
    QFETCH(QString, serialAfter);
    QFETCH(bool, deleted);
    TLibNode* volume = add(QStringLiteral("Disc"), 0, volumeSerial);
    QVERIFY(QFile::remove(src("a.txt")));
    makeFile(src("new.txt"), 2);
    QVERIFY(update(volume, deleteMissing, 0, {}, sourceSerial));
    QCOMPARE(volume->Folder()->Serial, serialAfter);
    // Find gives null for a missing entry, so the negation is true exactly when a.txt was deleted.
    QCOMPARE(!volume->Folder()->Find(u"a.txt"), deleted);
    // New files are taken in from another medium as well; only deleting is held back.
    QVERIFY(volume->Folder()->Find(u"new.txt"));
    QCOMPARE(m_view.Messages.filter(QStringLiteral("another medium")).size(), deleted ? 0 : 1);
}

void TestUpdate::unreadableSourceChangesNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("gone") << "gone";
    QTest::newRow("a file") << "file";
    QTest::newRow("no permission") << "mode";
}

// A source that cannot be listed must not be taken for an empty folder, or the update would delete
// the whole volume's contents.
void TestUpdate::unreadableSourceChangesNothing()
{
    QFETCH(QString, change);
    TLibNode* volume = add();
    const QStringList before = describe(volume);
    QVERIFY(QDir(m_source).removeRecursively());
    if (change == QStringLiteral("file")) {
        makeFile(m_source, 4);
    } else if (change == QStringLiteral("mode")) {
        // Permission bits do not stop root, so this row could not fail as intended.
        if (geteuid() == 0)
            QSKIP("root reads every folder");
        QVERIFY(QDir().mkpath(m_source));
        // Without the read right the folder exists but cannot be listed.
        QVERIFY(QFile::setPermissions(m_source, QFileDevice::WriteOwner));
    }
    QVERIFY(!update(volume));
    // One message only, and it names the source, so the user learns which path failed.
    QCOMPARE(m_view.Messages.size(), 1);
    QVERIFY(m_view.Messages.first().contains(m_source));
    QCOMPARE(describe(volume), before);
    // Gives the rights back so that the temporary folder can be removed. In the row where the
    // source is gone the call fails, and its result is not looked at.
    QFile::setPermissions(m_source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The update of a subfolder has to stay within it, with just the sizes passed up to the volume.
void TestUpdate::subfolderMatchedAgainstItself()
{
    TLibNode* volume = add();
    const QString sourcePath = volume->Folder()->SourcePath;
    TLibNode* sub = FindFolderNode(volume, src("sub/"));
    QCOMPARE(DefaultUpdateSource(sub), src("sub/"));
    makeFile(src("sub/deep/more.txt"), 4);
    makeFile(src("top.txt"), 1); // outside the updated folder: not taken in
    QVERIFY(update(sub));
    QCOMPARE(m_view.Messages.filter(QStringLiteral("Updated Disc\\sub\\ ")).size(), 1);
    QVERIFY(FindFolderNode(volume, src("sub/deep/"))->Folder()->Find(u"more.txt"));
    QVERIFY(!volume->Folder()->Find(u"top.txt"));
    // The volume's source must not be replaced by the path of the subfolder.
    QCOMPARE(volume->Folder()->SourcePath, sourcePath);
    // The 4 bytes of more.txt are added to the first 15; the byte of top.txt is not.
    QCOMPARE(volume->Folder()->Size, 15 + 4);

    // Another folder as the source of sub: its contents replace sub's, nothing moves up.
    const QString other = m_dir->path() + QStringLiteral("/other");
    QVERIFY(QDir().mkpath(other + QStringLiteral("/deep")));
    makeFile(other + QStringLiteral("/o.txt"), 6);
    const int nodes = m_global->VolumeTree.Count();
    QVERIFY(update(sub, true, 0, other));
    // deep exists in both sources and is matched by name, so its node is used again and the node
    // count stays the same.
    QCOMPARE(m_global->VolumeTree.Count(), nodes);
    QCOMPARE(sub->Folder()->Count(), 2); // o.txt and deep/
    QVERIFY(sub->Folder()->Find(u"o.txt"));
    // The other deep/ is empty, so c.txt and more.txt go. The node is still found under the old
    // source path, as the volume's source did not change.
    QCOMPARE(FindFolderNode(volume, src("sub/deep/"))->Folder()->Count(), 0);
    QCOMPARE(volume->Folder()->SourcePath, sourcePath);
    // a.txt with 5 bytes and o.txt with 6 are all that is left.
    QCOMPARE(volume->Folder()->Size, 5 + 6);
    QCOMPARE(volume->Folder()->Count(), 3); // a.txt, empty/, sub/; top.txt is not taken in
}

void TestUpdate::textsOnly_data()
{
    QTest::addColumn<bool>("folders");
    QTest::addColumn<bool>("files");
    QTest::addColumn<QStringList>("marked"); // what gets category A, relative to the volume
    QTest::newRow("no box") << false << false << QStringList { "sub", "[sub\\]" };
    QTest::newRow("folders") << true << false << QStringList { "sub", "[sub\\]", "sub\\deep", "[sub\\deep\\]" };
    // With files alone, deep is marked as an entry of sub, but its own folder record, which would
    // show as [sub\deep\], is not.
    QTest::newRow("files") << false << true
                           << QStringList { "sub", "[sub\\]", "sub\\b.txt", "sub\\deep", "sub\\deep\\c.txt" };
}

void TestUpdate::textsOnly()
{
    QFETCH(bool, folders);
    QFETCH(bool, files);
    QFETCH(QStringList, marked);
    TLibNode* volume = add();
    TLibNode* sub = FindFolderNode(volume, src("sub/"));
    makeFile(src("sub/unseen.txt"), 1); // texts only: the disk is not read
    // Built by hand instead of through update(), which would set RealSource and so have the disk
    // read.
    TUpdateRequest request;
    request.Texts.Category = QStringLiteral("A");
    request.Texts.Comments = QStringLiteral("note");
    request.Texts.Folders = folders;
    request.Texts.Files = files;
    request.Source = DefaultUpdateSource(sub);
    QVERIFY(UpdateVolume(*m_scan, sub, request));

    QStringList got;
    const QString top = LibraryPath(volume->Folder());
    // Covers everything from the volume on, not just sub, so a mark set outside the selected
    // folder shows up as well. The marks come in tree order, which the expected lists follow.
    for (TLibNode* n = volume; n; n = n->GetNext()) {
        const TLibFolder* f = n->Folder();
        // Folder records must carry both the category and the comment; for entries only the
        // category is compared.
        if (f->Category == QStringLiteral("A") && f->Comments == QStringLiteral("note"))
            got << u'[' + LibraryPath(f).mid(top.size()) + u']';
        for (int i = 0; i < f->Count(); ++i) {
            if (f->Items(i)->Category() == QStringLiteral("A"))
                got << EntryLibraryPath(f->Items(i)).mid(top.size());
        }
    }
    QCOMPARE(got, marked);
    QVERIFY(!sub->Folder()->Find(u"unseen.txt"));
    QVERIFY(m_global->Library->Modified);
    QVERIFY(!m_scan->Texts);
}

// Runs without a GUI application, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_kx_unit_Update.moc"
