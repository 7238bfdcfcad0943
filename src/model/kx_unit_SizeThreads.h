// kx_unit_SizeThreads.h: background threads that total the file sizes of a library, a volume or a folder
#pragma once
#include <QElapsedTimer>
#include <QThread>
#include <atomic>

class TLibNode;
class TLibTree;

/// Adds up sizes on its own thread and reports the running total through TotalChanged, which
/// reaches receivers on the creating thread as a queued call, so the worker never waits for
/// the window. The library must not change while the thread runs; Stop makes sure it no longer
/// reads it when Stop returns.
class TFileSizeThread : public QThread
{
    Q_OBJECT
public:
    ~TFileSizeThread() override;

    qint64 Total() const { return m_total.load(); }
    /// The thread finishes the entry it is at, at most, then reads and reports nothing more.
    void RequestStop();
    /// RequestStop, then waits until the thread has ended: it finishes the entry it is reading
    /// at most, and never waits for the calling thread, so this returns at once.
    void Stop();
    bool StopRequested() const { return m_stop.load(); }

signals:
    /// The running total, at most every 50 ms while counting, and the exact total at the end
    /// unless stopped.
    void TotalChanged(qint64 Total);

protected:
    TFileSizeThread() = default;
    /// The work of the subclass; returns early when StopRequested().
    virtual void Run() = 0;
    virtual void AddSize(qint64 Bytes);

private:
    void run() final;

    std::atomic<qint64> m_total { 0 };
    std::atomic<bool> m_stop { false };
    QElapsedTimer m_sinceReport; // used on the worker thread only
};

/// Totals the bytes of a whole volume tree or of one node's subtree by the rule of the folder
/// totals: files and archive files with their sizes; archive members only below a start node
/// inside an archive (where they are the archive's uncompressed total).
class TFolderFileSizeThread : public TFileSizeThread
{
    Q_OBJECT
public:
    /// Tree set: every top-level node of Tree; otherwise StartNode's subtree. Not started:
    /// connect TotalChanged, then start().
    TFolderFileSizeThread(const TLibTree* Tree, const TLibNode* StartNode);
    /// Stops first: the thread must not run on in a half-destroyed object.
    ~TFolderFileSizeThread() override;

protected:
    void Run() override;
    /// IntoArchives: the node lies in an archive, whose members count.
    void AddNode(const TLibNode* Node, bool IntoArchives);

private:
    const TLibTree* m_tree; // not owned
    const TLibNode* m_startNode; // not owned
};

/// Sorts the entries of every folder of Tree on the calling thread. Entry lists sort lazily on first access; doing it
/// before a size thread starts keeps that thread's reads free of writes.
void PrepareForSizeThreads(const TLibTree* Tree);
