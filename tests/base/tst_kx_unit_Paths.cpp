// tst_kx_unit_Paths.cpp: path texts of both kinds, file times, number texts
#include "base/kx_unit_Paths.h"
#include <QTest>
#include <cmath>

// Checks the path helpers, the conversion of file times, the joining of size halves and the
// writing of grouped numbers. The path functions take their separator as an argument, so the same
// tables cover library paths with backslashes and real paths with slashes. Tables are filled by
// the _data functions and compared row by row in the functions they are named after. The time zone
// is set once, before the first test, and holds for the whole run.
class TestPaths : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void parentFolder_data();
    void parentFolder();
    void lastPathPart_data();
    void lastPathPart();
    void joinPath_data();
    void joinPath();
    void slashHelpers();
    void fileTimeKeepsUtc();
    void fileTimeOutOfRangeGivesNow();
    void makeSize64();
    void groupedNumber_data();
    void groupedNumber();
};

void TestPaths::initTestCase()
{
    // A zone far from UTC, so a conversion to local time would show.
    qputenv("TZ", "America/New_York");
    // Changing the variable is not enough by itself; tzset makes the C library read it again.
    tzset();
}

void TestPaths::parentFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QChar>("sep");
    QTest::addColumn<QString>("expected");
    // A separator at the end belongs to the last part: "Disc\a\b\" loses "b\" and keeps the one
    // after a. The row without it gives the same parent.
    QTest::newRow("library folder path") << "Disc\\a\\b\\" << QChar('\\') << "Disc\\a\\";
    QTest::newRow("library path without trailing") << "Disc\\a\\b" << QChar('\\') << "Disc\\a\\";
    // A volume or a lone name has no parent, and the empty result says so.
    QTest::newRow("volume root") << "Disc\\" << QChar('\\') << "";
    QTest::newRow("no separator") << "abc" << QChar('\\') << "";
    QTest::newRow("empty") << "" << QChar('\\') << "";
    QTest::newRow("real folder") << "/home/u/music/" << QChar('/') << "/home/u/";
    QTest::newRow("real top folder") << "/media" << QChar('/') << "/";
    QTest::newRow("real root") << "/" << QChar('/') << "";
    QTest::newRow("other kind's separator ignored") << "/home/u/" << QChar('\\') << "";
}

void TestPaths::parentFolder()
{
    QFETCH(QString, path);
    QFETCH(QChar, sep);
    QFETCH(QString, expected);
    QCOMPARE(ParentFolder(path, sep), expected);
}

void TestPaths::lastPathPart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QChar>("sep");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder path") << "Disc\\a\\b\\" << QChar('\\') << "b";
    QTest::newRow("file path") << "Disc\\a\\song.mp3" << QChar('\\') << "song.mp3";
    QTest::newRow("title with colon stays whole") << "Backup: 2003\\" << QChar('\\') << "Backup: 2003";
    QTest::newRow("empty") << "" << QChar('\\') << "";
    QTest::newRow("real folder") << "/media/cdrom/" << QChar('/') << "cdrom";
    QTest::newRow("real root") << "/" << QChar('/') << "";
    // The text is a and two backslashes. One is dropped, the other still ends the text, and after
    // it nothing is left.
    QTest::newRow("only one trailing separator dropped") << "a\\\\" << QChar('\\') << "";
}

void TestPaths::lastPathPart()
{
    QFETCH(QString, path);
    QFETCH(QChar, sep);
    QFETCH(QString, expected);
    QCOMPARE(LastPathPart(path, sep), expected);
}

void TestPaths::joinPath_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QChar>("sep");
    QTest::addColumn<QString>("expected");
    QTest::newRow("separators trimmed and added") << "Disc\\base"
                                                  << "\\sub"
                                                  << "\\\\file.txt" << QChar('\\') << "Disc\\base\\sub\\file.txt";
    // The name starts with three backslashes and loses two. The third stays and follows the
    // separator that was added, hence two in a row before c.
    QTest::newRow("only two leading removed from the name") << "a"
                                                            << "b"
                                                            << "\\\\\\c" << QChar('\\') << "a\\b\\\\c";
    QTest::newRow("empty middle adds nothing") << "Disc\\"
                                               << ""
                                               << "f" << QChar('\\') << "Disc\\f";
    QTest::newRow("all empty") << ""
                               << ""
                               << "" << QChar('\\') << "";
    QTest::newRow("real path") << "/mnt/cd"
                               << "/docs"
                               << "//x.txt" << QChar('/') << "/mnt/cd/docs/x.txt";
    // The root already ends in its separator, so no second one is added.
    QTest::newRow("real root") << "/"
                               << ""
                               << "etc" << QChar('/') << "/etc";
}

void TestPaths::joinPath()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, c);
    QFETCH(QChar, sep);
    QFETCH(QString, expected);
    QCOMPARE(JoinPath(a, b, c, sep), expected);
}

void TestPaths::slashHelpers()
{
    QCOMPARE(WithTrailingSlash("Disc"), "Disc\\");
    QCOMPARE(WithTrailingSlash("Disc\\"), "Disc\\");
    QCOMPARE(WithTrailingSlash("/mnt", u'/'), "/mnt/");
    // An empty path stays empty; a separator alone would read as a root.
    QCOMPARE(WithTrailingSlashIfAny(""), "");
    QCOMPARE(WithTrailingSlashIfAny("a"), "a\\");
    // One leading separator is removed, not the whole run.
    QCOMPARE(WithoutLeadingSlash("\\\\a"), "\\a");
    QCOMPARE(WithoutLeadingSlash("/a", u'/'), "a");
    // The separator is a backslash unless another is given, so a slash is ordinary text here.
    QCOMPARE(WithoutLeadingSlash("/a"), "/a");
}

void TestPaths::fileTimeKeepsUtc()
{
    // Day 25569 counted from 1899-12-30 is 1970-01-01, where file times start.
    QCOMPARE(FileTimeToDateTime(0), 25569.0);
    QCOMPARE(FileTimeToDateTime(86400 + 43200), 25570.5);
    // 2001-09-09 01:46:40 UTC, shown as such whatever the local zone.
    QCOMPARE(ToQDateTime(FileTimeToDateTime(1000000000)), QDateTime(QDate(2001, 9, 9), QTime(1, 46, 40), Qt::UTC));
    // The first second of 1601 is the earliest time still converted; the next test takes the
    // second before it.
    QCOMPARE(ToQDateTime(FileTimeToDateTime(-11644473600)), QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC));
}

void TestPaths::fileTimeOutOfRangeGivesNow()
{
    // One second before 1601, the first second of the year 10000, and the largest value, where
    // careless arithmetic would overflow.
    for (qint64 seconds : { qint64(-11644473601), qint64(253402300800), std::numeric_limits<qint64>::max() }) {
        // The clock moves on during the call, so the result is held between a reading before it
        // and one after it.
        double before = NowDateTime();
        double value = FileTimeToDateTime(seconds);
        QVERIFY2(value >= before && value <= NowDateTime(), qPrintable(QString::number(seconds)));
    }
}

void TestPaths::makeSize64()
{
    QCOMPARE(MakeSize64(0, 5), qint64(5));
    // The low half is unsigned: all bits set means 4294967295, not -1.
    QCOMPARE(MakeSize64(0, 0xFFFFFFFFu), qint64(4294967295));
    QCOMPARE(MakeSize64(1, 0), qint64(4294967296));
    // 2 * 4294967296 + 4294967295 = 12884901887.
    QCOMPARE(MakeSize64(2, 0xFFFFFFFFu), qint64(12884901887));
}

void TestPaths::groupedNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three digits") << 999.0 << "999";
    QTest::newRow("four digits") << 1000.0 << "1 000";
    QTest::newRow("seven digits") << 1234567.0 << "1 234 567";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("half") << 0.5 << "0.50";
    QTest::newRow("truncated not rounded") << 2.999 << "2.99";
    QTest::newRow("grouped with decimals") << 1234.5 << "1 234.50";
    QTest::newRow("leading zero decimal") << 1.05 << "1.05";
    // 0.29 * 100 is slightly below 29 in a double, so plain truncation would write 0.28.
    QTest::newRow("decimal fraction not read low") << 0.29 << "0.29";
    QTest::newRow("1075 bytes in KB") << 1075.0 / 1024 << "1.04";
    // Decimals that come out as 00 are left off, so this reads like a whole number.
    QTest::newRow("below a hundredth") << 7.001 << "7";
    QTest::newRow("largest exact integer") << 9007199254740991.0 << "9 007 199 254 740 991";
    QTest::newRow("first integer past exact ones") << 9007199254740992.0 << "9 007 199 254 740 992";
    QTest::newRow("just below a thousand") << 999.999 << "999.99";
    // 1e20 is above the int64 maximum of about 9.2e18, so the digits cannot come from a cast to
    // qint64.
    QTest::newRow("beyond 64-bit integers") << 1e20 << "100 000 000 000 000 000 000";
    QTest::newRow("negative") << -1234.5 << "-1 234.50";
    // The whole part is 0 and has no sign of its own, so the minus must come from the value.
    QTest::newRow("negative fraction keeps its sign") << -0.5 << "-0.50";
}

void TestPaths::groupedNumber()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(GroupedNumber(value), expected);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_kx_unit_Paths.moc"
