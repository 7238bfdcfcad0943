// kx_cli_Update.cpp: kavorex-cli update: the program's update of a volume from its source
#include "kx_cli_Update.h"
#include "kx_cli_Commands.h"
#include "kx_unit_Error.h"
#include "kx_unit_Globals.h"
#include "kx_unit_LibFile.h"
#include "kx_unit_Scan.h"
#include "kx_unit_Update.h"
#include "kx_unit_fileUtils.h"
#include <QCommandLineParser>
#include <QFileInfo>

TUpdateOptions UpdateOptions(const QCommandLineParser& Parser)
{
    TUpdateOptions options;
    options.Library = Parser.positionalArguments().at(0);
    options.VolumeTitle = Parser.positionalArguments().at(1);
    options.Source = Parser.positionalArguments().at(2);
    options.DeleteMissing = Parser.isSet(QStringLiteral("delete-missing"));
    options.Category = Parser.value(QStringLiteral("category"));
    options.Comments = Parser.value(QStringLiteral("comments"));
    options.FolderTexts = Parser.isSet(QStringLiteral("folder-texts"));
    options.FileTexts = Parser.isSet(QStringLiteral("file-texts"));
    return options;
}

void RunUpdate(const TUpdateOptions& Options, const TInterruptWatch& Interrupt)
{
    const QString folder = sourceFolder(Options.Source);
    const QFileInfo libraryInfo(Options.Library);
    checkWritableLibrary(libraryInfo);
    OpenCliLibrary(Options.Library, Interrupt);

    TGlobalData& g = *GlobalData;
    TLibNode* volume = nullptr;
    for (int i = 0; i < g.VolumeTree.TopCount() && !volume; ++i) {
        TLibNode* node = g.VolumeTree.Child(nullptr, i);
        if (node->Folder() && node->Folder()->Name == Options.VolumeTitle)
            volume = node;
    }
    if (!volume)
        throw EKavorex(QStringLiteral("Volume not found: %1").arg(Options.VolumeTitle));

    g.ScanCategory = Options.Category;
    g.ScanComments = Options.Comments;
    g.ScanFolders = Options.FolderTexts;
    g.ScanFiles = Options.FileTexts;
    TUpdateRequest request;
    request.Source = folder;
    request.RealSource = true;
    request.DeleteMissing = Options.DeleteMissing;
    request.Serial = VolumeText(DriveRoot(folder), 1);
    TVolumeScan scan(*g.Library);
    holdFirstFolder(scan, Interrupt);
    if (!UpdateVolume(scan, volume, request))
        throw EKavorex(FormatText(GetText(QStringLiteral("msgsNoSource")), { ScanSourcePath(folder) }));
    throwIfInterrupted(Interrupt);
    SaveLibrary(*g.Library, libraryInfo.absoluteFilePath());
}
