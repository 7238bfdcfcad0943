// kx_unit_ThumbStore.cpp: the thumbnail store over SQLite
#include "thumbs/kx_unit_ThumbStore.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <xxhash.h>

// Keeps thumbnails in an SQLite table keyed by a hash of their bytes, in memory or in a file
// beside the library. Each way of opening goes through open, which swaps the connection in m_db
// and records its path in m_path; Put and Get then work on whichever database is open. SaveBeside
// compares m_path with the target to decide whether to copy the database first, then deletes the
// rows whose ids are not in Live, a set that LiveIds can collect from the library's entries.
const QString TThumbStore::TagKey = QStringLiteral("Thumbnail");

namespace {

// One prepared statement, finalised whatever way the caller leaves.
class TStatement
{
public:
    TStatement(sqlite3* Db, const char* Sql)
    {
        // A statement that fails to prepare stays null; bind and step then report failure, so
        // callers need no check of their own.
        if (sqlite3_prepare_v2(Db, Sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~TStatement() { sqlite3_finalize(m_stmt); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    bool bind(int Index, const QString& Text)
    {
        const QByteArray utf8 = Text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, which it must, since utf8 is destroyed when
        // bind returns.
        return m_stmt && sqlite3_bind_text(m_stmt, Index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    bool bind(int Index, const QByteArray& Blob)
    {
        return m_stmt && sqlite3_bind_blob(m_stmt, Index, Blob.constData(), int(Blob.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    void reset() { sqlite3_reset(m_stmt); }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

bool exec(sqlite3* Db, const char* Sql)
{
    return sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString failure(sqlite3* Db, const QString& Path)
{
    return QStringLiteral("%1: %2").arg(Path, Db ? QString::fromUtf8(sqlite3_errmsg(Db)) : QStringLiteral("out of memory"));
}

} // namespace

void TThumbStore::TClose::operator()(sqlite3* Db) const
{
    sqlite3_close(Db);
}

TThumbStore::TThumbStore()
{
    open(QString(), nullptr);
}

TThumbStore::~TThumbStore() = default;

QString TThumbStore::PathFor(const QString& LibraryFile)
{
    return LibraryFile + QStringLiteral(".thumbs");
}

bool TThumbStore::open(const QString& Path, QString* Error)
{
    sqlite3* db = nullptr;
    const QByteArray name = Path.isEmpty() ? QByteArray(":memory:") : QFile::encodeName(Path);
    // With NOMUTEX SQLite takes no lock on this connection, so two threads must not use the store
    // at the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(name.constData(), &db, flags, nullptr) != SQLITE_OK
        || !exec(db, "CREATE TABLE IF NOT EXISTS thumbnail (id TEXT PRIMARY KEY, image BLOB NOT NULL)")) {
        if (Error)
            *Error = failure(db, Path);
        // A handle may exist even when opening failed, and m_db does not own it, so it is closed
        // here, after failure has read its message.
        sqlite3_close(db);
        // Falls back to an empty store in memory; the test keeps a failing in-memory open from
        // calling itself without end.
        if (!Path.isEmpty())
            open(QString(), nullptr);
        return false;
    }
    m_db.reset(db);
    m_path = Path;
    return true;
}

bool TThumbStore::OpenBeside(const QString& LibraryFile, QString* Error)
{
    const QString path = PathFor(LibraryFile);
    // open would create a missing file, so the check has to come first.
    if (!QFileInfo(path).isFile()) {
        open(QString(), nullptr);
        if (Error)
            *Error = path;
        return false;
    }
    return open(path, Error);
}

QString TThumbStore::Put(const QByteArray& Thumbnail)
{
    // The key is padded to 16 hex digits: a hash of 0x2a becomes 000000000000002a.
    const QString id = QString::number(XXH3_64bits(Thumbnail.constData(), size_t(Thumbnail.size())), 16)
                           .rightJustified(16, u'0');
    // OR IGNORE lets a second Put of the same bytes succeed without a new row, so it still returns
    // the id.
    TStatement insert(m_db.get(), "INSERT OR IGNORE INTO thumbnail (id, image) VALUES (?1, ?2)");
    if (!insert.bind(1, id) || !insert.bind(2, Thumbnail) || insert.step() != SQLITE_DONE)
        return QString();
    return id;
}

QByteArray TThumbStore::Get(const QString& Id) const
{
    TStatement select(m_db.get(), "SELECT image FROM thumbnail WHERE id = ?1");
    if (!select.bind(1, Id) || select.step() != SQLITE_ROW)
        return QByteArray();
    // The blob pointer is valid only while select is, so the bytes are copied before the statement
    // is finalised.
    return QByteArray(static_cast<const char*>(sqlite3_column_blob(select.get(), 0)),
        sqlite3_column_bytes(select.get(), 0));
}

int TThumbStore::Count() const
{
    TStatement count(m_db.get(), "SELECT count(*) FROM thumbnail");
    return count.step() == SQLITE_ROW ? sqlite3_column_int(count.get(), 0) : 0;
}

bool TThumbStore::SaveBeside(const QString& LibraryFile, const QSet<QString>& Live, QString* Error)
{
    const QString target = PathFor(LibraryFile);
    if (m_path.isEmpty() || QFileInfo(m_path) != QFileInfo(target)) {
        // Another file (a new library, or one saved under another name): a copy made whole
        // beside the target first, so a failed write leaves the store there as it was, and the
        // store of the old name keeps what its library still refers to.
        const QString partial = target + QStringLiteral(".part");
        // VACUUM INTO refuses a file that already has content, so one left by an earlier failed
        // save must go first.
        QFile::remove(partial);
        // VACUUM cannot run inside a transaction, so the copy comes before BEGIN.
        TStatement vacuum(m_db.get(), "VACUUM INTO ?1");
        if (!vacuum.bind(1, partial) || vacuum.step() != SQLITE_DONE) {
            if (Error)
                *Error = failure(m_db.get(), target);
            QFile::remove(partial);
            return false;
        }
        QFile::remove(target);
        if (!QFile::rename(partial, target)) {
            if (Error)
                *Error = target;
            return false;
        }
        if (!open(target, Error))
            return false;
    }
    // The ones no entry refers to any more go: deleted volumes and entries, replaced pictures.
    sqlite3* db = m_db.get();
    // The temp table lives as long as the connection, so without the DELETE a second save would
    // still find the ids of the first.
    bool ok = exec(db, "BEGIN") && exec(db, "CREATE TEMP TABLE IF NOT EXISTS live (id TEXT PRIMARY KEY)")
        && exec(db, "DELETE FROM temp.live");
    {
        TStatement insert(db, "INSERT OR IGNORE INTO temp.live (id) VALUES (?1)");
        for (auto it = Live.begin(); ok && it != Live.end(); ++it) {
            ok = insert.bind(1, *it) && insert.step() == SQLITE_DONE;
            // A stepped statement must be reset before the next id can be bound.
            insert.reset();
        }
    }
    ok = ok && exec(db, "DELETE FROM thumbnail WHERE id NOT IN (SELECT id FROM temp.live)") && exec(db, "COMMIT");
    if (!ok) {
        if (Error)
            *Error = failure(db, target);
        exec(db, "ROLLBACK");
    }
    return ok;
}

QSet<QString> TThumbStore::LiveIds(const TLibObj& Library)
{
    QSet<QString> ids;
    if (!Library.Tree)
        return ids;
    for (const TLibNode* node : Library.Tree->Items()) {
        const TLibFolder* folder = node->Folder();
        if (!folder)
            continue;
        for (int i = 0; i < folder->Count(); ++i) {
            const QString id = TagValue(folder->Items(i)->Tags(), TagKey);
            if (!id.isEmpty())
                ids.insert(id);
        }
    }
    return ids;
}
