// kx_gui_ResultOrder.cpp: the orders a search's result list is sorted in
#include "gui/search/kx_gui_ResultOrder.h"
#include "base/kx_unit_TextCompare.h"
#include "model/kx_unit_LibClasses.h"
#include "search/kx_unit_Search.h"
#include <QString>
#include <string>
#include <unordered_map>

namespace {

// The keys are copied out of the rows while the order is sorted in slices: between two
// slices an entry may be renamed, and the sort must see one key per row throughout. They are
// kept in display order, and the sort orders display positions: neighbouring rows have
// neighbouring keys, so sorting short runs reads memory in order.

template <typename T> class TValueKeys
{
public:
    explicit TValueKeys(std::function<T(size_t)> Value)
        : m_value(std::move(Value))
    {
    }
    void Reserve(size_t Count) { m_keys.reserve(Count); }
    void Add(int Row) { m_keys.push_back(m_value(size_t(Row))); }
    bool Less(int A, int B) const { return m_keys[size_t(A)] < m_keys[size_t(B)]; }

private:
    std::function<T(size_t)> m_value;
    std::vector<T> m_keys;
};

// The entries' names side by side in blocks of a few megabytes: millions of names cost a few
// hundred blocks, not one each; a comparison reads them from a few hundred megabytes at most,
// not from the whole library; and no block is ever copied to grow.
class TNameKeys
{
public:
    explicit TNameKeys(const std::vector<TSearchRow>& Rows)
        : m_rows(Rows)
    {
    }
    void Reserve(size_t Count) { m_names.reserve(Count); }
    void Add(int Row)
    {
        const QStringView name = m_rows[size_t(Row)].Entry->Name();
        const size_t length = size_t(name.size());
        if (length > m_room) {
            m_room = std::max(length, kBlockUnits);
            m_blocks.push_back(std::make_unique<char16_t[]>(m_room));
            m_next = m_blocks.back().get();
        }
        std::copy_n(name.utf16(), length, m_next);
        m_names.emplace_back(m_next, length);
        m_next += length;
        m_room -= length;
    }
    std::u16string_view Name(int Key) const { return m_names[size_t(Key)]; }
    // Code unit by code unit, as QString orders texts.
    bool Less(int A, int B) const { return Name(A) < Name(B); }

private:
    static constexpr size_t kBlockUnits = size_t(1) << 20;
    const std::vector<TSearchRow>& m_rows;
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    char16_t* m_next = nullptr; // the free part of the last block
    size_t m_room = 0;
    std::vector<std::u16string_view> m_names; // per key
};

class TArrangementKeys
{
public:
    explicit TArrangementKeys(const std::vector<TSearchRow>& Rows)
        : m_rows(Rows)
        , m_names(Rows)
    {
    }
    void Reserve(size_t Count)
    {
        m_names.Reserve(Count);
        m_groups.reserve(Count);
        m_folderOf.reserve(Count);
    }
    void Add(int Row)
    {
        m_names.Add(Row);
        m_groups.push_back(m_rows[size_t(Row)].Group);
        m_folderOf.push_back(folderIndex(m_rows[size_t(Row)].Entry->Parent));
    }
    qint32 Group(int Key) const { return m_groups[size_t(Key)]; }
    bool Less(int A, int B) const
    {
        if (const int c = CompareText(m_names.Name(A), m_names.Name(B)))
            return c < 0;
        if (m_groups[size_t(A)] != m_groups[size_t(B)])
            return m_groups[size_t(A)] < m_groups[size_t(B)];
        const TFolderKeys& x = m_folders[size_t(m_folderOf[size_t(A)])];
        const TFolderKeys& y = m_folders[size_t(m_folderOf[size_t(B)])];
        if (const int c = CompareText(x.VolumeName, y.VolumeName))
            return c < 0;
        return CompareText(x.Path, y.Path) < 0;
    }

private:
    // Millions of duplicates share a few thousand folders: each folder's keys are made once,
    // and the rows of one folder mostly follow each other.
    struct TFolderKeys
    {
        QString VolumeName;
        QString Path;
    };
    qint32 folderIndex(const TLibFolder* Folder)
    {
        if (m_lastIndex >= 0 && Folder == m_lastFolder)
            return m_lastIndex;
        auto [known, isNew] = m_indexOf.try_emplace(Folder, qint32(m_folders.size()));
        if (isNew) {
            const TLibFolder* volume = RootFolder(Folder);
            m_folders.push_back({ volume ? volume->Name : QString(), LibraryPath(Folder) });
        }
        m_lastFolder = Folder;
        m_lastIndex = known->second;
        return m_lastIndex;
    }

    const std::vector<TSearchRow>& m_rows;
    TNameKeys m_names;
    std::vector<qint32> m_groups;
    std::vector<qint32> m_folderOf;
    std::vector<TFolderKeys> m_folders;
    std::unordered_map<const TLibFolder*, qint32> m_indexOf;
    const TLibFolder* m_lastFolder = nullptr;
    qint32 m_lastIndex = -1;
};

// Sorts the positions of the display order Rows, then puts the rows in their places.
template <typename Keys> class TKeyedOrder final : public TListOrder
{
public:
    TKeyedOrder(TDisplayOrder Rows, Keys SortKeys, bool Descending, const std::vector<TSearchRow>* ShadeBy)
        : TListOrder(Rows.Count)
        , m_rows(std::move(Rows))
        , m_keys(std::move(SortKeys))
        , m_descending(Descending)
        , m_shadeBy(ShadeBy)
    {
        m_keys.Reserve(m_rows.Count);
        if (m_shadeBy && !kKeysHoldGroups)
            m_groups.reserve(m_rows.Count);
    }

private:
    // Keys that hold the rows' groups already lend them to the shading.
    static constexpr bool kKeysHoldGroups = requires(const Keys& k) { k.Group(0); };

    qint32 groupAt(int Position) const
    {
        if constexpr (kKeysHoldGroups)
            return m_keys.Group(Position);
        else
            return m_groups[size_t(Position)];
    }
    void gather(size_t From, size_t To) override
    {
        for (size_t p = From; p < To; ++p) {
            const int row = m_rows.Row(p);
            m_keys.Add(row);
            if (m_shadeBy && !kKeysHoldGroups)
                m_groups.push_back((*m_shadeBy)[size_t(row)].Group);
        }
    }
    bool less(int A, int B) const override { return m_descending ? m_keys.Less(B, A) : m_keys.Less(A, B); }
    void visitSorted(size_t From, size_t To) override
    {
        std::vector<int>& order = Order();
        if (m_shadeBy)
            Bands.reserve(order.size());
        for (size_t p = From; p < To; ++p) {
            const int position = order[p];
            order[p] = m_rows.Row(size_t(position));
            if (!m_shadeBy)
                continue;
            const qint32 group = groupAt(position);
            if (p > 0 && group != m_lastGroup)
                m_shade = !m_shade;
            m_lastGroup = group;
            Bands.push_back(m_shade);
        }
    }

    TDisplayOrder m_rows; // the display order sorted
    Keys m_keys; // per position in it
    bool m_descending;
    const std::vector<TSearchRow>* m_shadeBy; // not owned
    std::vector<qint32> m_groups; // per position, unless the keys hold them
    qint32 m_lastGroup = -1;
    bool m_shade = false;
};

template <typename Keys>
std::unique_ptr<TListOrder> makeOrder(
    TDisplayOrder Rows, Keys SortKeys, bool Descending, const std::vector<TSearchRow>* ShadeBy)
{
    return std::make_unique<TKeyedOrder<Keys>>(std::move(Rows), std::move(SortKeys), Descending, ShadeBy);
}

} // namespace

template <typename T>
std::unique_ptr<TListOrder> OrderByValue(
    TDisplayOrder Order, std::function<T(size_t Row)> Value, bool Descending, const std::vector<TSearchRow>* ShadeBy)
{
    return makeOrder(std::move(Order), TValueKeys<T>(std::move(Value)), Descending, ShadeBy);
}

template std::unique_ptr<TListOrder> OrderByValue<qint64>(
    TDisplayOrder, std::function<qint64(size_t)>, bool, const std::vector<TSearchRow>*);
template std::unique_ptr<TListOrder> OrderByValue<double>(
    TDisplayOrder, std::function<double(size_t)>, bool, const std::vector<TSearchRow>*);
template std::unique_ptr<TListOrder> OrderByValue<QString>(
    TDisplayOrder, std::function<QString(size_t)>, bool, const std::vector<TSearchRow>*);

std::unique_ptr<TListOrder> OrderByName(
    TDisplayOrder Order, const std::vector<TSearchRow>& Rows, bool Descending, const std::vector<TSearchRow>* ShadeBy)
{
    return makeOrder(std::move(Order), TNameKeys(Rows), Descending, ShadeBy);
}

std::unique_ptr<TListOrder> DuplicateArrangement(TDisplayOrder Order, const std::vector<TSearchRow>& Rows)
{
    return makeOrder(std::move(Order), TArrangementKeys(Rows), false, &Rows);
}
