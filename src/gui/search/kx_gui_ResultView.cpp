// kx_gui_ResultView.cpp: laying out, painting and moving through the rows on screen
#include "gui/search/kx_gui_ResultView.h"
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <limits>

namespace {

// Shows a flat model as rows of one height under a header, working out positions by arithmetic
// from the vertical scroll bar, whose value is the number of the top row and not a pixel offset.
// rowAt and rowTop convert between viewport heights and rows, and hit testing, selection and
// painting are built on them. updateGeometries measures the row height and from it sets the page
// and the scroll ranges, so scrollTo and moveCursor first run any layout still pending. Row
// numbers times a height can pass the range of int, so they are computed in 64 bits and clamped
// here.
int clampToInt(qint64 Value)
{
    return int(std::clamp<qint64>(Value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

TResultView::TResultView(QWidget* Parent)
    : QAbstractItemView(Parent)
    , m_header(new QHeaderView(Qt::Horizontal, this))
{
    // The header as a tree view sets it up: movable columns, the last one filling the width.
    m_header->setSectionsMovable(true);
    m_header->setFirstSectionMovable(false);
    m_header->setStretchLastSection(true);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A new width changes the header's total length and with it the horizontal scroll range; a
    // moved section changes only the order on screen, so a repaint is enough for it.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::sectionMoved, viewport(), qOverload<>(&QWidget::update));
    // The row height is measured over the columns, so a new column count needs a whole layout;
    // delaying it joins several changes into one.
    connect(m_header, &QHeaderView::sectionCountChanged, this, [this] { scheduleDelayedItemsLayout(); });
    connect(m_header, &QHeaderView::geometriesChanged, this, &TResultView::updateGeometries);
}

TResultView::~TResultView()
{
    // The header outlives this part of the view: the base destructor hides it, and the header
    // then reports new geometries.
    disconnect(m_header, nullptr, this, nullptr);
}

int TResultView::columnWidth(int Column) const
{
    return m_header->sectionSize(Column);
}

void TResultView::setColumnWidth(int Column, int Width)
{
    m_header->resizeSection(Column, Width);
}

void TResultView::setModel(QAbstractItemModel* Model)
{
    QAbstractItemView::setModel(Model);
    // The header shares the model, so its logical sections are the model's columns, also after the
    // user has moved them on screen.
    m_header->setModel(Model);
}

// Gives 0 without a model, so callers that stop at no rows need no null check of their own before
// they use model().
int TResultView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int TResultView::firstRow() const
{
    return verticalScrollBar()->value();
}

// Counts whole rows only: a height of 105 with rows of 20 gives 5. At least 1, so that paging
// moves on even in a viewport lower than one row.
int TResultView::rowsPerPage() const
{
    return std::max(1, viewport()->height() / m_rowHeight);
}

// The row at the height Y of the viewport, whether the list has it or not.
int TResultView::rowAt(int Y) const
{
    // Division truncates toward zero, which would put Y = -1 in the top row, so heights above the
    // viewport are rounded away from it: with rows of 20, -1 and -20 give -1, and -21 gives -2.
    const int rows = Y >= 0 ? Y / m_rowHeight : -((m_rowHeight - 1 - Y) / m_rowHeight);
    return clampToInt(qint64(firstRow()) + rows);
}

int TResultView::rowTop(int Row) const
{
    // Negative for rows scrolled off above: with top row 10 and rows of 20, row 12 starts at 40
    // and row 9 at -20.
    return clampToInt((qint64(Row) - firstRow()) * m_rowHeight);
}

QRect TResultView::rowRect(int Row) const
{
    // At least as wide as the viewport, so an update also covers the blank space right of the last
    // column.
    return QRect(-horizontalOffset(), rowTop(Row), std::max(m_header->length(), viewport()->width()), m_rowHeight);
}

QRect TResultView::visualRect(const QModelIndex& Index) const
{
    if (!Index.isValid() || Index.parent() != rootIndex() || m_header->isSectionHidden(Index.column()))
        return {};
    // The section position already includes the header's offset, so the horizontal scroll must not
    // be subtracted again.
    return QRect(m_header->sectionViewportPosition(Index.column()), rowTop(Index.row()),
        m_header->sectionSize(Index.column()), m_rowHeight);
}

QModelIndex TResultView::indexAt(const QPoint& Point) const
{
    const int row = rowAt(Point.y());
    const int column = m_header->logicalIndexAt(Point.x());
    // Both can miss: a height below the last row gives a row past the end, and a point right of
    // the last section gives column -1.
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    return model()->index(row, column, rootIndex());
}

void TResultView::scrollTo(const QModelIndex& Index, ScrollHint Hint)
{
    if (!Index.isValid())
        return;
    executeDelayedItemsLayout(); // the scroll range must know the rows of a reset just made
    const int row = Index.row();
    const int page = rowsPerPage();
    int top = firstRow();
    switch (Hint) {
    case EnsureVisible:
        // Scrolls no further than needed: with top row 10 and a page of 5, rows 10 to 14 leave the
        // view alone, and row 17 makes 13 the top.
        if (row < top)
            top = row;
        else if (row >= top + page)
            top = row - page + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - page + 1;
        break;
    case PositionAtCenter:
        top = row - page / 2;
        break;
    }
    // The scroll bar clamps to its range, so top may be negative or too large here: row 2 at the
    // bottom of a page of 5 asks for -2 and gets 0.
    verticalScrollBar()->setValue(top);
}

QModelIndex TResultView::moveCursor(CursorAction Action, Qt::KeyboardModifiers)
{
    executeDelayedItemsLayout(); // a page is as many rows as fit
    const int rows = rowCount();
    if (!rows)
        return {};
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : m_header->logicalIndex(0);
    // Without a current row, whatever key was pressed leads to the first row.
    if (!current.isValid())
        return model()->index(0, column, rootIndex());
    int row = current.row();
    switch (Action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= rowsPerPage();
        break;
    case MovePageDown:
        row += rowsPerPage();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
        // Rows are selected whole, so left and right scroll sideways and leave the current index
        // as it is.
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return current;
    case MoveRight:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return current;
    }
    // Moves past either end stop at it: in 8 rows, a page of 5 down from row 6 asks for 11 and
    // gets 7.
    return model()->index(std::clamp(row, 0, rows - 1), column, rootIndex());
}

int TResultView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

// In pixels, unlike the scroll bar's own value, as the base class takes its offsets.
int TResultView::verticalOffset() const
{
    return clampToInt(qint64(firstRow()) * m_rowHeight);
}

void TResultView::setSelection(const QRect& Rect, QItemSelectionModel::SelectionFlags Flags)
{
    if (!selectionModel())
        return;
    const QRect rect = Rect.normalized();
    const int rows = rowCount();
    // Trims the rectangle to rows that exist. With 5 rows, a click at the height of row 7 gives
    // top 7 and bottom 4; an empty list gives bottom -1. Either way top > bottom marks that
    // nothing was hit.
    const int top = std::max(0, rowAt(rect.top()));
    const int bottom = std::min(rows - 1, rowAt(rect.bottom()));
    const int columns = model() ? model()->columnCount(rootIndex()) : 0;
    if (top > bottom || columns == 0) {
        selectionModel()->select(QItemSelection(), Flags); // a click below the rows still clears
        return;
    }
    selectionModel()->select(
        QItemSelection(model()->index(top, 0, rootIndex()), model()->index(bottom, columns - 1, rootIndex())), Flags);
}

QRegion TResultView::visualRegionForSelection(const QItemSelection& Selection) const
{
    const int first = firstRow();
    // One more than the whole rows, to include a row cut off at the bottom edge: with top row 10
    // and a page of 5, that is row 15.
    const int last = first + rowsPerPage();
    QRegion region;
    for (const QItemSelectionRange& range : Selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        // Trimming to the screen keeps the cost at one rectangle per range, even when a range
        // holds millions of rows.
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top <= bottom)
            region += rowRect(top).united(rowRect(bottom));
    }
    return region;
}

void TResultView::currentChanged(const QModelIndex& Current, const QModelIndex& Previous)
{
    // The focus frame spans the whole row.
    if (Previous.isValid())
        viewport()->update(rowRect(Previous.row()));
    if (Current.isValid())
        viewport()->update(rowRect(Current.row()));
    QAbstractItemView::currentChanged(Current, Previous);
}

void TResultView::rowsInserted(const QModelIndex& Parent, int Start, int End)
{
    QAbstractItemView::rowsInserted(Parent, Start, End);
    if (Parent == rootIndex()) {
        // The scroll range must take in the new rows, and the first row ever inserted also
        // replaces the height guessed from the font.
        updateGeometries();
        viewport()->update();
    }
}

void TResultView::measureRowHeight()
{
    // One height for every row, taken from the first row, as a tree view with uniform row
    // heights does.
    int height = 0;
    if (rowCount() > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // The tallest cell of row 0 decides, hidden columns included, so showing a column does not
        // change the height.
        for (int column = 0; column < m_header->count(); ++column) {
            const QModelIndex index = model()->index(0, column, rootIndex());
            height = std::max(height, itemDelegateForIndex(index)->sizeHint(option, index).height());
        }
    }
    // Stays above 0, since rowsPerPage and rowAt divide by it.
    m_rowHeight = height > 0 ? height : fontMetrics().height() + 2;
}

void TResultView::updateGeometries()
{
    if (m_updatingGeometries)
        return; // the header's and the viewport's new sizes call back
    m_updatingGeometries = true;
    const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
    // The margin comes first, because the viewport's geometry read next must already leave room
    // for the header, which is then placed in that margin.
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    // The slot is protected in the header's class, so it is called by name through the
    // meta-object.
    QMetaObject::invokeMethod(m_header, "updateGeometries");
    measureRowHeight();
    const int page = rowsPerPage();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(page);
    // The last position shows a full page: 100 rows with a page of 20 give 0 to 80, and at 80 the
    // rows 80 to 99 are on screen. Row height and page must be up to date before this.
    verticalScrollBar()->setRange(0, std::max(0, rowCount() - page));
    horizontalScrollBar()->setSingleStep(std::max(1, m_header->defaultSectionSize() / 5));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setRange(0, std::max(0, m_header->length() - area.width()));
    // A smaller range may just have pulled the value back, and the header has to stay in line with
    // the cells.
    m_header->setOffset(horizontalScrollBar()->value());
    QAbstractItemView::updateGeometries();
    m_updatingGeometries = false;
}

void TResultView::scrollContentsBy(int Dx, int)
{
    // The vertical scroll bar counts rows, not pixels: the whole viewport is painted anew.
    if (Dx)
        m_header->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void TResultView::paintEvent(QPaintEvent* Event)
{
    const int rows = rowCount();
    if (!rows)
        return;
    QPainter painter(viewport());
    const QRect area = Event->rect();
    // Only rows touching the exposed area are visited, so the cost of painting does not depend on
    // the length of the list.
    const int first = std::max(0, rowAt(area.top()));
    const int last = std::min(rows - 1, rowAt(area.bottom()));
    QList<int> columns; // the shown columns in the order on screen
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(column))
            columns << column;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    for (int row = first; row <= last; ++row) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int column = columns[i];
            const QModelIndex index = model()->index(row, column, rootIndex());
            QStyleOptionViewItem cell = option;
            cell.rect = visualRect(index);
            if (!cell.rect.intersects(area))
                continue;
            // The position follows the order on screen, not the model's columns, so a style that
            // draws the ends of a row differently finds them after columns are moved or hidden.
            if (columns.size() == 1)
                cell.viewItemPosition = QStyleOptionViewItem::OnlyOne;
            else if (i == 0)
                cell.viewItemPosition = QStyleOptionViewItem::Beginning;
            else if (i == columns.size() - 1)
                cell.viewItemPosition = QStyleOptionViewItem::End;
            else
                cell.viewItemPosition = QStyleOptionViewItem::Middle;
            if (selectionModel() && selectionModel()->isSelected(index))
                cell.state |= QStyle::State_Selected;
            if (!(model()->flags(index) & Qt::ItemIsEnabled))
                cell.state &= ~QStyle::State_Enabled;
            itemDelegateForIndex(index)->paint(&painter, cell, index);
        }
        // Drawn after the row's cells, which would otherwise paint over the frame.
        if (hasFocus() && current.isValid() && current.row() == row) {
            QStyleOptionFocusRect frame;
            frame.initFrom(this);
            frame.rect = QRect(-horizontalOffset(), rowTop(row), m_header->length(), m_rowHeight);
            frame.state |= QStyle::State_KeyboardFocusChange;
            frame.backgroundColor = palette().color(
                selectionModel() && selectionModel()->isSelected(current) ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
        }
    }
}
