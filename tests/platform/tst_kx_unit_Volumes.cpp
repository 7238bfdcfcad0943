// tst_kx_unit_Volumes.cpp: the mount point, label and serial of real and library paths
#include "base/kx_unit_Paths.h"
#include "platform/kx_unit_Volumes.h"
#include <QDir>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

// Asks for the mount point, label and serial of paths and compares them with what QStorageInfo
// reports or with fixed texts. Paths that name no file system here must give empty strings. The
// checks on /proc run only where it is a mount of its own, so the tests also pass on systems
// without it.
class TestVolumes : public QObject
{
    Q_OBJECT
private slots:
    void driveRoot_data();
    void driveRoot();
    void driveRootOfRealPaths();
    void volumeFactsOfRealAndLibraryPaths();
    void serialFromUuid_data();
    void serialFromUuid();
};

void TestVolumes::driveRoot_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("drive letter") << "C:\\data";
    QTest::newRow("bare drive") << "C:";
    QTest::newRow("network name") << "\\\\server\\share";
    QTest::newRow("relative") << "music/a.mp3";
    QTest::newRow("empty") << "";
}

void TestVolumes::driveRoot()
{
    // Windows forms of a path and relative texts name no file system here.
    QFETCH(QString, path);
    QCOMPARE(DriveRoot(path), QString());
}

void TestVolumes::driveRootOfRealPaths()
{
    QCOMPARE(DriveRoot("/"), "/");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString root = DriveRoot(dir.path());
    // The root must be a prefix of the canonical path, because the temporary folder may be reached
    // through a symbolic link.
    QVERIFY2(root.endsWith('/') && QDir(dir.path()).canonicalPath().startsWith(root), qPrintable(root));
    QCOMPARE(root, WithTrailingSlash(QStorageInfo(dir.path()).rootPath(), u'/'));
    // A folder not yet made belongs to the file system of its nearest existing ancestor.
    QCOMPARE(DriveRoot(dir.path() + "/not/yet/made"), root);
    if (QStorageInfo("/proc").rootPath() == "/proc")
        QCOMPARE(DriveRoot("/proc/version"), "/proc/");
}

void TestVolumes::volumeFactsOfRealAndLibraryPaths()
{
    QVERIFY(QRegularExpression("^[0-9a-f]{8}$").match(VolumeSerial(QDir::tempPath())).hasMatch());
    // An unknown volume gives an empty text, not eight zeros.
    QCOMPARE(VolumeSerial("C:\\"), QString());
    QCOMPARE(VolumeLabel("C:\\"), QString());
    if (QStorageInfo("/proc").rootPath() == "/proc" && QStorageInfo("/proc").name().isEmpty())
        QCOMPARE(VolumeLabel("/proc/version"), "proc");
}

void TestVolumes::serialFromUuid_data()
{
    QTest::addColumn<QString>("uuid");
    // Dashes are dropped, letters lowered and the first eight digits kept:
    // "2020-01-01-12-00-00-00" gives "20200101". Shorter texts are filled with zeros on the left,
    // as "1a2" shows.
    QTest::addColumn<QString>("expected"); // empty: no serial
    QTest::newRow("FAT") << "ABCD-1234"
                         << "abcd1234";
    QTest::newRow("ext4 UUID") << "550E8400-e29b-41d4-a716-446655440000"
                               << "550e8400";
    QTest::newRow("NTFS 16 digits") << "0123456789ABCDEF"
                                    << "01234567";
    QTest::newRow("ISO 9660 date") << "2020-01-01-12-00-00-00"
                                   << "20200101";
    QTest::newRow("short padded") << "1a2"
                                  << "000001a2";
    QTest::newRow("not hex") << "my-label"
                             << "";
    QTest::newRow("only dashes") << "--"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestVolumes::serialFromUuid()
{
    QFETCH(QString, uuid);
    QFETCH(QString, expected);
    std::optional<quint32> serial = SerialFromUuid(uuid);
    // A missing serial becomes an empty string, so one column covers both outcomes. A serial of
    // zero would still differ, being a text of digits.
    QCOMPARE(serial ? SerialText(*serial) : QString(), expected);
}

QTEST_GUILESS_MAIN(TestVolumes)
#include "tst_kx_unit_Volumes.moc"
