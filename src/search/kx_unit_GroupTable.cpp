// kx_unit_GroupTable.cpp: growing the group table
#include "search/kx_unit_GroupTable.h"

namespace {

constexpr int kFirstSizeBits = 10;

} // namespace

void TGroupTable::Clear()
{
    std::vector<TSlot>().swap(m_slots);
    m_shift = 32;
    m_count = 0;
}

void TGroupTable::grow()
{
    // A slot's home comes from its tag alone, so growing needs no key: each slot moves to
    // the first free place at or after its new home.
    const int bits = m_slots.empty() ? kFirstSizeBits : 32 - m_shift + 1;
    std::vector<TSlot> old(size_t(1) << bits, TSlot { 0, -1 });
    old.swap(m_slots);
    m_shift = 32 - bits;
    const size_t mask = m_slots.size() - 1;
    for (const TSlot& slot : old) {
        if (slot.Group < 0)
            continue;
        size_t i = home(slot.Tag);
        while (m_slots[i].Group >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}
