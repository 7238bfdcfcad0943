// kx_unit_Volumes.cpp: the file system that holds a path: its mount point, label and serial
#include "platform/kx_unit_Volumes.h"
#include "base/kx_unit_Paths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cctype>
#include <sys/statvfs.h>

namespace {

// The storage of Path or of its nearest existing ancestor (a folder about to be created
// still belongs to a file system).
QStorageInfo StorageOf(const QString& Path)
{
    // A relative text would otherwise be resolved against the current directory.
    if (!Path.startsWith(u'/'))
        return {};
    QString existing = QDir::cleanPath(Path);
    // With only /mnt/usb existing, /mnt/usb/new/sub climbs two steps to /mnt/usb. The test for "/"
    // makes sure the climb ends.
    while (!QFileInfo::exists(existing) && existing != u"/")
        existing = QFileInfo(existing).path();
    QStorageInfo storage(existing);
    return storage.isValid() ? storage : QStorageInfo();
}

// The entries of by-uuid are links named by UUID, and Device may be a link itself, so both sides
// are resolved to the real device before they are compared.
std::optional<quint32> SerialFromDeviceUuid(const QString& Device)
{
    const QString device = QFileInfo(Device).canonicalFilePath();
    // A source with no file behind it, such as tmpfs, has an empty canonical path. It must stop
    // here, as a dangling link also resolves to an empty path and would match.
    if (device.isEmpty())
        return std::nullopt;
    QDir byUuid(QStringLiteral("/dev/disk/by-uuid"));
    // QDir::System is needed because device files are listed as system files, not as regular ones.
    const QFileInfoList links = byUuid.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links) {
        if (link.canonicalFilePath() == device)
            return SerialFromUuid(link.fileName());
    }
    return std::nullopt;
}

} // namespace

QString DriveRoot(const QString& Path)
{
    QStorageInfo storage = StorageOf(Path);
    return storage.isValid() ? WithTrailingSlash(storage.rootPath(), u'/') : QString();
}

QString VolumeLabel(const QString& Path)
{
    QStorageInfo storage = StorageOf(Path);
    if (!storage.isValid())
        return {};
    QString name = storage.name();
    return name.isEmpty() ? LastPathPart(storage.rootPath(), u'/') : name;
}

QString VolumeSerial(const QString& Path)
{
    QStorageInfo storage = StorageOf(Path);
    if (!storage.isValid())
        return {};
    if (std::optional<quint32> serial = SerialFromDeviceUuid(QString::fromLocal8Bit(storage.device())))
        return SerialText(*serial);
    struct statvfs info;
    if (statvfs(QFile::encodeName(storage.rootPath()).constData(), &info) != 0)
        return {};
    // Keeps the low 32 bits of the id: 0x1122334455667788 gives 55667788.
    return SerialText(quint32(info.f_fsid & 0xffffffffu));
}

std::optional<quint32> SerialFromUuid(const QString& Uuid)
{
    QString digits;
    for (QChar c : Uuid) {
        if (c == u'-')
            continue;
        // The range is tested first, as isxdigit is defined only for unsigned char values and EOF.
        if (c.unicode() > 0x7f || !std::isxdigit(c.unicode()))
            return std::nullopt;
        digits += c;
    }
    if (digits.isEmpty())
        return std::nullopt;
    // Eight digits fill 32 bits exactly, so the conversion cannot overflow; fewer digits give a
    // smaller number, "1F" being 0x1f.
    return digits.left(8).toUInt(nullptr, 16);
}
