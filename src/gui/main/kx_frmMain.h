// kx_frmMain.h: the main window: menus, tool bar, volume and collections trees, file list, panels
#pragma once
//
// Where the commands live. The menu items, tool buttons and pop-up items are QActions named
// after their controls ("tbAdd", "miVAdd", "pmTVAdd"), created in kx_frmMain_Actions.cpp and
// connected to one handler slot declared below; each handler sits in its topic's file:
//   kx_frmMain_Library.cpp      library file commands, delete, real source
//   kx_frmMain_Properties.cpp   the Properties commands and the properties dialog; other windows
//                               show properties with ShowFolderProperties(node) (volume or folder
//                               page) and ShowEntryProperties(entry) (file page); both select
//                               what they show in the volume tree and the file list first
//   kx_frmMain_Scan.cpp         adding a volume (tbAddClick)
//   kx_frmMain_Update.cpp       updating a volume (miVUpdateClick)
//   kx_frmMain_Verify.cpp       verifying a volume, the files only a volume holds
//   kx_frmMain_Mount.cpp        the library or a volume as a folder (miVOpenFolderClick)
//   kx_frmMain_Collections.cpp  the collections pop-up commands (miCol*Click)
//   kx_frmMain_Search.cpp       find, search by, duplicates
//   kx_frmMain_Exchange.cpp     text export and import
//   kx_frmMain_Print.cpp        cover printing (tbPrintClick)
//   kx_frmMain_Settings.cpp     settings load/save, list editors, favorites, options, handlers,
//                               help and about
//   kx_frmMain_Languages.cpp    language export, original language, the Languages menu
// Find a control with Control("name") or Action("name"); the trees and the list are
// tvNodes, tvCol and lv (lvIcons shows the same model in the icon and list styles).
// A recent-list item below miReopen is a QAction whose data() holds the library path (a
// QString) and whose triggered() is connected to tbOpenClick: the open then takes that path
// and asks "confLoad" instead of showing the open dialog.
//
#include "app/kx_unit_ActionView.h"
#include "app/kx_unit_Session.h"
#include "gui/main/kx_gui_FileListModel.h"
#include "gui/main/kx_gui_ImageList.h"
#include "gui/main/kx_gui_LibTreeModel.h"
#include "gui/settings/kx_gui_HandlerView.h"
#include <QHash>
#include <QMainWindow>
#include <initializer_list>
#include <memory>
#include <vector>

class QLabel;
class QItemSelection;
class TfrmMemo;
class TfrmCheckResults;
class QListView;
class QLockFile;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTableWidget;
class QUndoCommand;
class QUndoStack;
class TLibraryTexts;
class TUndoGuard;
class TFolderMounts;
class QTextEdit;
class QToolBar;
class QToolButton;
class QTreeView;
class TMultiLang;
class TEmptyLibraryView;
class TPanelBar;
class TfrmPrintCover;
class TfrmNewVolume;
class TfrmUpdate;
class TfrmAbout;
class TfrmFileExtProp;
class TfrmHandlers;
class TfrmOptions;
class TfrmTags;
class TfrmTextEdit;
class TfrmProperties;
class TfrmExport;
class TfrmImport;
struct TExportSource;
class TfrmSearch;
class TMainSearchHost;
struct TSearchRow;

class TfrmMain final : public QMainWindow, public TActionView, public TIconSink
{
    Q_OBJECT
public:
    /// Builds the window over Session and runs its creation steps: settings, the
    /// single-instance rule, pictures, layout and view switches. Session outlives the window.
    explicit TfrmMain(TSession& Session, QWidget* Parent = nullptr);
    ~TfrmMain() override;

    /// Another instance holds the lock and "Multi Apps" is off: the program ends at once.
    bool InstanceRefused() const { return m_instanceRefused; }
    /// Opens the library named by the first argument, else the last library (with "Load Last").
    void OpenStartupLibrary(const QStringList& Arguments);
    /// Empties the trees and the list and puts an empty library in place of the open one.
    void ClearLibrary(bool Modified);

    // Controls by name.
    QAction* Action(const QString& Name) const { return m_actions.value(Name); }
    QObject* Control(const QString& Name) const;

    // The trees and the list.
    TLibTreeModel* TreeModel() const { return m_treeModel; }
    TLibTreeModel* ColModel() const { return m_colModel; }
    TFileListModel* ListModel() const { return m_listModel; }
    TLibNode* SelectedNode() const; // the current node of tvNodes
    QList<TLibNode*> SelectedNodes() const;
    void SelectNode(TLibNode* Node); // makes Node current and selected; fills the list
    TLibNode* SelectedColNode() const;
    void SelectColNode(TLibNode* Node);
    TLibFolderItem* SelectedEntry() const; // the current entry of the list when selected
    QList<TLibFolderItem*> SelectedEntries() const;

    // Collections (kx_frmMain_Collections.cpp).
    /// Makes Item, the data of the collections node Node, a link: Source tvNodes links the
    /// folder of the volume tree's selected node number Index (in selection order); Source
    /// lv (or lvIcons) the entry of list row Index (a folder entry links its folder). Sets the
    /// kind, LinkedPath, the node's text and pictures, and Caption from the node's text.
    void MakeLink(TLibColItem* Item, TLibNode* Node, const QObject* Source, int Index);
    /// Adds a link to the first selected volume-tree node as the last child of Target (top
    /// level when nullptr), captioned "infoDefNewFol" until linked; the library is Modified.
    /// Returns the new node, or nullptr when no volume-tree node is selected.
    TLibNode* LinkFromVolumeTree(TLibNode* Target);
    TfrmMemo* frmMemo = nullptr; // the memo item dialog, made with the window
    // Properties (kx_frmMain_Properties.cpp). The source decides the page and what a folder
    // entry does: the tool button, the list's double click and "&Open" open a folder entry
    // in the tree instead; "&Properties.." of the list shows its file page; the tree's commands
    // show the volume or folder page.
    enum class TPropertiesSource { ToolButton, DoubleClick, ListOpen, ListProperties, Tree };
    void ShowProperties(TPropertiesSource Source);
    void ShowFolderProperties(TLibNode* Node);
    void ShowEntryProperties(TLibFolderItem* Entry);
    /// Selects the node of a subfolder or archive entry, so the list shows its contents.
    void OpenFolderEntry(TLibFolderItem* Entry);
    /// Created on first use, then kept and refilled at each show.
    TfrmProperties* PropertiesDialog();
    /// The search window, created with this window and shown modelessly.
    TfrmSearch* SearchWindow() const { return frmSearch; }
    /// The findings of the last verify or "only here" (kx_frmMain_Verify.cpp).
    TfrmCheckResults* CheckResultsWindow() const { return m_frmCheckResults; }
    /// The export command for the rows of a search (kx_frmMain_Exchange.cpp).
    void ExportSearchRows(const std::vector<TSearchRow>& Rows);

    // Columns of the file list (kx_frmMain_Columns.cpp): the fixed ones can be hidden, tag
    // columns shown; both choices and the widths are kept with the window layout.
    /// The header's pop-up menu (pmLVColumns), made anew at each show.
    QMenu* ColumnMenu();
    void ShowTagColumn(const QString& Key, bool Show);
    void SetTagColumns(const QStringList& Keys);
    void LoadListColumns();
    void SaveListColumns();
    /// Gives the trees and the list the name order of the setting "Natural Order".
    void ApplyNaturalOrder();

    // Undo (kx_frmMain_Undo.cpp): hand edits of texts are steps of the stack; the stack is
    // emptied when the library is saved or replaced, and when a change it cannot undo may
    // have freed what a step points at. The library is Modified while the stack is away from
    // its clean state or the library changed beyond it.
    QUndoStack* UndoStack() const { return m_undo; }
    /// Records a hand edit made since Before was taken; WasModified: the library's mark before it.
    void PushEdit(const QString& Text, const TLibraryTexts& Before, bool WasModified);
    /// Pushes Step (made, or made by its first redo); WasModified: the mark before it.
    void PushStep(QUndoCommand* Step, bool WasModified);
    /// The library was saved, opened or replaced: nothing to undo, nothing changed.
    void ResetUndo();
    /// A change the stack cannot take back: the steps before it go, the library stays Modified.
    void ForgetUndo();

    /// The title names the library file and marks unsaved changes: "name.kxc* — Kavorex".
    void UpdateWindowTitle(); // kx_frmMain_Title.cpp

    // Ways to begin (kx_frmMain_Start.cpp).
    /// Shows the empty library's view over the file list exactly while no volume is listed.
    void UpdateEmptyLibraryView();
    /// The add-volume command with Folder in place of the last source.
    void AddVolumeFrom(const QString& Folder);

    void FillList(TLibNode* Node, bool UpdateBars);
    void SortList(int Column, bool Toggle);
    void ShowInfo();
    void ApplyTab();
    /// Key: the key store key whose "<Key><column>" subkeys hold "Width"; empty for none.
    void ApplyColumnWidths(const QString& Key, bool Force);
    static int DefaultColumnWidth(int Column);
    void ApplyView();
    /// Refills the image list of the collections tree (built-in pictures, or ImagesFile's icons).
    void LoadCollectionImages();
    /// Window layout through the key store: panel widths, column widths, sort column.
    void LoadPositions();
    void SavePositions();
    void LoadSettings();
    void SaveSettings();
    /// The close questions; false keeps the window open.
    bool FormCloseQuery();
    /// Saves settings and layout; false when a list file could not be written and the user
    /// chose to keep the window open.
    bool FormClose();

    // Recent libraries: the items of miReopen, newest first, each carrying its file name as
    // data() and hint; a click runs tbOpenClick with the item as sender.
    /// Puts FileName at the top (moving it when listed, else dropping the oldest of a full list).
    void AddRecent(const QString& FileName);
    QStringList RecentFiles() const;

    // Favorites (kx_frmMain_Favorites.cpp): the items of miFavorites after its three fixed ones.
    void BuildFavoritesMenu();
    /// Adds the open library; needs a library with a file name.
    void AddFavorite();
    void OrganizeFavorites();
    void OpenFavorite(const QAction* Item);

    // The list editors; true when the user confirmed and the list took the lines.
    bool EditCategories();
    bool EditLocations();
    bool EditTags();

    // Dialogs of the settings, created with the window.
    TfrmOptions* frmOptions = nullptr;
    TfrmAbout* frmAbout = nullptr;
    TfrmTextEdit* frmTextEdit = nullptr;
    TfrmHandlers* frmHandlers = nullptr;
    TfrmFileExtProp* frmFileExtProp = nullptr;
    TfrmTags* frmTags = nullptr;

    // Picture lists (built at start).
    TImageList il_col; // tool bar
    TImageList lv_Standard; // volume tree
    TImageList lv_StandardImages; // built-in collection pictures
    TImageList lv_StandardCol; // collections tree
    TImageList fImages; // file list, small
    TImageList fImagesBig; // file list, large
    static int VolumeNodeImage(const TLibNode* Node, bool Expanded, bool Selected);
    static int CollectionNodeImage(const TLibNode* Node, bool Expanded, bool Selected);

    // TActionView
    void SetProgressCaption(const QString& Text) override;
    void SetProgressRange(int Minimum, int Maximum) override;
    void SetProgressPosition(int Position) override;
    void SetProgressVisible(bool Visible) override;
    void SetPanelText(const QString& StatusBar, int Panel, const QString& Text) override;
    QString PanelText(const QString& StatusBar, int Panel) const override;
    void AppendMessage(const QString& Line) override;
    void ErrorLineAdded() override; // kx_frmMain_Messages.cpp
    void SetControlEnabled(const QString& ObjectName, bool Enabled) override;
    int MenuItemCount(const QString& ObjectName) const override;
    void Beep() override;
    // TIconSink
    int AddIcon(TIconHandle Icon) override;

public slots:
    // Library (kx_frmMain_Library.cpp).
    void tbNewClick();
    void tbOpenClick();
    void tbReloadClick();
    void tbSaveClick();
    void tbSaveAsClick();
    void miLPropertiesClick();
    void miCatPublishClick();
    void miCatPullClick();
    void miImpLibrabryClick();
    void miCloseClick();
    void pmLVPropertiesClick();
    void pmLVOpenClick();
    void tbDelClick();
    void pmLVRealSourceClick();
    // Exchange (kx_frmMain_Exchange.cpp).
    void miImpTextClick();
    void miExportClick();
    void AsText1Click();
    // Scanning and update.
    void tbAddClick();
    /// The add command with the medium at MountPoint chosen as its source.
    void AddMediumVolume(const QString& MountPoint);
    void miVUpdateClick();
    void miVVerifyClick();
    void miVOpenFolderClick();
    void miVOnlyHereClick();
    // Print.
    void tbPrintClick();
    // Search.
    void pmTvSearchClick();
    void pmLVSearchByClick();
    void pmLVSearchDuplicatesClick();
    void tbFindClick();
    // Collections.
    void miColAddClick();
    void miColAddSubClick();
    void miColNewMemoClick();
    void miColRenClick();
    void miColDelClick();
    void miColPropClick();
    void miColRunClick();
    // Settings, lists, favorites, help.
    void tbCatClick();
    void miLocationsClick();
    void miTagsClick();
    void miAddFavoritesClick();
    void tbOrgFavoritesClick();
    void tbOptionsClick();
    void miHandlersClick();
    void miContentsClick();
    void tbAboutClick();
    // Languages.
    void miExpLngClick();
    void miLoadOriginalLanguageClick();

    // This window's own commands.
    void miUndoClick();
    void miRedoClick();
    void miExitClick();
    void miVStopProcessClick();
    void miFSelectAllClick();
    void InvertSelection2Click();
    void pmLVLargeIconsClick(int Style); // 0 large icons, 1 small icons, 2 list, 3 details
    void miFCommentsClick(int Column); // arrange by column
    void lvColumnClick(int Column);
    void miAutoResizeColumnsClick();
    void tbRefreshClick();
    void pmTVNodeExpandOneClick();
    void pmTVNodeColapseOneClick();
    void pmTVNodeExpandAllClick();
    void pmTVNodeColapseAllClick();
    void ExpandNodeOneLevel1Click();
    void CollapseNodeOneLevel1Click();
    void ExpandNodeAllLevels2Click();
    void CollapseNodeAllLevels2Click();
    void miViewToolbarClick();
    void miInfobarClick();
    void miNaturalOrderClick();
    void sbMessagesClick();

    // Events of the trees and the list.
    void tvNodesChange();
    void tvNodesClick();
    void lvChange();
    void lvClick();
    void tabChange();
    void pmLvPopup();
    void Files1Click();
    void tvColChange();
    void pmColPopup();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool event(QEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    void FormCreate();
    void createImages();
    void createActions(); // kx_frmMain_Actions.cpp
    void createMenus();
    void createToolBar();
    void createClient(); // kx_frmMain_Layout.cpp
    void watchWindowTitle(); // kx_frmMain_Title.cpp
    void createUnseenErrorsButton(); // kx_frmMain_Messages.cpp
    void createEmptyLibraryView(); // kx_frmMain_Start.cpp
    void createUndo(); // kx_frmMain_Undo.cpp
    void undoIndexChanged();
    void refreshAfterUndo();
    void refreshAfterDeletion();
    void forgetUnseenErrors();
    void connectViews();
    void connectColumnMenu(); // kx_frmMain_Columns.cpp
    void showColumnMenu(const QPoint& Pos);
    void scrollToColumn(int Column);
    void connectCollections(); // kx_frmMain_Collections.cpp
    void limitSelectionToSiblings(QTreeView* Tree, const QItemSelection& Selected);
    TLibNode* addOwnItem(TLibNode* Parent, const QString& Caption);
    QList<TLibNode*> selectedColNodes() const;
    void tvColEdited(TLibNode* Node, const QString& Text);
    bool tvColDragOver(const QString& Source, TLibNode* Target) const;
    bool tvColDragDrop(const QString& Source, TLibNode* Target);
    void editMemoItem(TLibNode* Node);
    bool acquireInstanceLock();
    QAction* addAction(const QString& Name, const QString& Caption, void (TfrmMain::*Handler)() = nullptr);
    void bindShortcut(QAction* Action, const QKeySequence& Key, bool Active = true);
    void setViewStyle(int Style);
    void setArrangeChecks(int Column);
    void renameVolumeRoot(TLibNode* Node, const QString& Text);
    void expandNode(QTreeView* Tree, bool Expand, bool AllLevels);
    void onTreeContextMenu(QTreeView* Tree, QMenu* Menu, const QPoint& Pos);
    void onListContextMenu(const QPoint& Pos);
    void updateBars(TLibNode* Node);
    /// The bar and information texts again, in the language now in use.
    void retranslateTexts();
    bool listHasFocus() const;
    void enableEntryCommands(std::initializer_list<const char*> Names); // kx_frmMain_List.cpp
    TfrmNewVolume* NewVolumeDialog(); // kx_frmMain_Scan.cpp: kept for the next add
    TfrmUpdate* UpdateDialog(); // kx_frmMain_Update.cpp
    TExtensionEditor ExtensionEditor(); // the extension dialog, for every handler list
    void runPropertiesDialog(TLibFolderItem* Reselect);
    void selectListEntry(const TLibFolderItem* Entry);
    void clearInfo();
    /// True, after telling the user to stop it first, while a long action runs: commands that
    /// change the library refuse then, since the action holds pointers into it.
    bool refusedWhileActionRuns() const; // kx_frmMain_Library.cpp
    void deleteVolumeNodes();
    void deleteListEntries();
    void createSettingsDialogs(); // kx_frmMain_Settings.cpp
    /// Opens FileName as the library; an error is shown (a damaged file leaves an empty library).
    void openLibraryFile(const QString& FileName);
    QAction* newRecentItem(const QString& FileName, int Number);
    void LoadRecentList();
    void SaveRecentList();
    bool editPlainList(TStringList& List, const QString& Item, const QString& FileName);
    // kx_frmMain_Exchange.cpp: the dialogs are made on first use and live with the window.
    TfrmExport* exportDialog();
    TfrmImport* importDialog();
    void runExport(TExportSource Source);
    // kx_frmMain_Verify.cpp
    void selectCheckedEntry(const QString& FolderPath, const QString& Name);
    void showCheckOutcome(const QString& Outcome, bool Differs);

public:
    // Controls, named as their object names.
    QToolBar* tb = nullptr;
    QMenuBar* MainMenu = nullptr;
    QMenu* pmLv = nullptr;
    QMenu* pmTv = nullptr;
    QMenu* pmCol = nullptr;
    QMenu* miReopen = nullptr;
    QMenu* miFavorites = nullptr;
    QMenu* miLanguages = nullptr;
    QMenu* miImport = nullptr;
    QWidget* panMessages = nullptr;
    QPlainTextEdit* msgs = nullptr;
    QSplitter* spltMsgs = nullptr;
    QWidget* infoPan = nullptr;
    QLabel* lblPB = nullptr;
    QProgressBar* pb = nullptr;
    TPanelBar* sb_main = nullptr;
    QWidget* MainPanel = nullptr;
    QSplitter* SpltCol = nullptr;
    QWidget* panTree = nullptr;
    QTabBar* tab = nullptr;
    QSplitter* Spt = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* panCol = nullptr;
    QWidget* panTV = nullptr;
    QTreeView* tvCol = nullptr;
    QTreeView* tvNodes = nullptr;
    TPanelBar* sb_colH = nullptr;
    TPanelBar* sb_colL = nullptr;
    TPanelBar* sb_loc = nullptr;
    TPanelBar* sb_tree = nullptr;
    QWidget* panInfo = nullptr;
    QTabWidget* pcInfo = nullptr;
    QLabel* infolblLoc = nullptr;
    QLabel* infolblCat = nullptr;
    QTextEdit* infomemo = nullptr;
    QTableWidget* infovle = nullptr;
    QWidget* panLV = nullptr;
    TPanelBar* sb_fp = nullptr;
    QStackedWidget* lvStack = nullptr; // holds lv and lvIcons
    QTreeView* lv = nullptr;
    QListView* lvIcons = nullptr;
    TPanelBar* sb = nullptr;
    TEmptyLibraryView* lvEmpty = nullptr; // over lvStack while the library holds no volume
    QToolButton* sbMessages = nullptr; // in sb_main: problems written while the pane is closed

    /// The language engine.
    std::unique_ptr<TMultiLang> MultiLang;
    /// Not owned: the session the window shows and acts on (main() owns it).
    TSession& Session;

private:
    std::unique_ptr<QLockFile> m_lock; // held for the program's life when Multi Apps is off
    bool m_instanceRefused = false;
    QHash<QString, QAction*> m_actions; // by object name; owned by this window
    TLibTreeModel* m_treeModel = nullptr; // owned by this window (QObject child)
    TLibTreeModel* m_colModel = nullptr;
    TFileListModel* m_listModel = nullptr;
    TfrmProperties* m_frmProperties = nullptr; // owned by this window (QObject child)
    int m_viewStyle = 3;
    TfrmPrintCover* frmPrintCover = nullptr; // QObject child of this window, made at first use
    // Set while a drop fills the collections tree or a link selection is followed, so the
    // selections made meanwhile do not follow links back.
    bool m_followingLinks = false;
    TfrmExport* m_frmExport = nullptr; // owned by this window (QObject child)
    TfrmImport* m_frmImport = nullptr;
    std::unique_ptr<TMainSearchHost> m_searchHost;
    int m_unseenErrors = 0; // problem lines written since the messages pane was last open
    QString m_shownTitle; // the last title set, so an unchanged state sets nothing
    TfrmSearch* frmSearch = nullptr; // QObject child of this window
    TfrmCheckResults* m_frmCheckResults = nullptr; // QObject child of this window
    QUndoStack* m_undo = nullptr; // QObject child of this window
    std::unique_ptr<TUndoGuard> m_undoGuard; // watches both trees for the stack
    std::unique_ptr<TFolderMounts> m_folderMounts; // Open as Folder; ends with the library
    bool m_changedBeyondUndo = false; // the library changed in ways the stack cannot undo
    bool m_checkOutcomeShown = false; // the problems button shows a check's outcome
};
