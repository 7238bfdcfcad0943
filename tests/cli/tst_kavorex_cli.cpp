// tst_kavorex_cli.cpp: runs the built kavorex-cli on temporary trees and libraries
#include "app/kx_unit_Session.h"
#include "handlers/kx_unit_HandlerClasses.h"
#include "kx_testDeepTree.h"
#include "kx_testPhoto.h"
#include "kx_testProcess.h"
#include "kx_testScan.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibOpen.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Unprivileged runs the program as user 65534 (CI runs as root, for whom every
// folder can be read).
TRun runCli(const QString& Config, const QStringList& Arguments, bool Unprivileged = false)
{
    // KX_CLI_EXE is the path of the built program, set at compile time. The --config option goes
    // after the caller's arguments, so a test may begin its list with the command and need not
    // name the settings folder a second time.
    QString program = QStringLiteral(KX_CLI_EXE);
    QStringList arguments = Arguments + QStringList { QStringLiteral("--config"), Config };
    // The flag has an effect only for root; anyone else already runs without privileges, and
    // setpriv could not change the user for them.
    if (Unprivileged && ::geteuid() == 0) {
        // setpriv runs the command that follows its own options, so the path of the CLI has to be
        // put into the list before program is overwritten below. The result reads: setpriv, three
        // options, the CLI, then the CLI's arguments.
        arguments = QStringList {
            QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"), program
        } + arguments;
        program = QStringLiteral("setpriv");
    }
    return RunProgram(program, arguments);
}

void writeFile(const QString& Path, const QByteArray& Bytes, const QDateTime& Modified = {})
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    // In a helper QVERIFY returns from the helper alone: a failed write marks the test as failed,
    // yet the calling test runs on.
    QVERIFY(WriteFileBytes(Path, Bytes));
    // The default argument is an invalid date and leaves the file with the time of writing. A
    // given date is set after the bytes are written, because writing would move it again, and
    // ReadWrite opens the file without cutting it to nothing.
    if (Modified.isValid()) {
        QFile file(Path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(Modified, QFileDevice::FileModificationTime));
    }
}

// Every file below Root with its bytes, to show that a failed command changed nothing.
QMap<QString, QByteArray> snapshot(const QString& Root)
{
    QMap<QString, QByteArray> files;
    // Hidden takes in names that start with a dot, where a temporary file might be left behind,
    // and System takes in special files and broken links. Links to folders are not followed.
    // Folders have no record of their own, so an empty folder that comes or goes does not show in
    // a comparison.
    QDirIterator it(Root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The map sorts by path, so two snapshots compare equal whatever order the file system
        // returns its entries in.
        files.insert(path, ReadFileBytes(path));
    }
    return files;
}

// Runs a scanning command that holds at its first folder (a test switch of the program) until
// SIGINT arrives, so the signal always lands in the middle of the scan, however fast the
// machine is. Err holds what the program wrote to stderr.
TRun runInterrupted(const QString& Config, const QStringList& Arguments)
{
    TRun run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable is added to a copy of the caller's environment, so the child keeps the rest of
    // it and the test process itself stays unchanged for later runs.
    env.insert(QStringLiteral("KAVOREX_CLI_HOLD_FIRST_FOLDER"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    // The process is driven here and not through runCli() because the signal must be sent while
    // the program is still running.
    process.start(QStringLiteral(KX_CLI_EXE), Arguments + QStringList { QStringLiteral("--config"), Config });
    if (!process.waitForStarted())
        return run;
    QByteArray err;
    const QDeadlineTimer deadline(120000);
    // The text may arrive in pieces, so it is gathered in err and searched as a whole. The loop
    // also ends when the program exits early or two minutes have passed, and a single wait lasts a
    // second at most, so a silent program cannot hang the test.
    while (!err.contains("holding ") && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        err += process.readAllStandardError();
    }
    // Without the "holding " line the scan never reached the point where the signal is wanted. The
    // process is then killed outright, and if it was still running the caller sees exit code -1
    // instead of the code it expects from a cancelled command.
    if (err.contains("holding "))
        ::kill(pid_t(process.processId()), SIGINT);
    else
        process.kill();
    process.waitForFinished(120000);
    // Reading stderr empties its buffer, so what the loop took out earlier has to be put in front
    // of the rest.
    run.Err = QString::fromUtf8(err + process.readAllStandardError());
    // Death by a signal is no normal exit and becomes -1. A caller that expects 1 after SIGINT
    // thereby proves that the program caught the signal, cleaned up as it saw fit and left by
    // itself.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// "info" output as name -> value.
QMap<QString, QString> infoValues(const QString& Out)
{
    QMap<QString, QString> values;
    for (const QString& line : Out.split(u'\n', Qt::SkipEmptyParts))
        values.insert(line.section(u'\t', 0, 0), line.section(u'\t', 1));
    return values;
}

} // namespace

// Runs the command line program as a separate process for each command and judges it by exit code,
// stdout, stderr and the files it leaves. The tests share m_dir, which init() empties and refills
// before each of them, so none depends on another. The codes they expect are 0 for success, 1 for
// a command that failed, 2 for wrong usage and 3 for a library saved with some problem reported;
// verify has its own meaning for 1 and 2. Most tests build on the small tree of makeTree() and
// read the result back with list or info.
class TestKavorexCli : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves the whole run; the object removes it at the end, while init()
    // renews its contents between tests.
    QTemporaryDir m_dir;
    QString path(const QString& Name) const { return m_dir.filePath(Name); }
    // Lies inside m_dir, so settings that one test leaves are gone before the next one starts.
    QString config() const { return path(QStringLiteral("config")); }
    // src: a.txt (3 bytes), sub/b.bin (1000 bytes), sub/deep/c.dat (empty), with known dates.
    void makeTree(const QString& Root);
    QString zipFlag(const QString& Config);
    void changeTreeAfterAdd(const QString& Library);

private slots:
    void init();
    void addThenListShowsEveryFile();
    void addTwiceGivesTwoVolumes();
    void addOptions_data();
    void addOptions();
    void handlersComeFromTheKeyStore();
    void searchPrintsFoundRowsAsList_data();
    void searchPrintsFoundRowsAsList();
    void badInput_data();
    void badInput();
    void help();
    void interruptedAddLeavesLibraryAsItWas_data();
    void interruptedAddLeavesLibraryAsItWas();
    void updateFollowsTheSource_data();
    void updateFollowsTheSource();
    void interruptedUpdateChangesNothing();
    void fifosAreListedNeverOpened_data();
    void fifosAreListedNeverOpened();
    void linksStayInsideTheSource();
    void damagedMediaFileGivesOneLine();
    void unreadableFolderIsReported();
    void treeDeeperThanPathMaxIsWhole();
    void verifyFindsDamagedMissingAndNew();
    void duplicatesByContentAndUnique();
    void duplicateGroupsPrintTogether();
    void archiveFoldersAreListedAndSizedAsOnDisk();
    void unreadableFileKeepsNoChecksum();
    void photosGetThumbnails();
    void thumbnailsFollowUpdatesAndDeletion();
    void searchByTag();
};

void TestKavorexCli::makeTree(const QString& Root)
{
    // Given in UTC and on three different days: the expected list lines repeat the same clock
    // time, and a search for 5 March can pick out b.bin alone.
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    writeFile(Root + QStringLiteral("/a.txt"), "abc", when);
    writeFile(Root + QStringLiteral("/sub/b.bin"), QByteArray(1000, 'x'), when.addDays(1));
    writeFile(Root + QStringLiteral("/sub/deep/c.dat"), QByteArray(), when.addDays(2));
}

void TestKavorexCli::init()
{
    QVERIFY(m_dir.isValid());
    // Removes the temporary folder itself along with its contents, which is why the next step has
    // to create it again. QTest calls init() before each data row too, so rows cannot see one
    // another's libraries.
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
    makeTree(path(QStringLiteral("src")));
}

void TestKavorexCli::addThenListShowsEveryFile()
{
    const QString lib = path(QStringLiteral("lib.kxc"));
    const TRun add = runCli(config(),
        { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"),
            QStringLiteral("Disc 1") });
    QCOMPARE(add.ExitCode, 0);
    // stderr is no terminal: the lines of the messages pane, no progress line.
    QVERIFY2(add.Err.startsWith(QStringLiteral("Adding ")) && add.Err.contains(QStringLiteral("\nAdded ")),
        qPrintable(add.Err));
    // A carriage return is what a progress line uses to write over itself; none may reach a log
    // file or a pipe.
    QVERIFY(!add.Err.contains(u'\r'));
    const TRun list = runCli(config(), { QStringLiteral("list"), lib });
    QCOMPARE(list.ExitCode, 0);
    // Folder dates are the folders' own, set by the file system when the tree was made: "*".
    const QStringList expected {
        QStringLiteral("Disc 1\\a.txt\t3\t2021-03-04T05:06:07\tF\t\t"),
        QStringLiteral("Disc 1\\sub\t0\t*\tD\t\t"),
        QStringLiteral("Disc 1\\sub\\b.bin\t1000\t2021-03-05T05:06:07\tF\t\t"),
        QStringLiteral("Disc 1\\sub\\deep\t0\t*\tD\t\t"),
        QStringLiteral("Disc 1\\sub\\deep\\c.dat\t0\t2021-03-06T05:06:07\tF\t\t"),
    };
    // SkipEmptyParts drops the empty piece after the final line break, which would otherwise count
    // as a sixth line. The fields of a line are split without it, because category and comments
    // are empty here and still have to count towards the six.
    const QStringList lines = list.Out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i) {
        QStringList fields = lines[i].split(u'\t');
        QCOMPARE(fields.size(), 6);
        // The date of a folder has to parse, but its value depends on when the test ran, so it is
        // replaced by the star that the expected lines carry. File dates are compared as printed.
        if (fields[3] == QStringLiteral("D")) {
            QVERIFY(QDateTime::fromString(fields[2], Qt::ISODate).isValid());
            fields[2] = QStringLiteral("*");
        }
        QCOMPARE(fields.join(u'\t'), expected[i]);
    }
}

void TestKavorexCli::addTwiceGivesTwoVolumes()
{
    const QString lib = path(QStringLiteral("lib.kxc"));
    const QString src = path(QStringLiteral("src"));
    QCOMPARE(runCli(config(), { QStringLiteral("add"), lib, src }).ExitCode, 0);
    // The library exists by now, so this add has to append a volume to it. Were the file
    // overwritten instead, the counts below would show one volume and three files.
    QCOMPARE(runCli(config(), { QStringLiteral("add"), lib, src, QStringLiteral("--title"), QStringLiteral("Second") })
                 .ExitCode,
        0);

    const TRun info = runCli(config(), { QStringLiteral("info"), lib });
    QCOMPARE(info.ExitCode, 0);
    const QMap<QString, QString> values = infoValues(info.Out);
    QCOMPARE(values.value(QStringLiteral("Volumes")), QStringLiteral("2"));
    // Twice the three files of the tree. The size below is 2 * (3 + 1000 + 0) = 2006 bytes.
    QCOMPARE(values.value(QStringLiteral("Files")), QStringLiteral("6"));
    QCOMPARE(values.value(QStringLiteral("Size")), QStringLiteral("2006"));

    // Without --title the volume is named after the folder, as the add dialog names it.
    const TRun first = runCli(config(), { QStringLiteral("list"), lib, QStringLiteral("--volume"), src });
    QCOMPARE(first.ExitCode, 0);
    // Three files and two folders, a line for each; the volume has no line of its own.
    QCOMPARE(first.Out.count(u'\n'), 5);
    QVERIFY(first.Out.startsWith(src + QStringLiteral("\\a.txt\t")));
    const TRun second
        = runCli(config(), { QStringLiteral("list"), lib, QStringLiteral("--volume"), QStringLiteral("Second") });
    QCOMPARE(second.Out.count(u'\n'), 5);
    QVERIFY(!second.Out.contains(src));

    // The window's own loader reads what the command line wrote, with the same counts.
    TSession globals;
    OpenLibrary(*globals.Library, lib, false, false, GlobalData->LoadOptions(*globals.Library));
    globals.Library->Recount();
    // The totals recounted from the loaded library are held against what info printed, so the two
    // must agree on how they count and not merely on the file format.
    QCOMPARE(QString::number(globals.Library->VolumeCount), values.value(QStringLiteral("Volumes")));
    QCOMPARE(QString::number(globals.Library->FolderCount), values.value(QStringLiteral("Folders")));
    QCOMPARE(QString::number(globals.Library->FileCount), values.value(QStringLiteral("Files")));
    QCOMPARE(QString::number(globals.Library->TotalSize), values.value(QStringLiteral("Size")));
}

void TestKavorexCli::addOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected"); // path, flag, category, comments of each line

    // The comments hold a line break and a tab on purpose. Printed as they are, they would break a
    // row in two or add a field to it; the expected rows show them written out as a backslash and
    // a letter.
    const QStringList texts { QStringLiteral("--category"), QStringLiteral("Music"), QStringLiteral("--comments"),
        QStringLiteral("one\ntwo\tthree") };
    QTest::newRow("no texts on entries by default")
        << texts
        << QStringList { QStringLiteral("V\\a.txt|F||"), QStringLiteral("V\\sub|D||"),
               QStringLiteral("V\\sub\\b.bin|F||"), QStringLiteral("V\\sub\\deep|D||"),
               QStringLiteral("V\\sub\\deep\\c.dat|F||") };
    QTest::newRow("file texts") << texts + QStringList { QStringLiteral("--file-texts") }
                                << QStringList { QStringLiteral("V\\a.txt|F|Music|one\\ntwo\\tthree"),
                                       QStringLiteral("V\\sub|D||"),
                                       QStringLiteral("V\\sub\\b.bin|F|Music|one\\ntwo\\tthree"),
                                       QStringLiteral("V\\sub\\deep|D||"),
                                       QStringLiteral("V\\sub\\deep\\c.dat|F|Music|one\\ntwo\\tthree") };
    QTest::newRow("folder texts") << texts + QStringList { QStringLiteral("--folder-texts") }
                                  << QStringList { QStringLiteral("V\\a.txt|F||"),
                                         QStringLiteral("V\\sub|D|Music|one\\ntwo\\tthree"),
                                         QStringLiteral("V\\sub\\b.bin|F||"),
                                         QStringLiteral("V\\sub\\deep|D|Music|one\\ntwo\\tthree"),
                                         QStringLiteral("V\\sub\\deep\\c.dat|F||") };
    // Folders are still followed to the bottom, as sub\deep shows; just the file rows are left
    // out.
    QTest::newRow("folders only") << QStringList { QStringLiteral("--folders-only") }
                                  << QStringList { QStringLiteral("V\\sub|D||"), QStringLiteral("V\\sub\\deep|D||") };
    // One level means the entries directly in the source: sub has a row, but nothing below it is
    // read.
    QTest::newRow("one level") << QStringList { QStringLiteral("--levels"), QStringLiteral("1") }
                               << QStringList { QStringLiteral("V\\a.txt|F||"), QStringLiteral("V\\sub|D||") };
}

void TestKavorexCli::addOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    const QString lib = path(QStringLiteral("lib.kxc"));
    const TRun add = runCli(config(),
        QStringList {
            QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"), QStringLiteral("V") }
            + arguments);
    QCOMPARE(add.ExitCode, 0);
    const TRun list = runCli(config(), { QStringLiteral("list"), lib });
    QCOMPARE(list.ExitCode, 0);
    QStringList got;
    for (const QString& line : list.Out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        QCOMPARE(f.size(), 6);
        // Path, flag, category and comments are kept. Size and date are left out because the
        // options do not touch them and addThenListShowsEveryFile() checks them.
        got << QStringList { f[0], f[3], f[4], f[5] }.join(u'|');
    }
    QCOMPARE(got, expected);
}

// The type flag of pack.zip after adding src with the settings of Config: "D" when it was
// taken as an archive; empty on failure.
QString TestKavorexCli::zipFlag(const QString& Config)
{
    const QString lib = path(QStringLiteral("lib.kxc"));
    // Adding to an existing library appends a volume, so on the second call the row of the first
    // run would still be there and be found first. The settings under test would then have no
    // influence on the answer.
    QFile::remove(lib);
    const QStringList add { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"),
        QStringLiteral("V") };
    if (runCli(Config, add).ExitCode != 0)
        return QString();
    const TRun list = runCli(Config, { QStringLiteral("list"), lib });
    for (const QString& line : list.Out.split(u'\n', Qt::SkipEmptyParts)) {
        // The tab after the name limits the match to the archive's own row; a member's path goes
        // on with a backslash at that place.
        if (line.startsWith(QStringLiteral("V\\pack.zip\t")))
            return line.section(u'\t', 3, 3);
    }
    return QString();
}

void TestKavorexCli::handlersComeFromTheKeyStore()
{
    // An empty ZIP archive: only its end-of-directory record.
    writeFile(path(QStringLiteral("src/pack.zip")), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    // The baseline: with default settings the file is taken as an archive. Without this check the
    // "F" at the end could just as well come from a file that no handler accepts.
    QCOMPARE(zipFlag(config()), QStringLiteral("D"));

    // The ZIP handler made to claim other files, stored as the window's handler dialog stores it.
    const QString changed = path(QStringLiteral("config-changed"));
    // SaveToRegistry() takes no path, so the folder is set through the environment for the time of
    // the save. The old value is put back before the program runs, which leaves --config as the
    // one way for the changed settings to reach it.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", changed.toLocal8Bit());
    THandlerList handlers;
    handlers.LoadDefaultHandlers();
    handlers.Find(u"ZIP")->Extensions.SetText(QStringLiteral(".JAR"));
    handlers.SaveToRegistry();
    qputenv("XDG_CONFIG_HOME", previous);
    // The same file and the same command as before, but the ZIP handler now claims .JAR alone, so
    // pack.zip stays a plain file. The changed answer shows that the program reads the stored
    // handlers and not a built-in list.
    QCOMPARE(zipFlag(changed), QStringLiteral("F"));
}

void TestKavorexCli::searchPrintsFoundRowsAsList_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("found"); // library paths, sorted

    const QString a1 = QStringLiteral("Disc 1\\a.txt"), a2 = QStringLiteral("Disc 2\\a.txt");
    const QString b1 = QStringLiteral("Disc 1\\sub\\b.bin"), sub1 = QStringLiteral("Disc 1\\sub");
    auto args = [](std::initializer_list<const char*> List) {
        QStringList result;
        for (const char* a : List)
            result << QString::fromUtf8(a);
        return result;
    };
    // "B" is part of "sub" as well as of "b.bin" once case is ignored, hence a folder and a file.
    // No name in the tree has a capital B, so the row after this one finds nothing.
    QTest::newRow("name part, any case") << args({ "--name", "B", "--volume", "Disc 1" }) << QStringList { sub1, b1 };
    QTest::newRow("match case") << args({ "--name", "B", "--match-case" }) << QStringList {};
    // Read as a wildcard set, [a] would stand for the letter a and find a.txt in both volumes.
    QTest::newRow("brackets are literal") << args({ "--name", "[a]" }) << QStringList {};
    QTest::newRow("size above") << args({ "--size", ">100", "--volume", "1" }) << QStringList { b1 };
    // The empty c.dat is under 1 KB too, so it takes the name part "a." to leave a.txt as the
    // single result.
    QTest::newRow("size in KB") << args({ "--size", "<1KB", "--name", "a.", "--volume", "1" }) << QStringList { a1 };
    // Both ends count as whole days: b.bin is dated 05:06:07 on the very day given twice. An upper
    // end read as midnight would leave it out.
    QTest::newRow("one day") << args({ "--from", "2021-03-05", "--to", "2021-03-05", "--volume", "1" })
                             << QStringList { b1 };
    QTest::newRow("folders only") << args({ "--folders-only", "--name", "sub" })
                                  << QStringList { sub1, QStringLiteral("Disc 2\\sub") };
    QTest::newRow("duplicates") << args({ "--duplicates", "--name", "a.t" }) << QStringList { a1, a2 };
    // No name contains "zzz", yet a row is expected, so the text given to --anywhere takes the
    // place of the name condition. That text matches the volume title, and the size condition
    // still applies and narrows Disc 2 down to its 3-byte a.txt.
    QTest::newRow("anywhere") << args({ "--anywhere", "Disc 2", "--name", "zzz", "--size", "=3" })
                              << QStringList { a2 };
}

void TestKavorexCli::searchPrintsFoundRowsAsList()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, found);
    const QString lib = path(QStringLiteral("lib.kxc"));
    // The same source goes in twice under two titles, so each entry has a twin in the other
    // volume. That gives the duplicates row its pairs and makes the --volume option matter in the
    // others.
    for (const char* title : { "Disc 1", "Disc 2" }) {
        QCOMPARE(runCli(config(),
                     { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"),
                         QString::fromLatin1(title) })
                     .ExitCode,
            0);
    }
    const TRun search = runCli(config(), QStringList { QStringLiteral("search"), lib } + options);
    QCOMPARE(search.ExitCode, 0);
    // Duplicates come after their group's number.
    const int first = options.contains(QStringLiteral("--duplicates")) ? 1 : 0;
    QStringList paths;
    for (const QString& line : search.Out.split(u'\n', Qt::SkipEmptyParts)) {
        // Six fields have five tabs between them; the group number of a duplicate search adds one
        // more in front.
        QCOMPARE(line.count(u'\t'), 5 + first); // the fields of list
        paths << line.section(u'\t', first, first);
    }
    // The expected paths are sorted, so this test does not fix the order of the output;
    // duplicateGroupsPrintTogether() does that for groups.
    paths.sort();
    QCOMPARE(paths, found);
    // The summary goes to stderr, which keeps stdout to one row for each hit, fit to be piped on.
    QVERIFY2(search.Err.contains(QStringLiteral("Results: %1").arg(found.size())), qPrintable(search.Err));
}

void TestKavorexCli::badInput_data()
{
    QTest::addColumn<QStringList>("arguments"); // "LIB", "DAMAGED", "RO", "SRC" stand for the files below
    QTest::addColumn<int>("exitCode");

    const QString add = QStringLiteral("add");
    // Exit code 1 is for a command that was understood and could not be carried out, 2 for
    // arguments that make no valid command. The verify rows follow a rule of their own, given
    // further down.
    QTest::newRow("info of a missing library")
        << QStringList { QStringLiteral("info"), QStringLiteral("MISSING") } << 1;
    QTest::newRow("list of a missing library")
        << QStringList { QStringLiteral("list"), QStringLiteral("MISSING") } << 1;
    QTest::newRow("info of a damaged library")
        << QStringList { QStringLiteral("info"), QStringLiteral("DAMAGED") } << 1;
    QTest::newRow("info of an empty file") << QStringList { QStringLiteral("info"), QStringLiteral("EMPTY") } << 1;
    QTest::newRow("add to a damaged library")
        << QStringList { add, QStringLiteral("DAMAGED"), QStringLiteral("SRC") } << 1;
    QTest::newRow("source is a file") << QStringList { add, QStringLiteral("LIB"), QStringLiteral("SRC/a.txt") } << 1;
    QTest::newRow("source is missing") << QStringList { add, QStringLiteral("LIB"), QStringLiteral("SRC/none") } << 1;
    QTest::newRow("library in a missing folder")
        << QStringList { add, QStringLiteral("NOFOLDER/lib.kxc"), QStringLiteral("SRC") } << 1;
    QTest::newRow("library is a folder") << QStringList { add, QStringLiteral("SRC"), QStringLiteral("SRC") } << 1;
    QTest::newRow("read-only library") << QStringList { add, QStringLiteral("RO"), QStringLiteral("SRC") } << 1;
    QTest::newRow("unknown volume") << QStringList { QStringLiteral("list"), QStringLiteral("LIB"),
        QStringLiteral("--volume"), QStringLiteral("X") }
                                    << 1;
    QTest::newRow("no command") << QStringList {} << 2;
    QTest::newRow("unknown command") << QStringList { QStringLiteral("remove"), QStringLiteral("LIB") } << 2;
    QTest::newRow("add without source") << QStringList { add, QStringLiteral("LIB") } << 2;
    QTest::newRow("levels not a number") << QStringList { add, QStringLiteral("LIB"), QStringLiteral("SRC"),
        QStringLiteral("--levels"), QStringLiteral("x") }
                                         << 2;
    QTest::newRow("negative levels") << QStringList { add, QStringLiteral("LIB"), QStringLiteral("SRC"),
        QStringLiteral("--levels"), QStringLiteral("-1") }
                                     << 2;
    QTest::newRow("search of a missing library")
        << QStringList { QStringLiteral("search"), QStringLiteral("MISSING") } << 1;
    QTest::newRow("size without comparison") << QStringList { QStringLiteral("search"), QStringLiteral("LIB"),
        QStringLiteral("--size"), QStringLiteral("5") }
                                             << 2;
    // Well formed, but there is no thirteenth month: the date has to be checked as a date and not
    // just by its pattern.
    QTest::newRow("not a date") << QStringList { QStringLiteral("search"), QStringLiteral("LIB"),
        QStringLiteral("--from"), QStringLiteral("2021-13-01") }
                                << 2;
    const QString update = QStringLiteral("update");
    QTest::newRow("update of a missing library")
        << QStringList { update, QStringLiteral("MISSING"), QStringLiteral("SRC"), QStringLiteral("SRC") } << 1;
    QTest::newRow("update of an unknown volume")
        << QStringList { update, QStringLiteral("LIB"), QStringLiteral("X"), QStringLiteral("SRC") } << 1;
    // The volume is titled after its folder; its source is gone: nothing is deleted or saved.
    QTest::newRow("update from a missing source")
        << QStringList { update, QStringLiteral("LIB"), QStringLiteral("SRC"), QStringLiteral("SRC/none") } << 1;
    QTest::newRow("update of a read-only library")
        << QStringList { update, QStringLiteral("RO"), QStringLiteral("SRC"), QStringLiteral("SRC") } << 1;
    QTest::newRow("update without source") << QStringList { update, QStringLiteral("LIB"), QStringLiteral("SRC") } << 2;
    QTest::newRow("option of another command")
        << QStringList { QStringLiteral("info"), QStringLiteral("LIB"), QStringLiteral("--tags") } << 2;
    QTest::newRow("verify without source")
        << QStringList { QStringLiteral("verify"), QStringLiteral("LIB"), QStringLiteral("SRC") } << 2;
    // verify answers as diff does: 1 is "differs", so anything that keeps it from comparing is 2.
    const QString verify = QStringLiteral("verify");
    QTest::newRow("verify of an unknown volume")
        << QStringList { verify, QStringLiteral("LIB"), QStringLiteral("X"), QStringLiteral("SRC") } << 2;
    QTest::newRow("verify of a missing library")
        << QStringList { verify, QStringLiteral("MISSING"), QStringLiteral("SRC"), QStringLiteral("SRC") } << 2;
    QTest::newRow("verify of a damaged library")
        << QStringList { verify, QStringLiteral("DAMAGED"), QStringLiteral("SRC"), QStringLiteral("SRC") } << 2;
    QTest::newRow("verify of an empty library file")
        << QStringList { verify, QStringLiteral("EMPTY"), QStringLiteral("SRC"), QStringLiteral("SRC") } << 2;
    QTest::newRow("verify from a missing source")
        << QStringList { verify, QStringLiteral("LIB"), QStringLiteral("SRC"), QStringLiteral("SRC/none") } << 2;
    QTest::newRow("unknown kind of duplicates")
        << QStringList { QStringLiteral("search"), QStringLiteral("LIB"), QStringLiteral("--duplicates=colour") } << 2;
    QTest::newRow("unique without volume") << QStringList { QStringLiteral("unique"), QStringLiteral("LIB") } << 2;
}

void TestKavorexCli::badInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const QString lib = path(QStringLiteral("lib.kxc"));
    // Each row starts from a library that works, so the one bad argument is the only reason left
    // for the command to fail. No title is given, so the volume is called by the path of src, and
    // the rows can name it with "SRC".
    QCOMPARE(runCli(config(), { QStringLiteral("add"), lib, path(QStringLiteral("src")) }).ExitCode, 0);
    // The first 40 bytes of a real library: the file begins as it should and breaks off, which a
    // look at its opening bytes alone would not reveal.
    writeFile(path(QStringLiteral("damaged.kxc")), ReadFileBytes(lib).left(40));
    writeFile(path(QStringLiteral("empty.kxc")), QByteArray());
    const QString readOnly = path(QStringLiteral("ro.kxc"));
    QVERIFY(QFile::copy(lib, readOnly));
    // Root can write to a file whatever its mode, so when the tests run as root the "RO" rows pass
    // only if the program itself respects the missing write permission.
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QMap<QString, QString> stand { { QStringLiteral("LIB"), lib },
        { QStringLiteral("MISSING"), path(QStringLiteral("missing.kxc")) },
        { QStringLiteral("DAMAGED"), path(QStringLiteral("damaged.kxc")) },
        { QStringLiteral("EMPTY"), path(QStringLiteral("empty.kxc")) }, { QStringLiteral("RO"), readOnly },
        { QStringLiteral("SRC"), path(QStringLiteral("src")) },
        { QStringLiteral("NOFOLDER"), path(QStringLiteral("nofolder")) } };
    for (QString& argument : arguments) {
        for (auto it = stand.begin(); it != stand.end(); ++it) {
            // A key is replaced when it is the whole argument or is followed by a slash:
            // "SRC/a.txt" becomes the path of src with /a.txt behind it, while a longer word that
            // merely starts with a key is left alone. The replacement starts with the path of
            // m_dir, so no later key matches it again.
            if (argument == it.key() || argument.startsWith(it.key() + u'/'))
                argument.replace(0, it.key().size(), it.value());
        }
    }
    const QString config = path(QStringLiteral("config"));
    QDir().mkpath(config);
    // Taken after the library and its damaged, empty and read-only relatives are in place. The
    // settings folder lies under the same root, so a failed command may not write there either.
    const QMap<QString, QByteArray> before = snapshot(m_dir.path());

    const TRun run = runCli(config, arguments);
    QCOMPARE(run.ExitCode, exitCode);
    // verify LIBRARY VOLUME SOURCE makes four arguments. With all four present, code 2 means that
    // the comparison could not be made and a reason is due; with fewer it is wrong usage like any
    // other and prints the usage text.
    const bool verifyTrouble = arguments.value(0) == QStringLiteral("verify") && arguments.size() == 4;
    if (exitCode == 1 || verifyTrouble) {
        // One line says why, the last; the lines of the messages pane may come before it.
        const QStringList lines = run.Err.split(u'\n', Qt::SkipEmptyParts);
        // The prefix marks the program's own final word. Exactly one such line rules out a failure
        // that is reported twice on its way up.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^kavorex-cli: "))).size(), 1);
        QVERIFY(lines.last().startsWith(QStringLiteral("kavorex-cli: ")));
    } else {
        QVERIFY(run.Err.contains(QStringLiteral("Usage:")));
    }
    // Errors go to stderr alone, so a script that reads stdout does not take a message for a row.
    QCOMPARE(run.Out, QString());
    QCOMPARE(snapshot(m_dir.path()), before);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("missing.kxc"))));
}

void TestKavorexCli::help()
{
    const TRun run = runCli(config(), { QStringLiteral("--help") });
    // Help that was asked for is a success and goes to stdout, whereas the usage text after a
    // mistake goes to stderr with code 2.
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.contains(QStringLiteral("kavorex-cli add LIBRARY SOURCE")));
    QVERIFY(run.Out.contains(QStringLiteral("kavorex-cli list LIBRARY")));
    QVERIFY(run.Out.contains(QStringLiteral("2 could not compare")));
}

void TestKavorexCli::interruptedAddLeavesLibraryAsItWas_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("existing library") << true;
    QTest::newRow("new library") << false;
}

void TestKavorexCli::interruptedAddLeavesLibraryAsItWas()
{
    QFETCH(bool, existing);
    const QString lib = path(QStringLiteral("lib.kxc"));
    if (existing)
        QCOMPARE(runCli(config(), { QStringLiteral("add"), lib, path(QStringLiteral("src")) }).ExitCode, 0);
    // Twenty folders with a file each, such as big/d3/f3.txt with 3 bytes. The program holds at
    // the first folder it meets, so most of the tree is still unread when the signal arrives.
    for (int i = 0; i < 20; ++i)
        writeFile(path(QStringLiteral("big/d%1/f%1.txt").arg(i)), QByteArray(i, 'y'));
    const QMap<QString, QByteArray> before = snapshot(m_dir.path());

    const TRun run = runInterrupted(config(), { QStringLiteral("add"), lib, path(QStringLiteral("big")) });
    // Code 1 can only come from a program that handled SIGINT and left by itself; runInterrupted()
    // turns death by the signal into -1.
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(QStringLiteral("Operation Canceled")), qPrintable(run.Err));
    QCOMPARE(snapshot(m_dir.path()), before); // no new file, no temporary left, old bytes kept
}

// src after the add: a.txt deleted, new.txt added, sub/b.bin grown to 1500 bytes.
void TestKavorexCli::changeTreeAfterAdd(const QString& Library)
{
    // The library has to be written before the tree is touched, since the tests that follow are
    // about the difference between the two.
    QCOMPARE(runCli(config(),
                 { QStringLiteral("add"), Library, path(QStringLiteral("src")), QStringLiteral("--title"),
                     QStringLiteral("V") })
                 .ExitCode,
        0);
    QVERIFY(QFile::remove(path(QStringLiteral("src/a.txt"))));
    writeFile(path(QStringLiteral("src/new.txt")), "hello");
    // The size grows and no date is given, so the file also gets the present time instead of its
    // date from 2021. Both signs of a change are there for the update to notice.
    writeFile(path(QStringLiteral("src/sub/b.bin")), QByteArray(1500, 'z'));
}

void TestKavorexCli::updateFollowsTheSource_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected"); // path, size, category of each line
    QTest::addColumn<QString>("size");

    // The texts go to files alone, so the rows of sub and deep keep an empty category. The size is
    // 5 + 1500 + 0 = 1505; the row below keeps the 3 bytes of a.txt as well and comes to 1508.
    QTest::newRow("delete missing, texts for files met")
        << QStringList { QStringLiteral("--delete-missing"), QStringLiteral("--category"), QStringLiteral("New"),
               QStringLiteral("--file-texts") }
        << QStringList { QStringLiteral("V\\new.txt|5|New"), QStringLiteral("V\\sub|0|"),
               QStringLiteral("V\\sub\\b.bin|1500|New"), QStringLiteral("V\\sub\\deep|0|"),
               QStringLiteral("V\\sub\\deep\\c.dat|0|New") }
        << QStringLiteral("1505");
    // Without --delete-missing the entry of the deleted file stays; no texts by default.
    QTest::newRow("keep missing") << QStringList { QStringLiteral("--category"), QStringLiteral("New") }
                                  << QStringList { QStringLiteral("V\\a.txt|3|"), QStringLiteral("V\\new.txt|5|"),
                                         QStringLiteral("V\\sub|0|"), QStringLiteral("V\\sub\\b.bin|1500|"),
                                         QStringLiteral("V\\sub\\deep|0|"), QStringLiteral("V\\sub\\deep\\c.dat|0|") }
                                  << QStringLiteral("1508");
}

void TestKavorexCli::updateFollowsTheSource()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QFETCH(QString, size);
    const QString lib = path(QStringLiteral("lib.kxc"));
    changeTreeAfterAdd(lib);
    const TRun update = runCli(config(),
        QStringList { QStringLiteral("update"), lib, QStringLiteral("V"), path(QStringLiteral("src")) } + arguments);
    QCOMPARE(update.ExitCode, 0);
    // A file that has gone from the source is an ordinary finding for an update, not a problem:
    // the exit code is 0 and no message speaks of an error.
    QVERIFY2(!update.Err.contains(QStringLiteral("error")), qPrintable(update.Err));
    const TRun list = runCli(config(), { QStringLiteral("list"), lib });
    QStringList got;
    for (const QString& line : list.Out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        QCOMPARE(f.size(), 6);
        got << QStringList { f[0], f[1], f[4] }.join(u'|');
    }
    QCOMPARE(got, expected);
    // The library began with 1003 bytes, so the total has to follow the added, grown and removed
    // entries and cannot be carried over from the add.
    QCOMPARE(infoValues(runCli(config(), { QStringLiteral("info"), lib }).Out).value(QStringLiteral("Size")), size);
}

void TestKavorexCli::interruptedUpdateChangesNothing()
{
    const QString lib = path(QStringLiteral("lib.kxc"));
    changeTreeAfterAdd(lib);
    const QMap<QString, QByteArray> before = snapshot(m_dir.path());
    // --delete-missing makes the interruption matter most: a scan cut short has not met most of
    // the files, and taking those for missing would empty the volume. The snapshot shows that
    // nothing of the unfinished update was saved.
    const TRun run = runInterrupted(config(),
        { QStringLiteral("update"), lib, QStringLiteral("V"), path(QStringLiteral("src")),
            QStringLiteral("--delete-missing") });
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(QStringLiteral("Operation Canceled")), qPrintable(run.Err));
    QCOMPARE(snapshot(m_dir.path()), before);
}

void TestKavorexCli::fifosAreListedNeverOpened_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("add") << "add";
    QTest::newRow("update") << "update";
}

// On a blocking open each FIFO would wait for a writer forever: the run would time out.
void TestKavorexCli::fifosAreListedNeverOpened()
{
    QFETCH(QString, command);
    const QString lib = path(QStringLiteral("lib.kxc"));
    // The volume is added before the FIFOs exist, so they are new entries to the update, which has
    // to treat them as carefully as a first scan does.
    if (command == QStringLiteral("update")) {
        QCOMPARE(runCli(config(),
                     { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"),
                         QStringLiteral("V") })
                     .ExitCode,
            0);
    }
    // The names end like music files and archives, the kinds of file a program would open to read
    // tags or members from. A plain name might be listed without any attempt to look inside.
    const QStringList fifos { QStringLiteral("song.mp3"), QStringLiteral("c.flac"), QStringLiteral("b.rar"),
        QStringLiteral("d.zip") };
    for (const QString& name : fifos)
        QCOMPARE(mkfifo(QFile::encodeName(path(QStringLiteral("src/sub/") + name)).constData(), 0644), 0);

    const TRun run = command == QStringLiteral("add")
        ? runCli(config(),
            { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"), QStringLiteral("V") })
        : runCli(config(), { QStringLiteral("update"), lib, QStringLiteral("V"), path(QStringLiteral("src")) });
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
    const TRun list = runCli(config(), { QStringLiteral("list"), lib });
    const QStringList lines = list.Out.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& name : fifos) {
        // A plain file entry of size 0: no archive folder, no members.
        const QString entry = QStringLiteral("V\\sub\\") + name;
        // filter() matches anywhere in a line, so members listed below the name would be found as
        // well. A single hit therefore shows that there are none.
        const QStringList found = lines.filter(entry);
        QCOMPARE(found.size(), 1);
        const QStringList fields = found.first().split(u'\t');
        QCOMPARE(fields.value(0), entry);
        QCOMPARE(fields.value(1), QStringLiteral("0"));
        QCOMPARE(fields.value(3), QStringLiteral("F"));
    }
}

// A file named as a video that holds no container: recorded, and said once, not silently empty.
void TestKavorexCli::damagedMediaFileGivesOneLine()
{
    QFile clip(path(QStringLiteral("src/clip.mp4")));
    QVERIFY(clip.open(QIODevice::WriteOnly));
    // The text is 17 bytes long and is repeated 40 times, which makes the 680 bytes expected in
    // the list below.
    clip.write(QByteArray("no atoms in here ").repeated(40));
    clip.close();
    const QString lib = path(QStringLiteral("lib.kxc"));
    const TRun add = runCli(config(),
        { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"), QStringLiteral("V") });

    // Code 3 says that the library was saved although something could not be read, so the list
    // that follows must succeed and contain the file.
    QCOMPARE(add.ExitCode, 3);
    const QStringList problems = add.Err.split(u'\n').filter(QStringLiteral("no media data read"));
    QCOMPARE(problems,
        QStringList { QStringLiteral("Damaged or not what its name says, no media data read: ")
            + path(QStringLiteral("src/clip.mp4")) });
    const TRun list = runCli(config(), { QStringLiteral("list"), lib });
    QCOMPARE(list.ExitCode, 0);
    QVERIFY2(list.Out.contains(QStringLiteral("V\\clip.mp4\t680\t")), qPrintable(list.Out));
}

// A link to the root folder, folders whose links lead to each other, a link to a file and a
// broken link: followed, the first two catalogue the host or never end.
void TestKavorexCli::linksStayInsideTheSource()
{
    // The C functions below take bytes, so the path is encoded once in the way Qt encodes file
    // names for the system.
    const QByteArray src = QFile::encodeName(path(QStringLiteral("src")));
    QCOMPARE(symlink("/", QByteArray(src + "/host").constData()), 0);
    QVERIFY(QDir().mkpath(path(QStringLiteral("src/loop/a"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("src/loop/b"))));
    // A relative target counts from the folder that holds the link: loop/a/next leads to loop/b,
    // and loop/b/next leads back to loop/a. Followed, the path a/next/next/next would go on
    // without end.
    QCOMPARE(symlink("../b", QByteArray(src + "/loop/a/next").constData()), 0);
    QCOMPARE(symlink("../a", QByteArray(src + "/loop/b/next").constData()), 0);
    QCOMPARE(symlink("a.txt", QByteArray(src + "/alias.txt").constData()), 0);
    QCOMPARE(symlink("nowhere", QByteArray(src + "/gone").constData()), 0);
    const QString lib = path(QStringLiteral("lib.kxc"));
    const TRun add = runCli(config(),
        { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"), QStringLiteral("V") });

    QCOMPARE(add.ExitCode, 3); // the broken link
    QVERIFY2(!add.Err.contains(QStringLiteral("Unknown error")), qPrintable(add.Err));
    const QStringList problems = add.Err.split(u'\n').filter(QStringLiteral("Broken link: "));
    QCOMPARE(problems, QStringList { QStringLiteral("Broken link: ") + path(QStringLiteral("src/gone")) });
    const TRun list = runCli(config(), { QStringLiteral("list"), lib });
    QCOMPARE(list.ExitCode, 0);
    QStringList lines = list.Out.split(u'\n', Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.section(u'\t', 0, 1) + u'\t' + line.section(u'\t', 3, 3);
    // The full set of rows. The link to a file has the size of its target, the broken one is an
    // empty file, and links to folders are folder rows with nothing below them. Since the lists
    // are compared whole, a single entry from below host or next would make the test fail.
    const QStringList expected { QStringLiteral("V\\a.txt\t3\tF"), QStringLiteral("V\\alias.txt\t3\tF"),
        QStringLiteral("V\\gone\t0\tF"), QStringLiteral("V\\host\t0\tD"), QStringLiteral("V\\loop\t0\tD"),
        QStringLiteral("V\\sub\t0\tD"), QStringLiteral("V\\loop\\a\t0\tD"), QStringLiteral("V\\loop\\b\t0\tD"),
        QStringLiteral("V\\loop\\a\\next\t0\tD"), QStringLiteral("V\\loop\\b\\next\t0\tD"),
        QStringLiteral("V\\sub\\b.bin\t1000\tF"), QStringLiteral("V\\sub\\deep\t0\tD"),
        QStringLiteral("V\\sub\\deep\\c.dat\t0\tF") };
    // Both lists are sorted first, because this test is about which rows exist and not about their
    // order.
    QStringList sortedLines = lines;
    QStringList sortedExpected = expected;
    sortedLines.sort();
    sortedExpected.sort();
    QCOMPARE(sortedLines, sortedExpected);
    // The link to a file carries the file's date.
    QVERIFY(list.Out.contains(QStringLiteral("V\\alias.txt\t3\t2021-03-04T05:06:07\t")));
}

// Run as a user who may read everything but one folder: the rest is catalogued and saved, the
// folder is named on stderr (no terminal here) and the exit code tells that something is missing.
void TestKavorexCli::unreadableFolderIsReported()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("src/locked/inner"))));
    writeFile(path(QStringLiteral("src/locked/secret.txt")), "s");
    QVERIFY(QDir().mkpath(config()));
    // The program runs as another user here and has to create the library in m_dir and write its
    // settings. chmod() sets the mode exactly as given, while a mode passed at creation would be
    // cut down by the umask.
    for (const QString& folder : { m_dir.path(), config() })
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QByteArray locked = QFile::encodeName(path(QStringLiteral("src/locked")));
    // Mode 0 shuts the folder for its owner too, so the test also works when it is not started by
    // root. The mode is put back right after the run and before the checks, since a failed check
    // returns at once and init() could then be unable to empty the folder.
    QCOMPARE(::chmod(locked.constData(), 0), 0);
    const QString lib = path(QStringLiteral("lib.kxc"));
    const TRun add = runCli(config(),
        { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"), QStringLiteral("V") },
        true);
    ::chmod(locked.constData(), 0755);

    QVERIFY2(add.ExitCode == 3, qPrintable(QString::number(add.ExitCode) + add.Err));
    QVERIFY2(!add.Err.contains(QStringLiteral("Unknown error")), qPrintable(add.Err));
    const QStringList problems = add.Err.split(u'\n').filter(QStringLiteral("Permission denied: "));
    // One line for the folder, with a slash at its end. The inner folder and the file in it are
    // not reported one by one, as the program could not know of them.
    QCOMPARE(problems, QStringList { QStringLiteral("Permission denied: ") + path(QStringLiteral("src/locked/")) });
    QVERIFY(add.Err.contains(QStringLiteral("Added ")));
    // This run keeps the rights of the test. The unreadable folder still has its own row, the
    // folders beside it are complete, and nothing from inside it appears.
    const TRun list = runCli(config(), { QStringLiteral("list"), lib });
    QVERIFY(list.Out.contains(QStringLiteral("V\\sub\\deep\\c.dat\t")));
    QVERIFY(list.Out.contains(QStringLiteral("V\\locked\t")));
    QVERIFY(!list.Out.contains(QStringLiteral("secret.txt")));
}

// 100 folders with names of 60 bytes: the deepest paths are half again as long as PATH_MAX.
// (The walker's own test goes 3 000 levels deep.)
void TestKavorexCli::treeDeeperThanPathMaxIsWhole()
{
    // Each level adds 60 bytes and a slash, so the chain is 100 * 61 = 6100 bytes long against the
    // 4096 of PATH_MAX on Linux. A path that long cannot be handed to the system in one piece.
    constexpr int kDepth = 100;
    const QByteArray name(60, 'n');
    const QString top = path(QStringLiteral("deep"));
    QVERIFY(QDir().mkpath(top));
    // Set up before the chain is made: a failed QVERIFY or QCOMPARE returns at once, and a local
    // object is destroyed on that way out too.
    const TDeepTreeRemover remove { top };
    QVERIFY(MakeFolderChain(top, kDepth, { name }, name, "end.txt", "12345"));

    const QString lib = path(QStringLiteral("lib.kxc"));
    const TRun add
        = runCli(config(), { QStringLiteral("add"), lib, top, QStringLiteral("--title"), QStringLiteral("V") });
    QVERIFY2(add.ExitCode == 0, qPrintable(add.Err.left(2000)));
    TSession globals;
    OpenLibrary(*globals.Library, lib, false, false, GlobalData->LoadOptions(*globals.Library));
    globals.Library->Recount();
    // The volume itself and one node for each of the 100 folders. Together with the single file of
    // 5 bytes, "12345", this shows that the scan reached the bottom.
    QCOMPARE(globals.VolumeTree.Count(), 1 + kDepth);
    QCOMPARE(globals.Library->FileCount, 1);
    QCOMPARE(globals.Library->TotalSize, 5);
}

// The verify of the whole process: add with checksums, one byte flipped with size and date
// kept, one file deleted, one added.
void TestKavorexCli::verifyFindsDamagedMissingAndNew()
{
    const QString lib = path(QStringLiteral("lib.kxc"));
    const QString src = path(QStringLiteral("src"));
    QCOMPARE(runCli(config(),
                 { QStringLiteral("add"), lib, src, QStringLiteral("--title"), QStringLiteral("V"),
                     QStringLiteral("--checksums") })
                 .ExitCode,
        0);
    const TRun tags = runCli(config(), { QStringLiteral("list"), lib, QStringLiteral("--tags") });
    // The sum is printed as 32 hexadecimal digits, which is 128 bits. All three files have one,
    // the empty c.dat included, while the two folders have none.
    QCOMPARE(tags.Out.count(QRegularExpression(QStringLiteral("\tChecksum=xxh3-128:[0-9a-f]{32}\n"))), 3);
    const QByteArray library = ReadFileBytes(lib);

    // Read before the file is rewritten and given back to it afterwards. With the same 1000 bytes
    // of length and the same date, only the checksum can tell that byte 500 went from 'x' to 'y'.
    const QDateTime when = QFileInfo(path(QStringLiteral("src/sub/b.bin"))).lastModified().toUTC();
    QByteArray bytes = ReadFileBytes(path(QStringLiteral("src/sub/b.bin")));
    bytes[500] = 'y';
    writeFile(path(QStringLiteral("src/sub/b.bin")), bytes, when);
    QVERIFY(QFile::remove(path(QStringLiteral("src/a.txt"))));
    writeFile(path(QStringLiteral("src/sub/deep/new.txt")), "new");

    const TRun verify = runCli(config(), { QStringLiteral("verify"), lib, QStringLiteral("V"), src });
    QCOMPARE(verify.ExitCode, 1);
    // One row for each difference: its kind, a tab and the path relative to the source. The
    // unchanged c.dat has no row. The rows are sorted because their order is not part of this
    // test.
    QStringList lines = verify.Out.split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    QCOMPARE(lines,
        (QStringList { QStringLiteral("damaged\tsub/b.bin"), QStringLiteral("missing\ta.txt"),
            QStringLiteral("new\tsub/deep/new.txt") }));
    QCOMPARE(ReadFileBytes(lib), library); // verify changes nothing

    // Undoes the three changes one by one, with the dates the files had when they were added. The
    // second verify then has to be silent and return 0, which shows that the first one reported
    // the changes and not some lasting disagreement.
    bytes[500] = 'x';
    writeFile(path(QStringLiteral("src/sub/b.bin")), bytes, when);
    writeFile(path(QStringLiteral("src/a.txt")), "abc", QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
    QVERIFY(QFile::remove(path(QStringLiteral("src/sub/deep/new.txt"))));
    const TRun same = runCli(config(), { QStringLiteral("verify"), lib, QStringLiteral("V"), src });
    QVERIFY2(same.ExitCode == 0, qPrintable(same.Out + same.Err));
    QCOMPARE(same.Out, QString());
}

void TestKavorexCli::duplicatesByContentAndUnique()
{
    const QString lib = path(QStringLiteral("lib.kxc"));
    // Disc 2 holds a.txt's bytes under another name, and 1000 other bytes in a file named as b.bin.
    const QString two = path(QStringLiteral("two"));
    writeFile(two + QStringLiteral("/copy of a.txt"), "abc");
    // The same name and size as src/sub/b.bin but filled with 'z' instead of 'x': a pair by name
    // and size, no pair by content.
    writeFile(two + QStringLiteral("/b.bin"), QByteArray(1000, 'z'));
    for (const QString& source : { path(QStringLiteral("src")), two })
        QCOMPARE(runCli(config(), { QStringLiteral("add"), lib, source, QStringLiteral("--checksums") }).ExitCode, 0);

    // Comparing by content rests on the checksums stored by the two adds; the sources themselves
    // are not named in this command.
    const TRun content = runCli(config(), { QStringLiteral("search"), lib, QStringLiteral("--duplicates=content") });
    QCOMPARE(content.ExitCode, 0);
    QStringList found;
    for (const QString& line : content.Out.split(u'\n', Qt::SkipEmptyParts)) {
        // The two files with the bytes "abc" form the only group, so both rows carry the number 1
        // although their names differ.
        QCOMPARE(line.section(u'\t', 0, 0), QStringLiteral("1"));
        found << line.section(u'\t', 1, 1);
    }
    found.sort();
    // Volumes are titled after their folders.
    QCOMPARE(found,
        (QStringList {
            path(QStringLiteral("src")) + QStringLiteral("\\a.txt"), two + QStringLiteral("\\copy of a.txt") }));
    // Folders have no checksum: sub/ and sub/deep/ are left out and counted.
    QVERIFY2(content.Err.contains(QStringLiteral("Without checksum: 2")), qPrintable(content.Err));
    // By name and size the two b.bin pair up, their contents notwithstanding.
    const TRun byName = runCli(config(), { QStringLiteral("search"), lib, QStringLiteral("--duplicates=name-size") });
    QCOMPARE(byName.Out.count(QStringLiteral("b.bin\t1000\t")), 2);

    // Asks for what volume two has and the rest of the library lacks. Its copy of a.txt has a twin
    // in the other volume and drops out. Its b.bin stays because the contents differ; judged by
    // name and size it would have dropped out as well.
    const TRun unique = runCli(config(), { QStringLiteral("unique"), lib, two });
    QCOMPARE(unique.ExitCode, 0);
    QCOMPARE(unique.Out.split(u'\n', Qt::SkipEmptyParts).size(), 1);
    QVERIFY2(unique.Out.startsWith(QStringLiteral("checksum\t") + two + QStringLiteral("\\b.bin\t1000\t")),
        qPrintable(unique.Out));
    QVERIFY2(unique.Err.contains(QStringLiteral("Files\t1\tSize\t1000")), qPrintable(unique.Err));
}

// Three volumes of one tree: the groups' members interleave in library order, yet each group
// prints as one block, and each volume counts once.
void TestKavorexCli::duplicateGroupsPrintTogether()
{
    const QString lib = path(QStringLiteral("lib.kxc"));
    const QStringList titles { QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3") };
    for (const QString& title : titles) {
        const QStringList add { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"),
            title };
        QCOMPARE(runCli(config(), add).ExitCode, 0);
    }
    const TRun run = runCli(config(), { QStringLiteral("search"), lib, QStringLiteral("--duplicates=name") });
    QCOMPARE(run.ExitCode, 0);
    QStringList expected;
    int group = 0;
    // Groups are numbered in the order in which their first member stands in the library, and
    // folders form groups by name like files do. The rows start 1 D1\a.txt, 1 D2\a.txt, 1
    // D3\a.txt, 2 D1\sub, and 5 names in 3 volumes make 15 rows.
    for (const char* inner : { "a.txt", "sub", "sub\\b.bin", "sub\\deep", "sub\\deep\\c.dat" }) {
        ++group;
        for (const QString& title : titles)
            expected << QStringLiteral("%1\t%2\\%3").arg(group).arg(title, QLatin1String(inner));
    }
    QStringList printed;
    for (const QString& line : run.Out.split(u'\n', Qt::SkipEmptyParts))
        printed << line.section(u'\t', 0, 1);
    // Not sorted before the comparison, unlike in the other searches: the order of the rows is
    // what is being tested.
    QCOMPARE(printed, expected);
    QVERIFY2(run.Err.contains(QStringLiteral("Volumes: 3\t")), qPrintable(run.Err));
    QVERIFY2(run.Err.contains(QStringLiteral("Results: 15")), qPrintable(run.Err));
}

// An archive's inner folders are folder lines of list; info's size is what the files take on
// the disk, the archive file with its own bytes, as a walk of the source adds it up.
void TestKavorexCli::archiveFoldersAreListedAndSizedAsOnDisk()
{
    const QString src = path(QStringLiteral("src"));
    // The archives are given file paths alone. The folders project, src and lib have to be made up
    // from the path of util.c for the rows below to appear.
    writeZip(src + QStringLiteral("/pack.zip"),
        { { "project/src/lib/util.c", QByteArray(300, 'u'), 1600000000 },
            { "project/README", QByteArray(50, 'r'), 1600000000 } });
    writeArchive(
        src + QStringLiteral("/sub/pack.tar"), "pax", nullptr, { { "inner/x.txt", QByteArray(7, 'x'), 1600000000 } });
    // Adds up the files of the source as they lie on the disk, so each archive counts with its
    // packed size. Adding the 300, 50 and 7 bytes of the members on top would make the total of
    // info too large.
    qint64 onDisk = 0;
    for (QDirIterator it(src, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        onDisk += QFileInfo(it.next()).size();
    const QString lib = path(QStringLiteral("lib.kxc"));
    QCOMPARE(
        runCli(config(), { QStringLiteral("add"), lib, src, QStringLiteral("--title"), QStringLiteral("V") }).ExitCode,
        0);
    const TRun info = runCli(config(), { QStringLiteral("info"), lib });
    QCOMPARE(infoValues(info.Out).value(QStringLiteral("Size")), QString::number(onDisk));
    // 5 files, 3 members; sub, deep, 2 archives and project, src, lib, inner.
    QCOMPARE(infoValues(info.Out).value(QStringLiteral("Files")), QStringLiteral("6"));
    // Both archives are counted here and not among the files: 5 files less 2 archives plus 3
    // members gave the 6 above, and 2 folders, 2 archives and 4 inner folders give 8.
    QCOMPARE(infoValues(info.Out).value(QStringLiteral("Folders")), QStringLiteral("8"));

    const TRun list = runCli(config(), { QStringLiteral("list"), lib });
    QStringList lines;
    for (const QString& line : list.Out.split(u'\n', Qt::SkipEmptyParts))
        lines << line.section(u'\t', 0, 1) + u'\t' + line.section(u'\t', 3, 3);
    for (const char* expected : { "V\\pack.zip\\project\t0\tD", "V\\pack.zip\\project\\src\\lib\t0\tD",
             "V\\pack.zip\\project\\src\\lib\\util.c\t300\tF", "V\\pack.zip\\project\\README\t50\tF",
             "V\\sub\\pack.tar\\inner\\x.txt\t7\tF" })
        QVERIFY2(lines.contains(QString::fromLatin1(expected)), qPrintable(list.Out));
}

// A file the user may not read is one message line; the add goes on and saves (exit 3).
void TestKavorexCli::unreadableFileKeepsNoChecksum()
{
    writeFile(path(QStringLiteral("src/secret.txt")), "s");
    // The owner may write but not read, and others may do neither, so reading fails both for user
    // 65534 and for a test started by an ordinary user. Deleting a file needs rights on its folder
    // alone, so init() can clear it away without a change of mode.
    QVERIFY(QFile::setPermissions(path(QStringLiteral("src/secret.txt")), QFileDevice::WriteOwner));
    QVERIFY(QDir().mkpath(config()));
    for (const QString& folder : { m_dir.path(), config() })
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QString lib = path(QStringLiteral("lib.kxc"));
    const TRun add = runCli(config(),
        { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"), QStringLiteral("V"),
            QStringLiteral("--checksums") },
        true);
    QVERIFY2(add.ExitCode == 3, qPrintable(QString::number(add.ExitCode) + add.Err));
    const QStringList problems = add.Err.split(u'\n').filter(QStringLiteral("Checksum not read"));
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().contains(QStringLiteral("secret.txt")), qPrintable(add.Err));
    // Size and date come from the folder listing and need no right to read the file, so its row is
    // complete with 1 byte. The three checksums belong to the files of makeTree(); the unreadable
    // one has none.
    const TRun list = runCli(config(), { QStringLiteral("list"), lib, QStringLiteral("--tags") });
    QVERIFY(list.Out.contains(QStringLiteral("V\\secret.txt\t1\t")));
    QCOMPARE(list.Out.count(QStringLiteral("Checksum=")), 3);
}

namespace {

// The colour of a PNG at a point given in fractions of its width and height.
QColor colourAt(const QImage& Image, QPointF At)
{
    // Scaling by width - 1 and height - 1 keeps a fraction of 1.0 on the last pixel instead of one
    // past it. For an image that could not be loaded the result is an invalid colour, which counts
    // as black and is near none of the colours expected here.
    return Image.isNull() ? QColor()
                          : Image.pixelColor(int(At.x() * (Image.width() - 1)), int(At.y() * (Image.height() - 1)));
}

// JPEG and scaling shift colours a little, so each channel may be off by up to 59. Pure red, green
// and blue are 255 apart in two channels and cannot be mistaken for one another.
bool near(const QColor& A, QColor B)
{
    return qAbs(A.red() - B.red()) < 60 && qAbs(A.green() - B.green()) < 60 && qAbs(A.blue() - B.blue()) < 60;
}

} // namespace

// A photo with an embedded preview (green) gets it, one without is decoded (red left half),
// turned as its orientation says; the thumbnail command writes them out as PNG.
void TestKavorexCli::photosGetThumbnails()
{
    TTestExif withPreview;
    // Green appears nowhere in the full picture, so a green thumbnail proves that the embedded
    // preview was used and the large image was not decoded for it.
    withPreview.Thumbnail = TestPicture(160, 120, "JPEG", Qt::green, Qt::green);
    TTestExif turned;
    // Orientation 6 asks for a quarter turn clockwise on display, which brings the left edge to
    // the top. The red left half must therefore end up as the upper half.
    turned.Orientation = 6;
    QVERIFY(QDir().mkpath(path(QStringLiteral("src/DCIM"))));
    WriteTestFile(path(QStringLiteral("src/DCIM/preview.jpg")), WithExif(TestPicture(1200, 900, "JPEG"), withPreview));
    WriteTestFile(path(QStringLiteral("src/DCIM/turned.jpg")), WithExif(TestPicture(1200, 900, "JPEG"), turned));
    WriteTestFile(path(QStringLiteral("src/DCIM/plain.png")), TestPicture(900, 300, "PNG"));
    // Cut off after 40 bytes, long before any image data.
    WriteTestFile(path(QStringLiteral("src/DCIM/broken.jpg")), TestPicture(900, 300, "JPEG").left(40));
    const QString lib = path(QStringLiteral("lib.kxc"));
    const TRun add = runCli(config(),
        { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"),
            QStringLiteral("Photos 2019"), QStringLiteral("--thumbnails") });
    // The broken picture is one message line; the others are stored.
    QVERIFY2(add.ExitCode == 3, qPrintable(QString::number(add.ExitCode) + add.Err));
    QCOMPARE(add.Err.count(QStringLiteral("broken.jpg")), 1);
    QVERIFY(QFileInfo::exists(lib + QStringLiteral(".thumbs")));

    // Two points of each thumbnail: a picture turned by a quarter has its left half on top.
    struct TExpect
    {
        const char* Name;
        QSize Size;
        QPointF A;
        QColor ColourA;
        QPointF B;
        QColor ColourB;
    };
    // The preview keeps its own 160x120. The others are fitted into 256x256: 1200x900 turned is
    // 900x1200 and becomes 192x256, and 900x300 becomes 256x85, since 256 * 300 / 900 = 85.3.
    for (const TExpect& e : { TExpect { "preview.jpg", { 160, 120 }, { 0.1, 0.5 }, Qt::green, { 0.9, 0.5 }, Qt::green },
             TExpect { "turned.jpg", { 192, 256 }, { 0.5, 0.1 }, Qt::red, { 0.5, 0.9 }, Qt::blue },
             TExpect { "plain.png", { 256, 85 }, { 0.1, 0.5 }, Qt::red, { 0.9, 0.5 }, Qt::blue } }) {
        const QString png = path(QStringLiteral("out.png"));
        // All passes write to the same name. Without the removal, a run that wrote nothing would
        // leave the picture of the pass before to be checked again.
        QFile::remove(png);
        const TRun out = runCli(config(),
            { QStringLiteral("thumbnail"), lib, QStringLiteral("Photos 2019\\DCIM\\") + QLatin1String(e.Name), png });
        QVERIFY2(out.ExitCode == 0, qPrintable(out.Err));
        const QImage image(png);
        const QString seen = QStringLiteral("%1: %2x%3, %4 and %5")
                                 .arg(QLatin1String(e.Name))
                                 .arg(image.width())
                                 .arg(image.height())
                                 .arg(colourAt(image, e.A).name(), colourAt(image, e.B).name());
        // One pixel either way allows for rounding when the shorter side is scaled.
        QVERIFY2(
            qAbs(image.width() - e.Size.width()) <= 1 && qAbs(image.height() - e.Size.height()) <= 1, qPrintable(seen));
        QVERIFY2(near(colourAt(image, e.A), e.ColourA), qPrintable(seen));
        QVERIFY2(near(colourAt(image, e.B), e.ColourB), qPrintable(seen));
    }
    QVERIFY(QFileInfo(lib + QStringLiteral(".thumbs")).size() < 64 * 1024);

    // Without its store the library still loads; the thumbnail command says the store is missing.
    QVERIFY(QFile::rename(lib + QStringLiteral(".thumbs"), path(QStringLiteral("kept.thumbs"))));
    // The thumbnails are an extra beside the library: list must not fail for want of them, while
    // the command that needs them names the file it could not find.
    QCOMPARE(runCli(config(), { QStringLiteral("list"), lib }).ExitCode, 0);
    const TRun missing = runCli(
        config(), { QStringLiteral("thumbnail"), lib, QStringLiteral("Photos 2019\\DCIM\\plain.png"), path("x.png") });
    QCOMPARE(missing.ExitCode, 1);
    QVERIFY2(missing.Err.contains(QStringLiteral("lib.kxc.thumbs")), qPrintable(missing.Err));
    QCOMPARE(runCli(config(),
                 { QStringLiteral("thumbnail"), lib, QStringLiteral("Photos 2019\\DCIM\\none.jpg"), path("x.png") })
                 .ExitCode,
        1);
}

// Updating unchanged photos keeps their thumbnails; a photo deleted from the source frees its
// thumbnail at the save.
void TestKavorexCli::thumbnailsFollowUpdatesAndDeletion()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("src"))));
    WriteTestFile(path(QStringLiteral("src/a.jpg")), TestPicture(600, 400, "JPEG", Qt::red, Qt::blue));
    WriteTestFile(path(QStringLiteral("src/b.jpg")), TestPicture(600, 400, "JPEG", Qt::green, Qt::yellow));
    const QString lib = path(QStringLiteral("lib.kxc"));
    QCOMPARE(runCli(config(),
                 { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"),
                     QStringLiteral("V"), QStringLiteral("--thumbnails") })
                 .ExitCode,
        0);
    // Runs list anew at each call and returns whole rows, so comparing two results covers path,
    // size and date along with the thumbnail id.
    const auto ids = [&] {
        const QStringList lines = runCli(config(), { QStringLiteral("list"), lib, QStringLiteral("--tags") })
                                      .Out.split(u'\n')
                                      .filter(QStringLiteral("Thumbnail="));
        return lines;
    };
    const QStringList before = ids();
    QCOMPARE(before.size(), 2);
    // Reads the store as raw bytes and looks for the id as text, which needs no knowledge of the
    // tables inside. A store that cannot be opened gives an empty result, and the check on it
    // fails.
    const auto stored = [&] {
        QByteArray bytes;
        QFile f(lib + QStringLiteral(".thumbs"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The second row belongs to b.jpg, the photo deleted later on; the id is what follows the
    // first equals sign.
    const QString idB = before[1].section(u'=', 1).trimmed();
    QVERIFY(stored().contains(idB.toLatin1()));

    QCOMPARE(runCli(config(),
                 { QStringLiteral("update"), lib, QStringLiteral("V"), path(QStringLiteral("src")),
                     QStringLiteral("--thumbnails") })
                 .ExitCode,
        0);
    // Equal rows mean equal ids: the update left the entries of unchanged photos tied to the
    // thumbnails they had.
    QCOMPARE(ids(), before);

    QVERIFY(QFile::remove(path(QStringLiteral("src/b.jpg"))));
    QCOMPARE(runCli(config(),
                 { QStringLiteral("update"), lib, QStringLiteral("V"), path(QStringLiteral("src")),
                     QStringLiteral("--delete-missing"), QStringLiteral("--thumbnails") })
                 .ExitCode,
        0);
    // mid(0, 1) is the row of a.jpg alone. It must come through unchanged while the row of b.jpg
    // is gone.
    QCOMPARE(ids(), before.mid(0, 1));
    // Freed: the row is gone from the store (the store is vacuumed only when copied, so its
    // text may linger in a free page; the thumbnail command no longer finds it).
    const TRun gone = runCli(config(), { QStringLiteral("thumbnail"), lib, QStringLiteral("V\\b.jpg"), path("b.png") });
    QCOMPARE(gone.ExitCode, 1);
}

void TestKavorexCli::searchByTag()
{
    TTestExif canon;
    canon.Make = QStringLiteral("Canon");
    canon.DateTimeOriginal = QStringLiteral("2019:07:14 18:05:09");
    canon.HasLocation = true;
    canon.Latitude = 43.5;
    canon.Longitude = 11.25;
    TTestExif nikon;
    nikon.Make = QStringLiteral("NIKON");
    nikon.DateTimeOriginal = QStringLiteral("2021:01:02 03:04:05");
    QVERIFY(QDir().mkpath(path(QStringLiteral("src"))));
    // One picture is wider than 3000 pixels and the other narrower, which the Width search needs;
    // the height of 30 keeps them quick to make.
    WriteTestFile(path(QStringLiteral("src/harbour.jpg")), WithExif(TestPicture(4000, 30, "JPEG"), canon));
    WriteTestFile(path(QStringLiteral("src/cat.jpg")), WithExif(TestPicture(800, 30, "JPEG"), nikon));
    const QString lib = path(QStringLiteral("lib.kxc"));
    QCOMPARE(
        runCli(config(),
            { QStringLiteral("add"), lib, path(QStringLiteral("src")), QStringLiteral("--title"), QStringLiteral("V") })
            .ExitCode,
        0);
    // Each condition gets a --tag of its own. The paths are sorted, so the expected lists do not
    // depend on the order of the output.
    const auto found = [&](const QStringList& Conditions) {
        QStringList arguments { QStringLiteral("search"), lib };
        for (const QString& c : Conditions)
            arguments << QStringLiteral("--tag") << c;
        QStringList names;
        for (const QString& line : runCli(config(), arguments).Out.split(u'\n', Qt::SkipEmptyParts))
            names << line.section(u'\t', 0, 0);
        names.sort();
        return names;
    };
    // The tag holds "Canon", so values are matched without regard to case.
    QCOMPARE(found({ "CameraMake=canon" }), QStringList { "V\\harbour.jpg" });
    // Shows that numbers are compared as numbers: as text, "800" comes after "3000" and cat.jpg
    // would be found too.
    QCOMPARE(found({ "Width>3000" }), QStringList { "V\\harbour.jpg" });
    // Both conditions have to hold. The photo of 2019 meets the second one alone and must stay
    // out. The dates are typed with dashes although EXIF stores them with colons.
    QCOMPARE(found({ "DateTaken>2020-01-01", "DateTaken<2021-12-31" }), QStringList { "V\\cat.jpg" });
    // Nothing after the equals sign asks for files that have the tag at all, whatever its value;
    // only one of the photos was given a location.
    QCOMPARE(found({ "GPSLatitude=" }), QStringList { "V\\harbour.jpg" });
    // A tag name without a comparison is no condition, so this is wrong usage and not a search
    // that finds nothing.
    QCOMPARE(
        runCli(config(), { QStringLiteral("search"), lib, QStringLiteral("--tag"), QStringLiteral("Width") }).ExitCode,
        2);
}

// No GUI application is needed: QImage reads and writes pictures without a display, so the tests
// also run on a machine that has none.
QTEST_GUILESS_MAIN(TestKavorexCli)
#include "tst_kavorex_cli.moc"
