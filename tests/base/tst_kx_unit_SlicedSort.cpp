// tst_kx_unit_SlicedSort.cpp: a sort done in slices ends where std::stable_sort does
#include "base/kx_unit_SlicedSort.h"
#include <QTest>
#include <algorithm>
#include <numeric>
#include <random>

namespace {

// Keys with many ties, so that stability shows; each key is read only once gathered.
class TKeySort final : public TSlicedSort
{
public:
    explicit TKeySort(const std::vector<int>& Keys)
        : TSlicedSort(Keys.size())
        , m_source(Keys)
    {
    }
    size_t Gathered = 0;
    std::vector<int> Visited;

private:
    void gather(size_t From, size_t To) override
    {
        QCOMPARE(From, Gathered); // in ascending runs, each row once
        QVERIFY(To > From);
        m_keys.insert(m_keys.end(), m_source.begin() + qsizetype(From), m_source.begin() + qsizetype(To));
        Gathered = To;
    }
    bool less(int A, int B) const override
    {
        if (size_t(A) >= m_keys.size() || size_t(B) >= m_keys.size())
            qFatal("a key was compared before it was gathered");
        return m_keys[size_t(A)] < m_keys[size_t(B)];
    }
    void visitSorted(size_t From, size_t To) override
    {
        QCOMPARE(From, Visited.size());
        Visited.insert(Visited.end(), Order().begin() + qsizetype(From), Order().begin() + qsizetype(To));
    }

    const std::vector<int>& m_source;
    std::vector<int> m_keys;
};

} // namespace

class TestSlicedSort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Sizes around the block and chunk lengths and the passes of the merge, each sorted once in
    // one go and once a chunk per step.
    void matchesStableSort_data()
    {
        QTest::addColumn<int>("Count");
        for (const int count : { 0, 1, 2, 1023, 1024, 1025, 2048, 3000, 4097, 9000, 70000 })
            QTest::addRow("%d rows", count) << count;
    }
    void matchesStableSort()
    {
        QFETCH(int, Count);
        std::mt19937 random(uint32_t(Count) + 7);
        std::vector<int> keys(static_cast<size_t>(Count));
        for (int& key : keys)
            key = int(random() % 50);
        std::vector<int> expected(static_cast<size_t>(Count));
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(
            expected.begin(), expected.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });

        TKeySort whole(keys);
        QVERIFY(whole.Step(SIZE_MAX, QDeadlineTimer(QDeadlineTimer::Forever)));
        QCOMPARE(whole.Order(), expected);
        QCOMPARE(whole.Visited, expected);

        TKeySort sliced(keys);
        int steps = 0;
        while (!sliced.Step(1, QDeadlineTimer(0)))
            ++steps;
        QCOMPARE(sliced.Order(), expected);
        QCOMPARE(sliced.Visited, expected);
        QCOMPARE(sliced.Gathered, size_t(Count));
        // A step ends after one chunk once its time is up: big orders take many.
        if (Count > 9000)
            QVERIFY2(steps > 10, qPrintable(QString::number(steps)));
    }
};

QTEST_GUILESS_MAIN(TestSlicedSort)
#include "tst_kx_unit_SlicedSort.moc"
