// tst_kx_gui_Models.cpp: the item models of the trees and the file list, checked by Qt's model
// tester while the node tree changes under them
#include "app/kx_unit_Session.h"
#include "gui/main/kx_gui_FileListModel.h"
#include "gui/main/kx_gui_LibTreeModel.h"
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// Builds small node trees by hand, attaches a tree or list model to them, changes the tree and
// compares what the model then reports. Most tests also let Qt's model tester or a signal spy
// listen during the change, because a model that ends in the right state may still have announced
// it wrongly. The file list tests work on the tree in GlobalData, the tree model tests on a local
// one.
class TestModels : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so every row
    // starts with a new session. Models are locals of the test functions and are gone before
    // cleanup() resets the session, so none outlives it.
    void init() { m_globals = std::make_unique<TSession>(); }
    void cleanup() { m_globals.reset(); }
    void treeModelFollowsEveryChange();
    void persistentIndexFollowsItsNodeThroughASort();
    void currentRowLetGoWhenItsNodeGoesDuringAnUpdate();
    void fileListSortsByEachColumn_data();
    void fileListSortsByEachColumn();
    void fileListSortsByName_data();
    void fileListSortsByName();
    void fileListSortKeepsTheComparisonsOrderAndTheSelection_data();
    void fileListSortKeepsTheComparisonsOrderAndTheSelection();
    void fileListEmptiesWhenItsNodeGoes();
    void fileListDropsAnEntryBeforeItIsFreed_data();
    void fileListDropsAnEntryBeforeItIsFreed();

private:
    std::unique_ptr<TSession> m_globals;
};

void TestModels::treeModelFollowsEveryChange()
{
    TLibTree tree;
    TLibTreeModel model(&tree, nullptr, nullptr);
    // Attached while the tree is still empty, so that each later insertion, move and removal
    // passes under the tester. The QtTest mode turns a broken model rule into a failure of this
    // test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TLibNode* a = tree.Add(nullptr, QStringLiteral("b"));
    tree.Add(nullptr, QStringLiteral("a"));
    TLibNode* child = tree.Add(a, QStringLiteral("z"));
    tree.Add(a, QStringLiteral("y"));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.rowCount(model.IndexOf(a)), 2);
    QCOMPARE(model.parent(model.IndexOf(child)), model.IndexOf(a));
    // The spy starts after the insertions, so the count of one below belongs to SetText alone.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    child->SetText(QStringLiteral("x"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(model.data(model.IndexOf(child)).toString(), QStringLiteral("x"));
    // The top level was added as "b", "a", so row 0 can only read "a" if the sort reached the
    // model.
    tree.Sort();
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("a"));
    // Inside the bracket the model may lag behind the tree, so the row count is read only after
    // EndUpdate().
    tree.BeginUpdate();
    for (int i = 0; i < 100; ++i)
        tree.Add(child, QString::number(i));
    tree.EndUpdate();
    QCOMPARE(model.rowCount(model.IndexOf(child)), 100);
    // The node goes together with its 100 children. Its parent had "x" and "y", so one row is
    // left.
    child->Delete();
    QCOMPARE(model.rowCount(model.IndexOf(a)), 1);
    tree.Clear();
    QCOMPARE(model.rowCount(), 0);
}

void TestModels::persistentIndexFollowsItsNodeThroughASort()
{
    TLibTree tree;
    TLibTreeModel model(&tree, nullptr, nullptr);
    TLibNode* parent = tree.Add(nullptr, QStringLiteral("root"));
    for (const char* name : { "d", "c", "b", "a" })
        tree.Add(parent, QString::fromLatin1(name));
    // "d" was added first, so it starts at row 0, and sorting a, b, c, d takes it to row 3. A
    // model that reorders its nodes without updating persistent indexes would leave this one at
    // row 0, which then belongs to "a".
    TLibNode* d = parent->Item(0);
    const QPersistentModelIndex kept(model.IndexOf(d));
    tree.Sort(parent);
    QCOMPARE(kept.row(), 3);
    QCOMPARE(model.NodeOf(kept), d);
}

// A load clears the tree inside its update bracket and then reports progress, so events (a
// click that moves the current row away) run before the bracket ends.
void TestModels::currentRowLetGoWhenItsNodeGoesDuringAnUpdate()
{
    TLibTree tree;
    TLibTreeModel model(&tree, nullptr, nullptr);
    QItemSelectionModel selection(&model);
    TLibNode* parent = tree.Add(nullptr, QStringLiteral("root"));
    TLibNode* child = tree.Add(parent, QStringLiteral("child"));
    selection.setCurrentIndex(model.IndexOf(child), QItemSelectionModel::ClearAndSelect);
    tree.BeginUpdate();
    tree.Clear();
    // Checked before EndUpdate() on purpose: the cleared nodes are already gone, and a current
    // index still pointing at one would be used by the next event that moves the current row.
    QVERIFY(!selection.currentIndex().isValid());
    QVERIFY(!selection.hasSelection());
    TLibNode* loaded = tree.Add(nullptr, QStringLiteral("loaded"));
    // A node added inside the bracket must already have an index that can become current, and
    // closing the bracket must then leave exactly this one row.
    selection.setCurrentIndex(model.IndexOf(loaded), QItemSelectionModel::ClearAndSelect);
    tree.EndUpdate();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("loaded"));
}

void TestModels::fileListSortsByEachColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("expected");
    // Direction 2 is ascending and 1 descending. The two .txt files tie on type and keep the order
    // in which they were added, a before c.
    QTest::newRow("type ascending") << int(flcType) << 2 << QStringList { "Sub", "b.MP3", "a.txt", "c.txt" };
    QTest::newRow("size descending") << int(flcSize) << 1 << QStringList { "c.txt", "b.MP3", "a.txt", "Sub" };
    QTest::newRow("date ascending") << int(flcDate) << 2 << QStringList { "b.MP3", "c.txt", "a.txt", "Sub" };
    QTest::newRow("category descending") << int(flcCategory) << 1 << QStringList { "a.txt", "b.MP3", "c.txt", "Sub" };
    // No entry gets a comment, so all four keys are equal and the expected list is simply the
    // order of adding.
    QTest::newRow("comments ascending, equal keys stay")
        << int(flcComments) << 2 << QStringList { "a.txt", "b.MP3", "c.txt", "Sub" };
}

void TestModels::fileListSortsByEachColumn()
{
    QFETCH(int, column);
    QFETCH(int, direction);
    QFETCH(QStringList, expected);
    TLibNode* node = AddFolderNode(&GlobalData->VolumeTree, nullptr, std::make_unique<TLibFolder>(QStringLiteral("V")));
    struct TRow
    {
        const char* Name;
        qint64 Size;
        double Date;
        const char* Category;
    };
    // Sizes, dates and categories each put the files in a different order, so sorting by the wrong
    // column shows up. By date, for example, 40001, 40002, 40003 gives b, c, a, and the folder
    // with 40004 comes last.
    const TRow rows[] = { { "a.txt", 10, 40003, "x" }, { "b.MP3", 20, 40001, "w" }, { "c.txt", 30, 40002, "" } };
    for (const TRow& r : rows) {
        auto e = TLibFolderItem::NewFile(QString::fromLatin1(r.Name), r.Size, r.Date);
        e->SetCategory(QString::fromLatin1(r.Category));
        node->Folder()->Add(std::move(e));
    }
    node->Folder()->Add(TLibFolderItem::NewFolder(QStringLiteral("Sub"), 40004));
    TFileListModel model(&GlobalData->VolumeTree, nullptr, GlobalData);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetFolder(node);
    model.Sort(column, direction);
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
        names << model.Entry(r)->Name().toString();
    QCOMPARE(names, expected);
}

void TestModels::fileListSortsByName_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("expected");
    // Names without a dot become folders in the test below. Comparing character codes alone would
    // put "B.TXT" before "b", since capitals have the lower codes.
    QTest::newRow("ascending") << 2 << QStringList { "A", "b", "B.TXT", "c.txt" };
    QTest::newRow("descending") << 1 << QStringList { "c.txt", "B.TXT", "b", "A" };
}

void TestModels::fileListSortsByName()
{
    QFETCH(int, direction);
    QFETCH(QStringList, expected);
    TLibNode* node = AddFolderNode(&GlobalData->VolumeTree, nullptr, std::make_unique<TLibFolder>(QStringLiteral("V")));
    for (const char* name : { "c.txt", "b", "B.TXT", "A" }) {
        const QString text = QString::fromLatin1(name);
        node->Folder()->Add(
            text.contains(u'.') ? TLibFolderItem::NewFile(text, 1, 1) : TLibFolderItem::NewFolder(text, 1));
    }
    TFileListModel model(&GlobalData->VolumeTree, nullptr, GlobalData);
    model.SetFolder(node);
    model.Sort(flcName, direction);
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
        names << model.Entry(r)->Name().toString();
    QCOMPARE(names, expected);
}

void TestModels::fileListSortKeepsTheComparisonsOrderAndTheSelection_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("natural");
    QTest::addColumn<int>("direction");
    QTest::newRow("name ascending") << int(flcName) << false << 2;
    QTest::newRow("name descending") << int(flcName) << false << 1;
    QTest::newRow("natural name ascending") << int(flcName) << true << 2;
    QTest::newRow("natural name descending") << int(flcName) << true << 1;
    QTest::newRow("size ascending") << int(flcSize) << false << 2;
    QTest::newRow("size descending") << int(flcSize) << false << 1;
    QTest::newRow("date ascending") << int(flcDate) << false << 2;
    QTest::newRow("date descending") << int(flcDate) << false << 1;
}

// The sort compares keys made once per row; its order must be the one CompareEntries gives,
// with rows of equal keys in their old order, and a selection must follow its entries.
void TestModels::fileListSortKeepsTheComparisonsOrderAndTheSelection()
{
    QFETCH(int, column);
    QFETCH(bool, natural);
    QFETCH(int, direction);
    TLibNode* node = AddFolderNode(&GlobalData->VolumeTree, nullptr, std::make_unique<TLibFolder>(QStringLiteral("V")));
    // The names mix what a shortcut key could get wrong: shared prefixes, case, accents, leading
    // punctuation and digit runs. By characters "10 lives" comes before "9 lives", by number after
    // it.
    const QStringList files = { "report 2019 b.pdf", "REPORT 2019 A.pdf", "report 2019", "report 201", "rep", "r",
        "IMG_00010.JPG", "IMG_0009.JPG", "img_00010.jpg.bak", "_under", "~tilde", "Zebra", "zebra2", "Ärger", "äpfel",
        "Éclair", "éclair long name", "9 lives", "10 lives", "x.zip", "disc.iso" };
    int i = 0;
    for (const QString& name : files) {
        // Few sizes and dates, so many rows share a key.
        node->Folder()->Add(TLibFolderItem::NewFile(name, i % 4, 40000 + i % 3));
        ++i;
    }
    for (const char* name : { "sub B", "Sub a", "pack.zip", "pack.rar.old" })
        node->Folder()->Add(TLibFolderItem::NewFolder(QString::fromLatin1(name), 1));
    TFileListModel model(&GlobalData->VolumeTree, nullptr, GlobalData);
    model.SetNaturalOrder(natural);
    model.SetFolder(node);
    // Persistent indexes of a selection follow their entries through the sort.
    QList<QPersistentModelIndex> kept;
    QList<const TLibFolderItem*> keptEntries;
    for (int r = 0; r < model.rowCount(); r += 3) {
        // The index is taken in the size column, not column 0, so that the check at the end also
        // notices a sort that moves the row correctly but loses the column.
        kept << QPersistentModelIndex(model.index(r, flcSize));
        keptEntries << model.Entry(r);
    }
    // Taken from the model before it sorts, because entries with equal keys must keep the order
    // the rows have now. Reading it after Sort() would compare the result with itself.
    std::vector<TLibFolderItem*> expected;
    for (int r = 0; r < model.rowCount(); ++r)
        expected.push_back(model.Entry(r));
    // A stable sort is required here, since std::sort may swap entries with equal keys and the
    // expected order would then be arbitrary.
    std::stable_sort(expected.begin(), expected.end(), [&](const TLibFolderItem* a, const TLibFolderItem* b) {
        const int c = model.CompareEntries(a, b, column);
        // Descending swaps the test instead of reversing an ascending list. A reversal would also
        // turn round ties: two files of size 3 in the order X, Y must stay X, Y in both
        // directions.
        return direction == 1 ? c > 0 : c < 0;
    });

    model.Sort(column, direction);
    QStringList names, expectedNames;
    for (int r = 0; r < model.rowCount(); ++r) {
        names << model.Entry(r)->Name().toString();
        expectedNames << expected[size_t(r)]->Name().toString();
    }
    QCOMPARE(names, expectedNames);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // Compares the entry pointers, so each kept index must lead to the very same entry,
        // wherever its row went.
        QCOMPARE(model.Entry(kept[i].row()), keptEntries[i]);
        QCOMPARE(kept[i].column(), int(flcSize));
    }
}

void TestModels::fileListEmptiesWhenItsNodeGoes()
{
    TLibTree& tree = GlobalData->VolumeTree;
    TLibNode* root = AddFolderNode(&tree, nullptr, std::make_unique<TLibFolder>(QStringLiteral("V")));
    TLibNode* sub = AddFolderNode(&tree, root, std::make_unique<TLibFolder>(QStringLiteral("S")));
    sub->Folder()->Add(TLibFolderItem::NewFile(QStringLiteral("f"), 1, 1));
    TFileListModel model(&tree, nullptr, GlobalData);
    model.SetFolder(sub);
    QCOMPARE(model.rowCount(), 1);
    // The model shows "S" but the deletion names its parent, so it must notice that its node goes
    // along with an ancestor.
    root->Delete(); // an ancestor of the shown folder
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.FolderNode(), nullptr);
}

void TestModels::fileListDropsAnEntryBeforeItIsFreed_data()
{
    QTest::addColumn<bool>("extract");
    QTest::addColumn<bool>("fromShownFolder");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("deleted from the shown folder") << false << true << QStringList { "a.txt", "c.txt" };
    QTest::newRow("extracted from the shown folder") << true << true << QStringList { "a.txt", "c.txt" };
    // The control case: an entry of equal name leaves a folder that isn't shown, so a model that
    // matched by name instead of by entry would lose a row here.
    QTest::newRow("same name in another folder") << false << false << QStringList { "a.txt", "b.txt", "c.txt" };
}

// Events run in the middle of long actions, so the list may be painted the moment after an
// entry is freed: by then its row must be gone. The sort puts rows out of the folder's order.
void TestModels::fileListDropsAnEntryBeforeItIsFreed()
{
    QFETCH(bool, extract);
    QFETCH(bool, fromShownFolder);
    QFETCH(QStringList, expected);
    TLibTree& tree = GlobalData->VolumeTree;
    TLibNode* root = AddFolderNode(&tree, nullptr, std::make_unique<TLibFolder>(QStringLiteral("V")));
    TLibNode* other = AddFolderNode(&tree, nullptr, std::make_unique<TLibFolder>(QStringLiteral("W")));
    for (TLibNode* node : { root, other }) {
        // Sizes run 30, 29, 28 for a, b, c. Ascending by size the rows are therefore c, b, a,
        // while the folder itself holds a, b, c.
        for (int i = 0; i < 3; ++i)
            node->Folder()->Add(TLibFolderItem::NewFile(QStringLiteral("%1.txt").arg(QChar(u'a' + i)), 30 - i, 1));
    }
    TFileListModel model(&tree, nullptr, GlobalData);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetFolder(root);
    model.Sort(flcSize, 2);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    TLibFolder* from = (fromShownFolder ? root : other)->Folder();
    TLibFolderItem* b = from->Find(QStringLiteral("b.txt"));
    // Both ways end with the entry freed: Extract hands it to the caller, whose reset() frees it
    // at once, while Delete does it inside the folder.
    if (extract)
        from->Extract(b).reset();
    else
        from->Delete(b);

    // Exactly one removal signal is expected for the shown folder. A full model reset would also
    // drop the row but emit no rowsRemoved, and would fail here.
    QCOMPARE(removed.size(), fromShownFolder ? 1 : 0);
    QList<const TLibFolderItem*> live;
    for (int i = 0; i < root->Folder()->Count(); ++i)
        live << root->Folder()->Items(i);
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r) {
        // Only the address is compared, which is harmless even for a freed entry. QVERIFY leaves
        // the function on failure, so data() never reads through a dead pointer.
        QVERIFY(live.contains(model.Entry(r))); // before the row's entry is read
        names << model.data(model.index(r, flcName)).toString();
    }
    // The rows remain in size order, c before a, while the expected lists are written by name.
    names.sort();
    QCOMPARE(names, expected);
}

QTEST_MAIN(TestModels)
#include "tst_kx_gui_Models.moc"
