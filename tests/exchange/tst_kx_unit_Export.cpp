// tst_kx_unit_Export.cpp: export lines and options, the three kinds, failures, and a CSV reader's view
#include "app/kx_unit_Session.h"
#include "exchange/kx_unit_Export.h"
#include "exchange/kx_unit_TextFormat.h"
#include "kx_testScan.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibClasses.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// Builds a small library in memory, exports it into a temporary folder and compares the file
// written with literal text. Before each test row init makes a new folder, session, message view
// and TExportLibrary; the test then fills a TExportOptions through optionsFor, with applyFlags
// where the row carries flags, and hands it to RunExport, often by way of exportText. Results come
// back as the file's content and as messages in the view, so the view must be attached before an
// export runs. The expected texts rest on the fixture's exact names and sizes, so a change there
// touches nearly each table.
const TDateTime kDate = FromQDateTime(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));

// CountSize false leaves the entry out of the folder totals; the fixture needs that for archive
// members, whose archive already counts with its own size.
TLibFolderItem* addFile(TLibNode* Node, const QString& Name, qint64 Size, bool CountSize = true)
{
    TLibFolderItem* entry = Node->Folder()->Add(TLibFolderItem::NewFile(Name, Size, kDate));
    if (CountSize)
        AddEntrySize(entry);
    return entry;
}

// A folder exists twice: as an entry in its parent's list, which gives the exported line, and as a
// tree node that holds its own contents. Both get the same name; with one of them missing, either
// the line or everything below it would be absent.
TLibNode* addFolder(TLibNode* Node, const QString& Name)
{
    Node->Folder()->Add(TLibFolderItem::NewFolder(Name, kDate));
    return AddFolderNode(Node->Owner(), Node, std::make_unique<TLibFolder>(Name));
}

// CD1 (serial abcd1234, location Shelf "A"): a.txt 12345, Music/{x.mp3 2000, Rock/{deep.mp3 100}},
// z.zip 1000 listing m1.txt 10 (members are not counted in folder sizes, as a scan has it);
// CD2: b,c.txt 7. A folder lists its entries by name, so Rock comes before x.mp3.
struct TExportLibrary
{
    // These are plain pointers to nodes that live in the tree passed to the constructor, so they
    // are valid only as long as the session holding that tree.
    TLibNode* CD1;
    TLibNode* Music;
    TLibNode* Rock;
    TLibNode* Zip;
    TLibNode* CD2;

    explicit TExportLibrary(TLibTree& Tree)
    {
        // A null parent makes the node a top-level one, that is, a volume. Serial and location
        // belong to the volume's folder, not to its entries.
        auto volume = [&Tree](const QString& Name, const QString& Serial, const QString& Location) {
            auto root = std::make_unique<TLibFolder>();
            root->Name = Name;
            root->Serial = Serial;
            root->Location = Location;
            return AddFolderNode(&Tree, nullptr, std::move(root));
        };
        CD1 = volume(QStringLiteral("CD1"), QStringLiteral("abcd1234"), QStringLiteral("Shelf \"A\""));
        TLibFolderItem* a = addFile(CD1, QStringLiteral("a.txt"), 12345);
        // Holds both the comma separator and the double quote, so an export has to enclose the
        // value and double the quotes inside it.
        a->SetCategory(QStringLiteral("Doc, \"old\""));
        // The line feed would split a record; the expected texts have it as a semicolon,
        // "one;two".
        a->SetComments(QStringLiteral("one\ntwo"));
        Music = addFolder(CD1, QStringLiteral("Music"));
        addFile(Music, QStringLiteral("x.mp3"), 2000);
        Rock = addFolder(Music, QStringLiteral("Rock"));
        addFile(Rock, QStringLiteral("deep.mp3"), 100);
        // An archive is entered like a folder but has a size of its own, so its Type column stays
        // empty and its line shows 1 000 even without folder totals.
        TLibFolderItem* zip = CD1->Folder()->Add(TLibFolderItem::NewFolder(QStringLiteral("z.zip"), kDate));
        // The size has to be set before AddEntrySize, which could otherwise not count the 1000.
        zip->Size = 1000;
        AddEntrySize(zip);
        Zip = AddFolderNode(&Tree, CD1, std::make_unique<TLibFolder>(QStringLiteral("z.zip")));
        addFile(Zip, QStringLiteral("m1.txt"), 10, false);
        CD2 = volume(QStringLiteral("CD2"), QString(), QString());
        addFile(CD2, QStringLiteral("b,c.txt"), 7);
    }
};

// Columns are written in the order of Fields, so the checked names come first, in the order given.
// Unknown names are passed on as checked on purpose: one table row tests that they add no column.
TExportOptions optionsFor(const QStringList& Checked)
{
    TExportOptions options;
    for (const QString& name : Checked)
        options.Fields.push_back({ name, true });
    // The remaining known fields are listed as unchecked, so an export that ignored the flag would
    // write extra columns and fail the comparison.
    for (const QString& name : ExportFieldNames()) {
        if (!Checked.contains(name))
            options.Fields.push_back({ name, false });
    }
    return options;
}

// Flags in a short text, so a table row shows its options at a glance.
void applyFlags(TExportOptions& Options, const QString& Flags)
{
    // Empty parts are skipped, so the empty flags text of some rows leaves the options at their
    // defaults.
    for (const QString& flag : Flags.split(u' ', Qt::SkipEmptyParts)) {
        if (flag.startsWith(u"levels=")) {
            Options.UseLevels = true;
            // Seven characters are cut off, the length of "levels=", so "levels=1" gives 1.
            Options.Levels = flag.mid(7).toInt();
        } else if (flag == u"indent") {
            Options.Indent = true;
        } else if (flag == u"archives") {
            Options.Archives = true;
        } else if (flag == u"folders") {
            Options.Folders = true;
        } else if (flag == u"only") {
            Options.OnlyFolders = true;
        } else if (flag == u"totals") {
            Options.FolderTotals = true;
        } else if (flag == u"KB") {
            Options.SizeUnit = 1;
        } else if (flag == u"MB") {
            Options.SizeUnit = 2;
        } else {
            // QFAIL records the failure and returns from this helper only; the calling test runs
            // on with the flags set so far.
            QFAIL(qPrintable(QStringLiteral("unknown flag ") + flag));
        }
    }
}

} // namespace

// Qt Test runs the private slots in order and takes the rows for a test from the slot of the same
// name ending in _data. init and cleanup run around each row, so no row sees the file, messages or
// entries of another.
class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void libraryLines_data();
    void libraryLines();
    void everyFieldOfOneEntry();
    void textsBeyondAsciiInUtf8();
    void kinds_data();
    void kinds();
    void failures_data();
    void failures();
    void failedWriteKeepsTheOldFile();
    void spreadsheetPreset();
    void csvReaderReadsTheFile();

private:
    QString exportText(const TExportOptions& Options, const TExportSource& Source, bool* Ok = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TSession> m_global;
    // The session keeps a pointer to this view. Members are destroyed in reverse order, the view
    // before the session, so cleanup has to drop the session first.
    TScanView m_view;
    std::unique_ptr<TExportLibrary> m_lib;
};

void TestExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_global = std::make_unique<TSession>();
    // Assigning a new view clears the messages of the row before, which tests reading the last
    // message depend on.
    m_view = TScanView();
    m_global->View = &m_view;
    // Comes last because the fixture puts its nodes straight into the new session's tree.
    m_lib = std::make_unique<TExportLibrary>(m_global->VolumeTree);
}

void TestExport::cleanup()
{
    // The fixture goes before the session, since its pointers lead into the session's tree.
    m_lib.reset();
    m_global.reset();
}

// Each call writes the same out.txt and returns its content decoded as UTF-8. Ok is optional; a
// test that leaves it out judges by the text alone.
QString TestExport::exportText(const TExportOptions& Options, const TExportSource& Source, bool* Ok)
{
    const QString file = m_dir->filePath(QStringLiteral("out.txt"));
    const bool ok = RunExport(*GlobalData, Options, file, Source);
    if (Ok)
        *Ok = ok;
    return QString::fromUtf8(ReadFileBytes(file));
}

void TestExport::libraryLines_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("text");
    const QString q = QStringLiteral("\"");
    const QStringList nameSize { "Name", "Size" };
    // The order shows the walk: each node in tree order lists all its own entries before the next
    // node starts, so Rock's deep.mp3 follows x.mp3. The member m1.txt is absent without the
    // archives flag, and folders show 0 without totals. Only b,c.txt holds the separator and is
    // enclosed.
    QTest::newRow("name and size, comma")
        << nameSize << "Comma" << q << ""
        << "a.txt,12 345\r\nMusic,0\r\nz.zip,1 000\r\nRock,0\r\nx.mp3,2 000\r\ndeep.mp3,100\r\n\"b,c.txt\",7\r\n";
    // Volume and Category are enclosed always, even when empty, while Name is enclosed only when
    // it must be. With a tab as separator the comma in b,c.txt is ordinary text.
    QTest::newRow("volume, name, category, tab")
        << QStringList { "Volume", "Name", "Category" } << "Tab" << q << "levels=1"
        << "\"CD1\"\ta.txt\t\"Doc, \"\"old\"\"\"\r\n\"CD1\"\tMusic\t\"\"\r\n\"CD1\"\tz.zip\t\"\"\r\n"
           "\"CD1\"\tx.mp3\t\"\"\r\n\"CD2\"\tb,c.txt\t\"\"\r\n";
    // A blank stands for no qualifier. Quotes are then not doubled and separators not protected,
    // so the last line, CD2,b,c.txt, has one comma more than its fields account for.
    QTest::newRow("no qualifier writes values as they are")
        << QStringList { "Volume", "Name", "Category" } << "Comma"
        << " "
        << "levels=1"
        << "CD1,a.txt,Doc, \"old\"\r\nCD1,Music,\r\nCD1,z.zip,\r\nCD1,x.mp3,\r\nCD2,b,c.txt,\r\n";
    // The separator before an empty last value must stay, or the folder lines would have one field
    // fewer than the others.
    QTest::newRow("type last keeps an empty last field")
        << QStringList { "Name", "Type" } << "Comma" << q << "levels=1"
        << "a.txt,txt\r\nMusic,\r\nz.zip,\r\nx.mp3,mp3\r\n\"b,c.txt\",txt\r\n";
    QTest::newRow("new line: a line per field")
        << nameSize << "New Line" << q << "levels=1"
        << "a.txt\r\n12 345\r\nMusic\r\n0\r\nz.zip\r\n1 000\r\nx.mp3\r\n2 000\r\nb,c.txt\r\n7\r\n";
    // The blank inside a grouped size now equals the separator, so 12 345 is enclosed while 0 and
    // 7 are not.
    QTest::newRow("a blank separator encloses sizes")
        << nameSize << " " << q << "levels=1"
        << "a.txt \"12 345\"\r\nMusic 0\r\nz.zip \"1 000\"\r\nx.mp3 \"2 000\"\r\nb,c.txt 7\r\n";
    // The separator counts as a whole: a single blank in 12 345 is not the three-character text,
    // so nothing is enclosed.
    QTest::newRow("custom separator")
        << nameSize << " | " << q << "levels=1"
        << "a.txt | 12 345\r\nMusic | 0\r\nz.zip | 1 000\r\nx.mp3 | 2 000\r\nb,c.txt | 7\r\n";
    // A file has the level of the folder it lies in, a folder the level of its own node. So x.mp3
    // in Music is level 1 and is kept, while Rock, also listed in Music, is level 2 and is dropped
    // together with deep.mp3.
    QTest::newRow("level 1") << QStringList { "Name" } << "Comma" << q << "levels=1"
                             << "a.txt\r\nMusic\r\nz.zip\r\nx.mp3\r\n\"b,c.txt\"\r\n";
    // Rock and deep.mp3 are both level 2 and get one leading separator; level 1 entries such as
    // x.mp3 get none.
    QTest::newRow("indent from level 2") << QStringList { "Name" } << "Comma" << q << "indent"
                                         << "a.txt\r\nMusic\r\nz.zip\r\n,Rock\r\nx.mp3\r\n,deep.mp3\r\n\"b,c.txt\"\r\n";
    QTest::newRow("archive members instead of folders") << QStringList { "Name" } << "Comma" << q << "archives"
                                                        << "a.txt\r\nx.mp3\r\ndeep.mp3\r\nm1.txt\r\n\"b,c.txt\"\r\n";
    QTest::newRow("folders as lines, every entry")
        << QStringList { "Name" } << "Comma" << q << "folders"
        << "a.txt\r\nMusic\r\nz.zip\r\nRock\r\nx.mp3\r\ndeep.mp3\r\nm1.txt\r\n\"b,c.txt\"\r\n";
    // With only folders wanted, the archives flag brings no members back: m1.txt stays out.
    QTest::newRow("folders only") << QStringList { "Name" } << "Comma" << q << "folders only archives"
                                  << "Music\r\nz.zip\r\nRock\r\n";
    // Music is 2000 for x.mp3 plus 100 for Rock below it. z.zip stays at its own 1000, as its
    // member of 10 is not counted.
    QTest::newRow("folder totals") << nameSize << "Comma" << q << "folders only totals"
                                   << "Music,2 100\r\nz.zip,1 000\r\nRock,100\r\n";
    QTest::newRow("totals without folders change nothing")
        << nameSize << "Comma" << q << "totals levels=1"
        << "a.txt,12 345\r\nMusic,0\r\nz.zip,1 000\r\nx.mp3,2 000\r\n\"b,c.txt\",7\r\n";
    // Two decimals are cut off, not rounded: 12345 / 1024 is 12.0557 and gives 12.05, 1000 / 1024
    // is 0.9766 and gives 0.97, and 7 bytes give 0.
    QTest::newRow("kilobytes")
        << nameSize << "Comma" << q << "KB levels=1"
        << "a.txt,12.05 KB\r\nMusic,0 KB\r\nz.zip,0.97 KB\r\nx.mp3,1.95 KB\r\n\"b,c.txt\",0 KB\r\n";
    QTest::newRow("unknown names add nothing") << QStringList { "Bogus", "Name", "" } << "Comma" << q << "levels=1"
                                               << "a.txt\r\nMusic\r\nz.zip\r\nx.mp3\r\n\"b,c.txt\"\r\n";
    QTest::newRow("no field: empty file") << QStringList() << "Comma" << q << ""
                                          << "";
}

void TestExport::libraryLines()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, separator);
    QFETCH(QString, qualifier);
    QFETCH(QString, flags);
    QFETCH(QString, text);
    TExportOptions options = optionsFor(fields);
    options.Separator = SeparatorText(separator);
    options.Qualifier = QualifierText(qualifier);
    applyFlags(options, flags);
    bool ok = false;
    QCOMPARE(exportText(options, { TExportKind::Library, &m_global->VolumeTree }, &ok), text);
    QVERIFY(ok);
    // Matters for the row without fields: its expected text is empty, so the comparison alone
    // would not show that a file was made.
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("out.txt"))));
}

void TestExport::everyFieldOfOneEntry()
{
    TExportSource source { TExportKind::Results };
    source.Entries = { m_lib->CD1->Folder()->Find(u"a.txt") };
    // The date goes through DateText, so this test does not fix its format. Path ends in a
    // backslash and holds no name; FilePath is the two joined.
    const QString expected = QStringLiteral("\"CD1\",abcd1234,CD1\\,a.txt,12 345,%1,\"Doc, \"\"old\"\"\",\"one;two\","
                                            "\"Shelf \"\"A\"\"\",txt,CD1\\a.txt\r\n")
                                 .arg(DateText(kDate));
    QCOMPARE(exportText(optionsFor(ExportFieldNames()), source), expected);
    QCOMPARE(m_view.Messages.last(), QStringLiteral("Exported: ") + m_dir->filePath(QStringLiteral("out.txt")));
}

void TestExport::textsBeyondAsciiInUtf8()
{
    TLibFolderItem* song = addFile(m_lib->CD2, QStringLiteral("Grüße €.MP3"), 1);
    song->SetCategory(QStringLiteral("Süß, \"neu\""));
    TLibFolderItem* word = addFile(m_lib->CD2, QStringLiteral("a.ÄB,C"), 2);
    TExportSource source { TExportKind::Results };
    source.Entries = { song, word };
    // The type is the lower-cased extension, beyond ASCII too: ÄB,C becomes äb,c. Its comma gets
    // Name, Type and FilePath enclosed in the second line, whereas blanks and the euro sign in the
    // first need nothing.
    const QString expected = QStringLiteral("Grüße €.MP3,mp3,\"Süß, \"\"neu\"\"\",CD2\\Grüße €.MP3\r\n"
                                            "\"a.ÄB,C\",\"äb,c\",\"\",\"CD2\\a.ÄB,C\"\r\n");
    QCOMPARE(exportText(optionsFor({ "Name", "Type", "Category", "FilePath" }), source), expected);
}

void TestExport::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("selection"); // node texts or entry names
    QTest::addColumn<QString>("text");
    // Unlike the library export, a folder's contents follow its own line at once. Rock is selected
    // and also lies below CD1, so deep.mp3 comes out twice.
    QTest::newRow("volume: depth first below each node, in selection order")
        << int(TExportKind::Volume) << QStringList { "Rock", "CD2", "CD1" }
        << "deep.mp3\r\n\"b,c.txt\"\r\na.txt\r\nMusic\r\nRock\r\ndeep.mp3\r\nx.mp3\r\nz.zip\r\n";
    QTest::newRow("volume: nothing selected") << int(TExportKind::Volume) << QStringList() << "";
    // m1.txt is in the list but is an archive member, and the options leave members out.
    QTest::newRow("results in list order")
        << int(TExportKind::Results) << QStringList { "x.mp3", "a.txt", "m1.txt" } << "x.mp3\r\na.txt\r\n";
}

void TestExport::kinds()
{
    QFETCH(int, kind);
    QFETCH(QStringList, selection);
    QFETCH(QString, text);
    TExportSource source { TExportKind(kind) };
    // The selection is the outer loop, so nodes and entries are collected in the order of the row
    // and not in tree order, which the expected texts check.
    for (const QString& name : selection) {
        for (TLibNode* node : m_global->VolumeTree.Items()) {
            if (node->Text() == name)
                source.Nodes.push_back(node);
            if (TLibFolderItem* entry = node->Folder()->Find(name); entry && source.Kind == TExportKind::Results)
                source.Entries.push_back(entry);
        }
    }
    bool ok = false;
    QCOMPARE(exportText(optionsFor({ QStringLiteral("Name") }), source, &ok), text);
    QVERIFY(ok);
}

void TestExport::failures_data()
{
    QTest::addColumn<QString>("file"); // below the temporary folder; "" for no name
    QTest::newRow("no file name") << "";
    QTest::newRow("folder that does not exist") << "missing/out.txt";
    QTest::newRow("a folder as target") << ".";
}

void TestExport::failures()
{
    QFETCH(QString, file);
    // An empty name is passed on as it is; filePath would turn it into a path to the temporary
    // folder, which is another case of this table.
    const QString target = file.isEmpty() ? QString() : m_dir->filePath(file);
    QVERIFY(!RunExport(
        *GlobalData, optionsFor(ExportFieldNames()), target, { TExportKind::Library, &m_global->VolumeTree }));
    QCOMPARE(m_view.Messages.last(), QStringLiteral("Export failed: ") + target);
    QVERIFY(!m_view.Messages.join(u'\n').contains(QStringLiteral("Exported:")));
}

// A write that fails half-way (the file-size limit stands in for a full disk) leaves the file
// that was there as it was.
void TestExport::failedWriteKeepsTheOldFile()
{
    const QString file = m_dir->filePath(QStringLiteral("out.txt"));
    QVERIFY(WriteFileBytes(file, "old contents\r\n"));
    TLibNode* big = m_lib->CD2;
    // The names alone come to over 60 000 bytes, far above the limit set below, so the write has
    // to run into it.
    for (int i = 0; i < 2000; ++i)
        addFile(big, QStringLiteral("file number %1 with a long name.txt").arg(i), i);

    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // export can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. An unprivileged process may raise that again up to the hard
    // limit, but could not undo a lowered hard one.
    limited.rlim_cur = 16384;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool ok
        = RunExport(*GlobalData, optionsFor(ExportFieldNames()), file, { TExportKind::Library, &m_global->VolumeTree });
    // Limit and handler are put back before the first check on the result, because a failing
    // QVERIFY returns at once and would leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!ok);
    QCOMPARE(ReadFileBytes(file), QByteArray("old contents\r\n"));
    QCOMPARE(m_view.Messages.last(), QStringLiteral("Export failed: ") + file);
    // Without the limit the same export replaces the file.
    QVERIFY(
        RunExport(*GlobalData, optionsFor(ExportFieldNames()), file, { TExportKind::Library, &m_global->VolumeTree }));
    QVERIFY(ReadFileBytes(file).size() > 16384);
}

// A header row, plain bytes, ISO dates, quotes only where RFC 4180 needs them, whatever the
// dialog's unit, separator, qualifier and indent were.
void TestExport::spreadsheetPreset()
{
    TExportOptions options = optionsFor({ "Name", "Size", "Date", "Category", "Comments", "Volume" });
    // The next four settings are deliberately unsuitable for CSV. They come before
    // SpreadsheetOptions, which must override them all.
    options.SizeUnit = 2;
    options.Separator = QStringLiteral(";");
    options.Qualifier = QStringLiteral("'");
    options.Indent = true;
    SpreadsheetOptions(options);
    // The size is above 2147483647, so a 32-bit signed size would show up as a wrong number.
    TLibFolderItem* odd = addFile(m_lib->CD2, QStringLiteral("caf\u00e9 \u65e5.txt"), 3000000000LL);
    odd->Date = FromQDateTime(QDateTime(QDate(2024, 5, 1), QTime(13, 45, 0), Qt::UTC));
    const QString file = m_dir->filePath(QStringLiteral("out.csv"));
    QVERIFY(RunExport(*GlobalData, options, file, { TExportKind::Library, &m_global->VolumeTree }));
    const QByteArray bytes = ReadFileBytes(file);
    const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(0), QStringLiteral("Name,Size,Date,Category,Comments,Volume"));
    // The fixture's other dates are one and the same: the middle of each line is that date.
    const QString date = lines.value(1).section(u',', 2, 2);
    // In contrast to the default format the size is not grouped, and one;two and CD1 are bare; the
    // category is enclosed for its comma and quotes.
    QCOMPARE(lines.value(1), QStringLiteral("a.txt,12345,%1,\"Doc, \"\"old\"\"\",one;two,CD1").arg(date));
    QVERIFY(lines.contains(QStringLiteral("deep.mp3,100,%1,,,CD1").arg(date))); // not indented
    QVERIFY(lines.contains(QStringLiteral("\"b,c.txt\",7,%1,,,CD2").arg(date)));
    // Compares bytes, so the encoding is tested and not just the decoded text. A hex escape takes
    // in every hex digit after it; here a blank and a dot end them.
    QVERIFY(bytes.contains("caf\xC3\xA9 \xE6\x97\xA5.txt,3000000000,2024-05-01T13:45:00,,,CD2\r\n"));
    QCOMPARE(lines.last(), QString()); // every line, the last too, ends in CR LF
}

void TestExport::csvReaderReadsTheFile()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    TLibFolderItem* odd = addFile(m_lib->CD2, QStringLiteral("say \"hi\", 'there'.txt"), 3000000000LL);
    odd->SetCategory(QStringLiteral("\"quoted\""));
    // CR LF counts as one line break: the reader is expected to see a,b;c with one semicolon.
    odd->SetComments(QStringLiteral("a,b\r\nc"));
    const QString file = m_dir->filePath(QStringLiteral("out.csv"));
    QVERIFY(
        RunExport(*GlobalData, optionsFor(ExportFieldNames()), file, { TExportKind::Library, &m_global->VolumeTree }));

    QProcess reader;
    // An empty newline argument leaves the line ends to the csv module. json.dumps writes ASCII by
    // default, so the output does not depend on the locale.
    reader.start(python,
        { QStringLiteral("-c"),
            QStringLiteral("import csv,json,sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                           "    print(json.dumps(list(csv.reader(f))))\n"),
            file });
    QVERIFY(reader.waitForFinished(60000));
    QCOMPARE(reader.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    // Seven lines come from the fixture, without m1.txt, and one from the file added here.
    QCOMPARE(rows.size(), 8);
    // A separator or quote not properly protected would shift the columns and change this count.
    for (const QJsonValue& row : rows)
        QCOMPARE(row.toArray().size(), 11);
    // Column 3 is Name. If no row matches, the empty array yields empty strings, which fail the
    // comparisons below.
    auto rowOf = [&rows](const QString& Name) {
        for (const QJsonValue& row : rows) {
            if (row.toArray().at(3).toString() == Name)
                return row.toArray();
        }
        return QJsonArray();
    };
    const QJsonArray a = rowOf(QStringLiteral("a.txt"));
    QCOMPARE(a.at(0).toString(), QStringLiteral("CD1"));
    QCOMPARE(a.at(6).toString(), QStringLiteral("Doc, \"old\""));
    QCOMPARE(a.at(7).toString(), QStringLiteral("one;two"));
    QCOMPARE(a.at(8).toString(), QStringLiteral("Shelf \"A\""));
    const QJsonArray b = rowOf(QStringLiteral("say \"hi\", 'there'.txt"));
    QCOMPARE(b.at(2).toString(), QStringLiteral("CD2\\"));
    QCOMPARE(b.at(4).toString(), QStringLiteral("3 000 000 000"));
    QCOMPARE(b.at(6).toString(), QStringLiteral("\"quoted\""));
    QCOMPARE(b.at(7).toString(), QStringLiteral("a,b;c"));
    QCOMPARE(b.at(10).toString(), QStringLiteral("CD2\\say \"hi\", 'there'.txt"));
    QCOMPARE(rowOf(QStringLiteral("b,c.txt")).at(4).toString(), QStringLiteral("7"));
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_kx_unit_Export.moc"
