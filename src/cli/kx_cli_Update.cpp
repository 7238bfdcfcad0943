// kx_cli_Update.cpp: kavorex-cli update: the program's update of a volume from its source
#include "cli/kx_cli_Update.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Paths.h"
#include "cli/kx_cli_Commands.h"
#include "cli/kx_cli_Thumbnails.h"
#include "model/kx_unit_LibFile.h"
#include "platform/kx_unit_Volumes.h"
#include "scan/kx_unit_Scan.h"
#include "scan/kx_unit_Update.h"
#include "thumbs/kx_unit_ThumbStore.h"
#include <QCommandLineParser>
#include <QFileInfo>

// Turns the parsed arguments of the update command into a plain record and then carries the update
// out on a library file. Data runs one way: parser to options, options to a request, request and
// volume through the scan, and the changed library back to its file. Saving comes after the scan
// and the interrupt check, so an exception from any earlier step leaves it unreached.
TUpdateOptions UpdateOptions(const QCommandLineParser& Parser)
{
    TUpdateOptions options;
    // The at() calls need three positional arguments; run() compares the count with the command's
    // Positionals before it gets here.
    options.Library = Parser.positionalArguments().at(0);
    options.VolumeTitle = Parser.positionalArguments().at(1);
    options.Source = Parser.positionalArguments().at(2);
    options.DeleteMissing = Parser.isSet(QStringLiteral("delete-missing"));
    options.Checksums = Parser.isSet(QStringLiteral("checksums"));
    options.Thumbnails = Parser.isSet(QStringLiteral("thumbnails"));
    options.CrossMounts = Parser.isSet(QStringLiteral("cross-mounts"));
    options.Texts.Category = Parser.value(QStringLiteral("category"));
    options.Texts.Comments = Parser.value(QStringLiteral("comments"));
    options.Texts.Folders = Parser.isSet(QStringLiteral("folder-texts"));
    options.Texts.Files = Parser.isSet(QStringLiteral("file-texts"));
    return options;
}

void RunUpdate(TSession& Session, const TUpdateOptions& Options, const TInterruptWatch& Interrupt)
{
    const QString folder = sourceFolder(Options.Source);
    const QFileInfo libraryInfo(Options.Library);
    checkWritableLibrary(libraryInfo);
    OpenCliLibrary(Session, Options.Library, Interrupt);

    TLibNode* volume = CliVolume(Session, Options.VolumeTitle);

    TUpdateRequest request;
    request.Texts = Options.Texts;
    request.AlphaSort = Session.AlphaSort;
    request.Source = folder;
    request.RealSource = true;
    request.DeleteMissing = Options.DeleteMissing;
    request.Checksums = Options.Checksums;
    request.CrossMounts = Options.CrossMounts;
    request.Serial = VolumeText(DriveRoot(folder), 1);
    // Declared outside the condition because the request holds its address during UpdateVolume and
    // the same store is saved afterwards.
    TThumbStore thumbnails;
    if (Options.Thumbnails) {
        OpenCliThumbnails(thumbnails, libraryInfo.absoluteFilePath());
        request.Thumbnails = &thumbnails;
    }
    TVolumeScan scan = Session.NewScan();
    holdFirstFolder(scan, Interrupt);
    if (!UpdateVolume(scan, volume, request))
        throw EKavorex(FormatText(GetText(QStringLiteral("msgsNoSource")), { ScanSourcePath(folder) }));
    // Stops an interrupted update here, before a partly updated tree could be written over the
    // library file.
    throwIfInterrupted(Interrupt);
    SaveLibrary(*Session.Library, libraryInfo.absoluteFilePath(), Session);
    // Thumbnails follow the library, so a failed library save leaves them unsaved too.
    if (Options.Thumbnails)
        SaveCliThumbnails(Session, thumbnails, libraryInfo.absoluteFilePath());
}
