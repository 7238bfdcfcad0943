// kx_unit_Session.h: the session: settings, lists, texts, library, trees, handlers and the action channel
#pragma once
#include "base/kx_unit_DisplayText.h"
#include "base/kx_unit_Progress.h"
#include "base/kx_unit_StringList.h"
#include "handlers/kx_unit_HandlerClasses.h"
#include "lang/kx_unit_BuiltInTexts.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibFile.h"
#include "model/kx_unit_LibTree.h"
#include "platform/kx_unit_Shell.h"
#include "thumbs/kx_unit_ThumbStore.h"
#include <QElapsedTimer>
#include <QLocale>
#include <QString>
#include <array>
#include <memory>

class TActionView;
class TVolumeScan;

/// The window's image lists of file icons: appends an icon to the small list (fImages) and
/// the large list (fImagesBig) and returns its index in the small list, or -1.
class TIconSink
{
public:
    virtual ~TIconSink() = default;
    virtual int AddIcon(TIconHandle Icon) = 0;
};

/// Kinds of DefaultFileName.
enum TDataFile { dfFavorites = 0, dfTags = 1, dfLocations = 2, dfCategories = 3, dfImages = 4, dfOriginalLanguage = 5 };

class TSession final : public TProgress
{
public:
    /// Every setting at its default, an empty library, empty lists, Stopped true. The list
    /// files are not read here. Becomes GlobalData when none is installed; the destructor
    /// uninstalls it, so GlobalData never points at a destroyed object.
    TSession();
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // Data file names (full paths).
    QString FavoritesFile;
    QString TagsFile;
    QString LocationsFile;
    QString CategoriesFile;
    QString ImagesFile;
    QString OriginalLanguageFile; // a bare file name, placed in the languages folder
    QString LanguageName;

    // Settings.
    bool AlphaSort = true;
    bool ShowIcons = true;
    bool DisableControls = true;
    bool ActionEndBeep = true;
    bool CheckSerial = true;
    bool FoldersOnly = false; // not persisted
    bool OfferNewMedia = false; // ask to add a medium inserted while the window is open
    bool MultiApps = true;
    bool LoadLast = true;
    bool SaveSettingsOnExit = true;
    bool NaturalOrder = false; // names with numbers by value ("a2" before "a10")
    quint8 SizeUnit = 0; // 0 bytes, 1 KB, 2 MB
    quint8 SortColumn = 0;
    // One per column of the file list, its tag columns included: 0 not chosen, 1 descending,
    // 2 ascending.
    std::array<quint8, 64> SortDirections {};
    bool LocateMain = true;
    bool ConfirmDeleteFile = true;
    bool ConfirmDeleteFolder = true;
    bool ConfirmDeleteVolume = true;
    bool ConfirmDeleteCollection = true;
    bool ConfirmReplace = true;
    bool ConfirmNew = true;
    bool ConfirmSaveChanges = true;
    bool ConfirmExit = true;
    bool ConfirmReload = true;
    bool ConfirmClose = true;
    QString CommentNewLine = QStringLiteral(";");
    bool AddTagsToGlobals = true;
    bool AddLocationsToGlobals = true;
    bool AddCategoriesToGlobals = true;
    qint32 RecentMax = 5;
    qint32 PrintZoom = 0;
    QString PrintFontName;
    qint32 PrintFontSize = 0;
    qint32 PrintFontColor = 0;
    qint32 PrintFontCharset = 0;
    std::array<bool, 4> PrintFontStyle {}; // bold, italic, underline, strike-out

    // Lists, sorted and compared without regard to case. Declared before the trees: tag
    // records of the entries refer to Tags.
    TStringList Favorites { true, TDuplicates::Error };
    TStringList Tags { true, TDuplicates::Error };
    TStringList Locations { true, TDuplicates::Ignore };
    TStringList Categories { true, TDuplicates::Ignore };
    /// Upper-case extensions with their dot, each carrying a TextObj with its image index.
    /// Invariant: the index is one the icon sink returned, or -1 when no icon was obtained.
    TStringList IconCache { true, TDuplicates::Ignore };
    TBuiltInTexts BuiltInTexts;
    /// Created empty; the settings loader fills it (LoadFromRegistry).
    THandlerList Handlers;

    // The containers of the library, owned for the program's life; Library is declared after
    // them so it goes first.
    TLibTree VolumeTree;
    TLibTree CollectionTree;
    std::unique_ptr<TLibObj> Library;
    /// The thumbnails of Library: the store beside its file once opened or saved, in memory
    /// before (see kx_unit_SessionThumbnails).
    TThumbStore Thumbnails;

    // Window and action state.
    bool FirstRun = false;
    qint32 TreeWidth = 0;
    qint32 CollectionWidth = 0;
    qint32 LastTab = 0;
    TDateTime ActionStart = 0;
    double ProgressScale = 1.0;
    bool Stopped = true;

    TActionView* View = nullptr; // not owned; the main window, or none when headless
    TIconSink* IconSink = nullptr; // not owned; the main window's image lists

    void ResetSettings();
    QString DefaultFileName(int Kind) const;
    void SetDefaultFileNames();
    /// Reads the four lists; a missing file leaves its list empty. Lines that a list refusing
    /// duplicates takes as equal to one it holds (same text in another letter case) are kept
    /// aside and written back by SaveLists, so no line of the file is lost.
    void LoadLists();
    /// Writes each list with a file name, sorted, UTF-8, CR LF. A file that existed but could
    /// not be read is left alone. Throws EKavorex with the file error when a file cannot be written.
    void SaveLists();
    /// Writes the file of one of the four lists at once (the favorites after a change), as
    /// SaveLists does; throws EKavorex with the file error.
    void SaveList(const TStringList& List);
    /// Forgets the lines of List's file kept aside as duplicates: the user has edited the whole
    /// file and what the list now holds is all of it.
    void DropHeldLines(const TStringList& List);
    /// The language text for Key; empty for an unknown key.
    QString GetText(const QString& Key) const;
    void NewLibrary(bool Modified);
    /// The caption list the tag readers add new keys to: Tags while AddTagsToGlobals is set.
    TStringList* TagCaptions();
    /// A scan of the open library that reports through this session and reads tags with Handlers.
    TVolumeScan NewScan();
    /// A load into Target that reports through this session, with the settings and lists.
    TLoadOptions LoadOptions(const TLibObj& Target);
    /// Image index for a file of the file list (see IconCache).
    int FileIconIndex(const QString& FileName);

    // The channel of long actions (messages, progress and cancellation).
    void BeginAction(const QString& Caption, qint64 Total) override;
    void ShowProgress(const QString& StatusText, qint64 Position) override;
    void ShowStatus(const QString& StatusText, const QString& MessageLine, bool AddLine) override;
    void AddMessage(const QString& Line) override;
    void AddError(const QString& Line) override;
    /// Ends the action with Text followed by the library's counts after a recount and the
    /// elapsed time.
    void EndAction(const QString& Text) override;
    /// Ends an action that failed: as EndAction, but without a summary line, since nothing
    /// was done whose counts could be reported; the caller reports the failure.
    void EndFailedAction() override;
    void SetStopped(bool Value) override;
    bool IsStopped() const override { return Stopped; }
    /// Enables the commands for the current Stopped state without a message or a beep: the
    /// window's first state, when no action has run or been stopped.
    void EnableCommands();
    void RequestStop();
    void ProcessEvents() override;

private:
    struct TListFile
    {
        TStringList* List;
        const QString* FileName;
        QStringList HeldLines; // lines of the file the list refused as duplicates
        bool Unreadable = false; // the file exists but could not be read: never overwrite it
    };
    void saveListFile(const TListFile& File) const;
    void finishAction();
    std::array<TListFile, 4> m_listFiles;
    int m_progressMax = 0; // the bar's maximum, kept when a total of 0 begins an action
    QElapsedTimer m_actionClock;
    QElapsedTimer m_eventsClock;
};

/// The session installed first: the one main() (or a command of kavorex-cli, or a test) owns.
/// The windows' dialogs reach the settings and lists through it; nothing below app/ does.
extern TSession* GlobalData;

/// An elapsed time in the locale's long time format, on a 24-hour clock and without a time
/// zone (it is a duration, not a time of day).
QString ElapsedText(qint64 Milliseconds, const QLocale& Locale);
