// tst_kx_unit_StringList.cpp: the duplicate rules and line splitting of the lists
#include "base/kx_unit_StringList.h"
#include <QTest>

// Pins the duplicate policies of the sorted list, its name=value lookup and the splitting of text
// into lines; each slot builds its own lists, so no order between them matters.
class TestStringList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sortedDuplicateRules()
    {
        TStringList ignore(true, TDuplicates::Ignore);
        QCOMPARE(ignore.Add("beta"), 0);
        QCOMPARE(ignore.Add("Alpha"), 0);
        // "ALPHA" equals "Alpha" when case is ignored, so Add() returns the index of the entry
        // already there, 0, and the first spelling stays.
        QCOMPARE(ignore.Add("ALPHA"), 0);
        QCOMPARE(ignore.ToStringList(), QStringList({ "Alpha", "beta" }));

        TStringList error(true, TDuplicates::Error);
        error.Add("x");
        QCOMPARE(error.Add("X"), -1);
        QCOMPARE(error.Count(), 1);

        TStringList accept(true, TDuplicates::Accept);
        accept.Add("a");
        accept.Add("A");
        accept.Add("0");
        // Entries that compare equal keep the order they were added in: "a" stays before "A",
        // although plain code order would swap them.
        QCOMPARE(accept.ToStringList(), QStringList({ "0", "a", "A" }));
    }
    void namesAndValues()
    {
        TStringList l;
        l.Add("Artist=Band=X");
        l.Add("novalue");
        QCOMPARE(l.IndexOfName("ARTIST"), 0);
        // The name ends at the first equals sign; later ones belong to the value.
        QCOMPARE(l.Values("artist"), QString("Band=X"));
        QCOMPARE(l.IndexOfName("novalue"), -1);
    }
    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList({ "a", "b" });
        QTest::newRow("mixed") << "a\rb\nc" << QStringList({ "a", "b", "c" });
        QTest::newRow("blank lines") << "a\n\nb" << QStringList({ "a", "", "b" });
        // A break ends a line rather than separating two, so one break makes one empty line.
        QTest::newRow("lone break") << "\n" << QStringList({ "" });
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(SplitTextLines(text), lines);
    }
};

QTEST_GUILESS_MAIN(TestStringList)
#include "tst_kx_unit_StringList.moc"
