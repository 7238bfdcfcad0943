// tst_kx_comp_archLister.cpp: 7z, tar and ISO listing on archives written here, damaged ones and Stop
#include "archives/kx_comp_archLister.h"
#include "archives/kx_unit_SevenZipHeader.h"
#include "base/kx_unit_Progress.h"
#include "kx_testRar4.h"
#include "kx_testScan.h"
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <archive.h>
#include <archive_entry.h>
#include <lzma.h>

namespace {

// Presses Stop at the given call of ProcessEvents, as a user would while events run.
class TStopAt final : public TProgress
{
public:
    explicit TStopAt(int Call)
        : StopAt(Call)
    {
    }
    int StopAt; // the call (counted from 1) that presses Stop; -1: none
    int Calls = 0;
    void BeginAction(const QString&, qint64) override { }
    void ShowProgress(const QString&, qint64) override { ProcessEvents(); }
    void ProcessEvents() override
    {
        if (++Calls == StopAt)
            m_stopped = true;
    }
    void ShowStatus(const QString&, const QString&, bool) override { }
    void AddMessage(const QString&) override { }
    void EndAction(const QString&) override { }
    void EndFailedAction() override { }
    void SetStopped(bool Value) override { m_stopped = Value; }
    bool IsStopped() const override { return m_stopped; }

private:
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

// A 7z number: the leading one bits of the first byte count the bytes that follow.
QByteArray sevenZipNumber(uint64_t Value)
{
    int more = 0;
    while (more < 8 && Value >= (uint64_t(1) << (7 * (more + 1))))
        ++more;
    QByteArray b(1, char((0xFF00 >> more) & 0xFF));
    if (more < 8)
        b[0] = char(uint8_t(b[0]) | uint8_t(Value >> (8 * more)));
    for (int i = 0; i < more; ++i)
        b.append(char(Value >> (8 * i)));
    return b;
}

// A 7z file: start header, Packed (the packed streams), then NextHeader, with valid CRCs.
QByteArray sevenZipFile(const QByteArray& NextHeader, const QByteArray& Packed = {})
{
    QByteArray tail;
    for (uint64_t v : { uint64_t(Packed.size()), uint64_t(NextHeader.size()) })
        for (int i = 0; i < 8; ++i)
            tail.append(char(v >> (8 * i)));
    put32(tail, crc32(NextHeader));
    QByteArray start("7z\xBC\xAF\x27\x1C\x00\x04", 8);
    put32(start, crc32(tail));
    return start + tail + Packed + NextHeader;
}

// Header, files info, a member count (with a name for each when Named) and the ends of both.
QByteArray sevenZipDeclaring(uint64_t Members, bool Named = false)
{
    QByteArray names(1, '\0'); // not kept in another stream
    for (uint64_t i = 0; Named && i < Members; ++i)
        names += QByteArray("f\0\0\0", 4); // "f" in UTF-16 and its end
    const QByteArray property
        = Named ? QByteArray("\x11", 1) + sevenZipNumber(uint64_t(names.size())) + names : QByteArray();
    return QByteArray("\x01\x05", 2) + sevenZipNumber(Members) + property + QByteArray(2, '\0');
}

// The header packed by LZMA as 7-Zip writes it, behind an encoded-header record.
QByteArray sevenZipLzmaPacked(const QByteArray& Header)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = 1 << 16;
    const lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
    uint32_t propsSize = 0;
    lzma_properties_size(&propsSize, &filters[0]);
    QByteArray props(int(propsSize), '\0');
    lzma_properties_encode(&filters[0], reinterpret_cast<uint8_t*>(props.data()));
    QByteArray packed(Header.size() + 1024, '\0');
    size_t packedSize = 0;
    lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const uint8_t*>(Header.constData()),
        size_t(Header.size()), reinterpret_cast<uint8_t*>(packed.data()), &packedSize, size_t(packed.size()));
    packed.truncate(qsizetype(packedSize));
    QByteArray encoded("\x17\x06\x00\x01\x09", 5);
    encoded += sevenZipNumber(packedSize) + QByteArray("\x00\x07\x0B\x01\x00\x01\x23\x03\x01\x01", 10);
    encoded += sevenZipNumber(uint64_t(props.size())) + props + QByteArray("\x0C", 1)
        + sevenZipNumber(uint64_t(Header.size())) + QByteArray(2, '\0');
    return sevenZipFile(encoded, packed);
}

// A tar.bz2 of one member of Size zero bytes, written as a stream: a few hundred bytes on disk.
void writeZeroBomb(const QString& Path, int64_t Size)
{
    archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    archive_write_add_filter_bzip2(a);
    QCOMPARE(archive_write_open_filename(a, QFile::encodeName(Path).constData()), ARCHIVE_OK);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "zeros.bin");
    archive_entry_set_size(entry, Size);
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    QCOMPARE(archive_write_header(a, entry), ARCHIVE_OK);
    const QByteArray zeros(1 << 20, '\0');
    for (int64_t left = Size; left > 0; left -= zeros.size())
        archive_write_data(a, zeros.constData(), size_t(std::min<int64_t>(left, zeros.size())));
    archive_entry_free(entry);
    archive_write_close(a);
    archive_write_free(a);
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

        // Stop two event calls after the first member: in the middle of its 4 MiB.
        TStopAt progress(-1);
        TArchiveLister lister;
        QStringList names;
        lister.OnMember = [&](TArchiveLister&, const TArchiveMember& M) {
            names << M.Name;
            progress.StopAt = progress.Calls + 2;
        };
        QVERIFY(!lister.List(path, &progress));
        QVERIFY(lister.Stopped);
        QCOMPARE(names, QStringList { "big.bin" });
        QCOMPARE(progress.Calls, progress.StopAt); // nothing more was read once Stop was pressed
    }
    // libarchive sizes its tables from the counts a 7z header declares, before any check: a
    // header of a few bytes must not reach it with a hundred million members.
    void sevenZipDeclaredCountsAreChecked_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain header") << sevenZipFile(sevenZipDeclaring(99999999));
        QTest::newRow("LZMA-packed header") << sevenZipLzmaPacked(sevenZipDeclaring(99999999));
        QTest::newRow("members of no bytes, beyond the ceiling")
            << sevenZipFile(sevenZipDeclaring(TArchiveLimits::kMaxMembers + 1) + QByteArray(12 << 20, '\0'));
    }
    void sevenZipDeclaredCountsAreChecked()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QFile f(dir.filePath("many.7z"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const TListed l = list(f.fileName());
        QVERIFY(!l.Ok);
        QVERIFY2(l.Error.contains("members") || l.Error.contains("declares"), qPrintable(l.Error));
        QVERIFY(l.Names.isEmpty());
    }

    // The check on its own: small counts pass, plain or packed by LZMA as 7-Zip packs them; a
    // header packed another way cannot be checked and is refused.
    void sevenZipHeaderCheck_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("passes");
        QTest::newRow("plain, 3 named members") << sevenZipFile(sevenZipDeclaring(3, true)) << true;
        QTest::newRow("LZMA-packed, 3 named members") << sevenZipLzmaPacked(sevenZipDeclaring(3, true)) << true;
        QTest::newRow("plain, 3 members of no bytes") << sevenZipFile(sevenZipDeclaring(3)) << false;
        QTest::newRow("plain, 1001 named members") << sevenZipFile(sevenZipDeclaring(1001, true)) << false;
        QTest::newRow("LZMA-packed, 1001 named members") << sevenZipLzmaPacked(sevenZipDeclaring(1001, true)) << false;
        QByteArray deflate = sevenZipLzmaPacked(sevenZipDeclaring(3, true));
        const qsizetype coder = deflate.indexOf(QByteArray("\x23\x03\x01\x01", 4));
        deflate.replace(coder + 1, 3, QByteArray("\x04\x01\x08", 3));
        // The CRC of the changed header is left wrong: the check does not read it.
        QTest::newRow("packed by Deflate") << deflate << false;
    }
    void sevenZipHeaderCheck()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, passes);
        QTemporaryDir dir;
        QFile f(dir.filePath("a.7z"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write(bytes);
        f.flush();
        QString error;
        QCOMPARE(CheckSevenZipHeader(f.handle(), bytes.size(), 1000, error), passes);
        QCOMPARE(error.isEmpty(), passes);
    }

    // A bzip2 stream of a few hundred bytes unpacking to 80 MiB ends at the ceiling (1000 times
    // its size, but at least 64 MiB), keeping its member; Stop is asked between unpacked
    // blocks, not only between the few input blocks.
    void decompressionBombIsBounded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("bomb.tar.bz2");
        writeZeroBomb(path, TArchiveLimits::kMinUnpackedBytes + (16 << 20));
        QVERIFY(QFileInfo(path).size() * TArchiveLimits::kMaxRatio < TArchiveLimits::kMinUnpackedBytes);
        TStopAt never(-1);
        const TListed l = list(path, &never);
        QVERIFY(!l.Ok);
        QVERIFY2(l.Error.startsWith("unpacks to more than"), qPrintable(l.Error));
        QCOMPARE(l.Names, QStringList { "zeros.bin" });

        TStopAt stop(3);
        TArchiveLister lister;
        QVERIFY(!lister.List(path, &stop));
        QVERIFY(lister.Stopped);
        QCOMPARE(stop.Calls, 3);
    }

    // Members beyond one per byte of the archive, and a name longer than any path, end the
    // listing with the members read so far.
    void memberCountAndNameLength()
    {
        QTemporaryDir dir;
        const QString many = dir.filePath("many.tar.bz2");
        QList<TZipMember> same;
        for (int i = 0; i < 3000; ++i)
            same << TZipMember { "a", {}, 1 };
        writeArchive(many, "ustar", "bzip2", same);
        QVERIFY(QFileInfo(many).size() < 1000);
        const TListed m = list(many);
        QVERIFY(!m.Ok);
        QCOMPARE(m.Error, QStringLiteral("more than 1000 members"));
        QCOMPARE(m.Names.size(), 1000);

        const QString longName = dir.filePath("long.tar");
        const QByteArray name(TArchiveLimits::kMaxNameBytes + 1, 'n');
        writeArchive(
            longName, "pax", nullptr, { { "first", "1", 1 }, { name.constData(), "2", 1 }, { "after", "3", 1 } });
        const TListed n = list(longName);
        QVERIFY(!n.Ok);
        QVERIFY2(n.Error.contains("name longer than"), qPrintable(n.Error));
        QCOMPARE(n.Names, QStringList { "first" });
    }
};

QTEST_GUILESS_MAIN(TestArchiveLister)
#include "tst_kx_comp_archLister.moc"
