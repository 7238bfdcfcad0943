// kx_unit_Scan.cpp: volumes, folder nodes and entries from the directory walk; the add command
#include "scan/kx_unit_Scan.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Paths.h"
#include "base/kx_unit_Progress.h"
#include "base/kx_unit_SizeArith.h"
#include "handlers/kx_unit_HandlerClasses.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_Ask.h"
#include "platform/kx_unit_Volumes.h"
#include <QRegularExpression>
#include <QStorageInfo>
#include <cerrno>
#include <new>

namespace {

QString formatted(const char* Key, const QString& Argument)
{
    return FormatText(GetText(QString::fromLatin1(Key)), { Argument });
}

// Keeps the folder totals above an entry right also when an entry that was already there
// changes its size: destroying the entry later subtracts the size it then has.
void setEntrySize(TLibFolderItem* Entry, qint64 Size, bool IsNew)
{
    const qint64 before = IsNew ? 0 : Entry->Size;
    Entry->Size = Size;
    if (!Entry->Parent)
        return;
    SubtractFolderSizes(Entry->Parent, before);
    AddFolderSizes(Entry->Parent, Size);
}

// An entry leaves the counts while it changes and comes back as it ends, also when a reader
// throws on the way.
class TCountedChange
{
public:
    TCountedChange(TScanCounts& Counts, TLibFolderItem& Entry, bool IsNew)
        : m_counts(Counts)
        , m_entry(Entry)
    {
        if (!IsNew)
            m_counts.Remove(m_entry);
    }
    ~TCountedChange() { m_counts.Add(m_entry); }
    TCountedChange(const TCountedChange&) = delete;
    TCountedChange& operator=(const TCountedChange&) = delete;

private:
    TScanCounts& m_counts;
    TLibFolderItem& m_entry;
};

} // namespace

void ApplyScanTexts(const TScanTexts& Texts, QString& Category, QString& Comments)
{
    Category = Texts.Category;
    Comments = Texts.Comments;
}

void ApplyScanTexts(const TScanTexts& Texts, TLibFolderItem& Entry)
{
    Entry.SetCategory(Texts.Category);
    Entry.SetComments(Texts.Comments);
}

TVolumeScan::TVolumeScan(
    TLibObj& Lib, TProgress& Progress_, const THandlerList& Handlers_, TStringList* TagCaptions_, QChar Separator)
    : Library(Lib)
    , Progress(Progress_)
    , Handlers(Handlers_)
    , TagCaptions(TagCaptions_)
    , Checksums(Progress_)
    , Thumbnails(Progress_)
    , m_separator(Separator)
    , m_index(Lib.Tree)
{
    Finder.OnDirectory = [this](const QString& D, const TSearchRec& R) { DirectoryCallback(D, R); };
    Finder.OnEntry = [this](const QString& D, const TSearchRec& R) { EntryCallback(D, R); };
    Finder.OnError = [this](const QString& P, const QString& Reason) { ErrorCallback(P, Reason); };
    Finder.OnIdle = [this] { Progress.ProcessEvents(); };
    Zip.OnDirUpdate = [this](TZip& Reader) { AddZipMembers(Reader); };
    Zip.OnMessage = [this](TZip&, int32_t Code, const QString& Text) {
        Progress.AddError(FormatText(GetText(QStringLiteral("msgsZipMsg")), { QString::number(Code), Text }));
    };
    Lister.OnMember = [this](TArchiveLister& Reader, const TArchiveMember& Member) { AddListedMember(Member, Reader); };
    Rar.OnFileProcessing = [this](TRAR& Reader, const RarHeaderInfo& Header, int32_t) { AddRarMember(Header, Reader); };
    Rar.OnError
        = [this](TRAR&, const QString& Key, int32_t) { Progress.AddError(formatted("msgsRarErr", GetText(Key))); };
}

TLibNode* TVolumeScan::CreateVolume(const QString& SourcePath, const QString& Title, const QString& Serial)
{
    Library.VolumeNode = nullptr;
    auto folder = std::make_unique<TLibFolder>(SourcePath, m_separator);
    if (!Title.isEmpty())
        folder->Name = Title;
    TLibFolder* volume = folder.get();
    TLibNode* node = AddFolderNode(Library.Tree, nullptr, std::move(folder));
    node->SetImageIndex(0);
    Library.VolumeNode = node;
    m_createdFolders.insert(volume);
    Counts.VolumeAdded();
    if (Texts) {
        volume->Location = Texts->Location;
        ApplyScanTexts(*Texts, volume->Category, volume->Comments);
    }
    volume->SourcePath = SourcePath;
    volume->Serial = Serial;
    return node;
}

void TVolumeScan::DiscardVolume(TLibNode* Volume)
{
    m_index.Invalidate();
    m_createdFolders.clear();
    Library.FolderNode = nullptr;
    Library.ArchiveNode = nullptr;
    if (Volume && Library.VolumeNode == Volume) {
        Library.VolumeNode = nullptr;
        Volume->Delete();
    }
}

TLibNode* TVolumeScan::FindFolder(const QString& Path)
{
    if (!m_matchSource.isEmpty() && Path.startsWith(m_matchSource))
        return m_index.Find(Library.VolumeNode, m_matchTarget + Path.mid(m_matchSource.size()));
    return m_index.Find(Library.VolumeNode, Path);
}

void TVolumeScan::MatchSource(const QString& Source, TLibNode* Target)
{
    // The volume's SourcePath may have changed, and with it every real path the index holds.
    m_index.Invalidate();
    m_matchSource.clear();
    m_matchTarget.clear();
    const QString target = Target ? RealPath(Target->Folder()) : QString();
    if (Target && Source != target) {
        m_matchSource = Source;
        m_matchTarget = target;
    }
}

void TVolumeScan::EnsureFolderNode(const QString& Directory, TDateTime Date)
{
    if (TLibNode* node = FindFolder(Directory)) {
        Library.FolderNode = node;
        if (node != Library.VolumeNode)
            node->Folder()->Date = Date;
        return;
    }
    CreateFolderNode(Library.VolumeNode, Directory, Library.FolderNode);
}

void TVolumeScan::CreateFolderNode(TLibNode* Start, const QString& FolderPath, TLibNode*& Out)
{
    if (!Start || FolderPath == LibraryPath(Start->Folder()))
        return;
    const QString path = IsArchiveName(FolderPath) ? FolderPath + m_separator : FolderPath;
    const QString parentPath = path.left(path.chopped(1).lastIndexOf(m_separator) + 1);
    if (TLibNode* parent = Start == Library.VolumeNode ? FindFolder(parentPath) : FindFolderNode(Start, parentPath))
        Out = parent;
    // A path whose parent is unknown goes below the node Out held; with none, below Start,
    // never to the top level where it would pass for a volume.
    Out = CreateChildFolder(Out ? Out : Start, LastPathPart(FolderPath, m_separator));
}

TLibNode* TVolumeScan::FindChildFolder(TLibNode* Parent, const QString& Name)
{
    return m_index.FindChild(Library.VolumeNode, Parent, Name);
}

TLibNode* TVolumeScan::CreateChildFolder(TLibNode* Parent, const QString& Name)
{
    auto folder = std::make_unique<TLibFolder>();
    folder->Name = Name;
    TLibFolder* created = folder.get();
    TLibNode* node = AddFolderNode(Library.Tree, Parent, std::move(folder));
    node->SetImageIndex(0);
    TLibFolderItem* entry = created->Parent ? created->Parent->Find(created->Name) : nullptr;
    if (entry && !entry->IsFolder) {
        const TCountedChange counted(Counts, *entry, false);
        entry->IsFolder = true;
    }
    if (Texts && Texts->Folders)
        ApplyScanTexts(*Texts, created->Category, created->Comments);
    m_index.Added(node);
    m_createdFolders.insert(created);
    return node;
}

void TVolumeScan::DirectoryCallback(const QString& Directory, const TSearchRec& Record)
{
    if (Progress.IsStopped()) {
        Finder.Stop = true;
        return;
    }
    EnsureFolderNode(Directory, FileTimeToDateTime(Record.Time));
}

void TVolumeScan::EntryCallback(const QString& Directory, const TSearchRec& Record)
{
    if (Progress.IsStopped())
        Finder.Stop = true;
    AddEntry(Directory, Record.Name, Record.Size, FileTimeToDateTime(Record.Time), Record.IsDirectory(), true,
        Record.RegularFile);
}

void TVolumeScan::ErrorCallback(const QString& Path, const QString& Reason)
{
    // What the walker could not read is no unknown error: the line says what happened.
    const TFileSearch::TErrorCause& cause = Finder.LastError;
    if (cause.BrokenLink)
        Progress.AddError(formatted("msgsBrokenLink", Path));
    else if (cause.Errno == EACCES || cause.Errno == EPERM)
        Progress.AddError(formatted("msgsNoAccess", Path));
    else
        Progress.AddError(formatted("msgsNotRead", Path + QStringLiteral(": ") + Reason));
}

void TVolumeScan::Walk(const QString& Source, quint16 Levels, bool FoldersOnly)
{
    struct TWalkScope
    {
        TVolumeScan& Scan;
        ~TWalkScope()
        {
            Scan.m_handled.reset();
            Scan.m_createdFolders.clear();
            Scan.Thumbnails.Abandon(); // a walk that failed: its entries may go with its volume
        }
    } scope { *this };
    m_handled.emplace(Handlers);
    Finder.SearchFolder(Source, QStringLiteral("*.*"), Levels, FoldersOnly);
    Thumbnails.Finish();
}

// The joined path is built once for every entry: it is the status text and the file's path.
void TVolumeScan::AddEntry(const QString& Directory, const QString& Name, qint64 Size, TDateTime Date, bool IsDirectory,
    bool ReportProgress, bool RegularFile)
{
    const QString joined = Directory + Name;
    Progress.ShowStatus(joined, QString(), false);
    try {
        if (Progress.IsStopped())
            throw EKavorex(GetText(QStringLiteral("infoCancel")));
        addEntry(Directory, Name, joined, Size, Date, IsDirectory, RegularFile);
        if (ReportProgress && Library.VolumeNode)
            Progress.ShowProgress(QString(), Library.VolumeNode->Folder()->Size);
    } catch (const std::bad_alloc&) {
        throw; // ends the whole action, not one entry
    } catch (...) {
        Progress.AddError(formatted("msgsFileErr", joined));
        Progress.ShowProgress(QString(), -1);
    }
}

void TVolumeScan::addEntry(const QString& Directory, const QString& Name, const QString& Joined, qint64 Size,
    TDateTime Date, bool IsDirectory, bool RegularFile)
{
    if (!Library.VolumeNode || !Library.FolderNode)
        throw EKavorex(GetText(QStringLiteral("infoCancel")));
    const QString path = Directory.endsWith(m_separator) ? Joined : Directory + m_separator + Name;
    const bool scanTexts = Texts && Texts->Folders;
    TLibFolder* current = Library.FolderNode->Folder();

    if (IsDirectory) {
        TLibFolderItem* entry = nullptr;
        if (TLibNode* sub = FindFolder(path + m_separator)) {
            TLibFolder* parent = sub->Folder()->Parent;
            entry = parent ? parent->Find(Name) : nullptr;
        } else if (!(entry = current->Find(Name))) {
            // Known without a node when an earlier walk stopped at a level limit.
            entry = current->Add(TLibFolderItem::NewFolder(Name, Date, m_separator));
            if (entry)
                Counts.Add(*entry);
        }
        if (entry) {
            entry->Seen = true;
            if (scanTexts)
                ApplyScanTexts(*Texts, *entry);
        }
        return;
    }

    const bool claimable = RegularFile && mayBeClaimed(Name);
    const TArchiveKind kind = claimable ? archiveKind(Name) : TArchiveKind::None;
    const bool archive = kind != TArchiveKind::None;
    const QString name = entryName(Name);
    // In a folder of this scan a name is new unless adding it fails (a name that differs from
    // one already there only in case); elsewhere it is looked for first, as an update meets
    // mostly known names.
    TLibFolderItem* entry = m_createdFolders.count(current) ? nullptr : current->Find(name);
    bool isNew = false;
    if (!entry) {
        auto created = std::make_unique<TLibFolderItem>();
        created->SetName(name);
        created->Date = Date;
        entry = current->Add(std::move(created));
        isNew = entry != nullptr;
        if (!isNew)
            entry = current->Find(name);
    }
    const TCountedChange counted(Counts, *entry, isNew);
    if (isNew)
        setEntrySize(entry, Size, true);
    else
        TScanChecksums::Forget(*entry, Size, Date);
    if (RegularFile) {
        const qint64 before = Library.VolumeNode->Folder()->Size - (isNew ? Size : entry->Size);
        Checksums.Read(path, *entry, TagCaptions, before);
    }
    if (archive) {
        entry->IsFolder = true;
        if (scanTexts)
            ApplyScanTexts(*Texts, *entry);
        // An update lists the archive again into the folder it already has.
        if (TLibNode* known = FindFolder(path + m_separator))
            Library.ArchiveNode = known;
        else
            CreateFolderNode(Library.VolumeNode, path, Library.ArchiveNode);
        listArchive(path, kind);
    } else {
        if (Texts && Texts->Files)
            ApplyScanTexts(*Texts, *entry);
        // A damaged file is one message: no thumbnail is tried after its data failed.
        if (claimable && !Handlers.ProcessFile(path, *entry, TagCaptions))
            Progress.AddError(formatted("msgsMediaErr", path));
        else if (claimable && Thumbnails.Store && Handlers.isFileInHander(u"Images", name))
            Thumbnails.Offer(path, *entry);
    }
    entry->Seen = true;
    entry->Date = Date;
    if (!isNew)
        setEntrySize(entry, Size, false);
}

// Outside a walk every handler is asked.
bool TVolumeScan::mayBeClaimed(const QString& Name) const
{
    return !m_handled || m_handled->MayBeClaimed(Name);
}

// A name holding the separator is stored by its last part, as a path would be.
QString TVolumeScan::entryName(const QString& Name) const
{
    return Name.contains(m_separator) ? LastPathPart(Name, m_separator) : Name;
}

TVolumeScan::TArchiveKind TVolumeScan::archiveKind(const QString& Name) const
{
    if (Handlers.isFileInHander(u"RAR", Name))
        return TArchiveKind::Rar;
    if (Handlers.isFileInHander(u"ZIP", Name))
        return TArchiveKind::Zip;
    for (const char16_t* title : { u"7Z", u"TAR", u"ISO" }) {
        if (Handlers.isFileInHander(title, Name))
            return TArchiveKind::Other;
    }
    return TArchiveKind::None;
}

void TVolumeScan::listArchive(const QString& Path, TArchiveKind Kind)
{
    const char* errorKey = Kind == TArchiveKind::Rar ? "msgsRarErr"
        : Kind == TArchiveKind::Zip                  ? "msgsZipErr"
                                                     : "msgsArchiveErr";
    try {
        if (Kind == TArchiveKind::Rar) {
            Rar.FileName = Path;
            Rar.Mode = TRarMode::List;
            Rar.Execute();
        } else if (Kind == TArchiveKind::Zip) {
            Zip.SetZipFilename(Path);
        } else if (!Lister.List(Path, &Progress) && !Lister.Stopped) {
            Progress.AddError(formatted(errorKey, Path + QStringLiteral(": ") + Lister.ErrorText));
        }
    } catch (const std::bad_alloc&) {
        throw; // ends the whole action, not one entry
    } catch (...) {
        Progress.AddError(formatted(errorKey, Path));
    }
}

// A member's inner folders become folders below the archive, each an entry of the folder
// above it with a node of its own, as the folders of the disk are. Members count toward the
// archive folder and the folders inside it, not beyond (their bytes on the disk are the
// archive file's).
TLibFolderItem* TVolumeScan::archiveMember(const QString& Name, TDateTime Date, qint64 Size, bool Directory)
{
    // RAR archives made on Windows join folders by "\", which a library path cannot hold in a name.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList parts = Name.split(separators, Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    if (parts.isEmpty())
        return nullptr;
    const QString own = Directory ? QString() : parts.takeLast();
    TLibNode* node = Library.ArchiveNode;
    TLibFolderItem* folderEntry = nullptr;
    for (const QString& part : parts) {
        std::tie(node, folderEntry) = innerFolder(node, part, Date);
        if (!node)
            return nullptr;
    }
    if (Directory) {
        if (folderEntry) {
            folderEntry->Date = Date;
            node->Folder()->Date = Date;
        }
        return nullptr;
    }
    TLibFolder* folder = node->Folder();
    TLibFolderItem* entry = folder->Find(own);
    const bool isNew = !entry;
    if (isNew) {
        auto member = std::make_unique<TLibFolderItem>();
        member->SetName(own);
        entry = folder->Add(std::move(member));
    }
    const TCountedChange counted(Counts, *entry, isNew);
    entry->Date = Date;
    setEntrySize(entry, Size, isNew);
    entry->Seen = true;
    return entry;
}

// The folder named Name inside the archive folder of Parent, with its entry there, both made
// when missing. A name that differs only in case from an entry there is that entry's folder.
std::pair<TLibNode*, TLibFolderItem*> TVolumeScan::innerFolder(TLibNode* Parent, const QString& Name, TDateTime Date)
{
    TLibFolder* folder = Parent->Folder();
    TLibFolderItem* entry = folder->Find(Name);
    const bool isNew = !entry;
    if (isNew) {
        entry = folder->Add(TLibFolderItem::NewFolder(Name, Date, u'/'));
        if (!entry)
            return { nullptr, nullptr };
        Counts.Add(*entry);
    }
    entry->Seen = true;
    const QString name = entry->Name().toString();
    TLibNode* node = isNew ? nullptr : FindChildFolder(Parent, name);
    // Without a volume being scanned there is no index: the archive's own children are few.
    for (int i = 0; !isNew && !node && !Library.VolumeNode && i < Parent->Count(); ++i) {
        if (Parent->Item(i)->Folder() && Parent->Item(i)->Folder()->Name == name)
            node = Parent->Item(i);
    }
    if (!node) {
        node = CreateChildFolder(Parent, name);
        node->Folder()->Date = Date;
    }
    return { node, entry };
}

// A member's size is its uncompressed size, as for the files of the disk.
void TVolumeScan::AddZipMembers(TZip& Reader)
{
    try {
        if (!Library.ArchiveNode)
            return;
        for (int i = 0; i < Reader.Count(); ++i) {
            const ZipDirEntry& member = Reader.Entries(i);
            TLibFolderItem* entry = archiveMember(member.FileName, member.MemberTime(), member.UncompressedSize,
                member.FileName.endsWith(u'/'));
            if (entry && Checksums.Enabled)
                SetEntryChecksum(*entry, TChecksum::Crc32(member.CRC32), TagCaptions);
        }
    } catch (const std::bad_alloc&) {
        throw; // ends the whole action, not one entry
    } catch (...) {
        Progress.AddError(formatted("msgsZipErr", Reader.ZipFilename()));
    }
}

void TVolumeScan::AddListedMember(const TArchiveMember& Member, TArchiveLister& Reader)
{
    try {
        if (Library.ArchiveNode)
            archiveMember(Member.Name, Member.Time, Member.Size, Member.Directory || Member.Name.endsWith(u'/'));
    } catch (const std::bad_alloc&) {
        throw; // ends the whole action, not one entry
    } catch (...) {
        Progress.AddError(formatted("msgsArchiveErr", Reader.FileName));
    }
}

void TVolumeScan::AddRarMember(const RarHeaderInfo& Header, TRAR& Reader)
{
    // The RAR reader knows no progress: Stop is asked here, between two members.
    Progress.ProcessEvents();
    if (Progress.IsStopped()) {
        Reader.StopProcessing = true;
        return;
    }
    try {
        if (!Library.ArchiveNode)
            return;
        TLibFolderItem* entry = archiveMember(
            Header.MemberName, Header.MemberTime, SizeFromUnsigned(Header.UnpackedSize), Header.Directory);
        if (entry && Checksums.Enabled && Header.CRCStored)
            SetEntryChecksum(*entry, TChecksum::Crc32(Header.FileCRC), TagCaptions);
    } catch (const std::bad_alloc&) {
        throw; // ends the whole action, not one entry
    } catch (...) {
        Progress.AddError(formatted("msgsRarErr", Reader.FileName));
    }
}

QString IncrementTitle(const QString& Text)
{
    if (Text.isEmpty())
        return Text;
    qsizetype start = Text.size();
    while (start > 1 && Text[start - 1].isDigit() && Text[start - 1].unicode() < 0x80)
        --start;
    if (start == Text.size())
        return Text + u'1';
    // Decimal increment on the digits themselves, so a run of any length cannot overflow.
    QString digits = Text.mid(start);
    qsizetype i = digits.size() - 1;
    for (; i >= 0 && digits[i] == u'9'; --i)
        digits[i] = u'0';
    if (i >= 0)
        digits[i] = QChar(digits[i].unicode() + 1);
    else
        digits.prepend(u'1');
    return Text.left(start) + digits;
}

QString VolumeText(const QString& Path, int Kind)
{
    return Kind == 1 ? VolumeSerial(Path) : VolumeLabel(Path);
}

QString ScanSourcePath(const QString& ChosenFolder)
{
    return WithTrailingSlash(ChosenFolder, u'/');
}

qint64 ScanProgressTotal(const QString& ChosenFolder)
{
    const QString root = DriveRoot(ChosenFolder);
    if (root.isEmpty() || root != ScanSourcePath(ChosenFolder))
        return -1;
    const QStorageInfo storage(root);
    return storage.isValid() ? storage.bytesTotal() - storage.bytesFree() : -1;
}

TDuplicateSerial CheckDuplicateSerial(
    const TLibTree& Tree, bool Check, const QString& Serial, const QString& SourcePath)
{
    TDuplicateSerial result;
    if (!Check || Tree.TopCount() == 0 || Serial.isEmpty())
        return result;
    // A library path uses "\" and the source a "/": they are compared as if both used "/".
    const QString source = QString(SourcePath).replace(u'\\', u'/').toUpper();
    const QString lineEnd = QStringLiteral("\r\n");
    QString message = formatted("confSerDup", Serial) + lineEnd;
    int found = 0;
    for (int i = 0; i < Tree.TopCount(); ++i) {
        TLibNode* node = Tree.Child(nullptr, i);
        const TLibFolder* volume = node->Folder();
        if (!volume || volume->Serial != Serial || LibraryPath(volume).replace(u'\\', u'/').toUpper() != source)
            continue;
        if (++found == 1)
            result.First = node;
        if (found <= 9)
            message += volume->Name + lineEnd;
        else if (found == 10)
            message += QStringLiteral("..") + lineEnd;
    }
    if (found == 0)
        return result;
    result.NoDuplicates = false;
    result.Message = message + lineEnd + GetText(QStringLiteral("confContinue"));
    return result;
}

TLibNode* AddVolume(TVolumeScan& Scan, const TAddVolumeRequest& Request)
{
    const QString source = ScanSourcePath(Request.Folder);
    const TDuplicateSerial duplicates
        = CheckDuplicateSerial(*Scan.Library.Tree, Request.CheckSerial, Request.Serial, source);
    if (!duplicates.NoDuplicates
        && Asker().Ask(duplicates.Message, TAskKind::Confirmation, TAskButtons::YesNo) != TAskAnswer::Yes) {
        if (Request.SelectNode)
            Request.SelectNode(duplicates.First);
        throw EKavorex(GetText(QStringLiteral("infoCancel")));
    }

    TLibObj& library = Scan.Library;
    Scan.Counts.Begin(library);
    Scan.Progress.BeginAction(formatted("msgsAdding", source), ScanProgressTotal(Request.Folder));
    const TScanTextsGiven texts(Scan, Request.Texts);

    Scan.Checksums.Enabled = Request.Checksums;
    Scan.Thumbnails.Store = Request.Thumbnails;
    Scan.Finder.CrossMounts = Request.CrossMounts;
    TLibNode* volume = nullptr;
    try {
        volume = Scan.CreateVolume(source, Request.Title, Request.Serial);
        if (Request.VolumeCreated) {
            try {
                Request.VolumeCreated(volume);
            } catch (const std::bad_alloc&) {
                throw;
            } catch (...) {
                // The link to a collection is a convenience; the volume is added without it.
            }
        }
        Scan.Walk(source, Request.Levels, Request.FoldersOnly);
    } catch (const std::bad_alloc&) {
        // Half a volume would pass for the whole medium: none is kept, and its memory goes back.
        Scan.DiscardVolume(volume);
        Scan.Counts.Finish();
        Scan.Progress.EndFailedAction();
        throw EKavorex(formatted("errNoMemoryAdd", source));
    }

    if (Request.AlphaSort)
        library.Tree->Sort();
    Scan.Counts.Finish(); // the end of the action counts afresh only when these cannot be trusted
    Scan.Progress.EndAction(formatted("msgsAdded", library.FileName));
    library.Modified = true;
    // The volume node goes when the user deletes it during the scan; nothing is left to select.
    if (library.VolumeNode == volume && Request.SelectNode)
        Request.SelectNode(volume);
    return library.VolumeNode == volume ? volume : nullptr;
}
