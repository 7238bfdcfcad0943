// kx_unit_LibEntryList.cpp: the entries of a folder, sorted by name, one entry per name
#include "model/kx_unit_LibEntryList.h"
#include "base/kx_unit_TextCompare.h"
#include "model/kx_unit_LibClasses.h"
#include <algorithm>
#include <string>

namespace {

bool nameLess(const std::unique_ptr<TLibFolderItem>& a, const std::unique_ptr<TLibFolderItem>& b)
{
    return CompareText(a->Name(), b->Name()) < 0;
}

// Folds code point by code point as CompareText does (a surrogate pair is one code point), so
// names that compare equal hash equal and folded names sort in CompareText order.
template <typename Sink> void forEachFolded(QStringView Name, Sink&& Take)
{
    const qsizetype n = Name.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = Name[i].unicode();
        // Most names are ASCII, whose folding is plain lower case: no table look-up.
        if (c < 0x80) {
            Take(FoldAscii(char16_t(c)));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && Name[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), Name[++i].unicode());
        Take(QChar::toCaseFolded(c));
    }
}

// Appends the folded Name to Folded.
void appendFolded(std::u16string& Folded, QStringView Name)
{
    forEachFolded(Name, [&Folded](char32_t c) {
        if (QChar::requiresSurrogates(c)) {
            Folded.push_back(QChar::highSurrogate(c));
            Folded.push_back(QChar::lowSurrogate(c));
        } else {
            Folded.push_back(char16_t(c));
        }
    });
}

} // namespace

TLibEntryList::TLibEntryList() = default;

TLibEntryList::~TLibEntryList()
{
    Clear();
}

size_t TLibEntryList::NameHash(QStringView Name)
{
    quint64 h = 14695981039346656037ULL;
    forEachFolded(Name, [&h](char32_t c) { h = (h ^ c) * 1099511628211ULL; });
    return size_t(h ^ (h >> 29));
}

// The case-insensitive comparison costs ten times a plain one, so the new entries are sorted
// by their folded names (same order, compared as plain text) and then merged into the sorted
// part, which takes only a linear number of real comparisons.
void TLibEntryList::ensureSorted() const
{
    const size_t count = m_entries.size();
    if (m_sortedCount == count)
        return;
    // The folded names side by side in one buffer: no block per name, and keys that sort
    // close together in memory.
    struct Keyed
    {
        size_t From;
        size_t Length;
        std::unique_ptr<TLibFolderItem> Entry;
    };
    std::u16string folded;
    std::vector<Keyed> tail;
    tail.reserve(count - m_sortedCount);
    for (size_t i = m_sortedCount; i < count; ++i) {
        const size_t from = folded.size();
        appendFolded(folded, m_entries[i]->Name());
        tail.push_back({ from, folded.size() - from, std::move(m_entries[i]) });
    }
    const auto keyOf = [&folded](const Keyed& k) { return QStringView(folded.data() + k.From, qsizetype(k.Length)); };
    std::sort(tail.begin(), tail.end(), [&](const Keyed& a, const Keyed& b) { return keyOf(a) < keyOf(b); });
    for (size_t i = 0; i < tail.size(); ++i)
        m_entries[m_sortedCount + i] = std::move(tail[i].Entry);
    const auto middle = m_entries.begin() + qsizetype(m_sortedCount);
    std::inplace_merge(m_entries.begin(), middle, m_entries.end(), nameLess);
    m_sortedCount = count;
}

TLibFolderItem* TLibEntryList::Items(int Index) const
{
    ensureSorted();
    return m_entries[size_t(Index)].get();
}

TLibFolderItem* TLibEntryList::Add(std::unique_ptr<TLibFolderItem>&& Entry)
{
    if (!Entry)
        return nullptr;
    const bool inOrder = m_sortedCount == m_entries.size()
        && (m_entries.empty() || CompareText(m_entries.back()->Name(), Entry->Name()) < 0);
    if (!inOrder)
        ensureIndex();
    if (!m_index.empty() && !indexInsert(Entry.get()))
        return nullptr;
    m_entries.push_back(std::move(Entry));
    if (inOrder)
        ++m_sortedCount;
    return m_entries.back().get();
}

TLibFolderItem* TLibEntryList::Find(QStringView Name) const
{
    if (m_entries.empty())
        return nullptr;
    ensureIndex();
    return m_index[slotOf(Name)];
}

// At most seven tenths full, so a probe stays short.
void TLibEntryList::ensureIndex() const
{
    if (!m_index.empty())
        return;
    size_t capacity = 16;
    while (capacity * 7 < m_entries.size() * 10 + 10)
        capacity *= 2;
    rebuildIndex(capacity);
}

void TLibEntryList::rebuildIndex(size_t Capacity) const
{
    m_index.assign(Capacity, nullptr);
    for (const auto& entry : m_entries)
        m_index[slotOf(entry->Name())] = entry.get();
}

size_t TLibEntryList::slotOf(QStringView Name) const
{
    const size_t mask = m_index.size() - 1;
    size_t slot = NameHash(Name) & mask;
    while (m_index[slot] && !SameText(m_index[slot]->Name(), Name))
        slot = (slot + 1) & mask;
    return slot;
}

bool TLibEntryList::indexInsert(TLibFolderItem* Entry)
{
    if ((m_entries.size() + 1) * 10 > m_index.size() * 7)
        rebuildIndex(m_index.size() * 2);
    const size_t slot = slotOf(Entry->Name());
    if (m_index[slot])
        return false;
    m_index[slot] = Entry;
    return true;
}

// Deletion without markers: the entries after the freed slot in its probe run move back
// when their home slot lies at or before it, so every later lookup still finds them.
void TLibEntryList::indexErase(const TLibFolderItem* Entry)
{
    if (m_index.empty())
        return;
    const size_t mask = m_index.size() - 1;
    size_t hole = slotOf(Entry->Name());
    if (m_index[hole] != Entry)
        return;
    for (size_t next = (hole + 1) & mask; m_index[next]; next = (next + 1) & mask) {
        const size_t home = NameHash(m_index[next]->Name()) & mask;
        const bool movable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
        if (movable) {
            m_index[hole] = m_index[next];
            hole = next;
        }
    }
    m_index[hole] = nullptr;
}

int TLibEntryList::sortedIndexOf(const TLibFolderItem* Entry) const
{
    ensureSorted();
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), Entry,
        [](const std::unique_ptr<TLibFolderItem>& e, const TLibFolderItem* key) {
            return CompareText(e->Name(), key->Name()) < 0;
        });
    return it != m_entries.end() && it->get() == Entry ? int(it - m_entries.begin()) : -1;
}

int TLibEntryList::IndexOf(const TLibFolderItem* Entry) const
{
    if (!Entry || Find(Entry->Name()) != Entry)
        return -1;
    return sortedIndexOf(Entry);
}

std::unique_ptr<TLibFolderItem> TLibEntryList::Extract(TLibFolderItem* Entry)
{
    const int index = IndexOf(Entry);
    if (index < 0)
        return nullptr;
    indexErase(Entry);
    std::unique_ptr<TLibFolderItem> owned = std::move(m_entries[size_t(index)]);
    m_entries.erase(m_entries.begin() + index);
    m_sortedCount = m_entries.size();
    return owned;
}

void TLibEntryList::Delete(TLibFolderItem* Entry)
{
    // Destroyed only once it is out of the list; it still knows its folder, so its size is
    // taken off the folder totals.
    Extract(Entry).reset();
}

void TLibEntryList::Clear()
{
    m_index.clear();
    m_index.shrink_to_fit();
    std::vector<std::unique_ptr<TLibFolderItem>> entries;
    entries.swap(m_entries);
    m_sortedCount = 0;
    entries.clear();
}
