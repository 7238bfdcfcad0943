// kx_unit_PgPublish.h: copying volumes into a shared catalogue, and taking them out again
#pragma once
#include <QString>
#include <functional>

class TLibNode;
class TPgConnection;
class TProgress;

/// Copies the volume of VolumeNode (a top-level node of a library's tree) into the catalogue.
/// A volume of the same identity (title, serial and date added) is replaced in the same
/// transaction, so a reader sees the old volume or the new one, never a part of either; two
/// publishers of one volume take turns. A name the database cannot hold (a NUL or a broken
/// UTF-16 character) throws EKavorex naming its entry, and nothing is written. Midway, when
/// given, runs after the folders were sent and before the entries (a test switch).
void PublishVolume(TPgConnection& Connection, TLibNode* VolumeNode, TProgress& Progress,
    const std::function<void()>& Midway = {});

/// Removes every volume titled Title; throws EKavorex when there is none.
void RemoveVolume(TPgConnection& Connection, const QString& Title);
