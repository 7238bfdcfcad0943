// tst_kavorex_cli_exchange.cpp: export and import through the built kavorex-cli
#include "exchange/kx_unit_Export.h"
#include "kx_testProcess.h"
#include "kx_testSupport.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <utime.h>

// Runs the built command-line program and checks its exit codes, messages, written files and
// listings for export and import. Qt Test calls initTestCase first, which fills a temporary
// directory and has the program build a library there; the test slots then go through cli() and
// compare what comes back. They share that one library, and several expect its exact contents, so
// a test that needs a changed or different library makes one under another name. The directory is
// removed along with the test object.
class TestCliExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportChosenFields();
    void exportOfOneVolume();
    void importGivesTheSameListing();
    void spreadsheetPresetImportsBack();
    void importReportsBadRows();
    void refusals_data();
    void refusals();
    void importRefusesReadOnlyLibrary();
    void listEscapesBackslashes();

private:
    // Puts --config after the caller's arguments, so a command and its positional arguments keep
    // their places, and points it into the temporary directory so that runs do not depend on the
    // user's own configuration.
    TRun cli(const QStringList& Arguments) const;
    QString path(const QString& Name) const { return m_dir.filePath(Name); }

    QTemporaryDir m_dir;
    // Empty until initTestCase sets it; the tests treat the library at this path as read-only.
    QString m_library;
};

TRun TestCliExchange::cli(const QStringList& Arguments) const
{
    return RunProgram(
        QStringLiteral(KX_CLI_EXE), QStringList(Arguments) << QStringLiteral("--config") << path("config"));
}

// src: a.txt (3 bytes), sub/b.bin (1000), sub/deep/c.dat (0), dated; added twice, as "Disc 1"
// and "Second".
void TestCliExchange::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString src = path(QStringLiteral("src"));
    QVERIFY(QDir().mkpath(src + QStringLiteral("/sub/deep")));
    const QList<QPair<QString, int>> files { { "a.txt", 3 }, { "sub/b.bin", 1000 }, { "sub/deep/c.dat", 0 } };
    // This is 2021-03-04 05:06:07 UTC, the date spreadsheetPresetImportsBack expects for a.txt.
    // The loop adds 86400 seconds, one day, per file, so a mixed-up date would show in a listing
    // or export.
    time_t when = 1614834367;
    for (const auto& [name, size] : files) {
        QVERIFY(WriteFileBytes(src + u'/' + name, QByteArray(size, 'x')));
        // Sets access and modification time alike. It has to follow the write, which would
        // otherwise leave the current time on the file. The folders keep their creation times, so
        // no expected text may contain a folder's date.
        utimbuf times { when, when };
        QCOMPARE(utime(QFile::encodeName(src + u'/' + name).constData(), &times), 0);
        when += 86400;
    }
    // Random bytes and lines that are no rows: a bad size, a bad date, a NUL, no name.
    QByteArray rowless
        = QByteArray("CD1,,,a.txt,12 KB\r\nCD1,,,c.txt,1,soon\r\nCD1,,,d") + '\0' + "e,1\r\nCD1,,,,1\r\n";
    // The fixed seed yields the same 65536 bytes in each run, so a failure on them can be
    // repeated.
    QRandomGenerator random(7);
    for (int i = 0; i < 65536; ++i)
        rowless += char(random.bounded(256));
    QVERIFY(WriteFileBytes(path(QStringLiteral("rowless.txt")), rowless));
    m_library = path(QStringLiteral("lib.kxc"));
    // Adding one folder under two titles gives two volumes that differ only in title, which lets a
    // test derive the second volume's rows from the first's. The comma in the location forces the
    // exporter to quote that field.
    for (const char* title : { "Disc 1", "Second" }) {
        const TRun add = cli({ QStringLiteral("add"), m_library, src, QStringLiteral("--title"),
            QString::fromLatin1(title), QStringLiteral("--location"), QStringLiteral("Shelf, 2") });
        QCOMPARE(add.ExitCode, 0);
    }
}

void TestCliExchange::exportChosenFields()
{
    const QString out = path(QStringLiteral("fields.txt"));
    const TRun run = cli({ QStringLiteral("export"), m_library, out, QStringLiteral("--fields"),
        QStringLiteral("Name,Size,Path,Location"), QStringLiteral("--separator"), QStringLiteral("Tab"),
        QStringLiteral("--qualifier"), QStringLiteral("'"), QStringLiteral("--unit"), QStringLiteral("KB") });
    QCOMPARE(run.ExitCode, 0);
    // The leading newline requires the summary to start a line of its own, with something printed
    // before it.
    QVERIFY2(run.Err.contains(QStringLiteral("\nExported: ")), qPrintable(run.Err)); // the messages pane
    // Sizes are cut, not rounded: 1000 / 1024 is 0.9766 and appears as 0.97, while 3 bytes become
    // 0. The location is quoted for its comma although the separator is a tab; values with just a
    // space, such as "Disc 1\", stay bare. A folder's direct entries come before the contents of
    // its subfolders, and there is no header row.
    const QByteArray disc = "a.txt\t0 KB\tDisc 1\\\t'Shelf, 2'\r\n"
                            "sub\t0 KB\tDisc 1\\\t'Shelf, 2'\r\n"
                            "b.bin\t0.97 KB\tDisc 1\\sub\\\t'Shelf, 2'\r\n"
                            "deep\t0 KB\tDisc 1\\sub\\\t'Shelf, 2'\r\n"
                            "c.dat\t0 KB\tDisc 1\\sub\\deep\\\t'Shelf, 2'\r\n";
    // replace() changes the array it is called on, hence the copy of disc.
    QCOMPARE(ReadFileBytes(out), disc + QByteArray(disc).replace("Disc 1", "Second"));
}

void TestCliExchange::exportOfOneVolume()
{
    const QString out = path(QStringLiteral("volume.txt"));
    const TRun run
        = cli({ QStringLiteral("export"), m_library, out, QStringLiteral("--fields"), QStringLiteral("FilePath"),
            QStringLiteral("--kind"), QStringLiteral("volume"), QStringLiteral("--volume"), QStringLiteral("Second") });
    QCOMPARE(run.ExitCode, 0);
    // Five rows instead of ten show that the other volume was left out.
    QCOMPARE(ReadFileBytes(out),
        QByteArray("Second\\a.txt\r\nSecond\\sub\r\nSecond\\sub\\b.bin\r\nSecond\\sub\\deep\r\n"
                   "Second\\sub\\deep\\c.dat\r\n"));
}

// Every field exported and imported into a new library lists as the scanned one does.
void TestCliExchange::importGivesTheSameListing()
{
    const QString out = path(QStringLiteral("all.txt"));
    QCOMPARE(cli({ QStringLiteral("export"), m_library, out }).ExitCode, 0);
    const QString copy = path(QStringLiteral("copy.kxc"));
    const TRun import = cli({ QStringLiteral("import"), copy, out });
    QCOMPARE(import.ExitCode, 0);
    QVERIFY2(!import.Err.contains(QStringLiteral("Error")), qPrintable(import.Err));
    const TRun original = cli({ QStringLiteral("list"), m_library });
    const TRun imported = cli({ QStringLiteral("list"), copy });
    QCOMPARE(imported.ExitCode, 0);
    // Two volumes of three files and two folders each make ten lines. Without this count, two
    // empty listings would pass as equal.
    QCOMPARE(imported.Out.count(u'\n'), 10);
    QCOMPARE(imported.Out, original.Out);
}

void TestCliExchange::spreadsheetPresetImportsBack()
{
    const QString out = path(QStringLiteral("all.csv"));
    QCOMPARE(
        cli({ QStringLiteral("export"), m_library, out, QStringLiteral("--preset"), QStringLiteral("csv") }).ExitCode,
        0);
    // Splitting on CR LF also checks the line ending. value() gives an empty string for a line
    // that isn't there, so a short file fails the comparison instead of stopping the program.
    const QStringList lines = QString::fromUtf8(ReadFileBytes(out)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(0), ExportFieldNames().join(u','));
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("Disc 1,")), qPrintable(lines.value(1)));
    QVERIFY2(lines.value(1).endsWith(
                 QStringLiteral(",Disc 1\\,a.txt,3,2021-03-04T05:06:07,,,\"Shelf, 2\",txt,Disc 1\\a.txt")),
        qPrintable(lines.value(1)));
    // The import takes the header row for what it is, whatever fields it was told.
    const QString copy = path(QStringLiteral("csv.kxc"));
    // The fields named here do not match the file's order: read by them, the first column, "Disc
    // 1", would become a name and the listings would differ.
    const TRun import
        = cli({ QStringLiteral("import"), copy, out, QStringLiteral("--fields"), QStringLiteral("Name,Volume,Path") });
    QCOMPARE(import.ExitCode, 0);
    QCOMPARE(cli({ QStringLiteral("list"), copy }).Out, cli({ QStringLiteral("list"), m_library }).Out);
}

void TestCliExchange::importReportsBadRows()
{
    const QString in = path(QStringLiteral("bad.txt"));
    // The first row is good, the second has no volume and the third has a volume but no name,
    // which makes the two bad rows reported below. The good one must still be imported.
    QVERIFY(WriteFileBytes(in, "CD1;;a.txt;1\r\n;;lost.txt;2\r\nCD1\r\n"));
    const QString lib = path(QStringLiteral("bad.kxc"));
    const TRun run = cli({ QStringLiteral("import"), lib, in, QStringLiteral("--fields"),
        QStringLiteral("Volume,Path,Name,Size"), QStringLiteral("--separator"), QStringLiteral(";") });
    QCOMPARE(run.ExitCode, 3); // done, with problems
    QVERIFY2(run.Err.contains(QStringLiteral("2 row(s)")), qPrintable(run.Err));
    const TRun list = cli({ QStringLiteral("list"), lib });
    // Sections 0 to 1 are the first two tab-separated columns, path and size; later columns are
    // not compared.
    QCOMPARE(list.Out.section(u'\t', 0, 1), QStringLiteral("CD1\\a.txt\t1"));
    QCOMPARE(list.Out.count(u'\n'), 1);
}

// Exit code 2 goes with a command line that is wrong in itself, 1 with a well-formed one that
// fails when carried out. In the import rows the library comes first, so OUT there is a library
// that must not get created.
void TestCliExchange::refusals_data()
{
    QTest::addColumn<QStringList>("arguments"); // "LIB" is the library, "OUT" a new file
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("unknown field") << QStringList { "export", "LIB", "OUT", "--fields", "Name,Sise" }
                                   << "unknown field: Sise" << 2;
    QTest::newRow("unknown unit") << QStringList { "export", "LIB", "OUT", "--unit", "GB" } << "--unit" << 2;
    QTest::newRow("unknown preset") << QStringList { "export", "LIB", "OUT", "--preset", "xls" } << "--preset" << 2;
    QTest::newRow("preset with its own separator")
        << QStringList { "export", "LIB", "OUT", "--preset", "csv", "--separator", "Tab" }
        << "--preset csv sets --separator" << 2;
    QTest::newRow("unknown kind") << QStringList { "export", "LIB", "OUT", "--kind", "disc" } << "--kind" << 2;
    QTest::newRow("unknown volume") << QStringList { "export", "LIB", "OUT", "--kind", "volume", "--volume", "Nope" }
                                    << "Volume not found: Nope" << 1;
    QTest::newRow("folder that does not exist")
        << QStringList { "export", "LIB", "missing/OUT" } << "Export failed:" << 1;
    QTest::newRow("missing library") << QStringList { "export", "missing.kxc", "OUT" } << "missing.kxc" << 1;
    QTest::newRow("import without Name") << QStringList { "import", "OUT", "LIB", "--fields", "Volume,Path" }
                                         << "Volume, Path and Name" << 2;
    QTest::newRow("missing import file") << QStringList { "import", "OUT", "missing.txt" } << "Import failed:" << 1;
    QTest::newRow("missing file argument") << QStringList { "import", "OUT" } << "Usage:" << 2;
    QTest::newRow("import of no line that can be imported")
        << QStringList { "import", "OUT", "ROWLESS" } << "Import failed:" << 1;
    QTest::newRow("import of no line into a library")
        << QStringList { "import", "LIB", "ROWLESS" } << "Import failed:" << 1;
}

void TestCliExchange::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(int, exitCode);
    const QString out = path(QStringLiteral("refused.out"));
    // The placeholders are replaced wherever they occur inside an argument, as in "missing/OUT",
    // so a new row must not use these capitals for anything else.
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("LIB"), m_library)
            .replace(QStringLiteral("OUT"), out)
            .replace(QStringLiteral("ROWLESS"), path(QStringLiteral("rowless.txt")));
    const QByteArray libraryBefore = ReadFileBytes(m_library);
    const TRun run = cli(arguments);
    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    // A refused command must leave no partial output or new library. The rows share this path, so
    // a file left by one makes the later ones fail too.
    QVERIFY(!QFile::exists(out));
    QCOMPARE(ReadFileBytes(m_library), libraryBefore);
}

// Import writes the library as add and update do, so it refuses one that is read-only and
// leaves it as it was, mode included.
void TestCliExchange::importRefusesReadOnlyLibrary()
{
    const QString readOnly = path(QStringLiteral("ro.kxc"));
    // Works on a copy, as the other tests need the shared library unchanged.
    QVERIFY(QFile::copy(m_library, readOnly));
    const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(readOnly, mode));
    const QByteArray before = ReadFileBytes(readOnly);
    const QString in = path(QStringLiteral("one.txt"));
    QVERIFY(WriteFileBytes(in, "CD9,,z.txt,1\r\n"));
    const TRun run = cli({ QStringLiteral("import"), readOnly, in });
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(QStringLiteral("not writable")), qPrintable(run.Err));
    QCOMPARE(ReadFileBytes(readOnly), before);
    // The "User" bits say what this process may do (root may write anything); the mode is the rest.
    const QFileDevice::Permissions user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFile::permissions(readOnly) & ~user, mode);
}

// A "\\" inside a name is doubled, so a single one always separates two names, and a name
// holding the two characters "\\t" does not read as a tab.
void TestCliExchange::listEscapesBackslashes()
{
    const QString src = path(QStringLiteral("slashes"));
    QVERIFY(QDir().mkpath(src + QStringLiteral("/d\\e")));
    // In the actual names, "a\\b", "x\\ty" and "end\\" hold a backslash, while "tab\there" holds a
    // real tab. The file f lies in a folder whose own name has a backslash.
    for (const char* name : { "a\\b", "x\\ty", "tab\there", "d\\e/f", "end\\" })
        QVERIFY(WriteFileBytes(src + u'/' + QString::fromUtf8(name), "1"));
    const QString lib = path(QStringLiteral("slashes.kxc"));
    QCOMPARE(cli({ QStringLiteral("add"), lib, src, QStringLiteral("--title"), QStringLiteral("V\\W") }).ExitCode, 0);
    const TRun list = cli({ QStringLiteral("list"), lib });
    QCOMPARE(list.ExitCode, 0);
    QStringList paths;
    // The path is the first tab-separated column, so a tab printed raw from a name would cut the
    // path short here.
    for (const QString& line : list.Out.split(u'\n', Qt::SkipEmptyParts))
        paths << line.section(u'\t', 0, 0);
    // Sorting keeps the test independent of the order in which the entries are listed.
    paths.sort();
    // The title V\W prints as V\\W and the folder d\e as d\\e, so f inside it reads V\\W\d\\e\f,
    // where single backslashes separate names. The real tab prints as \t, but the typed backslash
    // and t as \\t, so the two stay distinct. Five files and the folder make six paths.
    QCOMPARE(paths,
        (QStringList { "V\\\\W\\a\\\\b", "V\\\\W\\d\\\\e", "V\\\\W\\d\\\\e\\f", "V\\\\W\\end\\\\", "V\\\\W\\tab\\there",
            "V\\\\W\\x\\\\ty" }));
}

// Provides a main() with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestCliExchange)
#include "tst_kavorex_cli_exchange.moc"
