// kx_unit_MediaWatch.cpp: the list of mounted media, from UDisks2 or the mount table
#include "platform/kx_unit_MediaWatch.h"
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QSocketNotifier>

namespace {

// Keeps the list of mounted media current from one of two sources and emits Changed when it
// differs. Refresh() asks the disk service asynchronously, and serviceAnswered() turns the reply
// into TDiskObject records; without a bus or a usable reply, m_serviceGone sends this and later
// refreshes to the mount table. Bus signals and the mount table's notifier both lead back to
// Refresh(), which reads the whole list anew. Both sources end in setMedia(), where the new list
// is compared with the last one.
const QString kRootPath = QStringLiteral("/org/freedesktop/UDisks2");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");

// UDisks sends paths as NUL-terminated byte arrays.
QString pathFromBytes(QByteArray Bytes)
{
    // Left in place, the terminator would become part of the path and spoil comparisons of mount
    // points.
    while (Bytes.endsWith('\0'))
        Bytes.chop(1);
    return QFile::decodeName(Bytes);
}

void readInterface(TDiskObject& Object, const QString& Interface, const QVariantMap& Properties)
{
    if (Interface == kBlock) {
        Object.IsBlock = true;
        Object.Label = Properties.value(QStringLiteral("IdLabel")).toString();
        bool known = false;
        const qlonglong size = Properties.value(QStringLiteral("Size")).toLongLong(&known);
        // A size that is missing, unreadable or 0 becomes -1, the mark for unknown.
        Object.Size = known && size > 0 ? size : -1;
        Object.Drive = Properties.value(QStringLiteral("Drive")).value<QDBusObjectPath>().path();
        Object.HintIgnore = Properties.value(QStringLiteral("HintIgnore")).toBool();
    } else if (Interface == kFilesystem) {
        Object.IsFilesystem = true;
        const QVariant points = Properties.value(QStringLiteral("MountPoints"));
        // The value may still be an undecoded D-Bus argument or already a list, so both forms are
        // accepted.
        const QList<QByteArray> list = points.userType() == qMetaTypeId<QDBusArgument>()
            ? qdbus_cast<QList<QByteArray>>(points.value<QDBusArgument>())
            : points.value<QList<QByteArray>>();
        for (const QByteArray& point : list)
            Object.MountPoints << pathFromBytes(point);
    } else if (Interface == kDrive) {
        Object.IsDrive = true;
        // One of the three properties is enough: a fixed drive that takes removable media counts
        // as well.
        Object.Removable = Properties.value(QStringLiteral("Removable")).toBool()
            || Properties.value(QStringLiteral("MediaRemovable")).toBool()
            || Properties.value(QStringLiteral("Ejectable")).toBool();
        Object.Optical = Properties.value(QStringLiteral("Optical")).toBool();
    }
}

// The answer of GetManagedObjects, a{oa{sa{sv}}}, read by hand: only three interfaces matter.
QMap<QString, TDiskObject> readManagedObjects(const QDBusArgument& Argument)
{
    QMap<QString, TDiskObject> objects;
    Argument.beginMap();
    while (!Argument.atEnd()) {
        QDBusObjectPath path;
        Argument.beginMapEntry();
        Argument >> path;
        // Creates the record even if none of the three interfaces follows; its flags then stay
        // false and MediaFromDiskObjects passes over it.
        TDiskObject& object = objects[path.path()];
        Argument.beginMap();
        while (!Argument.atEnd()) {
            QString interface;
            QVariantMap properties;
            Argument.beginMapEntry();
            // The properties are read for unwanted interfaces too. The argument is a stream, and
            // an entry left unread would put the following ones out of step.
            Argument >> interface >> properties;
            Argument.endMapEntry();
            readInterface(object, interface, properties);
        }
        Argument.endMap();
        Argument.endMapEntry();
    }
    Argument.endMap();
    return objects;
}

} // namespace

TMediaWatch::TMediaWatch(const QDBusConnection& Bus, const QString& Service, const QString& MountTable, QObject* Parent)
    : QObject(Parent)
    , m_bus(std::make_unique<QDBusConnection>(Bus))
    , m_service(Service)
    , m_mountTable(MountTable)
{
    // The signals are connected before the first Refresh(), so a mount that happens while the
    // first answer is under way still causes another one.
    if (m_bus->isConnected()) {
        // Any change of the service's objects may add or remove a mount: the list is read anew.
        m_bus->connect(m_service, kRootPath, kObjectManager, QStringLiteral("InterfacesAdded"), this, SLOT(Refresh()));
        m_bus->connect(
            m_service, kRootPath, kObjectManager, QStringLiteral("InterfacesRemoved"), this, SLOT(Refresh()));
        // The empty path matches any object of the service, since mount points change on the
        // single block objects and not on the root.
        m_bus->connect(m_service, QString(), kProperties, QStringLiteral("PropertiesChanged"), this, SLOT(Refresh()));
    } else {
        m_serviceGone = true;
    }
    // Without a bus the list is filled before the constructor returns; with one it arrives later,
    // through serviceAnswered().
    Refresh();
}

TMediaWatch::~TMediaWatch() = default;

TMediaWatch* TMediaWatch::ForDesktop(QObject* Parent)
{
    return new TMediaWatch(QDBusConnection::systemBus(), QStringLiteral("org.freedesktop.UDisks2"),
        QStringLiteral("/proc/self/mounts"), Parent);
}

void TMediaWatch::Refresh()
{
    if (m_serviceGone) {
        useMountTable();
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(m_service, kRootPath, kObjectManager, QStringLiteral("GetManagedObjects"));
    // As a child of this object the watcher dies with it, so a late answer cannot reach a
    // destroyed TMediaWatch.
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &TMediaWatch::serviceAnswered);
}

void TMediaWatch::serviceAnswered(QDBusPendingCallWatcher* Call)
{
    // The watcher is still emitting finished here, so it must not be deleted directly.
    Call->deleteLater();
    const QDBusMessage reply = Call->reply();
    // An error reply, as when the service is not running, ends here too, and so does a first
    // argument that is not an undecoded map.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
        || reply.arguments().constFirst().userType() != qMetaTypeId<QDBusArgument>()) {
        m_serviceGone = true;
        useMountTable();
        return;
    }
    m_fromService = true;
    setMedia(MediaFromDiskObjects(readManagedObjects(reply.arguments().constFirst().value<QDBusArgument>())));
}

void TMediaWatch::useMountTable()
{
    m_fromService = false;
    // The file is opened once and kept, because the notifier is tied to its descriptor.
    if (!m_mounts) {
        m_mounts = std::make_unique<QFile>(m_mountTable);
        // The kernel marks /proc/self/mounts exceptional after every mount and unmount, until
        // the same descriptor reads it again.
        if (m_mounts->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            m_mountsChanged = new QSocketNotifier(m_mounts->handle(), QSocketNotifier::Exception, this);
            connect(m_mountsChanged, &QSocketNotifier::activated, this, &TMediaWatch::Refresh);
        }
    }
    // The table is read again from its start through the same descriptor. If it could not be
    // opened, the list becomes empty.
    if (!m_mounts->isOpen() || !m_mounts->seek(0)) {
        setMedia({});
        return;
    }
    setMedia(MediaFromMountTable(m_mounts->readAll()));
}

void TMediaWatch::setMedia(const QList<TMedium>& Media)
{
    // The first list is announced even when it is empty, and with nothing in added: media mounted
    // before the start do not count as new.
    const bool first = !m_listed;
    m_listed = true;
    if (!first && Media == m_media)
        return;
    // Has to be worked out before m_media is replaced. If "/media/a/" was known and "/media/b/"
    // joins it, added holds "/media/b/"; if a medium only goes away, added is empty but Changed is
    // still emitted.
    const QList<TMedium> added = first ? QList<TMedium>() : NewMedia(m_media, Media);
    m_media = Media;
    emit Changed(added);
}
