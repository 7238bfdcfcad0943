// kx_cli_Thumbnails.cpp: thumbnails in kavorex-cli
#include "cli/kx_cli_Thumbnails.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "cli/kx_cli_Commands.h"
#include "lang/kx_unit_Texts.h"
#include "media/kx_mediaThumbnail.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include "thumbs/kx_unit_ThumbStore.h"
#include <QFileInfo>

// For a library file that does not exist, nothing is opened and Store stays as it was passed in.
void OpenCliThumbnails(TThumbStore& Store, const QString& LibraryFile)
{
    QString error;
    // A library without a store yet starts one; an unreadable store is an error, as
    // overwriting it would lose what it holds.
    if (QFileInfo(LibraryFile).exists() && !Store.OpenBeside(LibraryFile, &error)
        && QFileInfo::exists(TThumbStore::PathFor(LibraryFile)))
        throw EKavorex(error);
}

// The ids to keep are collected from the library in the session, so it has to be in its final
// state here: a thumbnail whose entry is added later would be dropped.
void SaveCliThumbnails(TSession& Session, TThumbStore& Store, const QString& LibraryFile)
{
    QString error;
    if (!Store.SaveBeside(LibraryFile, TThumbStore::LiveIds(*Session.Library), &error))
        throw EKavorex(error);
}

void RunThumbnail(TSession& Session, const QString& Library, const QString& EntryPath, const QString& PngFile,
    const TInterruptWatch& Interrupt)
{
    OpenCliLibrary(Session, Library, Interrupt);
    const TLibFolderItem* found = nullptr;
    // Walks the nodes until an entry's library path equals EntryPath exactly; the first match
    // wins. Nodes without a folder are skipped by the loop condition.
    for (const TLibNode* node : Session.Library->Tree->Items()) {
        const TLibFolder* folder = node->Folder();
        for (int i = 0; folder && !found && i < folder->Count(); ++i) {
            if (EntryLibraryPath(folder->Items(i)) == EntryPath)
                found = folder->Items(i);
        }
        if (found)
            break;
    }
    if (!found)
        throw EKavorex(QStringLiteral("No entry %1 in %2").arg(EntryPath, Library));
    // The entry holds only an id in a tag; the picture itself is in the store. An entry without
    // the tag ends here, before the store is opened.
    const QString id = TagValue(found->Tags(), TThumbStore::TagKey);
    if (id.isEmpty())
        throw EKavorex(QStringLiteral("%1 has no thumbnail").arg(EntryPath));
    TThumbStore store;
    QString error;
    // Unlike in OpenCliThumbnails, a store that is not there is an error, as there is nothing to
    // read from.
    if (!store.OpenBeside(Library, &error))
        throw EKavorex(FormatText(GetText(QStringLiteral("msgsThumbsMissing")), { error }));
    const QByteArray thumbnail = store.Get(id);
    // The tag can name an id the store does not hold; for the user this is the same as no
    // thumbnail, hence the same message.
    if (thumbnail.isEmpty())
        throw EKavorex(QStringLiteral("%1 has no thumbnail").arg(EntryPath));
    if (!WriteThumbnailPng(thumbnail, PngFile))
        throw EKavorex(QStringLiteral("Cannot write %1").arg(PngFile));
}
