// tst_kx_comp_archRAR.cpp: RAR listing through a scripted library, the built-in substitute and real archives
#include "archives/kx_comp_archRAR.h"
#include "kx_testManifest.h"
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
    unsigned CmtState = 0;
    unsigned OpenResult = 0;
    std::deque<int> HeaderResults;
    std::deque<int> ProcessResults;
    int CloseResult = 0;
    bool Closed = false;
    QList<int> Operations;
    UNRARCALLBACK Callback = nullptr;
    std::function<void()> DuringFirstHeader;
    int Headers = 0;
};
Script g_script;

RarHandle fakeOpen(RAROpenArchiveData* D)
{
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
    if (g_script.Headers++ == 0 && g_script.DuringFirstHeader)
        g_script.DuringFirstHeader();
    if (g_script.HeaderResults.empty())
        return ERAR_END_ARCHIVE;
    const int r = g_script.HeaderResults.front();
    g_script.HeaderResults.pop_front();
    qsnprintf(H->FileName, sizeof H->FileName, "m%d", g_script.Headers);
    strcpy(H->ArcName, "a.rar");
    H->Flags = RHDF_ENCRYPTED | RHDF_SPLITAFTER;
    H->PackSize = 7;
    H->UnpSize = 0xFFFFFFF0; // past 2 GiB: stays positive
    H->HostOS = 2;
    H->FileCRC = 0x00ABCDEF;
    H->FileTime = 0x5A3C6000; // 2025-01-28 12:00:00
    H->UnpVer = 29;
    H->Method = 0x30;
    H->FileAttr = 0x21;
    return r;
}
int fakeProcess(RarHandle, int Operation, char*, char*)
{
    g_script.Operations << Operation;
    if (g_script.ProcessResults.empty())
        return ERAR_SUCCESS;
    const int r = g_script.ProcessResults.front();
    g_script.ProcessResults.pop_front();
    return r;
}
void fakeSetCallback(RarHandle, UNRARCALLBACK Callback, intptr_t)
{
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

// ---- a stored RAR 4 archive, written field by field ----
uint32_t crc32(QByteArrayView Data)
{
    uint32_t c = 0xFFFFFFFF;
    for (char ch : Data) {
        c ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
}
void put16(QByteArray& B, uint16_t V)
{
    B.append(char(V & 0xFF)).append(char(V >> 8));
}
void put32(QByteArray& B, uint32_t V)
{
    put16(B, uint16_t(V & 0xFFFF));
    put16(B, uint16_t(V >> 16));
}
// A block: CRC16 of everything after the CRC field, then the block.
QByteArray block(const QByteArray& Body)
{
    QByteArray b;
    put16(b, uint16_t(crc32(Body) & 0xFFFF));
    return b + Body;
}

struct RarMember
{
    QByteArray Name;
    QByteArray Data;
    uint32_t HighUnpackedSize = 0; // > 0: a large-file header claiming this high half
    uint32_t DosTime = 0x5A3C6000;
};

QByteArray buildRar4(const QList<RarMember>& Members)
{
    QByteArray r("Rar!\x1a\x07\x00", 7);
    QByteArray main;
    main.append(char(0x73));
    put16(main, 0);
    put16(main, 13);
    put16(main, 0);
    put32(main, 0);
    r += block(main);
    for (const RarMember& m : Members) {
        const bool large = m.HighUnpackedSize > 0;
        QByteArray h;
        h.append(char(0x74));
        put16(h, uint16_t(0x8000 | (large ? 0x0100 : 0)));
        put16(h, uint16_t(32 + (large ? 8 : 0) + m.Name.size()));
        put32(h, uint32_t(m.Data.size()));
        put32(h, uint32_t(m.Data.size()));
        h.append(char(2)); // Windows
        put32(h, crc32(m.Data));
        put32(h, m.DosTime);
        h.append(char(29));
        h.append(char(0x30)); // stored
        put16(h, uint16_t(m.Name.size()));
        put32(h, 0x20);
        if (large) {
            put32(h, 0);
            put32(h, m.HighUnpackedSize);
        }
        h += m.Name;
        r += block(h) + m.Data;
    }
    QByteArray end;
    end.append(char(0x7B));
    put16(end, 0x4000);
    put16(end, 7);
    r += block(end);
    return r;
}

QList<RarMember> threeRarMembers()
{
    return { { "readme.txt", "hello", 0, 0x5A3C6000 }, { "big.iso", "abcd", 1, 0x4B216000 },
        { "empty.txt", "", 0, 0x5A3C6000 } };
}

QString writeFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes)
{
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
        QCOMPARE(rar.DllVersion, 9);
        const Events e = run(rar, "a.rar");
        QTEST(e.Errors, "errors");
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
        QCOMPARE(h.UnpackedSize, 0xFFFFFFF0u);
        QCOMPARE(h.HostOS, QString("Windows"));
        QCOMPARE(h.CRC, QString("ABCDEF"));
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
        QVERIFY(g_script.Operations.isEmpty());
        QVERIFY(g_script.Closed);
    }

    void withoutLibraryAndUnopenable()
    {
        TRAR none { TUnrarApi() };
        QVERIFY(!none.Loaded());
        QCOMPARE(run(none, "a.rar").Errors, QStringList({ "txtRarMSG4:0" }));

        g_script.OpenResult = ERAR_EOPEN;
        TRAR rar(scriptedLibrary());
        const Events e = run(rar, "a.rar");
        QCOMPARE(e.OpenError, QString("15"));
        QVERIFY(!g_script.Closed);
    }

    void callbackAnswers()
    {
        QTemporaryDir dir;
        const QString existing = writeFile(dir, "x.part2.rar", "x");
        TRAR rar(scriptedLibrary());
        QStringList answers;
        char buffer[64];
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
        g_script = Script();
        g_script.HeaderResults = { 0 };
        rar.OnPassword = [](TRAR&, QString& P) { P = "secret"; };
        g_script.DuringFirstHeader = [&] {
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
        QCOMPARE(e.Headers[1].MemberTime, 42979 + 12 / 24.0); // 2017-09-01 12:00
        QCOMPARE(e.Headers[0].ArchiveName, path);
    }

    void substituteBadInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<bool>("openError");
        QTest::addColumn<bool>("errorEvent");

        const QByteArray good = buildRar4(threeRarMembers());
        QTest::newRow("zero-length") << QByteArray() << QStringList() << true << false;
        QByteArray random(4096, '\0');
        QRandomGenerator gen(4);
        for (char& c : random)
            c = char(gen.bounded(256));
        QTest::newRow("random bytes") << random << QStringList() << true << false;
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
        // Its damaged main header claims a volume set whose next part is missing.
        QTest::newRow("rar5_damaged_huffman.rar") << "rar5_damaged_huffman.rar" << QStringList { "txtRarMSG8:15" };
    }
    void realArchives()
    {
        QFETCH(QString, archive);
        const QString folder = SharedFixturesDir() + QStringLiteral("/rar");
        if (SharedFixturesDir().isEmpty() || !QFile::exists(folder + "/" + archive))
            QSKIP("shared fixtures not present");
        QList<TManifestRow> expected = ManifestMembers(ReadManifest(folder), archive);
        TRAR rar;
        const Events e = run(rar, folder + "/" + archive);
        QTEST(e.Errors, "errors");
        QCOMPARE(e.OpenError, QString());
        if (!e.Errors.isEmpty() && e.Errors[0] == "txtRarMSG2:0")
            expected.clear(); // headers encrypted with a password: nothing can be listed
        QCOMPARE(e.Members.size(), expected.size());
        for (qsizetype i = 0; i < e.Members.size(); ++i) {
            QCOMPARE(e.Members[i], DecodeText8(expected[i].Member));
            QCOMPARE(qint64(e.Headers[i].UnpackedSize), expected[i].Size);
            // libarchive reports whole seconds.
            QVERIFY2(qAbs(e.Headers[i].MemberTime - expected[i].Time) * 86400 < 1.0, qPrintable(e.Members[i]));
        }
    }
};

QTEST_GUILESS_MAIN(TestRar)
#include "tst_kx_comp_archRAR.moc"
