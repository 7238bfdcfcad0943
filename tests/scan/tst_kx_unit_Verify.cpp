// tst_kx_unit_Verify.cpp: content checksums at add and update, and verifying a volume against its medium
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Paths.h"
#include "kx_testScan.h"
#include "kx_testSupport.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibFile.h"
#include "model/kx_unit_LibOpen.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include "scan/kx_unit_Scan.h"
#include "scan/kx_unit_Update.h"
#include "scan/kx_unit_Verify.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// One fixed time for the files, so that writing a file again with the same bytes also restores its
// date.
constexpr time_t kTime = 1600000000;

void writeBytes(const QString& Path, const QByteArray& Bytes, time_t Time = kTime)
{
    QFile f(Path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(Bytes), Bytes.size());
    f.close();
    // The time is set after the close, since the buffered bytes are written out there at the
    // latest and would move the modification time again.
    const utimbuf times { Time, Time };
    QCOMPARE(utime(QFile::encodeName(Path).constData(), &times), 0);
}

// Changes one byte in place and puts the time back, as rot on a disc would look.
void flipByte(const QString& Path, qint64 At)
{
    // The word struct is needed because stat is also the name of the function called below.
    struct stat before
    {
    };
    QCOMPARE(stat(QFile::encodeName(Path).constData(), &before), 0);
    QFile f(Path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(At));
    char c = 0;
    QVERIFY(f.getChar(&c));
    // Reading the byte moved the position on by one, so it has to go back before the write.
    QVERIFY(f.seek(At));
    // Only the lowest bit is turned, so a second call at the same offset restores the file;
    // flippedDeletedAndNewFiles relies on that.
    QVERIFY(f.putChar(char(c ^ 0x01)));
    f.close();
    // Size and time are now as before, which leaves the contents as the only difference verifying
    // can find.
    const utimbuf times { before.st_atime, before.st_mtime };
    QCOMPARE(utime(QFile::encodeName(Path).constData(), &times), 0);
}

// Findings of different kinds compare equal in whatever order they were reported. Paths of the
// same kind must also come in the order of the expected list, because a multimap keeps equal keys
// in an order that depends on insertion.
QMultiMap<TVerifyKind, QString> findings(const TVerifyReport& Report)
{
    QMultiMap<TVerifyKind, QString> result;
    for (const TVerifyFinding& f : Report.Findings)
        result.insert(f.Kind, f.Path);
    return result;
}

// A null entry, an entry without tags and one without a checksum line all give an empty string. A
// test that expects no checksum therefore checks first, where it matters, that the entry exists.
QString checksumLine(const TLibFolderItem* Entry)
{
    if (!Entry || !Entry->Tags())
        return {};
    const QStringList lines = Entry->Tags()->Items.filter(QStringLiteral("Checksum="));
    return lines.isEmpty() ? QString() : lines.first();
}

} // namespace

// The slots add the same small folder, mostly with checksums, then alter the disk or the stored
// lines and look at the verify report. init and cleanup run around each slot, so damage done to
// the files does not carry over.
class TestVerify : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addStoresChecksumsThatSurviveTheLibraryFile();
    void zipMembersTakeTheStoredCrc();
    void rarMembersTakeTheStoredCrc();
    void flippedDeletedAndNewFiles();
    void changedSizeOrDateIsChangedNotDamaged();
    void fileAndFolderSwappedAndBadLinksOnce();
    void withoutChecksumsNothingIsRead();
    void malformedChecksumIsNotTrusted();
    void specialFilesAreNeverOpened();
    void updateDropsTheChecksumOfAChangedFile();
    void stopDuringAChecksumKeepsNone();

private:
    // Checksums are on by default here; withoutChecksumsNothingIsRead is the slot that turns them
    // off.
    TLibNode* add(bool Checksums = true);
    QString src(const char* Relative) const { return m_source + u'/' + QLatin1String(Relative); }

    // The temporary folder is replaced, and so deleted, by the next init and not by cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_source;
    std::unique_ptr<TSession> m_global;
    TScanView m_view;
    std::unique_ptr<TVolumeScan> m_scan;
};

// src/ a.txt, big.bin (3 MiB and a bit: several read blocks), sub/b.txt, sub/same.txt (b.txt's bytes)
void TestVerify::init()
{
    // Stored settings are removed before the session is made, so that it does not start from those
    // of an earlier test.
    TKeyStore::Reset();
    TKeyStore::Instance().DeleteKey(SettingsRoot);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_source = m_dir->path() + QStringLiteral("/src");
    QVERIFY(QDir().mkpath(src("sub")));
    writeBytes(src("a.txt"), "alpha");
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    // The pattern makes neighbouring bytes differ: index 0 gives 0, index 1 gives 989, cut to
    // 0xDD, and index 2 gives 1979, cut to 0xBB. A file of equal bytes would not show blocks read
    // twice or in the wrong order.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) >> 3);
    writeBytes(src("big.bin"), big);
    writeBytes(src("sub/b.txt"), "bravo");
    writeBytes(src("sub/same.txt"), "bravo");
    m_view = TScanView();
    m_global = std::make_unique<TSession>();
    m_global->View = &m_view;
    m_global->Handlers.LoadDefaultHandlers();
    // Made after the handlers are loaded, because it is built with them and with the session's
    // library.
    m_scan = std::make_unique<TVolumeScan>(
        *m_global->Library, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
}

// The scan is dropped first, as it was built on the library of the session.
void TestVerify::cleanup()
{
    m_scan.reset();
    m_global.reset();
}

TLibNode* TestVerify::add(bool Checksums)
{
    TAddVolumeRequest request;
    request.Folder = m_source;
    request.Title = QStringLiteral("Disc");
    request.Checksums = Checksums;
    return AddVolume(*m_scan, request);
}

void TestVerify::addStoresChecksumsThatSurviveTheLibraryFile()
{
    TLibNode* volume = add();
    QVERIFY(volume);
    const TLibFolderItem* a = volume->Folder()->Find(u"a.txt");
    const TLibFolderItem* big = volume->Folder()->Find(u"big.bin");
    const TLibFolder* sub = FindFolderNode(volume, src("sub/"))->Folder();
    const QString line = checksumLine(a);
    // 32 lower-case hex digits are the 128 bits of the hash; malformedChecksumIsNotTrusted relies
    // on the same strict form.
    QVERIFY2(QRegularExpression(QStringLiteral("^Checksum=xxh3-128:[0-9a-f]{32}$")).match(line).hasMatch(),
        qPrintable(line));
    // Equal bytes, equal checksums; other bytes, another.
    QCOMPARE(checksumLine(sub->Find(u"same.txt")), checksumLine(sub->Find(u"b.txt")));
    QVERIFY(checksumLine(a) != checksumLine(sub->Find(u"b.txt")));
    // big.bin is longer than one read block, so this also covers a checksum put together from
    // several reads.
    QVERIFY(!checksumLine(big).isEmpty());

    // The line is a tag line: a save and a load give it back unchanged.
    const QString file = m_dir->path() + QStringLiteral("/lib.kxc");
    SaveLibrary(*m_global->Library, file, *m_global);
    // The library is read back into the same object, so the entries used afterwards are fetched
    // anew from the tree, while line was kept as text.
    OpenLibrary(*m_global->Library, file, false, false, m_global->LoadOptions(*m_global->Library));
    TLibNode* loaded = m_global->VolumeTree.Child(nullptr, 0);
    QCOMPARE(checksumLine(loaded->Folder()->Find(u"a.txt")), line);
    // The loaded line must also be accepted by the parser, not merely look the same.
    QCOMPARE(ReadEntryChecksum(*loaded->Folder()->Find(u"a.txt")).State, TChecksumState::Present);
}

// Members get the CRC-32 the archive already holds for them, so their checksum kind differs from
// that of files on disk.
void TestVerify::zipMembersTakeTheStoredCrc()
{
    // CRC-32 of "hello" is 3610a686.
    writeZip(src("pack.zip"), { { "dir/hello.txt", "hello", kTime }, { "empty.txt", "", kTime } });
    TLibNode* volume = add();
    TLibNode* archive = FindFolderNode(volume, src("pack.zip/"));
    QVERIFY(archive);
    QCOMPARE(checksumLine(archive->Item(0)->Folder()->Find(u"hello.txt")), QStringLiteral("Checksum=crc32:3610a686"));
    // The CRC-32 of no bytes is 0. It is a valid value and must be stored with all eight digits,
    // not taken for a missing one.
    QCOMPARE(checksumLine(archive->Folder()->Find(u"empty.txt")), QStringLiteral("Checksum=crc32:00000000"));
    // The archive file itself is read as any file.
    QVERIFY(checksumLine(volume->Folder()->Find(u"pack.zip")).startsWith(QStringLiteral("Checksum=xxh3-128:")));
}

// Only the form of the lines is checked, once for a member at the top and once for one in a
// subfolder.
void TestVerify::rarMembersTakeTheStoredCrc()
{
    const QString fixture = SharedFixturesDir() + QStringLiteral("/rar/rar4_basic_dirs_symlink.rar");
    // The sample archive lies outside this test, so without it the slot is skipped instead of
    // failing.
    if (SharedFixturesDir().isEmpty() || !QFile::exists(fixture))
        QSKIP("shared fixtures not present");
    QVERIFY(QFile::copy(fixture, src("pack.rar")));
    TLibNode* volume = add();
    TLibNode* archive = FindFolderNode(volume, src("pack.rar/"));
    QVERIFY(archive);
    static const QRegularExpression crcLine(QStringLiteral("^Checksum=crc32:[0-9a-f]{8}$"));
    QVERIFY(crcLine.match(checksumLine(archive->Folder()->Find(u"test.txt"))).hasMatch());
    QVERIFY(crcLine.match(checksumLine(FindFolderNode(archive, src("pack.rar/testdir/"))->Folder()->Find(u"test.txt")))
                .hasMatch());
    // A folder member has no data of its own to check.
    QCOMPARE(checksumLine(archive->Folder()->Find(u"testdir")), QString());
}

void TestVerify::flippedDeletedAndNewFiles()
{
    TLibNode* volume = add();
    const QString before = checksumLine(volume->Folder()->Find(u"big.bin"));
    // The offset is 2097157 in a file of 3145745 bytes, well past the first megabyte, so a check
    // of the beginning alone would miss it.
    flipByte(src("big.bin"), 2 * 1024 * 1024 + 5);
    QVERIFY(QFile::remove(src("sub/b.txt")));
    writeBytes(src("sub/new.txt"), "new");

    const TVerifyReport report = VerifyVolume(volume, m_source, *m_global);
    const QMultiMap<TVerifyKind, QString> expected { { TVerifyKind::Damaged, QStringLiteral("big.bin") },
        { TVerifyKind::Missing, QStringLiteral("sub/b.txt") }, { TVerifyKind::New, QStringLiteral("sub/new.txt") } };
    // The damaged file kept its size and date, so only reading it and comparing checksums can put
    // it here.
    QCOMPARE(findings(report), expected);
    QCOMPARE(report.Same, 2); // a.txt, sub/same.txt
    QVERIFY(!report.AllSame());
    // Only the start is compared, because the message goes on after the counts.
    QVERIFY2(m_view.Messages.last().startsWith(
                 QStringLiteral("Verified Disc: 2 same, 0 changed, 1 damaged, 1 missing, 1 new, 0 unreadable")),
        qPrintable(m_view.Messages.last()));
    // Nothing of the library changed.
    QCOMPARE(checksumLine(volume->Folder()->Find(u"big.bin")), before);
    QVERIFY(FindFolderNode(volume, src("sub/"))->Folder()->Find(u"b.txt"));
    QVERIFY(!FindFolderNode(volume, src("sub/"))->Folder()->Find(u"new.txt"));

    // The unchanged medium is all the same.
    flipByte(src("big.bin"), 2 * 1024 * 1024 + 5);
    QVERIFY(QFile::remove(src("sub/new.txt")));
    // Written with the default time, so the size, date and checksum of the stored entry fit again.
    writeBytes(src("sub/b.txt"), "bravo");
    QVERIFY(VerifyVolume(volume, m_source, *m_global).AllSame());
}

// A file whose size or date differs was edited, so it counts as changed although its checksum no
// longer fits either. Damaged is kept for contents that differ while size and date agree.
void TestVerify::changedSizeOrDateIsChangedNotDamaged()
{
    TLibNode* volume = add();
    writeBytes(src("a.txt"), "alphA", kTime + 60); // same size, other date
    // Six bytes instead of five, with the date left at kTime.
    writeBytes(src("sub/b.txt"), "bravo!"); // same date, other size
    const TVerifyReport report = VerifyVolume(volume, m_source, *m_global);
    const QMultiMap<TVerifyKind, QString> expected { { TVerifyKind::Changed, QStringLiteral("a.txt") },
        { TVerifyKind::Changed, QStringLiteral("sub/b.txt") } };
    QCOMPARE(findings(report), expected);
}

// A file that became a folder, or a folder that became a file, is changed; a link that cannot
// be followed is unreadable, and only that.
void TestVerify::fileAndFolderSwappedAndBadLinksOnce()
{
    TLibNode* volume = add();
    QVERIFY(QFile::remove(src("a.txt")));
    QVERIFY(QDir().mkpath(src("a.txt")));
    QVERIFY(QDir(src("sub")).removeRecursively());
    // The folder turned into a file is reported once itself, and the two files it held are
    // reported as missing.
    writeBytes(src("sub"), "now a file");
    QCOMPARE(symlink("nowhere", QFile::encodeName(src("broken")).constData()), 0);
    // The target is relative to the link's own folder, so this link points to itself and following
    // it never ends; the one above points to a name that does not exist.
    QCOMPARE(symlink("loop", QFile::encodeName(src("loop")).constData()), 0);

    const TVerifyReport report = VerifyVolume(volume, m_source, *m_global);
    QStringList found;
    for (const TVerifyFinding& f : report.Findings)
        found << VerifyKindName(f.Kind) + u' ' + f.Path;
    // Sorting makes the comparison independent of the order in which the folders are walked.
    found.sort();
    QCOMPARE(found,
        QStringList({ "changed a.txt", "changed sub", "missing sub/b.txt", "missing sub/same.txt", "unreadable broken",
            "unreadable loop" }));
    QCOMPARE(report.Same, 1); // big.bin
}

void TestVerify::withoutChecksumsNothingIsRead()
{
    TLibNode* volume = add(false);
    QVERIFY(checksumLine(volume->Folder()->Find(u"a.txt")).isEmpty());
    // Without a stored checksum a flipped byte cannot be seen: the file counts as the same.
    flipByte(src("a.txt"), 0);
    // Size and date are all there is to compare, and the flip left both alone.
    const TVerifyReport report = VerifyVolume(volume, m_source, *m_global);
    QVERIFY(report.AllSame());
    // a.txt, big.bin, sub/b.txt and sub/same.txt.
    QCOMPARE(report.Same, 4);
}

// A stored line that cannot be parsed is counted and otherwise treated like no checksum, so the
// file is judged by size and date.
void TestVerify::malformedChecksumIsNotTrusted()
{
    TLibNode* volume = add();
    TLibFolderItem* a = volume->Folder()->Find(u"a.txt");
    // Upper-case digits, a short value, an unknown kind: none may call the file damaged.
    a->Tags()->Items.replaceInStrings(
        QRegularExpression(QStringLiteral("^Checksum=.*")), QStringLiteral("Checksum=xxh3-128:0123"));
    // These digits do not match the file, so accepting them in upper case would report big.bin as
    // damaged and fail the check below.
    TLibFolderItem* big = volume->Folder()->Find(u"big.bin");
    big->Tags()->Items.replaceInStrings(QRegularExpression(QStringLiteral("^Checksum=xxh3-128:(.*)")),
        QStringLiteral("Checksum=xxh3-128:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
    const TVerifyReport report = VerifyVolume(volume, m_source, *m_global);
    QVERIFY(report.AllSame());
    // One for a.txt and one for big.bin; sub/b.txt and sub/same.txt keep their valid lines.
    QCOMPARE(report.MalformedChecksums, 2);
    QCOMPARE(m_view.Messages.filter(QStringLiteral("Malformed checksum lines ignored: 2")).size(), 1);
}

void TestVerify::specialFilesAreNeverOpened()
{
    const QString fifo = src("pipe");
    // Opening a FIFO for reading blocks until somebody opens it for writing, so one attempt to
    // read it would hang the test.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Add and verify both end, although nothing ever writes to the FIFO.
    TLibNode* volume = add();
    const TLibFolderItem* pipe = volume->Folder()->Find(u"pipe");
    // The pipe is still listed as an entry; it just gets no checksum.
    QVERIFY(pipe);
    QVERIFY(checksumLine(pipe).isEmpty());
    QVERIFY(VerifyVolume(volume, m_source, *m_global).AllSame());
}

// Follows one entry through two updates: the first drops its outdated checksum, the second stores
// one for the new bytes.
void TestVerify::updateDropsTheChecksumOfAChangedFile()
{
    TLibNode* volume = add();
    writeBytes(src("a.txt"), "alphabet", kTime + 60);
    TUpdateRequest request;
    request.Source = m_source;
    request.RealSource = true;
    // Without checksums the old one no longer describes the file and goes; an unchanged file keeps its own.
    QVERIFY(UpdateVolume(*m_scan, volume, request));
    QVERIFY(checksumLine(volume->Folder()->Find(u"a.txt")).isEmpty());
    QVERIFY(!checksumLine(volume->Folder()->Find(u"big.bin")).isEmpty());
    // The first update recorded the new size and date, and a.txt has no checksum left that could
    // contradict its bytes.
    QVERIFY(VerifyVolume(volume, m_source, *m_global).AllSame());

    // With checksums the changed file gets the checksum of its new bytes.
    request.Checksums = true;
    // By now a.txt agrees with its entry in size and date, so this pass has to fill in a checksum
    // for a file that did not change since the last update.
    QVERIFY(UpdateVolume(*m_scan, volume, request));
    QVERIFY(!checksumLine(volume->Folder()->Find(u"a.txt")).isEmpty());
    // Turns the h of alphabet into an i. That this is found as damage shows that a checksum was
    // really stored and is compared.
    flipByte(src("a.txt"), 3);
    // The extra parentheses keep the commas of the template and the braces from being read as
    // further arguments of the macro.
    QCOMPARE(findings(VerifyVolume(volume, m_source, *m_global)),
        (QMultiMap<TVerifyKind, QString> { { TVerifyKind::Damaged, QStringLiteral("a.txt") } }));
}

void TestVerify::stopDuringAChecksumKeepsNone()
{
    // Stop pressed at the first progress report, which comes from inside the first file read.
    QDir(src("sub")).removeRecursively();
    // With sub and a.txt gone, big.bin is the only file left, so the stop is sure to fall into its
    // reading.
    QVERIFY(QFile::remove(src("a.txt")));
    m_view.StopAfterReports = 1;
    // The stop does not undo the add: the volume comes back with the entry already listed.
    TLibNode* volume = add();
    QVERIFY(volume);
    const TLibFolderItem* big = volume->Folder()->Find(u"big.bin");
    QVERIFY(big);
    // A hash over only the blocks read so far must not be stored, or a later verify would call an
    // intact file damaged.
    QVERIFY(checksumLine(big).isEmpty());
    QVERIFY(m_view.Messages.contains(GetText(QStringLiteral("msgsStopped"))));
}

// No GUI application is created, so the test runs without a display. The class with Q_OBJECT is
// declared in this source file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestVerify)
#include "tst_kx_unit_Verify.moc"
