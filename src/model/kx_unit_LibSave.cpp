// kx_unit_LibSave.cpp: writing the open library to its file
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Progress.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibFile.h"

namespace {

void testStopped(const TProgress& Progress)
{
    if (Progress.IsStopped())
        throw EKavorex(GetText(QStringLiteral("infoCancel")));
}

// A folder's library path for the status bar; of a folder deeper than the bar can show, the end
// of it. Built whole for every folder, the paths of a deep chain would cost time squared in depth.
QString statusPath(const TLibFolder* Folder)
{
    constexpr size_t kMostLevelsShown = 64;
    std::vector<const TLibFolder*> chain;
    const TLibFolder* f = Folder;
    for (; f->Parent && chain.size() < kMostLevelsShown; f = f->Parent)
        chain.push_back(f);
    if (!f->Parent)
        return LibraryPath(Folder);
    QString path = QStringLiteral("\u2026\\");
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path += (*it)->Name + u'\\';
    return path;
}

void writeLibrary(TLibFile& File, TLibObj& Library, TProgress& Progress)
{
    const std::vector<TLibNode*>& folders = Library.Tree->Items();
    const std::vector<TLibNode*>& collections = Library.ColTree->Items();
    Library.VolumeNodeCount = qint32(folders.size());
    Library.CollectionNodeCount = qint32(collections.size());
    Library.CategoryCount = Library.Categories.Count();
    File.WriteHeader(Library);

    // Every folder takes its level and position first, so the links written below refer to
    // the positions of this file.
    for (size_t i = 0; i < folders.size(); ++i) {
        TLibFolder* folder = folders[i]->Folder();
        folder->Level = folders[i]->Level();
        folder->AbsoluteIndex = qint32(i);
    }
    for (TLibNode* node : folders) {
        TLibFolder* folder = node->Folder();
        File.WriteFolder(*folder);
        Progress.ShowProgress(statusPath(folder), File.FoldersWritten);
        testStopped(Progress);
        for (int i = 0; i < folder->Count(); ++i) {
            File.WriteEntry(*folder->Items(i), true);
            testStopped(Progress);
        }
    }

    for (TLibNode* node : collections) {
        TLibColItem* item = node->ColItem();
        item->Level = node->Level();
        const TLibFolder* linked = item->LinkedFolder();
        item->LinkedFolderIndex = linked ? linked->AbsoluteIndex : -1;
        File.WriteColItem(*item);
        Progress.ShowProgress(
            FormatText(GetText(QStringLiteral("msgsSavingCol")), { item->Caption }), File.CollectionsWritten);
        testStopped(Progress);
    }

    for (int i = 0; i < Library.Categories.Count(); ++i) {
        File.WriteText(Library.Categories[i]);
        Progress.ShowProgress(FormatText(GetText(QStringLiteral("msgsSavingCat")), { Library.Categories[i] }), 0);
        testStopped(Progress);
    }
    File.WriteChecksumRecord();
    File.Commit();
}

} // namespace

// The new file replaces the old one only in Commit, after the last byte was written: a stop
// or a failure leaves the old file whole, and the library keeps its name and Modified, so the
// user is asked again before anything is discarded.
void SaveLibrary(TLibObj& Library, const QString& FileName, TProgress& Progress)
{
    Library.Recount();
    TLibFile file(FileName, TLibFileMode::Create);
    Progress.BeginAction(FormatText(GetText(QStringLiteral("msgsSaving")), { FileName }), Library.FolderCount);
    try {
        writeLibrary(file, Library, Progress);
    } catch (const EKavorex& error) {
        // The summary line says what happened instead of claiming the file was saved.
        Progress.EndAction(error.Message());
        throw;
    }
    Library.FileName = FileName;
    Library.Modified = false;
    // Taken just before and unchanged by writing: the end of the action need not count again.
    Library.CountsValid = true;
    Progress.EndAction(FormatText(GetText(QStringLiteral("msgsSaved")), { FileName }));
}
