// kx_unit_OnlyHere.h: the files of some volumes that have no copy on any other volume
#pragma once
#include <QtGlobal>
#include <vector>

class TLibFolderItem;
class TLibNode;
class TLibTree;

struct TOnlyHereRow
{
    const TLibFolderItem* Entry; // not owned
    bool ByChecksum; // judged by its content checksum; else by name and size
};

struct TOnlyHereResult
{
    std::vector<TOnlyHereRow> Rows; // in library order
    qint64 TotalSize = 0;
    int MalformedChecksums = 0; // lines that could not be trusted: those files count as without one
};

/// The files (archive members and archive files included) of the volumes of Selected (any
/// nodes; their volumes are taken) that no other volume of Tree holds. Another file is a copy
/// when both have checksums of one kind and they are equal with the size; where the two
/// cannot be compared so, when name (without regard to case) and size are equal.
TOnlyHereResult FindOnlyHere(const TLibTree& Tree, const std::vector<TLibNode*>& Selected);
