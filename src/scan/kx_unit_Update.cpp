// kx_unit_Update.cpp: the update command and the library operations it runs on a folder subtree
#include "scan/kx_unit_Update.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Paths.h"
#include "base/kx_unit_Progress.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "scan/kx_unit_Scan.h"
#include <QFileInfo>
#include <QStringList>
#include <new>

namespace {

QString formatted(const char* Key, const QStringList& Arguments)
{
    return FormatText(GetText(QString::fromLatin1(Key)), Arguments);
}

// The node of an entry's own folder, or nullptr for files and for folder entries without a
// node (a walk that stopped at a level limit): those are plain entries, not descended into.
TLibNode* ownNode(const TLibFolderItem* Entry, const TLibNode* Node)
{
    if (!Entry->IsFolder)
        return nullptr;
    // EntryNode answering with the node that holds the entry means the folder has no node of its
    // own. Descending into it would process the same folder again without end.
    TLibNode* own = EntryNode(Entry);
    return own == Node ? nullptr : own;
}

// Removes Entry with its own subtree; the folders above lose what it added to their totals.
void deleteEntry(TLibFolder* Folder, TLibFolderItem* Entry, TLibNode* Own)
{
    // The entry leaves the folder first but stays alive in taken until its subtree is deleted, and
    // only then is it freed.
    std::unique_ptr<TLibFolderItem> taken = Folder->Extract(Entry);
    if (Own)
        Own->Owner()->Delete(Own);
    taken.reset();
}

// Force stands in for Texts.Folders and makes a difference only for a folder entry.
void applyEntryTexts(TLibFolderItem* Entry, bool Force, const TScanTexts& Texts)
{
    if ((Entry->IsFolder && (Texts.Folders || Force)) || Texts.Files)
        ApplyScanTexts(Texts, *Entry);
}

bool readableFolder(const QString& Path)
{
    const QFileInfo info(Path);
    // Listing a folder needs read permission, and reaching what is in it needs execute permission,
    // so both are asked for.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

// Keeps the entry at a path the walk could not read (and all below it) from being deleted.
// False when the path is not inside the updated volume.
bool keepUnread(TVolumeScan& Scan, QString Path)
{
    // Without this a folder path would give an empty name: "/a/b/" becomes "/a/b", which splits
    // into the parent "/a/" and the name "b".
    if (Path.endsWith(u'/'))
        Path.chop(1);
    const qsizetype slash = Path.lastIndexOf(u'/');
    TLibNode* parent = slash < 0 ? nullptr : Scan.FindFolder(Path.left(slash + 1));
    if (!parent)
        return false;
    // A path whose parent is known but which has no entry still counts as handled, since there is
    // nothing to protect from deletion.
    if (TLibFolderItem* entry = parent->Folder()->Find(QStringView(Path).mid(slash + 1))) {
        entry->Seen = true;
        if (TLibNode* own = ownNode(entry, parent))
            ClearSeen(own, true, Scan.Progress);
    }
    return true;
}

} // namespace

// Sets the mark of every entry below Node to Value, subfolders first, and returns how many were
// set, folder entries included. UpdateVolume passes false before the walk, keepUnread passes true
// after it. A Stop leaves the remaining marks as they were.
int ClearSeen(TLibNode* Node, bool Value, TProgress& Progress)
{
    TLibFolder* folder = Node->Folder();
    int count = 0;
    for (int i = 0; i < folder->Count(); ++i) {
        Progress.ProcessEvents();
        if (Progress.IsStopped())
            break;
        TLibFolderItem* entry = folder->Items(i);
        Progress.ShowStatus(formatted("msgsAnalyzing", { EntryLibraryPath(entry) }), QString(), false);
        if (TLibNode* own = ownNode(entry, Node))
            count += ClearSeen(own, Value, Progress);
        entry->Seen = Value;
        ++count;
    }
    return count;
}

// Returns the number of entries deleted directly; an unseen folder counts as one, whatever it
// holds. Stop is checked before each entry, so while a Stop from the walk still stands nothing is
// deleted.
int DeleteUnseen(TLibNode* Node, TProgress& Progress)
{
    TLibFolder* folder = Node->Folder();
    int count = 0;
    for (int i = 0; i < folder->Count();) {
        Progress.ProcessEvents();
        if (Progress.IsStopped())
            break;
        TLibFolderItem* entry = folder->Items(i);
        Progress.ShowStatus(formatted("msgsChecking", { EntryLibraryPath(entry) }), QString(), false);
        TLibNode* own = ownNode(entry, Node);
        if (!entry->Seen) {
            deleteEntry(folder, entry, own);
            ++count;
            // The index stays, because the next entry has moved into the freed place: with A, B, C
            // and B unseen, C is looked at next at index 1. Advancing here would skip it.
            continue;
        }
        if (own)
            count += DeleteUnseen(own, Progress);
        ++i;
    }
    return count;
}

// Force holds for the starting folder only: the calls for the folders below pass false, so those
// take the texts only when Texts.Folders asks for it.
void ApplyUpdateTexts(TLibNode* Node, bool Force, const TScanTexts& Texts)
{
    TLibFolder* folder = Node->Folder();
    if (Texts.Folders || Force) {
        ApplyScanTexts(Texts, folder->Category, folder->Comments);
        // A folder's texts also stand in its entry in the parent folder, so both are changed. A
        // folder without a parent has no such entry.
        if (TLibFolderItem* entry = folder->Parent ? folder->Parent->Find(folder->Name) : nullptr)
            applyEntryTexts(entry, Force, Texts);
    }
    for (int i = 0; i < folder->Count(); ++i)
        applyEntryTexts(folder->Items(i), false, Texts);
    for (int i = 0; i < Node->Count(); ++i)
        ApplyUpdateTexts(Node->Item(i), false, Texts);
}

QString DefaultUpdateSource(const TLibNode* Node)
{
    return Node && Node->Folder() ? RealPath(Node->Folder()) : QString();
}

// Deletion rests on the order of the steps: the marks are cleared, the walk runs, unread paths are
// marked again, and only then do entries still unmarked go. Returns false only when the source
// cannot be read; with nothing selected or no source it does nothing and returns true.
bool UpdateVolume(TVolumeScan& Scan, TLibNode* Selected, const TUpdateRequest& Request)
{
    TLibObj& library = Scan.Library;
    if (!Selected || !Selected->Folder() || Request.Source.isEmpty())
        return true;
    const QString source = WithTrailingSlash(Request.Source, u'/');
    const QString updated = LibraryPath(Selected->Folder());
    struct TMatchScope
    {
        TVolumeScan& Scan;
        // Ends the path mapping however the function is left, by an early return or by an
        // exception.
        ~TMatchScope() { Scan.MatchSource(QString(), nullptr); }
    } matching { Scan };
    const TScanTextsGiven texts(Scan, Request.Texts);
    TProgress& progress = Scan.Progress;

    // Without a real source the file system is not touched: only the category and comments of the
    // subtree change.
    if (!Request.RealSource) {
        progress.AddMessage(formatted("msgsUpdating", { source }));
        ApplyUpdateTexts(Selected, true, Request.Texts);
        library.Modified = true;
        return true;
    }
    // A source that is gone must never empty the volume.
    if (!readableFolder(source)) {
        progress.AddError(formatted("msgsNoSource", { source }));
        return false;
    }

    progress.BeginAction(formatted("msgsUpdating", { source }), -1);
    Scan.Checksums.Enabled = Request.Checksums;
    Scan.Thumbnails.Store = Request.Thumbnails;
    Scan.Finder.CrossMounts = Request.CrossMounts;
    TLibNode* volumeNode = RootNode(Selected);
    TLibFolder* volume = volumeNode->Folder();
    library.VolumeNode = volumeNode;
    // Both serials must be known to tell media apart: an empty one on either side counts as the
    // same medium and leaves deletion on. On another medium the walk still runs, but nothing is
    // deleted.
    const bool otherMedium = !volume->Serial.isEmpty() && !Request.Serial.isEmpty() && volume->Serial != Request.Serial;
    const bool deleting = Request.DeleteMissing && !otherMedium;
    if (otherMedium)
        progress.AddError(formatted("msgsOtherMedium", { source, Request.Serial }));
    if (deleting) {
        progress.AddMessage(formatted("msgsAnalyzing", { source }));
        const int cleared = ClearSeen(Selected, false, progress);
        progress.AddMessage(formatted("msgsAnalyzed", { QString::number(cleared) }));
    }
    // Filled in only after the comparison above, and only when empty, so a differing serial is
    // reported but does not replace the stored one.
    if (volume->Serial.isEmpty())
        volume->Serial = Request.Serial;
    // Only an update of the whole volume moves its source path; one of a subfolder leaves it
    // alone. It has to be set before MatchSource, which works from the volume's path as it stands.
    if (Selected == volumeNode)
        volume->SourcePath = source;
    Scan.MatchSource(source, Selected);

    QStringList unread;
    const TFileSearch::TErrorEvent reportError = Scan.Finder.OnError;
    // Collects the paths the walk could not read and still passes each error on. The lambda refers
    // to local variables, so the former handler must be back in place before this function ends.
    Scan.Finder.OnError = [&](const QString& Path, const QString& Reason) {
        unread << Path;
        reportError(Path, Reason);
    };
    try {
        Scan.Walk(source, Request.Levels, Request.FoldersOnly);
    } catch (const std::bad_alloc&) {
        // What the walk changed stays in memory, marked modified; no file is written here.
        Scan.Finder.OnError = reportError;
        library.Modified = true;
        progress.EndFailedAction();
        throw EKavorex(formatted("errNoMemoryUpdate", { source }));
    }
    Scan.Finder.OnError = reportError;
    // The walk appends the folders it adds; they take their place as an added volume's do.
    if (Request.AlphaSort)
        library.Tree->Sort(Selected);

    if (deleting) {
        bool keepAll = false;
        for (const QString& path : unread)
            keepAll = !keepUnread(Scan, path) || keepAll;
        progress.AddMessage(formatted("msgsDeleting", { source + QStringLiteral("*.*") }));
        const int deleted = keepAll ? 0 : DeleteUnseen(Selected, progress);
        progress.AddMessage(formatted("msgsDeleted", { QString::number(deleted) }));
    }
    progress.EndAction(formatted("msgsUpdated", { updated }));
    library.Modified = true;
    return true;
}
