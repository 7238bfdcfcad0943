// kx_gui_SearchModels.h: item models over the search results (one row per result, no item objects)
#pragma once
#include "lang/kx_unit_ColumnTitles.h"
#include "search/kx_unit_Search.h"
#include <QAbstractTableModel>
#include <array>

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
    bool setHeaderData(int Section, Qt::Orientation Orientation, const QVariant& Value, int Role) override
    {
        return m_titles.Set(*this, Section, Orientation, Value, Role);
    }
    /// The search changed its rows: the view is reset once, however many rows there are.
    void Refresh();
    /// Shows the rows the running search has appended since the last call.
    void Grow();
    /// Grow, once the new rows add a quarter to those shown. Each growth lays the whole list out
    /// again, so growing by every batch would cost time that rises with the square of the rows.
    void GrowPaced();

protected:
    virtual size_t sourceCount() const = 0;
    /// The order a refresh shows the rows in; by default the search's own.
    virtual void arrange(std::vector<int>& Order) const { Q_UNUSED(Order); }
    /// The display order changed from display row From on (a refresh or a sort from 0, new rows
    /// from the first of them).
    virtual void orderChanged(int From) { Q_UNUSED(From); }
    /// Sorts the display order by Keys (one per source row); ascending puts the smaller first.
    template <typename Key> void sortByKeys(const std::vector<Key>& Keys, bool Descending);
    /// Index into the search's rows for a display row, or -1.
    int sourceRow(int Row) const;
    TColumnTitles m_titles; // the language engine may replace them

private:
    std::vector<int> m_order; // invariant: a permutation of 0 .. sourceCount()-1, or a prefix while growing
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

private:
    size_t sourceCount() const override { return rows().size(); }
    // Duplicates come grouped: by name, then the group, then volume and path, so the copies
    // of one file stand together.
    void arrange(std::vector<int>& Order) const override;
    void orderChanged(int From) override;
    const std::vector<TSearchRow>& rows() const;
    QString text(const TSearchRow& Row, int Column) const;
    int iconIndex(const TSearchRow& Row) const;

    const TSearchResults& m_results;
    bool m_duplicates;
    TSession& m_session;
    TSearchHost* m_host = nullptr; // not owned
    std::vector<bool> m_shaded; // per display row of a duplicate list; follows the order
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
