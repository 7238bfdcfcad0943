// kx_unit_Search.cpp: the library and collections search, duplicates and replacement
#include "search/kx_unit_Search.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Progress.h"
#include "base/kx_unit_SizeArith.h"
#include "base/kx_unit_TextCompare.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibEntryList.h"
#include "platform/kx_unit_Ask.h"
#include <algorithm>

namespace {

// The clock is read only every so many entries: reading it for each of a million entries
// would cost more than the name test itself.
constexpr int kEntriesPerClockCheck = 64;
constexpr qint64 kProgressIntervalMs = 30;

// Clearing keeps a vector's memory; lists of millions of rows give theirs back.
template <typename T> void release(std::vector<T>& List)
{
    std::vector<T>().swap(List);
}

} // namespace

TLibFolder* TSearchRow::Volume() const
{
    return Entry ? RootFolder(Entry->Parent) : nullptr;
}

qint32 TSearchResults::GroupNumber(const TSearchRow& Row) const
{
    return Row.Group >= 0 && size_t(Row.Group) < GroupNumbers.size() ? GroupNumbers[size_t(Row.Group)] : 0;
}

void TSearchResults::Clear()
{
    ClearRows();
    release(DupRows);
    release(ColRows);
    release(GroupNumbers);
    GroupCount = 0;
    Counters = {};
    DupCountsShown = 0;
    WithoutChecksum = 0;
    MalformedChecksums = 0;
}

void TSearchResults::ClearRows()
{
    release(Rows);
    release(FoundTexts);
}

const QString& TSearchResults::FoundCategory(size_t Row) const
{
    return Row < FoundTexts.size() ? FoundTexts[Row].Category : Rows[Row].Entry->Category();
}

const QString& TSearchResults::FoundComments(size_t Row) const
{
    return Row < FoundTexts.size() ? FoundTexts[Row].Comments : Rows[Row].Entry->Comments();
}

quint64 TSearch::duplicateHash(const TDupKey& Key)
{
    quint64 h = Key.Name.isEmpty() ? 0 : TLibEntryList::NameHash(Key.Name);
    h ^= Key.Sum.High * 0x9E3779B97F4A7C15ull ^ Key.Sum.Low ^ quint64(Key.Size) << 1;
    // The table takes its slots from the top bits: spread every input bit over them.
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

bool TSearch::sameDuplicateKey(const TDupKey& a, const TDupKey& b)
{
    return a.Size == b.Size && a.Sum == b.Sum && SameText(a.Name, b.Name);
}

TChecksumState TSearch::duplicateKey(const TLibFolderItem& Entry, TDupKey& Key) const
{
    switch (Criteria.DuplicateKind) {
    case TDuplicateKind::Name:
        Key.Name = Entry.Name();
        return TChecksumState::Present;
    case TDuplicateKind::NameAndSize:
        Key.Name = Entry.Name();
        Key.Size = Entry.Size;
        return TChecksumState::Present;
    case TDuplicateKind::Content:
        break;
    }
    const TEntryChecksum sum = IsContentEntry(Entry) ? ReadEntryChecksum(Entry) : TEntryChecksum {};
    Key.Size = Entry.Size;
    Key.Sum = sum.Value;
    return sum.State;
}

TSearch::TSearch(TLibObj& Library, TProgress& Action)
    : m_library(Library)
    , m_action(Action)
{
}

TSearch::~TSearch()
{
    unwatch();
}

const TSearchCounters& TSearch::ReportedCounters() const
{
    return Results.Counters[Criteria.Duplicates && Kind != TSearchKind::Collections ? 1 : 0];
}

bool TSearch::Run()
{
    if (m_running)
        return false;
    Results.Clear();
    m_groupOfKey.Clear();
    if (ConfirmReplace && (Criteria.ReplaceCategory || Criteria.ReplaceComments)
        && !Confirm(GetText(QStringLiteral("confFindReplace"))))
        return false;

    watch(m_library);
    m_running = true;
    m_libraryChanged = false;
    m_replaced = false;
    m_countsFinished = false;
    m_untilClockCheck = 0;
    m_progressClock.invalidate();
    // The channel's flag also disables the commands that change the library and a second search.
    m_action.SetStopped(false);
    struct TEnd
    {
        TSearch* Search;
        ~TEnd() { Search->endRun(); }
    } end { this };

    if (Kind == TSearchKind::Collections) {
        searchCollections(m_library);
    } else {
        searchVolumes(m_library);
        if (Criteria.Duplicates) {
            finishDuplicateCounts(true);
            // The pass shows its own status at once.
            m_untilClockCheck = 0;
            m_progressClock.invalidate();
            showDuplicateCounts();
        }
    }
    return true;
}

void TSearch::endRun()
{
    if (!m_countsFinished)
        finishDuplicateCounts(false);
    m_groupOfKey.Clear(); // the groups are final: only a search adds to them
    if (m_replaced)
        m_library.Modified = true;
    m_running = false;
    if (m_libraryChanged) {
        m_libraryChanged = false;
        libraryChanging();
    }
    m_action.SetStopped(true);
}

void TSearch::checkStopped() const
{
    if (m_action.IsStopped() || m_libraryChanged)
        throw EKavorex(GetText(QStringLiteral("infoCancel")));
}

bool TSearch::progressDue()
{
    if (!Progress || --m_untilClockCheck > 0)
        return false;
    m_untilClockCheck = kEntriesPerClockCheck;
    if (m_progressClock.isValid() && m_progressClock.elapsed() < kProgressIntervalMs)
        return false;
    m_progressClock.start();
    return true;
}

void TSearch::showProgress(const QString& Key, const QString& Text)
{
    Progress->ShowSearchStatus(FormatText(GetText(Key), { Text }));
    Progress->ProcessEvents();
    // Events may have run a command that changed the library: nothing read before may be used.
    if (m_libraryChanged)
        checkStopped();
}

void TSearch::forEachNode(TLibTree* Tree, const std::function<void(TLibNode*)>& Visit) const
{
    if (!Tree)
        return;
    if (Criteria.SelectedOnly) {
        for (TLibNode* node : SelectedNodes)
            if (node && node->Owner() == Tree)
                Visit(node);
        return;
    }
    // By index: the list stays put because a change of the tree cancels the search first.
    const std::vector<TLibNode*>& nodes = Tree->Items();
    for (size_t i = 0; i < nodes.size(); ++i)
        Visit(nodes[i]);
}

size_t TSearch::entriesToVisit(TLibTree* Tree) const
{
    size_t count = 0;
    forEachNode(Tree, [&count](TLibNode* Node) {
        if (const TLibFolder* folder = Node->Folder())
            count += size_t(folder->Count());
    });
    return count;
}

void TSearch::searchVolumes(TLibObj& Library)
{
    // Room for a row per entry visited, taken at once: pages never written cost no memory,
    // and the lists are never copied while they grow (twice the memory, for a moment).
    const size_t most = entriesToVisit(Library.Tree);
    Results.Rows.reserve(most);
    if (Criteria.Duplicates)
        Results.DupRows.reserve(most);
    const TEntryMatcher matcher(Criteria, Kind == TSearchKind::Anywhere);
    const auto visit = [&](TLibNode* Node) {
        TLibFolder* folder = Node->Folder();
        if (!folder)
            return;
        TLibFolder* volume = RootFolder(folder);
        TPreparedKey ahead;
        for (int i = 0; i < folder->Count(); ++i) {
            TLibFolderItem* entry = folder->Items(i);
            checkStopped();
            const bool found = matcher.Matches(entry, volume);
            if (progressDue())
                showProgress(QStringLiteral("msgsFindSearching"), EntryLibraryPath(entry));
            if (found) {
                addResultRow(false, volume, entry);
                if (Criteria.Duplicates) {
                    const TPreparedKey key = ahead.Entry == entry ? ahead : prepareKey(*entry);
                    // The key table is far bigger than the cache: the next entry's slot is
                    // fetched while this one is looked up.
                    if (i + 1 < folder->Count())
                        ahead = prepareKey(*folder->Items(i + 1));
                    lookUpDuplicates(key);
                }
            }
        }
    };
    forEachNode(Library.Tree, visit);
}

void TSearch::searchCollections(TLibObj& Library)
{
    const TColMatcher matcher(Criteria);
    const auto visit = [&](TLibNode* Node) {
        if (matcher.Matches(Node))
            addCollectionRow(Node);
        if (progressDue())
            showProgress(QStringLiteral("msgsFindSearching"), Node->Text());
        checkStopped();
    };
    forEachNode(Library.ColTree, visit);
}

void TSearch::addResultRow(bool Dup, TLibFolder* Volume, TLibFolderItem* Entry, qint32 Group)
{
    std::vector<TSearchRow>& rows = Dup ? Results.DupRows : Results.Rows;
    rows.push_back({ Entry, 1, Group });
    // Rows show the texts from before this search replaced them; the duplicates list shows
    // them as they are, as its rows come when the entry's own row has been replaced already.
    if (!Dup && (Criteria.ReplaceCategory || Criteria.ReplaceComments))
        Results.FoundTexts.push_back({ Entry->Category(), Entry->Comments() });

    TSearchCounters& c = Results.Counters[Dup ? 1 : 0];
    if (c.LastVolume != Volume) {
        c.LastVolume = Volume;
        if (Volume && !c.SeenVolumes.contains(Volume)) {
            c.SeenVolumes.insert(Volume);
            ++c.Volumes;
        }
    }
    if (Entry->IsFolder)
        ++c.Folders;
    else
        ++c.Files;
    AddToSize(c.Size, Entry->Size);

    if (Criteria.ReplaceCategory) {
        Entry->SetCategory(Criteria.NewCategory);
        m_replaced = true;
    }
    if (Criteria.ReplaceComments) {
        Entry->SetComments(Criteria.NewComments);
        m_replaced = true;
    }

    TLibNode* linked = Entry->CollectionNode();
    if (!linked && Volume)
        linked = Volume->CollectionNode();
    if (linked)
        addCollectionRow(linked);
}

void TSearch::addCollectionRow(TLibNode* Node)
{
    Results.ColRows.push_back(Node);
    ++Results.Counters[0].Collections;
    ++Results.Counters[1].Collections;
}

TSearch::TPreparedKey TSearch::prepareKey(const TLibFolderItem& Entry) const
{
    TPreparedKey prepared;
    prepared.Entry = &Entry;
    prepared.State = duplicateKey(Entry, prepared.Key);
    if (prepared.State == TChecksumState::Present) {
        prepared.Hash = duplicateHash(prepared.Key);
        m_groupOfKey.Prefetch(prepared.Hash);
    }
    return prepared;
}

void TSearch::lookUpDuplicates(const TPreparedKey& Key)
{
    // A hashed look-up of the key among the entries found: the second entry of a key brings
    // the first one and itself into the duplicates, every later one only itself.
    const qint32 row = qint32(Results.Rows.size() - 1);
    TSearchRow& found = Results.Rows.back();
    if (Key.State != TChecksumState::Present) {
        ++Results.WithoutChecksum;
        if (Key.State == TChecksumState::Malformed)
            ++Results.MalformedChecksums;
        return;
    }
    const auto sameAsFirst = [&](qint32 Group) {
        TDupKey first;
        duplicateKey(*Results.Rows[size_t(Group)].Entry, first);
        return sameDuplicateKey(first, Key.Key);
    };
    found.Group = m_groupOfKey.FindOrAdd(Key.Hash, row, sameAsFirst);
    if (found.Group == row)
        return;
    TSearchRow& first = Results.Rows[size_t(found.Group)];
    if (++first.DuplicateCount == 2)
        addResultRow(true, first.Volume(), first.Entry, first.Group);
    addResultRow(true, found.Volume(), found.Entry, found.Group);
}

void TSearch::finishDuplicateCounts(bool ShowProgress)
{
    // Rows of a group take the count its first row kept. Reading the first rows of millions
    // of groups takes a while, too long for the window to wait.
    const std::vector<TSearchRow>& rows = Results.Rows;
    numberGroups();
    for (std::vector<TSearchRow>* list : { &Results.Rows, &Results.DupRows }) {
        for (TSearchRow& r : *list) {
            if (r.Group >= 0 && size_t(r.Group) < rows.size())
                r.DuplicateCount = rows[size_t(r.Group)].DuplicateCount;
            if (ShowProgress && progressDue()) {
                showUpdating(r);
                checkStopped(); // events ran: the library may have changed
            }
        }
    }
    m_countsFinished = true;
}

void TSearch::numberGroups()
{
    // A group's first entry is the only row whose Group is its own index, and only groups of
    // two or more are duplicates.
    std::vector<qint32>& numbers = Results.GroupNumbers;
    numbers.assign(Results.Rows.size(), 0);
    Results.GroupCount = 0;
    for (size_t i = 0; i < Results.Rows.size(); ++i) {
        const TSearchRow& row = Results.Rows[i];
        if (row.Group == qint32(i) && row.DuplicateCount > 1)
            numbers[i] = ++Results.GroupCount;
    }
}

void TSearch::showUpdating(const TSearchRow& Row)
{
    const TLibFolder* volume = Row.Volume();
    showProgress(QStringLiteral("msgsUpdating"), volume ? volume->Location : QString());
}

void TSearch::showDuplicateCounts()
{
    for (size_t i = 0; i < Results.DupRows.size(); ++i) {
        if (progressDue())
            showUpdating(Results.DupRows[i]);
        checkStopped();
        Results.DupCountsShown = i + 1;
    }
}

void TSearch::DropResults()
{
    Results.Clear();
    m_groupOfKey.Clear();
}

void TSearch::watch(TLibObj& Library)
{
    for (TLibTree* tree : { Library.Tree, Library.ColTree }) {
        if (tree && std::find(m_watched.begin(), m_watched.end(), tree) == m_watched.end()) {
            tree->AddObserver(this);
            m_watched.push_back(tree);
        }
    }
}

void TSearch::unwatch()
{
    for (TLibTree* tree : m_watched)
        tree->RemoveObserver(this);
    m_watched.clear();
}

void TSearch::libraryChanging()
{
    // Rows point at entries and nodes: once the trees lose nodes they may dangle, and the
    // lists may be painted before a running search gets to cancel itself.
    if (m_running)
        m_libraryChanged = true;
    if (!Results.Rows.empty() || !Results.ColRows.empty() || !Results.DupRows.empty()) {
        DropResults();
        if (ResultsDropped)
            ResultsDropped();
    }
}

void TSearch::BeforeInsert(TLibNode*, int, int)
{
    // Inserting moves no entry, but the pre-order list being walked would be rebuilt.
    if (m_running)
        m_libraryChanged = true;
}

void TSearch::BeforeDestroy(TLibNode*)
{
    libraryChanging();
}

void TSearch::BeforeEntryRemove(const TLibFolderItem*)
{
    libraryChanging();
}

void TSearch::TreeDestroyed(TLibTree* Tree)
{
    libraryChanging();
    m_watched.erase(std::remove(m_watched.begin(), m_watched.end(), Tree), m_watched.end());
}

QStringList SearchStatusTexts(const TSearchCounters& C, int SizeUnit)
{
    const auto text
        = [](const char* Key, const QString& Value) { return FormatText(GetText(QLatin1String(Key)), { Value }); };
    return { text("infoVol", QString::number(C.Volumes)), text("infoFol", QString::number(C.Folders)),
        text("infoFiles", QString::number(C.Files)), text("infoCol", QString::number(C.Collections)),
        text("infoSize", SizeText(SizeUnit, double(C.Size))) };
}

QString SearchResultsText(const TSearchCounters& C)
{
    return FormatText(GetText(QStringLiteral("infoFindResults")), { QString::number(qint64(C.Folders) + C.Files) });
}

std::vector<size_t> DuplicatesByGroup(const TSearchResults& Results)
{
    std::vector<size_t> order(Results.DupRows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&Results](size_t a, size_t b) {
        return Results.GroupNumber(Results.DupRows[a]) < Results.GroupNumber(Results.DupRows[b]);
    });
    return order;
}
