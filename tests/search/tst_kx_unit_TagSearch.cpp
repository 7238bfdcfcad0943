// tst_kx_unit_TagSearch.cpp: finding entries by what their tag lines hold
#include "base/kx_unit_Error.h"
#include "kx_testSearchLibrary.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include "search/kx_unit_Search.h"
#include "search/kx_unit_TagCondition.h"
#include <QTest>

namespace {

// Checks how tag conditions select library entries, on a small library made anew before each test.
// Tag lines are written straight onto the entries, so no image is read. The table-driven test
// sends its conditions through a full search and compares the names found, while the later tests
// cover a search anywhere, conditions that can't be parsed and the reading of numbers. The
// expected names depend on the exact tag values set up in init(), so a change there has to be
// checked against each table row.
void photo(TLibNode* Node, const QString& Name, const QStringList& Tags)
{
    EntryTags(*TTestSearchLibrary::File(Node, Name, 1000)).Items = Tags;
}

} // namespace

class TestTagSearch : public QObject
{
    Q_OBJECT
    std::unique_ptr<TSession> m_data;

private Q_SLOTS:
    void init()
    {
        // QTest calls init() before each table row too, so no row sees entries left by another.
        m_data = std::make_unique<TSession>();
        TLibNode* disc = TTestSearchLibrary::Volume(QStringLiteral("Photos 2019"), {});
        photo(disc, QStringLiteral("harbour.jpg"),
            { "Width=6000", "Height=4000", "DateTaken=2019-07-14T18:05:09", "CameraMake=Canon",
                "ExposureTime=1/250", "FNumber=5.6", "GPSLatitude=-33.856784", "GPSLongitude=-70.215300" });
        photo(disc, QStringLiteral("cat.jpg"),
            { "Width=800", "Height=600", "DateTaken=2019-12-31T23:59:59", "CameraMake=NIKON CORPORATION",
                "ExposureTime=2", "FNumber=11" });
        // With no camera, date or location line, this entry must drop out of conditions on those
        // keys. Its width is one above the 3000 used below.
        photo(disc, QStringLiteral("scan.png"), { "Width=3001", "Height=2000" });
        // An entry without tag lines, which no condition may find.
        TTestSearchLibrary::File(disc, QStringLiteral("notes.txt"), 10);
    }
    void cleanup() { m_data.reset(); }

    void conditions_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QStringList>("found");
        // Key and value both differ in case from the stored line "CameraMake=Canon".
        QTest::newRow("text contains, case ignored") << QStringList { "cameramake=canon" } << false
                                                     << QStringList { "harbour.jpg" };
        // The key is spelled exactly as stored, so the empty result comes from the value's case
        // alone.
        QTest::newRow("text, case counts") << QStringList { "CameraMake=canon" } << true << QStringList {};
        QTest::newRow("number above: 3001 > 3000, 800 not")
            << QStringList { "Width>3000" } << false << QStringList { "harbour.jpg", "scan.png" };
        // Compared as texts, "800" would come after "1000" and nothing would be found.
        QTest::newRow("number below, compared as numbers not texts")
            << QStringList { "Width<1000" } << false << QStringList { "cat.jpg" };
        // 1/250 is 0.004 and so below 0.01; the other exposure, 2, is not.
        QTest::newRow("fractions and decimals") << QStringList { "ExposureTime<0.01" } << false
                                                << QStringList { "harbour.jpg" };
        // Several conditions must all hold: 11 passes the first but fails the second.
        QTest::newRow("decimal value") << QStringList { "FNumber>5.5", "FNumber<6" } << false
                                       << QStringList { "harbour.jpg" };
        // cat.jpg was taken at exactly the upper bound, so this row also holds "<" to being
        // strict.
        QTest::newRow("date range")
            << QStringList { "DateTaken>2019-07-01", "DateTaken<2019-12-31T23:59:59" } << false
            << QStringList { "harbour.jpg" };
        QTest::newRow("southern hemisphere") << QStringList { "GPSLatitude<0" } << false
                                             << QStringList { "harbour.jpg" };
        // An empty value after "=" matches an entry that has the key, whatever its value.
        QTest::newRow("has a location at all") << QStringList { "GPSLatitude=" } << false
                                               << QStringList { "harbour.jpg" };
        QTest::newRow("key missing finds nothing") << QStringList { "ISO>0" } << false << QStringList {};
    }
    void conditions()
    {
        QFETCH(QStringList, tags);
        QFETCH(bool, matchCase);
        QFETCH(QStringList, found);
        TSearch search(*GlobalData->Library, *GlobalData);
        search.Criteria.Tags = tags;
        search.Criteria.MatchCase = matchCase;
        // Finding nothing is still a successful run, as the rows with an empty list need.
        QVERIFY(search.Run());
        QStringList names;
        for (const TSearchRow& row : search.Results.Rows)
            names << row.Entry->Name().toString();
        // The rows' order isn't part of the test, so the expected lists must be written in sorted
        // order.
        names.sort();
        QCOMPARE(names, found);
    }

    // Anywhere searches keep the tag conditions as they keep date and size.
    void anywhereKeepsTheConditions()
    {
        // The text alone fits both .jpg files and the width alone fits harbour.jpg and scan.png;
        // just one entry passes both.
        TSearch search(*GlobalData->Library, *GlobalData);
        search.Kind = TSearchKind::Anywhere;
        search.Criteria.Anywhere = QStringLiteral(".jpg");
        search.Criteria.Tags = QStringList { "Width>1000" };
        QVERIFY(search.Run());
        QCOMPARE(search.Results.Rows.size(), size_t(1));
        QCOMPARE(search.Results.Rows[0].Entry->Name().toString(), QStringLiteral("harbour.jpg"));
    }

    void malformed()
    {
        // In turn: nothing at all, no key, no operator, and a key that is only a blank.
        for (const char* text : { "", "=Canon", "Width", " >3" })
            QVERIFY2(!TTagCondition::Parse(QString::fromLatin1(text), false), text);
        // Run() must throw on a condition it can't parse, not search without it.
        TSearch search(*GlobalData->Library, *GlobalData);
        search.Criteria.Tags = QStringList { "Width" };
        QVERIFY_THROWS_EXCEPTION(EKavorex, search.Run());
    }

    void numbers()
    {
        // A fraction is divided out, a zero divisor gives no number, and a date gives none
        // although it starts with digits.
        QCOMPARE(TagNumber(QStringLiteral("1/250")), std::optional<double>(0.004));
        QCOMPARE(TagNumber(QStringLiteral("-70.215300")), std::optional<double>(-70.2153));
        QVERIFY(!TagNumber(QStringLiteral("1/0")));
        QVERIFY(!TagNumber(QStringLiteral("2019-07-14T18:05:09")));
        QVERIFY(!TagNumber(QStringLiteral("Canon")));
    }
};

QTEST_GUILESS_MAIN(TestTagSearch)
#include "tst_kx_unit_TagSearch.moc"
