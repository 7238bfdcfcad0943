// tst_kx_unit_SizeThreads.cpp: size threads over a library built in code: totals, and a stop mid-count
#include "kx_testSearchLibrary.h"
#include "model/kx_unit_SizeThreads.h"
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

namespace {

using Lib = TTestSearchLibrary;

// Vol: 10 + 20 B files, a subfolder entry "sub", an archive entry "a.zip" (5000 B on the disk);
// sub holds 300 B; the archive node holds two members, 1 + 2 B. Other: one 4000 B file.
struct TSizeLibrary
{
    TLibNode* Vol = nullptr;
    TLibNode* Sub = nullptr;
    TLibNode* Archive = nullptr;
    TLibNode* Other = nullptr;

    TSizeLibrary()
    {
        Vol = Lib::Volume(QStringLiteral("Vol"), QString());
        Lib::File(Vol, QStringLiteral("one.txt"), 10);
        Lib::File(Vol, QStringLiteral("two.txt"), 20);
        Sub = Lib::Folder(Vol, QStringLiteral("sub"), 0, 0);
        Lib::File(Sub, QStringLiteral("deep.txt"), 300);
        Archive = Lib::Folder(Vol, QStringLiteral("a.zip"), 0, 5000);
        Lib::File(Archive, QStringLiteral("m1"), 1);
        Lib::File(Archive, QStringLiteral("m2"), 2);
        Other = Lib::Volume(QStringLiteral("Other"), QString());
        Lib::File(Other, QStringLiteral("big.bin"), 4000);
    }
};

// Holds the thread after its Nth file until the test lets it go on.
class TGatedThread final : public TFolderFileSizeThread
{
public:
    TGatedThread(const TLibTree* Tree, int Gate)
        : TFolderFileSizeThread(Tree, nullptr)
        , m_gate(Gate)
    {
    }
    ~TGatedThread() override { Stop(); }
    std::atomic<int> Files { 0 };
    QSemaphore Reached;
    QSemaphore Proceed;

protected:
    void AddSize(qint64 Bytes) override
    {
        TFolderFileSizeThread::AddSize(Bytes);
        if (++Files == m_gate) {
            Reached.release();
            Proceed.acquire();
        }
    }

private:
    int m_gate;
};

} // namespace

class TestSizeThreads : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_globals = std::make_unique<TSession>(); }
    void cleanup() { m_globals.reset(); }
    void totals_data();
    void totals();
    void stopMidCountLeavesTheLastTotal();

private:
    std::unique_ptr<TSession> m_globals;
};

void TestSizeThreads::totals_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<qint64>("expected");
    // An archive counts with its bytes on the disk; its members only inside it.
    QTest::newRow("whole tree") << QString() << qint64(10 + 20 + 300 + 5000 + 4000);
    QTest::newRow("volume") << "Vol" << qint64(10 + 20 + 300 + 5000);
    QTest::newRow("folder") << "sub" << qint64(300);
    QTest::newRow("archive node") << "a.zip" << qint64(3);
}

void TestSizeThreads::totals()
{
    QFETCH(QString, start);
    QFETCH(qint64, expected);
    TSizeLibrary lib;
    const TLibNode* node = start.isEmpty() ? nullptr : FindNodeByText(&GlobalData->VolumeTree, start);
    TFolderFileSizeThread thread(node ? nullptr : &GlobalData->VolumeTree, node);
    QSignalSpy totals(&thread, &TFileSizeThread::TotalChanged);
    PrepareForSizeThreads(&GlobalData->VolumeTree);
    thread.start();
    QVERIFY(thread.wait(30000));
    QCOMPARE(thread.Total(), expected);
    // The last report is the exact total, delivered even when the count took under 50 ms.
    QVERIFY(!totals.isEmpty());
    QCOMPARE(totals.last().first().toLongLong(), expected);
}

void TestSizeThreads::stopMidCountLeavesTheLastTotal()
{
    // 200 files of 1 B each in one volume; the thread is held after its 50th.
    TLibNode* vol = Lib::Volume(QStringLiteral("Many"), QString());
    for (int i = 0; i < 200; ++i)
        Lib::File(vol, QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')), 1);
    PrepareForSizeThreads(&GlobalData->VolumeTree);
    TGatedThread thread(&GlobalData->VolumeTree, 50);
    QSignalSpy totals(&thread, &TFileSizeThread::TotalChanged);
    thread.start();
    QVERIFY(thread.Reached.tryAcquire(1, 30000));
    const qsizetype reportsBeforeStop = totals.size();
    thread.RequestStop();
    thread.Proceed.release();
    QVERIFY(thread.wait(30000));
    QCOMPARE(thread.Files.load(), 50);
    QCOMPARE(thread.Total(), qint64(50));
    QCOMPARE(totals.size(), reportsBeforeStop);
}

QTEST_GUILESS_MAIN(TestSizeThreads)
#include "tst_kx_unit_SizeThreads.moc"
