// tst_kx_unit_DisplayText.cpp: size, date and comment texts, archive names, lists, links
#include "app/kx_unit_Session.h"
#include "base/kx_unit_DateFormat.h"
#include "base/kx_unit_DisplayText.h"
#include "base/kx_unit_StringList.h"
#include "kx_testShell.h"
#include "platform/kx_unit_Shell.h"
#include <QTest>
#include <cmath>

// Checks the helpers that turn sizes, dates, comments, names and links into what is shown or
// opened, and the one that adds names to lists without duplicates. The table tests come in pairs:
// a _data function fills the rows, and the function of the same name runs once for each row and
// compares the result with the expected column. Around each such run init and cleanup put a new
// TSession behind GlobalData and take it away again, so no run sees what another left there.
// Opened links are read back from the Opened list of a TShellScope.
class TestUtils : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sizeText_data();
    void sizeText();
    void dateConversions_data();
    void dateConversions();
    void dateFromQDateTimeKeepsWallClock();
    void dateText_data();
    void dateText();
    void dateTextOfSystemLocaleHasFourDigitYear();
    void cachedDateTextFollowsEachDate();
    void commentLine_data();
    void commentLine();
    void commentLineUsesSetting();
    void archiveNames_data();
    void archiveNames();
    void addUnique();
    void removeSpaces();
    void linkUrl_data();
    void linkUrl();
    void openLinkGoesToShell();

private:
    std::unique_ptr<TSession> m_globals;
};

// QtTest calls this before each test function and again for each row, but after the _data function
// has run. Rows therefore cannot count on a session being there.
void TestUtils::init()
{
    m_globals = std::make_unique<TSession>();
    GlobalData = m_globals.get();
}

// The pointer is cleared before the session is destroyed, so GlobalData never points to a dead
// object, not even while the TSession destructor runs.
void TestUtils::cleanup()
{
    GlobalData = nullptr;
    m_globals.reset();
}

void TestUtils::sizeText_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("unitKey"); // empty: no unit text
    QTest::newRow("bytes grouped") << 0 << 1234.0 << "1 234"
                                   << "";
    QTest::newRow("zero MB") << 2 << 0.0 << "0"
                             << "infoStrMB";
    QTest::newRow("whole KB") << 1 << 2048.0 << "2"
                              << "infoStrKB";
    QTest::newRow("KB and a half") << 1 << 1536.0 << "1.50"
                                   << "infoStrKB";
    // 1075 / 1024 is 1.0498, which rounding would show as 1.05; the digits after the second
    // decimal are cut off instead.
    QTest::newRow("KB truncated") << 1 << 1075.0 << "1.04"
                                  << "infoStrKB";
    QTest::newRow("MB") << 2 << 5.0 * 1048576 + 1048576 / 4 << "5.25"
                        << "infoStrMB";
    // A unit outside the known ones is no error: the number stays in bytes and gets no unit text.
    QTest::newRow("unknown unit counts bytes") << 7 << 1000.0 << "1 000"
                                               << "";
}

void TestUtils::sizeText()
{
    QFETCH(int, unit);
    QFETCH(double, bytes);
    QFETCH(QString, number);
    QFETCH(QString, unitKey);
    QString expected = number;
    if (!unitKey.isEmpty()) {
        // An empty text would still build an expected value, a number with a blank after it, so a
        // missing key has to fail here by itself.
        QVERIFY(!GetText(unitKey).isEmpty());
        expected += ' ' + GetText(unitKey);
    }
    QCOMPARE(SizeText(unit, bytes), expected);
}

void TestUtils::dateConversions_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDateTime>("wallClock"); // invalid: no date
    // UTC has no daylight-saving gaps, so each date and time given here exists, whatever zone the
    // test runs in.
    auto at = [](int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::UTC);
    };
    QTest::newRow("day zero") << 0.0 << at(1899, 12, 30);
    QTest::newRow("noon") << 37623.5 << at(2003, 1, 2, 12);
    QTest::newRow("milliseconds") << 1.0 + 1.0 / 86400000 << at(1899, 12, 31, 0, 0, 0, 1);
    // The whole part goes down and the fraction still counts forward: -1.25 is day -1, 1899-12-29,
    // plus 0.25 of a day, 06:00. Reading it as 1.25 days before day zero would give 18:00 on the
    // 28th.
    QTest::newRow("before day zero: fraction is still the time") << -1.25 << at(1899, 12, 29, 6);
    // 1e-10 of a day is under 9 microseconds, so rounding to milliseconds reaches 24:00, which
    // must carry into the next date and not stay an impossible time.
    QTest::newRow("rounds up into the next day") << 2.0 - 1e-10 << at(1900, 1, 1);
    QTest::newRow("year 9999") << 2958465.0 << at(9999, 12, 31);
    QTest::newRow("not a number") << double(NAN) << QDateTime();
    QTest::newRow("far beyond any calendar") << 1e300 << QDateTime();
}

void TestUtils::dateConversions()
{
    QFETCH(double, days);
    QFETCH(QDateTime, wallClock);
    QCOMPARE(ToQDateTime(days), wallClock);
    // The way back is checked only where the number stands for a whole count of milliseconds. 2.0
    // - 1e-10 is left out, because its wall clock reads back as 2.0.
    if (wallClock.isValid() && days == std::round(days * 86400000) / 86400000)
        QCOMPARE(FromQDateTime(wallClock), days);
}

void TestUtils::dateFromQDateTimeKeepsWallClock()
{
    // Local and UTC values with the same date and time are the same stored date.
    QDate date(2021, 7, 14);
    QTime time(18, 30);
    QCOMPARE(FromQDateTime(QDateTime(date, time, Qt::LocalTime)), FromQDateTime(QDateTime(date, time, Qt::UTC)));
    // An invalid value becomes 0.0, which is also day zero, so the two cannot be told apart
    // afterwards.
    QCOMPARE(FromQDateTime(QDateTime()), 0.0);
    double now = NowDateTime();
    // The clock is read twice, so the values may differ a little; one second is allowed. A
    // NowDateTime in UTC would be off by hours in most zones.
    QVERIFY(std::fabs(now - FromQDateTime(QDateTime::currentDateTime())) < 1.0 / 86400);
}

void TestUtils::dateText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("expected");
    const QLocale german(QLocale::German, QLocale::Germany);
    const double jan2 = FromQDateTime(QDateTime(QDate(2003, 1, 2), QTime(0, 0), Qt::UTC));
    QTest::newRow("midnight: date only") << german << jan2 << "02.01.2003";
    // 13:04:05 is 47045 seconds, added as 47045 / 86400 of a day.
    QTest::newRow("date and long time without zone")
        << german << jan2 + (13 * 3600 + 4 * 60 + 5) / 86400.0 << "02.01.2003 13:04:05";
    // With the locale's own two-digit year this date would end in 50 and leave the century open.
    QTest::newRow("two-digit year format widened")
        << german << FromQDateTime(QDateTime(QDate(1950, 6, 1), QTime(0, 0), Qt::UTC)) << "01.06.1950";
    // Only midnight itself drops the time; one second later it is written in full.
    QTest::newRow("just after midnight shows the time") << german << jan2 + 1.0 / 86400 << "02.01.2003 00:00:01";
    QTest::newRow("invalid date") << german << double(INFINITY) << "";
}

void TestUtils::dateText()
{
    QFETCH(QLocale, locale);
    QFETCH(double, days);
    QFETCH(QString, expected);
    QCOMPARE(DateText(days, locale), expected);
}

void TestUtils::dateTextOfSystemLocaleHasFourDigitYear()
{
    // The widening row above means something only while this locale's short year has two digits.
    QCOMPARE(QLocale(QLocale::German, QLocale::Germany).dateFormat(QLocale::ShortFormat).count('y'), 2);
    // No locale is passed here, so the exact layout is unknown. The test asks only for the full
    // year and, at midnight, for no colon.
    QString text = DateText(FromQDateTime(QDateTime(QDate(1987, 3, 4), QTime(0, 0), Qt::UTC)));
    QVERIFY2(text.contains("1987") && !text.contains(':'), qPrintable(text));
    QLocale us(QLocale::English, QLocale::UnitedStates);
    QString withTime = DateText(FromQDateTime(QDateTime(QDate(1987, 3, 4), QTime(15, 6, 7), Qt::UTC)), us);
    // The character between the seconds and PM is left open, since locale data may use a plain or
    // a no-break space there.
    QVERIFY2(withTime.startsWith("3/4/1987 3:06:07") && withTime.endsWith("PM"), qPrintable(withTime));
}

// A kept text is given again only for a date that writes the same text.
void TestUtils::cachedDateTextFollowsEachDate()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    TDateTexts texts(german, german);
    const double jan2 = FromQDateTime(QDateTime(QDate(2003, 1, 2), QTime(0, 0), Qt::UTC));
    const double second = 1.0 / 86400;
    const double ms = second / 1000;
    // The order matters, as each date meets the text kept from the ones before it. The first three
    // fall in the same second, then come the next second and the same time a day later. After that
    // come midnight and a tenth of a millisecond past it, NaN twice, a return to the first date,
    // dates before day zero, and a value just short of the next midnight.
    const double dates[] = { jan2 + 5 * second, jan2 + 5 * second + 300 * ms, jan2 + 6 * second - ms, jan2 + 6 * second,
        jan2 + 1 + 6 * second, jan2, jan2 + ms / 10, jan2, double(NAN), double(NAN), jan2 + 5 * second, jan2 - 1, -1.25,
        jan2 + 1 - ms / 10, jan2 + 1 };
    // One TDateTexts serves the whole loop; a new one for each date would have nothing kept and
    // could not show a stale text.
    for (const double date : dates)
        QCOMPARE(texts.CachedText(date), texts.Text(date));
}

void TestUtils::commentLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // CR LF is one break; counting its two characters apart would give "a;;b".
    QTest::newRow("CR LF") << "a\r\nb"
                           << "a;b";
    QTest::newRow("CR and LF alone") << "a\rb\nc"
                                     << "a;b;c";
    QTest::newRow("trailing break adds no separator") << "a\r\nb\r\n"
                                                      << "a;b";
    // Two breaks in a row stay two separators, so the empty line can still be seen.
    QTest::newRow("empty line kept") << "a\n\nb"
                                     << "a;;b";
    QTest::newRow("no breaks unchanged") << "one line; really"
                                         << "one line; really";
    QTest::newRow("empty") << ""
                           << "";
}

void TestUtils::commentLine()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CommentLine(text, QStringLiteral(";")), expected);
}

void TestUtils::commentLineUsesSetting()
{
    QCOMPARE(CommentLine("a\nb\nc", " | "), "a | b | c");
    // Separators stand only between lines, so an empty list gives an empty text and a single line
    // stays as it is.
    QCOMPARE(JoinLines({}, ","), "");
    QCOMPARE(JoinLines({ "x" }, ","), "x");
}

void TestUtils::archiveNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("archive");
    QTest::newRow("zip") << "a.zip" << true;
    QTest::newRow("mixed-case rar") << "B.Rar" << true;
    QTest::newRow("upper-case zip") << "archive.ZIP" << true;
    QTest::newRow("real path") << "/home/u/backup.rar" << true;
    // Library paths use backslashes, and these end a folder name just as a slash does. The rows
    // with a dot in a folder check both kinds.
    QTest::newRow("library path") << "Disc\\old\\x.zip" << true;
    QTest::newRow("zip then other extension") << "a.zip.bak" << false;
    QTest::newRow("no extension") << "zip" << false;
    QTest::newRow("dot in a folder name only") << "/home/u.zip/readme" << false;
    QTest::newRow("dot in a library folder only") << "Disc\\a.rar\\readme" << false;
    QTest::newRow("other archive type") << "a.ace" << false;
    QTest::newRow("7z") << "a.7z" << true;
    QTest::newRow("compressed file alone") << "notes.gz" << false;
    QTest::newRow("only the two extensions") << ".tar.gz" << false;
}

void TestUtils::archiveNames()
{
    QFETCH(QString, name);
    QFETCH(bool, archive);
    QCOMPARE(IsArchiveName(name), archive);
    // The list has .7Z in capitals and the row has a.7z, so letter case must be ignored on the
    // list's side as well.
    QCOMPARE(ExtensionIn(name, { ".7Z", ".rar", ".zip" }), archive || name.endsWith(".7z"));
}

void TestUtils::addUnique()
{
    TStringList target(true, TDuplicates::Ignore);
    TStringList global(true, TDuplicates::Ignore);
    global.Add("Rock");
    // An empty name is refused with -1 and reaches neither list.
    QCOMPARE(AddUnique(target, &global, ""), -1);
    QCOMPARE(target.Count(), 0);
    QCOMPARE(AddUnique(target, &global, "Pop"), 0);
    // The result is the position in target. Jazz sorts before Pop and so takes position 0, which
    // moves Pop to 1, the position the next call reports for "pop".
    QCOMPARE(AddUnique(target, &global, "Jazz"), 0);
    QCOMPARE(AddUnique(target, &global, "pop"), 1); // present in another letter case
    QCOMPARE(target.ToStringList(), QStringList({ "Jazz", "Pop" }));
    QCOMPARE(global.ToStringList(), QStringList({ "Jazz", "Pop", "Rock" }));
    // The second list may be null; the name then goes into target alone.
    QCOMPARE(AddUnique(target, nullptr, "Rock"), 2);
    QCOMPARE(global.Count(), 3);
}

void TestUtils::removeSpaces()
{
    QCOMPARE(RemoveSpaces(" 1 234  567 "), "1234567");
    QCOMPARE(RemoveSpaces(""), "");
}

void TestUtils::linkUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("expected");
    QTest::newRow("web URL") << "https://example.org/a?b=c" << QUrl("https://example.org/a?b=c");
    QTest::newRow("mail") << "mailto:someone@example.org" << QUrl("mailto:someone@example.org");
    QTest::newRow("file with blanks") << "/home/u/My File.txt" << QUrl::fromLocalFile("/home/u/My File.txt");
    QTest::newRow("folder") << "/media/cdrom/" << QUrl::fromLocalFile("/media/cdrom/");
    // Without a scheme and without a leading slash the text is taken as a web address and gets
    // http.
    QTest::newRow("bare web address") << "www.example.org" << QUrl("http://www.example.org");
    QTest::newRow("surrounding blanks") << "  https://example.org  " << QUrl("https://example.org");
    QTest::newRow("empty") << "   " << QUrl();
}

void TestUtils::linkUrl()
{
    QFETCH(QString, text);
    QFETCH(QUrl, expected);
    QCOMPARE(LinkUrl(text), expected);
}

void TestUtils::openLinkGoesToShell()
{
    {
        // The inner block ends this scope before the last call below, which then meets the default
        // shell.
        TShellScope shell;
        OpenLink("https://example.org");
        OpenLink("");
        OpenLink("/tmp/a b; rm -rf x");
        // The empty link left no entry, and the blank and semicolon in the path stayed part of one
        // file URL and did not split it.
        QCOMPARE(shell.Opened, QList<QUrl>({ QUrl("https://example.org"), QUrl::fromLocalFile("/tmp/a b; rm -rf x") }));
    }
    OpenLink("https://example.org"); // the headless default opens nothing and does not fail
}

QTEST_GUILESS_MAIN(TestUtils)
#include "tst_kx_unit_DisplayText.moc"
