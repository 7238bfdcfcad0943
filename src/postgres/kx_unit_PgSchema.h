// kx_unit_PgSchema.h: the tables of a shared catalogue: creating, upgrading and checking them
#pragma once

class TPgConnection;

/// The version this program writes. Each version adds a step; a database of a newer one is
/// refused, since this program cannot know what it would break there.
constexpr int kCatalogueSchemaVersion = 2;

/// For commands that write: creates the schema in an empty database, or upgrades an older
/// one, up to UpTo (tests build an older schema with it). Throws EKavorex for a newer one.
void PrepareCatalogueSchema(TPgConnection& Connection, int UpTo = kCatalogueSchemaVersion);

/// For commands that only read: throws EKavorex unless the database holds a catalogue this
/// program can read (every version up to its own: later steps never take a column away).
void CheckCatalogueSchema(TPgConnection& Connection);

/// The schema version of the database; 0 when it holds no catalogue.
int CatalogueSchemaVersion(TPgConnection& Connection);
