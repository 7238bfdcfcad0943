// tst_kx_gui_ResultView.cpp: the result view maps, scrolls, selects and paints rows it keeps nothing for
#include "gui/search/kx_gui_ResultView.h"
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

namespace {

// Rows named by their numbers; remembers the rows whose texts were asked for.
class TNumberedRows final : public QAbstractTableModel
{
public:
    // The count is the only thing stored. Texts are made on request, so a million rows cost no
    // more than ten.
    explicit TNumberedRows(int Rows)
        : m_rows(Rows)
    {
    }
    // A table has no rows below its cells, so a valid parent must give 0; otherwise a view would
    // take each cell for a branch.
    int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        // Other roles return before the row is noted, so only requests for text count as reading a
        // row.
        if (Role != Qt::DisplayRole)
            return {};
        LowestAsked = std::min(LowestAsked, Index.row());
        HighestAsked = std::max(HighestAsked, Index.row());
        return QStringLiteral("%1/%2").arg(Index.row()).arg(Index.column());
    }
    void Append(int Rows)
    {
        // The last row is inclusive: adding 1000000 to 10 rows announces 10 to 1000009. The count
        // changes between the two calls, as views expect the old size before and the new one
        // after. Rows must be at least 1.
        beginInsertRows({}, m_rows, m_rows + Rows - 1);
        m_rows += Rows;
        endInsertRows();
    }
    void Reset(int Rows)
    {
        beginResetModel();
        m_rows = Rows;
        endResetModel();
    }
    void RemoveLast(int Rows)
    {
        // The same inclusive range from the end: removing 999995 of 1000010 rows announces 15 to
        // 1000009.
        beginRemoveRows({}, m_rows - Rows, m_rows - 1);
        m_rows -= Rows;
        endRemoveRows();
    }
    void ForgetAsked()
    {
        // The extremes make the first row asked for become both the lowest and the highest. If no
        // row is asked for, they stay as they are.
        LowestAsked = INT_MAX;
        HighestAsked = -1;
    }
    // Mutable because data() is const and still has to note the rows.
    mutable int LowestAsked = INT_MAX;
    mutable int HighestAsked = -1;

private:
    int m_rows;
};

// selectedRows() lists a row only if all its columns are selected, and in no promised order, hence
// the sorting.
QList<int> selectedRows(const TResultView& View)
{
    QList<int> rows;
    for (const QModelIndex& index : View.selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

class TestResultView : public QObject
{
    Q_OBJECT
    std::unique_ptr<TNumberedRows> m_model;
    // Declared after the model, so it is destroyed first, as in cleanup(); the view never outlives
    // the model it shows.
    std::unique_ptr<TResultView> m_view;

    // Each test calls this first with the number of rows it needs. The layout is forced at the end
    // so that rectangles and scroll ranges are valid at once.
    void show(int Rows)
    {
        m_model = std::make_unique<TNumberedRows>(Rows);
        m_view = std::make_unique<TResultView>();
        m_view->setModel(m_model.get());
        m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->resize(400, 300);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->doItemsLayout();
    }
    // Counts whole rows only: 270 pixels with rows of 25 give 10. Row 0 lends its height even when
    // it is scrolled away, which relies on all rows being equally high.
    int rowsOnScreen() const
    {
        return m_view->viewport()->height() / m_view->visualRect(m_model->index(0, 0)).height();
    }
    // One pixel inside the corner; gives -1 when no row is there.
    int topRow() const { return m_view->indexAt(QPoint(1, 1)).row(); }
    // In viewport coordinates, so a click at this point hits the cell only while its row is on
    // screen.
    QPoint centreOf(int Row, int Column = 0) const { return m_view->visualRect(m_model->index(Row, Column)).center(); }

private Q_SLOTS:
    void cleanup()
    {
        m_view.reset();
        m_model.reset();
    }

    // Points and cells map both ways, also after scrolling and with the columns moved.
    void mapsPointsToCells()
    {
        show(1000000);
        for (const int row : { 0, 3 }) {
            for (int column = 0; column < 3; ++column)
                QCOMPARE(m_view->indexAt(centreOf(row, column)), m_model->index(row, column));
        }
        // A point to the right of the last column belongs to no cell, although there is a row at
        // that height.
        QVERIFY(!m_view->indexAt(QPoint(m_view->header()->length() + 5, 5)).isValid());

        m_view->scrollTo(m_model->index(500000, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(topRow(), 500000);
        QCOMPARE(m_view->visualRect(m_model->index(500000, 1)).top(), 0);
        QCOMPARE(m_view->indexAt(centreOf(500002, 2)), m_model->index(500002, 2));
        // Without a position hint the view scrolls just far enough, and the last row must then be
        // visible in full, not cut off at the bottom.
        m_view->scrollTo(m_model->index(999999, 0));
        QVERIFY(m_view->viewport()->rect().contains(m_view->visualRect(m_model->index(999999, 0))));

        m_view->setColumnWidth(0, 90);
        QCOMPARE(m_view->columnWidth(0), 90);
        // Moving a section changes only its place on screen; model columns keep their numbers.
        // Column 2 is now leftmost, so column 0 begins where column 2 ends.
        m_view->header()->moveSection(2, 0); // on screen: 2, 0, 1
        QCOMPARE(m_view->indexAt(QPoint(5, 5)).column(), 2);
        QCOMPARE(m_view->visualRect(m_model->index(999999, 0)).left(), m_view->columnWidth(2));
    }

    // Only the rows on screen are read to paint, whatever the list holds.
    void paintsOnlyTheRowsOnScreen()
    {
        show(1000000);
        m_view->scrollTo(m_model->index(700000, 0), QAbstractItemView::PositionAtTop);
        // Forgotten after the scroll, so that only the painting below is measured. grab() paints
        // at once, without waiting for events.
        m_model->ForgetAsked();
        m_view->viewport()->grab();
        QCOMPARE(m_model->LowestAsked, 700000);
        // The lowest row is exact because row 700000 starts at the top edge. The highest has some
        // play, as a row may be cut off at the bottom.
        QVERIFY(m_model->HighestAsked >= 700000 + rowsOnScreen() - 1);
        QVERIFY(m_model->HighestAsked <= 700000 + rowsOnScreen() + 1);
    }

    void keysMoveTheCurrentRow()
    {
        show(1000);
        m_view->setFocus();
        // Starts in column 1 to show that the keys change the row and keep the column, as the
        // check after End confirms.
        m_view->setCurrentIndex(m_model->index(0, 1));
        QTest::keyClick(m_view.get(), Qt::Key_Up);
        QCOMPARE(m_view->currentIndex(), m_model->index(0, 1)); // nothing above the first
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QCOMPARE(m_view->currentIndex().row(), 1);
        QTest::keyClick(m_view.get(), Qt::Key_PageDown);
        // A page is as many rows as fit whole on the screen, counted from the current row 1.
        QCOMPARE(m_view->currentIndex().row(), 1 + rowsOnScreen());
        QTest::keyClick(m_view.get(), Qt::Key_End);
        QCOMPARE(m_view->currentIndex(), m_model->index(999, 1));
        QVERIFY(m_view->viewport()->rect().contains(m_view->visualRect(m_view->currentIndex())));
        // Moving without Shift takes the selection along, so the rows passed on the way aren't
        // left selected.
        QCOMPARE(selectedRows(*m_view), QList<int>({ 999 }));
        QTest::keyClick(m_view.get(), Qt::Key_Home);
        QCOMPARE(m_view->currentIndex().row(), 0);
        QCOMPARE(topRow(), 0);
    }

    // A click selects a whole row, a shift-click the rows between, a click below the rows none.
    void clicksSelectRows()
    {
        show(8);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, centreOf(2, 1));
        QCOMPARE(selectedRows(*m_view), QList<int>({ 2 }));
        // The plain click on row 2 set the anchor, so the range runs from there to row 5. Ctrl
        // then takes row 4 out of it and leaves the rest.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(5, 0));
        QCOMPARE(selectedRows(*m_view), QList<int>({ 2, 3, 4, 5 }));
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(4, 2));
        QCOMPARE(selectedRows(*m_view), QList<int>({ 2, 3, 5 }));
        // Eight rows don't fill the view, so a point 2 pixels above its lower edge lies below the
        // last one.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(5, m_view->viewport()->height() - 2));
        QCOMPARE(selectedRows(*m_view), QList<int>());

        QHeaderView* header = m_view->header();
        // A header reports clicks only when its sections are clickable, which a plain QHeaderView
        // isn't by default.
        header->setSectionsClickable(true);
        QSignalSpy clicked(header, &QHeaderView::sectionClicked);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(clicked.size(), 1);
        // The signal's first argument is the column number in the model.
        QCOMPARE(clicked[0][0].toInt(), 1);
    }

    // The scroll range follows rows added, removed and reset.
    void scrollRangeFollowsTheRows()
    {
        show(10);
        // Ten rows fit on the screen, so there is nothing to scroll.
        QCOMPARE(m_view->verticalScrollBar()->maximum(), 0);
        m_model->Append(1000000);
        const int page = rowsOnScreen();
        // The bar counts in rows, and its maximum is the row that is on top when the last one is
        // at the bottom. Added rows must show in it at once, as no events run before this check.
        QCOMPARE(m_view->verticalScrollBar()->maximum(), 1000010 - page);
        // Removed rows are laid out once events run, as the base view lays out a reset.
        m_model->RemoveLast(1000000 - 5);
        // Fifteen rows remain. Whether they fit depends on the row height, so the expected value
        // is cut off at 0.
        QTRY_COMPARE(m_view->verticalScrollBar()->maximum(), std::max(0, 15 - page));
        m_model->RemoveLast(15);
        QTRY_COMPARE(m_view->verticalScrollBar()->maximum(), 0);
        // With no rows left, a point inside the view maps to no cell.
        QVERIFY(!m_view->indexAt(QPoint(5, 5)).isValid());

        // A scroll right after a reset, before events run, reaches the new rows.
        m_model->Reset(1000);
        // No events have run since the reset, so scrollTo() has to bring the layout up to date
        // itself. With the old empty range the view would stay at row 0.
        m_view->scrollTo(m_model->index(500, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(topRow(), 500);
    }
};

QTEST_MAIN(TestResultView)
#include "tst_kx_gui_ResultView.moc"
