// tst_kx_unit_ContentDuplicates.cpp: duplicates by name and size or by content, and the files only one volume holds
#include "kx_testSearchLibrary.h"
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include "search/kx_unit_OnlyHere.h"
#include "search/kx_unit_Search.h"
#include <QTest>

namespace {

TLibFolderItem* file(TLibNode* Node, const QString& Name, qint64 Size, const QString& ChecksumLine = {})
{
    TLibFolderItem* e = TTestSearchLibrary::File(Node, Name, Size);
    if (!ChecksumLine.isEmpty())
        EntryTags(*e).Items << QStringLiteral("Checksum=") + ChecksumLine;
    return e;
}

QString xxh(char Digit)
{
    return QStringLiteral("xxh3-128:") + QString(32, QChar::fromLatin1(Digit));
}

QStringList paths(const std::vector<TSearchRow>& Rows)
{
    QStringList list;
    for (const TSearchRow& r : Rows)
        list << EntryLibraryPath(r.Entry);
    list.sort();
    return list;
}

} // namespace

class TestContentDuplicates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void duplicateKinds_data();
    void duplicateKinds();
    void onlyHere_data();
    void onlyHere();

private:
    std::unique_ptr<TSession> m_data;
};

// Disc1: song.mp3 100 (xxh a), Copy of song.mp3 100 (xxh a), other.mp3 100 (xxh b), bad.bin 100
//        (malformed line), plain.txt 7 (no checksum), zip/ m.txt 5 (crc 1111aaaa)
// Disc2: SONG.MP3 100 (xxh a), other.mp3 100 (xxh c), plain.txt 7, renamed.txt 5 (crc 1111aaaa),
//        plain.txt of another size in sub/ (8)
void TestContentDuplicates::init()
{
    m_data = std::make_unique<TSession>();
    TLibNode* disc1 = TTestSearchLibrary::Volume(QStringLiteral("Disc1"), {});
    file(disc1, QStringLiteral("song.mp3"), 100, xxh('a'));
    file(disc1, QStringLiteral("Copy of song.mp3"), 100, xxh('a'));
    file(disc1, QStringLiteral("other.mp3"), 100, xxh('b'));
    file(disc1, QStringLiteral("bad.bin"), 100, QStringLiteral("xxh3-128:ZZ"));
    file(disc1, QStringLiteral("plain.txt"), 7);
    TLibNode* zip = TTestSearchLibrary::Folder(disc1, QStringLiteral("pack.zip"));
    file(zip, QStringLiteral("m.txt"), 5, QStringLiteral("crc32:1111aaaa"));
    TLibNode* disc2 = TTestSearchLibrary::Volume(QStringLiteral("Disc2"), {});
    file(disc2, QStringLiteral("SONG.MP3"), 100, xxh('a'));
    file(disc2, QStringLiteral("other.mp3"), 100, xxh('c'));
    file(disc2, QStringLiteral("plain.txt"), 7);
    file(disc2, QStringLiteral("renamed.txt"), 5, QStringLiteral("crc32:1111aaaa"));
    TLibNode* sub = TTestSearchLibrary::Folder(disc2, QStringLiteral("sub"));
    file(sub, QStringLiteral("plain.txt"), 8);
}

void TestContentDuplicates::cleanup()
{
    m_data.reset();
}

void TestContentDuplicates::duplicateKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("withoutChecksum");
    QTest::newRow("by name: sizes and contents do not matter")
        << int(TDuplicateKind::Name)
        << QStringList { "Disc1\\other.mp3", "Disc1\\plain.txt", "Disc1\\song.mp3", "Disc2\\SONG.MP3",
               "Disc2\\other.mp3", "Disc2\\plain.txt", "Disc2\\sub\\plain.txt" }
        << 0;
    QTest::newRow("by name and size: the plain.txt of 8 bytes is left")
        << int(TDuplicateKind::NameAndSize)
        << QStringList { "Disc1\\other.mp3", "Disc1\\plain.txt", "Disc1\\song.mp3", "Disc2\\SONG.MP3",
               "Disc2\\other.mp3", "Disc2\\plain.txt" }
        << 0;
    // Copies under other names pair up; equal sizes of other contents do not; entries without a
    // checksum (folders, plain.txt, the malformed bad.bin) are left out and counted.
    QTest::newRow("by content") << int(TDuplicateKind::Content)
                                << QStringList { "Disc1\\Copy of song.mp3", "Disc1\\pack.zip\\m.txt", "Disc1\\song.mp3",
                                       "Disc2\\SONG.MP3", "Disc2\\renamed.txt" }
                                << 6;
}

void TestContentDuplicates::duplicateKinds()
{
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    QFETCH(int, withoutChecksum);
    TSearch search(*GlobalData->Library, *GlobalData);
    search.Criteria.Duplicates = true;
    search.Criteria.DuplicateKind = TDuplicateKind(kind);
    QVERIFY(search.Run());
    QCOMPARE(paths(search.Results.DupRows), expected);
    QCOMPARE(search.Results.WithoutChecksum, withoutChecksum);
    QCOMPARE(search.Results.MalformedChecksums, kind == int(TDuplicateKind::Content) ? 1 : 0);
    // The groups' counts: every row of a content group of three shows 3.
    if (kind == int(TDuplicateKind::Content))
        for (const TSearchRow& r : search.Results.DupRows)
            QCOMPARE(r.DuplicateCount, r.Entry->Size == 100 ? 3 : 2);
}

void TestContentDuplicates::onlyHere_data()
{
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QStringList>("expected"); // path and how it was judged
    QTest::addColumn<qint64>("size");
    // song.mp3 and its copy are on Disc2 by content; other.mp3 has a namesake of equal size but
    // other content there; bad.bin is judged by name and size, as a file without checksum;
    // plain.txt has a namesake of that size; m.txt a copy by CRC under another name; the
    // archive file itself, read without checksums, has no namesake.
    QTest::newRow("Disc1") << "Disc1"
                           << QStringList { "Disc1\\bad.bin name-size", "Disc1\\other.mp3 checksum",
                                  "Disc1\\pack.zip name-size" }
                           << qint64(200);
    QTest::newRow("Disc2") << "Disc2" << QStringList { "Disc2\\other.mp3 checksum", "Disc2\\sub\\plain.txt name-size" }
                           << qint64(108);
}

void TestContentDuplicates::onlyHere()
{
    QFETCH(QString, volume);
    QFETCH(QStringList, expected);
    QFETCH(qint64, size);
    TLibNode* node = nullptr;
    for (int i = 0; i < GlobalData->VolumeTree.TopCount(); ++i)
        if (GlobalData->VolumeTree.Child(nullptr, i)->Folder()->Name == volume)
            node = GlobalData->VolumeTree.Child(nullptr, i);
    QVERIFY(node);
    const TOnlyHereResult result = FindOnlyHere(GlobalData->VolumeTree, { node });
    QStringList found;
    for (const TOnlyHereRow& row : result.Rows)
        found << EntryLibraryPath(row.Entry)
                + (row.ByChecksum ? QStringLiteral(" checksum") : QStringLiteral(" name-size"));
    found.sort();
    QCOMPARE(found, expected);
    QCOMPARE(result.TotalSize, size);

    // Both volumes selected: nothing is elsewhere, so every file is listed.
    const TOnlyHereResult both = FindOnlyHere(
        GlobalData->VolumeTree, { GlobalData->VolumeTree.Child(nullptr, 0), GlobalData->VolumeTree.Child(nullptr, 1) });
    QCOMPARE(both.Rows.size(), size_t(12));
}

QTEST_GUILESS_MAIN(TestContentDuplicates)
#include "tst_kx_unit_ContentDuplicates.moc"
