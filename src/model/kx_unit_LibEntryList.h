// kx_unit_LibEntryList.h: the entries of a folder, sorted by name, one entry per name
#pragma once
#include <QString>
#include <QStringView>
#include <algorithm>
#include <memory>
#include <vector>

class TLibFolderItem;

/// Owns the entries of one folder. Names compare with CompareText; a name that is already
/// present (by that comparison) is refused. A listed entry's Name must not change: rename it
/// by Extract, new Name, Add.
///
/// A folder may hold a million entries, so neither adding nor looking up is linear. The
/// entries sit in a vector that is sorted lazily: an append that comes in order keeps it
/// sorted; an out-of-order one only marks it unsorted, and the next access by position sorts
/// the unsorted tail and merges it in (O(n log n) once for a bulk of adds, not per add).
/// Duplicate tests and Find go through a hash index over case-folded names, an open-addressed
/// table of entry pointers. The index is made on the first lookup or out-of-order add: an
/// append in order cannot repeat a name, so a folder read from a library file in its saved
/// order never pays for it.
class TLibEntryList
{
public:
    TLibEntryList();
    TLibEntryList(const TLibEntryList&) = delete;
    TLibEntryList& operator=(const TLibEntryList&) = delete;
    ~TLibEntryList();

    int Count() const { return int(m_entries.size()); }
    /// Room for Count entries, for a caller that knows how many will come.
    void Reserve(int Count) { m_entries.reserve(size_t(std::max(Count, 0))); }
    /// The entry at Index in sorted order.
    TLibFolderItem* Items(int Index) const;
    /// Takes Entry and returns it, or returns nullptr and leaves Entry with the caller when
    /// an entry of that name is already present.
    TLibFolderItem* Add(std::unique_ptr<TLibFolderItem>&& Entry);
    TLibFolderItem* Find(QStringView Name) const;
    /// Sorted position of Entry, -1 when it is not in this list.
    int IndexOf(const TLibFolderItem* Entry) const;
    /// Removes Entry and gives it back to the caller; nullptr when it is not in this list.
    std::unique_ptr<TLibFolderItem> Extract(TLibFolderItem* Entry);
    /// Removes and destroys Entry.
    void Delete(TLibFolderItem* Entry);
    /// Destroys every entry.
    void Clear();

    /// Case-folded hash of a name, consistent with CompareText equality.
    static size_t NameHash(QStringView Name);

private:
    void ensureSorted() const;
    int sortedIndexOf(const TLibFolderItem* Entry) const;
    void ensureIndex() const;
    void rebuildIndex(size_t Capacity) const;
    /// The slot that holds Name, or the empty slot where it would go.
    size_t slotOf(QStringView Name) const;
    bool indexInsert(TLibFolderItem* Entry);
    void indexErase(const TLibFolderItem* Entry);

    mutable std::vector<std::unique_ptr<TLibFolderItem>> m_entries;
    mutable size_t m_sortedCount = 0; // invariant: m_entries[0, m_sortedCount) is sorted by name
    // Empty, or a power-of-two table holding exactly the entries (nullptr: a free slot),
    // probed linearly from the name's hash.
    mutable std::vector<TLibFolderItem*> m_index;
};
