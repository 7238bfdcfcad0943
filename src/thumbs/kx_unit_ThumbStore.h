// kx_unit_ThumbStore.h: the thumbnails of a library in an SQLite file beside it
#pragma once
#include <QByteArray>
#include <QSet>
#include <QString>
#include <memory>

struct sqlite3;
class TLibObj;

/// Thumbnails keyed by an id that the entry keeps as its tag line "Thumbnail=id", so a
/// thumbnail follows its entry through save, load, rename, moves, updates of an unchanged file
/// and export/import, and the library file keeps its format. The id is the XXH3-64 of the
/// thumbnail, so equal thumbnails are stored once. Until the library has a file of its own the
/// store lives in memory.
class TThumbStore
{
public:
    TThumbStore();
    ~TThumbStore();
    TThumbStore(const TThumbStore&) = delete;
    TThumbStore& operator=(const TThumbStore&) = delete;

    /// The store's file for a library file: beside it, with ".thumbs" appended.
    static QString PathFor(const QString& LibraryFile);
    /// Opens the store beside LibraryFile. False when there is none (the store is then empty,
    /// in memory) or it cannot be read (Error says why, with the library's text).
    bool OpenBeside(const QString& LibraryFile, QString* Error = nullptr);
    /// Empty, in memory, as for a new library.
    void Reset() { open(QString(), nullptr); }
    /// Stores Thumbnail; its id, or empty when the store could not take it.
    QString Put(const QByteArray& Thumbnail);
    /// The thumbnail of Id; empty when the store has none.
    QByteArray Get(const QString& Id) const;
    int Count() const;
    /// Writes the store beside LibraryFile, keeping only the thumbnails of Live: those the
    /// saved library still refers to. False with Error when it could not be written; the old
    /// store is then left as it was.
    bool SaveBeside(const QString& LibraryFile, const QSet<QString>& Live, QString* Error = nullptr);

    /// The tag key under which an entry keeps its thumbnail's id.
    static const QString TagKey;
    /// The ids the entries of Library refer to.
    static QSet<QString> LiveIds(const TLibObj& Library);

private:
    struct TClose
    {
        void operator()(sqlite3* Db) const;
    };
    bool open(const QString& Path, QString* Error);
    std::unique_ptr<sqlite3, TClose> m_db;
    QString m_path; // the file open, empty: in memory
};
