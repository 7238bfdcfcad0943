// tst_kx_unit_SizeTotals.cpp: totals over sizes near the int64 limit, from a scanned ZIP64 archive to a reloaded file
#include "app/kx_unit_Session.h"
#include "archives/kx_comp_archRAR.h"
#include "base/kx_unit_SizeArith.h"
#include "exchange/kx_unit_Export.h"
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
#include "scan/kx_unit_Update.h"
#include "search/kx_unit_Search.h"
#include <QDir>
#include <QDirIterator>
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
    void everyTotalIsWhatTheMediumHolds();

private:
    void checkTotals(const QString& Source);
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
    // Members count inside their archive only: the volume is the two real files.
    QCOMPARE(volume->Folder()->Size, 5 + zip.size());
    QCOMPARE(archive->Folder()->Size, kMaxSize);

    lib.Recount();
    QCOMPARE(lib.FileCount, 4);
    QCOMPARE(lib.TotalSize, 5 + zip.size());
    QCOMPARE(FolderEntriesSize(archive->Folder()), kMaxSize);

    PrepareForSizeThreads(&m_global->VolumeTree);
    for (const TLibNode* start : { static_cast<const TLibNode*>(nullptr), static_cast<const TLibNode*>(archive) }) {
        TFolderFileSizeThread thread(start ? nullptr : &m_global->VolumeTree, start);
        thread.start();
        QVERIFY(thread.wait());
        QCOMPARE(thread.Total(), start ? kMaxSize : 5 + zip.size());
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

    // Loading gives the same totals as the scan.
    const QString file = m_dir->filePath(QStringLiteral("huge.kxc"));
    SaveLibrary(lib, file, *GlobalData);
    LoadLibrary(lib, file, false, GlobalData->LoadOptions(lib));
    volume = m_global->VolumeTree.FirstNode();
    QCOMPARE(volume->Folder()->Size, 5 + zip.size());
    QCOMPARE(FolderDisplaySize(volume->Folder()), 5 + zip.size());
    QCOMPARE(lib.TotalSize, 5 + zip.size());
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
    GlobalData->Stopped = false; // as during a scan: Stop is asked between members
    TRAR reader;
    RarHeaderInfo header;
    header.MemberName = QStringLiteral("inner\\song.flac");
    header.UnpackedSize = declared;
    scan.AddRarMember(header, reader);
    // "\\" joins the inner folders of a RAR made on Windows.
    const TLibFolder* members = lib.ArchiveNode->Folder();
    QCOMPARE(members->Count(), 1);
    QVERIFY(members->Items(0)->IsFolder);
    const TLibFolder* inner = lib.ArchiveNode->Item(0)->Folder();
    QCOMPARE(inner->Name, QStringLiteral("inner"));
    QTEST(inner->Find(u"song.flac")->Size, "size");
    QTEST(lib.ArchiveNode->Folder()->Size, "size");
}

namespace {

// What du --apparent-size -b adds up below each folder of Root (regular files; the folders' own
// bytes left out), by the folder's path relative to Root ("" for Root itself). Worked out from
// the file system, not from the library.
QHash<QString, qint64> duSums(const QString& Root)
{
    QHash<QString, qint64> sums { { QString(), 0 } };
    const QDir root(Root);
    QDirIterator it(Root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString folder = root.relativeFilePath(info.filePath());
        if (info.isDir()) {
            sums[folder] += 0;
            continue;
        }
        while (!folder.isEmpty()) {
            folder = folder.left(std::max<qsizetype>(folder.lastIndexOf(u'/'), 0));
            sums[folder] += info.size();
        }
    }
    return sums;
}

// Members of the same inner tree in every archive: 420 bytes, 370 of them below project/src.
const QList<TZipMember> kMembers { { "project/", {}, 1600000000 }, { "project/README", QByteArray(50, 'r'), 1600000000 },
    { "project/src/main.c", QByteArray(70, 'm'), 1600000000 },
    { "project/src/lib/util.c", QByteArray(300, 'u'), 1600000000 }, { "project/empty/", {}, 1600000000 } };
constexpr qint64 kMemberTotal = 420;

} // namespace

// Every total the library holds or works out, against the sums of the source tree.
void TestSizeTotals::checkTotals(const QString& Source)
{
    const QHash<QString, qint64> sums = duSums(Source);
    TLibObj& lib = *m_global->Library;
    TLibNode* volume = m_global->VolumeTree.FirstNode();
    QVERIFY(volume);
    const QString top = LibraryPath(volume->Folder());
    int archives = 0;
    for (TLibNode* n = volume; n && (n == volume || n->HasAsParent(volume)); n = n->GetNext()) {
        const TLibFolder* folder = n->Folder();
        if (IsArchiveFolder(folder)) {
            ++archives;
            QCOMPARE(folder->Size, kMemberTotal);
            const TLibNode* src = FindFolderNode(n, LibraryPath(folder) + QStringLiteral("project\\src\\"));
            QVERIFY2(src, qPrintable(LibraryPath(folder)));
            QCOMPARE(FolderDisplaySize(src->Folder()), 370);
            continue;
        }
        if (InArchive(folder))
            continue;
        QString relative = LibraryPath(folder).mid(top.size()).replace(u'\\', u'/');
        relative.chop(relative.endsWith(u'/') ? 1 : 0);
        QVERIFY2(sums.contains(relative), qPrintable(relative));
        QCOMPARE(FolderDisplaySize(folder), sums.value(relative));
        for (int i = 0; i < folder->Count(); ++i) {
            const TLibFolderItem* entry = folder->Items(i);
            const QString name = entry->Name().toString();
            const QString path = relative.isEmpty() ? name : relative + u'/' + name;
            const QFileInfo info(Source + u'/' + path);
            QCOMPARE(EntryTotalSize(entry), info.isDir() ? sums.value(path) : info.size());
        }
    }
    QCOMPARE(archives, 4);

    lib.Recount();
    QCOMPARE(lib.TotalSize, sums.value(QString()));
    PrepareForSizeThreads(&m_global->VolumeTree);
    const TLibNode* packs = FindFolderNode(volume, top + QStringLiteral("packs\\"));
    const TLibNode* zip = FindFolderNode(volume, top + QStringLiteral("packs\\tree.zip\\"));
    QVERIFY(packs && zip);
    const QList<std::pair<const TLibNode*, qint64>> threads { { nullptr, sums.value(QString()) },
        { volume, sums.value(QString()) }, { packs, sums.value(QStringLiteral("packs")) }, { zip, kMemberTotal } };
    for (const auto& [start, expected] : threads) {
        TFolderFileSizeThread thread(start ? nullptr : &m_global->VolumeTree, start);
        thread.start();
        QVERIFY(thread.wait());
        QCOMPARE(thread.Total(), expected);
    }

    // The export's folder lines with their totals.
    TExportOptions options;
    for (const char* name : { "Path", "Name", "Size" })
        options.Fields.push_back({ QString::fromLatin1(name), true });
    SpreadsheetOptions(options);
    options.Folders = options.OnlyFolders = options.FolderTotals = true;
    const QString exported = m_dir->filePath(QStringLiteral("folders.csv"));
    TExportSource library(TExportKind::Library, &m_global->VolumeTree);
    QVERIFY(RunExport(*GlobalData, options, exported, library));
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The folders inside an archive are lines too, with their members' totals.
    const QHash<QString, qint64> inner { { QStringLiteral("project"), kMemberTotal },
        { QStringLiteral("project/src"), 370 }, { QStringLiteral("project/src/lib"), 300 },
        { QStringLiteral("project/empty"), 0 } };
    int folderLines = 0;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(u',');
        QCOMPARE(fields.size(), 3);
        const QString path = (fields[0] + fields[1]).mid(top.size()).replace(u'\\', u'/');
        const QFileInfo info(Source + u'/' + path);
        const qsizetype archiveEnd = path.indexOf(u'/', path.indexOf(QStringLiteral("tree.")));
        const qint64 expected = path.contains(QStringLiteral("tree.")) && archiveEnd > 0
            ? inner.value(path.mid(archiveEnd + 1), -1)
            : info.isDir() ? sums.value(path, -1)
                           : info.size();
        QVERIFY2(fields[2].toLongLong() == expected, qPrintable(line));
        ++folderLines;
    }
    QCOMPARE(folderLines, 3 + 4 + 4 * 4); // docs, deep and packs, the archives, their inner folders
}

// A tree with folders, a folder that holds only archives, and archives of four kinds with the
// same inner folders: after the scan, after a save and a load, and after an update, every
// folder, volume and library total is what the files take on the disk.
void TestSizeTotals::everyTotalIsWhatTheMediumHolds()
{
    const QString source = m_dir->filePath(QStringLiteral("src"));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/docs/deep")));
    makeFile(source + QStringLiteral("/notes.txt"), 100);
    makeFile(source + QStringLiteral("/docs/readme.md"), 2000);
    makeFile(source + QStringLiteral("/docs/deep/x.bin"), 12345);
    QVERIFY(QDir().mkpath(source + QStringLiteral("/packs")));
    writeZip(source + QStringLiteral("/packs/tree.zip"), kMembers);
    writeArchive(source + QStringLiteral("/packs/tree.tar.gz"), "pax", "gzip", kMembers);
    writeArchive(source + QStringLiteral("/packs/tree.7z"), "7zip", nullptr, kMembers);
    writeArchive(source + QStringLiteral("/packs/tree.iso"), "iso9660", nullptr, kMembers);

    TLibObj& lib = *m_global->Library;
    TVolumeScan scan(lib, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
    TAddVolumeRequest request;
    request.Folder = source;
    request.Title = QStringLiteral("Disc");
    QVERIFY(AddVolume(scan, request));
    QVERIFY(lib.CountsValid);
    const qint64 afterScan = lib.TotalSize; // as the add kept it, before any recount
    checkTotals(source);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(afterScan, lib.TotalSize);

    const QString file = m_dir->filePath(QStringLiteral("totals.kxc"));
    SaveLibrary(lib, file, *GlobalData);
    LoadLibrary(lib, file, false, GlobalData->LoadOptions(lib));
    const qint64 afterLoad = lib.TotalSize;
    checkTotals(source);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(afterLoad, lib.TotalSize);

    // The update meets every file and archive again; one file grows.
    makeFile(source + QStringLiteral("/docs/readme.md"), 2500);
    TVolumeScan again(lib, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
    TUpdateRequest update;
    update.Source = source;
    update.RealSource = true;
    QVERIFY(UpdateVolume(again, m_global->VolumeTree.FirstNode(), update));
    checkTotals(source);
}

QTEST_GUILESS_MAIN(TestSizeTotals)
#include "tst_kx_unit_SizeTotals.moc"
