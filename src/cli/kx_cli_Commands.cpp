// kx_cli_Commands.cpp: add, info and list: they call the program's own open, scan and save
#include "cli/kx_cli_Commands.h"
#include "cli/kx_cli_Thumbnails.h"
#include "thumbs/kx_unit_ThumbStore.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Paths.h"
#include "cli/kx_cli_Catalogue.h"
#include "cli/kx_cli_Console.h"
#include "model/kx_unit_LibFile.h"
#include "model/kx_unit_LibOpen.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_Registry.h"
#include "platform/kx_unit_Volumes.h"
#include "postgres/kx_unit_PgConnection.h"
#include "scan/kx_unit_Scan.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Tests set it to hold the first folder of a scan until SIGINT arrives (holdFirstFolder).
const char* const kHoldVariable = "KAVOREX_CLI_HOLD_FIRST_FOLDER";

// As the add dialog: the volume label for a mount point, the folder text otherwise.
QString defaultTitle(const QString& Folder)
{
    // The folder is a mount point when its drive root equals its own scan path. A volume without a
    // label falls back to the folder text, so the title is not left empty.
    const QString label = DriveRoot(Folder) == ScanSourcePath(Folder) ? VolumeText(Folder, 0) : QString();
    return label.isEmpty() ? Folder : label;
}

// Year first and fixed widths, as in 2001-02-03T04:05:06, so that sorting the text sorts by time.
// No time zone is written.
QString dateText(TDateTime Date)
{
    return ToQDateTime(Date).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The library path with each name escaped on its own, so a "\" inside a name reads "\\"
// and only the separators between names stay single.
QString listPath(const TLibFolderItem& Entry)
{
    // Starts at the entry and climbs to the root, so the names are gathered last to first and
    // reversed below.
    std::vector<QString> names { FieldText(Entry.Name().toString()) };
    // The root has no parent and gives its library path less the last character; the join supplies
    // the "\" that follows it. A file "c" in folder "a\b" thus ends in "a\\b\c".
    for (const TLibFolder* folder = Entry.Parent; folder; folder = folder->Parent)
        names.push_back(FieldText(folder->Parent ? folder->Name : LibraryPath(folder).chopped(1)));
    std::reverse(names.begin(), names.end());
    return QStringList(names.begin(), names.end()).join(u'\\');
}

} // namespace

// An interrupt only sets a state; work stops where this is called. Callers place it after a long
// step and before a save, so that a partial result is not written.
void throwIfInterrupted(const TInterruptWatch& Interrupt)
{
    if (Interrupt.Interrupted())
        throw EKavorex(GetText(QStringLiteral("infoCancel")));
}

// Run before the slow work of a scan or a pull, so that a bad target fails at once. A missing file
// is accepted when its folder exists, as saving will create it.
void checkWritableLibrary(const QFileInfo& Info)
{
    if (!Info.exists()) {
        if (!Info.absoluteDir().exists())
            throw EKavorex(QStringLiteral("Folder not found: %1").arg(Info.absolutePath()));
        return;
    }
    // The owner's write bit too: for root every file passes the access check.
    if (!Info.isFile() || !Info.isWritable() || !(Info.permissions() & QFileDevice::WriteOwner))
        throw EKavorex(QStringLiteral("Library file is not writable: %1").arg(Info.filePath()));
}

// Returns the absolute, cleaned path, or throws. A path that does not exist is reported as not
// being a folder. "/data/../mnt/x/" becomes "/mnt/x", so the title and the scan do not depend on
// how the source was typed.
QString sourceFolder(const QString& Source)
{
    const QFileInfo info(Source);
    if (!info.isDir())
        throw EKavorex(QStringLiteral("Not a folder: %1").arg(Source));
    if (!QDir(info.absoluteFilePath()).isReadable())
        throw EKavorex(QStringLiteral("Folder cannot be read: %1").arg(Source));
    return QDir::cleanPath(info.absoluteFilePath());
}

// With the variable set, puts its own handler in place of the finder's folder callback. The
// handler refers to Scan and Interrupt, so both must stay alive and Scan must not be moved while
// the finder can call it.
void holdFirstFolder(TVolumeScan& Scan, const TInterruptWatch& Interrupt)
{
    if (!qEnvironmentVariableIsSet(kHoldVariable))
        return;
    // The flag lives in the handler itself, hence mutable: it stays set between calls, and only
    // the first folder waits.
    Scan.Finder.OnDirectory = [&Scan, &Interrupt, held = false](const QString& D, const TSearchRec& R) mutable {
        if (!held) {
            held = true;
            std::fprintf(stderr, "holding %s\n", qUtf8Printable(D));
            std::fflush(stderr);
            // Events keep running during the wait; the flag is tested again after each round of
            // them.
            while (!Interrupt.Interrupted())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // Every folder is passed on, the held one too; otherwise the scan would not learn of it.
        Scan.DirectoryCallback(D, R);
    };
}

// The one way in for commands that need a library in memory, whether Library names a file or a
// catalogue. On return the session's library is filled; a missing file or an interrupt throws
// instead.
void OpenCliLibrary(TSession& Session, const QString& FileName, const TInterruptWatch& Interrupt)
{
    if (IsCatalogueUri(FileName)) {
        PullCliCatalogue(Session, FileName, Interrupt);
        return;
    }
    if (!LibraryFileExists(FileName, false))
        throw EKavorex(FormatText(GetText(QStringLiteral("errFNF")), { FileName }));
    // A damaged library is an error here: no one is asked, and add must not save a part of it.
    TLoadOptions options = Session.LoadOptions(*Session.Library);
    options.OfferPartial = false;
    OpenLibrary(*Session.Library, FileName, false, false, options);
    // The load may have been cut short, so callers must not go on to print or save it.
    throwIfInterrupted(Interrupt);
}

// Compares titles exactly, upper and lower case included, and takes the first match in tree order.
// It throws when there is none, so callers need not test for null.
TLibNode* CliVolume(TSession& Session, const QString& Title)
{
    for (int i = 0; i < Session.VolumeTree.TopCount(); ++i) {
        TLibNode* node = Session.VolumeTree.Child(nullptr, i);
        if (node->Folder() && node->Folder()->Name == Title)
            return node;
    }
    throw EKavorex(QStringLiteral("Volume not found: %1").arg(Title));
}

// Writes one line of six fields: path, size, date, D or F, category, comments. Tag lines follow,
// each starting with a tab, which sets them apart from entry lines. The texts are escaped, so a
// tab or line break inside them cannot upset the columns.
void PrintEntry(const TLibFolderItem& Entry, bool WithTags, QTextStream& Out)
{
    Out << listPath(Entry) << '\t' << Entry.Size << '\t' << dateText(Entry.Date) << '\t' << (Entry.IsFolder ? 'D' : 'F')
        << '\t' << FieldText(Entry.Category()) << '\t' << FieldText(Entry.Comments()) << '\n';
    if (WithTags && Entry.Tags()) {
        for (const QString& line : Entry.Tags()->Items)
            Out << '\t' << FieldText(line) << '\n';
    }
}

QString FieldText(const QString& Text)
{
    QString result = Text;
    // The backslash must go first. A tab becomes "\t"; were backslashes doubled after that, it
    // would end as "\\t", which reads as a backslash and a "t".
    result.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\t', QStringLiteral("\\t"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\r', QStringLiteral("\\r"));
    return result;
}

void LoadCliSettings(TSession& Session)
{
    const QString defaults = SettingsRoot + QStringLiteral("Defaults");
    // The session's present value is passed as the fallback for a setting that is not stored.
    Session.AlphaSort = ReadRegValue(defaults, QStringLiteral("Sort"), Session.AlphaSort);
    Session.CheckSerial = ReadRegValue(defaults, QStringLiteral("Check Serial"), Session.CheckSerial);
    Session.Handlers.LoadFromRegistry();
}

// Checks the source and the target, loads an existing library, scans into it, then saves or
// publishes. All checks come before the scan, which may take long.
void RunAdd(TSession& Session, const TAddOptions& Options, const TInterruptWatch& Interrupt)
{
    const QString folder = sourceFolder(Options.Source);
    const bool toCatalogue = IsCatalogueUri(Options.Library);
    // A catalogue URI is not a path, so the file information stays empty for it.
    const QFileInfo libraryInfo(toCatalogue ? QString() : Options.Library);
    if (!toCatalogue) {
        checkWritableLibrary(libraryInfo);
        // Loaded so that the new volume joins those already in the file; the save below writes the
        // whole library.
        if (libraryInfo.exists())
            OpenCliLibrary(Session, Options.Library, Interrupt);
    }

    Session.FoldersOnly = Options.FoldersOnly;

    TVolumeScan scan = Session.NewScan();
    holdFirstFolder(scan, Interrupt);
    TAddVolumeRequest request;
    request.Folder = folder;
    // TitleGiven tells an empty title that was asked for from no title at all; only the latter
    // gets the default.
    request.Title = Options.TitleGiven ? Options.Title : defaultTitle(folder);
    // The serial belongs to the volume, so it is read at the drive root even when a folder deeper
    // down is scanned.
    request.Serial = VolumeText(DriveRoot(folder), 1);
    request.Levels = Options.Levels;
    request.FoldersOnly = Options.FoldersOnly;
    request.Texts = Options.Texts;
    request.CheckSerial = Session.CheckSerial;
    request.AlphaSort = Session.AlphaSort;
    request.Checksums = Options.Checksums;
    request.CrossMounts = Options.CrossMounts;
    TThumbStore thumbnails;
    if (Options.Thumbnails) {
        OpenCliThumbnails(thumbnails, libraryInfo.absoluteFilePath());
        // The request only points to the store, which therefore lives in this function until the
        // thumbnails are saved.
        request.Thumbnails = &thumbnails;
    }
    AddVolume(scan, request);
    // Stands before both ways out, so an interrupted scan is neither published nor saved.
    throwIfInterrupted(Interrupt);
    if (toCatalogue) {
        PublishScannedVolume(Session, Options.Library, Interrupt);
        return;
    }
    SaveLibrary(*Session.Library, libraryInfo.absoluteFilePath(), Session);
    // Thumbnails are written after the library, so they are not stored if saving it throws.
    if (Options.Thumbnails)
        SaveCliThumbnails(Session, thumbnails, libraryInfo.absoluteFilePath());
}

void RunInfo(TSession& Session, const QString& Library, QTextStream& Out, const TInterruptWatch& Interrupt)
{
    if (IsCatalogueUri(Library)) {
        RunCatalogueInfo(Library, Out);
        return;
    }
    OpenCliLibrary(Session, Library, Interrupt);
    TLibObj& library = *Session.Library;
    // The counts printed below are members of the library, brought up to date here first.
    library.Recount();
    Out << "Version\t" << FieldText(library.Version) << '\n'
        << "Comments\t" << FieldText(library.Comments) << '\n'
        << "Category\t" << FieldText(library.Category) << '\n'
        << "Volumes\t" << library.VolumeCount << '\n'
        << "Folders\t" << library.FolderCount << '\n'
        << "Files\t" << library.FileCount << '\n'
        << "Size\t" << library.TotalSize << '\n';
}

// An empty VolumeTitle lists every volume. With a title, each volume that bears it is listed, and
// not finding one is an error.
void RunList(TSession& Session, const QString& Library, const QString& VolumeTitle, bool WithTags, QTextStream& Out,
    const TInterruptWatch& Interrupt)
{
    if (IsCatalogueUri(Library)) {
        RunCatalogueList(Library, VolumeTitle, WithTags, Out, Interrupt);
        return;
    }
    OpenCliLibrary(Session, Library, Interrupt);
    bool volumeFound = VolumeTitle.isEmpty();
    // Folders in the tree's pre-order, each with its entries in their sorted order.
    for (TLibNode* node : Session.VolumeTree.Items()) {
        const TLibFolder* folder = node->Folder();
        if (!folder)
            continue;
        if (!VolumeTitle.isEmpty()) {
            // A folder deep in the tree is judged by the title of its root, so the whole volume is
            // listed and not just its top folder.
            if (RootNode(node)->Folder()->Name != VolumeTitle)
                continue;
            // Set before the entries are printed: a volume that exists but is empty prints nothing
            // and is no error.
            volumeFound = true;
        }
        for (int i = 0; i < folder->Count(); ++i)
            PrintEntry(*folder->Items(i), WithTags, Out);
    }
    // Known only after the whole tree was walked; in that case no entry has been printed.
    if (!volumeFound)
        throw EKavorex(QStringLiteral("Volume not found: %1").arg(VolumeTitle));
}
