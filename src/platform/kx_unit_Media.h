// kx_unit_Media.h: mounted removable drives and optical discs, from the disk service's objects
// or from the mount table
#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

/// A mounted medium that can be offered for cataloguing.
struct TMedium
{
    QString MountPoint; // ends in "/"
    QString Label; // the file system's label, else the mount point's last component
    qint64 Size = -1; // bytes; -1 when unknown
    bool Optical = false;
    bool operator==(const TMedium&) const = default;
};

/// What the list needs of one object of the UDisks2 service: its block device, file system
/// and drive interfaces (a drive's facts are copied onto the blocks that name it).
struct TDiskObject
{
    bool IsBlock = false;
    bool IsFilesystem = false;
    bool IsDrive = false;
    QStringList MountPoints; // file system
    QString Label; // block: IdLabel
    qint64 Size = -1; // block
    QString Drive; // block: the drive's object path
    bool HintIgnore = false; // block: not to be shown to users
    bool Removable = false; // drive: removable or with removable media
    bool Optical = false; // drive: an optical disc is in it
};

/// The mounted file systems on removable or optical drives, in the order of their mount
/// points; each mount point of a file system counts once.
QList<TMedium> MediaFromDiskObjects(const QMap<QString, TDiskObject>& Objects);

/// The removable media in a mount table of the /proc/self/mounts form. A mount counts when
/// it is an optical file system, when its device is removable by SysBlock (the sysfs class
/// folder of block devices), or when it lies where desktops mount media (/media, /run/media).
QList<TMedium> MediaFromMountTable(
    const QByteArray& Table, const QString& SysBlock = QStringLiteral("/sys/class/block"));

/// The media of Now whose mount point was not in Before.
QList<TMedium> NewMedia(const QList<TMedium>& Before, const QList<TMedium>& Now);
