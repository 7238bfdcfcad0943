// kx_unit_GroupTable.cpp: growing the group table
#include "search/kx_unit_GroupTable.h"
#include <algorithm>
#include <new>

namespace {

constexpr int kFirstSizeBits = 10;
// Slots moved at each look-up while the table grows. Growth starts with the old array three
// quarters full, so the new one reaches that mark only after as many adds as the old array
// has slots times three quarters; two moves per look-up would do, eight finish well before.
constexpr size_t kMovesPerLookUp = 8;

} // namespace

size_t TGroupTable::TArray::FreeSlotFor(quint32 Tag) const
{
    size_t i = Home(Tag);
    while (Slots[i].GroupAfter)
        i = Next(i);
    return i;
}

void TGroupTable::Clear()
{
    m_slots = {};
    m_moving = {};
    m_moved = 0;
    m_count = 0;
}

void TGroupTable::startGrowing()
{
    const int bits = m_slots.Size ? 32 - m_slots.Shift + 1 : kFirstSizeBits;
    TArray grown;
    grown.Size = size_t(1) << bits;
    grown.Shift = 32 - bits;
    // Zeroed pages from the system: nothing is written until a slot is used, so a big table
    // costs no pass over its memory up front.
    grown.Slots.reset(static_cast<TSlot*>(std::calloc(grown.Size, sizeof(TSlot))));
    if (!grown.Slots)
        throw std::bad_alloc();
    m_moving = std::move(m_slots);
    m_slots = std::move(grown);
    m_moved = 0;
    if (m_moving.Size)
        moveSome();
    else
        m_moving = {};
}

void TGroupTable::moveSome()
{
    // A slot's home comes from its tag alone, so moving needs no key.
    const size_t end = std::min(m_moving.Size, m_moved + kMovesPerLookUp);
    for (; m_moved < end; ++m_moved) {
        const TSlot& slot = m_moving.Slots[m_moved];
        if (slot.GroupAfter)
            m_slots.Slots[m_slots.FreeSlotFor(slot.Tag)] = slot;
    }
    if (m_moved == m_moving.Size)
        m_moving = {};
}
