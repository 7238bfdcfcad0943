// kx_unit_Media.cpp: mounted removable drives and optical discs
#include "platform/kx_unit_Media.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace {

// Turns either the disk service's objects or a mount table into the same sorted list of TMedium.
// Both builders close mount points with a slash through withSlash(), and the duplicate checks, the
// sorting and NewMedia() compare that text. The service's objects bring label and size along; for
// a mount table, describe() asks the file system. The fixed order lets a caller compare two lists
// directly to see whether anything changed.
QString withSlash(QString Path)
{
    if (!Path.endsWith(u'/'))
        Path += u'/';
    return Path;
}

// The last component of a mount point, which is what desktops name it after.
QString lastComponent(const QString& MountPoint)
{
    // cleanPath drops a closing slash, which would leave fileName() empty. "/media/usb/" gives
    // "usb"; "/" has no name and stands for itself.
    const QString name = QFileInfo(QDir::cleanPath(MountPoint)).fileName();
    return name.isEmpty() ? MountPoint : name;
}

// Mount tables write a blank, tab, newline and backslash in a field as octal escapes.
QString unescapeMountField(const QByteArray& Field)
{
    QByteArray out;
    out.reserve(Field.size());
    for (qsizetype i = 0; i < Field.size(); ++i) {
        const char c = Field[i];
        // The first digit stops at 3 because a byte ends at 255, octal 377. "\040" gives 0*64 +
        // 4*8 + 0 = 32, a blank. A backslash without three such digits is copied as it is.
        if (c == '\\' && i + 3 < Field.size() && Field[i + 1] >= '0' && Field[i + 1] <= '3' && Field[i + 2] >= '0'
            && Field[i + 2] <= '7' && Field[i + 3] >= '0' && Field[i + 3] <= '7') {
            out += char((Field[i + 1] - '0') * 64 + (Field[i + 2] - '0') * 8 + (Field[i + 3] - '0'));
            i += 3;
        } else {
            out += c;
        }
    }
    return QFile::decodeName(out);
}

bool readsOne(const QString& File)
{
    QFile f(File);
    // sysfs ends the digit with a newline, hence trimmed(). A file that cannot be opened counts as
    // not removable.
    return f.open(QIODevice::ReadOnly) && f.read(8).trimmed() == "1";
}

// A partition's own folder has no "removable" file; the disk it belongs to, its parent in
// sysfs, has.
bool isRemovableDevice(const QString& Device, const QString& SysBlock)
{
    if (!Device.startsWith(QStringLiteral("/dev/")))
        return false;
    const QString node = QDir(SysBlock).filePath(QFileInfo(Device).fileName());
    if (readsOne(node + QStringLiteral("/removable")))
        return true;
    // The class entry is a link. For /dev/sdb1 it resolves to a path ending in "sdb/sdb1", so the
    // parent's "sdb/removable" gives the answer.
    const QString real = QFileInfo(node).canonicalFilePath();
    return !real.isEmpty() && readsOne(QFileInfo(real).path() + QStringLiteral("/removable"));
}

bool isDesktopMediaFolder(const QString& MountPoint)
{
    return MountPoint.startsWith(QStringLiteral("/media/")) || MountPoint.startsWith(QStringLiteral("/run/media/"));
}

// Label and size as the file system itself reports them, when MountPoint is its root.
TMedium describe(const QString& MountPoint, bool Optical)
{
    TMedium medium { withSlash(MountPoint), lastComponent(MountPoint), -1, Optical };
    const QStorageInfo storage(MountPoint);
    // QStorageInfo describes the file system that holds the path. If that is mounted higher up,
    // its label and size belong to another medium, so the folder's name and -1 stay.
    if (storage.isValid() && withSlash(storage.rootPath()) == medium.MountPoint) {
        if (!storage.name().isEmpty())
            medium.Label = storage.name();
        medium.Size = storage.bytesTotal();
    }
    return medium;
}

void sortByMountPoint(QList<TMedium>& Media)
{
    std::sort(
        Media.begin(), Media.end(), [](const TMedium& A, const TMedium& B) { return A.MountPoint < B.MountPoint; });
}

} // namespace

QList<TMedium> MediaFromDiskObjects(const QMap<QString, TDiskObject>& Objects)
{
    QList<TMedium> media;
    for (const TDiskObject& object : Objects) {
        if (!object.IsBlock || !object.IsFilesystem || object.HintIgnore || object.MountPoints.isEmpty())
            continue;
        // The drive is a separate object, found by its path. A block whose drive is not in the map
        // is left out, since nothing shows that it is removable.
        const auto drive = Objects.constFind(object.Drive);
        if (drive == Objects.cend() || !drive->IsDrive || !(drive->Removable || drive->Optical))
            continue;
        for (const QString& mountPoint : object.MountPoints) {
            const QString path = withSlash(mountPoint);
            // When two objects name one mount point, the first in the map's key order stays.
            if (std::any_of(media.cbegin(), media.cend(), [&](const TMedium& M) { return M.MountPoint == path; }))
                continue;
            media.append({ path, object.Label.isEmpty() ? lastComponent(mountPoint) : object.Label, object.Size,
                drive->Optical });
        }
    }
    sortByMountPoint(media);
    return media;
}

QList<TMedium> MediaFromMountTable(const QByteArray& Table, const QString& SysBlock)
{
    QList<TMedium> media;
    for (const QByteArray& line : Table.split('\n')) {
        // Splitting comes before unescaping: a blank inside a path is still "\040" here and cannot
        // cut the field in two.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        const QString device = unescapeMountField(fields[0]);
        const QString mountPoint = unescapeMountField(fields[1]);
        const bool optical = fields[2] == "iso9660" || fields[2] == "udf";
        if (!mountPoint.startsWith(u'/'))
            continue;
        if (!optical && !isRemovableDevice(device, SysBlock) && !isDesktopMediaFolder(mountPoint))
            continue;
        const TMedium medium = describe(mountPoint, optical);
        // A later mount on the same point hides the earlier one.
        media.removeIf([&](const TMedium& M) { return M.MountPoint == medium.MountPoint; });
        media.append(medium);
    }
    sortByMountPoint(media);
    return media;
}

QList<TMedium> NewMedia(const QList<TMedium>& Before, const QList<TMedium>& Now)
{
    QList<TMedium> added;
    for (const TMedium& medium : Now) {
        // A new label or size at a known mount point does not make the medium new.
        if (std::none_of(
                Before.cbegin(), Before.cend(), [&](const TMedium& M) { return M.MountPoint == medium.MountPoint; }))
            added.append(medium);
    }
    return added;
}
