// tst_kx_unit_DateFormat.cpp: the compiled date and time formats write what QLocale writes
#include "base/kx_unit_DateFormat.h"
#include <QtTest>

class TestDateFormat : public QObject
{
    Q_OBJECT
private slots:
    void everyLocaleFormat();
    void awkwardFormats_data();
    void awkwardFormats();
};

namespace {

const QDate kDates[] = { QDate(2021, 3, 4), QDate(1999, 12, 31), QDate(2000, 1, 1), QDate(1601, 7, 9),
    QDate(987, 11, 22), QDate(12345, 1, 1), QDate() };
const QTime kTimes[] = { QTime(0, 0, 0), QTime(5, 6, 7), QTime(12, 0, 0), QTime(12, 30, 59), QTime(13, 5, 9),
    QTime(23, 59, 59, 123), QTime() };

// Every date and time above, as QLocale and the compiled format write them.
void compareAll(const QLocale& Locale, const QString& DateFormat, const QString& TimeFormat)
{
    const TDateFormat date(Locale, DateFormat, TDateFormat::TPart::Date);
    const TDateFormat time(Locale, TimeFormat, TDateFormat::TPart::Time);
    for (QDate d : kDates) {
        QString text = QStringLiteral("~");
        date.Append(text, d);
        QCOMPARE(text, QStringLiteral("~") + Locale.toString(d, DateFormat));
    }
    for (QTime t : kTimes) {
        QString text;
        time.Append(text, t);
        QCOMPARE(text, Locale.toString(t, TimeFormat));
    }
}

} // namespace

// The locales' own formats, with their names of months and days and their digits.
void TestDateFormat::everyLocaleFormat()
{
    const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    QVERIFY(locales.size() > 100);
    for (const QLocale& locale : locales) {
        for (QLocale::FormatType type : { QLocale::ShortFormat, QLocale::LongFormat }) {
            compareAll(locale, locale.dateFormat(type), locale.timeFormat(type));
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(locale.name()));
        }
    }
}

void TestDateFormat::awkwardFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("every repeat") << "d dd ddd dddd ddddd M MM MMM MMMM MMMMM y yy yyy yyyy yyyyy";
    QTest::newRow("time letters") << "h hh hhh H HH m mm mmm s ss sss";
    QTest::newRow("am/pm and 12 hours") << "h:mm AP ap Ap aP A a";
    QTest::newRow("quoted text") << "'day' d 'o''clock' '' h 'open to the end";
    QTest::newRow("milliseconds left to the locale") << "HH:mm:ss.zzz z";
    QTest::newRow("plain letters") << "xyz: bcdfgjk!";
}

// Each format is both a date and a time format: letters of the other kind are text.
void TestDateFormat::awkwardFormats()
{
    QFETCH(QString, format);
    for (const char* name : { "C", "en_US", "de_DE", "ar_EG", "ja_JP", "ko_KR", "fa_IR" })
        compareAll(QLocale(QString::fromLatin1(name)), format, format);
}

QTEST_GUILESS_MAIN(TestDateFormat)
#include "tst_kx_unit_DateFormat.moc"
