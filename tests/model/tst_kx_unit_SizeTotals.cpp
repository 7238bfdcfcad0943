// tst_kx_unit_SizeTotals.cpp: totals over sizes near the int64 limit, from a scanned ZIP64 archive to a reloaded file
#include "app/kx_unit_Session.h"
#include "archives/kx_comp_archRAR.h"
#include "base/kx_unit_SizeArith.h"
#include "kx_testScan.h"
#include "kx_testSupport.h"
#include "kx_testZipBytes.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibFile.h"
#include "model/kx_unit_SizeThreads.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include "properties/kx_unit_Properties.h"
#include "scan/kx_unit_Scan.h"
#include "search/kx_unit_Search.h"
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestSizeTotals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hugeArchiveMembersSaturateEveryTotal();
    void rarMemberSizesAreCapped_data();
    void rarMemberSizesAreCapped();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TSession> m_global;
    TScanView m_view;
};

void TestSizeTotals::init()
{
    TKeyStore::Reset();
    TKeyStore::Instance().DeleteKey(SettingsRoot);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_global = std::make_unique<TSession>();
    m_view = TScanView();
    m_global->View = &m_view;
    m_global->Handlers.LoadDefaultHandlers();
    m_global->AlphaSort = false;
}

void TestSizeTotals::cleanup()
{
    m_global.reset();
}

// A ZIP64 archive may declare any size up to 2^64 - 1 for a member that holds three bytes (disk
// images named .img: an .iso name would make them archives, which the size thread leaves out).
// Three such members and one real 5-byte file add up far past what int64 holds: every total
// stays at the largest size instead of wrapping to a negative number.
void TestSizeTotals::hugeArchiveMembersSaturateEveryTotal()
{
    const QString source = m_dir->filePath(QStringLiteral("src"));
    QVERIFY(QDir().mkpath(source));
    makeFile(source + QStringLiteral("/small.txt"), 5);
    const QByteArray zip = BuildZipBytes({ { "a.img", "abc", false, ~0ull },
        { "b.img", "abc", false, quint64(kMaxSize) }, { "c.img", "abc", false, 1ull << 63 } });
    QVERIFY(WriteFileBytes(source + QStringLiteral("/huge.zip"), zip));

    TLibObj& lib = *m_global->Library;
    TVolumeScan scan(lib, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
    TAddVolumeRequest request;
    request.Folder = source;
    request.Title = QStringLiteral("Disc");
    TLibNode* volume = AddVolume(scan, request);
    QVERIFY(volume);
    TLibNode* archive = FindFolderNode(volume, QStringLiteral("Disc\\huge.zip\\"));
    QVERIFY(archive);
    QCOMPARE(archive->Folder()->Count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(archive->Folder()->Items(i)->Size, kMaxSize);
    // Members add nothing to the folder sizes of a scan: the volume is the two real files.
    QCOMPARE(volume->Folder()->Size, 5 + zip.size());

    lib.Recount();
    QCOMPARE(lib.FileCount, 4);
    QCOMPARE(lib.TotalSize, kMaxSize);
    QCOMPARE(FolderEntriesSize(archive->Folder()), kMaxSize);

    {
        PrepareForSizeThreads(&m_global->VolumeTree);
        TFolderFileSizeThread thread(&m_global->VolumeTree, nullptr);
        thread.start();
        QVERIFY(thread.wait());
        QCOMPARE(thread.Total(), kMaxSize);
    }

    {
        TSearch search(*GlobalData->Library, *GlobalData);
        search.Criteria.Name = QStringLiteral(".img");
        QVERIFY(search.Run());
        QCOMPARE(search.Results.Rows.size(), size_t(3));
        QCOMPARE(search.ReportedCounters().Size, kMaxSize);
    }

    {
        TPropertiesEdit properties(GlobalData->Tags);
        QList<TLibFolderItem*> members;
        for (int i = 0; i < 3; ++i)
            members << archive->Folder()->Items(i);
        properties.Fill(&lib, members, { archive }, archive);
        QCOMPARE(properties.Texts[ptFileSize], SizeText(m_global->SizeUnit, double(kMaxSize)));
    }

    // Loading adds every entry to its folder and volume, members included.
    const QString file = m_dir->filePath(QStringLiteral("huge.kxc"));
    SaveLibrary(lib, file, *GlobalData);
    LoadLibrary(lib, file, false, GlobalData->LoadOptions(lib));
    volume = m_global->VolumeTree.FirstNode();
    QCOMPARE(volume->Folder()->Size, kMaxSize);
    QCOMPARE(FolderDisplaySize(volume->Folder()), kMaxSize);
    QCOMPARE(lib.TotalSize, kMaxSize);
    QCOMPARE(volume->Item(0)->Folder()->Size, kMaxSize);

    // Taking the members out again subtracts from the saturated totals without going below 0.
    archive = volume->Item(0);
    while (archive->Folder()->Count())
        archive->Folder()->Delete(archive->Folder()->Items(0));
    QCOMPARE(archive->Folder()->Size, 0);
}

// The RAR reader reports sizes unsigned; one past the signed range must not become negative.
void TestSizeTotals::rarMemberSizesAreCapped_data()
{
    QTest::addColumn<quint64>("declared");
    QTest::addColumn<qint64>("size");
    QTest::newRow("5 bytes") << quint64(5) << qint64(5);
    QTest::newRow("2^63") << (quint64(1) << 63) << kMaxSize;
    QTest::newRow("2^64 - 1") << ~quint64(0) << kMaxSize;
}
void TestSizeTotals::rarMemberSizesAreCapped()
{
    QFETCH(quint64, declared);
    TLibObj& lib = *m_global->Library;
    auto root = std::make_unique<TLibFolder>();
    root->Name = QStringLiteral("Disc");
    TLibNode* volume = AddFolderNode(lib.Tree, nullptr, std::move(root));
    auto archive = std::make_unique<TLibFolder>();
    archive->Name = QStringLiteral("songs.rar");
    lib.ArchiveNode = AddFolderNode(lib.Tree, volume, std::move(archive));

    TVolumeScan scan(lib, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
    TRAR reader;
    RarHeaderInfo header;
    header.MemberName = QStringLiteral("inner\\song.flac");
    header.UnpackedSize = declared;
    scan.AddRarMember(header, reader);
    const TLibFolder* members = lib.ArchiveNode->Folder();
    QCOMPARE(members->Count(), 1);
    QTEST(members->Items(0)->Size, "size");
}

QTEST_GUILESS_MAIN(TestSizeTotals)
#include "tst_kx_unit_SizeTotals.moc"
