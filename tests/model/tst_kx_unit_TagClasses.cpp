// tst_kx_unit_TagClasses.cpp: the tag record's value rules and the tag/caption list conversions
#include "app/kx_unit_Session.h"
#include "base/kx_unit_StringList.h"
#include "model/kx_unit_TagClasses.h"
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>

using TSetter = std::function<void(TTagInfo&)>;
// A test data column travels inside a QVariant, so the setter type has to be registered before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(TSetter)

class TestTagClasses : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void setTagValueTexts_data();
    void setTagValueTexts();
    void zeroKeepsEarlierValue();
    void keyCaseReplacesInPlace();
    void durationUsesLocaleSeparator();
    void captionsGrowOnlyWhenSwitchedOn();
    void textFormSplitsLineBreaks();
    void commonTags_data();
    void commonTags();
    void mergeTags();
    void captionConversions();

private:
    // Owns the session of the running test. GlobalData is a plain pointer to the same object and
    // is valid only between init and cleanup.
    std::unique_ptr<TSession> m_globals;
};

// Every test and every data row starts with a new session, so captions added or settings switched
// in one cannot change the result of the next.
void TestTagClasses::init()
{
    m_globals = std::make_unique<TSession>();
    GlobalData = m_globals.get();
}

void TestTagClasses::cleanup()
{
    // durationUsesLocaleSeparator changes the default locale of the whole process. Cleanup also
    // runs after a failed check, so the rows that expect "215.4" never meet a decimal comma left
    // over from it.
    QLocale::setDefault(QLocale::c());
    // The global pointer is cleared before the session goes, so it never points at a destroyed
    // object.
    GlobalData = nullptr;
    m_globals.reset();
}

void TestTagClasses::setTagValueTexts_data()
{
    QTest::addColumn<TSetter>("set");
    QTest::addColumn<QStringList>("items");
    // A setter is only stored here. It runs later in setTagValueTexts, on a new record, and the
    // items are what that record must hold afterwards.
    auto row = [](const char* name, TSetter set, QStringList items) { QTest::newRow(name) << set << items; };
    row("text", [](TTagInfo& t) { t.SetTag("Artist", QString("Some Band")); }, { "Artist=Some Band" });
    row("empty text", [](TTagInfo& t) { t.SetTag("Artist", QString()); }, {});
    // The text "0" counts as no value, just like the number 0. The test is on the exact text, so
    // "00" in the next row is kept.
    row("text zero", [](TTagInfo& t) { t.SetTag("Title", QString("0")); }, {});
    row("text double zero kept", [](TTagInfo& t) { t.SetTag("Title", QString("00")); }, { "Title=00" });
    // An 8-bit value must come out as digits and not as the character with that code.
    row("unsigned 8-bit top", [](TTagInfo& t) { t.SetTag("Track", quint8(255)); }, { "Track=255" });
    row("signed 8-bit bottom", [](TTagInfo& t) { t.SetTag("BitsPerSample", qint8(-128)); }, { "BitsPerSample=-128" });
    row("unsigned 16-bit top", [](TTagInfo& t) { t.SetTag("SampleRateHZ", quint16(65535)); }, { "SampleRateHZ=65535" });
    row("signed 16-bit bottom", [](TTagInfo& t) { t.SetTag("X", qint16(-32768)); }, { "X=-32768" });
    row("signed 32-bit", [](TTagInfo& t) { t.SetTag("Track", -5); }, { "Track=-5" });
    row("unsigned 32-bit top", [](TTagInfo& t) { t.SetTag("X", std::numeric_limits<quint32>::max()); },
        { "X=4294967295" });
    // The blank at the end belongs to the key, so it stands before the equals sign. The value does
    // not fit into 32 bits.
    row("signed 64-bit", [](TTagInfo& t) { t.SetTag("Samples ", qint64(-9000000000)); }, { "Samples =-9000000000" });
    // Zero is dropped in every number type. Negative zero compares equal to 0.0 and must go too,
    // instead of being stored as "-0".
    row("zeros of every width",
        [](TTagInfo& t) {
            t.SetTag("A", quint8(0));
            t.SetTag("B", qint8(0));
            t.SetTag("C", quint16(0));
            t.SetTag("D", qint16(0));
            t.SetTag("E", 0);
            t.SetTag("F", quint32(0));
            t.SetTag("G", qint64(0));
            t.SetTag("H", 0.0);
            t.SetTag("I", -0.0);
        },
        {});
    row("whole duration", [](TTagInfo& t) { t.SetTag("DurationSec", 3.0); }, { "DurationSec=3" });
    row("duration", [](TTagInfo& t) { t.SetTag("DurationSec", 215.4); }, { "DurationSec=215.4" });
    row("half second", [](TTagInfo& t) { t.SetTag("DurationSec", 0.5); }, { "DurationSec=0.5" });
    // Doubles are written with up to fifteen significant digits: 1.0 / 3 gives fifteen threes. The
    // sum 0.1 + 0.2 is about 0.30000000000000004, which rounds at that length to 0.3.
    row("fifteen significant digits", [](TTagInfo& t) { t.SetTag("D", 1.0 / 3); }, { "D=0.333333333333333" });
    row("binary noise hidden", [](TTagInfo& t) { t.SetTag("D", 0.1 + 0.2); }, { "D=0.3" });
    row("no group separator", [](TTagInfo& t) { t.SetTag("D", 1234567.25); }, { "D=1234567.25" });
    // NaN is not equal to zero, so a plain test for zero would let it through. Like infinity, it
    // must leave no item at all.
    row("not a number", [](TTagInfo& t) { t.SetTag("D", double(NAN)); }, {});
    row("infinity", [](TTagInfo& t) { t.SetTag("D", double(INFINITY)); }, {});
}

void TestTagClasses::setTagValueTexts()
{
    QFETCH(TSetter, set);
    QFETCH(QStringList, items);
    TTagInfo tags(&GlobalData->Tags);
    set(tags);
    QCOMPARE(tags.Items, items);
}

// Zero and empty text mean "nothing to record", not "remove": Track=7 survives both a later 0 and
// a later empty string.
void TestTagClasses::zeroKeepsEarlierValue()
{
    TTagInfo tags(nullptr);
    tags.SetTag("Track", 0);
    QVERIFY(tags.Items.isEmpty());
    tags.SetTag("Track", 7);
    tags.SetTag("Track", 0);
    tags.SetTag("Track", QString());
    QCOMPARE(tags.Items, QStringList({ "Track=7" }));
}

void TestTagClasses::keyCaseReplacesInPlace()
{
    TTagInfo tags(nullptr);
    tags.SetTag("Artist", QString("X"));
    tags.SetTag("Title", QString("T"));
    // Keys are compared without letter case. The new value takes the place of the old one, and the
    // item keeps its position and its first spelling: "Artist=Y", not "ARTIST=Y" at the end.
    tags.SetTag("ARTIST", QString("Y"));
    QCOMPARE(tags.Items, QStringList({ "Artist=Y", "Title=T" }));
    // "Samples " (FLAC) and "Samples" are different keys.
    tags.SetTag("Samples ", qint64(10));
    tags.SetTag("Samples", qint64(20));
    QCOMPARE(tags.Items, QStringList({ "Artist=Y", "Title=T", "Samples =10", "Samples=20" }));
}

void TestTagClasses::durationUsesLocaleSeparator()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TTagInfo tags(nullptr);
    tags.SetTag("DurationSec", 215.4);
    tags.SetTag("TrackPositionSec", 3.0);
    // Only the decimal separator follows the locale. There is no group separator, so 1234.5
    // becomes "1234,5" and not "1.234,5".
    tags.SetTag("Big", 1234.5);
    QCOMPARE(tags.Items, QStringList({ "DurationSec=215,4", "TrackPositionSec=3", "Big=1234,5" }));
}

void TestTagClasses::captionsGrowOnlyWhenSwitchedOn()
{
    // A reference to the session's own list, so the checks below see what the records add to it.
    TStringList& captions = GlobalData->Tags;
    captions.Add("Artist=Interpret");
    GlobalData->AddTagsToGlobals = true;
    TTagInfo tags(&captions);
    // A key without a caption gets itself as caption, trailing blank included, hence "Samples
    // =Samples " below.
    tags.SetTag("Samples ", qint64(44100));
    tags.SetTag("ARTIST", QString("A")); // has a caption already, in another letter case
    tags.SetTag("Album", QString()); // not recorded, so no caption either
    tags.SetTag("samples ", qint64(1)); // same key again
    QCOMPARE(captions.ToStringList(), QStringList({ "Artist=Interpret", "Samples =Samples " }));

    // The setting decides which list the readers get; the record only fills what it is given.
    GlobalData->AddTagsToGlobals = false;
    // With the setting off, the list handed out must not be the session's. The new key Vendor
    // therefore leaves the count at 2.
    tags.Captions = GlobalData->TagCaptions();
    tags.SetTag("Vendor", QString("v"));
    QCOMPARE(captions.Count(), 2);
    GlobalData->AddTagsToGlobals = true;
    QCOMPARE(GlobalData->TagCaptions(), &captions);

    TTagInfo unbound(nullptr);
    unbound.SetTag("Genre", QString("g")); // a record without captions still takes values
    QCOMPARE(unbound.Items, QStringList({ "Genre=g" }));
}

void TestTagClasses::textFormSplitsLineBreaks()
{
    TTagInfo tags(nullptr);
    tags.SetTag("Artist", QString("A"));
    tags.SetTag("Comments", QString("first\r\nsecond"));
    QCOMPARE(tags.Items.size(), 2);
    // Each item ends with a line break, the last one too. A break inside a value is not escaped,
    // so the two items come back as three: "second" becomes an item of its own without a key.
    QCOMPARE(tags.Text(), "Artist=A\r\nComments=first\r\nsecond\r\n");
    TTagInfo back(nullptr);
    back.SetText(tags.Text());
    QCOMPARE(back.Items, QStringList({ "Artist=A", "Comments=first", "second" }));
    back.SetText("");
    QVERIFY(back.Items.isEmpty());
    // A record stored with the old FLAC key reads with the key that readers write now; a
    // continuation line that happens to look like it stays as it is.
    back.SetText("Samples =441000\r\nComments=a\r\nSamples of b\r\nSamplesX =1\r\n");
    // Only the exact start "Samples =" is rewritten. "Samples of b" has no equals sign after the
    // blank, and "SamplesX =1" is another key.
    QCOMPARE(back.Items, QStringList({ "Samples=441000", "Comments=a", "Samples of b", "SamplesX =1" }));
}

void TestTagClasses::commonTags_data()
{
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QStringList>("common");
    QTest::newRow("different years") << QList<QStringList> { { "Artist=A", "Year=1999" }, { "Artist=A", "Year=2000" } }
                                     << QStringList { "Artist=A" };
    // An empty accumulator takes over the next record whole, so an empty first record does not
    // empty the result.
    QTest::newRow("empty first record") << QList<QStringList> { {}, { "Artist=A" } } << QStringList { "Artist=A" };
    QTest::newRow("key case ignored, first spelling and order kept") << QList<QStringList> { { "Title=T", "Artist=A" },
        { "ARTIST=A", "title=T" } } << QStringList { "Title=T", "Artist=A" };
    // Values are compared with letter case, unlike keys: ABBA and Abba differ, and only the year
    // is left.
    QTest::newRow("value case counts") << QList<QStringList> { { "Artist=ABBA", "Year=1976" },
        { "Artist=Abba", "Year=1976" } }
                                       << QStringList { "Year=1976" };
    QTest::newRow("missing key drops the line") << QList<QStringList> { { "Artist=A", "Genre=Pop" }, { "Artist=A" },
        { "Artist=A", "Genre=Pop" } } << QStringList { "Artist=A" };
    // Traced: the first record fills the list with A, the second has B and empties it, and the
    // third meets an empty list and fills it with C.
    QTest::newRow("nothing shared stays empty, then refills")
        << QList<QStringList> { { "Artist=A" }, { "Artist=B" }, { "Artist=C" } } << QStringList { "Artist=C" };
}

void TestTagClasses::commonTags()
{
    QFETCH(QList<QStringList>, records);
    QFETCH(QStringList, common);
    QStringList accumulator;
    // The records are folded in one after the other. The accumulator is the only state, so it
    // cannot tell "nothing yet" from "nothing in common".
    for (const QStringList& record : records)
        CommonTags(record, accumulator);
    QCOMPARE(accumulator, common);
}

void TestTagClasses::mergeTags()
{
    QStringList target { "artist=Old", "Title=Kept" };
    // The key artist matches without letter case and keeps the target's spelling. Zero, an empty
    // value and a line without an equals sign are skipped, Genre is new and goes to the end, and
    // Title stays untouched.
    MergeTags({ "Artist=New", "Track=0", "Year=", "Genre=Rock", "no line" }, target);
    QCOMPARE(target, QStringList({ "artist=New", "Title=Kept", "Genre=Rock" }));
}

void TestTagClasses::captionConversions()
{
    // Year is added first, yet the lists below come out with Interpret before Jahr: their order
    // does not depend on the order of adding.
    TStringList captions(true, TDuplicates::Error);
    captions.Add("Year=Jahr");
    captions.Add("Artist=Interpret");

    QStringList shown;
    // A key without a caption keeps its line with nothing before the equals sign, so "Samples =5"
    // becomes "=5" and no value is lost.
    TagsToCaptions({ "ARTIST=x", "Samples =5", "Year=1999" }, shown, captions);
    QCOMPARE(shown, QStringList({ "Interpret=x", "=5", "Jahr=1999" }));
    TStringList none;
    TagsToCaptions({ "Artist=x" }, shown, none);
    QCOMPARE(shown, QStringList({ "=x" }));

    // The stale entry must be gone afterwards: the conversion replaces the target's content and
    // does not append to it.
    QStringList keys { "stale=1" };
    // Captions are matched without letter case as well, so "jahr" finds Year. An unknown caption
    // leaves an empty key.
    CaptionsToTags({ "Interpret=x", "jahr=1999", "Unknown=1" }, keys, captions);
    QCOMPARE(keys, QStringList({ "Artist=x", "Year=1999", "=1" }));

    QStringList names { "stale" };
    CaptionList(captions, names);
    QCOMPARE(names, QStringList({ "Interpret", "Jahr" }));
    // Turns each "key=caption" line round to "caption=key", again replacing what the target held.
    InvertCaptions(captions, names);
    QCOMPARE(names, QStringList({ "Interpret=Artist", "Jahr=Year" }));
}

QTEST_GUILESS_MAIN(TestTagClasses)
#include "tst_kx_unit_TagClasses.moc"
