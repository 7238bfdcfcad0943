// tst_kx_gui_TagDurations.cpp: durations in tag columns: their text and their order
#include "gui/main/kx_gui_TagColumns.h"
#include <QLocale>
#include <QTest>
#include <algorithm>

// Covers two uses of a stored tag value: as cell text, where TagCellText turns seconds into a
// clock format, and as a sort key, which must follow the number. Both depend on the default locale
// for reading decimals, so the tests set it before each call that matters.
class TestTagDurations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The default locale belongs to the whole process. Resetting it here, not at the end of a
    // test, also covers a check that failed and returned early.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void text_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("seconds") << "C"
                                 << "DurationSec"
                                 << "7"
                                 << "0:07";
        // 215.6 rounds to 216 seconds, which is 3 * 60 + 36.
        QTest::newRow("rounded to the second") << "C"
                                               << "DurationSec"
                                               << "215.6"
                                               << "3:36";
        // 3599.4 rounds down to 3599, the last value without an hour part.
        QTest::newRow("just below an hour") << "C"
                                            << "DurationSec"
                                            << "3599.4"
                                            << "59:59";
        QTest::newRow("an hour") << "C"
                                 << "DurationSec"
                                 << "3600"
                                 << "1:00:00";
        // 5025 is 3600 + 23 * 60 + 45. Once there are hours, minutes take two digits.
        QTest::newRow("past an hour") << "C"
                                      << "DurationSec"
                                      << "5025"
                                      << "1:23:45";
        // Hours aren't folded into days: 360005 is 100 * 3600 + 5.
        QTest::newRow("many hours") << "C"
                                    << "DurationSec"
                                    << "360005"
                                    << "100:00:05";
        QTest::newRow("German decimal comma") << "de_DE"
                                              << "DurationSec"
                                              << "215,4"
                                              << "3:35";
        QTest::newRow("key in another case") << "C"
                                             << "durationsec"
                                             << "61"
                                             << "1:01";
        QTest::newRow("not a number stays") << "C"
                                            << "DurationSec"
                                            << "long"
                                            << "long";
        QTest::newRow("negative stays") << "C"
                                        << "DurationSec"
                                        << "-5"
                                        << "-5";
        // The same 3600 as in the hour row, but under another key, so the key alone decides
        // whether a value is formatted.
        QTest::newRow("other keys as stored") << "C"
                                              << "BitRateKBS"
                                              << "3600"
                                              << "3600";
    }
    void text()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QLocale::setDefault(QLocale(locale));
        // QTEST fetches the "shown" column itself, so there is no QFETCH for it.
        QTEST(TagCellText(key, value), "shown");
    }

    // By value, not by text: 9 s before 1:00:00 before 10:00:00; the locale's decimal comma counts.
    void sortByValue()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QStringList values { "36000", "9", "", "215,4", "3600", "unknown", "215,39", "80" };
        // std::sort isn't stable, but no two of these keys are equal, so only one result is
        // possible.
        std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) {
            return CompareTagSortKeys(MakeTagSortKey(a), MakeTagSortKey(b)) < 0;
        });
        // As text "36000" would come before "9". Values that aren't numbers follow all numbers,
        // and the empty one comes last.
        QCOMPARE(values, QStringList({ "9", "80", "215,39", "215,4", "3600", "36000", "unknown", "" }));
        QCOMPARE(MakeTagSortKey("1,5").Number, 1.5);
        // Under English rules the comma groups thousands, and a misplaced one makes no number.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // The same text gave the number 1.5 under German rules, so a key is only valid for the
        // locale it was made under.
        QCOMPARE(MakeTagSortKey("1,5").Kind, 1);
    }
};

QTEST_MAIN(TestTagDurations)
#include "tst_kx_gui_TagDurations.moc"
