// tst_kx_comp_archRAR.cpp: RAR listing through a scripted library, the built-in substitute and real archives
#include "archives/kx_comp_archRAR.h"
#include "kx_testManifest.h"
#include "kx_testRar4.h"
#include "kx_testSupport.h"
#include "platform/kx_unit_Text8.h"
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <deque>

namespace {

// ---- a scripted library: results are taken from queues, calls are recorded ----
struct Script
{
    // Copied into the open record by fakeOpen. The table below expects no error for 0 and 1, and
    // one error event each for 11, 12, 14 and 20.
    unsigned CmtState = 0;
    unsigned OpenResult = 0;
    std::deque<int> HeaderResults;
    std::deque<int> ProcessResults;
    int CloseResult = 0;
    bool Closed = false;
    QList<int> Operations;
    UNRARCALLBACK Callback = nullptr;
    // Runs inside the first header read, so while Execute is still on the stack. callbackAnswers
    // uses it to call the registered callback from within a running listing.
    std::function<void()> DuringFirstHeader;
    // Counts the calls of fakeReadHeader, failed ones included, and so numbers the member names:
    // when the first header fails and the second is good, the delivered member is "m2".
    int Headers = 0;
};
// The fakes are plain function pointers without a context argument of their own, so what they
// return and record has to live in a global. init() resets it, which keeps results left over from
// one test out of the next.
Script g_script;

RarHandle fakeOpen(RAROpenArchiveData* D)
{
    // A nonzero OpenResult goes with a null handle, as for an archive that can't be opened.
    // Otherwise the address of g_script serves as a non-null handle, which the other fakes ignore.
    D->CmtState = g_script.CmtState;
    D->OpenResult = g_script.OpenResult;
    return g_script.OpenResult ? nullptr : &g_script;
}
int fakeClose(RarHandle)
{
    g_script.Closed = true;
    return g_script.CloseResult;
}
int fakeReadHeader(RarHandle, RARHeaderData* H)
{
    // The post-increment makes the hook run on the first call alone. Headers is already 1 by then,
    // so the name written further down starts at "m1".
    if (g_script.Headers++ == 0 && g_script.DuringFirstHeader)
        g_script.DuringFirstHeader();
    // An exhausted queue means the end of the archive, so a test queues just the results that come
    // before it: { 0, 0, 0 } is an archive of three members.
    if (g_script.HeaderResults.empty())
        return ERAR_END_ARCHIVE;
    const int r = g_script.HeaderResults.front();
    g_script.HeaderResults.pop_front();
    // The record is filled in whatever r is. A row with a failing header therefore checks that the
    // result code decides, not an empty record.
    qsnprintf(H->FileName, sizeof H->FileName, "m%d", g_script.Headers);
    strcpy(H->ArcName, "a.rar");
    H->Flags = RHDF_ENCRYPTED | RHDF_SPLITAFTER;
    H->PackSize = 7;
    H->UnpSize = 0xFFFFFFF0; // past 2 GiB: stays positive
    H->HostOS = 2;
    H->FileCRC = 0x00ABCDEF;
    // MS-DOS format: the high word 0x5A3C is the date (1980 + 45, month 1, day 28), and the low
    // word 0x6000 is 12 << 11, so twelve o'clock.
    H->FileTime = 0x5A3C6000; // 2025-01-28 12:00:00
    // headerRecord expects this split into decimal digits, major 2 and minor 9.
    H->UnpVer = 29;
    H->Method = 0x30;
    // 0x20 (archive) plus 0x01 (read-only); headerRecord checks that both are set and that the
    // directory, hidden and system flags are not.
    H->FileAttr = 0x21;
    return r;
}
int fakeProcess(RarHandle, int Operation, char*, char*)
{
    // Recorded before a result is chosen, so failing calls are counted too. With an empty queue
    // the call succeeds, and a test needs to queue the failure it wants and nothing else.
    g_script.Operations << Operation;
    if (g_script.ProcessResults.empty())
        return ERAR_SUCCESS;
    const int r = g_script.ProcessResults.front();
    g_script.ProcessResults.pop_front();
    return r;
}
void fakeSetCallback(RarHandle, UNRARCALLBACK Callback, intptr_t)
{
    // Kept so that a test can ask the questions of the library itself, through the function that
    // TRAR registered.
    g_script.Callback = Callback;
}
void fakeSetPassword(RarHandle, char*) { }
int fakeVersion()
{
    return 9;
}

TUnrarApi scriptedLibrary()
{
    TUnrarApi api;
    api.RAROpenArchive = fakeOpen;
    api.RARCloseArchive = fakeClose;
    api.RARReadHeader = fakeReadHeader; // no extended header: the 32-bit fields are used
    api.RARProcessFile = fakeProcess;
    api.RARSetCallback = fakeSetCallback;
    api.RARSetPassword = fakeSetPassword;
    api.RARGetDllVersion = fakeVersion;
    return api;
}

struct Events
{
    QStringList Errors; // "key:code"
    QStringList Members; // names
    QList<RarHeaderInfo> Headers;
    QString OpenError;
};

// Fills e through handlers that refer to this local variable, so a later Execute on the same TRAR
// has to go through run again, which replaces them; callbackAnswers does so. An ERarOpenError
// becomes the text OpenError, which stays empty when nothing is thrown; other exceptions pass
// through.
Events run(TRAR& Rar, const QString& FileName)
{
    Events e;
    Rar.FileName = FileName;
    Rar.OnError = [&](TRAR&, const QString& Key, int32_t Code) { e.Errors << Key + ":" + QString::number(Code); };
    Rar.OnFileProcessing = [&](TRAR&, const RarHeaderInfo& H, int32_t) {
        e.Members << H.MemberName;
        e.Headers << H;
    };
    try {
        Rar.Execute();
    } catch (const ERarOpenError& x) {
        e.OpenError = QString::number(x.OpenResult());
    }
    return e;
}

// ---- RAR 5, written field by field ----
QByteArray vint(uint64_t V)
{
    // Seven bits per byte, lowest first, with the high bit set while more follow: 3000 becomes B8
    // 17. The do-while matters for 0, which still needs one byte.
    QByteArray b;
    do {
        b += char((V & 0x7F) | (V > 0x7F ? 0x80 : 0));
        V >>= 7;
    } while (V);
    return b;
}
// CRC32, size, then the header from its type on.
QByteArray block5(const QByteArray& Header)
{
    // The size counts the bytes from the header type on, without itself or the checksum, while the
    // checksum covers the size as well. Changing either byte range makes the header count as
    // damaged.
    const QByteArray sized = vint(uint64_t(Header.size())) + Header;
    QByteArray b;
    put32(b, crc32(sized));
    return b + sized;
}

struct Rar5Member
{
    QByteArray Name;
    QByteArray Data;
    // UINT64_MAX is the mark for "not given". Another value lets a few bytes of data declare a
    // huge size, as big.iso does with 4 bytes.
    uint64_t UnpackedSize = UINT64_MAX; // default: the data's size
    bool Directory = false;
    bool Encrypted = false; // an encryption record; the data is then random bytes
    bool Solid = false;
    uint32_t MTime = 1600000000; // 2020-09-13 12:26:40 UTC
};

QByteArray buildRar5(const QList<Rar5Member>& Members, bool Solid)
{
    // The length is passed explicitly because the signature ends in a zero byte, at which a plain
    // string constructor would stop.
    QByteArray r("Rar!\x1a\x07\x01\x00", 8);
    r += block5(vint(1) + vint(0) + vint(Solid ? 0x04 : 0));
    for (const Rar5Member& m : Members) {
        QByteArray extra;
        if (m.Encrypted) {
            // The record is 4 + 32 = 36 bytes long. Its size goes in front of it, making 37 bytes
            // of extra area, and that total is written again in the file header.
            const QByteArray record = vint(1) + vint(0) + vint(0) + char(15) + QByteArray(32, 'k');
            extra = vint(uint64_t(record.size())) + record;
        }
        // Bit 0x01 announces the extra area and the size field that follows. Flag and field have
        // to appear together, or the reader would take the next fields for something else.
        QByteArray h = vint(2) + vint(0x02 | (extra.isEmpty() ? 0 : 0x01));
        if (!extra.isEmpty())
            h += vint(uint64_t(extra.size()));
        h += vint(uint64_t(m.Data.size()));
        // The time and checksum bits are set for directories too, matching the two put32 calls
        // below, which run without a condition.
        h += vint(0x02 | 0x04 | (m.Directory ? 0x01 : 0));
        h += vint(m.UnpackedSize == UINT64_MAX ? uint64_t(m.Data.size()) : m.UnpackedSize);
        h += vint(m.Directory ? 0x10 : 0x20);
        put32(h, m.MTime);
        put32(h, crc32(m.Data));
        // 0x40 marks the member as solid and 3 << 7 gives the method that the listing names
        // "normal"; 0 gives "store". The data itself isn't compressed, which goes unnoticed as
        // long as a listing passes over it by its size.
        h += vint(m.Solid ? 0x40 | (3 << 7) : 0); // solid members compressed ("normal")
        h += vint(0) + vint(uint64_t(m.Name.size())) + m.Name + extra;
        // The data follows the header and lies outside its checksum, so a file cut within the data
        // still has an intact header in front of it.
        r += block5(h) + m.Data;
    }
    // The closing block takes 8 bytes: 4 of checksum, 1 of size and 3 of content. The "no end
    // block" row cuts off exactly these.
    return r + block5(vint(5) + vint(0) + vint(0));
}

QList<Rar5Member> fourRar5Members(bool SolidEncrypted)
{
    // big.iso declares more than 32 bits can hold, and the 3000 bytes of z.bin need a two-byte
    // size field, so both cases are read in one archive.
    QList<Rar5Member> members { { "docs/a.txt", "alpha" }, { "docs", {}, UINT64_MAX, true },
        { "big.iso", "abcd", (5ull << 32) + 7 }, { "z.bin", QByteArray(3000, 'z') } };
    if (SolidEncrypted) {
        // The fixed seed makes a failure repeatable. Bytes are replaced in place, so the packed
        // sizes stay the same in both variants and the test can share its expected numbers.
        QRandomGenerator gen(9);
        for (Rar5Member& m : members) {
            m.Encrypted = m.Solid = !m.Directory;
            for (char& c : m.Data)
                c = char(gen.bounded(256));
        }
    }
    return members;
}

QList<RarMember> threeRarMembers()
{
    // The third value is the upper half of the unpacked size: big.iso has 4 bytes of data and a 1
    // here, which has to be listed as (1 << 32) + 4.
    return { { "readme.txt", "hello", 0, 0x5A3C6000 }, { "big.iso", "abcd", 1, 0x4B216000 },
        { "empty.txt", "", 0, 0x5A3C6000 } };
}

QString writeFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes)
{
    // A file that can't be opened or is written short gives an empty name. The QFile closes on
    // return, so the bytes are on disk before the caller opens the path.
    QFile f(Dir.filePath(Name));
    if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
        return {};
    return f.fileName();
}

} // namespace

class TestRar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls a slot of this name before each test function and before each data row, so
    // queues, counters and the hook start afresh.
    void init() { g_script = Script(); }

    void listingLoopAndErrorEvents_data()
    {
        QTest::addColumn<unsigned>("cmtState");
        QTest::addColumn<QList<int>>("headerResults");
        QTest::addColumn<QList<int>>("processResults");
        QTest::addColumn<int>("closeResult");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("members");

        QTest::newRow("three members") << 0u << QList<int> { 0, 0, 0 } << QList<int>() << 0 << QStringList() << 3;
        // The four comment errors are reported, yet the listing still has to deliver its one
        // member.
        QTest::newRow("comment: no memory")
            << 11u << QList<int> { 0 } << QList<int>() << 0 << QStringList { "txtRarMSG14:11" } << 1;
        QTest::newRow("comment: bad data")
            << 12u << QList<int> { 0 } << QList<int>() << 0 << QStringList { "txtRarMSG5:12" } << 1;
        QTest::newRow("comment: unknown format")
            << 14u << QList<int> { 0 } << QList<int>() << 0 << QStringList { "txtRarMSG7:14" } << 1;
        QTest::newRow("comment: small buffer")
            << 20u << QList<int> { 0 } << QList<int>() << 0 << QStringList { "txtRarMSG16:20" } << 1;
        QTest::newRow("comment read, state 1") << 1u << QList<int> { 0 } << QList<int>() << 0 << QStringList() << 1;
        QTest::newRow("damaged header, listing goes on")
            << 0u << QList<int> { 12, 0 } << QList<int>() << 0 << QStringList { "txtRarMSG17:12" } << 1;
        // The header queue holds two good headers, but one member is expected: the member is
        // delivered before it is processed, and the failure then ends the listing.
        const QList<QPair<int, QString>> processing { { 12, "txtRarMSG5" }, { 13, "txtRarMSG6" }, { 14, "txtRarMSG7" },
            { 15, "txtRarMSG8" }, { 16, "txtRarMSG9" }, { 17, "txtRarMSG10" }, { 18, "txtRarMSG11" },
            { 19, "txtRarMSG12" } };
        for (const auto& [code, key] : processing)
            QTest::addRow("processing returns %d", code) << 0u << QList<int> { 0, 0 } << QList<int> { code } << 0
                                                         << QStringList { key + ":" + QString::number(code) } << 1;
        QTest::newRow("processing returns another code: ends silently")
            << 0u << QList<int> { 0, 0 } << QList<int> { 21 } << 0 << QStringList() << 1;
        QTest::newRow("close error") << 0u << QList<int> { 0 } << QList<int>() << 17 << QStringList { "txtRarMSG1:17" }
                                     << 1;
        // Round brackets make a list of fifty times 12; braces would make the two elements 50 and
        // 12. Two error events are expected, so the listing has to give up after the second
        // failure and not work through the whole queue.
        QTest::newRow("header keeps failing: ends")
            << 0u << QList<int>(50, 12) << QList<int>() << 0 << QStringList { "txtRarMSG17:12", "txtRarMSG17:12" } << 0;
        QTest::newRow("failed header is no member")
            << 0u << QList<int> { 22, 0 } << QList<int>() << 0 << QStringList() << 1;
    }
    void listingLoopAndErrorEvents()
    {
        QFETCH(unsigned, cmtState);
        QFETCH(QList<int>, headerResults);
        QFETCH(QList<int>, processResults);
        QFETCH(int, closeResult);
        g_script.CmtState = cmtState;
        g_script.HeaderResults.assign(headerResults.begin(), headerResults.end());
        g_script.ProcessResults.assign(processResults.begin(), processResults.end());
        g_script.CloseResult = closeResult;
        TRAR rar(scriptedLibrary());
        // Checked before run, so the version must already have been asked for when the object is
        // constructed.
        QCOMPARE(rar.DllVersion, 9);
        const Events e = run(rar, "a.rar");
        QTEST(e.Errors, "errors");
        // The cast is needed because QTEST compares equal types: size() gives a qsizetype while
        // the column holds an int.
        QTEST(int(e.Members.size()), "members");
        QVERIFY(g_script.Closed);
        // Members are skipped with the listing operation code.
        QVERIFY(g_script.Operations.count(RAR_TEST) == g_script.Operations.size());
    }

    void headerRecord()
    {
        g_script.HeaderResults = { 0, 0 };
        TRAR rar(scriptedLibrary());
        const Events e = run(rar, "a.rar");
        QCOMPARE(e.Members, QStringList({ "m1", "m2" }));
        const RarHeaderInfo& h = e.Headers[0];
        QCOMPARE(h.ArchiveName, QString("a.rar"));
        QVERIFY(h.Encrypted && h.ContinuedOnNext && !h.ContinuedFromPrevious);
        QCOMPARE(h.PackedSize, 7u);
        // 4294967280, which would be -16 if the 32-bit field were taken as signed on its way to
        // the wider one.
        QCOMPARE(h.UnpackedSize, 0xFFFFFFF0u);
        QCOMPARE(h.HostOS, QString("Windows"));
        QCOMPARE(h.CRC, QString("ABCDEF"));
        // Times are days since 1899-12-30 with the time of day as a fraction, so noon gives .5.
        QCOMPARE(h.MemberTime, 45685.5);
        QCOMPARE(h.VersionMajor, 2);
        QCOMPARE(h.VersionMinor, 9);
        QCOMPARE(h.MethodName, QString("store"));
        QVERIFY(h.Archive && h.ReadOnly && !h.Directory && !h.Hidden && !h.SystemFile);
    }

    void stopFromFileProcessing()
    {
        g_script.HeaderResults = { 0, 0, 0 };
        TRAR rar(scriptedLibrary());
        int seen = 0;
        rar.FileName = "a.rar";
        rar.OnFileProcessing = [&](TRAR& Sender, const RarHeaderInfo&, int32_t) {
            ++seen;
            Sender.StopProcessing = true;
        };
        rar.Execute();
        QCOMPARE(seen, 1);
        // The stop takes effect between the member event and the skipping of that member: no
        // processing call is made, though two more headers are queued. The archive is closed all
        // the same.
        QVERIFY(g_script.Operations.isEmpty());
        QVERIFY(g_script.Closed);
    }

    void withoutLibraryAndUnopenable()
    {
        // An empty function table, unlike the default constructor used further down, leaves TRAR
        // without any library. The braces matter, since round brackets would declare a function
        // here.
        TRAR none { TUnrarApi() };
        QVERIFY(!none.Loaded());
        QCOMPARE(run(none, "a.rar").Errors, QStringList({ "txtRarMSG4:0" }));

        g_script.OpenResult = ERAR_EOPEN;
        TRAR rar(scriptedLibrary());
        const Events e = run(rar, "a.rar");
        QCOMPARE(e.OpenError, QString("15"));
        // A failed open yields no handle, so there must be no close call.
        QVERIFY(!g_script.Closed);
    }

    void callbackAnswers()
    {
        QTemporaryDir dir;
        const QString existing = writeFile(dir, "x.part2.rar", "x");
        TRAR rar(scriptedLibrary());
        QStringList answers;
        // qstrncpy keeps 63 characters and the terminator, so the temporary paths have to stay
        // within that for the comparison below to hold.
        char buffer[64];
        // Records the return value and the buffer after the call, as in "0/sec". This shows both
        // what the callback answered and whether it wrote into the library's memory.
        auto ask = [&](unsigned Msg, const QByteArray& Text, intptr_t P2) {
            qstrncpy(buffer, Text.constData(), sizeof buffer);
            answers << QString::number(g_script.Callback(Msg, 0, intptr_t(buffer), P2)) + "/" + buffer;
        };
        g_script.HeaderResults = { 0 };
        g_script.DuringFirstHeader = [&] {
            ask(UCM_NEEDPASSWORD, "", 4); // no handler: message
            ask(UCM_CHANGEVOLUME, QFile::encodeName(dir.filePath("gone.rar")), 0); // missing: stop
            ask(UCM_CHANGEVOLUME, "", 0); // no name: stop
            ask(UCM_CHANGEVOLUME, QFile::encodeName(existing), 0); // present: go on
            ask(UCM_CHANGEVOLUME, "whatever", RAR_VOL_NOTIFY); // notify: go on
            ask(UCM_PROCESSDATA, "", 0);
        };
        Events e = run(rar, "a.rar");
        QCOMPARE(e.Errors, QStringList({ "txtRarMSG2:0" }));
        QCOMPARE(answers,
            QStringList({ "0/", "-1/" + dir.filePath("gone.rar"), "-1/", "0/" + existing, "0/whatever", "0/" }));

        // A handler's password is cut to the buffer; Stop answers -1.
        answers.clear();
        // More than tidying up: Headers is left above 0 by the first run, and without a reset the
        // new hook would not fire.
        g_script = Script();
        g_script.HeaderResults = { 0 };
        rar.OnPassword = [](TRAR&, QString& P) { P = "secret"; };
        g_script.DuringFirstHeader = [&] {
            // The buffer is announced as 4 bytes, so "secret" has to arrive as three characters
            // and a terminator.
            ask(UCM_NEEDPASSWORD, "", 4);
            rar.StopProcessing = true;
            ask(UCM_PROCESSDATA, "", 0);
        };
        e = run(rar, "a.rar");
        QCOMPARE(answers, QStringList({ "0/sec", "-1/" }));
        QVERIFY(e.Errors.isEmpty());
    }

    void substituteListsStoredRar4()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "s.rar", buildRar4(threeRarMembers()));
        TRAR rar;
        QVERIFY(rar.Loaded());
        const Events e = run(rar, path);
        QCOMPARE(e.Errors, QStringList());
        QCOMPARE(e.Members, QStringList({ "readme.txt", "big.iso", "empty.txt" }));
        QCOMPARE(e.Headers[0].UnpackedSize, 5u);
        QCOMPARE(e.Headers[1].UnpackedSize, (1ull << 32) + 4);
        QCOMPARE(e.Headers[2].UnpackedSize, 0u);
        QCOMPARE(e.Headers[0].MemberTime, 45685.5); // 2025-01-28 12:00, as stored
        // Divided by 24.0, since the integer division 12 / 24 would lose the half day.
        QCOMPARE(e.Headers[1].MemberTime, 42979 + 12 / 24.0); // 2017-09-01 12:00
        QCOMPARE(e.Headers[0].ArchiveName, path);
    }

    // Solid blocks and encrypted data are passed over by their sizes: every member is listed.
    void substituteReadsHeadersOnly_data()
    {
        QTest::addColumn<bool>("solidEncrypted");
        QTest::newRow("stored") << false;
        QTest::newRow("solid, data encrypted") << true;
    }
    void substituteReadsHeadersOnly()
    {
        QFETCH(bool, solidEncrypted);
        QTemporaryDir dir;
        // The same list is written to the archive and used for the expected checksums, so the
        // random bytes of the encrypted variant needn't be known.
        const QList<Rar5Member> members = fourRar5Members(solidEncrypted);
        TRAR rar;
        const Events e = run(rar, writeFile(dir, "s.rar", buildRar5(members, solidEncrypted)));
        QCOMPARE(e.Errors, QStringList());
        QCOMPARE(e.Members, QStringList({ "docs/a.txt", "docs", "big.iso", "z.bin" }));
        const RarHeaderInfo& first = e.Headers[0];
        QCOMPARE(first.Encrypted, solidEncrypted);
        QCOMPARE(first.UnpackedSize, 5u);
        // 44087 is 2020-09-13 and the fraction is 12:26:40, the UTC time of 1600000000, so no
        // shift to local time may happen.
        QCOMPARE(first.MemberTime, 44087 + (12 * 3600 + 26 * 60 + 40) / 86400.0);
        QCOMPARE(first.HostOS, QString("Windows"));
        QCOMPARE(first.MethodName, QString(solidEncrypted ? "normal" : "store"));
        QVERIFY(first.Archive && !first.Directory);
        QVERIFY(e.Headers[1].Directory);
        QCOMPARE(e.Headers[2].UnpackedSize, (5ull << 32) + 7);
        QCOMPARE(e.Headers[3].PackedSize, 3000u);
        // The stored CRC-32 of each file member, for whoever checks contents.
        for (int i : { 0, 2, 3 }) {
            // Index 1 is the directory and is left out of this loop.
            QVERIFY(e.Headers[i].CRCStored);
            QCOMPARE(e.Headers[i].FileCRC, crc32(members[i].Data));
        }
        // The directory's header does carry a checksum field, that of no bytes, but it must not be
        // reported as a stored one.
        QVERIFY(!e.Headers[1].CRCStored);
    }

    void substituteRar4SolidEncrypted()
    {
        QList<RarMember> members = threeRarMembers();
        // Marks the members as solid and encrypted while their data stays as it was. The expected
        // checksum is thus still that of "hello", read from the header and not worked out from the
        // data.
        for (RarMember& m : members)
            m.Flags = 0x10 | 0x04;
        QTemporaryDir dir;
        TRAR rar;
        const Events e = run(rar, writeFile(dir, "s.rar", buildRar4(members)));
        QCOMPARE(e.Errors, QStringList());
        QCOMPARE(e.Members, QStringList({ "readme.txt", "big.iso", "empty.txt" }));
        QVERIFY(e.Headers[0].Encrypted);
        QVERIFY(e.Headers[0].CRCStored);
        QCOMPARE(e.Headers[0].FileCRC, crc32("hello"));
    }

    void substituteBadRar5_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("errors");

        const QList<Rar5Member> members { { "a.txt", "alpha" }, { "b.txt", "beta" } };
        const QByteArray good = buildRar5(members, false);
        // The first byte of the second header, right behind the data of the first member. Its
        // checksum takes 4 bytes, so the size byte lies at secondStart + 4.
        const qsizetype secondStart = good.indexOf("alpha") + 5;
        const qsizetype second = good.indexOf("b.txt") - 10; // inside the second header
        QTest::newRow("cut inside the second header")
            << good.left(second) << QStringList { "a.txt" } << QStringList { "txtRarMSG17:12" };
        // The first header is complete, so its member is delivered and the failure comes while
        // skipping the data. Code 12 then has the key txtRarMSG5, whereas from a header it has
        // txtRarMSG17.
        QTest::newRow("cut inside the first member's data")
            << good.left(good.indexOf("alpha") + 2) << QStringList { "a.txt" } << QStringList { "txtRarMSG5:12" };
        QByteArray huge = good;
        // The second header claims 2 GiB: refused before anything is allocated.
        huge.replace(secondStart + 4, 1, vint(0x80000000u));
        QTest::newRow("header size past the file")
            << huge << QStringList { "a.txt" } << QStringList { "txtRarMSG17:12" };
        QByteArray flipped = good;
        flipped[good.indexOf("b.txt")] = 'c';
        QTest::newRow("header checksum wrong")
            << flipped << QStringList { "a.txt" } << QStringList { "txtRarMSG17:12" };
        // Of the nine bytes, four stand where a checksum is read, and the other five begin a size
        // whose continuation bit stays set. The size must be refused and not read on without
        // limit.
        QByteArray endless = good.left(secondStart) + QByteArray(9, char(0x80)) + good.mid(secondStart);
        QTest::newRow("garbage before a header")
            << endless << QStringList { "a.txt" } << QStringList { "txtRarMSG17:12" };
        // Running out of bytes exactly where a header would begin counts as the end of the archive
        // and raises no error.
        QTest::newRow("no end block") << good.left(good.size() - 8) << QStringList { "a.txt", "b.txt" }
                                      << QStringList();
    }
    void substituteBadRar5()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        TRAR rar;
        const Events e = run(rar, writeFile(dir, "bad.rar", bytes));
        // Damage behind a good signature is told through events; the open exception is for files
        // that aren't recognised at all.
        QCOMPARE(e.OpenError, QString());
        QTEST(e.Members, "members");
        QTEST(e.Errors, "errors");
    }

    void substituteBadInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<bool>("openError");
        QTest::addColumn<bool>("errorEvent");

        // The offsets below add up from 7 bytes of signature, 13 of main header, 42 of the first
        // file header with its 10-character name and 5 of data, so the second header starts at 67.
        const QByteArray good = buildRar4(threeRarMembers());
        QTest::newRow("zero-length") << QByteArray() << QStringList() << true << false;
        QByteArray random(4096, '\0');
        QRandomGenerator gen(4);
        for (char& c : random)
            c = char(gen.bounded(256));
        QTest::newRow("random bytes") << random << QStringList() << true << false;
        // The signature is enough to open the file, so the failure shows as an error event and not
        // as an exception.
        QTest::newRow("signature only") << good.left(7) << QStringList() << false << true;
        // Cut inside the second member's header: the first is delivered, then an error line.
        QTest::newRow("truncated") << good.left(7 + 13 + 42 + 5 + 10) << QStringList { "readme.txt" } << false << true;
        QByteArray damaged = good;
        damaged[7 + 13 + 42 + 5 + 5] = 'X'; // inside the second header: its CRC no longer holds
        QTest::newRow("damaged header") << damaged << QStringList { "readme.txt" } << false << true;
    }
    void substituteBadInput()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        TRAR rar;
        const Events e = run(rar, writeFile(dir, "bad.rar", bytes));
        QTEST(e.Members, "members");
        QTEST(!e.OpenError.isEmpty(), "openError");
        QTEST(!e.Errors.isEmpty(), "errorEvent");
    }

    void realArchives_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QStringList>("errors");
        for (const char* name : { "rar4_basic_dirs_symlink.rar", "rar4_compress_best.rar", "rar4_encrypted_files.rar",
                 "rar4_unicode_names.rar", "rar4_multivolume.part1.rar", "rar5_multiple_files.rar", "rar5_solid.rar",
                 "rar5_tree_with_comment.rar", "rar5_unicode_names.rar", "rar5_win32_attrs_dir.rar" })
            QTest::newRow(name) << name << QStringList();
        QTest::newRow("rar4_truncated.rar") << "rar4_truncated.rar" << QStringList { "txtRarMSG5:12" };
        QTest::newRow("rar4_encrypted_headers.rar") << "rar4_encrypted_headers.rar" << QStringList { "txtRarMSG2:0" };
        QTest::newRow("rar5_encrypted_headers.rar") << "rar5_encrypted_headers.rar" << QStringList { "txtRarMSG2:0" };
        // Its main header has the size 0: damage, not a volume set whose next part is missing.
        QTest::newRow("rar5_damaged_huffman.rar") << "rar5_damaged_huffman.rar" << QStringList { "txtRarMSG17:12" };
    }
    void realArchives()
    {
        QFETCH(QString, archive);
        const QString folder = SharedFixturesDir() + QStringLiteral("/rar");
        // The folder name is never empty because of the added "/rar", so the fixture directory
        // itself has to be tested.
        if (SharedFixturesDir().isEmpty() || !QFile::exists(folder + "/" + archive))
            QSKIP("shared fixtures not present");
        QList<TManifestRow> expected = ManifestMembers(ReadManifest(folder), archive);
        TRAR rar;
        const Events e = run(rar, folder + "/" + archive);
        QTEST(e.Errors, "errors");
        QCOMPARE(e.OpenError, QString());
        // For the other damaged archives the manifest rows stay, and the members listed must match
        // them in number and order.
        if (!e.Errors.isEmpty() && e.Errors[0] == "txtRarMSG2:0")
            expected.clear(); // headers encrypted with a password: nothing can be listed
        // A failed QCOMPARE leaves the function, so the loop can't index past the end of the
        // expected rows.
        QCOMPARE(e.Members.size(), expected.size());
        for (qsizetype i = 0; i < e.Members.size(); ++i) {
            QCOMPARE(e.Members[i], DecodeText8(expected[i].Member));
            QCOMPARE(qint64(e.Headers[i].UnpackedSize), expected[i].Size);
            // libarchive reports whole seconds.
            QVERIFY2(qAbs(e.Headers[i].MemberTime - expected[i].Time) * 86400 < 1.0, qPrintable(e.Members[i]));
        }
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included below it for
// the test slots to be found.
QTEST_GUILESS_MAIN(TestRar)
#include "tst_kx_comp_archRAR.moc"
