// tst_kx_unit_LibEntryList.cpp: one entry per name, sorted order, ownership of refused entries
#include "base/kx_unit_TextCompare.h"
#include "model/kx_unit_LibClasses.h"
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <algorithm>

namespace {

// Checks that a folder holds one entry per name, ignoring case, and lists its entries sorted
// however they were added. Entries are handed over as owning pointers: the folder keeps an
// accepted one, a refused one stays with the caller, and Extract gives one back. The tests mix
// adding, reading by index, looking up and removing, and compare the folder with a plain list or
// set kept alongside. Random choices use fixed seeds.
std::unique_ptr<TLibFolderItem> File(const QString& Name, qint64 Size = 0)
{
    return TLibFolderItem::NewFile(Name, Size, 0);
}

QStringList Names(const TLibFolder& Folder)
{
    QStringList names;
    for (int i = 0; i < Folder.Count(); ++i)
        names << Folder.Items(i)->Name().toString();
    return names;
}

} // namespace

class TestLibEntryList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The hash set and the comparison must agree on which names are the same.
    void duplicateByComparison_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("ascii case") << "README.txt"
                                    << "readme.TXT";
        QTest::newRow("latin-1 case") << QString::fromUtf8("Ärger.mp3") << QString::fromUtf8("äRGER.MP3");
        // The capital sigma has two small forms, and the one at the end of a word must count as
        // the same letter.
        QTest::newRow("greek final sigma") << QString::fromUtf8("ΟΔΟΣ") << QString::fromUtf8("οδος");
        // These letters lie outside the 16-bit range and take two UTF-16 units each, so case must
        // be folded by whole character, not by unit.
        QTest::newRow("deseret pair") << QString::fromUtf8("\U00010400.txt") << QString::fromUtf8("\U00010428.txt");
        QTest::newRow("different") << "a.txt"
                                   << "a.txt ";
        QTest::newRow("accent differs") << "e" << QString::fromUtf8("é");
    }
    void duplicateByComparison()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        TLibFolder folder;
        QVERIFY(folder.Add(File(first)));
        auto refused = File(second);
        // Despite the std::move, a refused entry must remain in the caller's pointer; the checks
        // below depend on Add emptying it only on success.
        TLibFolderItem* added = folder.Add(std::move(refused));
        const bool same = SameText(first, second);
        QCOMPARE(added == nullptr, same);
        QCOMPARE(folder.Count(), same ? 1 : 2);
        // A refused entry stays with the caller, whole.
        QCOMPARE(refused != nullptr, same);
        if (same) {
            QCOMPARE(refused->Name(), second);
            QVERIFY(!refused->Parent);
        }
        // When the names match, searching for the second spelling returns the entry stored under
        // the first.
        QCOMPARE(folder.Find(second)->Name(), same ? first : second);
    }

    void sortedOrderAfterMixedAddsAndReads()
    {
        TLibFolder folder;
        QStringList expected;
        QRandomGenerator random(7);
        for (int i = 0; i < 3000; ++i) {
            // The numbers repeat: 3000 draws from 100000 give about 45 pairs. The ending varies in
            // case, so "n5x" and "n5X" clash too, and the expected list takes a name only if Add
            // accepted it.
            const QString name = QStringLiteral("n%1").arg(random.bounded(100000)) + (i % 3 ? "x" : "X");
            if (folder.Add(File(name)))
                expected << name;
            if (i % 500 == 0) // reads in between force partial sorts and merges
                QVERIFY(folder.Items(0));
        }
        // Case folding decides the order: "_" sorts before letters, "Ä" with "ä".
        for (const char* name : { "_a", "B", "\xc3\x84b", "\xc3\xa4c", "\xce\xa9", "\xcf\x891", "\xf0\x90\x90\x80" }) {
            folder.Add(File(QString::fromUtf8(name)));
            expected << QString::fromUtf8(name);
        }
        // Sorts with the same comparison the folder is expected to follow. Duplicates were
        // refused, so there are no ties and just one right order.
        std::sort(
            expected.begin(), expected.end(), [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
        QCOMPARE(Names(folder), expected);
        // Index and entry must lead back to one another; steps of 97 sample the whole list without
        // checking each place.
        for (int i = 0; i < folder.Count(); i += 97)
            QCOMPARE(folder.IndexOf(folder.Items(i)), i);
    }

    void extractAndDelete()
    {
        TLibFolder folder;
        for (const char* name : { "c", "a", "b" })
            folder.Add(File(name, 10));
        TLibFolderItem* b = folder.Find(u"B");
        QCOMPARE(b->Parent, &folder);
        QCOMPARE(folder.IndexOf(b), 1);

        // Extract hands over the very same object with its parent cleared. From then on the folder
        // doesn't know it: the index is -1 and a second Extract returns null.
        std::unique_ptr<TLibFolderItem> taken = folder.Extract(b);
        QCOMPARE(taken.get(), b);
        QVERIFY(!taken->Parent);
        QCOMPARE(Names(folder), QStringList({ "a", "c" }));
        QCOMPARE(folder.IndexOf(b), -1);
        QVERIFY(!folder.Extract(b));

        TLibFolder other;
        TLibFolderItem* stranger = other.Add(File("a"));
        QCOMPARE(folder.IndexOf(stranger), -1); // same name, other folder
        // Deleting an entry of another folder must do nothing. Matching by name would have removed
        // this folder's own "a", and the count would be 1.
        folder.Delete(stranger);
        QCOMPARE(folder.Count(), 2);

        folder.Delete(folder.Find(u"a"));
        QCOMPARE(Names(folder), QStringList({ "c" }));
        QVERIFY(!folder.Find(u"a"));
        // An extracted entry can be added again and returns to its sorted place before "c".
        QVERIFY(folder.Add(std::move(taken)));
        QCOMPARE(Names(folder), QStringList({ "b", "c" }));
    }

    // Entries taken out of the middle of probe runs must leave every other name findable,
    // whether the folder was filled in order (index made later) or out of order.
    void lookupsAfterManyRemovals_data()
    {
        QTest::addColumn<bool>("inOrder");
        QTest::newRow("filled in order") << true;
        QTest::newRow("filled out of order") << false;
    }
    void lookupsAfterManyRemovals()
    {
        QFETCH(bool, inOrder);
        TLibFolder folder;
        QStringList names;
        // Padding to five digits makes the order of the numbers the sorted order too, so the
        // unshuffled run really is filled in order.
        for (int i = 0; i < 4000; ++i)
            names << QStringLiteral("f%1.dat").arg(i, 5, 10, QLatin1Char('0'));
        QRandomGenerator random(11);
        if (!inOrder)
            std::shuffle(names.begin(), names.end(), random);
        for (const QString& name : std::as_const(names))
            QVERIFY(folder.Add(File(name)));
        QSet<QString> removed;
        for (int i = 0; i < names.size(); ++i) {
            // Removes about one name in three, scattered over the list, so gaps arise between
            // names that stay.
            if (random.bounded(3) != 0)
                continue;
            folder.Delete(folder.Find(names[i]));
            removed.insert(names[i]);
        }
        for (const QString& name : std::as_const(names)) {
            // Searching in upper case for names stored in lower case makes the look-up match by
            // folded name, after the removals as before.
            TLibFolderItem* found = folder.Find(name.toUpper());
            QCOMPARE(found == nullptr, removed.contains(name));
            if (found)
                QCOMPARE(found->Name(), name);
        }
        QCOMPARE(folder.Count(), names.size() - removed.size());
        // Names that were removed come back; names still present stay refused.
        for (const QString& name : std::as_const(names))
            QCOMPARE(folder.Add(File(name)) != nullptr, removed.contains(name));
        // The removed names were accepted again and the present ones refused, so the count is back
        // at 4000.
        QCOMPARE(folder.Count(), names.size());
    }
};

QTEST_GUILESS_MAIN(TestLibEntryList)
#include "tst_kx_unit_LibEntryList.moc"
