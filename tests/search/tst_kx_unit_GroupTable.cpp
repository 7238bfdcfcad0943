// tst_kx_unit_GroupTable.cpp: the key-less group table under colliding and clustered hashes
#include "search/kx_unit_GroupTable.h"
#include <QTest>
#include <functional>

// The keys are the numbers 0 .. n-1, a key's group is the first number given for it; the hash
// function of each case decides how the keys meet in the table.
class TestGroupTable : public QObject
{
    Q_OBJECT

private slots:
    void keysKeepTheirGroups_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("hashKind");
        // Enough keys to grow the table several times from its first size.
        QTest::newRow("spread hashes") << 20000 << 0;
        QTest::newRow("one hash for every key") << 300 << 1;
        QTest::newRow("equal tags in pairs") << 20000 << 2;
        // Homes at the very end of the table: clusters wrap round to the first slots.
        QTest::newRow("few homes, at the end") << 5000 << 3;
    }

    void keysKeepTheirGroups()
    {
        QFETCH(int, keys);
        QFETCH(int, hashKind);
        const std::function<quint64(int)> hashes[] = {
            [](int k) { return quint64(k) * 0x9E3779B97F4A7C15ull; },
            [](int) { return quint64(42) << 32; },
            [](int k) { return quint64(k / 2) * 0x9E3779B97F4A7C15ull; },
            [](int k) { return ~quint64(0) - (quint64(k % 4) << 56); },
        };
        const auto& hash = hashes[hashKind];
        TGroupTable table;
        // Each key is given twice: first as new (its number), then again under another number,
        // which must find the group of the first. Between adds, an earlier key is looked up
        // again, so that look-ups also meet the table while its slots move to a bigger array.
        for (int k = 0; k < keys; ++k) {
            QCOMPARE(table.FindOrAdd(hash(k), k, [k](qint32 Group) { return Group == k; }), k);
            const int earlier = k / 2;
            QCOMPARE(table.FindOrAdd(hash(earlier), -1, [earlier](qint32 Group) { return Group == earlier; }), earlier);
        }
        QCOMPARE(table.Count(), size_t(keys));
        for (int k = 0; k < keys; ++k)
            QCOMPARE(table.FindOrAdd(hash(k), keys + k, [k](qint32 Group) { return Group == k; }), k);
        QCOMPARE(table.Count(), size_t(keys));

        table.Clear();
        QCOMPARE(table.Count(), size_t(0));
        QCOMPARE(table.FindOrAdd(hash(0), 7, [](qint32) { return true; }), 7); // nothing stays
    }
};

QTEST_GUILESS_MAIN(TestGroupTable)
#include "tst_kx_unit_GroupTable.moc"
