// tst_kx_unit_NaturalCompare.cpp: names with numbers in the order people count
#include "base/kx_unit_NaturalCompare.h"
#include <QTest>

// Checks the order CompareNatural gives to names with numbers in them. Each row holds two texts
// and the expected result, -1, 0 or 1, and order tries them both ways round.
class TestNaturalCompare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void order_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // Compared by character, "a10" would come first because 1 is below 2; the digit runs count
        // as 2 and 10.
        QTest::newRow("numbers by value") << "a2"
                                          << "a10" << -1;
        QTest::newRow("numbers in the middle") << "track 9.mp3"
                                               << "track 10.mp3" << -1;
        QTest::newRow("letters ignore case") << "B1"
                                             << "a2" << 1;
        QTest::newRow("equal texts") << "Disc 3"
                                     << "Disc 3" << 0;
        // Equal values still need an order, or two different names would count as the same.
        QTest::newRow("leading zeros: same value, still ordered") << "007"
                                                                  << "7" << -1;
        // Neither run fits a 64-bit integer, so converting them would overflow.
        QTest::newRow("run longer than any integer") << "x99999999999999999999999"
                                                     << "x100000000000000000000000" << -1;
        QTest::newRow("prefix before longer name") << "ab"
                                                   << "abc" << -1;
        QTest::newRow("digit against letter") << "a1"
                                              << "ab" << -1;
        QTest::newRow("empty first") << ""
                                     << "a" << -1;
        QTest::newRow("number before text") << "2"
                                            << "a" << -1;
    }
    void order()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(CompareNatural(a, b), expected);
        // Sorting needs this symmetry: swapping the texts must only change the sign.
        QCOMPARE(CompareNatural(b, a), -expected);
    }
};

QTEST_GUILESS_MAIN(TestNaturalCompare)
#include "tst_kx_unit_NaturalCompare.moc"
