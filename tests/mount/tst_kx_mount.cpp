// tst_kx_mount.cpp: kavorex-cli mount on a scanned tree, seen through find, du, cp and xattrs
#include "app/kx_unit_Session.h"
#include "kx_testMount.h"
#include "kx_testProcess.h"
#include "kx_testScan.h"
#include "kx_testSupport.h"
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibOpen.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <sys/time.h>
#include <sys/xattr.h>
#include <xxhash.h>

namespace {

// The tests run the built program as a process of its own. Its path is compiled in through the
// macro.
const QString kCli = QStringLiteral(KX_CLI_EXE);

// Sets access and modification time alike, with no fraction of a second, so that the times can be
// compared as whole seconds.
void setTime(const QString& Path, time_t Seconds)
{
    const timeval times[2] = { { Seconds, 0 }, { Seconds, 0 } };
    QVERIFY(::utimes(QFile::encodeName(Path).constData(), times) == 0);
}

// The time is set after the bytes are written, since writing would renew it.
void writeFileAt(const QString& Path, const QByteArray& Bytes, time_t Seconds)
{
    QVERIFY(WriteFileBytes(Path, Bytes));
    setTime(Path, Seconds);
}

// find's lines for every entry below Root: path, size, whole seconds, type, link count. A
// folder's own bytes are not catalogued, so its size is left out.
QStringList findLines(const QString& Root)
{
    // The paths are printed relative to Root and Root itself is left out, so the lines of the
    // source and of the mount can be compared directly. The doubled backslashes leave the escapes
    // for find to expand.
    const TRun found = RunProgram(QStringLiteral("find"),
        { Root, QStringLiteral("-mindepth"), QStringLiteral("1"), QStringLiteral("-printf"),
            QStringLiteral("%P\\t%s\\t%T@\\t%y\\t%n\\n") });
    // The failure is returned as a line, so it shows up in the caller's comparison instead of
    // passing for an empty folder.
    if (found.ExitCode != 0)
        return { QStringLiteral("find failed: ") + found.Err };
    QStringList lines;
    for (const QString& line : found.Out.split(u'\n', Qt::SkipEmptyParts)) {
        QStringList fields = line.split(u'\t');
        // find prints the time with a fraction, and only the part before the point is kept:
        // "981173106.0000000000" becomes "981173106".
        fields[2] = fields[2].section(u'.', 0, 0);
        if (fields[3] == u"d")
            fields[1] = u'-';
        lines << fields.join(u'\t');
    }
    // find lists entries in the order the file system returns them, which may differ between the
    // source and the mount.
    lines.sort();
    return lines;
}

// Asks for the value's size first, then reads it into a buffer of that length. A failure comes
// back as text such as "errno 61", so a test can compare an expected error like any value.
QByteArray attribute(const QString& Path, const char* Name)
{
    const QByteArray path = QFile::encodeName(Path);
    const ssize_t size = ::getxattr(path.constData(), Name, nullptr, 0);
    if (size < 0)
        return QByteArray("errno ") + QByteArray::number(errno);
    QByteArray value(size, '\0');
    // The second call must return the length the first one announced. Otherwise a fixed word is
    // returned, which matches no expected value.
    if (::getxattr(path.constData(), Name, value.data(), size_t(size)) != size)
        return "changed";
    return value;
}

constexpr time_t kReportTime = 981173106; // 2001-02-03 04:05:06 UTC
constexpr time_t kFolderTime = 946684799; // 1999-12-31 23:59:59 UTC
constexpr time_t kMemberTime = 1262347200; // 2010-01-01 12:00:00 UTC, even for DOS times
// Set on pack.zip itself. The mount must show it on the folder that stands for the archive.
constexpr time_t kZipTime = 1500000000;

} // namespace

// Runs the command line program against a small scanned tree and looks at the mount from outside
// with ordinary tools and system calls. init builds the tree and the library anew for each test
// and data row. The tests then start a mount, wait until it is up, and compare what it shows with
// the source or check how it refuses and ends.
class TestMount : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void findAndDuSeeTheCatalogue();
    void attributesOnTheMount();
    void readsPassThroughOnlyFromTheScannedMedium();
    void badInput_data();
    void badInput();
    void unmountEndsTheProgram_data();
    void unmountEndsTheProgram();
    void withoutForegroundTheCommandReturnsOnceMounted();
    void twoMountsOfOneLibrary();

private:
    // Tests that expect a working mount call this before they start one. badInput does without it,
    // because its rows expect a refusal.
    void skipWithoutFuse();
    // The fixture: Source scanned as the volume "vol" into Library, with checksums and the
    // comments "scanned" on every file.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Reads through the mount go back to this folder, so it has to stay in place after the scan;
    // one test moves it away on purpose.
    QString m_source;
    QString m_library;
    // Passed with --config, so the program's runs within one test share a settings folder that
    // belongs to that test.
    QString m_config;
    QByteArray m_data; // docs/deep/inner/data.bin
};

void TestMount::skipWithoutFuse()
{
    if (!FuseAvailable())
        QSKIP("/dev/fuse is missing: this machine cannot mount with FUSE");
}

// The order matters: first the files, then their times, then the folders' times, and the scan
// last, so that the library records exactly these values. A failed check here keeps the test
// itself from running.
void TestMount::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QDir root(m_dir->path());
    m_source = root.filePath(QStringLiteral("source"));
    m_library = root.filePath(QStringLiteral("lib.kxc"));
    m_config = root.filePath(QStringLiteral("config"));
    for (const char* folder : { "source/docs/deep/inner", "source/empty", "config" })
        QVERIFY(root.mkpath(QString::fromLatin1(folder)));
    QDir source(m_source);
    writeFileAt(source.filePath(QStringLiteral("docs/report.txt")), "hello", kReportTime);
    m_data.resize(5000);
    // The bytes wrap at 256, and the i / 13 term keeps the pattern from repeating at that
    // distance: byte 0 is 0, byte 256 is 19. A block delivered from a wrong offset therefore
    // differs from the expected data.
    for (int i = 0; i < m_data.size(); ++i)
        m_data[i] = char(i * 7 + i / 13);
    // Each file gets a time of its own, so that mixed-up entries would show in the comparison.
    writeFileAt(source.filePath(QStringLiteral("docs/deep/inner/data.bin")), m_data, kReportTime + 1);
    // A blank and a letter outside ASCII in the name have to survive the scan, the library and the
    // mount.
    writeFileAt(source.filePath(QStringLiteral("space and \u00e9.txt")), QByteArray(12, 'z'), kReportTime + 2);
    // ZIP keeps DOS times in steps of two seconds, so the member times are two seconds apart. The
    // folders have entries of their own and thus times of their own.
    writeZip(source.filePath(QStringLiteral("pack.zip")),
        { { "in/", {}, kMemberTime }, { "in/deeper/", {}, kMemberTime + 2 }, { "top.txt", "abc", kMemberTime + 4 },
            { "in/one.txt", "12345", kMemberTime + 6 }, { "in/deeper/two.txt", "1234567", kMemberTime + 8 } });
    setTime(source.filePath(QStringLiteral("pack.zip")), kZipTime);
    // Creating an entry renews the modification time of its folder, so the folders come after
    // everything has been written into them.
    for (const char* folder : { "docs/deep/inner", "docs/deep", "docs", "empty" })
        setTime(source.filePath(QString::fromLatin1(folder)), kFolderTime);

    // The options supply what later tests look for: the volume name "vol", the checksum and the
    // comment that the attribute test reads.
    const TRun added = RunProgram(kCli,
        { QStringLiteral("add"), m_library, m_source, QStringLiteral("--title"), QStringLiteral("vol"),
            QStringLiteral("--checksums"), QStringLiteral("--comments"), QStringLiteral("scanned"),
            QStringLiteral("--file-texts"), QStringLiteral("--config"), m_config });
    QVERIFY2(added.ExitCode == 0, qPrintable(added.Err));
}

void TestMount::findAndDuSeeTheCatalogue()
{
    skipWithoutFuse();
    const QString mountPoint = QDir(m_dir->path()).filePath(QStringLiteral("mnt"));
    QVERIFY(QDir().mkpath(mountPoint));
    TTestMount mount(kCli, m_config, m_library, mountPoint);
    // Until the mount is up, the folder is just an empty directory, and find would report nothing.
    QVERIFY2(mount.WaitMounted(), qPrintable(mount.Errors()));
    // The top level holds one folder for each volume and nothing else.
    QCOMPARE(
        QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { QStringLiteral("vol") });

    // The source as find sees it, the archive turned into the folder the catalogue makes of
    // it: two links of its own and one for the folder "in"; its members below it.
    QStringList expected;
    for (const QString& line : findLines(m_source)) {
        // The tab makes this match the whole name and not merely a name that begins the same way.
        if (line.startsWith(u"pack.zip\t")) {
            QStringList fields = line.split(u'\t');
            fields[1] = u'-';
            fields[3] = u'd';
            fields[4] = QStringLiteral("3");
            expected << fields.join(u'\t');
        } else {
            expected << line;
        }
    }
    // Builds a line in the form findLines returns, for example "pack.zip/top.txt", 3, 1262347204,
    // f and 1, joined by tabs.
    auto member = [](const char* Path, const char* Size, time_t Time, const char* Type, int Links) {
        return QStringLiteral("pack.zip/%1\t%2\t%3\t%4\t%5")
            .arg(QLatin1String(Path), QLatin1String(Size))
            .arg(Time)
            .arg(QLatin1String(Type))
            .arg(Links);
    };
    // A folder has two links plus one for each folder inside it: "in" has 3 because of "deeper",
    // and "deeper" has 2.
    expected << member("in", "-", kMemberTime, "d", 3) << member("in/deeper", "-", kMemberTime + 2, "d", 2)
             << member("top.txt", "3", kMemberTime + 4, "f", 1) << member("in/one.txt", "5", kMemberTime + 6, "f", 1)
             << member("in/deeper/two.txt", "7", kMemberTime + 8, "f", 1);
    // The members were appended at the end, so the list needs the same sorting that findLines
    // applies.
    expected.sort();
    QCOMPARE(findLines(QDir(mountPoint).filePath(QStringLiteral("vol"))), expected);

    // du counts what the catalogue holds: the volume's total, and the archive's members on top,
    // since through the mount they are files like any other.
    const TRun info = RunProgram(kCli, { QStringLiteral("info"), m_library, QStringLiteral("--config"), m_config });
    // Takes everything after "Size" and its tab. The conversion succeeds only if the number is the
    // last thing printed; otherwise it gives 0 and the next check fails.
    const qint64 total = info.Out.section(QStringLiteral("Size\t"), 1).trimmed().toLongLong();
    // The archive counts here with its own file size, and its members are not added.
    QCOMPARE(total, 5 + 5000 + 12 + QFileInfo(QDir(m_source).filePath(QStringLiteral("pack.zip"))).size());
    const TRun du = RunProgram(QStringLiteral("du"),
        { QStringLiteral("-sb"), QStringLiteral("--apparent-size"), QDir(mountPoint).filePath(QStringLiteral("vol")) });
    // The members add 3 + 5 + 7 = 15 bytes. The total already contains the bytes of pack.zip, so
    // the folder shown in its place has to report them as its size, while the other folders add
    // nothing.
    QCOMPARE(du.Out.section(u'\t', 0, 0).toLongLong(), total + 3 + 5 + 7);
    const TRun duDocs = RunProgram(QStringLiteral("du"),
        { QStringLiteral("-sb"), QStringLiteral("--apparent-size"),
            QDir(mountPoint).filePath(QStringLiteral("vol/docs")) });
    // Only report.txt and data.bin count. The folders docs, deep and inner must report a size of
    // 0.
    QCOMPARE(duDocs.Out.section(u'\t', 0, 0).toLongLong(), 5 + 5000);
}

void TestMount::attributesOnTheMount()
{
    skipWithoutFuse();
    const QString mountPoint = QDir(m_dir->path()).filePath(QStringLiteral("mnt"));
    QVERIFY(QDir().mkpath(mountPoint));
    TTestMount mount(kCli, m_config, m_library, mountPoint);
    QVERIFY2(mount.WaitMounted(), qPrintable(mount.Errors()));
    const QString file = QDir(mountPoint).filePath(QStringLiteral("vol/docs/deep/inner/data.bin"));

    // Worked out from the bytes in memory, so the checksum from the scan is compared with an
    // independent result.
    XXH128_hash_t hash = XXH3_128bits(m_data.constData(), size_t(m_data.size()));
    QCOMPARE(attribute(file, "user.kavorex.Checksum"), TChecksum::Xxh3(hash.high64, hash.low64).Text().toUtf8());
    QCOMPARE(attribute(file, "user.xdg.comment"), QByteArray("scanned"));
    // The fixture sets no tags. The attribute must then be absent, not present with an empty
    // value.
    QCOMPARE(attribute(file, "user.xdg.tags"), QByteArray("errno ") + QByteArray::number(ENODATA));

    char names[256];
    const ssize_t listed = ::listxattr(QFile::encodeName(file).constData(), names, sizeof names);
    QVERIFY(listed > 0);
    // The names come as one block, each closed by a zero byte. Only the first two are compared, so
    // further attributes may follow, but the order of these two is fixed.
    QCOMPARE(QByteArray(names, int(listed)).split('\0').mid(0, 2),
        (QList<QByteArray> { "user.xdg.comment", "user.kavorex.Checksum" }));
    // The comment "scanned" needs 7 bytes and the buffer has 4. The call must fail instead of
    // cutting the value short.
    char tooSmall[4];
    QCOMPARE(::getxattr(QFile::encodeName(file).constData(), "user.xdg.comment", tooSmall, sizeof tooSmall), -1);
    QCOMPARE(errno, ERANGE);
    // The mount is read-only for attributes too.
    QCOMPARE(::setxattr(QFile::encodeName(file).constData(), "user.xdg.comment", "x", 1, 0), -1);
    QCOMPARE(errno, EROFS);
}

// cp copies what lies on the scanned medium and says why when it cannot; never zeros.
void TestMount::readsPassThroughOnlyFromTheScannedMedium()
{
    skipWithoutFuse();
    const QDir root(m_dir->path());
    const QString mountPoint = root.filePath(QStringLiteral("mnt"));
    QVERIFY(root.mkpath(QStringLiteral("mnt")));
    TTestMount mount(kCli, m_config, m_library, mountPoint);
    QVERIFY2(mount.WaitMounted(), qPrintable(mount.Errors()));
    const QDir volume(QDir(mountPoint).filePath(QStringLiteral("vol")));
    const QString copy = root.filePath(QStringLiteral("copy"));

    // The last copy is removed first, so that a result cannot be mistaken for one left by an
    // earlier call.
    auto cp = [&](const QString& Path) {
        QFile::remove(copy);
        return RunProgram(QStringLiteral("cp"), { volume.filePath(Path), copy });
    };
    QCOMPARE(cp(QStringLiteral("docs/deep/inner/data.bin")).ExitCode, 0);
    QCOMPARE(ReadFileBytes(copy), m_data);

    // The members of an archive are listed with sizes and times, but their content cannot be read
    // through the mount. cp has to report this as "not supported".
    const TRun member = cp(QStringLiteral("pack.zip/in/one.txt"));
    QVERIFY(member.ExitCode != 0);
    QVERIFY2(member.Err.contains(QString::fromLocal8Bit(std::strerror(ENOTSUP))), qPrintable(member.Err));

    // One more byte makes the file 6 bytes long instead of the 5 in the library. A read must then
    // fail as stale and not deliver content that no longer fits the entry.
    QFile grown(QDir(m_source).filePath(QStringLiteral("docs/report.txt")));
    QVERIFY(grown.open(QIODevice::Append));
    grown.write("!");
    grown.close();
    const TRun stale = cp(QStringLiteral("docs/report.txt"));
    QVERIFY(stale.ExitCode != 0);
    QVERIFY2(stale.Err.contains(QString::fromLocal8Bit(std::strerror(ESTALE))), qPrintable(stale.Err));

    // Moving the source away stands for a medium that has been taken out.
    const QString away = root.filePath(QStringLiteral("away"));
    QVERIFY(QDir().rename(m_source, away));
    const TRun gone = cp(QStringLiteral("docs/deep/inner/data.bin"));
    // Moved back before the results are checked: the last part of the test needs the source in its
    // place, so that only the serial can be the reason for the refusal.
    QVERIFY(QDir().rename(away, m_source));
    QVERIFY(gone.ExitCode != 0);
    QVERIFY2(gone.Err.contains(QString::fromLocal8Bit(std::strerror(ENOMEDIUM))), qPrintable(gone.Err));
    // cp may create the target before its first read fails. An empty file is therefore accepted,
    // but one with content is not.
    QVERIFY(!QFileInfo::exists(copy) || QFileInfo(copy).size() == 0);

    // Another disc in the drive: the same place, another serial.
    const QString otherLibrary = root.filePath(QStringLiteral("other.kxc"));
    {
        // The block ends the session, and with it the loaded library, before the second program
        // opens the saved file.
        TSession session;
        OpenLibrary(*session.Library, m_library, false, false, session.LoadOptions(*session.Library));
        TLibFolder* disc = session.VolumeTree.FirstNode()->Folder();
        // Picks a serial that is sure to differ: all zeros, or a final 1 if the scanned one is all
        // zeros already.
        disc->Serial = disc->Serial == u"00000000" ? QStringLiteral("00000001") : QStringLiteral("00000000");
        SaveLibrary(*session.Library, otherLibrary, session);
    }
    const QString otherPoint = root.filePath(QStringLiteral("other"));
    QVERIFY(root.mkpath(QStringLiteral("other")));
    // The first mount is still up, and both libraries point at the same source folder.
    TTestMount other(kCli, m_config, otherLibrary, otherPoint);
    QVERIFY2(other.WaitMounted(), qPrintable(other.Errors()));
    // This file could be copied through the first mount, so it is the changed serial that makes
    // the program refuse it here.
    const TRun wrongDisc = RunProgram(
        QStringLiteral("cp"), { QDir(otherPoint).filePath(QStringLiteral("vol/docs/deep/inner/data.bin")), copy });
    QVERIFY(wrongDisc.ExitCode != 0);
    QVERIFY2(wrongDisc.Err.contains(QString::fromLocal8Bit(std::strerror(ENOMEDIUM))), qPrintable(wrongDisc.Err));
}

// Library and mount point are names below the test's folder, which badInput completes. An empty
// device leaves the environment as it is, and the message is a part of the expected error line.
void TestMount::badInput_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("message");
    QTest::newRow("mount point holds a file") << "lib.kxc"
                                              << "full"
                                              << ""
                                              << "not an empty folder";
    QTest::newRow("mount point missing") << "lib.kxc"
                                         << "nowhere"
                                         << ""
                                         << "not an empty folder";
    // The library file serves as its own mount point: the path exists but is no folder.
    QTest::newRow("mount point is a file") << "lib.kxc"
                                           << "lib.kxc"
                                           << ""
                                           << "not an empty folder";
    // Names a device that does not exist, so this row gives the same result on machines with and
    // without FUSE.
    QTest::newRow("no FUSE device") << "lib.kxc"
                                    << "mnt"
                                    << "/nonexistent/fuse"
                                    << "FUSE is not available";
    QTest::newRow("library damaged") << "damaged.kxc"
                                     << "mnt"
                                     << ""
                                     << "damaged.kxc";
    QTest::newRow("library missing") << "missing.kxc"
                                     << "mnt"
                                     << ""
                                     << "missing.kxc";
    QTest::newRow("shared catalogue") << "postgresql://host/db"
                                      << "mnt"
                                      << ""
                                      << "cannot be mounted yet";
}

// One line that says what is wrong, exit code 1, nothing mounted.
void TestMount::badInput()
{
    QFETCH(QString, library);
    QFETCH(QString, mountPoint);
    QFETCH(QString, device);
    QFETCH(QString, message);
    const QDir root(m_dir->path());
    QVERIFY(root.mkpath(QStringLiteral("full")) && root.mkpath(QStringLiteral("mnt")));
    QVERIFY(WriteFileBytes(root.filePath(QStringLiteral("full/x")), "x"));
    // The content is 300 equal bytes, which is no library, so the file can be opened but not
    // loaded.
    QVERIFY(WriteFileBytes(root.filePath(QStringLiteral("damaged.kxc")), QByteArray(300, '\x7f')));
    // Without FUSE the device is refused before the library is read.
    if (!FuseAvailable() && device.isEmpty() && library.endsWith(u".kxc") && mountPoint == u"mnt")
        message = QStringLiteral("FUSE is not available");
    // Starts from the full environment and adds at most one variable, so the program otherwise
    // runs as it does in the other tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!device.isEmpty())
        environment.insert(QStringLiteral("KAVOREX_FUSE_DEVICE"), device);
    // A name with a colon is a database address and is passed on unchanged. The others become
    // paths in the test's folder.
    const QString libraryArgument = library.contains(u':') ? library : root.filePath(library);
    const QString point = root.filePath(mountPoint);
    const TRun result = RunProgram(kCli,
        { QStringLiteral("mount"), libraryArgument, point, QStringLiteral("--foreground"), QStringLiteral("--config"),
            m_config },
        environment);
    QCOMPARE(result.ExitCode, 1);
    // Only lines with the program's own prefix count, so output from elsewhere does not disturb
    // the check for exactly one error.
    const QStringList errors = result.Err.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("kavorex-cli:"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(message), qPrintable(result.Err));
    QVERIFY(!IsMountPoint(point));
}

void TestMount::unmountEndsTheProgram_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    // Signal 0 marks the row that unmounts from outside and sends the process nothing.
    QTest::newRow("fusermount3 -u") << 0;
}

void TestMount::unmountEndsTheProgram()
{
    QFETCH(int, signal);
    skipWithoutFuse();
    const QString mountPoint = QDir(m_dir->path()).filePath(QStringLiteral("mnt"));
    QVERIFY(QDir().mkpath(mountPoint));
    TTestMount mount(kCli, m_config, m_library, mountPoint);
    QVERIFY2(mount.WaitMounted(), qPrintable(mount.Errors()));
    if (signal)
        mount.Signal(signal);
    else
        QVERIFY(Unmount(mountPoint));
    // The exit status and code have a meaning only once the process has ended.
    QVERIFY(mount.WaitFinished());
    // A process killed by the signal would be reported as a crash. A normal exit with code 0 shows
    // that the signal was handled and the mount taken down in order.
    QCOMPARE(mount.Process().exitStatus(), QProcess::NormalExit);
    QVERIFY2(mount.Process().exitCode() == 0, qPrintable(mount.Errors()));
    QVERIFY(!IsMountPoint(mountPoint));
    // The folder is an ordinary empty directory again and could be used for another mount.
    QVERIFY(QDir(mountPoint).isEmpty());
}

void TestMount::withoutForegroundTheCommandReturnsOnceMounted()
{
    skipWithoutFuse();
    const QString mountPoint = QDir(m_dir->path()).filePath(QStringLiteral("mnt"));
    QVERIFY(QDir().mkpath(mountPoint));
    // The command must return by itself. The checks follow without any waiting, so the mount has
    // to be usable at that moment.
    const TRun mounted
        = RunProgram(kCli, { QStringLiteral("mount"), m_library, mountPoint, QStringLiteral("--config"), m_config });
    // The facts are collected and the mount is taken down before the first check, since a failed
    // check leaves the function and would leave the mount behind.
    const bool wasMounted = IsMountPoint(mountPoint);
    const bool content = QFileInfo::exists(QDir(mountPoint).filePath(QStringLiteral("vol/docs/report.txt")));
    const bool unmounted = !wasMounted || Unmount(mountPoint);
    QVERIFY2(mounted.ExitCode == 0, qPrintable(mounted.Err));
    QVERIFY(wasMounted);
    QVERIFY(content);
    QVERIFY(unmounted);
    QVERIFY(!IsMountPoint(mountPoint));
}

void TestMount::twoMountsOfOneLibrary()
{
    skipWithoutFuse();
    const QDir root(m_dir->path());
    QVERIFY(root.mkpath(QStringLiteral("one")) && root.mkpath(QStringLiteral("two")));
    // Both processes serve the same library file at the same time, so neither may lock the other
    // out.
    TTestMount one(kCli, m_config, m_library, root.filePath(QStringLiteral("one")));
    // This one is limited to the only volume there is. It must still show the "vol" folder at the
    // top, which makes both listings equal.
    TTestMount two(kCli, m_config, m_library, root.filePath(QStringLiteral("two")),
        { QStringLiteral("--volume"), QStringLiteral("vol") });
    QVERIFY2(one.WaitMounted(), qPrintable(one.Errors()));
    QVERIFY2(two.WaitMounted(), qPrintable(two.Errors()));
    const QStringList first = findLines(root.filePath(QStringLiteral("one")));
    // The mount has 14 entries: "vol", the 8 of the source and 5 archive members. The check rules
    // out that two empty lists, or two single lines from a failed find, pass as equal.
    QVERIFY(first.size() > 10);
    QCOMPARE(findLines(root.filePath(QStringLiteral("two"))), first);
    QCOMPARE(ReadFileBytes(root.filePath(QStringLiteral("two/vol/docs/deep/inner/data.bin"))), m_data);
}

QTEST_GUILESS_MAIN(TestMount)
#include "tst_kx_mount.moc"
