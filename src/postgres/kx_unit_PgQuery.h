// kx_unit_PgQuery.h: what the commands read from a shared catalogue, run in the database and streamed
#pragma once
#include "search/kx_unit_SearchCriteria.h"
#include <QString>
#include <functional>

class TLibFolderItem;
class TPgConnection;

/// The library's counts over every volume of the catalogue, as `info` shows them.
struct TCatalogueCounts
{
    qint64 Volumes = 0;
    qint64 Folders = 0;
    qint64 Files = 0;
    qint64 Size = 0;
};
TCatalogueCounts CatalogueCounts(TPgConnection& Connection);

/// Receives each entry found, as a library entry whose Parent chain up to its volume is in
/// place, valid during the call only; returns false to stop.
using TEntrySink = std::function<bool(const TLibFolderItem& Entry)>;

/// Every entry of the volumes titled VolumeTitle (every volume when empty), in the order
/// `list` shows a library file: volumes by title, folders in pre-order, entries by name.
/// Throws EKavorex when no volume has the title.
void ListCatalogue(const QString& Uri, const QString& VolumeTitle, const TEntrySink& Sink);

/// The entries the criteria find (not the collections, not duplicates), in the order of
/// ListCatalogue. The criteria run in the database (the name through its trigram index);
/// each row that arrives passes the program's own test as well, so letter case and the
/// folder's category and comments are judged exactly as in a library file.
void SearchCatalogue(const QString& Uri, const TSearchCriteria& Criteria, TSearchKind Kind, const TEntrySink& Sink);
