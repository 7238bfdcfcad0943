// kx_unit_ScanThumbnails.h: thumbnails of the photos a scan records, made on worker threads
#pragma once
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThreadPool>
#include <vector>

class TLibFolderItem;
class TProgress;
class TThumbStore;

/// The scan's own thread reads each photo in walk order (an optical disc is not made to
/// seek): its embedded preview, else the whole file. Decoding, scaling and compressing run
/// on a pool with one thread per core; at most a few pictures wait in memory at a time.
class TScanThumbnails
{
public:
    explicit TScanThumbnails(TProgress& Progress);
    ~TScanThumbnails();

    /// Not owned; null: no thumbnails (the default, as for checksums).
    TThumbStore* Store = nullptr;

    /// Queues the thumbnail of the photo at Path for Entry, which must live until Finish.
    void Offer(const QString& Path, TLibFolderItem& Entry);
    /// Waits for the queued thumbnails, stores them and gives each entry its tag line.
    /// A picture that did not decode is one message line.
    void Finish();
    /// Waits for the queued thumbnails and drops them.
    void Abandon();

private:
    struct TDone
    {
        TLibFolderItem* Entry; // not owned
        QString Path;
        QByteArray Thumbnail; // empty: it did not decode
        QString Error;
    };
    TProgress& m_progress;
    QThreadPool m_pool;
    QSemaphore m_slots; // pictures read but not yet made into thumbnails
    QMutex m_lock;
    std::vector<TDone> m_done; // guarded by m_lock
};
