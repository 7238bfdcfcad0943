// kx_unit_PgPull.cpp: a volume's rows back into library objects, read in one snapshot
#include "postgres/kx_unit_PgPull.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Progress.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include "postgres/kx_unit_PgConnection.h"
#include "postgres/kx_unit_PgTransaction.h"
#include <vector>

namespace {

// Entries read between two progress reports, each with a look for a Stop.
constexpr int kEntriesBetweenReports = 4096;

// One kx_volume row, read in full before any tree change. Id stays as the server's text because it
// is only handed back as a query parameter.
struct TVolumeRow
{
    QByteArray Id;
    QString Title;
    QString Serial;
    double Date = 0;
    QString Category, Comments, Location, SourcePath;
};

// Reads every volume and filters here, striking each title it meets off the list of missing ones.
// Asking for A and B when only A is stored leaves B, and the throw names it. Empty Titles pick
// everything and can leave nothing missing. Volumes sharing a requested title are all taken, and a
// title given twice still yields each volume once.
std::vector<TVolumeRow> volumesToPull(TPgConnection& Connection, const QStringList& Titles)
{
    std::vector<TVolumeRow> rows;
    const TPgResult r = Connection.Exec(
        "SELECT id, title, serial, date_added, category, comments, location, source_path FROM kx_volume ORDER BY id");
    QStringList missing = Titles;
    for (int i = 0; i < r.Rows(); ++i) {
        const QString title = r.Text(i, 1);
        if (!Titles.isEmpty() && !Titles.contains(title))
            continue;
        missing.removeAll(title);
        rows.push_back({ r.Bytes(i, 0).toByteArray(), title, r.Text(i, 2), r.Double(i, 3), r.Text(i, 4), r.Text(i, 5),
            r.Text(i, 6), r.Text(i, 7) });
    }
    if (!missing.isEmpty())
        throw EKavorex(QStringLiteral("Volume not found: %1").arg(missing.first()));
    return rows;
}

// Walks backwards because deleting a top-level node moves the later ones down; a forward loop
// would skip the next node. The dates may be compared with == because they are published with 17
// significant digits.
void removeSameVolume(TLibObj& Library, const TVolumeRow& Volume)
{
    for (int i = Library.Tree->TopCount() - 1; i >= 0; --i) {
        TLibNode* node = Library.Tree->Child(nullptr, i);
        const TLibFolder* f = node->Folder();
        if (f && f->Name == Volume.Title && f->Serial == Volume.Serial && f->Date == Volume.Date)
            Library.Tree->Delete(node);
    }
}

// Builds the folder nodes first, then streams the entries into them. The folder result is read
// whole before the stream starts, so the two queries do not overlap on the one connection.
void pullVolume(TPgConnection& Connection, TLibObj& Library, const TVolumeRow& Volume, TProgress& Progress)
{
    std::vector<TLibNode*> nodes; // by folder id: the volume's pre-order
    const TPgResult folders = Connection.Exec(
        "SELECT id, parent_id, name, date, category, comments, location FROM kx_folder WHERE volume_id = $1 ORDER BY id",
        { Volume.Id });
    for (int i = 0; i < folders.Rows(); ++i) {
        auto folder = std::make_unique<TLibFolder>();
        folder->Name = folders.Text(i, 2);
        folder->Date = folders.Double(i, 3);
        folder->Category = folders.Text(i, 4);
        folder->Comments = folders.Text(i, 5);
        folder->Location = folders.Text(i, 6);
        TLibNode* parent = nullptr;
        if (!folders.IsNull(i, 1)) {
            const qint64 parentId = folders.Int(i, 1);
            // Reading by id means a parent has been placed before its children, so a parent id
            // beyond the list, or one on an empty slot, is bad data and not a matter of order.
            if (parentId < 0 || parentId >= qint64(nodes.size()) || !nodes[size_t(parentId)])
                throw EKavorex(QStringLiteral("The shared catalogue holds a folder without its parent: %1").arg(Volume.Title));
            parent = nodes[size_t(parentId)];
        } else {
            // Serial and source path are kept in the volume row and not per folder, so only the
            // root, the folder without a parent, receives them.
            folder->Serial = Volume.Serial;
            folder->SourcePath = Volume.SourcePath;
        }
        const qint64 id = folders.Int(i, 0);
        // Ids must rise strictly: with three slots filled, id 3 is next, id 4 would leave slot 3
        // null, and id 2 is a repeat and refused. The upper bound keeps one wild id from making
        // the resize below ask for huge memory.
        if (id < qint64(nodes.size()) || id > qint64(folders.Rows()))
            throw EKavorex(QStringLiteral("The shared catalogue holds a damaged folder list: %1").arg(Volume.Title));
        nodes.resize(size_t(id) + 1, nullptr);
        TLibNode* node = AddFolderNode(Library.Tree, parent, std::move(folder));
        node->SetImageIndex(0);
        node->SetSelectedIndex(0);
        nodes[size_t(id)] = node;
    }

    qint64 read = 0;
    // Each call gets a result holding a single row, hence row 0 throughout. The order rebuilds
    // every folder's entries in the sequence they were published in.
    Connection.Stream("SELECT folder_id, name, size, date, kind, category, comments, tags FROM kx_entry "
                      "WHERE volume_id = $1 ORDER BY folder_id, position",
        { Volume.Id }, [&](const TPgResult& r) {
            const qint64 folderId = r.Int(0, 0);
            TLibFolder* folder = folderId >= 0 && folderId < qint64(nodes.size()) && nodes[size_t(folderId)]
                ? nodes[size_t(folderId)]->Folder()
                : nullptr;
            if (!folder)
                throw EKavorex(QStringLiteral("The shared catalogue holds an entry without its folder: %1").arg(Volume.Title));
            auto entry = std::make_unique<TLibFolderItem>();
            entry->SetName(r.Text(0, 1));
            // A negative stored size is taken as 0 so that it cannot lower any total.
            entry->Size = std::max<qint64>(r.Int(0, 2), 0);
            entry->Date = r.Double(0, 3);
            entry->IsFolder = r.Bytes(0, 4) == "D";
            entry->SetCategory(r.Text(0, 5));
            entry->SetComments(r.Text(0, 6));
            if (const QString tags = r.Text(0, 7); !tags.isEmpty())
                EntryTags(*entry).SetText(tags);
            // Add may hand back null, and then there is no entry whose size could be added.
            if (TLibFolderItem* added = folder->Add(std::move(entry)))
                AddEntrySize(added);
            if (++read % kEntriesBetweenReports == 0) {
                Progress.ShowProgress(LibraryPath(folder), 0);
                // Returning false only cancels the rest of the query; the test after the stream
                // turns the stop into an exception.
                if (Progress.IsStopped())
                    return false;
            }
            return true;
        });
    // Also catches a Stop that came after the last periodic check, for instance in a volume with
    // fewer than 4096 entries.
    if (Progress.IsStopped())
        throw EKavorex(QStringLiteral("Pulling stopped"));
}

} // namespace

int PullVolumes(TPgConnection& Connection, TLibObj& Library, const QStringList& Titles, TProgress& Progress)
{
    // One snapshot for every volume, so a publish running meanwhile is seen whole or not at all.
    TPgTransaction transaction(Connection);
    // PostgreSQL accepts this only before the first query of the transaction, so it has to stand
    // ahead of volumesToPull.
    Connection.Exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // Throws for an unknown title while the tree is still untouched and neither the progress state
    // nor BeginUpdate needs undoing.
    const std::vector<TVolumeRow> volumes = volumesToPull(Connection, Titles);
    // Running, so Stop can end it, without an action's lines of its own.
    Progress.SetStopped(false);
    Library.Tree->BeginUpdate();
    // Every BeginUpdate needs its EndUpdate, so the exception path closes the update too before
    // passing the error on.
    try {
        for (const TVolumeRow& volume : volumes) {
            removeSameVolume(Library, volume);
            pullVolume(Connection, Library, volume, Progress);
        }
    } catch (...) {
        Library.Tree->EndUpdate();
        Progress.SetStopped(true);
        throw;
    }
    Library.Tree->EndUpdate();
    transaction.Commit();
    Progress.SetStopped(true);
    Library.Modified = true;
    // The tree has changed, so counts worked out earlier no longer hold.
    Library.CountsValid = false;
    return int(volumes.size());
}
