// kx_unit_Scan.h: turns what the directory walker reports into a volume of the library
#pragma once
#include "archives/kx_comp_archLister.h"
#include "archives/kx_comp_archRAR.h"
#include "archives/kx_comp_archZIP.h"
#include "base/kx_unit_DisplayText.h"
#include "model/kx_unit_ScanTexts.h"
#include "platform/kx_comp_FileFind.h"
#include "scan/kx_unit_FolderIndex.h"
#include "scan/kx_unit_HandledNames.h"
#include "scan/kx_unit_ScanChecksums.h"
#include "scan/kx_unit_ScanCounts.h"
#include "scan/kx_unit_ScanThumbnails.h"
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <unordered_set>

class TThumbStore;
class TLibObj;
class TLibTree;
class THandlerList;
class TProgress;
class TStringList;
class TLibNode;
class TLibFolder;
class TLibFolderItem;

/// One scan into a library: the library operations that create a volume, its folder nodes and
/// its entries, and the walker and archive readers whose events feed them. The cursors are the library's
/// VolumeNode, FolderNode and ArchiveNode. Messages, progress and Stop go through Progress;
/// Handlers read the tags of the files.
class TVolumeScan
{
public:
    /// Separator of the paths this scan is given: "/" for the file system, "\" for library
    /// paths (the text import).
    TVolumeScan(TLibObj& Library, TProgress& Progress, const THandlerList& Handlers, TStringList* TagCaptions = nullptr,
        QChar Separator = u'/');
    TVolumeScan(const TVolumeScan&) = delete;
    TVolumeScan& operator=(const TVolumeScan&) = delete;

    TLibObj& Library;
    TProgress& Progress;
    const THandlerList& Handlers;
    /// Not owned: while an add or update runs, the texts its new volumes, folders and entries
    /// take (see TScanTextsGiven); none otherwise.
    const TScanTexts* Texts = nullptr;
    /// Not owned: the caption list that takes the tag keys the readers find (null: none).
    TStringList* TagCaptions;
    /// The walker and the archive readers, their events bound to this scan.
    TFileSearch Finder;
    TZip Zip;
    TRAR Rar;
    TArchiveLister Lister; // 7z, tar and ISO images
    /// Off unless the add or update asked for content checksums.
    TScanChecksums Checksums;
    /// Off unless the add or update asked for thumbnails (a store is set).
    TScanThumbnails Thumbnails;
    /// The library's counts, kept while an add runs (see TScanCounts).
    TScanCounts Counts;

    /// Runs the walker over the folder Source; the active handlers are taken as they stand
    /// when the walk begins.
    void Walk(const QString& Source, quint16 Levels, bool FoldersOnly);

    /// A new top-level volume for SourcePath (a folder path ending in the separator).
    TLibNode* CreateVolume(const QString& SourcePath, const QString& Title, const QString& Serial);
    /// Takes Volume (the node CreateVolume gave; null: none) out of the library with all it
    /// holds, unless it is gone already.
    void DiscardVolume(TLibNode* Volume);
    /// FolderNode := the node of Directory, created when missing.
    void EnsureFolderNode(const QString& Directory, TDateTime Date);
    /// A folder node for Path below the node of its parent path (else below Out as it was);
    /// Out becomes the new node. Nothing happens when Path is Start's library path.
    void CreateFolderNode(TLibNode* Start, const QString& Path, TLibNode*& Out);
    /// A folder node named Name below Parent; Parent's entry of that name becomes a folder
    /// entry. Costs the same at any depth, as no path is built.
    TLibNode* CreateChildFolder(TLibNode* Parent, const QString& Name);
    /// The first folder node named Name below Parent, a node of VolumeNode's subtree.
    TLibNode* FindChildFolder(TLibNode* Parent, const QString& Name);
    /// Records one entry of Directory in the folder of FolderNode. Never throws: a failure is
    /// a message line and the scan goes on. Only a RegularFile (as the walker saw it) is read
    /// for tags or archive members: a FIFO or device is catalogued, never opened.
    void AddEntry(const QString& Directory, const QString& Name, qint64 Size, TDateTime Date, bool IsDirectory,
        bool ReportProgress, bool RegularFile = false);
    /// The members the ZIP reader has read, into the folder of ArchiveNode.
    void AddZipMembers(TZip& Reader);
    /// One member the archive lister reports, into the folder of ArchiveNode.
    void AddListedMember(const TArchiveMember& Member, TArchiveLister& Reader);
    /// One member the RAR reader reports, into the folder of ArchiveNode.
    void AddRarMember(const RarHeaderInfo& Header, TRAR& Reader);
    /// FindFolderNode(VolumeNode, Path), answered from the index of the volume.
    TLibNode* FindFolder(const QString& Path);
    /// From now on paths below Source are looked up as if Source were the real path of Target,
    /// so an update walk of any folder is matched against the folder it updates. Also to be
    /// called after a volume's SourcePath changed. Target nullptr ends the mapping.
    void MatchSource(const QString& Source, TLibNode* Target);

    // The walker's callbacks.
    void DirectoryCallback(const QString& Directory, const TSearchRec& Record);
    void EntryCallback(const QString& Directory, const TSearchRec& Record);
    void ErrorCallback(const QString& Path, const QString& Reason);

private:
    void addEntry(const QString& Directory, const QString& Name, const QString& Joined, qint64 Size, TDateTime Date,
        bool IsDirectory, bool RegularFile);
    enum class TArchiveKind { None, Rar, Zip, Other };
    TArchiveKind archiveKind(const QString& Name) const;
    bool mayBeClaimed(const QString& Name) const;
    QString entryName(const QString& Name) const;
    void listArchive(const QString& Path, TArchiveKind Kind);
    /// Records a member of the archive of ArchiveNode below the folders its name holds; a
    /// Directory member only makes its folders. The member's entry, or nullptr.
    TLibFolderItem* archiveMember(const QString& Name, TDateTime Date, qint64 Size, bool Directory);
    std::pair<TLibNode*, TLibFolderItem*> innerFolder(TLibNode* Parent, const QString& Name, TDateTime Date);

    QChar m_separator;
    TFolderIndex m_index;
    QString m_matchSource; // empty: paths are looked up as they stand
    QString m_matchTarget;
    std::optional<THandledNames> m_handled; // during a walk: the names the handlers may claim
    /// The folders this scan created: they hold only the entries it added, so a name is looked
    /// for only when adding it fails. Only a hint: a folder missing here is searched first.
    std::unordered_set<const TLibFolder*> m_createdFolders;
};

/// Gives Scan the texts of one add or update for the life of this object.
class TScanTextsGiven
{
public:
    TScanTextsGiven(TVolumeScan& Scan, const TScanTexts& Texts)
        : m_scan(Scan)
    {
        m_scan.Texts = &Texts;
    }
    ~TScanTextsGiven() { m_scan.Texts = nullptr; }
    TScanTextsGiven(const TScanTextsGiven&) = delete;
    TScanTextsGiven& operator=(const TScanTextsGiven&) = delete;

private:
    TVolumeScan& m_scan;
};

/// "Disc 009" -> "Disc 010", "CD9" -> "CD10", "99" -> "910", "Disc" -> "Disc1".
QString IncrementTitle(const QString& Text);
/// Kind 1: the serial of the volume holding Path; any other kind: its label. Empty when the
/// volume cannot be read.
QString VolumeText(const QString& Path, int Kind);
/// The source path of a chosen folder: the folder with a trailing "/" added when it has none.
QString ScanSourcePath(const QString& ChosenFolder);
/// Bytes in use on the file system when the folder is its mount point, else -1 (no range).
qint64 ScanProgressTotal(const QString& ChosenFolder);

struct TDuplicateSerial
{
    bool NoDuplicates = true;
    QString Message; // the question to ask when there are duplicates
    TLibNode* First = nullptr; // not owned: the first duplicate volume's node
};
/// Volumes of Tree with this serial that were read from SourcePath; none while Check (the
/// setting CheckSerial) is off.
TDuplicateSerial CheckDuplicateSerial(
    const TLibTree& Tree, bool Check, const QString& Serial, const QString& SourcePath);

/// The add command once the dialog has been answered.
struct TAddVolumeRequest
{
    QString Folder; // the chosen folder
    QString Title;
    QString Serial;
    quint16 Levels = 0;
    bool FoldersOnly = false;
    TScanTexts Texts;
    bool CheckSerial = true; // asks before a volume of a serial the library holds is added again
    bool Checksums = false; // every file is read once for its content checksum
    TThumbStore* Thumbnails = nullptr; // not owned; set: photos get thumbnails into this store
    bool CrossMounts = false; // the walk enters folders of other file systems below the source
    bool AlphaSort = true; // the volume tree is sorted after the add
    /// Selects a node of the volume tree: the first duplicate when the user refuses, the new
    /// volume at the end.
    std::function<void(TLibNode* Node)> SelectNode;
    /// Right after the volume was created (the link to a chosen collection); errors are ignored.
    std::function<void(TLibNode* Volume)> VolumeCreated;
};

/// Adds Request.Folder to the open library as a new volume and returns its node. Throws
/// EKavorex with "infoCancel" when the user refuses to add a duplicate serial.
TLibNode* AddVolume(TVolumeScan& Scan, const TAddVolumeRequest& Request);

/// Gives a folder's texts, or an entry, the category and comments the add or update was asked for.
void ApplyScanTexts(const TScanTexts& Texts, QString& Category, QString& Comments);
void ApplyScanTexts(const TScanTexts& Texts, TLibFolderItem& Entry);
