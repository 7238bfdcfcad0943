// kx_unit_GroupTable.cpp: growing the group table
#include "search/kx_unit_GroupTable.h"
#include <new>

namespace {

constexpr int kFirstSizeBits = 10;

} // namespace

void TGroupTable::Clear()
{
    m_slots.reset();
    m_size = 0;
    m_shift = 32;
    m_count = 0;
}

void TGroupTable::Reserve(size_t Keys)
{
    int bits = kFirstSizeBits;
    while (bits < 32 && (size_t(1) << bits) * 3 < Keys * 4)
        ++bits;
    if ((size_t(1) << bits) > m_size)
        rehash(bits);
}

void TGroupTable::grow()
{
    rehash(m_size == 0 ? kFirstSizeBits : 32 - m_shift + 1);
}

void TGroupTable::rehash(int Bits)
{
    // Zeroed memory from the system is free slots without being written.
    const size_t size = size_t(1) << Bits;
    std::unique_ptr<TSlot[], TFreeSlots> moved(static_cast<TSlot*>(std::calloc(size, sizeof(TSlot))));
    if (!moved)
        throw std::bad_alloc();
    moved.swap(m_slots);
    const size_t oldSize = m_size;
    m_size = size;
    m_shift = 32 - Bits;
    // A slot's home comes from its tag alone, so moving needs no key: each slot moves to the
    // first free place at or after its new home.
    const size_t mask = m_size - 1;
    for (size_t s = 0; s < oldSize; ++s) {
        const TSlot& slot = moved[s];
        if (slot.GroupAfter == 0)
            continue;
        size_t i = home(slot.Tag);
        while (m_slots[i].GroupAfter != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}
