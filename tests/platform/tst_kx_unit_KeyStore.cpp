// tst_kx_unit_KeyStore.cpp: the key store file: persistence, damaged files, batches
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

// Writes settings with WriteRegValue and reads them back with ReadRegValue, both working on the
// store file under XDG_CONFIG_HOME. TKeyStore::Reset stands for a program restart: values read
// after it have to come from the file and not from memory. Qt Test calls init and cleanup around
// each test function and each data row, so every run begins with an empty folder. Tests of damaged
// files put their bytes in place first and reset afterwards, so that the next access loads them.
class TestKeyStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void valuesSurviveRestartWithTheirTypes();
    void keysAndNamesIgnoreCase();
    void deleteRemovesSubkeysOnly();
    void damagedFileReadsAsDefaultsAndIsKeptAside_data();
    void damagedFileReadsAsDefaultsAndIsKeptAside();
    void partlyDamagedFileKeepsWhatIsReadable();
    void unreadableFileIsNeverReplaced();
    void batchWritesOnceAtTheEnd();

private:
    static QByteArray readFile(const QString& Name);
    static void writeFile(const QString& Name, const QByteArray& Bytes);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestKeyStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The variable has to point at the new folder before the reset, or the next use of the store
    // could still pick up the previous one.
    qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8());
    TKeyStore::Reset();
}

void TestKeyStore::cleanup()
{
    // The store is let go while its folder still exists; destroying m_dir then deletes the folder
    // with its files.
    TKeyStore::Reset();
    m_dir.reset();
}

QByteArray TestKeyStore::readFile(const QString& Name)
{
    QFile f(Name);
    // A missing or unreadable file gives an empty array, so comparing with non-empty content also
    // proves that the file is there.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestKeyStore::writeFile(const QString& Name, const QByteArray& Bytes)
{
    // The folder below the fresh XDG_CONFIG_HOME does not exist yet, and QFile::open does not
    // create folders.
    QDir().mkpath(QFileInfo(Name).absolutePath());
    QFile f(Name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

void TestKeyStore::valuesSurviveRestartWithTheirTypes()
{
    const QString key = SettingsRoot + QStringLiteral("Defaults");
    WriteRegValue(key, QStringLiteral("Big"), qint64(9007199254740993)); // 2^53 + 1: not exact as a double
    WriteRegValue(key, QStringLiteral("Ratio"), 0.1);
    WriteRegValue(key, QStringLiteral("Text"), QStringLiteral("Grüße \"quoted\" \\ line\r\nnext"));
    WriteRegValue(key, QStringLiteral("Flag"), false);
    QVERIFY(QFile::exists(KeyStoreFile()));

    TKeyStore::Reset();
    // Stored as a double, the number would come back as 9007199254740992. The default 0 differs
    // from it, so a lost value shows as well.
    QCOMPARE(ReadRegValue(key, QStringLiteral("Big"), qint64(0)), qint64(9007199254740993));
    QCOMPARE(ReadRegValue(key, QStringLiteral("Ratio"), 0.0), 0.1);
    QCOMPARE(ReadRegValue(key, QStringLiteral("Text"), QString()), QStringLiteral("Grüße \"quoted\" \\ line\r\nnext"));
    QCOMPARE(ReadRegValue(key, QStringLiteral("Flag"), true), false);
    // The type is kept across the restart: the double does not read as an integer.
    QCOMPARE(ReadRegValue(key, QStringLiteral("Ratio"), 7), 7);
}

void TestKeyStore::keysAndNamesIgnoreCase()
{
    // Written with a backslash at both ends and read without the last one, so the key's identity
    // must not depend on outer separators or on case.
    WriteRegValue(QStringLiteral("\\Software\\Orvandel\\Kavorex\\View\\"), QStringLiteral("Toolbar"), 0);
    TKeyStore::Reset();
    QCOMPARE(ReadRegValue(QStringLiteral("\\SOFTWARE\\orvandel\\KAVOREX\\view"), QStringLiteral("TOOLBAR"), 5), 0);
    // No value was written to this key itself; it exists because a key below it does.
    QVERIFY(RegKeyExists(QStringLiteral("software\\orvandel")));
    // "kav" is only the beginning of "kavorex": keys match by whole path parts.
    QVERIFY(!RegKeyExists(QStringLiteral("software\\orvandel\\kav")));
}

void TestKeyStore::deleteRemovesSubkeysOnly()
{
    WriteRegValue(SettingsRoot + QStringLiteral("Pos\\frmMain\\LV\\0"), QStringLiteral("Width"), 40);
    WriteRegValue(SettingsRoot + QStringLiteral("Pos\\frmMain"), QStringLiteral("TV"), 200);
    // Sorts between "Pos" and "Pos\..." ("Pos 2" < "Pos\"), so a prefix scan could stop early.
    WriteRegValue(SettingsRoot + QStringLiteral("Pos 2"), QStringLiteral("X"), 1);
    // Shares the letters "Pos" but has no separator after them, so deleting by a bare text prefix
    // would take it along.
    WriteRegValue(SettingsRoot + QStringLiteral("Position"), QStringLiteral("X"), 2);

    QVERIFY(RegKeyExists(SettingsRoot + QStringLiteral("Pos")));
    DeleteRegKey(SettingsRoot + QStringLiteral("pos"));
    TKeyStore::Reset();
    QVERIFY(!RegKeyExists(SettingsRoot + QStringLiteral("Pos")));
    QCOMPARE(ReadRegValue(SettingsRoot + QStringLiteral("Pos\\frmMain"), QStringLiteral("TV"), -1), -1);
    QCOMPARE(ReadRegValue(SettingsRoot + QStringLiteral("Pos 2"), QStringLiteral("X"), 0), 1);
    QCOMPARE(ReadRegValue(SettingsRoot + QStringLiteral("Position"), QStringLiteral("X"), 0), 2);
}

void TestKeyStore::damagedFileReadsAsDefaultsAndIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("truncated json") << QByteArray(R"({"keys": [{"path": "\\software\\Orvandel)");
    // The length is given because the data starts with a zero byte; as a C string it would be
    // empty.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe{]", 5);
    QTest::newRow("json of another shape") << QByteArray(R"(["keys"])");
}

void TestKeyStore::damagedFileReadsAsDefaultsAndIsKeptAside()
{
    QFETCH(QByteArray, content);
    writeFile(KeyStoreFile(), content);
    TKeyStore::Reset();

    QCOMPARE(ReadRegValue(SettingsRoot, QStringLiteral("Version"), QStringLiteral("none")), QStringLiteral("none"));
    QVERIFY(TKeyStore::Instance().Damaged());
    QCOMPARE(readFile(KeyStoreFile()), content); // reading alone changes nothing

    // The first write is the moment of danger: it replaces the file, so the damaged bytes must
    // have been copied aside by then.
    WriteRegValue(SettingsRoot, QStringLiteral("Version"), QStringLiteral("2.0 (Build: 50)"));
    const QString copy = TKeyStore::Instance().DamagedCopy();
    QVERIFY(!copy.isEmpty());
    QCOMPARE(readFile(copy), content);
    TKeyStore::Reset();
    QCOMPARE(ReadRegValue(SettingsRoot, QStringLiteral("Version"), QString()), QStringLiteral("2.0 (Build: 50)"));
    // The rewritten file loads cleanly, so the damage is not reported again after the restart.
    QVERIFY(!TKeyStore::Instance().Damaged());
}

void TestKeyStore::partlyDamagedFileKeepsWhatIsReadable()
{
    // One readable value sits among three defects: a fraction marked as integer, an unknown type
    // name, and a key entry without a path.
    const QByteArray content = R"({"keys": [
        {"path": "\\software\\Orvandel\\Kavorex\\Defaults",
         "values": {"Sort": {"integer": 0}, "Sizes": {"integer": 1.5}, "Odd": {"colour": "red"}}},
        {"values": {}}]})";
    writeFile(KeyStoreFile(), content);
    TKeyStore::Reset();
    const QString key = SettingsRoot + QStringLiteral("Defaults");
    // The stored integer 0 reads as false against a default of true, so the good value was really
    // found.
    QCOMPARE(ReadRegValue(key, QStringLiteral("Sort"), true), false);
    QCOMPARE(ReadRegValue(key, QStringLiteral("Sizes"), 2), 2); // 1.5 is no integer
    QVERIFY(TKeyStore::Instance().Damaged());

    WriteRegValue(key, QStringLiteral("Sort"), true);
    QCOMPARE(readFile(TKeyStore::Instance().DamagedCopy()), content);
}

void TestKeyStore::unreadableFileIsNeverReplaced()
{
    if (geteuid() == 0)
        QSKIP("root reads every file");
    const QByteArray content = R"({"keys": []})";
    writeFile(KeyStoreFile(), content);
    // Write permission stays, so the system would allow overwriting the file; leaving it alone has
    // to be the store's own decision.
    QFile::setPermissions(KeyStoreFile(), QFileDevice::WriteOwner);
    TKeyStore::Reset();

    WriteRegValue(SettingsRoot, QStringLiteral("Version"), QStringLiteral("x"));
    QVERIFY(TKeyStore::Instance().ReadOnly());
    QCOMPARE(ReadRegValue(SettingsRoot, QStringLiteral("Version"), QString()), QStringLiteral("x")); // kept in memory
    // Reading is allowed again only for the comparison; otherwise readFile would return an empty
    // array.
    QFile::setPermissions(KeyStoreFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(readFile(KeyStoreFile()), content);
}

void TestKeyStore::batchWritesOnceAtTheEnd()
{
    {
        // The batch covers this block. Its destructor runs at the closing brace, and the file has
        // to exist right after that.
        TKeyStoreBatch batch;
        for (int i = 0; i < 50; ++i)
            WriteRegValue(
                SettingsRoot + QStringLiteral("Recent\\") + QString::number(i), QStringLiteral("Filename"), i);
        // init gave the test an empty folder, so a missing file proves that none of the 50 writes
        // reached the disk.
        QVERIFY(!QFile::exists(KeyStoreFile()));
    }
    QVERIFY(QFile::exists(KeyStoreFile()));
    TKeyStore::Reset();
    QCOMPARE(ReadRegValue(SettingsRoot + QStringLiteral("Recent\\49"), QStringLiteral("Filename"), -1), 49);
}

QTEST_GUILESS_MAIN(TestKeyStore)
#include "tst_kx_unit_KeyStore.moc"
