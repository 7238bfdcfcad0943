// kx_gui_ResultView.h: a flat list of result rows that keeps nothing per row
#pragma once
#include <QAbstractItemView>

class QHeaderView;

/// The view of the search window's lists: rows of one height under a header of columns, as
/// a tree view without branches shows them. It lays out only the rows on screen and keeps no
/// item per row, so a list of millions of rows is grown, reset or shown again at once; a tree
/// view builds an item for every row each time.
class TResultView : public QAbstractItemView
{
    Q_OBJECT
public:
    explicit TResultView(QWidget* Parent = nullptr);
    ~TResultView() override;

    QHeaderView* header() const { return m_header; }
    int columnWidth(int Column) const;
    void setColumnWidth(int Column, int Width);

    void setModel(QAbstractItemModel* Model) override;
    QRect visualRect(const QModelIndex& Index) const override;
    void scrollTo(const QModelIndex& Index, ScrollHint Hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& Point) const override;

protected:
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& Rect, QItemSelectionModel::SelectionFlags Flags) override;
    QRegion visualRegionForSelection(const QItemSelection& Selection) const override;
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    void rowsInserted(const QModelIndex& Parent, int Start, int End) override;
    void updateGeometries() override;
    void scrollContentsBy(int Dx, int Dy) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    int rowCount() const;
    int rowAt(int Y) const;
    int rowTop(int Row) const;
    int firstRow() const;
    int rowsPerPage() const;
    QRect rowRect(int Row) const;
    void measureRowHeight();

    QHeaderView* m_header;
    int m_rowHeight = 1;
    bool m_updatingGeometries = false;
};
