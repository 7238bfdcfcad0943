// kx_unit_RegularFile.h: the one way readers open a file of a scanned medium by its path
#pragma once
#include <QString>

class QFile;

/// Opens Path read-only when it is a regular file. A FIFO, socket or device that took the
/// place of a file the walker saw is refused without waiting on it: the open does not block
/// (O_NONBLOCK) and the opened file is checked (fstat) before anything reads it. A file of a
/// pseudo file system (procfs, sysfs, debugfs …) is refused too, before it is opened: it calls
/// itself regular, but its reads may block or never end. Returns the descriptor, or -1 with
/// errno set (EINVAL for a file that is not regular).
int OpenRegularFile(const QString& Path);
/// The same into File, which then owns the descriptor; false when the file cannot be opened.
bool OpenRegularFile(QFile& File, const QString& Path);
