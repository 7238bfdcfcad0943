// kx_unit_Search.h: the library and collections search, duplicates and replacement, without widgets
#pragma once
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibTree.h"
#include "search/kx_unit_SearchCriteria.h"
#include <QElapsedTimer>
#include <QStringList>
#include <array>
#include <functional>
#include <unordered_map>
#include <vector>

class TLibObj;
class TProgress;

/// One row of a result list. Rows point into the library and are valid only while it is
/// unchanged; they own nothing.
struct TSearchRow
{
    TLibFolderItem* Entry = nullptr; // not owned
    TLibFolder* Volume = nullptr; // not owned: the entry's volume
    QString Category; // the entry's own texts when it was found, before any replacement
    QString Comments;
    /// Found entries of the same name (without regard to case); 1 outside a duplicate search.
    qint32 DuplicateCount = 1;
    qint32 Group = -1; // duplicate search: index of the name's group
};

/// The counters of one result list.
struct TSearchCounters
{
    const TLibFolder* LastVolume = nullptr; // not owned
    qint32 Volumes = 0;
    qint32 Folders = 0;
    qint32 Files = 0;
    qint32 Collections = 0;
    qint64 Size = 0;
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
    void Clear();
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
    void lookUpDuplicates();
    void showDuplicateCounts();
    void finishDuplicateCounts();
    void endRun();
    void checkStopped() const;
    bool progressDue();
    void showProgress(const QString& Key, const QString& Text);
    void watch(TLibObj& Library);
    void unwatch();
    void libraryChanging();

    /// What a duplicate group shares: the name (any case), the name and size, or the size
    /// and checksum, as the kind of the search says.
    struct TDupKey
    {
        QString Name; // empty by content
        qint64 Size = 0; // by name: 0
        TChecksum Sum;
    };
    struct TDupKeyHash
    {
        size_t operator()(const TDupKey& Key) const;
    };
    struct TDupKeyEqual
    {
        bool operator()(const TDupKey& a, const TDupKey& b) const;
    };
    /// The key of Entry for the kind of the search; false when by content it has no checksum.
    bool duplicateKey(const TLibFolderItem& Entry, TDupKey& Key);
    struct TDupGroup
    {
        qint32 FirstRow; // in Rows
        qint32 Count;
    };
    std::unordered_map<TDupKey, qint32, TDupKeyHash, TDupKeyEqual> m_groupOfKey; // key -> index in m_groups
    std::vector<TDupGroup> m_groups;
    TLibObj& m_library;
    TProgress& m_action;
    std::vector<TLibTree*> m_watched; // not owned: trees observed; each removes itself when destroyed
    bool m_running = false;
    bool m_libraryChanged = false; // the trees changed during the running search
    bool m_replaced = false;
    int m_untilClockCheck = 0;
    QElapsedTimer m_progressClock;
};

/// The five panel texts of the search window's status bar: volumes, folders, files,
/// collections and size.
QStringList SearchStatusTexts(const TSearchCounters& Counters, int SizeUnit);
/// "Results: n", n being folders and files.
QString SearchResultsText(const TSearchCounters& Counters);
