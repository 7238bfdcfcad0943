// kx_unit_GroupTable.h: a hash table from keys to group numbers that stores no keys
#pragma once
#include <QtGlobal>
#include <vector>

/// Maps keys to group numbers for a caller that keeps one example of each group's key itself
/// (the duplicate search compares with the group's first entry). A slot is eight bytes: part
/// of the key's hash and the group; no heap block per key, so ten million keys stay within
/// the cache and page budget of one array. Open addressing, linear probing, grown by doubling.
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
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[home(quint32(Hash >> 32))]);
    }
    /// Forgets every key and frees the table.
    void Clear();
    size_t Count() const { return m_count; }

private:
    struct TSlot
    {
        quint32 Tag; // the hash's upper half; its top bits are the slot's home
        qint32 Group; // -1: free
    };
    size_t home(quint32 Tag) const { return size_t(Tag) >> m_shift; }
    void grow();

    std::vector<TSlot> m_slots; // a power of two, at most three quarters in use
    int m_shift = 32; // 32 - log2 of the size
    size_t m_count = 0;
};

template <typename SameKey> qint32 TGroupTable::FindOrAdd(quint64 Hash, qint32 NewGroup, const SameKey& Same)
{
    if ((m_count + 1) * 4 > m_slots.size() * 3)
        grow();
    const quint32 tag = quint32(Hash >> 32);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = home(tag);; i = (i + 1) & mask) {
        TSlot& slot = m_slots[i];
        if (slot.Group < 0) {
            slot = { tag, NewGroup };
            ++m_count;
            return NewGroup;
        }
        if (slot.Tag == tag && Same(slot.Group))
            return slot.Group;
    }
}
