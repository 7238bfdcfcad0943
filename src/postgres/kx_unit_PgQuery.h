// kx_unit_PgQuery.h: what the commands read from a shared catalogue, run in the database and streamed
#pragma once
#include "search/kx_unit_SearchCriteria.h"
#include <QString>
#include <QStringList>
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
/// The titles of the catalogue's volumes, in the order of a library's volume tree.
QStringList CatalogueVolumeTitles(TPgConnection& Connection);

/// Receives each entry found, as a library entry whose Parent chain up to its volume is in
/// place, valid during the call only; returns false to stop.
using TEntrySink = std::function<bool(const TLibFolderItem& Entry)>;

/// Every entry of the volumes titled VolumeTitle (every volume when empty), in the order
/// `list` shows a library file: volumes by title, folders in pre-order, entries by name.
/// Throws EKavorex when no volume has the title.
void ListCatalogue(const QString& Uri, const QString& VolumeTitle, const TEntrySink& Sink);

/// The entries the criteria find (not the collections, not duplicates), in the order of
/// ListCatalogue. The criteria run in the database (the name through its trigram index),
/// folding letter case as the program does (a to z only); each row that arrives passes the
/// program's own test as well.
void SearchCatalogue(const QString& Uri, const TSearchCriteria& Criteria, TSearchKind Kind, const TEntrySink& Sink);

/// What a duplicate search found besides its rows (content duplicates only).
struct TCatalogueDuplicates
{
    qint64 WithoutChecksum = 0; // entries found that have no checksum to compare
    qint64 MalformedChecksums = 0; // of those, files whose checksum line cannot be trusted
};
/// Receives each duplicate with its group's number (from 1, in the order of the groups'
/// first entries); a group's members come together, in the order of ListCatalogue.
using TDuplicateSink = std::function<bool(const TLibFolderItem& Entry, qint64 Group)>;
/// The duplicates among the entries the criteria find, grouped in the database by the
/// criteria's DuplicateKind: the name without regard to case, name and size, or size and
/// checksum.
TCatalogueDuplicates SearchCatalogueDuplicates(
    const QString& Uri, const TSearchCriteria& Criteria, TSearchKind Kind, const TDuplicateSink& Sink);
