// tst_kx_unit_BuiltInTexts.cpp: the built-in message table and its key normalisation
#include "lang/kx_unit_BuiltInTexts.h"
#include "lang/kx_unit_Texts.h"
#include <QtTest>

// Checks the built-in message table, a list of "key=text" lines under a header line, with blank
// lines between groups, and the lookup on it. The first test pins down the layout of the default
// lines, the next two cover upper-casing of keys and lookup by key, and the last covers the choice
// between singular and plural forms. Adding a text to the table changes the key count expected
// here, and possibly the first, last or group keys.
class TestBuiltInTexts : public QObject
{
    Q_OBJECT

private slots:
    void tableLayout();
    void normalizeUpperCasesKeysOnly();
    void lookupIgnoresCaseAndTakesFirstOccurrence();
    void pluralFormsByCount_data();
    void pluralFormsByCount();
};

void TestBuiltInTexts::tableLayout()
{
    const QStringList lines = TBuiltInTexts::DefaultLines();
    QCOMPARE(lines.first(), QStringLiteral("MLStringList=translation"));

    QStringList keys;
    QStringList afterBlank;
    // Starts at 1 because the header line is not a message and must not be counted as a key.
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) {
            // Remembers the key that opens a group. The index i + 1 relies on the table not ending
            // with a blank line.
            afterBlank << lines[i + 1].section(u'=', 0, 0);
            continue;
        }
        // Position 0 would mean an empty key and -1 a line without a separator, so both are
        // refused.
        QVERIFY2(lines[i].indexOf(u'=') > 0, qPrintable(lines[i]));
        keys << lines[i].section(u'=', 0, 0);
    }
    QCOMPARE(keys.size(), 220); // the original 118, the archive error, the checksum, verify and "only here" texts, the
                                // window's, the media offer, the check results, the tag captions, the walk's and
                                // the media readers' messages, the damage and memory texts, Open as Folder's two,
                                // the thumbnails' three, and the captions of the photo tags
    QCOMPARE(keys.removeDuplicates(), 0);
    QCOMPARE(afterBlank,
        QStringList({ "errAssigned", "expCaptRes", "confFindReplace", "msgsMp3err", "txtRarMSG1", "txtzipmsg1",
            "msgsChecksumRate" }));
    QCOMPARE(keys.first(), QStringLiteral("infoRun"));
    QCOMPARE(keys.last(), QStringLiteral("infoTagOrientation"));
    // Texts are verbatim, trailing blank included.
    QVERIFY(lines.contains(QStringLiteral("txtRarMSG3=Used Pass is: ")));
    // Texts with quotes are kept in their stored form, wrapped in quotes with the inner ones
    // doubled.
    QVERIFY(lines.contains(QStringLiteral("confSerDup=\"Found Volumes with Serial \"\"%s\"\":\"")));
}

void TestBuiltInTexts::normalizeUpperCasesKeysOnly()
{
    TBuiltInTexts texts;
    const QStringList before = texts.Lines();
    texts.NormalizeTextKeys();
    const QStringList after = texts.Lines();
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.first(), QStringLiteral("MLSTRINGLIST=translation"));
    QVERIFY(after.contains(QStringLiteral("INFOSTRKB=KB")));
    QVERIFY(after.contains(QStringLiteral("ERRASSIGNED=\"Already assigned as \"\"%s\"\"\"")));
    // Compared line by line without case, so normalising may change neither the order of the lines
    // nor any wording.
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(after[i].compare(before[i], Qt::CaseInsensitive), 0); // blank lines stay blank
    // A key in mixed case is still found after the stored keys were turned into capitals.
    QCOMPARE(texts.Stored(QStringLiteral("infoCancel")), QStringLiteral("Operation Canceled"));
}

void TestBuiltInTexts::lookupIgnoresCaseAndTakesFirstOccurrence()
{
    TBuiltInTexts texts;
    QCOMPARE(texts.Stored(QStringLiteral("INFOCAT")), QStringLiteral("Category: %s"));
    QCOMPARE(texts.Stored(QStringLiteral("noSuchKey")), QString());
    QCOMPARE(texts.Stored(QString()), QString());

    // "INFORUN" repeats "infoRun" with other capitals, and the first line wins. In "infoEq=a=b"
    // the key ends at the first equals sign, so the text is "a=b".
    texts.SetLines({ QStringLiteral("MLStringList=translation"), QStringLiteral("infoRun=Läuft schon!"),
        QStringLiteral("INFORUN=second"), QStringLiteral("infoEq=a=b") });
    QCOMPARE(texts.Stored(QStringLiteral("infoRun")), QStringLiteral("Läuft schon!"));
    QCOMPARE(texts.Stored(QStringLiteral("infoEq")), QStringLiteral("a=b"));
    QCOMPARE(texts.Stored(QStringLiteral("infoCancel")), QString()); // replaced, not merged
}

void TestBuiltInTexts::pluralFormsByCount_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("form");
    // Exactly 1 takes the form before the bar. Zero and larger counts take what follows it.
    QTest::newRow("one") << QStringLiteral("%s fehlt|%s fehlen") << qint64(1) << QStringLiteral("%s fehlt");
    QTest::newRow("none") << QStringLiteral("%s fehlt|%s fehlen") << qint64(0) << QStringLiteral("%s fehlen");
    QTest::newRow("many") << QStringLiteral("%s fehlt|%s fehlen") << qint64(2) << QStringLiteral("%s fehlen");
    QTest::newRow("one form for all") << QStringLiteral("%s neu") << qint64(1) << QStringLiteral("%s neu");
    // The format is split at the first bar alone, so "a|b|c" gives "a" for one and "b|c" for 3.
    QTest::newRow("a bar in the second form stays") << QStringLiteral("a|b|c") << qint64(3) << QStringLiteral("b|c");
}

void TestBuiltInTexts::pluralFormsByCount()
{
    QFETCH(QString, format);
    QFETCH(qint64, count);
    QFETCH(QString, form);
    QCOMPARE(PluralForm(format, count), form);
}

QTEST_GUILESS_MAIN(TestBuiltInTexts)
#include "tst_kx_unit_BuiltInTexts.moc"
