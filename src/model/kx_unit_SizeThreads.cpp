// kx_unit_SizeThreads.cpp: background threads that total the file sizes of a library, a volume or a folder
#include "model/kx_unit_SizeThreads.h"
#include "base/kx_unit_SizeArith.h"
#include "model/kx_unit_LibClasses.h"

namespace {

// Often enough to see the total grow, rarely enough that a million files do not flood the
// window with repaints.
constexpr qint64 kReportIntervalMs = 50;

} // namespace

TFileSizeThread::~TFileSizeThread()
{
    Stop();
}

void TFileSizeThread::RequestStop()
{
    m_stop.store(true);
}

void TFileSizeThread::Stop()
{
    RequestStop();
    wait();
}

void TFileSizeThread::run()
{
    m_sinceReport.start();
    Run();
    if (!StopRequested())
        emit TotalChanged(m_total.load());
}

void TFileSizeThread::AddSize(qint64 Bytes)
{
    // Only this thread writes the total; others only read it.
    const qint64 total = SizeSum(m_total.load(), Bytes);
    m_total.store(total);
    if (m_sinceReport.elapsed() >= kReportIntervalMs && !StopRequested()) {
        m_sinceReport.restart();
        emit TotalChanged(total);
    }
}

TFolderFileSizeThread::TFolderFileSizeThread(const TLibTree* Tree, const TLibNode* StartNode)
    : m_tree(Tree)
    , m_startNode(StartNode)
{
}

TFolderFileSizeThread::~TFolderFileSizeThread()
{
    Stop();
}

void TFolderFileSizeThread::Run()
{
    if (!m_tree) {
        // Inside an archive the members are what there is to count.
        const TLibFolder* start = m_startNode ? m_startNode->Folder() : nullptr;
        AddNode(m_startNode, start && InArchive(start));
        return;
    }
    // Child(nullptr, i) rather than Items(): the tree's order cache is rebuilt lazily, a write.
    for (int i = 0; i < m_tree->TopCount() && !StopRequested(); ++i)
        AddNode(m_tree->Child(nullptr, i), false);
}

// The rule of the folder totals: every entry with its size (an archive file with the bytes it
// takes), but an archive's members only when counting inside that archive.
void TFolderFileSizeThread::AddNode(const TLibNode* Node, bool IntoArchives)
{
    if (!Node)
        return;
    const TLibFolder* folder = Node->Folder();
    if (folder && !IntoArchives && IsArchiveFolder(folder))
        return;
    for (int i = 0; folder && i < folder->Count(); ++i) {
        if (StopRequested())
            return;
        AddSize(folder->Items(i)->Size);
    }
    for (int i = 0; i < Node->Count() && !StopRequested(); ++i)
        AddNode(Node->Item(i), IntoArchives);
}

void PrepareForSizeThreads(const TLibTree* Tree)
{
    for (const TLibNode* node : Tree->Items()) {
        if (const TLibFolder* folder = node->Folder(); folder && folder->Count())
            folder->Items(0);
    }
}
