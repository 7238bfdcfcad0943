// kx_unit_ScanThumbnails.cpp: thumbnails while a scan runs
#include "scan/kx_unit_ScanThumbnails.h"
#include "base/kx_unit_Progress.h"
#include "lang/kx_unit_Texts.h"
#include "media/kx_mediaImage.h"
#include "media/kx_mediaThumbnail.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_RegularFile.h"
#include "thumbs/kx_unit_ThumbStore.h"
#include <QFile>
#include <QMutexLocker>
#include <QThread>

namespace {

// Two pictures per thread waiting keeps both cores busy while bounding the memory held.
constexpr int kWaitingPerThread = 2;

} // namespace

TScanThumbnails::TScanThumbnails(TProgress& Progress)
    : m_progress(Progress)
{
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    // The semaphore starts empty, so the slots are put in here: 4 threads give 8 slots.
    m_slots.release(m_pool.maxThreadCount() * kWaitingPerThread);
}

TScanThumbnails::~TScanThumbnails()
{
    // Running tasks use m_lock, m_done and m_slots, which are destroyed before m_pool because they
    // are declared after it; so the tasks must have ended before any member goes.
    m_pool.waitForDone();
}

// Reading happens on the calling thread and only the decoding goes to the pool. A file that gives
// no image information, cannot be opened or is too large is passed over without a message.
void TScanThumbnails::Offer(const QString& Path, TLibFolderItem& Entry)
{
    if (!Store)
        return;
    TImageInfo info;
    if (!info.Read(Path, true))
        return;
    QByteArray encoded = info.Preview;
    if (encoded.isEmpty()) {
        QFile file;
        if (!OpenRegularFile(file, Path) || file.size() > kThumbnailMaxFileBytes)
            return;
        encoded = file.read(kThumbnailMaxFileBytes);
    }
    // Blocks the scan while all slots are taken; the worker gives the slot back when its picture
    // is done. The picture just read is already in memory here, so one more than the slots can be
    // held.
    m_slots.acquire();
    TLibFolderItem* entry = &Entry;
    const int orientation = info.Orientation;
    // The path and the picture are captured by value because the task outlives this call; the
    // entry is only a pointer.
    m_pool.start([this, entry, Path, encoded = std::move(encoded), orientation] {
        TDone done { entry, Path, {}, {} };
        done.Thumbnail = MakeThumbnail(encoded, orientation, &done.Error);
        {
            QMutexLocker lock(&m_lock);
            m_done.push_back(std::move(done));
        }
        m_slots.release();
    });
}

// Entries and the store are touched here, on the calling thread, and not by the workers, which
// only append to m_done. Results come in the order they were completed, not in walk order.
void TScanThumbnails::Finish()
{
    m_pool.waitForDone();
    QMutexLocker lock(&m_lock);
    for (const TDone& done : m_done) {
        // An empty id stands for both a picture without a thumbnail and one the store gave no id
        // for; either way the entry gets no tag.
        const QString id = done.Thumbnail.isEmpty() ? QString() : Store->Put(done.Thumbnail);
        if (id.isEmpty()) {
            m_progress.AddError(FormatText(GetText(QStringLiteral("msgsThumbnailErr")), { done.Path, done.Error }));
            continue;
        }
        EntryTags(*done.Entry).SetTag(TThumbStore::TagKey, id);
    }
    m_done.clear();
}

void TScanThumbnails::Abandon()
{
    m_pool.waitForDone();
    QMutexLocker lock(&m_lock);
    m_done.clear();
}
