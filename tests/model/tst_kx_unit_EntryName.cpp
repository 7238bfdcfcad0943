// tst_kx_unit_EntryName.cpp: names of every length and kind read back, also when renamed from themselves
#include "model/kx_unit_EntryName.h"
#include <QTest>

class TestEntryName : public QObject
{
    Q_OBJECT

private slots:
    void namesReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("one letter") << QStringLiteral("a");
        // 4 bytes of length and 126 units fill the largest pooled block; one more goes to the heap.
        QTest::newRow("largest pooled") << QString(126, u'x');
        QTest::newRow("first from the heap") << QString(127, u'y');
        QTest::newRow("long") << QString(5000, u'z');
        QTest::newRow("not ASCII") << QStringLiteral("Ñandú – 😀 ü");
    }
    void namesReadBack()
    {
        QFETCH(QString, text);
        TEntryName name;
        QVERIFY(name.View().isEmpty());
        name.Assign(text);
        QCOMPARE(name.View(), text);
        // A view of the name itself: the old block must outlive the copy.
        name.Assign(name.View().mid(1));
        QCOMPARE(name.View(), QStringView(text).mid(1));
        name.Assign(name.View());
        QCOMPARE(name.View(), QStringView(text).mid(1));
        name.Assign(QString());
        QVERIFY(name.View().isEmpty());
        name.Assign(text);
        QCOMPARE(name.View(), text);
    }
};

QTEST_APPLESS_MAIN(TestEntryName)
#include "tst_kx_unit_EntryName.moc"
