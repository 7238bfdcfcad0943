// tst_kx_comp_archZIP.cpp: ZIP member listing on archives written here and on real ones
#include "archives/kx_comp_archZIP.h"
#include "archives/kx_unit_ArchiveTime.h"
#include "kx_testManifest.h"
#include "kx_testSupport.h"
#include "kx_testZipBytes.h"
#include "platform/kx_unit_Text8.h"
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

namespace {

using Member = TZipBytesMember;

// Some rows compute byte offsets from these names and data (15 characters and 5 bytes for the
// first, 9 and 300 for the second), so changing them shifts those offsets.
QList<Member> threeMembers()
{
    return { { "docs/readme.txt", "hello" }, { "a/b/c.bin", QByteArray(300, 'x') }, { "top.txt", "" } };
}

// What one read delivered through the events.
struct Listing
{
    // Names, Sizes and Times run in parallel by index. They are appended on each update, so a
    // second update would show up as doubled names too.
    QStringList Names;
    QList<qint64> Sizes;
    QList<double> Times;
    int DirUpdates = 0;
    QStringList Messages;
    QString ErrorKey;
};

Listing listZip(const QString& Path)
{
    Listing l;
    TZip zip;
    // The handlers must be set before SetZipFilename, because that call reads the file and raises
    // the events. They refer to l, which outlives zip.
    zip.OnDirUpdate = [&](TZip& z) {
        ++l.DirUpdates;
        for (int i = 0; i < z.Count(); ++i) {
            l.Names << z.Entries(i).FileName;
            l.Sizes << z.Entries(i).UncompressedSize;
            l.Times << z.Entries(i).MemberTime();
        }
    };
    zip.OnMessage
        = [&](TZip&, int32_t Code, const QString& Text) { l.Messages << QString::number(Code) + ": " + Text; };
    // An error doesn't discard what was delivered before it: a listing can hold both names and an
    // error key, as the truncated archive shows.
    try {
        zip.SetZipFilename(Path);
    } catch (const EZipError& e) {
        l.ErrorKey = QString::fromLatin1(e.Key());
    }
    return l;
}

// Returns an empty path when the file can't be opened or is written short; listsArchive checks for
// that before it lists anything.
QString writeFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes)
{
    const QString path = Dir.filePath(Name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
        return {};
    return path;
}

const QString kNoEntries = QStringLiteral("1: No valid zip entries found");

} // namespace

class TestZip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsArchive_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QString>("errorKey");
        QTest::addColumn<QStringList>("messages");

        const QStringList three { "docs/readme.txt", "a/b/c.bin", "top.txt" };
        const QList<qint64> threeSizes { 5, 300, 0 };
        QTest::newRow("three stored members")
            << "a.zip" << BuildZipBytes(threeMembers()) << three << threeSizes << "" << QStringList();
        // Here the central directory is present as well; the row further down repeats the members
        // without it.
        QList<Member> described = threeMembers();
        for (Member& m : described)
            m.Descriptor = true;
        QTest::newRow("sizes in data descriptors")
            << "a.zip" << BuildZipBytes(described) << three << threeSizes << "" << QStringList();
        // With a central directory, leading bytes don't hinder the listing, be it 1000, 20000 or
        // 70000 of them.
        QTest::newRow("self-extracting, archive at 20000")
            << "setup.exe" << BuildZipBytes(threeMembers(), { QByteArray(20000, 'M') }) << three << threeSizes << ""
            << QStringList();
        QTest::newRow("self-extracting, archive at 1000")
            << "setup.exe" << BuildZipBytes(threeMembers(), { QByteArray(1000, 'M') }) << three << threeSizes << ""
            << QStringList();
        QTest::newRow("70000 leading bytes") << "a.zip" << BuildZipBytes(threeMembers(), { QByteArray(70000, '\0') })
                                             << three << threeSizes << "" << QStringList();
        // 5 << 30 is 5368709120, more than 32 bits can hold, declared for three bytes of data; the
        // listing has to report the declared size.
        QList<Member> big { { "disc.iso", "abc", false, 5ull << 30 } };
        QTest::newRow("ZIP64 sizes past 4 GiB") << "a.zip" << BuildZipBytes(big) << QStringList { "disc.iso" }
                                                << QList<qint64> { 5ll << 30 } << "" << QStringList();
        // Declared sizes past the signed range are capped, never read as negative.
        QTest::newRow("ZIP64 size 2^64 - 1")
            << "a.zip" << BuildZipBytes({ { "all.bin", "abc", false, ~0ull } }) << QStringList { "all.bin" }
            << QList<qint64> { std::numeric_limits<qint64>::max() } << "" << QStringList();
        QTest::newRow("ZIP64 end records") << "a.zip" << BuildZipBytes(threeMembers(), { {}, true, true }) << three
                                           << threeSizes << "" << QStringList();
        const QByteArray longName = QByteArray("deep/") + QByteArray(300, 'n');
        QTest::newRow("name of 305 characters")
            << "a.zip" << BuildZipBytes({ { longName, "1234" } }) << QStringList { QString::fromLatin1(longName) }
            << QList<qint64> { 4 } << "" << QStringList();
        // An archive that is valid but empty gives no message, unlike the zero-length file further
        // down, which gets kNoEntries.
        QTest::newRow("empty archive") << "a.zip" << BuildZipBytes({}) << QStringList() << QList<qint64>() << ""
                                       << QStringList();

        // Without a central directory the local headers are walked.
        QByteArray noDir = BuildZipBytes(threeMembers(), { {}, false });
        // The walk lists all three members but meets the end of the file with no directory, which
        // raises txtzipmsg2. In the next row a directory signature behind the same bytes ends the
        // walk without an error.
        QTest::newRow("no central directory")
            << "a.zip" << noDir << three << threeSizes << "txtzipmsg2" << QStringList();
        QTest::newRow("walk ends at a central directory")
            << "a.zip" << noDir + QByteArray("PK\x01\x02", 4) + QByteArray(40, '\0') << three << threeSizes << ""
            << QStringList();
        QByteArray cut = BuildZipBytes(threeMembers());
        // Local header 30, name 15 and data 5 for the first member, then 30 and 9 for the second
        // and 100 of its 300 data bytes: 189 in all. The second member's header is whole, yet it
        // must not be listed.
        cut.truncate(30 + 15 + 5 + 30 + 9 + 100);
        QTest::newRow("truncated in the second member's data") << "a.zip" << cut << QStringList { "docs/readme.txt" }
                                                               << QList<qint64> { 5 } << "txtzipmsg4" << QStringList();
        QTest::newRow("descriptors without central directory")
            << "a.zip" << BuildZipBytes(described, { {}, false }) + QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')
            << three << threeSizes << "" << QStringList();
        // The file starts with P P K P K 3 4. A byte that breaks off a match may itself begin the
        // signature, so the search has to take it as a possible new P, or it would run past the
        // real header.
        QTest::newRow("header behind P P K")
            << "a.zip"
            << QByteArray("PPK") + BuildZipBytes({ { "x", "1" } }, { {}, false }) + QByteArray("PK\x05\x06", 4)
            << QStringList { "x" } << QList<qint64> { 1 } << "" << QStringList();
        // The false header is 28 bytes long, two fewer than the fixed part of a local header, so
        // the real one starts inside it. The search must resume close behind the false signature
        // and not behind a full header.
        QTest::newRow("damaged first header, second one found")
            << "a.zip" << QByteArray("PK\x03\x04", 4) + QByteArray(24, '\x7f') + noDir << three << threeSizes
            << "txtzipmsg2" << QStringList();
        // The same 70000 bytes are no obstacle when a central directory exists. Without one,
        // headers this far into the file are not looked for, and the message is expected in place
        // of an error.
        QTest::newRow("local headers only after 70000 bytes")
            << "a.zip" << QByteArray(70000, '\0') + noDir << QStringList() << QList<qint64>() << ""
            << QStringList { kNoEntries };
        QTest::newRow("local headers only, self-extracting at 10000")
            << "setup.exe" << QByteArray(10000, 'M') + noDir << QStringList() << QList<qint64>() << ""
            << QStringList { kNoEntries };

        QTest::newRow("zero-length file")
            << "a.zip" << QByteArray() << QStringList() << QList<qint64>() << "" << QStringList { kNoEntries };
        QByteArray random(4096, '\0');
        QRandomGenerator gen(8);
        for (char& c : random)
            c = char(gen.bounded(256));
        // Removes any signature that chance may have produced, so that the row depends on no lucky
        // bytes; the length stays 4096.
        random.replace("PK", "pk");
        QTest::newRow("random bytes") << "a.zip" << random << QStringList() << QList<qint64>() << ""
                                      << QStringList { kNoEntries };
        QByteArray lying = BuildZipBytes(threeMembers());
        // Without a comment the end record is the last 22 bytes. Offsets 8 and 10 hold the two
        // entry counts, and both are set to 9 so that they agree with each other but not with the
        // directory.
        lying[lying.size() - 22 + 10] = 9; // end record claims nine members
        lying[lying.size() - 22 + 8] = 9;
        QTest::newRow("end record miscounts, walk takes over")
            << "a.zip" << lying << three << threeSizes << "" << QStringList();
        QByteArray farOffset = BuildZipBytes(threeMembers());
        // Offsets 12 to 15 hold the directory size, lowest byte first. A top byte of 0x7F makes it
        // about 2 GiB, and the local headers then have to supply the members.
        farOffset[farOffset.size() - 22 + 12] = char(0xFF); // directory size beyond the file
        farOffset[farOffset.size() - 22 + 15] = char(0x7F);
        QTest::newRow("directory size beyond the file")
            << "a.zip" << farOffset << three << threeSizes << "" << QStringList();
    }
    void listsArchive()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = writeFile(dir, fileName, bytes);
        QVERIFY(!path.isEmpty());
        const Listing l = listZip(path);
        QTEST(l.Names, "names");
        QTEST(l.Sizes, "sizes");
        QTEST(l.ErrorKey, "errorKey");
        QTEST(l.Messages, "messages");
        // Holds for all rows: the update is raised once even when nothing is found or when the
        // read ends in an error.
        QCOMPARE(l.DirUpdates, 1);
    }

    void keepsTimeAndRereads()
    {
        QTemporaryDir dir;
        QList<Member> members = threeMembers();
        members[1].Time = 0x7BDF; // 15:30:62 is not a time: the raw value is still kept
        members[1].Date = 0x4B21; // 2017-09-01
        // An extended timestamp (flags 1, 2021-03-04 05:06:07 UTC) is preferred to the MS-DOS time.
        members[2].Extra = QByteArray("\x55\x54\x05\x00\x01", 5);
        // Adds the four time bytes behind the flags byte, giving the length of 5 that the field
        // declares.
        PutLE32(members[2].Extra, 1614834367);
        const QString path = writeFile(dir, "t.zip", BuildZipBytes(members));
        TZip zip;
        zip.SetZipFilename(path);
        QCOMPARE(zip.Count(), 3);
        // The date fills the high word and the time the low one; this is the builder's default, as
        // no time was set for this member.
        QCOMPARE(zip.Entries(0).DosDateTime(), 0x5A3C6000u);
        QCOMPARE(zip.Entries(0).MemberTime(), 45685.5); // 2025-01-28 12:00
        QCOMPARE(zip.Entries(1).DosDateTime(), 0x4B217BDFu);
        QCOMPARE(zip.Entries(1).MemberTime(), 0.0); // not a time
        // 44259 is 2021-03-04, and the fraction is taken in UTC.
        QCOMPARE(zip.Entries(2).MemberTime(), 44259 + (5 * 3600 + 6 * 60 + 7) / 86400.0);
        // A second read replaces the first; a missing file leaves nothing and raises nothing.
        zip.SetZipFilename(dir.filePath("missing.zip"));
        QCOMPARE(zip.Count(), 0);
        QCOMPARE(zip.ZipFilename(), dir.filePath("missing.zip"));
    }

    void realArchives_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("Info-ZIP tree") << "zip_tree_infozip.zip" << false;
        QTest::newRow("streamed, data descriptors") << "zip_streamed_datadesc.zip" << false;
        QTest::newRow("jar, data descriptors") << "zip_jar_datadesc.jar" << false;
        QTest::newRow("ZIP64 from a pipe") << "zip64_from_stdin.zip" << false;
        QTest::newRow("archive comment") << "zip_with_comment.zip" << false;
        QTest::newRow("self-extracting stub") << "zip_sfx_prefixed.exe" << false;
        QTest::newRow("empty") << "zip_empty.zip" << false;
        QTest::newRow("UTF-8 names") << "zip_utf8_names.zip" << false;
        QTest::newRow("CP866 names") << "zip_cp866_names.zip" << false;
        QTest::newRow("MS-DOS directories") << "zip_msdos_dirs.zip" << false;
        QTest::newRow("truncated") << "zip_truncated.zip" << true;
    }
    void realArchives()
    {
        QFETCH(QString, archive);
        QFETCH(bool, truncated);
        const QString folder = SharedFixturesDir() + QStringLiteral("/zip");
        // Skips when the fixtures are absent. The directory is tested by itself since the folder
        // name, with "/zip" added, is never empty.
        if (SharedFixturesDir().isEmpty() || !QFile::exists(folder + "/" + archive))
            QSKIP("shared fixtures not present");
        const QList<TManifestRow> expected = ManifestMembers(ReadManifest(folder), archive);
        const Listing l = listZip(folder + "/" + archive);
        if (truncated) {
            // The members before the cut, then the error.
            QVERIFY(!l.ErrorKey.isEmpty());
            QVERIFY(!l.Names.isEmpty());
            // Strictly fewer than the manifest has, which also keeps the loop below within the
            // expected rows; the members that were listed are still compared in full.
            QVERIFY(l.Names.size() < expected.size());
        } else {
            QCOMPARE(l.ErrorKey, QString());
            // Must come before the loop: a failed comparison leaves the function, so expected[i]
            // stays in range.
            QCOMPARE(l.Names.size(), expected.size());
            QVERIFY(l.Messages.isEmpty());
        }
        for (qsizetype i = 0; i < l.Names.size(); ++i) {
            // Directories: the manifest's tool adds the "/" that some archives do not store.
            QCOMPARE(QString(l.Names[i]).remove(QRegularExpression("/$")),
                DecodeText8(expected[i].Member).remove(QRegularExpression("/$")));
            QCOMPARE(l.Sizes[i], expected[i].Size);
            // The difference is in days, so it is scaled to seconds. A thousandth leaves room for
            // rounding in the fraction of a day and for nothing more.
            QVERIFY2(qAbs(l.Times[i] - expected[i].Time) * 86400 < 0.001, qPrintable(l.Names[i]));
        }
    }
};

QTEST_GUILESS_MAIN(TestZip)
#include "tst_kx_comp_archZIP.moc"
