// tst_kx_unit_Media.cpp: which mounts count as media, from the disk service or the mount table,
// and how the watch follows them
#include "platform/kx_unit_Media.h"
#include "platform/kx_unit_MediaWatch.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using TInterfaces = QMap<QString, QVariantMap>;
using TManagedObjects = QMap<QDBusObjectPath, TInterfaces>;

namespace {

const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");

// Turns the media into one list of strings, so a single comparison covers paths, the optical flag,
// the count and the order.
QStringList mountPoints(const QList<TMedium>& Media)
{
    QStringList points;
    for (const TMedium& medium : Media)
        points << medium.MountPoint + (medium.Optical ? QStringLiteral(" optical") : QString());
    return points;
}

// A drive and one mounted partition of it, as UDisks2 describes them.
void addMountedDrive(TManagedObjects& Objects, const QString& Name, const QVariantMap& Drive, const QString& MountPoint,
    const QString& Label)
{
    // The name "stick" gives the objects drives/stick and block_devices/stick1 below kRoot. The
    // block points to its drive only through the "Drive" property, so a test can break that link
    // by removing the drive object.
    const QString drivePath = kRoot + QStringLiteral("/drives/") + Name;
    Objects[QDBusObjectPath(drivePath)][kDrive] = Drive;
    const QString blockPath = kRoot + QStringLiteral("/block_devices/") + Name + u'1';
    // The size needs more than 32 bits and travels as an unsigned 64-bit number, so a narrower
    // type on the reading side would show.
    Objects[QDBusObjectPath(blockPath)][kBlock] = QVariantMap { { QStringLiteral("IdLabel"), Label },
        { QStringLiteral("Size"), QVariant::fromValue(qulonglong(16000000000ULL)) },
        { QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drivePath)) },
        { QStringLiteral("HintIgnore"), false } };
    // UDisks2 sends mount points as byte arrays with a closing zero byte. The reader has to drop
    // it, or "/media/u/STICK/" would not compare equal.
    Objects[QDBusObjectPath(blockPath)][kFilesystem] = QVariantMap { { QStringLiteral("MountPoints"),
        QVariant::fromValue(QList<QByteArray> { MountPoint.toUtf8() + QByteArray(1, '\0') }) } };
}

} // namespace

// The disk service's object manager, served on a private peer connection.
class TFakeDiskService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")
public:
    // Public, so a test can change the objects while they are being served; the next
    // GetManagedObjects call returns the new state.
    TManagedObjects Objects;
public slots:
    TManagedObjects GetManagedObjects() { return Objects; }
};

// Covers the two sources of media in turn: objects of the disk service sent over a private D-Bus
// connection, and the text of a mount table. The last two tests keep a TMediaWatch alive while its
// source changes and look at what its Changed signal carries.
class TestMedia : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void diskObjects_data();
    void diskObjects();
    void mountTable_data();
    void mountTable();
    void watchListsTheServiceAndReportsInsertedMedia();
    void watchFallsBackToTheMountTable();

private:
    QTemporaryDir m_dir;
    QString m_sysBlock;
};

void TestMedia::initTestCase()
{
    // QtDBus can only send and read these nested containers once they are registered, so this has
    // to happen before any test exports the fake service.
    qDBusRegisterMetaType<QList<QByteArray>>();
    qDBusRegisterMetaType<TInterfaces>();
    qDBusRegisterMetaType<TManagedObjects>();
    // A sysfs of block devices: sdb is removable with partition sdb1, sda is fixed.
    m_sysBlock = m_dir.path() + QStringLiteral("/class/block");
    QVERIFY(QDir().mkpath(m_sysBlock));
    for (const char* disk : { "sda", "sdb" }) {
        const QString folder = m_dir.path() + QStringLiteral("/devices/") + QLatin1String(disk);
        // The partition folder lies inside the disk's folder, as in sysfs. For sdb1 the link leads
        // to devices/sdb/sdb1, and the "removable" file is one level up.
        QVERIFY(QDir().mkpath(folder + u'/' + QLatin1String(disk) + u'1'));
        QFile removable(folder + QStringLiteral("/removable"));
        QVERIFY(removable.open(QIODevice::WriteOnly));
        removable.write(qstrcmp(disk, "sdb") == 0 ? "1\n" : "0\n");
        removable.close();
        // Only the partitions get a link, not the disks themselves, so a lookup has to start from
        // the partition's name.
        QVERIFY(
            QFile::link(folder + u'/' + QLatin1String(disk) + u'1', m_sysBlock + u'/' + QLatin1String(disk) + u'1'));
    }
}

void TestMedia::diskObjects_data()
{
    QTest::addColumn<TManagedObjects>("objects");
    QTest::addColumn<QStringList>("expected");
    // The three drives differ in what makes them media: the stick is removable itself, the optical
    // drive only has a removable disc, and the fixed disk has neither.
    const QVariantMap stick { { QStringLiteral("Removable"), true } };
    const QVariantMap optical { { QStringLiteral("MediaRemovable"), true }, { QStringLiteral("Optical"), true } };
    const QVariantMap fixed { { QStringLiteral("Removable"), false } };

    TManagedObjects some;
    addMountedDrive(some, QStringLiteral("stick"), stick, QStringLiteral("/media/u/STICK"), QStringLiteral("STICK"));
    addMountedDrive(some, QStringLiteral("dvd"), optical, QStringLiteral("/media/u/FILMS"), QStringLiteral("FILMS"));
    addMountedDrive(some, QStringLiteral("ssd"), fixed, QStringLiteral("/home"), QString());
    QTest::newRow("stick and disc, not the fixed disk")
        << some << QStringList { "/media/u/FILMS/ optical", "/media/u/STICK/" };

    TManagedObjects unmounted;
    addMountedDrive(unmounted, QStringLiteral("stick"), stick, QStringLiteral("/media/u/X"), QStringLiteral("X"));
    // Replaces the file system entry with an empty mount point list; the drive and the block stay
    // as they were.
    unmounted[QDBusObjectPath(kRoot + QStringLiteral("/block_devices/stick1"))][kFilesystem]
        = QVariantMap { { QStringLiteral("MountPoints"), QVariant::fromValue(QList<QByteArray>()) } };
    QTest::newRow("not mounted") << unmounted << QStringList();

    TManagedObjects ignored;
    addMountedDrive(ignored, QStringLiteral("stick"), stick, QStringLiteral("/media/u/X"), QStringLiteral("X"));
    // Only the hint changes, so an empty result can have no other cause than this flag.
    ignored[QDBusObjectPath(kRoot + QStringLiteral("/block_devices/stick1"))][kBlock][QStringLiteral("HintIgnore")]
        = true;
    QTest::newRow("hidden from users") << ignored << QStringList();

    TManagedObjects orphan;
    addMountedDrive(orphan, QStringLiteral("stick"), stick, QStringLiteral("/media/u/X"), QStringLiteral("X"));
    // The block still names this path as its drive, so the lookup meets a reference that leads
    // nowhere and must leave the medium out.
    orphan.remove(QDBusObjectPath(kRoot + QStringLiteral("/drives/stick")));
    QTest::newRow("block without its drive") << orphan << QStringList();
}

// The objects go through a real D-Bus reply, so reading the nested answer is tested too.
void TestMedia::diskObjects()
{
    QFETCH(TManagedObjects, objects);
    QFETCH(QStringList, expected);
    TFakeDiskService service;
    service.Objects = objects;
    // The server picks a socket name inside the temporary folder; clients have to ask
    // server.address() for the actual address.
    QDBusServer server(QStringLiteral("unix:tmpdir=") + m_dir.path());
    QVERIFY(server.isConnected());
    // A placeholder, as QDBusConnection has no default constructor. The variable outlives the
    // lambda that fills it and so keeps the server's end of the connection open.
    QDBusConnection serverSide(QStringLiteral("unset"));
    bool served = false;
    connect(&server, &QDBusServer::newConnection, this, [&](const QDBusConnection& Connection) {
        serverSide = Connection;
        serverSide.registerObject(kRoot, &service, QDBusConnection::ExportAllSlots);
        served = true;
    });
    // Connection names are shared by the whole process, and an existing name would hand back the
    // earlier connection, so each data row uses its own.
    const QString name = QStringLiteral("media-") + QString::fromLatin1(QTest::currentDataTag());
    {
        QDBusConnection client = QDBusConnection::connectToPeer(server.address(), name);
        QVERIFY(client.isConnected());
        // Waiting runs the event loop until the server accepts the client. The object is then
        // registered before the watch makes its first call.
        QTRY_VERIFY_WITH_TIMEOUT(served, 30000);
        // A peer connection has no bus names, hence the empty service name. The mount table path
        // does not exist, so the list can only come from the service.
        TMediaWatch watch(client, QString(), QStringLiteral("/nonexistent"));
        // Attached before the event loop runs again, so a first signal that arrives through the
        // loop is not missed.
        QSignalSpy changed(&watch, &TMediaWatch::Changed);
        // The signal is also expected in the rows whose list is empty; it tells that the first
        // answer has been handled.
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 30000);
        QVERIFY(watch.FromService());
        QCOMPARE(mountPoints(watch.Media()), expected);
        if (qstrcmp(QTest::currentDataTag(), "stick and disc, not the fixed disk") == 0) {
            // The disc at /media/u/FILMS/ sorts first, so the stick has index 1.
            const TMedium stick = watch.Media().value(1);
            QCOMPARE(stick.Label, QStringLiteral("STICK"));
            QCOMPARE(stick.Size, qint64(16000000000LL));
        }
    }
    // The inner block has ended by now, so the watch and the client handle are gone and nothing
    // holds on to the connection any more.
    QDBusConnection::disconnectFromPeer(name);
}

void TestMedia::mountTable_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("system mounts are not media") << QByteArray("/dev/sda1 / ext4 rw 0 0\n"
                                                               "proc /proc proc rw 0 0\n"
                                                               "tmpfs /run tmpfs rw 0 0\n")
                                                 << QStringList();
    QTest::newRow("removable device by sysfs")
        << QByteArray("/dev/sdb1 /mnt/backup vfat rw 0 0\n") << QStringList { "/mnt/backup/" };
    // The sysfs of this test says sda is fixed; the mount point under /run/media decides here.
    QTest::newRow("fixed device in a desktop media folder")
        << QByteArray("/dev/sda1 /run/media/u/DATA ext4 rw 0 0\n") << QStringList { "/run/media/u/DATA/" };
    // These devices have no sysfs entry and lie outside the desktop media folders, so the file
    // system type decides. The table lists cd before bd while the result has bd first: the order
    // follows the mount point, not the table.
    QTest::newRow("optical file systems") << QByteArray("/dev/sr0 /mnt/cd iso9660 ro 0 0\n"
                                                        "/dev/sr1 /mnt/bd udf ro 0 0\n")
                                          << QStringList { "/mnt/bd/ optical", "/mnt/cd/ optical" };
    // Mount tables write a blank as its octal code: \040 is 32, the space character.
    QTest::newRow("escaped blank in the mount point")
        << QByteArray("/dev/sdb1 /media/u/MY\\040STICK vfat rw 0 0\n") << QStringList { "/media/u/MY STICK/" };
    QTest::newRow("remounted point counts once") << QByteArray("/dev/sdb1 /media/u/A vfat rw 0 0\n"
                                                               "/dev/sdb1 /media/u/A vfat ro 0 0\n")
                                                 << QStringList { "/media/u/A/" };
    // The last line names a removable device and a media folder but no file system type, and such
    // a line is skipped.
    QTest::newRow("short and empty lines") << QByteArray("\n/dev/sdb1\n/dev/sdb1 /media/u/A\n") << QStringList();
}

void TestMedia::mountTable()
{
    QFETCH(QByteArray, table);
    QFETCH(QStringList, expected);
    const QList<TMedium> media = MediaFromMountTable(table, m_sysBlock);
    QCOMPARE(mountPoints(media), expected);
    // The sample lines carry no label, so one has to be derived; for the row with the blank it is
    // the last part of the path, "MY STICK".
    for (const TMedium& medium : media)
        QVERIFY(!medium.Label.isEmpty());
    if (qstrcmp(QTest::currentDataTag(), "escaped blank in the mount point") == 0)
        QCOMPARE(media.value(0).Label, QStringLiteral("MY STICK"));
}

void TestMedia::watchListsTheServiceAndReportsInsertedMedia()
{
    TFakeDiskService service;
    addMountedDrive(service.Objects, QStringLiteral("stick"), { { QStringLiteral("Removable"), true } },
        QStringLiteral("/media/u/OLD"), QStringLiteral("OLD"));
    QDBusServer server(QStringLiteral("unix:tmpdir=") + m_dir.path());
    QDBusConnection serverSide(QStringLiteral("unset"));
    bool served = false;
    connect(&server, &QDBusServer::newConnection, this, [&](const QDBusConnection& Connection) {
        serverSide = Connection;
        serverSide.registerObject(kRoot, &service, QDBusConnection::ExportAllSlots);
        served = true;
    });
    {
        QDBusConnection client = QDBusConnection::connectToPeer(server.address(), QStringLiteral("media-watch"));
        QTRY_VERIFY_WITH_TIMEOUT(served, 30000);
        TMediaWatch watch(client, QString(), QStringLiteral("/nonexistent"));
        QSignalSpy changed(&watch, &TMediaWatch::Changed);
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 30000);
        QVERIFY(changed.at(0).at(0).value<QList<TMedium>>().isEmpty()); // what was there at start is not new
        QCOMPARE(mountPoints(watch.Media()), QStringList { "/media/u/OLD/" });

        // Changing the objects alone tells the watch nothing; it learns of the disc through the
        // signal below.
        addMountedDrive(service.Objects, QStringLiteral("dvd"),
            { { QStringLiteral("Optical"), true }, { QStringLiteral("MediaRemovable"), true } },
            QStringLiteral("/media/u/NEW"), QStringLiteral("NEW"));
        // The signal is sent without arguments, so the path and label of the new disc can only
        // come from asking the service again.
        QVERIFY(serverSide.send(QDBusMessage::createSignal(
            kRoot, QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("InterfacesAdded"))));
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, 30000);
        const auto added = changed.at(1).at(0).value<QList<TMedium>>();
        // The signal carries just the added medium, while Media() holds both.
        QCOMPARE(mountPoints(added), QStringList { "/media/u/NEW/ optical" });
        QCOMPARE(added.value(0).Label, QStringLiteral("NEW"));
        QCOMPARE(watch.Media().size(), 2);
    }
    QDBusConnection::disconnectFromPeer(QStringLiteral("media-watch"));
}

// Without a bus the mount table stands in, and it is read again on every refresh.
void TestMedia::watchFallsBackToTheMountTable()
{
    const QString table = m_dir.path() + QStringLiteral("/mounts");
    auto writeTable = [&](const QByteArray& Text) {
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Text);
    };
    writeTable("/dev/sda1 / ext4 rw 0 0\n/dev/sr0 /media/u/CD iso9660 ro 0 0\n");
    // No connection of this name was ever opened, so the handle is not connected and the watch has
    // to use the table.
    TMediaWatch watch(QDBusConnection(QStringLiteral("no bus")), QStringLiteral("org.freedesktop.UDisks2"), table);
    QSignalSpy changed(&watch, &TMediaWatch::Changed);
    // Waits for the list itself, so the check does not depend on how many signals the start sends.
    QTRY_COMPARE_WITH_TIMEOUT(mountPoints(watch.Media()), QStringList { "/media/u/CD/ optical" }, 30000);
    QVERIFY(!watch.FromService());

    writeTable("/dev/sda1 / ext4 rw 0 0\n/dev/sr0 /media/u/CD iso9660 ro 0 0\n/dev/sdc1 /media/u/KEY vfat rw 0 0\n");
    // Drops whatever was recorded during the start, so the counts below begin at zero.
    changed.clear();
    watch.Refresh();
    // Compared without waiting: with the mount table, Refresh has read the file and sent its
    // signal by the time it returns.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(mountPoints(changed.at(0).at(0).value<QList<TMedium>>()), QStringList { "/media/u/KEY/" });
    watch.Refresh(); // nothing changed: nothing said
    QCOMPARE(changed.size(), 1);
    // Both media vanish in one step, and a single signal is expected for the two.
    writeTable("/dev/sda1 / ext4 rw 0 0\n");
    watch.Refresh();
    QCOMPARE(changed.size(), 2);
    QVERIFY(changed.at(1).at(0).value<QList<TMedium>>().isEmpty()); // a removal adds nothing
    QVERIFY(watch.Media().isEmpty());
}

QTEST_GUILESS_MAIN(TestMedia)
#include "tst_kx_unit_Media.moc"
