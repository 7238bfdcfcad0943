// tst_kx_unit_FolderIndex.cpp: the name index answers as the tree walk does, and follows the tree
#include "model/kx_unit_LibClasses.h"
#include "scan/kx_unit_FolderIndex.h"
#include <QtTest>

namespace {

TLibNode* addFolder(TLibTree& Tree, TLibNode* Parent, const QString& Name)
{
    auto folder = std::make_unique<TLibFolder>();
    folder->Name = Name;
    return AddFolderNode(&Tree, Parent, std::move(folder));
}

// A volume read from "/src/" and titled Vol, its folders given as "parent path|name" lines
// ("" for the root), each parent named by its library path below the root.
TLibNode* buildVolume(TLibTree& Tree, const QStringList& Folders)
{
    TLibNode* root = addFolder(Tree, nullptr, QStringLiteral("Vol"));
    root->Folder()->SourcePath = QStringLiteral("/src/");
    std::vector<std::pair<QString, TLibNode*>> made { { QString(), root } };
    for (const QString& line : Folders) {
        const QString parentPath = line.section(u'|', 0, 0);
        const auto parent
            = std::find_if(made.cbegin(), made.cend(), [&](const auto& p) { return p.first == parentPath; });
        TLibNode* node = addFolder(Tree, parent->second, line.section(u'|', 1));
        made.push_back({ parentPath + line.section(u'|', 1) + u'\\', node });
    }
    return root;
}

} // namespace

class TestFolderIndex : public QObject
{
    Q_OBJECT
private slots:
    void answersAsTheTreeWalk_data();
    void answersAsTheTreeWalk();
    void followsAddedAndDestroyedNodes();
};

void TestFolderIndex::answersAsTheTreeWalk_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("plain tree") << QStringList { "|a", "a\\|b", "a\\b\\|c", "|d" };
    QTest::newRow("sibling folders of the same name")
        << QStringList { "|a", "|a", "a\\|only in the first", "|x", "x\\|y" };
    QTest::newRow("names holding separators") << QStringList { "|a\\b", "|a", "a\\|b", "|p/q", "|p", "p\\|q", "|" };
    QTest::newRow("a folder named like the volume") << QStringList { "|Vol", "Vol\\|Vol", "|src" };
}

// Every node's real and library path, and paths that name no node, give FindFolderNode's answer.
void TestFolderIndex::answersAsTheTreeWalk()
{
    QFETCH(QStringList, folders);
    TLibTree tree;
    TLibNode* other = buildVolume(tree, { "|a" }); // a volume before the start is never an answer
    TLibNode* start = buildVolume(tree, folders);
    TFolderIndex index(&tree);
    QStringList paths { "", "/src", "Vol", "/src/zz/", "Vol\\zz\\", "Vol\\a", "/src//", "Vol\\\\" };
    for (TLibNode* node : tree.Items()) {
        paths << RealPath(node->Folder()) << LibraryPath(node->Folder());
        paths << RealPath(node->Folder()) + QStringLiteral("zz/")
              << LibraryPath(node->Folder()) + QStringLiteral("zz\\");
    }
    for (const QString& path : std::as_const(paths))
        QVERIFY2(index.Find(start, path) == FindFolderNode(start, path), qPrintable(path));
    for (TLibNode* node : tree.Items()) {
        if (node == other || node->HasAsParent(other) || !node->Parent())
            continue;
        // The first sibling of a name is the child found by name.
        TLibNode* first = nullptr;
        for (int i = 0; i < node->Parent()->Count() && !first; ++i) {
            if (node->Parent()->Item(i)->Folder()->Name == node->Folder()->Name)
                first = node->Parent()->Item(i);
        }
        QCOMPARE(index.FindChild(start, node->Parent(), node->Folder()->Name), first);
    }
    QCOMPARE(index.FindChild(start, start, QStringLiteral("no such")), nullptr);
}

void TestFolderIndex::followsAddedAndDestroyedNodes()
{
    TLibTree tree;
    TLibNode* start = buildVolume(tree, { "|a", "a\\|b" });
    TFolderIndex index(&tree);
    TLibNode* b = index.Find(start, QStringLiteral("/src/a/b/"));
    QVERIFY(b);
    TLibNode* c = addFolder(tree, b, QStringLiteral("c"));
    index.Added(c);
    QCOMPARE(index.Find(start, QStringLiteral("Vol\\a\\b\\c\\")), c);
    // Added by other code without telling the index: seen through the node count.
    TLibNode* d = addFolder(tree, c, QStringLiteral("d"));
    QCOMPARE(index.Find(start, QStringLiteral("/src/a/b/c/d/")), d);
    tree.Delete(b);
    QCOMPARE(index.Find(start, QStringLiteral("/src/a/b/c/")), nullptr);
    QCOMPARE(index.FindChild(start, start->Item(0), QStringLiteral("b")), nullptr);
    TLibNode* again = addFolder(tree, start->Item(0), QStringLiteral("b"));
    QCOMPARE(index.Find(start, QStringLiteral("/src/a/b/")), again);
}

QTEST_GUILESS_MAIN(TestFolderIndex)
#include "tst_kx_unit_FolderIndex.moc"
