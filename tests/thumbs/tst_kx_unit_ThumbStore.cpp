// tst_kx_unit_ThumbStore.cpp: the thumbnail store beside a library file: save, reopen, free, save as
#include "thumbs/kx_unit_ThumbStore.h"
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestThumbStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString library(const char* Name) const { return m_dir.filePath(QString::fromLatin1(Name)); }

private Q_SLOTS:
    void init()
    {
        for (const char* name : { "a.kxc.thumbs", "b.kxc.thumbs" })
            QFile::remove(library(name));
    }

    void storedOnceAndFound()
    {
        TThumbStore store;
        const QString one = store.Put("first");
        QCOMPARE(one.size(), 16);
        QCOMPARE(store.Put("first"), one); // equal thumbnails share an id and a row
        const QString two = store.Put("second");
        QVERIFY(two != one);
        QCOMPARE(store.Count(), 2);
        QCOMPARE(store.Get(one), QByteArray("first"));
        QVERIFY(store.Get(QStringLiteral("0000000000000000")).isEmpty());
    }

    // A new library's store lives in memory until the library is saved; reopened beside it,
    // it has what was live, and the rest is freed.
    void saveReopenAndFree()
    {
        TThumbStore store;
        const QString kept = store.Put("kept");
        const QString dropped = store.Put("dropped");
        QString error;
        QVERIFY2(store.SaveBeside(library("a.kxc"), { kept }, &error), qPrintable(error));
        QVERIFY(QFile::exists(library("a.kxc.thumbs")));
        TThumbStore reopened;
        QVERIFY(reopened.OpenBeside(library("a.kxc")));
        QCOMPARE(reopened.Get(kept), QByteArray("kept"));
        QVERIFY(reopened.Get(dropped).isEmpty());
        // Saved again in place, with nothing live any more.
        const QString added = reopened.Put("added");
        QVERIFY(reopened.SaveBeside(library("a.kxc"), { added }));
        TThumbStore third;
        QVERIFY(third.OpenBeside(library("a.kxc")));
        QCOMPARE(third.Count(), 1);
        QCOMPARE(third.Get(added), QByteArray("added"));
    }

    // Saved under another name (after an entry was deleted), the store goes with the library;
    // the old one stays as it was, as its library still refers to what it holds.
    void saveAs()
    {
        TThumbStore store;
        const QString id = store.Put("picture");
        const QString deleted = store.Put("of a deleted entry");
        QVERIFY(store.SaveBeside(library("a.kxc"), { id, deleted }));
        QVERIFY(store.SaveBeside(library("b.kxc"), { id }));
        TThumbStore old;
        QVERIFY(old.OpenBeside(library("a.kxc")));
        QCOMPARE(old.Count(), 2);
        TThumbStore saved;
        QVERIFY(saved.OpenBeside(library("b.kxc")));
        QCOMPARE(saved.Get(id), QByteArray("picture"));
        QCOMPARE(saved.Count(), 1);
    }

    void missingOrDamagedStore()
    {
        TThumbStore store;
        QString error;
        QVERIFY(!store.OpenBeside(library("a.kxc"), &error));
        QCOMPARE(error, library("a.kxc.thumbs"));
        QVERIFY(!store.Put("still works in memory").isEmpty());

        QFile damaged(library("b.kxc.thumbs"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, 'x'));
        damaged.close();
        error.clear();
        QVERIFY(!store.OpenBeside(library("b.kxc"), &error));
        QVERIFY2(error.contains(QStringLiteral("b.kxc.thumbs")), qPrintable(error));
    }

    // A store that cannot be written says so, and the store there keeps what it had.
    void failedSaveKeepsTheOldStore()
    {
        TThumbStore first;
        const QString id = first.Put("old");
        QVERIFY(first.SaveBeside(library("a.kxc"), { id }));
        TThumbStore other;
        const QString otherId = other.Put("new");
        QString error;
        QVERIFY(!other.SaveBeside(m_dir.filePath(QStringLiteral("no/such/folder/a.kxc")), { otherId }, &error));
        QVERIFY(!error.isEmpty());
        TThumbStore reopened;
        QVERIFY(reopened.OpenBeside(library("a.kxc")));
        QCOMPARE(reopened.Get(id), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(TestThumbStore)
#include "tst_kx_unit_ThumbStore.moc"
