// kx_unit_Volumes.h: the file system that holds a path: its mount point, label and serial
#pragma once
#include <QString>
#include <optional>

// The mount point, ending in '/', of the file system that holds a real (absolute) path, or of
// its nearest existing ancestor; empty for any other text.
QString DriveRoot(const QString& Path);
// The label of that file system: its own name, else the mount point's last component.
QString VolumeLabel(const QString& Path);
// The serial as 8 lower-case hex digits: from the device's UUID, else from the file-system
// id; empty when the volume cannot be read.
QString VolumeSerial(const QString& Path);
// A by-uuid name as a serial: FAT "ABCD-1234" is 0xabcd1234, longer UUIDs give their first
// 8 hex digits; none when the text holds no hex digit or anything but hex digits and '-'.
std::optional<quint32> SerialFromUuid(const QString& Uuid);
