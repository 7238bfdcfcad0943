// kx_gui_SearchModels.h: item models over the search results (one row per result, no item objects)
#pragma once
#include "gui/search/kx_gui_ResultOrder.h"
#include "lang/kx_unit_ColumnTitles.h"
#include "search/kx_unit_Search.h"
#include <QAbstractTableModel>
#include <array>
#include <chrono>

class TSearchHost;
class TSession;

/// Sort direction per column, shared by the three result lists for the program's life.
struct TSortDirections
{
    std::array<bool, 11> Descending {};
};

/// A result list's rows: a display order over rows that the search owns.
class TSearchListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TSearchListModel(QStringList Titles, QObject* Parent)
        : QAbstractTableModel(Parent)
        , m_titles(std::move(Titles))
    {
    }
    int rowCount(const QModelIndex& Parent = {}) const override;
    // A view lays out every row whenever the rows change: with millions of rows, these are
    // called millions of times, so they answer without the base class's round of virtual calls.
    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setHeaderData(int Section, Qt::Orientation Orientation, const QVariant& Value, int Role) override
    {
        return m_titles.Set(*this, Section, Orientation, Value, Role);
    }
    /// The search changed its rows: the view is reset to them, then they are arranged.
    void Refresh();
    /// Shows the rows the running search has appended since the last call.
    void Grow();
    /// Grow, once the new rows add a quarter to those shown. Each growth lays the whole list out
    /// again, so growing by every batch would cost time that rises with the square of the rows.
    void GrowPaced();
    /// Whether the display order is being sorted: the rows keep the order shown until it is done.
    bool Sorting() const { return m_sort != nullptr; }
    /// Completes the sort under way at once.
    void FinishSorting();
    /// A slice of sorting works through at least MinimumWork rows, then on until Budget has
    /// passed, before events run again. Tests make both small to see the sort in slices.
    void SetSortSlices(size_t MinimumWork, std::chrono::milliseconds Budget);

protected:
    using TOrderMaker = std::function<std::unique_ptr<TListOrder>(TDisplayOrder Order)>;
    virtual size_t sourceCount() const = 0;
    /// How a refresh arranges the rows; none: the search's own order.
    virtual TOrderMaker arrangement() const { return {}; }
    /// The display order changed from display row From on (a refresh from 0, new rows from the
    /// first of them).
    virtual void orderChanged(int From) { Q_UNUSED(From); }
    /// A sort's order was taken over.
    virtual void orderSorted(TListOrder& Sorted) { Q_UNUSED(Sorted); }
    /// Sorts the display order by the order Make makes of it. A small list is sorted before
    /// this returns; a big one a slice at a time from the event loop, so the window never
    /// waits for millions of rows. A later sort or refresh replaces it.
    void startSorting(TOrderMaker Make);
    /// Index into the search's rows for a display row, or -1.
    int sourceRow(int Row) const;
    /// The rows as shown, then any the list does not show yet, in the search's order.
    TDisplayOrder displayOrder() const;
    TColumnTitles m_titles; // the language engine may replace them

private:
    void sortSlice();
    void takeSorted();

    size_t m_shown = 0; // rows shown: sourceCount(), or fewer while growing
    // A permutation of 0 .. m_shown-1; empty: the search's own order, which millions of rows
    // then show without an index each.
    std::vector<int> m_order;
    std::unique_ptr<TListOrder> m_sort; // the sort under way, over the rows shown
    TOrderMaker m_sortMaker; // makes it again when the rows grow
    bool m_sliceQueued = false;
    size_t m_sliceWork = 1 << 16; // whatever the clock says: a list of a few thousand rows is sorted at once
    std::chrono::milliseconds m_sliceBudget { 15 };
};

/// The eleven columns of an entry result list ("slv" or "slvdup").
class TSearchResultModel final : public TSearchListModel
{
    Q_OBJECT
public:
    enum TColumn {
        colName,
        colType,
        colVolume,
        colPath,
        colSize,
        colDate,
        colCategory,
        colComments,
        colDuplicates,
        colFullName,
        colLocation,
        colGroup, // duplicates: the group's number, counted in the order the groups were found
        colCount
    };

    /// Rows live in the search; Duplicates says whether this list shows the duplicate counts.
    /// Session gives the size unit, the comment line joins and the file icons.
    TSearchResultModel(const TSearchResults& Results, bool Duplicates, TSession& Session, QObject* Parent = nullptr);
    void SetHost(TSearchHost* Host) { m_host = Host; }

    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

    /// Sorts the rows' display order by Column (the results keep theirs).
    void SortBy(int Column, bool Descending);
    const TSearchRow* Row(int Row) const;
    /// Duplicates: whether the row's group is one of the shaded ones (every second group).
    bool Shaded(int Row) const;
    /// Duplicates: the number of the row's group, from 1; 0 outside a duplicate list.
    int GroupNumber(const TSearchRow& Row) const;

private:
    size_t sourceCount() const override { return rows().size(); }
    TOrderMaker arrangement() const override;
    void orderChanged(int From) override;
    void orderSorted(TListOrder& Sorted) override;
    const std::vector<TSearchRow>& rows() const;
    QString text(const TSearchRow& Row, int Column) const;
    int iconIndex(const TSearchRow& Row) const;

    const TSearchResults& m_results;
    bool m_duplicates;
    TSession& m_session;
    TSearchHost* m_host = nullptr; // not owned
    std::vector<bool> m_shaded; // per display row of a duplicate list; follows the order
    // Duplicates: the distinct groups (each its first row's index), ascending, of the first
    // m_groupedRows rows; a group's number is its place here.
    std::vector<qint32> m_groups;
    size_t m_groupedRows = 0;
};

/// The collections result list ("lvCol"): one column, the nodes' texts and images.
class TSearchColModel final : public TSearchListModel
{
    Q_OBJECT
public:
    explicit TSearchColModel(const TSearchResults& Results, QObject* Parent = nullptr);
    void SetHost(TSearchHost* Host) { m_host = Host; }
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    void SortBy(bool Descending);
    TLibNode* Node(int Row) const;

private:
    size_t sourceCount() const override { return m_results.ColRows.size(); }
    const TSearchResults& m_results;
    TSearchHost* m_host = nullptr; // not owned
};
