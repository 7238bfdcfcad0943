// tst_kx_unit_SizeArith.cpp: size sums and differences at the ends of the int64 range
#include "base/kx_unit_SizeArith.h"
#include <QTest>

// Checks size arithmetic that stops at the ends of its range where plain int64 arithmetic would
// overflow. Sums stay between 0 and kMaxSize, and unsigned sizes too large for qint64 become
// kMaxSize. Each row of the first table is used for the sum, the difference and the addition in
// place.
class TestSizeArith : public QObject
{
    Q_OBJECT
private slots:
    void sumsAndDifferences_data()
    {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("sum");
        QTest::addColumn<qint64>("difference");
        const qint64 max = kMaxSize;
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("small") << qint64(5) << qint64(3) << qint64(8) << qint64(2);
        QTest::newRow("zero and max") << qint64(0) << max << max << qint64(0);
        QTest::newRow("max and 1") << max << qint64(1) << max << max - 1;
        QTest::newRow("max and max") << max << max << max << qint64(0);
        QTest::newRow("one below max, 1") << max - 1 << qint64(1) << max << max - 2;
        // 2^62 + 2^62 is 2^63, one more than qint64 can hold, so the sum stops at the maximum.
        QTest::newRow("two halves of 2^63") << (qint64(1) << 62) << (qint64(1) << 62) << max << qint64(0);
        QTest::newRow("shrinking by a negative change") << qint64(10) << qint64(-4) << qint64(6) << qint64(14);
        // 3 - 4 would be -1, but a size does not go below 0.
        QTest::newRow("change below zero") << qint64(3) << qint64(-4) << qint64(0) << qint64(7);
        QTest::newRow("max less max") << qint64(0) << -max << qint64(0) << max;
        // The minimum has no positive counterpart in int64, so subtracting it cannot be done by
        // negating it first.
        QTest::newRow("int64 minimum") << qint64(0) << min << qint64(0) << max;
        QTest::newRow("from max down by min") << max << min << qint64(0) << max;
    }
    void sumsAndDifferences()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QTEST(SizeSum(a, b), "sum");
        QTEST(SizeDifference(a, b), "difference");
        qint64 total = a;
        // AddToSize changes its first argument, so it works on a copy and must agree with SizeSum.
        AddToSize(total, b);
        QTEST(total, "sum");
    }

    void unsignedSizes_data()
    {
        QTest::addColumn<quint64>("declared");
        QTest::addColumn<qint64>("size");
        QTest::newRow("0") << quint64(0) << qint64(0);
        QTest::newRow("4 GiB") << (quint64(4) << 30) << (qint64(4) << 30);
        QTest::newRow("2^63 - 1") << quint64(kMaxSize) << kMaxSize;
        // The first value past the signed range; a plain cast would make it negative.
        QTest::newRow("2^63") << (quint64(1) << 63) << kMaxSize;
        QTest::newRow("2^64 - 1") << ~quint64(0) << kMaxSize;
    }
    void unsignedSizes()
    {
        QFETCH(quint64, declared);
        QTEST(SizeFromUnsigned(declared), "size");
    }
};

QTEST_GUILESS_MAIN(TestSizeArith)
#include "tst_kx_unit_SizeArith.moc"
