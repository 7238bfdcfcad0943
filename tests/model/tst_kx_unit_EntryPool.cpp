// tst_kx_unit_EntryPool.cpp: blocks never overlap, released blocks come back, threads share the pool
#include "model/kx_unit_EntryPool.h"
#include <QRandomGenerator>
#include <QTest>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct TBlock
{
    void* Memory;
    std::uint64_t Mark;
};

// Fills the whole block with its mark, so two blocks sharing a byte spoil one another.
void stamp(const TBlock& Block, std::size_t Size)
{
    auto* words = static_cast<std::uint64_t*>(Block.Memory);
    for (std::size_t i = 0; i < Size / 8; ++i)
        words[i] = Block.Mark;
}

bool intact(const TBlock& Block, std::size_t Size)
{
    const auto* words = static_cast<const std::uint64_t*>(Block.Memory);
    for (std::size_t i = 0; i < Size / 8; ++i) {
        if (words[i] != Block.Mark)
            return false;
    }
    return true;
}

// Allocates and releases in a random order, checking every live block after each round.
bool churn(std::size_t Size, quint32 Seed, int Rounds)
{
    QRandomGenerator random(Seed);
    std::vector<TBlock> live;
    std::uint64_t next = std::uint64_t(Seed) << 32;
    for (int round = 0; round < Rounds; ++round) {
        const int adds = random.bounded(20000);
        for (int i = 0; i < adds; ++i) {
            TBlock block { EntryPool::Allocate(Size), ++next };
            if (reinterpret_cast<std::uintptr_t>(block.Memory) % 8 != 0)
                return false;
            stamp(block, Size);
            live.push_back(block);
        }
        const int removes = random.bounded(int(live.size()) + 1);
        for (int i = 0; i < removes; ++i) {
            const int at = random.bounded(int(live.size()));
            EntryPool::Release(live[size_t(at)].Memory, Size);
            live[size_t(at)] = live.back();
            live.pop_back();
        }
        for (const TBlock& block : live) {
            if (!intact(block, Size))
                return false;
        }
    }
    for (const TBlock& block : live)
        EntryPool::Release(block.Memory, Size);
    return true;
}

} // namespace

class TestEntryPool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Sizes that fill a slab unevenly, more blocks than one slab holds, slabs emptied and refilled.
    void blocksStayApartThroughChurn_data()
    {
        QTest::addColumn<int>("size");
        for (int size : { 8, 72, 200, 256 })
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void blocksStayApartThroughChurn()
    {
        QFETCH(int, size);
        QVERIFY(churn(std::size_t(size), quint32(size), 12));
    }

    void sizesAboveTheBlockLimitUseTheHeap()
    {
        TBlock big { EntryPool::Allocate(4096), 7 };
        stamp(big, 4096);
        QVERIFY(intact(big, 4096));
        EntryPool::Release(big.Memory, 4096);
        EntryPool::Release(nullptr, 72); // like delete of a null pointer
    }

    void threadsShareOnePool()
    {
        bool results[2] = { false, false };
        std::thread a([&results] { results[0] = churn(72, 1001, 6); });
        std::thread b([&results] { results[1] = churn(72, 2002, 6); });
        a.join();
        b.join();
        QVERIFY(results[0]);
        QVERIFY(results[1]);
    }
};

QTEST_GUILESS_MAIN(TestEntryPool)
#include "tst_kx_unit_EntryPool.moc"
