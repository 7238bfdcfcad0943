// kx_unit_LibEntryList.h: the entries of a folder, sorted by name, one entry per name
#pragma once
#include <QString>
#include <QStringView>
#include <memory>
#include <unordered_set>
#include <vector>

class TLibFolderItem;

/// Owns the entries of one folder. Names compare with CompareText; a name that is already
/// present (by that comparison) is refused. A listed entry's Name must not change: rename it
/// by Extract, new Name, Add.
///
/// A folder may hold a million entries, so neither adding nor looking up is linear: a hash set
/// over case-folded names answers duplicate tests and Find in O(1), and the entries sit in a
/// vector that is sorted lazily. An append that comes in order keeps the vector sorted; an
/// out-of-order one only marks it unsorted, and the next access by position sorts the unsorted
/// tail and merges it in (O(n log n) once for a bulk of adds, not per add).
class TLibEntryList
{
public:
    TLibEntryList();
    TLibEntryList(const TLibEntryList&) = delete;
    TLibEntryList& operator=(const TLibEntryList&) = delete;
    ~TLibEntryList();

    int Count() const { return int(m_entries.size()); }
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
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(QStringView Name) const { return NameHash(Name); }
        size_t operator()(const TLibFolderItem* Entry) const;
    };
    struct Equal
    {
        using is_transparent = void;
        static QStringView nameOf(QStringView Name) { return Name; }
        static QStringView nameOf(const TLibFolderItem* Entry);
        template <typename A, typename B> bool operator()(const A& a, const B& b) const
        {
            return sameName(nameOf(a), nameOf(b));
        }
        static bool sameName(QStringView a, QStringView b);
    };
    void ensureSorted() const;
    int sortedIndexOf(const TLibFolderItem* Entry) const;

    mutable std::vector<std::unique_ptr<TLibFolderItem>> m_entries;
    mutable size_t m_sortedCount = 0; // invariant: m_entries[0, m_sortedCount) is sorted by name
    std::unordered_set<TLibFolderItem*, Hash, Equal> m_names; // invariant: exactly the entries
};
