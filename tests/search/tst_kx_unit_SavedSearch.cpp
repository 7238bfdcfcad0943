// tst_kx_unit_SavedSearch.cpp: search criteria written to and read from ".KXS" files
#include "search/kx_unit_SavedSearch.h"
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds midnight, so a value from here has no time part and can be compared exactly with a date
// that was saved as a day and read back.
TDateTime day(int Year, int Month, int Day)
{
    return FromQDateTime(QDateTime(QDate(Year, Month, Day), QTime(0, 0), Qt::UTC));
}

// Criteria that differ from the defaults in every saved value.
TSearchCriteria everything()
{
    TSearchCriteria c;
    // The texts carry characters that an INI reader could trip over: brackets and a backslash
    // here, "=" and ";" in the comments, a letter beyond ASCII in the category.
    c.Name = QStringLiteral("*.mp3 [live] \\ x");
    c.Type = QStringLiteral("mp3");
    c.Category = QString::fromUtf8("Musique, Caf\u00e9");
    c.Comments = QStringLiteral("a=b;c");
    c.Date1Use = true;
    c.Date1 = day(2024, 5, 1) + 0.75; // the time is not saved
    c.Date2Use = true;
    c.Date2 = day(2031, 12, 31);
    c.SizeUse = true;
    c.SizeSign = ssLess;
    c.SizeUnit = suMB;
    // The largest value a signed 32-bit number holds, which is also where the loader clamps bigger
    // sizes, so it must come back unchanged.
    c.SizeValue = 2147483647;
    c.Location = QStringLiteral("Shelf A");
    c.Anywhere = QStringLiteral("rock");
    c.ColCaption = QStringLiteral("Fav");
    c.ColUrl = QStringLiteral("http://example.org/?q=1");
    c.ColComments = QStringLiteral("memo");
    c.MatchCase = true;
    return c;
}

// A failed QVERIFY leaves this helper alone; the calling test runs on with whatever file is there.
// The file is flushed and closed when f goes out of scope, before the caller loads it.
void write(const QString& Name, const QByteArray& Bytes)
{
    QFile f(Name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

} // namespace

// The tests share one temporary folder, removed with the object, and keep apart by using a file
// name each.
class TestSavedSearch : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void roundTrip()
    {
        const QString name = m_dir.filePath("all.kxs");
        const TSearchCriteria saved = everything();
        QVERIFY(SaveSearchFile(name, saved));
        TSearchCriteria read;
        // These fields have no key in the file. They get values before the load so that a loader
        // which resets the whole structure would be noticed at the end.
        read.Volume = QStringLiteral("kept");
        read.ReplaceCategory = true;
        read.FoldersOnly = read.SelectedOnly = read.Duplicates = true;
        QVERIFY(LoadSearchFile(name, read));
        QCOMPARE(read.Name, saved.Name);
        QCOMPARE(read.Type, saved.Type);
        QCOMPARE(read.Category, saved.Category);
        QCOMPARE(read.Comments, saved.Comments);
        QCOMPARE(read.Date1Use, true);
        // Saved as 1 May plus 0.75, that is 18:00, and read back as 1 May 0:00.
        QCOMPARE(read.Date1, day(2024, 5, 1));
        QCOMPARE(read.Date2Use, true);
        QCOMPARE(read.Date2, saved.Date2);
        QCOMPARE(read.SizeUse, true);
        QCOMPARE(read.SizeSign, int(ssLess));
        QCOMPARE(read.SizeUnit, int(suMB));
        QCOMPARE(read.SizeValue, saved.SizeValue);
        QCOMPARE(read.Location, saved.Location);
        QCOMPARE(read.Anywhere, saved.Anywhere);
        QCOMPARE(read.ColCaption, saved.ColCaption);
        QCOMPARE(read.ColUrl, saved.ColUrl);
        QCOMPARE(read.ColComments, saved.ColComments);
        QCOMPARE(read.MatchCase, true);
        // Not saved: the volume text, replacement and the other options.
        QCOMPARE(read.Volume, QStringLiteral("kept"));
        QVERIFY(read.ReplaceCategory && read.FoldersOnly && read.SelectedOnly && read.Duplicates);
    }

    void savingKeepsOtherKeysAndOneLinePerKey()
    {
        const QString name = m_dir.filePath("shared.kxs");
        // Section and key are in lower case and the file has a foreign section and a foreign key,
        // so saving has to find "file" in any case and leave the rest alone.
        write(name, "[Other]\r\nkeep=1\r\n[search]\r\nfile=old\r\nExtra=yes\r\n");
        QVERIFY(SaveSearchFile(name, everything()));
        TSearchCriteria c = everything();
        c.Name = QStringLiteral("second");
        QVERIFY(SaveSearchFile(name, c));
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Counted in any case: a save that appended "File=" beside the old "file=old" would give
        // 2. The second save must likewise replace the lines of the first.
        QCOMPARE(text.count(QLatin1String("file="), Qt::CaseInsensitive), 1);
        QCOMPARE(text.count(QLatin1String("SizeVal=")), 1);
        QVERIFY(text.contains(QLatin1String("keep=1")));
        QVERIFY(text.contains(QLatin1String("Extra=yes")));
        TSearchCriteria read;
        QVERIFY(LoadSearchFile(name, read));
        QCOMPARE(read.Name, QStringLiteral("second"));
    }

    void partialAndDamagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sizeSign");
        QTest::addColumn<int>("sizeUnit");
        QTest::addColumn<qint64>("sizeValue");
        QTest::addColumn<bool>("sizeUse");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<TDateTime>("date1");
        // Before loading: sign 1, unit 1, value 5, size unchecked, match case on, date 1 Jan 2020.
        const TDateTime keep = day(2020, 1, 1);
        // Keys that are absent leave the criteria as they were, so a partial file changes just
        // what it names.
        QTest::newRow("only File") << QByteArray("[Search]\nFile=song\n") << "song" << 1 << 1 << qint64(5) << false
                                   << true << keep;
        QTest::newRow("empty file") << QByteArray() << "old" << 1 << 1 << qint64(5) << false << true << keep;
        // The length is given because the bytes begin with a zero, where a plain C string would
        // end. The ninth byte is the literal's own terminator.
        QTest::newRow("binary bytes") << QByteArray("\x00\xff[\x01=\x02\n\x00", 9) << "old" << 1 << 1 << qint64(5)
                                      << false << true << keep;
        // The keys are known ones but stand in another section, so they must not be taken.
        QTest::newRow("another program's file") << QByteArray("[Settings]\nFile=other\nSizeVal=9\n") << "old" << 1 << 1
                                                << qint64(5) << false << true << keep;
        // A number counts only if its whole text parses: "12abc" leaves the size at 5 instead of
        // giving 12, and an empty value does not turn match case off.
        QTest::newRow("numbers that do not parse") << QByteArray(
            "[Search]\nSizeVal=12abc\nSizeSign=x\nSizeRnd=\nSizeUse=yes\nOption Match Case=\nDate1=31/31/99999\n")
                                                   << "old" << 1 << 1 << qint64(5) << false << true << keep;
        // A list index outside its list becomes -1, nothing chosen, while a size is cut to
        // 2147483647. A flag of 2 reads as true.
        QTest::newRow("lists out of range, size clamped")
            << QByteArray("[Search]\nSizeSign=3\nSizeRnd=-1\nSizeVal=99999999999\nSizeUse=2\nOption Match Case=0\n")
            << "old" << -1 << -1 << qint64(2147483647) << true << false << keep;
        QTest::newRow("negative size") << QByteArray("[Search]\nSizeVal=-5\n") << "old" << 1 << 1 << qint64(0) << false
                                       << true << keep;
        // The single byte E9 is not valid UTF-8, so the name comes out right only if the reader
        // falls back to Windows-1252.
        QTest::newRow("keys in any case, Windows-1252 text")
            << QByteArray("[SEARCH]\r\nfile=Caf\xe9\r\nsizesign=0\r\n") << QString::fromUtf8("Caf\u00e9") << 0 << 1
            << qint64(5) << false << true << keep;
    }
    void partialAndDamagedFiles()
    {
        QFETCH(QByteArray, bytes);
        const QString name = m_dir.filePath("damaged.kxs");
        write(name, bytes);
        TSearchCriteria c;
        c.Name = QStringLiteral("old");
        c.Type = QStringLiteral("type");
        c.SizeSign = 1;
        c.SizeUnit = 1;
        c.SizeValue = 5;
        c.MatchCase = true;
        c.Date1 = day(2020, 1, 1);
        // Loading succeeds for every row, even for empty or binary content; damage shows in kept
        // values, not in the result.
        QVERIFY(LoadSearchFile(name, c));
        QTEST(c.Name, "name");
        QTEST(c.SizeSign, "sizeSign");
        QTEST(c.SizeUnit, "sizeUnit");
        QTEST(c.SizeValue, "sizeValue");
        QTEST(c.SizeUse, "sizeUse");
        QTEST(c.MatchCase, "matchCase");
        QTEST(c.Date1, "date1");
        // No row has a Type key, so this text must survive each load.
        QCOMPARE(c.Type, QStringLiteral("type"));
    }

    void missingOrUnwritableFiles()
    {
        TSearchCriteria c = everything();
        // A failed load must leave the criteria untouched, as the name shows.
        QVERIFY(!LoadSearchFile(m_dir.filePath("missing.kxs"), c));
        QCOMPARE(c.Name, everything().Name);
        // Saving does not create missing parent folders.
        QVERIFY(!SaveSearchFile(m_dir.filePath("no/such/folder/x.kxs"), c));
        // A folder in the file's place is neither read nor replaced.
        QVERIFY(QDir(m_dir.path()).mkdir("folder.kxs"));
        QVERIFY(!SaveSearchFile(m_dir.filePath("folder.kxs"), c));
        QVERIFY(QFileInfo(m_dir.filePath("folder.kxs")).isDir());
    }
};

QTEST_GUILESS_MAIN(TestSavedSearch)
#include "tst_kx_unit_SavedSearch.moc"
