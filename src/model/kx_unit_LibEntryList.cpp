// kx_unit_LibEntryList.cpp: the entries of a folder, sorted by name, one entry per name
#include "model/kx_unit_LibEntryList.h"
#include "base/kx_unit_TextCompare.h"
#include "model/kx_unit_LibClasses.h"
#include <algorithm>

namespace {

bool nameLess(const std::unique_ptr<TLibFolderItem>& a, const std::unique_ptr<TLibFolderItem>& b)
{
    return CompareText(a->Name, b->Name) < 0;
}

// Folds code point by code point as CompareText does (a surrogate pair is one code point), so
// names that compare equal hash equal and folded names sort in CompareText order.
template <typename Sink> void forEachFolded(QStringView Name, Sink&& Take)
{
    const qsizetype n = Name.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = Name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && Name[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), Name[++i].unicode());
        Take(QChar::toCaseFolded(c));
    }
}

QString foldedName(QStringView Name)
{
    QString folded;
    folded.reserve(Name.size());
    forEachFolded(Name, [&folded](char32_t c) {
        if (QChar::requiresSurrogates(c)) {
            folded.append(QChar(QChar::highSurrogate(c)));
            folded.append(QChar(QChar::lowSurrogate(c)));
        } else {
            folded.append(QChar(char16_t(c)));
        }
    });
    return folded;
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

size_t TLibEntryList::Hash::operator()(const TLibFolderItem* Entry) const
{
    return NameHash(Entry->Name);
}

QStringView TLibEntryList::Equal::nameOf(const TLibFolderItem* Entry)
{
    return Entry->Name;
}

bool TLibEntryList::Equal::sameName(QStringView a, QStringView b)
{
    return SameText(a, b);
}

// The case-insensitive comparison costs ten times a plain one, so the new entries are sorted
// by their folded names (same order, compared as plain text) and then merged into the sorted
// part, which takes only a linear number of real comparisons.
void TLibEntryList::ensureSorted() const
{
    const size_t count = m_entries.size();
    if (m_sortedCount == count)
        return;
    struct Keyed
    {
        QString Key;
        std::unique_ptr<TLibFolderItem> Entry;
    };
    std::vector<Keyed> tail;
    tail.reserve(count - m_sortedCount);
    for (size_t i = m_sortedCount; i < count; ++i)
        tail.push_back({ foldedName(m_entries[i]->Name), std::move(m_entries[i]) });
    std::sort(tail.begin(), tail.end(), [](const Keyed& a, const Keyed& b) { return a.Key < b.Key; });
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
    if (!Entry || !m_names.insert(Entry.get()).second)
        return nullptr;
    const bool inOrder = m_sortedCount == m_entries.size()
        && (m_entries.empty() || CompareText(m_entries.back()->Name, Entry->Name) < 0);
    m_entries.push_back(std::move(Entry));
    if (inOrder)
        ++m_sortedCount;
    return m_entries.back().get();
}

TLibFolderItem* TLibEntryList::Find(QStringView Name) const
{
    const auto it = m_names.find(Name);
    return it == m_names.end() ? nullptr : *it;
}

int TLibEntryList::sortedIndexOf(const TLibFolderItem* Entry) const
{
    ensureSorted();
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), Entry,
        [](const std::unique_ptr<TLibFolderItem>& e, const TLibFolderItem* key) {
            return CompareText(e->Name, key->Name) < 0;
        });
    return it != m_entries.end() && it->get() == Entry ? int(it - m_entries.begin()) : -1;
}

int TLibEntryList::IndexOf(const TLibFolderItem* Entry) const
{
    if (!Entry || Find(Entry->Name) != Entry)
        return -1;
    return sortedIndexOf(Entry);
}

std::unique_ptr<TLibFolderItem> TLibEntryList::Extract(TLibFolderItem* Entry)
{
    const int index = IndexOf(Entry);
    if (index < 0)
        return nullptr;
    m_names.erase(Entry);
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
    m_names.clear();
    std::vector<std::unique_ptr<TLibFolderItem>> entries;
    entries.swap(m_entries);
    m_sortedCount = 0;
    entries.clear();
}
