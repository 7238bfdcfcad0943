// tst_kx_unit_Import.cpp: rows to volumes, folders and entries; bad input; stop; round trip through the export
#include "app/kx_unit_Session.h"
#include "exchange/kx_unit_Export.h"
#include "exchange/kx_unit_Import.h"
#include "kx_testScan.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_Text8.h"
#include "scan/kx_unit_Scan.h"
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <utime.h>

namespace {

// Every entry as "path[/]=size", folders marked with "/", in tree order.
QStringList entryList(const TLibTree& Tree)
{
    QStringList entries;
    // Only entries are listed, so a volume shows up merely as the first part of a path. A folder's
    // entries come together, before those of the next node.
    for (TLibNode* node : Tree.Items()) {
        const TLibFolder* folder = node->Folder();
        for (int i = 0; i < folder->Count(); ++i) {
            const TLibFolderItem* e = folder->Items(i);
            entries << EntryLibraryPath(e) + (e->IsFolder ? QStringLiteral("/") : QString()) + u'='
                    + QString::number(e->Size);
        }
    }
    return entries;
}

QStringList volumeNames(const TLibTree& Tree)
{
    QStringList names;
    // A null parent addresses the top level, where the volumes are.
    for (int i = 0; i < Tree.TopCount(); ++i)
        names << Tree.Child(nullptr, i)->Folder()->Name;
    return names;
}

// Every value an export and import carry, one line per entry, sorted.
QStringList fullListing(const TLibTree& Tree)
{
    QStringList lines;
    for (TLibNode* node : Tree.Items()) {
        const TLibFolder* folder = node->Folder();
        for (int i = 0; i < folder->Count(); ++i) {
            const TLibFolderItem* e = folder->Items(i);
            // Serial and location are kept once per volume, but repeated on each line, so a volume
            // that lost them makes every line of it differ.
            const TLibFolder* volume = EntryVolume(e);
            lines << QStringList { EntryLibraryPath(e), QString::number(e->Size), DateText(e->Date), e->Category(),
                e->Comments(), volume->Serial, volume->Location, e->IsFolder ? "D" : "F" }
                         .join(u'|');
        }
    }
    // Sorting lets a scanned and an imported tree be compared by content, whatever order their
    // nodes and entries are in.
    lines.sort();
    return lines;
}

// The qualifier keeps its default. Fields gives the meaning of the columns by position, unless the
// input starts with a header row.
TImportOptions optionsFor(const QStringList& Fields, const QString& Separator = QStringLiteral(","))
{
    TImportOptions options;
    options.Fields = Fields;
    options.Separator = Separator;
    return options;
}

const QStringList kVolPathNameSize { "Volume", "Path", "Name", "Size" };

// Sets access and modification time alike. QCOMPARE in a helper returns only from the helper, so
// the calling test goes on after a failure.
void setTime(const QString& Path, time_t When)
{
    utimbuf times { When, When };
    QCOMPARE(utime(QFile::encodeName(Path).constData(), &times), 0);
}

} // namespace

// Most tests write literal bytes to m_file, run RunImport on a fresh session and look at the tree,
// the result and the messages in m_view. The round-trip tests scan real files, export them, switch
// to an empty session through newGlobals and import what was written. init runs before each table
// row, so no library is shared between rows.
class TestImport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rows_data();
    void rows();
    void storesCategoryCommentsLocationAndSerial();
    void importingTwiceMakesEveryVolumeTwice();
    void badInput_data();
    void badInput();
    void stopKeepsTheRowsDone();
    void fileThatCannotBeRead_data();
    void fileThatCannotBeRead();
    void roundTripOfAScannedTree_data();
    void roundTripOfAScannedTree();
    void headerRow_data();
    void headerRow();
    void byteOrderMarks_data();
    void byteOrderMarks();
    void deepPathIsLinear();
    void awkwardNamesRoundTrip_data();
    void awkwardNamesRoundTrip();
    void checksumAndTagsRoundTrip_data();
    void checksumAndTagsRoundTrip();

private:
    TImportResult import(const QByteArray& Content, const TImportOptions& Options);
    void newGlobals();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TSession> m_global;
    // The session holds a pointer to this view, which is why cleanup ends the session before the
    // members are destroyed.
    TScanView m_view;
    QString m_file;
};

void TestImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("in.txt"));
    newGlobals();
}

void TestImport::cleanup()
{
    m_global.reset();
}

// Also called in the middle of round-trip tests to get an empty library while the exported file
// stays in m_dir. Pointers to nodes, folders or entries taken before the call are invalid after
// it.
void TestImport::newGlobals()
{
    // The old session has to end first. With the assignment alone, the new one would be
    // constructed while the old still lives, and the old destructor would run after the new
    // constructor.
    m_global.reset();
    m_global = std::make_unique<TSession>();
    m_global->Handlers.LoadDefaultHandlers();
    // Clears the messages, so that what the checks find was reported by the import and not by the
    // scan or export before it.
    m_view = TScanView();
    m_global->View = &m_view;
}

TImportResult TestImport::import(const QByteArray& Content, const TImportOptions& Options)
{
    // qFatal is used because the QVERIFY family returns without a value and cannot stand in a
    // function that returns a result.
    if (!WriteFileBytes(m_file, Content))
        qFatal("cannot write the import file");
    return RunImport(*m_global->Library, *GlobalData, Options, m_file);
}

void TestImport::rows_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("volumes");
    QTest::addColumn<QStringList>("entries");
    // The keys are volume, backslash, path and name, in sorted order and not in the order of the
    // input lines.
    QTest::addColumn<QStringList>("failed"); // keys of the rows reported with the row-failure line

    const QString comma = QStringLiteral(",");
    // The folder Music has no row of its own; it is made from the path. The blank in 12 345 is
    // grouping, so the size is 12345.
    QTest::newRow("folder chain and grouped size")
        << QByteArray("CD1,Music\\,a.mp3,12 345") << kVolPathNameSize << comma << QStringList { "CD1" }
        << QStringList { "CD1\\Music/=0", "CD1\\Music\\a.mp3=12345" } << QStringList();
    // The three lines end in CR LF, LF and CR, and each is taken as a line end. Sub is made along
    // with Deep although no row names Sub alone.
    QTest::newRow("volumes in key order, whatever the line order")
        << QByteArray("CD2,,b,1\r\nCD1,,a,2\nCD1,Sub\\Deep\\,c,3\r") << kVolPathNameSize << comma
        << QStringList { "CD1", "CD2" }
        << QStringList { "CD1\\a=2", "CD1\\Sub/=0", "CD1\\Sub\\Deep/=0", "CD1\\Sub\\Deep\\c=3", "CD2\\b=1" }
        << QStringList();
    // Folder and file names are matched without regard to case. The second row is dropped without
    // being counted as failed, and the spelling of the first row stays.
    QTest::newRow("same file in another letter case: the first line wins")
        << QByteArray("CD1,X\\,a.txt,1\nCD1,x\\,A.TXT,2") << kVolPathNameSize << comma << QStringList { "CD1" }
        << QStringList { "CD1\\X/=0", "CD1\\X\\a.txt=1" } << QStringList();
    // Sorting ignores case, so the keys run CD1\a, cd1\b, CD1\c. The volume name is compared
    // exactly, so it changes twice and three volumes come of it.
    QTest::newRow("a volume at every change of the exact name")
        << QByteArray("CD1,,a,1\ncd1,,b,1\nCD1,,c,1") << kVolPathNameSize << comma
        << QStringList { "CD1", "cd1", "CD1" } << QStringList { "CD1\\a=1", "cd1\\b=1", "CD1\\c=1" } << QStringList();
    // A path that begins with the volume's own name has it removed, with or without a backslash
    // after it. Otherwise a folder CD1 would appear inside the volume CD1.
    QTest::newRow("a path from the volume on, as exported")
        << QByteArray("CD1,CD1\\Music\\,a.mp3,5\nCD1,CD1\\,b,1\nCD1,CD1,c,2") << kVolPathNameSize << comma
        << QStringList { "CD1" } << QStringList { "CD1\\b=1", "CD1\\c=2", "CD1\\Music/=0", "CD1\\Music\\a.mp3=5" }
        << QStringList();
    // In key order z.txt follows the row for Sub\b.txt. It must go back to the root and not stay
    // in the folder used last.
    QTest::newRow("an empty path goes into its own volume's root")
        << QByteArray("CD1,,a.txt,5\nCD1,Sub\\,b.txt,1\nCD1,,z.txt,2\nCD2,,y.txt,3") << kVolPathNameSize << comma
        << QStringList { "CD1", "CD2" }
        << QStringList { "CD1\\a.txt=5", "CD1\\Sub/=0", "CD1\\z.txt=2", "CD1\\Sub\\b.txt=1", "CD2\\y.txt=3" }
        << QStringList();
    // The line with CD1 alone has no name field and fails like an empty name. The row for Sub
    // fails too, so no folder Sub is made for it.
    QTest::newRow("no volume, no name or a name with a separator: row skipped, the rest imported")
        << QByteArray(",Sub\\,a.txt,1\nCD1,,b.txt,2\nCD1,Sub\\,,3\nCD1\nCD1,,x\\y.txt,4") << kVolPathNameSize << comma
        << QStringList { "CD1" } << QStringList { "CD1\\b.txt=2" }
        << QStringList { "CD1\\", "CD1\\Sub\\", "CD1\\x\\y.txt", "Sub\\a.txt" };
    QTest::newRow("more fields than named are ignored")
        << QByteArray("CD1,,a.txt,5,x,y,z,1,2,3,4,5,6") << kVolPathNameSize << comma << QStringList { "CD1" }
        << QStringList { "CD1\\a.txt=5" } << QStringList();
    // An empty size is 0, but text that is no whole number fails, as does -7. 2147483648 is one
    // more than a signed 32-bit number can hold.
    QTest::newRow("sizes that do not parse or are negative fail their row; 64-bit sizes are read")
        << QByteArray("CD1,,a,1 205.5 KB\nCD1,,b,5 000 000 000\nCD1,,c,2147483648\nCD1,,d,-\nCD1,,e,-7\nCD1,,f,")
        << kVolPathNameSize << comma << QStringList { "CD1" }
        << QStringList { "CD1\\b=5000000000", "CD1\\c=2147483648", "CD1\\f=0" }
        << QStringList { "CD1\\a", "CD1\\d", "CD1\\e" };
    // 2021 is no leap year, so February 29 is refused rather than moved to March 1.
    QTest::newRow("a date that cannot be read fails its row; an empty one is no date")
        << QByteArray("CD1,,a,1,2021-02-29\nCD1,,b,2,2021-02-28\nCD1,,c,3,\nCD1,,d,4,soon")
        << QStringList { "Volume", "Path", "Name", "Size", "Date" } << comma << QStringList { "CD1" }
        << QStringList { "CD1\\b=2", "CD1\\c=3" } << QStringList { "CD1\\a", "CD1\\d" };
    // The NUL is added as a single character because a QByteArray made from a literal ends at the
    // first NUL. In the reported key each control character is replaced by U+FFFD, so the message
    // holds none.
    QTest::newRow("NUL and other control characters fail their row; a tab is text")
        << QByteArray("CD1,,a") + '\0' + "b,1\nCD1,,c,2\nCD1,,z\x1b[2J,3\nCD1,,e\tf,4" << kVolPathNameSize << comma
        << QStringList { "CD1" } << QStringList { "CD1\\c=2", "CD1\\e\tf=4" }
        << QStringList { "CD1\\a\uFFFDb", "CD1\\z\uFFFD[2J" };
    // The columns follow the field list, not a fixed order. The path lacks the volume name here,
    // and the result is the same as with it.
    QTest::newRow("fields in another order, unchecked ones absent")
        << QByteArray("7\ta.txt\tCD1\tdir\\") << QStringList { "Size", "Name", "Volume", "Path" } << "\t"
        << QStringList { "CD1" } << QStringList { "CD1\\dir/=0", "CD1\\dir\\a.txt=7" } << QStringList();
    // The separator equals the line end, so the whole line becomes the volume and the name stays
    // empty. The key therefore ends in a backslash.
    QTest::newRow("new line separator: every line is one field")
        << QByteArray("CD1,,a.txt\r\n") << kVolPathNameSize << "\r\n"
        << QStringList() << QStringList() << QStringList { "CD1,,a.txt\\" };
    QTest::newRow("doubled qualifiers and separators inside names")
        << QByteArray("\"C\"\"D\",\"a,b\\\",\"x \"\"1\"\".txt\",3") << kVolPathNameSize << comma
        << QStringList { "C\"D" } << QStringList { "C\"D\\a,b/=0", "C\"D\\a,b\\x \"1\".txt=3" } << QStringList();
}

void TestImport::rows()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, fields);
    QFETCH(QString, separator);
    QFETCH(QStringList, volumes);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, failed);
    const TImportResult result = import(content, optionsFor(fields, separator));
    QCOMPARE(volumeNames(m_global->VolumeTree), volumes);
    QCOMPARE(entryList(m_global->VolumeTree), entries);
    QStringList errors;
    for (const QString& line : std::as_const(m_view.Messages)) {
        // "Import Error " is 13 characters long. What follows up to the first colon and blank is
        // the key; the reason after it is cut off.
        if (line.startsWith(QStringLiteral("Import Error ")))
            errors << line.mid(13).section(QStringLiteral(": "), 0, 0);
    }
    QCOMPARE(errors, failed);
    QCOMPARE(result.FailedRows, failed.size());
    // Without a row that could be imported the import fails and changes nothing.
    QCOMPARE(result.Succeeded, !entries.isEmpty());
    QCOMPARE(m_global->Library->Modified, !entries.isEmpty());
    // The summary ends the action; the last volume made is the current one.
    QVERIFY(m_view.Messages.last().startsWith(QStringLiteral("Imported: ") + m_file));
    // Volumes are appended, so the last child at the top level is the one made last. Without a
    // volume the result has to be null.
    QCOMPARE(result.Volume, volumes.isEmpty() ? nullptr : m_global->VolumeTree.Child(nullptr, volumes.size() - 1));
    // A folder's size stays the total of its entries and of its subfolders, a volume's the
    // total of its files.
    for (TLibNode* node : m_global->VolumeTree.Items()) {
        // Imported folder entries carry size 0, so adding the sizes of the child nodes counts
        // nothing twice.
        qint64 below = FolderEntriesSize(node->Folder());
        for (int c = 0; c < node->Count(); ++c)
            below += node->Item(c)->Folder()->Size;
        QCOMPARE(node->Folder()->Size, below);
    }
    for (int i = 0; i < m_global->VolumeTree.TopCount(); ++i) {
        TLibNode* volume = m_global->VolumeTree.Child(nullptr, i);
        qint64 total = 0;
        // GetNext goes through the tree depth first, so the nodes below a volume form one unbroken
        // run and the loop can stop at the first node outside it.
        for (TLibNode* n = volume; n && (n == volume || n->HasAsParent(volume)); n = n->GetNext())
            total += FolderEntriesSize(n->Folder());
        QCOMPARE(volume->Folder()->Size, total);
    }
}

void TestImport::storesCategoryCommentsLocationAndSerial()
{
    // The path starts with the volume name, which is removed, so Docs becomes the first child of
    // the volume. The comments keep their semicolon and are not split into lines.
    const TImportResult result
        = import("\"CD1\",abcd1234,CD1\\Docs\\,a.txt,12,\"Letters\",\"first; second\",\"Shelf 3\"\r\n",
            optionsFor({ "Volume", "VolumeSerialNo", "Path", "Name", "Size", "Category", "Comments", "Location" }));
    QVERIFY(result.Succeeded);
    const TLibFolder* volume = result.Volume->Folder();
    QCOMPARE(volume->Name, QStringLiteral("CD1"));
    QCOMPARE(volume->Serial, QStringLiteral("abcd1234"));
    QCOMPARE(volume->Location, QStringLiteral("Shelf 3"));
    // There is no folder on disk behind an imported volume; its name takes the place of the source
    // path.
    QCOMPARE(volume->SourcePath, QStringLiteral("CD1"));
    const TLibFolder* docs = result.Volume->Item(0)->Folder();
    const TLibFolderItem* entry = docs->Find(u"a.txt");
    QVERIFY(entry);
    QCOMPARE(entry->Category(), QStringLiteral("Letters"));
    QCOMPARE(entry->Comments(), QStringLiteral("first; second"));
    QVERIFY(!entry->Tags()); // no real file is read for an imported row
}

void TestImport::importingTwiceMakesEveryVolumeTwice()
{
    const QByteArray content("CD1,,a,1\nCD2,,b,2\n");
    QVERIFY(import(content, optionsFor(kVolPathNameSize)).Succeeded);
    QVERIFY(import(content, optionsFor(kVolPathNameSize)).Succeeded);
    // A second import does not merge into volumes of the same name. It appends its own, after
    // those already there.
    QCOMPARE(volumeNames(m_global->VolumeTree), (QStringList { "CD1", "CD2", "CD1", "CD2" }));
}

void TestImport::badInput_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("volumes"); // -1: not known in advance
    QTest::addColumn<int>("failed");

    QByteArray binary(8192, '\0');
    // The fixed seed makes the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (char& c : binary)
        c = char(random.bounded(256));
    QTest::newRow("empty file") << QByteArray() << 0 << 0;
    // Blank lines are not rows at all, so they are not counted as failed either.
    QTest::newRow("blank lines only") << QByteArray("\r\n\n\r\r\n") << 0 << 0;
    // The number of failed rows depends on the line breaks among the random bytes, hence -1.
    QTest::newRow("binary") << binary << 0 << -1;
    QTest::newRow("line of 1 MB") << "CD1,," + QByteArray(1 << 20, 'x') + ",5" << 1 << 0;
    QTest::newRow("line of 10 000 fields") << "CD1,,a.txt,5" + QByteArray(",x").repeated(10000) << 1 << 0;
    // The open qualifier must not take the second line with it: that line still makes its volume,
    // and only one row fails.
    QTest::newRow("unterminated qualifier") << QByteArray("CD1,\"Sub\\,a.txt,5\nCD2,,b.txt,1") << 1 << 1;
    // Without a comma in it each line is one field, the volume, and fails for want of a name.
    QTest::newRow("another program's file") << QByteArray("[Section]\nArtist;Title;Year\nFoo;Bar;1999\n") << 0 << 3;
    // The byte E9 followed by a dot is not valid UTF-8, so decoding has to fall back to
    // Windows-1252, where E9 is é.
    QTest::newRow("Windows-1252 text") << QByteArray("CD1,,caf\xe9.txt,5") << 1 << 0;
}

void TestImport::badInput()
{
    QFETCH(QByteArray, content);
    QFETCH(int, volumes);
    QFETCH(int, failed);
    const TImportResult result = import(content, optionsFor(kVolPathNameSize));
    // An input without one row that can be imported fails and leaves the library unmodified.
    QCOMPARE(result.Succeeded, volumes != 0);
    QCOMPARE(m_global->Library->Modified, volumes != 0);
    QCOMPARE(m_view.Messages.contains(QStringLiteral("No line of %1 can be imported").arg(m_file)), volumes == 0);
    // Counts the lines reported, to hold the number in the result against what the user was shown.
    const qsizetype errorLines = std::count_if(m_view.Messages.cbegin(), m_view.Messages.cend(),
        [](const QString& Line) { return Line.startsWith(QStringLiteral("Import Error ")); });
    QCOMPARE(result.FailedRows, int(errorLines));
    // Every row either made its file or was reported.
    const std::vector<TImportObj> rows = ImportRows(DecodeText8(content), optionsFor(kVolPathNameSize));
    int files = 0;
    for (TLibNode* node : m_global->VolumeTree.Items()) {
        for (int i = 0; i < node->Folder()->Count(); ++i)
            files += node->Folder()->Items(i)->IsFolder ? 0 : 1;
    }
    // Holds for inputs without repeated names only: a second row for the same file is dropped
    // without a report, and would make the sum one too small.
    QCOMPARE(files + result.FailedRows, int(rows.size()));
    if (volumes >= 0)
        QCOMPARE(m_global->VolumeTree.TopCount(), volumes);
    if (failed >= 0)
        QCOMPARE(result.FailedRows, failed);
    if (QTest::currentDataTag() == QByteArray("Windows-1252 text"))
        QCOMPARE(entryList(m_global->VolumeTree), QStringList { QStringLiteral("CD1\\caf\u00e9.txt=5") });
}

void TestImport::stopKeepsTheRowsDone()
{
    QByteArray content;
    // The numbers are padded to two digits because rows are handled in key order: without the
    // padding f10 would come before f2, and the first three would not be 0, 1 and 2.
    for (int i = 0; i < 50; ++i)
        content += QStringLiteral("CD1,,f%1.txt,%2\n").arg(i, 2, 10, QChar(u'0')).arg(i).toUtf8();
    m_view.StopAfterReports = 3; // pressed while the fourth row is reported
    const TImportResult result = import(content, optionsFor(kVolPathNameSize));
    // A stopped import counts as failed, yet the three files already made stay in the library.
    QVERIFY(!result.Succeeded);
    QCOMPARE(entryList(m_global->VolumeTree), (QStringList { "CD1\\f00.txt=0", "CD1\\f01.txt=1", "CD1\\f02.txt=2" }));
    const qsizetype failedAt = m_view.Messages.indexOf(QStringLiteral("Import failed: ") + m_file);
    QVERIFY(failedAt >= 0);
    // The summary follows the failure (the channel then notes the stop itself).
    const auto summary = std::find_if(m_view.Messages.cbegin() + failedAt, m_view.Messages.cend(),
        [this](const QString& Line) { return Line.startsWith(QStringLiteral("Imported: ") + m_file); });
    QVERIFY(summary != m_view.Messages.cend());
    QVERIFY(m_global->Stopped);
}

void TestImport::fileThatCannotBeRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("no file name") << QString();
    QTest::newRow("missing file") << QStringLiteral("missing.txt");
    QTest::newRow("a folder") << QStringLiteral(".");
}

void TestImport::fileThatCannotBeRead()
{
    QFETCH(QString, file);
    // An empty name stays empty; joined with the folder it would repeat the case of a folder as
    // input.
    const QString name = file.isEmpty() ? QString() : m_dir->filePath(file);
    const TImportResult result = RunImport(*m_global->Library, *GlobalData, optionsFor(kVolPathNameSize), name);
    QVERIFY(!result.Succeeded);
    QVERIFY(!result.Volume);
    QVERIFY(m_view.Messages.contains(QStringLiteral("Import failed: ") + name));
    // The failure line comes in addition to the summary, which ends the messages even when nothing
    // was read.
    QVERIFY(m_view.Messages.last().startsWith(QStringLiteral("Imported: ") + name));
    QCOMPARE(m_global->VolumeTree.Count(), 0);
}

// A scanned folder with awkward names, exported with every field and imported into an empty
// library, keeps every entry and value; exporting the import gives the same text again.
void TestImport::roundTripOfAScannedTree_data()
{
    QTest::addColumn<bool>("spreadsheet");
    QTest::newRow("the program's own format") << false;
    // The header row, not the import's fields (given here in another order), names the columns.
    QTest::newRow("for spreadsheets and scripts") << true;
}

void TestImport::roundTripOfAScannedTree()
{
    QFETCH(bool, spreadsheet);
    const QString source = m_dir->filePath(QStringLiteral("src"));
    const QStringList folders { "sub, dir", "sub, dir/say \"hi\"", "\u00fcml\u00e4ut" };
    for (const QString& folder : folders)
        QVERIFY(QDir().mkpath(source + u'/' + folder));
    // Covers the separator, both kinds of quotes, blanks at either end, and letters outside ASCII.
    // Blanks trimmed on either side of the trip would change a name.
    const QStringList files { "a,b.txt", "it's.txt", " lead space.txt", "trail space .txt", "semi;colon.txt",
        "sub, dir/5\" floppy.img", "sub, dir/say \"hi\"/deep.mp3", "\u00fcml\u00e4ut/\u65e5\u672c.txt", "plain" };
    time_t when = 1614834367; // 2021-03-04 05:06:07 UTC
    for (const QString& name : files) {
        // The length of the name serves as the size, so an entry that got the size of another is
        // likely to show.
        makeFile(source + u'/' + name, name.size());
        // 3661 seconds are one hour, one minute and one second, so hours, minutes and seconds all
        // differ from file to file.
        setTime(source + u'/' + name, when += 3661);
    }
    QFile big(source + QStringLiteral("/big.img"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(3LL << 30)); // sparse: 3 GiB without the disk space
    big.close();
    setTime(big.fileName(), when);
    // Done after all files exist, since creating a file in a folder sets the folder's modification
    // time anew. The steps of a day keep the folders' dates apart.
    for (const QString& folder : folders)
        setTime(source + u'/' + folder, when -= 86400);

    {
        TVolumeScan scan(*m_global->Library, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
        TAddVolumeRequest request;
        request.Folder = source;
        request.Title = QStringLiteral("My \"best\", disc");
        request.Serial = QStringLiteral("abcd1234");
        QVERIFY(AddVolume(scan, request));
    }
    TLibFolder* volume = m_global->VolumeTree.FirstNode()->Folder();
    volume->Location = QStringLiteral("Shelf, \"3\"");
    TLibFolderItem* a = volume->Find(u"a,b.txt");
    QVERIFY(a);
    a->SetCategory(QStringLiteral("Cat \"x\""));
    // Without a line break on purpose: the export writes a break in comments as a semicolon, and
    // the import does not turn that back.
    a->SetComments(QStringLiteral("note, with comma"));
    volume->Find(u"sub, dir")->SetCategory(QStringLiteral("Folder category"));
    // 3 GiB is 3221225472, too large for a signed 32-bit size.
    QCOMPARE(volume->Find(u"big.img")->Size, 3LL << 30);

    TExportOptions all;
    for (const QString& name : ExportFieldNames())
        all.Fields.push_back({ name, true });
    if (spreadsheet)
        SpreadsheetOptions(all);
    const QString exported = m_dir->filePath(QStringLiteral("first.txt"));
    QVERIFY(RunExport(*GlobalData, all, exported, { TExportKind::Library, &m_global->VolumeTree }));
    const QStringList before = fullListing(m_global->VolumeTree);
    // Nine files, three folders and big.img make 13. The check ensures that the scan found
    // everything before two lists are compared that might lack the same entry.
    QCOMPARE(before.size(), files.size() + folders.size() + 1);

    // From here on volume and a point into the session that has ended; only the text in before is
    // still usable.
    newGlobals();
    // The first nine names are those the import stores. The last two, Type and FilePath, follow
    // from the others and are columns the import reads past.
    QStringList fields = ExportFieldNames().mid(0, 9);
    // Reversed, the list contradicts the columns in the file, so the import can only succeed by
    // going by the header row.
    if (spreadsheet)
        std::reverse(fields.begin(), fields.end());
    const TImportResult result = RunImport(*m_global->Library, *GlobalData, optionsFor(fields), exported);
    QVERIFY(result.Succeeded);
    QCOMPARE(result.FailedRows, 0);
    QCOMPARE(fullListing(m_global->VolumeTree), before);

    // fullListing sorts its own lines, but the export writes in tree order. Without this the two
    // files could differ although their contents agree.
    m_global->VolumeTree.Sort();
    const QString again = m_dir->filePath(QStringLiteral("second.txt"));
    QVERIFY(RunExport(*GlobalData, all, again, { TExportKind::Library, &m_global->VolumeTree }));
    QCOMPARE(QString::fromUtf8(ReadFileBytes(again)), QString::fromUtf8(ReadFileBytes(exported)));
}

void TestImport::headerRow_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("entries");
    // The import is told Volume and Name only. Reading 5 as the size shows that the header
    // replaces that list, and its own line makes no entry.
    QTest::newRow("header names the order")
        << QByteArray("Size,Name,Volume\r\n5,a.txt,CD\r\n") << QStringList { "CD\\a.txt=5" };
    // Type and FilePath are accepted as column names although the import keeps neither; they must
    // not shift the size after them.
    QTest::newRow("header in qualifiers, Type and FilePath read past")
        << QByteArray("\"Volume\",\"Name\",\"Type\",\"FilePath\",\"Size\"\r\nCD,a.txt,txt,CD\\a.txt,5\r\n")
        << QStringList { "CD\\a.txt=5" };
    // Rows whose every field is a field name are data when a name is missing or repeated.
    QTest::newRow("no Name: a row") << QByteArray("Volume,Path\r\n") << QStringList { "Volume\\Path=0" };
    // The third field lies beyond the two given to the import and is ignored, leaving a file
    // called Name in a volume called Volume.
    QTest::newRow("a name twice: a row") << QByteArray("Volume,Name,Name\r\n") << QStringList { "Volume\\Name=0" };
}

void TestImport::headerRow()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, entries);
    const TImportResult result = import(content, optionsFor({ "Volume", "Name" }));
    QVERIFY(result.Succeeded);
    QCOMPARE(result.FailedRows, 0);
    QCOMPARE(entryList(m_global->VolumeTree), entries);
}

void TestImport::byteOrderMarks_data()
{
    QTest::addColumn<QByteArray>("content");
    // The last character before .txt lies outside the 16-bit range and takes two UTF-16 units, so
    // surrogate pairs are tested too.
    const QString text = QStringLiteral("CD1,d\u00fcr\\,caf\u00e9 \u65e5\U0001F600.txt,5\r\n");
    QByteArray le("\xFF\xFE");
    QByteArray be("\xFE\xFF");
    // Goes by UTF-16 units, not by characters, so each half of the pair is written with its own
    // byte order.
    for (QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    QTest::newRow("UTF-8") << "\xEF\xBB\xBF" + text.toUtf8();
    QTest::newRow("UTF-16 little endian") << le;
    QTest::newRow("UTF-16 big endian") << be;
}

void TestImport::byteOrderMarks()
{
    QFETCH(QByteArray, content);
    const TImportResult result = import(content, optionsFor(kVolPathNameSize));
    QVERIFY(result.Succeeded);
    QCOMPARE(result.FailedRows, 0);
    // A mark left in the text would become part of the first field and so of the volume's name.
    QCOMPARE(volumeNames(m_global->VolumeTree), QStringList { "CD1" });
    QCOMPARE(entryList(m_global->VolumeTree),
        (QStringList {
            QStringLiteral("CD1\\d\u00fcr/=0"), QStringLiteral("CD1\\d\u00fcr\\caf\u00e9 \u65e5\U0001F600.txt=5") }));
}

// One row 50 000 folders deep: when each level built and kept its full path this took the
// square of the depth in time and memory and did not finish within the test's time limit.
void TestImport::deepPathIsLinear()
{
    constexpr int depth = 50000;
    QByteArray content = "CD1,";
    for (int i = 0; i < depth; ++i)
        content += 'd' + QByteArray::number(i % 10) + '\\';
    // The second row sorts after the long one, because d2 comes before g.txt at the third level.
    // It therefore has to find d0 and d1 already there.
    content += ",f.txt,7\r\nCD1,d0\\d1\\,g.txt,3\r\n";
    const TImportResult result = import(content, optionsFor(kVolPathNameSize));
    QVERIFY(result.Succeeded);
    QCOMPARE(result.FailedRows, 0);
    // One node per folder and one for the volume; a second chain made for the other row would
    // raise the count.
    QCOMPARE(m_global->VolumeTree.Count(), depth + 1);
    TLibNode* node = result.Volume;
    for (int i = 0; i < depth; ++i) {
        QCOMPARE(node->Count(), 1);
        node = node->Item(0);
        QCOMPARE(node->Folder()->Name, QStringLiteral("d%1").arg(i % 10));
    }
    // The volume is level 0, so the deepest folder has the depth itself as its level.
    QCOMPARE(node->Level(), depth);
    const TLibFolderItem* file = node->Folder()->Find(u"f.txt");
    QVERIFY(file);
    QCOMPARE(file->Size, 7);
    // The second row found the chain the first one made.
    const TLibFolderItem* second = result.Volume->Item(0)->Item(0)->Folder()->Find(u"g.txt");
    QVERIFY(second);
    // 7 from the far end of the chain and 3 from the second level both reach the volume's total.
    QCOMPARE(result.Volume->Folder()->Size, 10);
}

void TestImport::awkwardNamesRoundTrip_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("qualifier");
    QTest::newRow("comma, double quote") << ","
                                         << "\"";
    QTest::newRow("tab, apostrophe") << "\t"
                                     << "'";
    QTest::newRow("semicolon, double quote") << ";"
                                             << "\"";
}

// Names holding line breaks, the separator or the qualifier come back from an export;
// a name holding "\\" cannot, and is reported by the export and by the import.
void TestImport::awkwardNamesRoundTrip()
{
    QFETCH(QString, separator);
    QFETCH(QString, qualifier);
    const QString source = m_dir->filePath(QStringLiteral("src"));
    // Holds a line feed, the separators and qualifiers of all three rows, and a carriage return at
    // the very end, where trimming would take it away.
    const QString folder = QStringLiteral("dir\nwith, \"all\"; 'of' \tthem\r");
    QVERIFY(QDir().mkpath(source + u'/' + folder));
    // The names made of two qualifiers must not be read as empty fields. A backslash is an
    // ordinary character in a Unix file name, but the library uses it to separate folders.
    const QStringList files { "line\nfeed.txt", "carriage\rreturn.txt", "crlf\r\n", "comma,semi;tab\t.txt",
        "quote\"apos'.txt", "\"\"", "''", folder + QStringLiteral("/inner\r\n\"'.txt"), "back\\slash.txt" };
    for (const QString& name : files)
        makeFile(source + u'/' + name, name.size());
    {
        TVolumeScan scan(*m_global->Library, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
        TAddVolumeRequest request;
        request.Folder = source;
        request.Title = QStringLiteral("Disc, \"1\"\n'x'");
        QVERIFY(AddVolume(scan, request));
    }
    QStringList expected = fullListing(m_global->VolumeTree);
    // Nine files and the one folder; the scan itself must lose none of the names.
    QCOMPARE(expected.size(), files.size() + 1);
    const QString backslash = EntryLibraryPath(m_global->VolumeTree.FirstNode()->Folder()->Find(u"back\\slash.txt"));
    // This entry alone is expected to be missing after the import. The bar behind the path keeps
    // longer paths with the same start in the list.
    expected.removeIf([&](const QString& Line) { return Line.startsWith(backslash + u'|'); });

    TExportOptions all;
    for (const QString& name : ExportFieldNames())
        all.Fields.push_back({ name, true });
    all.Separator = separator;
    all.Qualifier = qualifier;
    const QString exported = m_dir->filePath(QStringLiteral("out.txt"));
    // Drops what the scan reported, so the filter below sees the export's messages only.
    m_view.Messages.clear();
    QVERIFY(RunExport(*GlobalData, all, exported, { TExportKind::Library, &m_global->VolumeTree }));
    QCOMPARE(m_view.Messages.filter(QStringLiteral("backslash")),
        QStringList {
            QStringLiteral("Written, but a name holding a backslash cannot be imported again: ") + backslash });

    newGlobals();
    // Separator and qualifier have to match those of the export; this format has no header row
    // that could tell them.
    TImportOptions options = optionsFor(ExportFieldNames().mid(0, 9), separator);
    options.Qualifier = qualifier;
    const TImportResult result = RunImport(*m_global->Library, *GlobalData, options, exported);
    QVERIFY(result.Succeeded);
    // The name with the backslash fails its row, and the remaining rows are still imported.
    QCOMPARE(result.FailedRows, 1);
    // The row's key: its volume, then the exported path, which starts with the volume again.
    const QString volume = m_global->VolumeTree.FirstNode()->Folder()->Name;
    QCOMPARE(m_view.Messages.filter(QStringLiteral("Import Error ")),
        QStringList { "Import Error " + volume + u'\\' + backslash });
    QCOMPARE(fullListing(m_global->VolumeTree), expected);
}

void TestImport::checksumAndTagsRoundTrip_data()
{
    QTest::addColumn<bool>("spreadsheet");
    QTest::newRow("fields given to the import") << false;
    QTest::newRow("fields named by the header row") << true;
}

// The checksum and chosen tags go out one column each and come back as the entries' tags;
// tags not chosen stay behind, an empty value adds no line.
void TestImport::checksumAndTagsRoundTrip()
{
    QFETCH(bool, spreadsheet);
    const QString source = m_dir->filePath(QStringLiteral("src"));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/sub")));
    makeFile(source + QStringLiteral("/a.mp3"), 10);
    makeFile(source + QStringLiteral("/sub/b.txt"), 20);
    {
        TVolumeScan scan(*m_global->Library, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
        TAddVolumeRequest request;
        request.Folder = source;
        request.Title = QStringLiteral("Disc");
        request.Checksums = true;
        QVERIFY(AddVolume(scan, request));
    }
    TLibFolder* volume = m_global->VolumeTree.FirstNode()->Folder();
    TLibFolderItem* a = volume->Find(u"a.mp3");
    // The comma and the quotes in the value make sure tag columns are enclosed and read back like
    // other text.
    EntryTags(*a).SetTag(QStringLiteral("Artist"), QStringLiteral("S\u00e9n, \"the\" band"));
    EntryTags(*a).SetTag(QStringLiteral("Genre"), QStringLiteral("left behind"));
    // Kept as text of its own, since the entry itself is gone once newGlobals has run.
    const QString checksumA = TagValue(a->Tags(), u"Checksum");
    QVERIFY(checksumA.startsWith(QStringLiteral("xxh3-128:")));
    const QString checksumB
        = TagValue(m_global->VolumeTree.FirstNode()->Item(0)->Folder()->Find(u"b.txt")->Tags(), u"Checksum");
    QVERIFY(!checksumB.isEmpty());

    // Genre is not among the fields, so it must not reach the file. A tag column is named by the
    // prefix Tag: and the tag's name.
    const QStringList fields { "Volume", "Path", "Name", "Size", "Date", "Checksum", "Tag:Artist" };
    TExportOptions options;
    for (const QString& name : fields)
        options.Fields.push_back({ name, true });
    if (spreadsheet)
        SpreadsheetOptions(options);
    const QString exported = m_dir->filePath(QStringLiteral("tags.csv"));
    QVERIFY(RunExport(*GlobalData, options, exported, { TExportKind::Library, &m_global->VolumeTree }));
    if (spreadsheet)
        QVERIFY(ReadFileBytes(exported).startsWith("Volume,Path,Name,Size,Date,Checksum,Tag:Artist\r\n"));

    newGlobals();
    // For the spreadsheet row only two fields are given, so size, date, checksum and artist can be
    // recognised by the header alone.
    const TImportResult result = RunImport(*m_global->Library, *GlobalData,
        optionsFor(spreadsheet ? QStringList { "Volume", "Name" } : fields), exported);
    QVERIFY(result.Succeeded);
    QCOMPARE(result.FailedRows, 0);
    const TLibNode* disc = m_global->VolumeTree.FirstNode();
    const TLibFolderItem* importedA = disc->Folder()->Find(u"a.mp3");
    QVERIFY(importedA);
    // Tags are kept as name=value lines, here in the order of the columns. The exact comparison
    // also shows that Genre stayed behind.
    QCOMPARE(importedA->Tags()->Items,
        QStringList({ QStringLiteral("Checksum=") + checksumA, QStringLiteral("Artist=S\u00e9n, \"the\" band") }));
    const TLibFolderItem* importedB = disc->Item(0)->Folder()->Find(u"b.txt");
    QVERIFY(importedB);
    // b.txt has no artist, so its column is empty; an Artist line without a value would fail this
    // comparison.
    QCOMPARE(importedB->Tags()->Items, QStringList({ QStringLiteral("Checksum=") + checksumB }));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_kx_unit_Import.moc"
