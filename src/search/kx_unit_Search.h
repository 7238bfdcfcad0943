// kx_unit_Search.h: the library and collections search, duplicates and replacement, without widgets
#pragma once
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibTree.h"
#include "search/kx_unit_GroupTable.h"
#include "search/kx_unit_SearchCriteria.h"
#include <QElapsedTimer>
#include <QSet>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class TLibObj;
class TProgress;

/// One row of a result list. Rows point into the library and are valid only while it is
/// unchanged; they own nothing. A search may hold a row for each of ten million entries, so a
/// row keeps no texts: the list shows the entry's own (see TSearchResults::FoundCategory).
struct TSearchRow
{
    TLibFolderItem* Entry = nullptr; // not owned
    /// Found entries of the same name (without regard to case); 1 outside a duplicate search.
    qint32 DuplicateCount = 1;
    qint32 Group = -1; // duplicate search: the index in Rows of the group's first entry

    /// Not owned: the entry's volume, found from the entry, so that each of millions of rows
    /// is two words smaller.
    TLibFolder* Volume() const;
};

/// The counters of one result list.
struct TSearchCounters
{
    const TLibFolder* LastVolume = nullptr; // not owned; spares the set look-up of most rows
    QSet<const TLibFolder*> SeenVolumes; // not owned; each volume counts once, however rows interleave
    qint32 Volumes = 0;
    qint32 Folders = 0;
    qint32 Files = 0;
    qint32 Collections = 0;
    qint64 Size = 0;
};

/// The texts an entry had before the search replaced them.
struct TFoundTexts
{
    QString Category;
    QString Comments;
};

struct TSearchResults
{
    std::vector<TSearchRow> Rows; // every entry found
    std::vector<TSearchRow> DupRows; // duplicate search: entries whose name was found more than once
    std::vector<TLibNode*> ColRows; // not owned: collections nodes found or linked to the entries found
    std::array<TSearchCounters, 2> Counters; // 0 for Rows, 1 for DupRows
    /// Rows of DupRows, from the first, whose count the final pass has shown; the rest show none.
    size_t DupCountsShown = 0;
    /// Duplicates by content: entries found that were left out for want of a checksum, and
    /// how many of them had a checksum line that could not be trusted.
    qint64 WithoutChecksum = 0;
    qint64 MalformedChecksums = 0;
    /// A search that replaced texts: those of Rows[i] from before, at i; otherwise empty.
    std::vector<TFoundTexts> FoundTexts;
    /// Duplicate search: at the index in Rows of each group's first entry, the group's number
    /// (from 1, in the order of the groups' first entries); 0 elsewhere.
    std::vector<qint32> GroupNumbers;
    qint32 GroupCount = 0;

    /// The number of Row's duplicate group, from 1; 0 for a row of no group.
    qint32 GroupNumber(const TSearchRow& Row) const;

    /// The category and comments that Rows[Row] shows: the entry's own from before this
    /// search replaced them, else its own as they are.
    const QString& FoundCategory(size_t Row) const;
    const QString& FoundComments(size_t Row) const;
    void Clear();
    /// Empties Rows alone (the other lists keep theirs).
    void ClearRows();
};

/// Where a search shows its status and lets the window breathe. Called at most every ~30 ms,
/// so the status text is built only when it can be seen.
class TSearchProgress
{
public:
    virtual ~TSearchProgress() = default;
    virtual void ShowSearchStatus(const QString& Text) = 0;
    virtual void ProcessEvents() = 0;
};

/// A search and its results. It watches the library's trees: results are dropped when nodes
/// are destroyed, and a search in progress is cancelled when its trees change under it.
class TSearch final : public TTreeObserver
{
public:
    /// Searches Library and runs as an action of Action (its Stop ends the search).
    TSearch(TLibObj& Library, TProgress& Action);
    TSearch(const TSearch&) = delete;
    TSearch& operator=(const TSearch&) = delete;
    ~TSearch() override;

    TSearchCriteria Criteria;
    TSearchKind Kind = TSearchKind::Volumes;
    /// With SelectedOnly: the selected nodes of the tree searched, in the order of selection.
    std::vector<TLibNode*> SelectedNodes;
    TSearchResults Results;
    TSearchProgress* Progress = nullptr; // not owned; none runs headless
    bool ConfirmReplace = true; // asks before texts are replaced (the setting ConfirmReplace)
    /// Called when the library changed after a search and its results were dropped.
    std::function<void()> ResultsDropped;

    /// Runs the search on the library into Results, replacing what they held. Asks before
    /// replacing texts (ConfirmReplace); returns false when that is declined (results empty,
    /// nothing changed) or a search is already running. While it runs the action is not
    /// stopped, so the commands that change the library are disabled. Throws EKavorex
    /// with "infoCancel" when stopped; the rows found so far and their counters stay.
    bool Run();
    bool Running() const { return m_running; }
    /// The counters the status bars report: set 1 after a duplicate search, else set 0.
    const TSearchCounters& ReportedCounters() const;
    /// Forgets the results, for a library that changes in a way the trees do not report
    /// (an entry deleted from the file list).
    void DropResults();

    void BeforeInsert(TLibNode* Parent, int First, int Last) override;
    void BeforeDestroy(TLibNode* Node) override;
    void BeforeEntryRemove(const TLibFolderItem* Entry) override;
    void TreeDestroyed(TLibTree* Tree) override;

private:
    /// The selected nodes of Tree, or all of them in pre-order.
    void forEachNode(TLibTree* Tree, const std::function<void(TLibNode*)>& Visit) const;
    void searchVolumes(TLibObj& Library);
    void searchCollections(TLibObj& Library);
    void addResultRow(bool Dup, TLibFolder* Volume, TLibFolderItem* Entry, qint32 Group = -1);
    void addCollectionRow(TLibNode* Node);
    struct TPreparedKey;
    /// Works out Entry's key and starts fetching its slot of the key table.
    TPreparedKey prepareKey(const TLibFolderItem& Entry) const;
    void lookUpDuplicates(const TPreparedKey& Key);
    void showDuplicateCounts();
    void showUpdating(const TSearchRow& Row);
    /// Gives every row its group's count; ShowProgress: lets events run meanwhile, as the
    /// search's own pass does (not while a run ends).
    void finishDuplicateCounts(bool ShowProgress);
    /// Fills Results.GroupNumbers from the groups' first rows, whose counts are final.
    void numberGroups();
    void endRun();
    void checkStopped() const;
    bool progressDue();
    void showProgress(const QString& Key, const QString& Text);
    void watch(TLibObj& Library);
    void unwatch();
    void libraryChanging();

    /// What a duplicate group shares: the name (any case), the name and size, or the size
    /// and checksum, as the kind of the search says. Views the entry's name, copies nothing.
    struct TDupKey
    {
        QStringView Name; // empty by content
        qint64 Size = 0; // by name: 0
        TChecksum Sum;
    };
    /// The duplicate key of an entry, worked out before its look-up.
    struct TPreparedKey
    {
        const TLibFolderItem* Entry = nullptr; // not owned
        TDupKey Key;
        TChecksumState State = TChecksumState::Absent;
        quint64 Hash = 0; // when State is Present
    };
    /// The key of Entry for the kind of the search; by content the state of its checksum.
    TChecksumState duplicateKey(const TLibFolderItem& Entry, TDupKey& Key) const;
    static quint64 duplicateHash(const TDupKey& Key);
    static bool sameDuplicateKey(const TDupKey& a, const TDupKey& b);
    /// Rows in Rows and DupRows that a search may add: every entry it visits.
    size_t entriesToVisit(TLibTree* Tree) const;
    // A group is named by the index in Rows of its first entry, whose row counts the group
    // while the search runs and whose entry gives the group's key.
    TGroupTable m_groupOfKey;
    TLibObj& m_library;
    TProgress& m_action;
    std::vector<TLibTree*> m_watched; // not owned: trees observed; each removes itself when destroyed
    bool m_running = false;
    bool m_libraryChanged = false; // the trees changed during the running search
    bool m_replaced = false;
    bool m_countsFinished = false; // the rows carry their groups' counts
    int m_untilClockCheck = 0;
    QElapsedTimer m_progressClock;
};

/// The five panel texts of the search window's status bar: volumes, folders, files,
/// collections and size.
QStringList SearchStatusTexts(const TSearchCounters& Counters, int SizeUnit);
/// "Results: n", n being folders and files.
QString SearchResultsText(const TSearchCounters& Counters);
/// The positions in DupRows with the members of each group together, groups in the order of
/// their numbers and members in the order they were found.
std::vector<size_t> DuplicatesByGroup(const TSearchResults& Results);
