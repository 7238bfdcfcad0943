// kx_unit_ArchiveMember.h: the library name of an archive member
#pragma once
#include <QString>

/// The stored name as a member's name in the library: its folders kept, joined by "/", without
/// a leading "/" or "./". Empty for a folder member (a name ending in "/"), which adds nothing
/// its files do not already name.
QString ArchiveMemberName(const QString& Stored);
