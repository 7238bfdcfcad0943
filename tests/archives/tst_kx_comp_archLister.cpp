// tst_kx_comp_archLister.cpp: 7z, tar and ISO listing on archives written here, damaged ones and Stop
#include "archives/kx_comp_archLister.h"
#include "base/kx_unit_Progress.h"
#include "kx_testScan.h"
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Presses Stop at the given call of ProcessEvents, as a user would while events run.
class TStopAt final : public TProgress
{
public:
    explicit TStopAt(int Call)
        : m_stopAt(Call)
    {
    }
    int Calls = 0;
    void BeginAction(const QString&, qint64) override { }
    void ShowProgress(const QString&, qint64) override { ProcessEvents(); }
    void ProcessEvents() override
    {
        if (++Calls == m_stopAt)
            m_stopped = true;
    }
    void ShowStatus(const QString&, const QString&, bool) override { }
    void AddMessage(const QString&) override { }
    void EndAction(const QString&) override { }
    void EndFailedAction() override { }
    void SetStopped(bool Value) override { m_stopped = Value; }
    bool IsStopped() const override { return m_stopped; }

private:
    int m_stopAt;
    bool m_stopped = false;
};

QByteArray randomBytes(qsizetype Size)
{
    QByteArray b(Size, '\0');
    QRandomGenerator gen(5);
    for (char& c : b)
        c = char(gen.bounded(256));
    return b;
}

struct TListed
{
    bool Ok = false;
    QStringList Names; // folders end in "/"
    QList<qint64> Sizes;
    QString Error;
};

TListed list(const QString& Path, TProgress* Progress = nullptr)
{
    TListed l;
    TArchiveLister lister;
    lister.OnMember = [&](TArchiveLister&, const TArchiveMember& M) {
        l.Names << M.Name + (M.Directory ? QStringLiteral("/") : QString());
        l.Sizes << M.Size;
    };
    l.Ok = lister.List(Path, Progress);
    l.Error = lister.ErrorText;
    return l;
}

const QList<TZipMember> kMembers { { "d/", {}, 1500000000 }, { "d/a.txt", QByteArray(10, 'a'), 1500000000 },
    { "b.bin", QByteArray(300000, 'b'), 1600000000 } };

} // namespace

class TestArchiveLister : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void membersOfEachKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("filter");
        QTest::newRow("tar") << "a.tar"
                             << "pax"
                             << "";
        QTest::newRow("tar.gz") << "a.tar.gz"
                                << "pax"
                                << "gzip";
        QTest::newRow("tar.bz2") << "a.tar.bz2"
                                 << "gnutar"
                                 << "bzip2";
        QTest::newRow("tar.xz") << "a.tar.xz"
                                << "ustar"
                                << "xz";
        QTest::newRow("tar.zst") << "a.tar.zst"
                                 << "pax"
                                 << "zstd";
        QTest::newRow("7z") << "a.7z"
                            << "7zip"
                            << "";
        QTest::newRow("iso") << "a.iso"
                             << "iso9660"
                             << "";
    }
    void membersOfEachKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(QString, filter);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        writeArchive(
            path, format.toLatin1().constData(), filter.isEmpty() ? nullptr : filter.toLatin1().constData(), kMembers);
        const TListed l = list(path);
        QVERIFY2(l.Ok, qPrintable(l.Error));
        QVERIFY(l.Names.contains("d/a.txt") && l.Names.contains("b.bin"));
        QCOMPARE(l.Sizes[l.Names.indexOf("b.bin")], 300000);
        QCOMPARE(l.Sizes[l.Names.indexOf("d/a.txt")], 10);
    }

    // Damaged input ends the listing with a reason; what was read before stays delivered.
    void damagedInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");

        QTemporaryDir dir;
        const QString tgz = dir.filePath("a.tgz");
        writeArchive(tgz, "pax", "gzip", { { "a.txt", randomBytes(1000), 1 }, { "b.txt", randomBytes(400000), 1 } });
        QFile f(tgz);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("random bytes") << randomBytes(5000) << QStringList();
        QTest::newRow("gzip stream cut") << good.left(good.size() / 2) << QStringList { "a.txt", "b.txt" };
        QTest::newRow("7z signature only") << QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8) << QStringList();
    }
    void damagedInput()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QFile f(dir.filePath("x.tar.gz"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const TListed l = list(f.fileName());
        QVERIFY(!l.Ok);
        QVERIFY(!l.Error.isEmpty());
        QTEST(l.Names, "names");
    }

    void missingFileOrFolder()
    {
        QTemporaryDir dir;
        QVERIFY(!list(dir.filePath("none.tar")).Ok);
        QVERIFY(!list(dir.path()).Ok);
    }

    // A compressed stream is walked by decompressing it: Stop is asked between input blocks,
    // so it ends a long member at once, not after it.
    void stopAnswersDuringDecompression()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.tar.gz");
        writeArchive(path, "pax", "gzip", { { "big.bin", randomBytes(4 << 20), 1 }, { "after.txt", "x", 1 } });
        TStopAt whole(-1);
        const TListed all = list(path, &whole);
        QVERIFY(all.Ok);
        QCOMPARE(all.Names, QStringList({ "big.bin", "after.txt" }));
        QVERIFY(whole.Calls > 10);

        TStopAt progress(3);
        TArchiveLister lister;
        QStringList names;
        lister.OnMember = [&](TArchiveLister&, const TArchiveMember& M) { names << M.Name; };
        QVERIFY(!lister.List(path, &progress));
        QVERIFY(lister.Stopped);
        QCOMPARE(names, QStringList { "big.bin" });
        QCOMPARE(progress.Calls, 3); // nothing more was read once Stop was pressed
    }
};

QTEST_GUILESS_MAIN(TestArchiveLister)
#include "tst_kx_comp_archLister.moc"
