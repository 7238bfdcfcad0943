// kx_unit_GroupTable.h: a hash table from keys to group numbers that stores no keys
#pragma once
#include <QtGlobal>
#include <cstdlib>
#include <memory>

/// Maps keys to group numbers for a caller that keeps one example of each group's key itself
/// (the duplicate search compares with the group's first entry). A slot is eight bytes: part
/// of the key's hash and the group; no heap block per key, so ten million keys stay within
/// the cache and page budget of one array. Open addressing, linear probing, grown by doubling.
///
/// Growing moves the slots a few at a time, at each later look-up, so that no single look-up
/// rehashes millions of keys: the caller runs in the window's thread between its events.
class TGroupTable
{
public:
    /// The group of the key whose hash is Hash: the first stored group with this hash for
    /// which SameKey(group) holds; otherwise NewGroup (>= 0), which is stored for the key.
    template <typename SameKey> qint32 FindOrAdd(quint64 Hash, qint32 NewGroup, const SameKey& Same);
    /// Starts fetching the slot where a look-up of Hash begins, so that its cache miss
    /// overlaps other work.
    void Prefetch(quint64 Hash) const
    {
        if (m_slots.Size)
            __builtin_prefetch(&m_slots.Slots[m_slots.Home(quint32(Hash >> 32))]);
    }
    /// Forgets every key and frees the table.
    void Clear();
    size_t Count() const { return m_count; }

private:
    struct TSlot
    {
        quint32 Tag; // the hash's upper half; its top bits are the slot's home
        quint32 GroupAfter; // the group plus one; 0: free, so that fresh zero pages are free slots
    };
    struct TFree
    {
        void operator()(TSlot* Slots) const { std::free(Slots); }
    };
    struct TArray
    {
        std::unique_ptr<TSlot[], TFree> Slots;
        size_t Size = 0; // a power of two
        int Shift = 32; // 32 - log2 of the size

        size_t Home(quint32 Tag) const { return size_t(Tag) >> Shift; }
        size_t Next(size_t I) const { return (I + 1) & (Size - 1); }
        /// The first free slot at or after Tag's home.
        size_t FreeSlotFor(quint32 Tag) const;
    };
    void startGrowing();
    void moveSome();
    template <typename SameKey> qint32 findInMoving(quint32 Tag, const SameKey& Same) const;

    TArray m_slots; // at most three quarters in use, counting the slots still to move in
    TArray m_moving; // the array before the last growth, while its slots move over
    size_t m_moved = 0; // slots of m_moving before this one are in m_slots already
    size_t m_count = 0;
};

template <typename SameKey> qint32 TGroupTable::findInMoving(quint32 Tag, const SameKey& Same) const
{
    // The old array is not written while its slots move, so its probe chains stay whole. A
    // key moved already was looked for in the new array first and is not met here.
    for (size_t i = m_moving.Home(Tag);; i = m_moving.Next(i)) {
        const TSlot& slot = m_moving.Slots[i];
        if (!slot.GroupAfter)
            return -1;
        if (slot.Tag == Tag && Same(qint32(slot.GroupAfter - 1)))
            return qint32(slot.GroupAfter - 1);
    }
}

template <typename SameKey> qint32 TGroupTable::FindOrAdd(quint64 Hash, qint32 NewGroup, const SameKey& Same)
{
    if (m_moving.Size)
        moveSome();
    else if ((m_count + 1) * 4 > m_slots.Size * 3)
        startGrowing();
    const quint32 tag = quint32(Hash >> 32);
    size_t i = m_slots.Home(tag);
    for (;; i = m_slots.Next(i)) {
        const TSlot& slot = m_slots.Slots[i];
        if (!slot.GroupAfter)
            break;
        if (slot.Tag == tag && Same(qint32(slot.GroupAfter - 1)))
            return qint32(slot.GroupAfter - 1);
    }
    if (m_moving.Size) {
        if (const qint32 group = findInMoving(tag, Same); group >= 0)
            return group;
    }
    m_slots.Slots[i] = { tag, quint32(NewGroup) + 1 };
    ++m_count;
    return NewGroup;
}
