// tst_kx_gui_SearchModels.cpp: a duplicate list that grows while the search runs
#include "app/kx_unit_Session.h"
#include "gui/search/kx_gui_SearchModels.h"
#include "model/kx_unit_LibClasses.h"
#include "search/kx_unit_Search.h"
#include <QAbstractItemModelTester>
#include <QTest>
#include <memory>
#include <vector>

class TestSearchModels : public QObject
{
    Q_OBJECT
    TSession m_session;
    std::vector<std::unique_ptr<TLibFolderItem>> m_entries;

    void append(TSearchResults& Results, qint32 Group)
    {
        m_entries.push_back(TLibFolderItem::NewFile(QStringLiteral("f%1").arg(m_entries.size()), 1, 0));
        TSearchRow row;
        row.Entry = m_entries.back().get();
        row.Group = Group;
        Results.DupRows.push_back(row);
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
        for (const auto [from, to] : { std::pair { 0, 3 }, std::pair { 3, 6 }, std::pair { 6, 13 } }) {
            for (int i = from; i < to; ++i)
                append(results, groups[i]);
            model.Grow();
        }
        QCOMPARE(model.rowCount(), 13);
        for (int r = 0; r < 13; ++r)
            QVERIFY2(model.Shaded(r) == shaded[r], qPrintable(QStringLiteral("row %1").arg(r)));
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
};

QTEST_MAIN(TestSearchModels)
#include "tst_kx_gui_SearchModels.moc"
