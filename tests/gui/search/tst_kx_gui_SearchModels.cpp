// tst_kx_gui_SearchModels.cpp: a duplicate list that grows while the search runs and is sorted in slices
#include "app/kx_unit_Session.h"
#include "gui/search/kx_gui_SearchModels.h"
#include "model/kx_unit_LibClasses.h"
#include "search/kx_unit_Search.h"
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QHash>
#include <QTest>
#include <memory>
#include <vector>

class TestSearchModels : public QObject
{
    Q_OBJECT
    TSession m_session;
    std::vector<std::unique_ptr<TLibFolderItem>> m_entries;

    void append(TSearchResults& Results, qint32 Group, const QString& Name = {}, qint64 Size = 1)
    {
        m_entries.push_back(
            TLibFolderItem::NewFile(Name.isEmpty() ? QStringLiteral("f%1").arg(m_entries.size()) : Name, Size, 0));
        TSearchRow row;
        row.Entry = m_entries.back().get();
        row.Group = Group;
        Results.DupRows.push_back(row);
    }

    static QStringList names(const TSearchResultModel& Model)
    {
        QStringList list;
        for (int r = 0; r < Model.rowCount(); ++r)
            list << Model.index(r, TSearchResultModel::colName).data().toString();
        return list;
    }
    static QList<bool> bands(const TSearchResultModel& Model)
    {
        QList<bool> list;
        for (int r = 0; r < Model.rowCount(); ++r)
            list << Model.Shaded(r);
        return list;
    }
    // Lets the event loop run the slices, as many as it takes.
    static void settle(const TSearchResultModel& Model)
    {
        for (int i = 0; Model.Sorting() && i < 100000; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!Model.Sorting());
    }

private Q_SLOTS:
    // Rows come in batches that end inside a group; each batch is shaded on from the last row
    // shown, so the bands change exactly where the group does.
    void growingKeepsShadingBands()
    {
        TSearchResults results;
        TSearchResultModel model(results, true, m_session, nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        const qint32 groups[] = { 0, 0, 1, 1, 1, 5, 5, 7, 7, 7, 10, 11, 11 };
        const bool shaded[] = { false, false, true, true, true, false, false, true, true, true, false, true, true };
        for (const auto& [from, to] : { std::pair { 0, 3 }, std::pair { 3, 6 }, std::pair { 6, 13 } }) {
            for (int i = from; i < to; ++i)
                append(results, groups[i]);
            model.Grow();
        }
        QCOMPARE(model.rowCount(), 13);
        for (int r = 0; r < 13; ++r)
            QVERIFY2(model.Shaded(r) == shaded[r], qPrintable(QStringLiteral("row %1").arg(r)));
        // Each group is numbered, in the order the groups were found, across the batches.
        const QStringList numbered { "1", "1", "2", "2", "2", "3", "3", "4", "4", "4", "5", "6", "6" };
        const auto groupColumn = [&model] {
            QStringList list;
            for (int r = 0; r < model.rowCount(); ++r)
                list << model.index(r, TSearchResultModel::colGroup).data().toString();
            return list;
        };
        QCOMPARE(groupColumn(), numbered);
        // A refill arranges the rows anew; each keeps its group's number.
        model.Refresh();
        settle(model);
        const QHash<qint32, QString> numbers { { 0, "1" }, { 1, "2" }, { 5, "3" }, { 7, "4" }, { 10, "5" },
            { 11, "6" } };
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(
                model.index(r, TSearchResultModel::colGroup).data().toString(), numbers.value(model.Row(r)->Group));
        // Outside a duplicate list there are no groups to number.
        results.Rows = results.DupRows;
        TSearchResultModel plain(results, false, m_session, nullptr);
        plain.Refresh();
        QCOMPARE(plain.rowCount(), 13);
        QVERIFY(plain.index(0, TSearchResultModel::colGroup).data().toString().isEmpty());
    }

    // While searching, a list takes new rows once they add a quarter to those shown; the end of
    // the search shows them all.
    void pacedGrowthWaitsForAQuarter()
    {
        TSearchResults results;
        TSearchResultModel model(results, true, m_session, nullptr);
        for (int i = 0; i < 8; ++i)
            append(results, i);
        model.GrowPaced();
        QCOMPARE(model.rowCount(), 8);
        append(results, 8);
        model.GrowPaced();
        QCOMPARE(model.rowCount(), 8);
        append(results, 9);
        model.GrowPaced();
        QCOMPARE(model.rowCount(), 10);
        append(results, 10);
        model.Grow();
        QCOMPARE(model.rowCount(), 11);
    }

    // With a slice made as small as it goes, sorting takes several turns of the event loop:
    // until then the list shows its rows as they were, rows that arrive are sorted in, and a
    // refresh drops the sort under way.
    void sortsInSlices()
    {
        TSearchResults results;
        TSearchResultModel model(results, true, m_session, nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.SetSortSlices(1, std::chrono::milliseconds(0));
        append(results, 0, "b", 30);
        append(results, 1, "a", 10);
        append(results, 0, "B", 20);
        append(results, 1, "A", 40);
        model.Refresh();
        QVERIFY(model.Sorting());
        QCOMPARE(names(model), QStringList({ "b", "a", "B", "A" }));
        append(results, 4, "c", 5);
        append(results, 4, "C", 50);
        model.Grow();
        QCOMPARE(names(model), QStringList({ "b", "a", "B", "A", "c", "C" }));
        settle(model);
        // By name without regard to case, then by group; the search's order within a group.
        QCOMPARE(names(model), QStringList({ "a", "A", "b", "B", "c", "C" }));
        QCOMPARE(bands(model), QList<bool>({ false, false, true, true, false, false }));

        model.SortBy(TSearchResultModel::colSize, true);
        QVERIFY(model.Sorting());
        settle(model);
        QCOMPARE(names(model), QStringList({ "C", "A", "b", "B", "a", "c" }));
        QCOMPARE(bands(model), QList<bool>({ false, true, false, false, true, false }));

        model.SortBy(TSearchResultModel::colName, false);
        QVERIFY(model.Sorting());
        model.FinishSorting(); // an export takes the list as sorted, at once
        QVERIFY(!model.Sorting());
        QCOMPARE(names(model), QStringList({ "A", "B", "C", "a", "b", "c" }));

        model.SortBy(TSearchResultModel::colSize, false);
        results.DupRows.clear();
        model.Refresh();
        settle(model);
        QCOMPARE(model.rowCount(), 0);
    }

    // At the end of a search most rows are shown already, in the search's order: they stay
    // while the list is arranged, and a sort clicked meanwhile still takes in every row.
    void shownRowsStayWhileArranged()
    {
        TSearchResults results;
        TSearchResultModel model(results, true, m_session, nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.SetSortSlices(1, std::chrono::milliseconds(0));
        const QStringList found = { "d", "c", "b", "a" };
        for (int i = 0; i < found.size(); ++i)
            append(results, i, found[i], 10 + i);
        model.Grow();
        append(results, 4, "e", 1);
        model.Refresh();
        QVERIFY(model.Sorting());
        QCOMPARE(names(model), found);
        settle(model);
        QCOMPARE(names(model), QStringList({ "a", "b", "c", "d", "e" }));

        results.DupRows.pop_back();
        model.Refresh(); // fewer rows: shown afresh
        append(results, 4, "e", 1);
        model.Refresh();
        QVERIFY(model.Sorting());
        QCOMPARE(model.rowCount(), 4);
        model.SortBy(TSearchResultModel::colSize, false);
        settle(model);
        QCOMPARE(names(model), QStringList({ "e", "d", "c", "b", "a" }));
    }
};

QTEST_MAIN(TestSearchModels)
#include "tst_kx_gui_SearchModels.moc"
