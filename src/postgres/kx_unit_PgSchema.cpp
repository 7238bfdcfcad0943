// kx_unit_PgSchema.cpp: the schema steps, applied one transaction at a time
#include "postgres/kx_unit_PgSchema.h"
#include "base/kx_unit_Error.h"
#include "postgres/kx_unit_PgConnection.h"
#include "postgres/kx_unit_PgTransaction.h"
#include <iterator>

namespace {

// Step N brings a database from version N-1 to N. A step is never changed once released.
const char* const kSteps[] = {
    // 1: volumes, their folders (an adjacency list in the volume's pre-order) and entries.
    R"SQL(
CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE TABLE kx_schema (version integer NOT NULL);
INSERT INTO kx_schema VALUES (0);
CREATE TABLE kx_volume (
    id bigserial PRIMARY KEY,
    title text NOT NULL,
    serial text NOT NULL,
    date_added double precision NOT NULL,
    category text NOT NULL,
    comments text NOT NULL,
    location text NOT NULL,
    source_path text NOT NULL,
    size bigint NOT NULL,
    folder_count integer NOT NULL,
    file_count bigint NOT NULL,
    UNIQUE (title, serial, date_added)
);
CREATE TABLE kx_folder (
    volume_id bigint NOT NULL,
    id integer NOT NULL,
    parent_id integer,
    name text NOT NULL,
    date double precision NOT NULL,
    category text NOT NULL,
    comments text NOT NULL,
    location text NOT NULL,
    level integer NOT NULL,
    PRIMARY KEY (volume_id, id)
);
CREATE TABLE kx_entry (
    volume_id bigint NOT NULL,
    folder_id integer NOT NULL,
    position integer NOT NULL,
    name text NOT NULL,
    size bigint NOT NULL,
    date double precision NOT NULL,
    kind "char" NOT NULL,
    category text NOT NULL,
    comments text NOT NULL,
    tags text NOT NULL,
    checksum text
);
CREATE INDEX kx_entry_name ON kx_entry USING gin (lower(name) gin_trgm_ops);
CREATE INDEX kx_entry_folder ON kx_entry (volume_id, folder_id, position);
)SQL",
    // 2: content duplicates are found by checksum; when a volume was published, and by whom.
    R"SQL(
CREATE INDEX kx_entry_checksum ON kx_entry (checksum, size) WHERE checksum IS NOT NULL;
ALTER TABLE kx_volume ADD COLUMN published_at timestamptz NOT NULL DEFAULT now();
ALTER TABLE kx_volume ADD COLUMN published_by text NOT NULL DEFAULT current_user;
)SQL",
};
// Ties the number of steps to the version: adding a step without raising kCatalogueSchemaVersion,
// or the reverse, does not compile. It also keeps kSteps[step] in range for every UpTo up to that
// constant.
static_assert(std::size(kSteps) == kCatalogueSchemaVersion);

// Two programs preparing one empty database at once would both try to create the tables.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7106091)";

// Version 0 passes here as well; callers to whom an empty database matters test for it themselves.
void refuseNewer(int Version, const TPgConnection& Connection)
{
    if (Version > kCatalogueSchemaVersion)
        throw EKavorex(QStringLiteral("The shared catalogue %1 has schema version %2; this program knows versions up "
                                      "to %3. Use a newer Kavorex.")
                           .arg(Connection.DatabaseName())
                           .arg(Version)
                           .arg(kCatalogueSchemaVersion));
}

} // namespace

int CatalogueSchemaVersion(TPgConnection& Connection)
{
    // to_regclass gives NULL for a table that does not exist, where selecting from it would raise
    // an error and, inside PrepareCatalogueSchema, abort the whole transaction.
    if (Connection.Exec("SELECT to_regclass('kx_schema') IS NULL").Text(0, 0) == QLatin1String("t"))
        return 0;
    const TPgResult r = Connection.Exec("SELECT max(version) FROM kx_schema");
    // max() over an empty table still returns one row, holding NULL, so it is the IsNull test that
    // turns a kx_schema without rows into version 0.
    return r.Rows() == 0 || r.IsNull(0, 0) ? 0 : int(r.Int(0, 0));
}

// The lock, the steps and the new version number share one transaction. If a step throws, the
// destructor of transaction rolls everything back and the database keeps its old version.
void PrepareCatalogueSchema(TPgConnection& Connection, int UpTo)
{
    TPgTransaction transaction(Connection);
    // The lock comes before the version is read: a second program waits here until the first
    // commits, then sees the new version and has no steps left to run. The end of the transaction
    // releases it.
    Connection.Exec(kSchemaLock);
    const int version = CatalogueSchemaVersion(Connection);
    refuseNewer(version, Connection);
    // Index N holds the step from version N to N+1: an empty database runs indexes 0 and 1, one of
    // version 1 runs only index 1.
    for (int step = version; step < UpTo; ++step)
        Connection.Exec(kSteps[step]);
    // Step 1 inserts the row this updates, so a new database has one too. An UpTo below the
    // current version changes nothing, so the number never goes down.
    if (version < UpTo)
        Connection.Exec("UPDATE kx_schema SET version = $1", { QByteArray::number(UpTo) });
    transaction.Commit();
}

// Takes no lock and changes nothing. With a program version of 2, databases of version 1 and 2
// pass, while 0 and 3 throw with different messages.
void CheckCatalogueSchema(TPgConnection& Connection)
{
    const int version = CatalogueSchemaVersion(Connection);
    if (version == 0)
        throw EKavorex(QStringLiteral("The database %1 holds no shared catalogue").arg(Connection.DatabaseName()));
    refuseNewer(version, Connection);
}
