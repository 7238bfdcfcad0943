// tst_kx_catalogue.cpp: kavorex-cli against a real PostgreSQL server: schema, commands, rights, faults
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "kx_testPgCluster.h"
#include "kx_testProcess.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibClasses.h"
#include "postgres/kx_unit_PgConnection.h"
#include "postgres/kx_unit_PgPublish.h"
#include "postgres/kx_unit_PgSchema.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Runs the command-line program as a separate process against a private PostgreSQL cluster and
// compares its output, exit codes and stored rows. The cluster starts once, and each test or data
// row then gets a new database and library file name. A typical test builds a library with the
// program's add command, publishes it, and expects the catalogue to answer a command with the same
// text as the file. A direct TPgConnection looks at the tables from outside where the program's
// output would not be proof enough. The later tests cover rights, connection faults, a killed
// server and two publishers at once.
TRun runCli(const QString& Config, const QStringList& Arguments, const QProcessEnvironment& Env = {})
{
    return RunProgram(
        QStringLiteral(KX_CLI_EXE), Arguments + QStringList { QStringLiteral("--config"), Config }, Env, 240000);
}

void writeFile(const QString& Path, const QByteArray& Bytes)
{
    // Parent folders are made first, so callers can name deep paths at once. A failed write marks
    // the test as failed but returns only from this helper; the caller runs on.
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QVERIFY(WriteFileBytes(Path, Bytes));
}

// How every failure of a command is told: one error line, the last one on stderr (after the
// progress lines of the library file's load).
bool oneLine(const QString& Err)
{
    // Progress lines may come before the error, so only the last line must carry the prefix.
    // Counting the prefix over the whole text then rules out a second error line further up.
    const QStringList lines = Err.split(u'\n', Qt::SkipEmptyParts);
    return Err.endsWith(u'\n') && !lines.isEmpty() && lines.last().startsWith(QLatin1String("kavorex-cli: "))
        && Err.count(QLatin1String("kavorex-cli: ")) == 1;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void schemaIsCreatedUpgradedAndANewerOneRefused();
    void publishedVolumesReadAsTheFileDoes();
    void searchOptionsMatchTheFile_data();
    void searchOptionsMatchTheFile();
    void publishAgainReplacesTheVolume();
    void pullAndRemove();
    void hostileNamesComeBackByteForByte();
    void unstorableNamesAreRefusedByName_data();
    void unstorableNamesAreRefusedByName();
    void addScansStraightIntoTheCatalogue();
    void readerRoleReadsButCannotPublish();
    void connectionFaultsAreOneLine_data();
    void connectionFaultsAreOneLine();
    void serverKilledMidPublishKeepsTheOldVolume();
    void concurrentPublishersShowOnlyWholeVolumes();

private:
    QString uri(const QString& User = QStringLiteral("kx_admin")) const { return m_cluster.Uri(m_db, User); }
    // Uses the test's own configuration folder and passes no environment. Tests that need a
    // password call runCli directly.
    TRun cli(const QStringList& Arguments) { return runCli(m_config.path(), Arguments); }
    // A library of two volumes made by the program's own add command.
    void makeLibrary();

    // Shared by all tests, so roles created in one test are still there in the next; databases are
    // what keeps the tests apart.
    TPgCluster m_cluster;
    QTemporaryDir m_work;
    QTemporaryDir m_config;
    QString m_db;
    QString m_library;
    // Goes into the names of databases, libraries, source folders and pulled files, so that
    // nothing left by an earlier test or row is picked up again.
    int m_dbNumber = 0;
};

void TestCatalogue::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, since none could reach a server.
    QString error;
    QVERIFY2(m_cluster.Start(error), qPrintable(error));
}

// Qt Test calls this before each test function and again for each data row. The first call gives
// kx_test_1 and lib1.kvx. The library file does not exist yet; a test that wants one has to create
// it.
void TestCatalogue::init()
{
    m_db = QStringLiteral("kx_test_%1").arg(++m_dbNumber);
    QVERIFY(m_cluster.CreateDatabase(m_db));
    m_library = m_work.filePath(QStringLiteral("lib%1.kvx").arg(m_dbNumber));
}

// "Music" gets four entries: two songs, the folder deep and notes.txt. "Backup" scans the parent
// folder and so holds those four again, plus a, b, readme and copy.txt, which makes eight. The
// counts expected by the searches rest on these twelve entries, so a file added here changes them.
void TestCatalogue::makeLibrary()
{
    const QString root = m_work.filePath(QStringLiteral("src%1").arg(m_dbNumber));
    writeFile(root + QStringLiteral("/a/Song 4711.mp3"), "abc");
    // 5000 bytes put this file above 4 KB, the only one that large, and the upper-case extension
    // checks that the type search ignores case.
    writeFile(root + QStringLiteral("/a/Song 12.MP3"), QByteArray(5000, 'x'));
    writeFile(root + QStringLiteral("/a/deep/notes.txt"), "notes");
    writeFile(root + QStringLiteral("/readme"), "r");
    // Same bytes as notes.txt under another name, so that a search for duplicates by content and
    // one by name give different results.
    writeFile(root + QStringLiteral("/b/copy.txt"), "notes");
    const TRun one = cli({ QStringLiteral("add"), m_library, root + QStringLiteral("/a"), QStringLiteral("--title"),
        QStringLiteral("Music"), QStringLiteral("--category"), QStringLiteral("Audio"), QStringLiteral("--checksums"),
        QStringLiteral("--folder-texts") });
    QVERIFY2(one.ExitCode == 0, qPrintable(one.Err));
    const TRun two = cli({ QStringLiteral("add"), m_library, root, QStringLiteral("--title"), QStringLiteral("Backup"),
        QStringLiteral("--location"), QStringLiteral("Shelf 3"), QStringLiteral("--checksums") });
    QVERIFY2(two.ExitCode == 0, qPrintable(two.Err));
}

void TestCatalogue::schemaIsCreatedUpgradedAndANewerOneRefused()
{
    // Stays open while the program runs in other processes, and sees what those have committed.
    TPgConnection connection(uri());
    // Version 0 stands for a database without a catalogue.
    QCOMPARE(CatalogueSchemaVersion(connection), 0);
    // A reading command on an empty database says so; it does not create anything.
    const TRun empty = cli({ QStringLiteral("info"), uri() });
    QCOMPARE(empty.ExitCode, 1);
    QVERIFY2(
        oneLine(empty.Err) && empty.Err.contains(QLatin1String("holds no shared catalogue")), qPrintable(empty.Err));
    QCOMPARE(CatalogueSchemaVersion(connection), 0);

    // An older catalogue is upgraded by the next command that writes.
    PrepareCatalogueSchema(connection, 1);
    QCOMPARE(CatalogueSchemaVersion(connection), 1);
    makeLibrary();
    const TRun published = cli({ QStringLiteral("publish"), m_library, uri() });
    QVERIFY2(published.ExitCode == 0, qPrintable(published.Err));
    QCOMPARE(CatalogueSchemaVersion(connection), kCatalogueSchemaVersion);
    // Looks for the index itself, since a raised version number alone would not show that the
    // upgrade had built anything.
    QCOMPARE(connection.Exec("SELECT count(*) FROM pg_indexes WHERE indexname = 'kx_entry_checksum'").Int(0, 0), 1);

    // A newer one is refused by every command, and the library file stays as it was.
    connection.Exec("UPDATE kx_schema SET version = 99");
    // The pull in the list below has the library as its target, so a refusal that came after the
    // file was opened for writing would show as changed bytes.
    const QByteArray before = ReadFileBytes(m_library);
    for (const QStringList& args :
        { QStringList { QStringLiteral("info"), uri() }, QStringList { QStringLiteral("publish"), m_library, uri() },
            QStringList { QStringLiteral("pull"), uri(), m_library } }) {
        const TRun refused = cli(args);
        QCOMPARE(refused.ExitCode, 1);
        QVERIFY2(
            oneLine(refused.Err) && refused.Err.contains(QLatin1String("schema version 99")), qPrintable(refused.Err));
    }
    QCOMPARE(ReadFileBytes(m_library), before);
}

void TestCatalogue::publishedVolumesReadAsTheFileDoes()
{
    makeLibrary();
    const TRun published = cli({ QStringLiteral("publish"), m_library, uri() });
    QVERIFY2(published.ExitCode == 0, qPrintable(published.Err));
    for (const QStringList& tail : { QStringList { QStringLiteral("info") }, QStringList { QStringLiteral("list") },
             QStringList { QStringLiteral("list"), QStringLiteral("--tags") },
             QStringList { QStringLiteral("list"), QStringLiteral("--volume"), QStringLiteral("Music") } }) {
        // The first element of tail is the command. The source goes right after it and the
        // remaining options follow, so both runs differ in the source alone.
        const TRun fromFile = cli(QStringList { tail.first(), m_library } + tail.mid(1));
        const TRun fromDb = cli(QStringList { tail.first(), uri() } + tail.mid(1));
        QCOMPARE(fromFile.ExitCode, 0);
        QVERIFY2(fromDb.ExitCode == 0, qPrintable(fromDb.Err));
        // Two empty outputs would be equal too and prove nothing.
        QVERIFY(!fromFile.Out.isEmpty());
        QCOMPARE(fromDb.Out, fromFile.Out);
    }
    // An unknown title is an error, not an empty list.
    const TRun missing = cli({ QStringLiteral("list"), uri(), QStringLiteral("--volume"), QStringLiteral("Nope") });
    QCOMPARE(missing.ExitCode, 1);
    QVERIFY(oneLine(missing.Err));
}

void TestCatalogue::searchOptionsMatchTheFile_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("found"); // lines expected, so a search that finds nothing cannot pass
    // Two songs in each of two volumes give 4. The lower-case text also has to find "Song".
    QTest::newRow("name, any case") << QStringList { QStringLiteral("--name"), QStringLiteral("song") } << 4;
    QTest::newRow("name, match case") << QStringList { QStringLiteral("--name"), QStringLiteral("Song 4711"),
        QStringLiteral("--match-case") }
                                      << 2;
    // In SQL this pattern would match any name of one character or more. Taken literally it finds
    // nothing, so 0 shows that the wildcards are escaped.
    QTest::newRow("name with LIKE wildcards") << QStringList { QStringLiteral("--name"), QStringLiteral("%_") } << 0;
    QTest::newRow("volume") << QStringList { QStringLiteral("--volume"), QStringLiteral("MUS") } << 4;
    QTest::newRow("type") << QStringList { QStringLiteral("--type"), QStringLiteral("mp3") } << 4;
    // The category was given to the volume "Music" as a whole, and its four entries are found
    // through it.
    QTest::newRow("category from the folder")
        << QStringList { QStringLiteral("--category"), QStringLiteral("audio") } << 4;
    QTest::newRow("location") << QStringList { QStringLiteral("--location"), QStringLiteral("shelf") } << 8;
    QTest::newRow("size in KB") << QStringList { QStringLiteral("--size"), QStringLiteral(">4KB") } << 2;
    // The folder deep in "Music", and a, deep and b in "Backup".
    QTest::newRow("folders only") << QStringList { QStringLiteral("--folders-only") } << 4;
    // Two copies of notes.txt and one copy.txt.
    QTest::newRow("anywhere") << QStringList { QStringLiteral("--anywhere"), QStringLiteral("txt") } << 3;
    QTest::newRow("date range") << QStringList { QStringLiteral("--from"), QStringLiteral("2000-01-01"),
        QStringLiteral("--to"), QStringLiteral("2999-01-01"), QStringLiteral("--name"), QStringLiteral("notes") }
                                << 2;
    // Both songs appear twice, which gives 4, and the text "notes" is stored three times: as
    // notes.txt in both volumes and as copy.txt in one. The single readme has no partner.
    QTest::newRow("duplicates by content") << QStringList { QStringLiteral("--duplicates=content") } << 7;
    // Four songs, two notes.txt and two folders named deep. Here copy.txt drops out and the
    // folders come in.
    QTest::newRow("duplicates by name") << QStringList { QStringLiteral("--duplicates=name") } << 8;
    QTest::newRow("duplicates by name and size, folders only")
        << QStringList { QStringLiteral("--duplicates=name-size"), QStringLiteral("--folders-only") } << 2;
    // The name filter leaves the two copies of Song 12, which are duplicates of each other.
    QTest::newRow("duplicates among found")
        << QStringList { QStringLiteral("--duplicates"), QStringLiteral("--name"), QStringLiteral("SONG 12") } << 2;
}

void TestCatalogue::searchOptionsMatchTheFile()
{
    QFETCH(QStringList, options);
    QFETCH(int, found);
    makeLibrary();
    QCOMPARE(cli({ QStringLiteral("publish"), m_library, uri() }).ExitCode, 0);
    const TRun fromFile = cli(QStringList { QStringLiteral("search"), m_library } + options);
    const TRun fromDb = cli(QStringList { QStringLiteral("search"), uri() } + options);
    QCOMPARE(fromFile.ExitCode, 0);
    QVERIFY2(fromDb.ExitCode == 0, qPrintable(fromDb.Err));
    // One line is printed for each hit. Checking the file's count against the table first means
    // that the comparison with the database cannot succeed on two equally wrong, empty answers.
    QCOMPARE(fromFile.Out.count(u'\n'), found);
    QCOMPARE(fromDb.Out, fromFile.Out);
    // The counters' line; the file's load adds lines of its own before it.
    QCOMPARE(fromDb.Err.split(u'\n', Qt::SkipEmptyParts).last(), fromFile.Err.split(u'\n', Qt::SkipEmptyParts).last());
}

void TestCatalogue::publishAgainReplacesTheVolume()
{
    makeLibrary();
    // "Music" alone goes first, so the full publish that follows meets one volume that is already
    // stored and one that is new. The result must be two volumes, not three.
    QCOMPARE(cli({ QStringLiteral("publish"), m_library, uri(), QStringLiteral("--volume"), QStringLiteral("Music") })
                 .ExitCode,
        0);
    QCOMPARE(cli({ QStringLiteral("publish"), m_library, uri() }).ExitCode, 0);
    TPgConnection connection(uri());
    QCOMPARE(connection.Exec("SELECT count(*) FROM kx_volume").Int(0, 0), 2);
    QCOMPARE(connection.Exec("SELECT count(*) FROM kx_volume WHERE title = 'Music'").Int(0, 0), 1);
    // Volumes could be replaced while their old entries stay behind. Such leftovers would raise
    // this count from 12 to 24 with the next publish.
    const qint64 entries = connection.Exec("SELECT count(*) FROM kx_entry").Int(0, 0);
    QCOMPARE(cli({ QStringLiteral("publish"), m_library, uri() }).ExitCode, 0);
    QCOMPARE(connection.Exec("SELECT count(*) FROM kx_entry").Int(0, 0), entries);
    QCOMPARE(cli({ QStringLiteral("list"), uri() }).Out, cli({ QStringLiteral("list"), m_library }).Out);
}

void TestCatalogue::pullAndRemove()
{
    makeLibrary();
    QCOMPARE(cli({ QStringLiteral("publish"), m_library, uri() }).ExitCode, 0);
    const QString pulled = m_work.filePath(QStringLiteral("pulled%1.kvx").arg(m_dbNumber));
    // The target file does not exist yet; pull creates it with this one volume.
    const TRun one
        = cli({ QStringLiteral("pull"), uri(), pulled, QStringLiteral("--volume"), QStringLiteral("Backup") });
    QVERIFY2(one.ExitCode == 0, qPrintable(one.Err));
    QCOMPARE(cli({ QStringLiteral("list"), pulled, QStringLiteral("--tags") }).Out,
        cli({ QStringLiteral("list"), m_library, QStringLiteral("--volume"), QStringLiteral("Backup"),
                QStringLiteral("--tags") })
            .Out);
    // Pulling again replaces the volume instead of adding a second copy; the rest joins it.
    QCOMPARE(cli({ QStringLiteral("pull"), uri(), pulled }).ExitCode, 0);
    // "Backup" reached this file before "Music", the reverse of the order in the library, and the
    // texts must still be equal.
    QCOMPARE(cli({ QStringLiteral("info"), pulled }).Out, cli({ QStringLiteral("info"), m_library }).Out);
    QCOMPARE(cli({ QStringLiteral("list"), pulled, QStringLiteral("--tags") }).Out,
        cli({ QStringLiteral("list"), m_library, QStringLiteral("--tags") }).Out);
    // The commands that work on a library in memory take the catalogue too.
    QCOMPARE(cli({ QStringLiteral("unique"), uri(), QStringLiteral("Backup") }).Out,
        cli({ QStringLiteral("unique"), m_library, QStringLiteral("Backup") }).Out);

    const TRun missing
        = cli({ QStringLiteral("pull"), uri(), pulled, QStringLiteral("--volume"), QStringLiteral("Nope") });
    QCOMPARE(missing.ExitCode, 1);
    QVERIFY(oneLine(missing.Err));

    QCOMPARE(cli({ QStringLiteral("remove"), uri(), QStringLiteral("--volume"), QStringLiteral("Music") }).ExitCode, 0);
    TPgConnection connection(uri());
    QCOMPARE(connection.Exec("SELECT count(*) FROM kx_volume").Int(0, 0), 1);
    // The left join keeps folders whose volume is gone, so a count of 0 shows that removing a
    // volume took its folders along. The next query does the same for entries.
    QCOMPARE(
        connection
            .Exec("SELECT count(*) FROM kx_folder f LEFT JOIN kx_volume v ON v.id = f.volume_id WHERE v.id IS NULL")
            .Int(0, 0),
        0);
    QCOMPARE(connection
                 .Exec("SELECT count(*) FROM kx_entry e LEFT JOIN kx_volume v ON v.id = e.volume_id WHERE v.id IS NULL")
                 .Int(0, 0),
        0);
    // The title is no longer there, so a second removal fails instead of passing silently.
    const TRun again = cli({ QStringLiteral("remove"), uri(), QStringLiteral("--volume"), QStringLiteral("Music") });
    QCOMPARE(again.ExitCode, 1);
    QVERIFY(oneLine(again.Err));
}

void TestCatalogue::hostileNamesComeBackByteForByte()
{
    const QString root = m_work.filePath(QStringLiteral("hostile%1").arg(m_dbNumber));
    // Quotes, backslashes, tabs and line breaks have a meaning in SQL or in the text format of
    // COPY; \N is its mark for NULL. Control bytes, a character outside the 16-bit range and LIKE
    // wildcards complete the set.
    const QList<QByteArray> names { "it's \"quoted\"", "back\\slash\\N", "'; DROP TABLE kx_entry; --", "tab\there",
        "line\nfeed\rreturn", "ctl\x01\x1f\x7f", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb5", "100% _match_" };
    for (const QByteArray& name : names)
        writeFile(root + u'/' + QFile::decodeName(name), name);
    // Not UTF-8: the library reads such a name as Windows-1252, and the catalogue keeps that.
    const QByteArray notUtf8 = "bad\xff\xfename";
    // The path is put together as bytes and opened with the system call, because a QString could
    // not carry these two bytes to the file system unchanged.
    const QByteArray notUtf8Path = QFile::encodeName(root) + '/' + notUtf8;
    const int fd = ::open(notUtf8Path.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // QTemporaryDir cannot remove a name it cannot decode.
    const auto removeLater = qScopeGuard([&] { ::unlink(notUtf8Path.constData()); });
    // The scan lists that name but cannot open the file by it: done with a problem (exit 3).
    QCOMPARE(cli({ QStringLiteral("add"), m_library, root, QStringLiteral("--title"), QStringLiteral("Ho'stile\\") })
                 .ExitCode,
        3);
    const TRun published = cli({ QStringLiteral("publish"), m_library, uri() });
    QVERIFY2(published.ExitCode == 0, qPrintable(published.Err));

    TPgConnection connection(uri());
    // The name travels as a parameter, so nothing in this query depends on quoting, and a match
    // means that the stored bytes are equal.
    for (const QByteArray& name : names)
        QVERIFY2(connection.Exec("SELECT count(*) FROM kx_entry WHERE name = $1", { name }).Int(0, 0) == 1,
            name.constData());
    // The bytes ff and fe are U+00FF and U+00FE in Windows-1252. The catalogue holds them in
    // UTF-8, as c3 bf c3 be.
    QCOMPARE(
        connection
            .Exec("SELECT count(*) FROM kx_entry WHERE name = $1", { QStringLiteral("bad\u00ff\u00fename").toUtf8() })
            .Int(0, 0),
        1);
    const QString fileList = cli({ QStringLiteral("list"), m_library }).Out;
    // Eight names and the one that is not UTF-8 give nine lines. The name with a line feed must
    // therefore not break its line in two.
    QCOMPARE(fileList.count(u'\n'), names.size() + 1);
    QCOMPARE(cli({ QStringLiteral("list"), uri() }).Out, fileList);
    QCOMPARE(cli({ QStringLiteral("search"), uri(), QStringLiteral("--name"), QStringLiteral("DROP TABLE") })
                 .Out.count(u'\n'),
        1);
    // The text is part of "100% _match_" and must be found with its wildcards taken literally.
    QCOMPARE(
        cli({ QStringLiteral("search"), uri(), QStringLiteral("--name"), QStringLiteral("0% _") }).Out.count(u'\n'), 1);
    const QString pulled = m_work.filePath(QStringLiteral("pulled%1.kvx").arg(m_dbNumber));
    QCOMPARE(cli({ QStringLiteral("pull"), uri(), pulled }).ExitCode, 0);
    QCOMPARE(cli({ QStringLiteral("list"), pulled }).Out, fileList);
}

// PostgreSQL text cannot hold a NUL character, and a surrogate without its partner has no valid
// UTF-8 form.
void TestCatalogue::unstorableNamesAreRefusedByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    QTest::newRow("lone high surrogate") << QStringLiteral("x") + QChar(char16_t(0xD800));
    QTest::newRow("lone low surrogate") << QChar(char16_t(0xDC00)) + QStringLiteral("y");
}

void TestCatalogue::unstorableNamesAreRefusedByName()
{
    QFETCH(QString, name);
    // The volume is built in memory because a file name on disk cannot contain NUL. Publishing is
    // called directly for the same reason, without the program in between.
    TSession session;
    auto root = std::make_unique<TLibFolder>(QStringLiteral("Disc"));
    TLibNode* volume = AddFolderNode(&session.VolumeTree, nullptr, std::move(root));
    // A storable file comes first, so the failure has a valid neighbour that must not be kept
    // either.
    volume->Folder()->Add(TLibFolderItem::NewFile(QStringLiteral("fine.txt"), 1, 45000));
    volume->Folder()->Add(TLibFolderItem::NewFile(name, 2, 45000));
    TPgConnection connection(uri());
    PrepareCatalogueSchema(connection);
    try {
        PublishVolume(connection, volume, session);
        QFAIL("the name was stored");
    } catch (const EKavorex& e) {
        // The message must lead the user to the entry: it contains the volume's path and ends with
        // the name as it was given, NUL or surrogate included.
        QVERIFY2(e.Message().contains(QLatin1String("Disc\\")) && e.Message().endsWith(name), qPrintable(e.Message()));
    }
    // Nothing of the volume may remain, not even fine.txt. The query uses the same connection, so
    // a transaction left in its failed state would show up here as an error.
    QCOMPARE(connection.Exec("SELECT count(*) FROM kx_volume").Int(0, 0), 0);
    QCOMPARE(connection.Exec("SELECT count(*) FROM kx_entry").Int(0, 0), 0);
}

void TestCatalogue::addScansStraightIntoTheCatalogue()
{
    const QString root = m_work.filePath(QStringLiteral("scan%1").arg(m_dbNumber));
    writeFile(root + QStringLiteral("/x/one.txt"), "1");
    writeFile(root + QStringLiteral("/two.txt"), "22");
    const QStringList options { QStringLiteral("--title"), QStringLiteral("Scanned"), QStringLiteral("--checksums") };
    const TRun added = cli(QStringList { QStringLiteral("add"), uri(), root } + options);
    QVERIFY2(added.ExitCode == 0, qPrintable(added.Err));
    // A catalogue address must not be taken for a file name and leave a file behind.
    QVERIFY(!QFileInfo::exists(uri()));
    QCOMPARE(cli(QStringList { QStringLiteral("add"), m_library, root } + options).ExitCode, 0);
    QCOMPARE(cli({ QStringLiteral("list"), uri(), QStringLiteral("--tags") }).Out,
        cli({ QStringLiteral("list"), m_library, QStringLiteral("--tags") }).Out);
    // export reads a pulled copy: the same text as from the file.
    const QString fromFile = m_work.filePath(QStringLiteral("file%1.txt").arg(m_dbNumber));
    const QString fromDb = m_work.filePath(QStringLiteral("db%1.txt").arg(m_dbNumber));
    QCOMPARE(cli({ QStringLiteral("export"), m_library, fromFile }).ExitCode, 0);
    QCOMPARE(cli({ QStringLiteral("export"), uri(), fromDb }).ExitCode, 0);
    QVERIFY(!ReadFileBytes(fromFile).isEmpty());
    QCOMPARE(ReadFileBytes(fromDb), ReadFileBytes(fromFile));
}

void TestCatalogue::readerRoleReadsButCannotPublish()
{
    makeLibrary();
    // The administrator publishes first, so the roles script meets a catalogue that already has
    // tables and rows.
    QCOMPARE(cli({ QStringLiteral("publish"), m_library, uri() }).ExitCode, 0);
    QString script = QString::fromUtf8(ReadFileBytes(QStringLiteral(KX_SOURCE_DIR "/doc/catalogue-roles.sql")));
    QVERIFY(!script.isEmpty());
    // The script ships with placeholder passwords. If their wording there changes, these
    // replacements find nothing and the logins below fail.
    script.replace(QLatin1String("'reader password'"), QLatin1String("'r-secret'"))
        .replace(QLatin1String("'writer password'"), QLatin1String("'w-secret'"));
    QString output;
    QVERIFY2(m_cluster.Sql(m_db, script, &output), qPrintable(output));

    // The password comes from the environment, one of libpq's own places.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("r-secret"));
    const QString reader = m_cluster.Uri(m_db, QStringLiteral("kx_reader"));
    const TRun searched = runCli(
        m_config.path(), { QStringLiteral("search"), reader, QStringLiteral("--name"), QStringLiteral("song") }, env);
    QVERIFY2(searched.ExitCode == 0, qPrintable(searched.Err));
    QCOMPARE(searched.Out.count(u'\n'), 4);
    const QString pulled = m_work.filePath(QStringLiteral("pulled%1.kvx").arg(m_dbNumber));
    // Pull writes to the local file only, so the right to read is enough.
    QCOMPARE(runCli(m_config.path(), { QStringLiteral("pull"), reader, pulled }, env).ExitCode, 0);

    const QByteArray before = ReadFileBytes(m_library);
    const TRun refused = runCli(m_config.path(), { QStringLiteral("publish"), m_library, reader }, env);
    QCOMPARE(refused.ExitCode, 1);
    QVERIFY2(oneLine(refused.Err) && refused.Err.contains(QLatin1String("permission denied")), qPrintable(refused.Err));
    QCOMPARE(ReadFileBytes(m_library), before);
    const TRun removeRefused = runCli(m_config.path(),
        { QStringLiteral("remove"), reader, QStringLiteral("--volume"), QStringLiteral("Music") }, env);
    QCOMPARE(removeRefused.ExitCode, 1);

    env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("w-secret"));
    // The volumes were stored by another role, so this also checks that the writer may replace
    // rows it did not create.
    const TRun written = runCli(m_config.path(),
        { QStringLiteral("publish"), m_library, m_cluster.Uri(m_db, QStringLiteral("kx_writer")) }, env);
    QVERIFY2(written.ExitCode == 0, qPrintable(written.Err));
}

// Data functions run after initTestCase but before init. The rows can use the cluster and the work
// folder, but m_db does not yet name the database of this test.
void TestCatalogue::connectionFaultsAreOneLine_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    // libpq takes a host that starts with a slash as the folder of a Unix socket. That folder does
    // not exist, which gives the system's own message.
    QTest::newRow("no server") << QStringLiteral("postgresql:///x?host=%1/none&port=1").arg(m_work.path())
                               << QStringLiteral("No such file");
    QTest::newRow("missing database") << m_cluster.Uri(QStringLiteral("no_such_db"))
                                      << QStringLiteral("does not exist");
    QTest::newRow("wrong password") << m_cluster.Uri(QStringLiteral("postgres"), QStringLiteral("kx_nobody"))
                                    << QStringLiteral("password");
}

void TestCatalogue::connectionFaultsAreOneLine()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    // Roles belong to the whole cluster and outlive the database of a row. Without the check, the
    // second row would fail on a role that is already there.
    QVERIFY(m_cluster.Sql(m_db,
        QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kx_nobody') "
                       "THEN CREATE ROLE kx_nobody LOGIN PASSWORD 'right'; END IF; END $$;")));
    makeLibrary();
    const QByteArray before = ReadFileBytes(m_library);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("wrong"));
    for (const QStringList& args : { QStringList { QStringLiteral("publish"), m_library, target },
             QStringList { QStringLiteral("pull"), target, m_library },
             QStringList { QStringLiteral("info"), target } }) {
        const TRun run = runCli(m_config.path(), args, env);
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(oneLine(run.Err) && run.Err.contains(reason), qPrintable(run.Err));
        // The password in the environment is this very word, so the test fails if an error message
        // repeats it.
        QVERIFY2(!run.Err.contains(QLatin1String("wrong")), qPrintable(run.Err));
    }
    // Pull had this file as its target and must not have touched it when the connection failed.
    QCOMPARE(ReadFileBytes(m_library), before);
}

void TestCatalogue::serverKilledMidPublishKeepsTheOldVolume()
{
    makeLibrary();
    QCOMPARE(cli({ QStringLiteral("publish"), m_library, uri() }).ExitCode, 0);
    const QString listed = cli({ QStringLiteral("list"), uri() }).Out;
    QVERIFY(!listed.isEmpty());

    // The publish holds after sending its first volume's folders; the server dies there.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes the program pause in the middle of the publish and say so on stderr, which gives the
    // test a fixed moment to strike instead of a race.
    env.insert(QStringLiteral("KAVOREX_CLI_HOLD_PUBLISH"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KX_CLI_EXE),
        { QStringLiteral("publish"), m_library, uri(), QStringLiteral("--config"), m_config.path() });
    QVERIFY(process.waitForStarted());
    QByteArray err;
    const QDeadlineTimer deadline(120000);
    // Ends when the message has arrived, when time is up or when the program has exited. Text is
    // collected piece by piece because the message may come split over several reads.
    while (!err.contains("holding publish") && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        err += process.readAllStandardError();
    }
    // Output that arrived just before the program exited may still be unread; the check below
    // prints it if the hold was never reached.
    err += process.readAllStandardError();
    QVERIFY2(err.contains("holding publish"), err.constData());
    // The server goes first. The signal then reaches a program whose connection is already dead,
    // so it can neither commit nor roll back in an orderly way.
    m_cluster.Kill();
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 1);
    err += process.readAllStandardError();
    // Checks everything collected since the start, so a lost connection and a failed rollback may
    // not be reported as two errors.
    QVERIFY2(oneLine(QString::fromUtf8(err)), err.constData());

    QString error;
    QVERIFY2(m_cluster.Restart(error), qPrintable(error));
    // The unfinished transaction was never committed, so after the restart the server shows the
    // volumes of the first publish.
    QCOMPARE(cli({ QStringLiteral("list"), uri() }).Out, listed);
    // The broken attempt must leave nothing that blocks or spoils the next one.
    const TRun again = cli({ QStringLiteral("publish"), m_library, uri() });
    QVERIFY2(again.ExitCode == 0, qPrintable(again.Err));
    QCOMPARE(cli({ QStringLiteral("list"), uri() }).Out, listed);
}

void TestCatalogue::concurrentPublishersShowOnlyWholeVolumes()
{
    // Big enough that a publish takes many COPY blocks.
    const QString root = m_work.filePath(QStringLiteral("many%1").arg(m_dbNumber));
    // Spreads the files over 20 folders of 300 each; number 41, for example, becomes "d1/file
    // 41.dat".
    for (int i = 0; i < 6000; ++i)
        writeFile(root + QStringLiteral("/d%1/file %2.dat").arg(i % 20).arg(i), QByteArray::number(i));
    QCOMPARE(
        cli({ QStringLiteral("add"), m_library, root, QStringLiteral("--title"), QStringLiteral("Many") }).ExitCode, 0);
    QCOMPARE(cli({ QStringLiteral("publish"), m_library, uri() }).ExitCode, 0);
    TPgConnection reader(uri());
    const char* const count
        = "SELECT count(*) FROM kx_entry e JOIN kx_volume v ON v.id = e.volume_id WHERE v.title = 'Many'";
    const qint64 whole = reader.Exec(count).Int(0, 0);
    // 6000 files and their 20 folders; the scanned root itself is not counted.
    QCOMPARE(whole, 6020);

    QProcess first;
    QProcess second;
    for (QProcess* p : { &first, &second })
        p->start(QStringLiteral(KX_CLI_EXE),
            { QStringLiteral("publish"), m_library, uri(), QStringLiteral("--config"), m_config.path() });
    QVERIFY(first.waitForStarted() && second.waitForStarted());
    int reads = 0;
    while (first.state() != QProcess::NotRunning || second.state() != QProcess::NotRunning) {
        // Each query sees what is committed at that moment. A delete committed ahead of its
        // inserts would give fewer than 6020, and two copies side by side would give 12040.
        QCOMPARE(reader.Exec(count).Int(0, 0), whole);
        ++reads;
        // No event loop runs here, so these short waits are what lets QProcess notice that a
        // program has ended. Without them state() would not change and the loop would not stop.
        first.waitForFinished(1);
        second.waitForFinished(1);
    }
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    // Without a single read during the publishing, the loop would have proved nothing.
    QVERIFY(reads > 0);
    QCOMPARE(reader.Exec(count).Int(0, 0), whole);
    // The publisher that came second has to replace the volume of the first, not add another with
    // the same title.
    QCOMPARE(reader.Exec("SELECT count(*) FROM kx_volume").Int(0, 0), 1);
    // Counted without the join, so entries left behind by a replaced volume would show up here.
    QCOMPARE(reader.Exec("SELECT count(*) FROM kx_entry").Int(0, 0), whole);
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_kx_catalogue.moc"
