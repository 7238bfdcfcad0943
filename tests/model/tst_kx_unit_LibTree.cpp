// tst_kx_unit_LibTree.cpp: enumeration order, levels, sorting and change notifications of the node tree
#include "model/kx_unit_LibTree.h"
#include <QTest>

namespace {

// Pre-order as "text:level" words, checked against every invariant a view relies on.
QString Shape(const TLibTree& Tree)
{
    // Walks the tree two ways in step, through Items() and along the GetNext() chain. A broken
    // rule comes back as text, so the caller's QCOMPARE fails and shows which node broke it.
    QStringList words;
    const std::vector<TLibNode*>& items = Tree.Items();
    TLibNode* next = Tree.FirstNode();
    for (size_t i = 0; i < items.size(); ++i) {
        TLibNode* n = items[i];
        if (n != next || n->AbsoluteIndex() != int(i))
            return QStringLiteral("broken order at %1").arg(i);
        // A null parent stands for the top level, so this check covers top-level rows too.
        if (Tree.Child(n->Parent(), n->Index()) != n)
            return QStringLiteral("broken row of %1").arg(n->Text());
        if (n->Level() != (n->Parent() ? n->Parent()->Level() + 1 : 0))
            return QStringLiteral("broken level of %1").arg(n->Text());
        words << QStringLiteral("%1:%2").arg(n->Text()).arg(n->Level());
        next = n->GetNext();
    }
    // A chain that outlasts the list leaves next non-null. An empty tree passes and yields an
    // empty string.
    if (next || int(items.size()) != Tree.Count())
        return QStringLiteral("broken count");
    return words.join(u' ');
}

// Descends one level per "/"-separated text, starting at the top level, which a null node denotes;
// among equal siblings the first wins.
TLibNode* Path(const TLibTree& Tree, const QString& Texts)
{
    TLibNode* node = nullptr;
    for (const QString& text : Texts.split(u'/')) {
        TLibNode* found = nullptr;
        for (int i = 0; i < Tree.ChildCount(node) && !found; ++i) {
            if (Tree.Child(node, i)->Text() == text)
                found = Tree.Child(node, i);
        }
        node = found;
    }
    return node;
}

// Writes every notification with the child count the view would see at that moment.
class TRecorder final : public TTreeObserver
{
public:
    // Observes from construction to destruction. Declare it after its tree, so that it is
    // destroyed first and can still unregister through m_tree.
    explicit TRecorder(TLibTree& Tree)
        : m_tree(Tree)
    {
        Tree.AddObserver(this);
    }
    ~TRecorder() override { m_tree.RemoveObserver(this); }
    QStringList Calls;

    void BeforeInsert(TLibNode* P, int F, int L) override { rows(u"BI", P, F, L); }
    void AfterInsert(TLibNode* P, int F, int L) override { rows(u"AI", P, F, L); }
    void BeforeRemove(TLibNode* P, int F, int L) override { rows(u"BR", P, F, L); }
    void AfterRemove(TLibNode* P, int F, int L) override { rows(u"AR", P, F, L); }
    void BeforeReset() override { Calls << QStringLiteral("BReset %1").arg(m_tree.Count()); }
    void AfterReset() override { Calls << QStringLiteral("AReset %1").arg(m_tree.Count()); }
    void BeforeLayoutChange() override { Calls << QStringLiteral("BLayout"); }
    // Runs Shape inside the callback, which proves that order, rows and levels are already
    // consistent when a view hears of the new layout.
    void AfterLayoutChange() override { Calls << QStringLiteral("ALayout ") + Shape(m_tree); }
    void DataChanged(TLibNode* N) override { Calls << QStringLiteral("Changed ") + N->Text(); }
    // A null node means the whole tree is being emptied. Otherwise the node is still alive here
    // and its text can be read.
    void BeforeDestroy(TLibNode* N) override { Calls << QStringLiteral("Destroy ") + (N ? N->Text() : "all"); }

private:
    void rows(QStringView What, TLibNode* P, int F, int L)
    {
        // The child count is read during the call: the first insert gives n=0 in BI and n=1 in AI.
        Calls << QStringLiteral("%1 %2 %3-%4 n=%5")
                     .arg(What, P ? P->Text() : QStringLiteral("-"))
                     .arg(F)
                     .arg(L)
                     .arg(m_tree.ChildCount(P));
    }
    TLibTree& m_tree;
};

// Reports its own destruction through a flag, which must outlive the node that owns this object.
class TFlagData final : public TNodeData
{
public:
    explicit TFlagData(bool* Destroyed)
        : m_destroyed(Destroyed)
    {
    }
    ~TFlagData() override { *m_destroyed = true; }

private:
    bool* m_destroyed;
};

} // namespace

class TestLibTree : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void orderAndLevelsFollowEdits()
    {
        TLibTree tree;
        TLibNode* a = tree.Add(nullptr, "A");
        TLibNode* b = tree.Add(a, "B");
        tree.Add(b, "D");
        TLibNode* c = tree.Add(nullptr, "C");
        QCOMPARE(Shape(tree), QString("A:0 B:1 D:2 C:0"));
        QCOMPARE(c->AbsoluteIndex(), 3);

        // Inserting before the end of pre-order moves every later node.
        tree.Add(a, "E");
        // E becomes A's last child, so it follows B's whole subtree and pushes C from index 3 to
        // 4.
        QCOMPARE(Shape(tree), QString("A:0 B:1 D:2 E:1 C:0"));
        tree.Insert(nullptr, 0, "F");
        tree.Insert(b, 0, "G");
        QCOMPARE(Shape(tree), QString("F:0 A:0 B:1 G:2 D:2 E:1 C:0"));
        QCOMPARE(c->AbsoluteIndex(), 6);

        // Takes G and D along with B, so seven nodes become four.
        tree.Delete(b);
        QCOMPARE(Shape(tree), QString("F:0 A:0 E:1 C:0"));
        QCOMPARE(tree.Count(), 4);
        tree.Add(c, "H");
        QCOMPARE(Shape(tree), QString("F:0 A:0 E:1 C:0 H:1"));
        tree.Clear();
        QCOMPARE(Shape(tree), QString());
        QVERIFY(!tree.FirstNode());
    }

    void sortByTextIsCaseInsensitiveAndStable()
    {
        TLibTree tree;
        for (const char* text : { "beta", "Alpha", "gamma", "ALPHA" }) {
            TLibNode* n = tree.Add(nullptr, text);
            for (const char* child : { "z", "Y", "x" })
                tree.Add(n, child);
        }
        // Reorders gamma's children only; the top level and the other child lists keep their
        // insertion order.
        tree.Sort(Path(tree, "gamma"), false);
        QCOMPARE(
            Shape(tree), QString("beta:0 z:1 Y:1 x:1 Alpha:0 z:1 Y:1 x:1 gamma:0 x:1 Y:1 z:1 ALPHA:0 z:1 Y:1 x:1"));
        // Sorts the top level and the child lists below it. Alpha stays ahead of ALPHA because the
        // two compare equal and Alpha was added first.
        tree.Sort();
        QCOMPARE(
            Shape(tree), QString("Alpha:0 x:1 Y:1 z:1 ALPHA:0 x:1 Y:1 z:1 beta:0 x:1 Y:1 z:1 gamma:0 x:1 Y:1 z:1"));
    }

    void nodeOwnsItsData()
    {
        TLibTree tree;
        bool destroyed = false;
        TLibNode* top = tree.Add(nullptr, "top");
        TLibNode* node = tree.Add(top, "n", std::make_unique<TFlagData>(&destroyed));
        QCOMPARE(node->Data()->Node, node);
        QVERIFY(!node->Folder() && !node->ColItem());
        // Deleting the parent destroys node as well, so only the flag may be checked afterwards.
        top->Delete();
        QVERIFY(destroyed);
        QCOMPARE(tree.Count(), 0);
    }

    void deepTreeNeedsNoRecursion()
    {
        // Deeper than a recursive walk could go on the stack.
        const int depth = 200000;
        TLibTree tree;
        TLibNode* n = nullptr;
        for (int i = 0; i < depth; ++i)
            n = tree.Add(n, QString());
        QCOMPARE(n->Level(), depth - 1);
        QCOMPARE(n->AbsoluteIndex(), depth - 1);
        tree.Sort();
        // Removes the root's only child and with it a chain of 199,999 nodes, leaving one.
        tree.Delete(tree.FirstNode()->Item(0));
        QCOMPARE(tree.Count(), 1);
    }

    void observerSeesBeginEndPairs()
    {
        TLibTree tree;
        TRecorder rec(tree);
        TLibNode* a = tree.Add(nullptr, "a");
        TLibNode* b = tree.Add(a, "b");
        a->SetText("A");
        tree.Delete(b);
        QCOMPARE(rec.Calls,
            QStringList({ "BI - 0-0 n=0", "AI - 0-0 n=1", "BI a 0-0 n=0", "AI a 0-0 n=1", "Changed A", "BR A 0-0 n=1",
                "Destroy b", "AR A 0-0 n=0" }));

        rec.Calls.clear();
        tree.Add(nullptr, "c");
        tree.Insert(nullptr, 0, "b");
        tree.Sort();
        // The first four calls are the insert pairs of c and b, so the sort's pair starts at index
        // 4.
        QCOMPARE(rec.Calls.mid(4), QStringList({ "BLayout", "ALayout A:0 b:0 c:0" }));
        QCOMPARE(rec.Calls.mid(2, 2), QStringList({ "BI - 0-0 n=2", "AI - 0-0 n=3" }));

        // An update bracket is one reset, ended and begun again once nodes are destroyed, so
        // no view keeps a destroyed node until the bracket ends.
        rec.Calls.clear();
        tree.BeginUpdate();
        tree.BeginUpdate();
        TLibNode* d = tree.Add(nullptr, "d");
        d->SetText("D");
        tree.Delete(d);
        tree.Clear();
        tree.EndUpdate();
        // The inner BeginUpdate and EndUpdate report nothing, and neither do Add and SetText
        // inside the bracket. Delete and Clear each announce the destruction, close the reset and
        // open a new one: the count is 3 again after D goes, then 0 after Clear.
        QCOMPARE(rec.Calls,
            QStringList({ "BReset 3", "Destroy D", "AReset 3", "BReset 3", "Destroy all", "AReset 0", "BReset 0" }));
        tree.EndUpdate();
        QCOMPARE(rec.Calls.last(), QString("AReset 0"));

        rec.Calls.clear();
        tree.Add(nullptr, "e");
        rec.Calls.clear();
        // Outside a bracket, Clear makes its own reset pair instead of reporting removed rows.
        tree.Clear();
        QCOMPARE(rec.Calls, QStringList({ "BReset 1", "Destroy all", "AReset 0" }));
    }
};

// The tests need no GUI, so a main with QCoreApplication is enough. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLibTree)
#include "tst_kx_unit_LibTree.moc"
