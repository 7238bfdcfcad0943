// kx_unit_PgPull.h: copying volumes of a shared catalogue into a library in memory
#pragma once
#include <QStringList>

class TLibObj;
class TPgConnection;
class TProgress;

/// Adds the volumes titled as in Titles (every volume when empty) to the library's tree, with
/// their folders, entries, sizes and tags as they were published. A volume of the same
/// identity already in the library is replaced. Throws EKavorex for a title the catalogue
/// does not hold, before the library changes. Returns the number of volumes added.
int PullVolumes(TPgConnection& Connection, TLibObj& Library, const QStringList& Titles, TProgress& Progress);
