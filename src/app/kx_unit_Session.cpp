// kx_unit_Session.cpp: the session: settings, lists, texts, library, trees and icons
#include "app/kx_unit_Session.h"
#include "app/kx_unit_ListEdit.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_TextCompare.h"
#include "model/kx_unit_LibFile.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_Text8.h"
#include "scan/kx_unit_Scan.h"
#include <QFile>
#include <QLoggingCategory>
#include <algorithm>

// Holds the session's state together: default settings, four user lists with their files, the open
// library and a cache of file type icons. The constructor resets the settings and then prepares an
// empty library, but it does not read the lists; LoadLists does that. Each entry of m_listFiles
// ties a list to its file name, the lines the list refused and a flag for a failed read. LoadLists
// fills these and saveListFile relies on them, so that saving does not lose what loading could not
// take in.
Q_LOGGING_CATEGORY(lcKxState, "kavorex.state", QtWarningMsg)

TSession* GlobalData = nullptr;

namespace {

// The extension with its dot, upper case, from the last "." after the last path separator.
QString upperExtension(const QString& FileName)
{
    const qsizetype dot = FileName.lastIndexOf(u'.');
    const qsizetype sep
        = std::max({ FileName.lastIndexOf(u'/'), FileName.lastIndexOf(u'\\'), FileName.lastIndexOf(u':') });
    // A dot inside a folder name does not count: in "C:\a.b\file" the dot is at 4 and the last
    // separator at 6, so the result is empty. With neither present both are -1, which is empty
    // too.
    return dot > sep ? FileName.mid(dot).toUpper() : QString();
}

} // namespace

TSession::TSession()
    : m_listFiles { { { &Favorites, &FavoritesFile, {}, false }, { &Tags, &TagsFile, {}, false },
        { &Locations, &LocationsFile, {}, false }, { &Categories, &CategoriesFile, {}, false } } }
{
    // Only a session created while GlobalData is null installs its texts. The destructor compares
    // GlobalData with this, so destroying another session leaves the global state alone.
    if (!GlobalData) {
        GlobalData = this;
        InstallTexts(&BuiltInTexts);
    }
    ResetSettings();
    NewLibrary(false);
}

TSession::~TSession()
{
    // The library's entries go before the trees that hold its folders.
    Library.reset();
    VolumeTree.Clear();
    CollectionTree.Clear();
    if (GlobalData == this) {
        GlobalData = nullptr;
        InstallTexts(nullptr);
        SetTextLocale(QLocale::system());
        SetManualFile(QString());
    }
}

void TSession::ResetSettings()
{
    // Fills only empty names, so list file paths already set survive a reset.
    SetDefaultFileNames();
    LanguageName.clear();
    AlphaSort = ShowIcons = DisableControls = ActionEndBeep = CheckSerial = true;
    MultiApps = LoadLast = SaveSettingsOnExit = LocateMain = true;
    ConfirmDeleteFile = ConfirmDeleteFolder = ConfirmDeleteVolume = ConfirmDeleteCollection = true;
    ConfirmReplace = ConfirmNew = ConfirmSaveChanges = ConfirmExit = ConfirmReload = ConfirmClose = true;
    AddTagsToGlobals = AddLocationsToGlobals = AddCategoriesToGlobals = true;
    FoldersOnly = NaturalOrder = OfferNewMedia = false;
    SizeUnit = 0;
    SortColumn = 0;
    CommentNewLine = QStringLiteral(";");
    RecentMax = 5;
    // True means that no action is running. It is set directly because SetStopped would add a
    // "stopped" message when the flag is already true, and might beep.
    Stopped = true;
    SortDirections.fill(0);
}

QString TSession::DefaultFileName(int Kind) const
{
    switch (Kind) {
    case dfFavorites:
        return DataFolder() + QStringLiteral("Favorites.txt");
    case dfTags:
        return DataFolder() + QStringLiteral("Tags.txt");
    case dfLocations:
        return DataFolder() + QStringLiteral("Locations.txt");
    case dfCategories:
        return DataFolder() + QStringLiteral("Categories.txt");
    case dfOriginalLanguage:
        return QStringLiteral("OriginalLanguage.bab");
    default:
        return QString();
    }
}

void TSession::SetDefaultFileNames()
{
    // The kind is used as the index, so this order must follow the constants from dfFavorites to
    // dfImages. DefaultFileName has no case for dfImages, so an empty ImagesFile stays empty.
    QString* names[] = { &FavoritesFile, &TagsFile, &LocationsFile, &CategoriesFile, &ImagesFile };
    for (int kind = dfFavorites; kind <= dfImages; ++kind) {
        if (names[kind]->isEmpty())
            *names[kind] = DefaultFileName(kind);
    }
    OriginalLanguageFile = DefaultFileName(dfOriginalLanguage);
}

void TSession::LoadLists()
{
    for (TListFile& lf : m_listFiles) {
        lf.List->Clear();
        lf.HeldLines.clear();
        lf.Unreadable = false;
        if (lf.FileName->isEmpty())
            continue;
        QFile file(*lf.FileName);
        // A missing file is not marked unreadable, so a later save can create it.
        if (!file.exists())
            continue;
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            qCWarning(lcKxState) << "cannot read" << *lf.FileName << file.errorString();
            // Makes saveListFile skip this list; otherwise the empty list would overwrite a file
            // whose content was never read.
            lf.Unreadable = true;
            continue;
        }
        for (const QString& line : SplitTextLines(DecodeText8(bytes))) {
            if (line.isEmpty() || lf.List->Add(line) >= 0)
                continue;
            // Refused as equal to a line already held: keep it unless it is the very same text.
            int existing = -1;
            lf.List->Find(line, existing);
            // For example, with "Rock" in the list, a refused "rock" differs in text and is held
            // once, while a second "Rock" is dropped.
            if (lf.List->Strings(existing) != line && !lf.HeldLines.contains(line))
                lf.HeldLines << line;
        }
    }
}

// One failing file does not keep the other lists from being saved. The first error is thrown after
// all have been tried.
void TSession::SaveLists()
{
    QString firstError;
    for (const TListFile& lf : m_listFiles) {
        try {
            saveListFile(lf);
        } catch (const EKavorex& e) {
            if (firstError.isEmpty())
                firstError = e.Message();
        }
    }
    if (!firstError.isEmpty())
        throw EKavorex(firstError);
}

// The list is matched by address, so a copy, or a list that is not in m_listFiles, is ignored
// without an error.
void TSession::SaveList(const TStringList& List)
{
    for (const TListFile& lf : m_listFiles) {
        if (lf.List == &List)
            saveListFile(lf);
    }
}

// After this the next save writes only what the list itself contains, until LoadLists collects
// held lines again.
void TSession::DropHeldLines(const TStringList& List)
{
    for (TListFile& lf : m_listFiles) {
        if (lf.List == &List)
            lf.HeldLines.clear();
    }
}

void TSession::saveListFile(const TListFile& lf) const
{
    if (lf.FileName->isEmpty() || lf.Unreadable)
        return;
    QStringList lines = lf.List->ToStringList() + lf.HeldLines;
    // The sort must be stable: list lines come before held ones, so "Rock" stays ahead of an equal
    // held "rock" and is again the one accepted at the next load.
    std::stable_sort(
        lines.begin(), lines.end(), [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
    WriteLinesFile(*lf.FileName, lines);
}

QString TSession::GetText(const QString& Key) const
{
    return StoredText(BuiltInTexts, Key);
}

// Null tells the scan that there is no global list to add captions to.
TStringList* TSession::TagCaptions()
{
    return AddTagsToGlobals ? &Tags : nullptr;
}

TVolumeScan TSession::NewScan()
{
    return TVolumeScan(*Library, *this, Handlers, TagCaptions());
}

// A null list stands for a switched-off AddLocationsToGlobals or AddCategoriesToGlobals. Recount
// is set only for a Target other than the open library, because finishAction recounts just the
// open one.
TLoadOptions TSession::LoadOptions(const TLibObj& Target)
{
    return TLoadOptions { .Progress = *this,
        .AlphaSort = AlphaSort,
        .Locations = AddLocationsToGlobals ? &Locations : nullptr,
        .Categories = AddCategoriesToGlobals ? &Categories : nullptr,
        .Texts = nullptr,
        // The end of the action recounts the open library.
        .Recount = &Target != Library.get() };
}

void TSession::NewLibrary(bool Modified)
{
    // Emptied in place, never replaced: a command that ran an action may still hold the library
    // while the events at the action's end run New or Close.
    if (!Library)
        Library = std::make_unique<TLibObj>(&VolumeTree, &CollectionTree, kLibraryVersion);
    TLibObj& l = *Library;
    Thumbnails.Reset();
    l.Version = kLibraryVersion;
    l.FileName.clear();
    l.Comments.clear();
    l.Category.clear();
    l.Categories.Clear();
    l.Locations.Clear();
    l.VolumeCount = l.FolderCount = l.FileCount = 0;
    l.TotalSize = 0;
    // Makes the next finishAction call Recount instead of showing the zeros set here.
    l.CountsValid = false;
    l.VolumeNodeCount = l.CollectionNodeCount = l.CategoryCount = 0;
    l.VolumeNode = l.FolderNode = l.ArchiveNode = nullptr;
    l.Modified = Modified;
}

// Looks the icon up once per extension and reuses the index, so the first file seen decides for
// all others of its type. Files without an extension share the entry with the empty key.
int TSession::FileIconIndex(const QString& FileName)
{
    if (!ShowIcons)
        return 2;
    const QString ext = upperExtension(FileName);
    if (ext == u".EXE" || ext == u".COM")
        return 3;
    int cached = -1;
    // The cast relies on IconCache holding only TextObj entries, as added below.
    if (IconCache.Find(ext, cached))
        return static_cast<const TextObj*>(IconCache.Objects(cached))->Index;
    TIconHandle icon = FileTypeIcon(FileName);
    if (icon == NoIcon)
        icon = ShellIcon(0);
    // Without an icon or an IconSink the index is -1, and a negative result from AddIcon is raised
    // to -1 as well.
    const int index = icon != NoIcon && IconSink ? std::max(IconSink->AddIcon(icon), -1) : -1;
    // Cached also when no icon was obtained, so the type is not looked up again for every file.
    IconCache.Add(ext, std::make_unique<TextObj>(index));
    return index;
}
