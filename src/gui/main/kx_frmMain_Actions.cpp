// kx_frmMain_Actions.cpp: the commands of the main window: menus, tool bar and pop-up menus
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_PanelBar.h"
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Builds the window's commands and the menus and tool bar that show them. createActions makes one
// QAction per row of its table, files it by name, then adds check marks, pictures and keys.
// createMenus and createToolBar place those actions by name through Action, so a name must be
// spelled alike in the tables and the layouts. The three run in that order, because the tool bar
// hangs two menus on its buttons that createMenus stores in miImport and miLanguages. A menu item,
// a pop-up item and a button for one command are separate actions with the same handler.
struct TToolPicture
{
    // Has to match a name in the table of createActions, where the picture loop looks it up.
    const char* Action;
    // Icon name handed to ThemeIcon. tbUpdate and tbRefresh use the same one and differ only in
    // their fallback.
    const char* Theme;
    // Needed in each row, because the tool bar shows pictures without captions.
    QStyle::StandardPixmap Fallback;
};

// Tool bar pictures from the icon theme, with the style's pictures where the theme has none.
const TToolPicture kToolPictures[] = {
    { "tbNew", "document-new", QStyle::SP_FileIcon },
    { "tbOpen", "document-open", QStyle::SP_DialogOpenButton },
    { "tbReload", "document-revert", QStyle::SP_BrowserReload },
    { "tbSave", "document-save", QStyle::SP_DialogSaveButton },
    { "tbAdd", "list-add", QStyle::SP_DriveCDIcon },
    { "tbUpdate", "view-refresh", QStyle::SP_DialogApplyButton },
    { "tbEdit", "document-properties", QStyle::SP_FileDialogInfoView },
    { "tbDel", "edit-delete", QStyle::SP_TrashIcon },
    { "tbImport", "document-import", QStyle::SP_ArrowDown },
    { "tbExport", "document-export", QStyle::SP_ArrowUp },
    { "tbFind", "edit-find", QStyle::SP_FileDialogContentsView },
    { "tbPrint", "document-print", QStyle::SP_DriveFDIcon },
    { "tbCat", "tag", QStyle::SP_FileDialogListView },
    { "tbLoc", "go-home", QStyle::SP_DirHomeIcon },
    { "tbOrgFavorites", "bookmarks", QStyle::SP_DirLinkIcon },
    { "tbOptions", "preferences-system", QStyle::SP_FileDialogDetailedView },
    { "tbRefresh", "view-refresh", QStyle::SP_BrowserReload },
    { "tbStop", "process-stop", QStyle::SP_BrowserStop },
    { "tbLng", "preferences-desktop-locale", QStyle::SP_MessageBoxQuestion },
    { "tbHelp", "help-contents", QStyle::SP_DialogHelpButton },
    { "tbAbout", "help-about", QStyle::SP_MessageBoxInformation },
};

} // namespace

// Creates the action with the window as its parent, so the window owns it, and files it under Name
// for later lookups. Names must be unique, since one key cannot lead to two actions. A null
// Handler leaves the action unconnected: the caller then gives it a menu, as for tbImport, or
// connects a lambda, as the View and Arrange items do.
QAction* TfrmMain::addAction(const QString& Name, const QString& Caption, void (TfrmMain::*Handler)())
{
    auto* a = new QAction(Caption, this);
    a->setObjectName(Name);
    // triggered carries the checked state as a bool, which Qt drops for a handler without
    // parameters. The handler of a checkable item has to read the state from the action.
    if (Handler)
        connect(a, &QAction::triggered, this, Handler);
    m_actions.insert(Name, a);
    return a;
}

// With Active the key becomes a real shortcut. Otherwise its text is appended to the caption after
// a tab, which QMenu draws in the shortcut column: "&Add" with Ctrl+A becomes "&Add", a tab and
// "Ctrl+A". A second inactive call would append a second text, and a later setText would drop the
// hint.
void TfrmMain::bindShortcut(QAction* Action, const QKeySequence& Key, bool Active)
{
    if (Active) {
        Action->setShortcut(Key);
        return;
    }
    // Shown in the menu only: the same key is active on another item with the same command,
    // and Qt would take two active bindings of one key as ambiguous and run neither.
    Action->setText(Action->text() + u'\t' + Key.toString(QKeySequence::NativeText));
}

// Works in passes that build on each other: actions, check marks, tool bar pictures, pictures
// copied to menu items, keys. The later passes look actions up by name, so the table has to be
// worked through first. A new row in it is not visible anywhere until createMenus or createToolBar
// names it.
void TfrmMain::createActions()
{
    using T = TfrmMain;
    // One row of the command table. An & in a caption marks the menu mnemonic; createToolBar
    // strips it for the tool tips.
    struct TDef
    {
        const char* Name;
        const char* Caption;
        // Null for tbImport and tbLng, whose buttons only open a menu that createToolBar attaches.
        void (T::*Handler)();
    };
    // Rows with the same handler run the same code from different places: tbDel, miVDelete,
    // miFDelete, pmLVDelete and pmTVDelete all call tbDelClick, which is not told which of them
    // was used. Each still needs a name of its own, since pictures, keys and the enabled state
    // belong to the single action.
    static const TDef defs[] = {
        // Tool bar.
        { "tbNew", "New", &T::tbNewClick },
        { "tbOpen", "Open", &T::tbOpenClick },
        { "tbReload", "Reload Current Library", &T::tbReloadClick },
        { "tbSave", "Save", &T::tbSaveClick },
        { "tbAdd", "Add Volume", &T::tbAddClick },
        { "tbUpdate", "Update", &T::miVUpdateClick },
        { "tbEdit", "Properties", &T::pmLVPropertiesClick },
        { "tbDel", "Delete Volume", &T::tbDelClick },
        { "tbImport", "&Import", nullptr },
        { "tbExport", "Export", &T::AsText1Click },
        { "tbFind", "Find", &T::tbFindClick },
        { "tbPrint", "Print", &T::tbPrintClick },
        { "tbCat", "Categories", &T::tbCatClick },
        { "tbLoc", "Locations", &T::miLocationsClick },
        { "tbOrgFavorites", "Organize Favorites", &T::tbOrgFavoritesClick },
        { "tbOptions", "Options", &T::tbOptionsClick },
        { "tbRefresh", "Refresh", &T::tbRefreshClick },
        { "tbStop", "Stop", &T::miVStopProcessClick },
        { "tbLng", "&Languages", nullptr },
        { "tbHelp", "Help", &T::miContentsClick },
        { "tbAbout", "About", &T::tbAboutClick },
        // Library menu.
        { "miNew", "&New", &T::tbNewClick },
        { "miOpen", "&Open..", &T::tbOpenClick },
        { "miReload", "Reload Current &Library", &T::tbReloadClick },
        { "miLProperties", "&Properties..", &T::miLPropertiesClick },
        { "miCatPublish", "&Publish Volumes..", &T::miCatPublishClick },
        { "miCatPull", "P&ull Volumes..", &T::miCatPullClick },
        { "miSave", "&Save", &T::tbSaveClick },
        { "miSaveAs", "Save &as..", &T::tbSaveAsClick },
        { "miImpLibrabry", "&Library", &T::miImpLibrabryClick },
        { "miImpText", "&Text File", &T::miImpTextClick },
        { "miExport", "&Export..", &T::miExportClick },
        { "miClose", "&Close Current Library", &T::miCloseClick },
        { "miExit", "E&xit", &T::miExitClick },
        // Edit menu.
        { "miUndo", "&Undo", &T::miUndoClick },
        { "miRedo", "&Redo", &T::miRedoClick },
        // Volume menu.
        { "miVProperties", "&Properties..", &T::pmLVPropertiesClick },
        { "miVAdd", "&Add", &T::tbAddClick },
        { "miVUpdate", "&Update", &T::miVUpdateClick },
        { "miVVerify", "&Verify Against Medium..", &T::miVVerifyClick },
        { "miVOnlyHere", "Files &Only Here", &T::miVOnlyHereClick },
        { "miVDelete", "&Delete", &T::tbDelClick },
        { "miVPrint", "&Print Cover", &T::tbPrintClick },
        { "miVExport", "&Export..", &T::AsText1Click },
        { "miVExploreReal", "Explore &Real Source", &T::pmLVRealSourceClick },
        { "miVOpenFolder", "Open as &Folder", &T::miVOpenFolderClick },
        { "miVSearch", "Search", &T::pmTvSearchClick },
        { "miVStopProcess", "&Stop Process", &T::miVStopProcessClick },
        // Files menu.
        { "miFProperties", "&Properties..", &T::pmLVPropertiesClick },
        { "miFDelete", "&Delete", &T::tbDelClick },
        { "miFSelectAll", "Select &All", &T::miFSelectAllClick },
        { "miFInvertSelection", "&Invert Selection", &T::InvertSelection2Click },
        { "miFOpenRealSource", "&Open Real Source", &T::pmLVRealSourceClick },
        { "miFSearch", "&Search", &T::pmLVSearchByClick },
        // View menu.
        { "miViewToolbar", "&Toolbar", &T::miViewToolbarClick },
        { "miViewStatusbar", "&Statusbar", &T::miViewToolbarClick },
        { "miViewMessages", "&Messages", &T::miViewToolbarClick },
        { "miInfobar", "&Information Bar", &T::miInfobarClick },
        { "miAutoResizeColumns", "&Auto Resize Columns", &T::miAutoResizeColumnsClick },
        { "miNaturalOrder", "&Natural Order of Names", &T::miNaturalOrderClick },
        { "miRefresh", "&Refresh", &T::tbRefreshClick },
        // Favorites menu.
        { "miAddFavorites", "Add &to Favorites", &T::miAddFavoritesClick },
        { "miOrganizeFavorites", "&Organize Favorites", &T::tbOrgFavoritesClick },
        // Tools menu.
        { "miFind", "&Find..", &T::tbFindClick },
        { "miCategories", "&Categories", &T::tbCatClick },
        { "miLocations", "L&ocations", &T::miLocationsClick },
        { "miExpLng", "E&xport Current Language..", &T::miExpLngClick },
        { "miLoadOriginalLanguage", "Load Ori&ginal Language", &T::miLoadOriginalLanguageClick },
        { "miTags", "&Tags", &T::miTagsClick },
        { "miHandlers", "&Handlers", &T::miHandlersClick },
        { "miOptions", "&Options", &T::tbOptionsClick },
        // Help menu.
        { "miContents", "&Contents", &T::miContentsClick },
        { "miAbout", "&About..", &T::tbAboutClick },
        // File list pop-up.
        { "pmLVOpen", "&Open", &T::pmLVOpenClick },
        { "pmLVProperties", "&Properties..", &T::pmLVPropertiesClick },
        { "pmLVDelete", "&Delete", &T::tbDelClick },
        { "pmLVSelectAll", "Select &All", &T::miFSelectAllClick },
        { "pmLVInvertSelection", "&Invert Selection", &T::InvertSelection2Click },
        { "pmLVRealSource", "Open &Real Source", &T::pmLVRealSourceClick },
        { "pmLVSearchBy", "&Search", &T::pmLVSearchByClick },
        { "pmLVSearchDuplicates", "Search D&uplicates", &T::pmLVSearchDuplicatesClick },
        // Volume tree pop-up.
        { "pmTVProperties", "&Properties..", &T::pmLVPropertiesClick },
        { "pmTVAdd", "&Add", &T::tbAddClick },
        { "pmTVUpdate", "&Update", &T::miVUpdateClick },
        { "pmTVDelete", "&Delete", &T::tbDelClick },
        { "pmTVPrintCover", "Print &Cover", &T::tbPrintClick },
        { "pmTVImportLib", "&Librabry", &T::miImpLibrabryClick },
        { "pmTVImportText", "&Text File", &T::miImpTextClick },
        { "pmTVExport", "&Export..", &T::AsText1Click },
        { "pmTVExploreReal", "Explore &Real Source", &T::pmLVRealSourceClick },
        { "pmTVNodeExpandOne", "Expand Node (&One Level)", &T::pmTVNodeExpandOneClick },
        { "pmTVNodeColapseOne", "Collapse Node (One &Level)", &T::pmTVNodeColapseOneClick },
        { "pmTVNodeExpandAll", "Expand Node (&All Levels)", &T::pmTVNodeExpandAllClick },
        { "pmTVNodeColapseAll", "Collapse Node (All L&evels)", &T::pmTVNodeColapseAllClick },
        { "pmTvSearch", "&Search", &T::pmTvSearchClick },
        // Collections pop-up.
        { "miColProp", "&Properties", &T::miColPropClick },
        { "miColAdd", "New &Collection", &T::miColAddClick },
        { "miColAddSub", "New &Sub Collection", &T::miColAddSubClick },
        { "miColNewMemo", "New &Memo Item", &T::miColNewMemoClick },
        { "miColRen", "&Rename", &T::miColRenClick },
        { "miColDel", "&Delete", &T::miColDelClick },
        { "miColRun", "&Open Link", &T::miColRunClick },
        { "ExpandNodeOneLevel1", "Expand Node (One Level)", &T::ExpandNodeOneLevel1Click },
        { "CollapseNodeOneLevel1", "Collapse Node (One Level)", &T::CollapseNodeOneLevel1Click },
        { "ExpandNodeAllLevels2", "Expand Node (All Levels)", &T::ExpandNodeAllLevels2Click },
        { "CollapseNodeAllLevels2", "Collapse Node (All Levels)", &T::CollapseNodeAllLevels2Click },
    };
    for (const TDef& d : defs)
        addAction(QString::fromLatin1(d.Name), QString::fromLatin1(d.Caption), d.Handler);

    // This has to come before the check marks, as an action that is not checkable cannot be
    // checked. The items for messages, column width and natural order start unchecked.
    for (const char* name :
        { "miViewToolbar", "miViewStatusbar", "miViewMessages", "miInfobar", "miAutoResizeColumns", "miNaturalOrder" })
        Action(QString::fromLatin1(name))->setCheckable(true);
    // setChecked emits toggled but not triggered, so the handlers connected in addAction do not
    // run here. The marks alone show or hide nothing.
    for (const char* name : { "miViewToolbar", "miViewStatusbar", "miInfobar" })
        Action(QString::fromLatin1(name))->setChecked(true);

    // Each picture goes to il_col and to its tool bar action. Moving or inserting a row of the
    // table changes the order in which il_col gets the pictures.
    for (const TToolPicture& p : kToolPictures) {
        const QIcon icon = ThemeIcon(p.Theme, p.Fallback);
        il_col.Add(icon);
        Action(QString::fromLatin1(p.Action))->setIcon(icon);
    }
    // Menu items that share the tool bar's pictures.
    const std::pair<const char*, const char*> sharedIcons[] = { { "miNew", "tbNew" }, { "miOpen", "tbOpen" },
        { "miReload", "tbReload" }, { "miSave", "tbSave" }, { "miVAdd", "tbAdd" }, { "pmTVAdd", "tbAdd" },
        { "miVUpdate", "tbUpdate" }, { "pmTVUpdate", "tbUpdate" }, { "miVProperties", "tbEdit" },
        { "miFProperties", "tbEdit" }, { "pmLVProperties", "tbEdit" }, { "pmTVProperties", "tbEdit" },
        { "miVDelete", "tbDel" }, { "miFDelete", "tbDel" }, { "pmLVDelete", "tbDel" }, { "pmTVDelete", "tbDel" },
        { "miVExport", "tbExport" }, { "pmTVExport", "tbExport" }, { "miExport", "tbExport" }, { "miFind", "tbFind" },
        { "miVPrint", "tbPrint" }, { "pmTVPrintCover", "tbPrint" }, { "miCategories", "tbCat" },
        { "miLocations", "tbLoc" }, { "miOrganizeFavorites", "tbOrgFavorites" }, { "miOptions", "tbOptions" },
        { "miRefresh", "tbRefresh" }, { "miVStopProcess", "tbStop" }, { "miContents", "tbHelp" },
        { "miAbout", "tbAbout" } };
    // Copies icons that the loop over kToolPictures has just set; run before it, this would hand
    // out empty icons.
    for (const auto& [item, button] : sharedIcons)
        Action(QString::fromLatin1(item))->setIcon(Action(QString::fromLatin1(button))->icon());

    // Keys. Several items of one command share a key; it is bound once and shown on the others.
    bindShortcut(Action(QStringLiteral("miOpen")), QKeySequence(Qt::CTRL | Qt::Key_O));
    // Only the menu item gets the key. The button tbSave has the same handler but no binding, so
    // Ctrl+S stays unambiguous.
    bindShortcut(Action(QStringLiteral("miSave")), QKeySequence(Qt::CTRL | Qt::Key_S));
    bindShortcut(Action(QStringLiteral("miClose")), QKeySequence(Qt::CTRL | Qt::Key_F4));
    bindShortcut(Action(QStringLiteral("miUndo")), QKeySequence(Qt::CTRL | Qt::Key_Z));
    bindShortcut(Action(QStringLiteral("miRedo")), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    bindShortcut(Action(QStringLiteral("miExit")), QKeySequence(Qt::ALT | Qt::Key_F4));
    // Active here and only shown on miFProperties below. Both run pmLVPropertiesClick, so the key
    // does the same whichever menu displays it.
    bindShortcut(Action(QStringLiteral("miVProperties")), QKeySequence(Qt::ALT | Qt::Key_Return));
    bindShortcut(Action(QStringLiteral("miVUpdate")), QKeySequence(Qt::CTRL | Qt::Key_U));
    // Ctrl+Delete here and Ctrl+D on miFDelete both lead to tbDelClick. As the keys differ, both
    // can be active at once.
    bindShortcut(Action(QStringLiteral("miVDelete")), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    bindShortcut(Action(QStringLiteral("miVPrint")), QKeySequence(Qt::CTRL | Qt::Key_P));
    // miFOpenRealSource has the same handler and only shows this key.
    bindShortcut(Action(QStringLiteral("miVExploreReal")), QKeySequence(Qt::CTRL | Qt::Key_Return));
    // Not a twin of Ctrl+Alt+F on miFSearch: this one runs pmTvSearchClick, that one
    // pmLVSearchByClick, so each has an active key of its own.
    bindShortcut(Action(QStringLiteral("miVSearch")), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    // Ctrl+C is taken by the stop command, so a copy command among the window's actions would need
    // another key.
    bindShortcut(Action(QStringLiteral("miVStopProcess")), QKeySequence(Qt::CTRL | Qt::Key_C));
    bindShortcut(Action(QStringLiteral("miFProperties")), QKeySequence(Qt::ALT | Qt::Key_Return), false);
    bindShortcut(Action(QStringLiteral("miFDelete")), QKeySequence(Qt::CTRL | Qt::Key_D));
    bindShortcut(Action(QStringLiteral("miFOpenRealSource")), QKeySequence(Qt::CTRL | Qt::Key_Return), false);
    bindShortcut(Action(QStringLiteral("miFSearch")), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    bindShortcut(Action(QStringLiteral("miRefresh")), QKeySequence(Qt::Key_F5));
    bindShortcut(Action(QStringLiteral("miFind")), QKeySequence(Qt::CTRL | Qt::Key_F));
    bindShortcut(Action(QStringLiteral("miContents")), QKeySequence(Qt::Key_F1));
    // Ctrl+A belongs to "Add" and to "Select All": the file list takes it when it has the
    // focus, the volume command everywhere else.
    bindShortcut(Action(QStringLiteral("miVAdd")), QKeySequence(Qt::CTRL | Qt::Key_A), false);
    // With both Ctrl+A items inactive, the QShortcut below can choose between them. Making either
    // one active would bring the ambiguity back.
    bindShortcut(Action(QStringLiteral("miFSelectAll")), QKeySequence(Qt::CTRL | Qt::Key_A), false);
    // The window owns the shortcut. It calls the handlers directly and so passes by the enabled
    // state that a QAction checks by itself, hence the test of miVAdd before tbAddClick. With the
    // list focused, Ctrl+A selects all even if miVAdd is disabled.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this), &QShortcut::activated, this, [this] {
        if (listHasFocus())
            miFSelectAllClick();
        else if (Action(QStringLiteral("miVAdd"))->isEnabled())
            tbAddClick();
    });
    // Pop-up menus are not part of the window, so their keys are only shown.
    const std::pair<const char*, QKeySequence> popupKeys[] = {
        { "pmLVOpen", QKeySequence(Qt::Key_Return) },
        { "pmLVProperties", QKeySequence(Qt::ALT | Qt::Key_Return) },
        { "pmLVDelete", QKeySequence(Qt::CTRL | Qt::Key_D) },
        { "pmLVSelectAll", QKeySequence(Qt::CTRL | Qt::Key_A) },
        { "pmLVRealSource", QKeySequence(Qt::CTRL | Qt::Key_Return) },
        { "pmLVSearchBy", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F) },
        { "pmLVSearchDuplicates", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D) },
        { "pmTVProperties", QKeySequence(Qt::ALT | Qt::Key_Return) },
        { "pmTVAdd", QKeySequence(Qt::CTRL | Qt::Key_A) },
        { "pmTVUpdate", QKeySequence(Qt::CTRL | Qt::Key_U) },
        { "pmTVDelete", QKeySequence(Qt::CTRL | Qt::Key_Delete) },
        { "pmTVPrintCover", QKeySequence(Qt::CTRL | Qt::Key_P) },
        { "pmTVExploreReal", QKeySequence(Qt::CTRL | Qt::Key_Return) },
        { "miColRen", QKeySequence(Qt::Key_F2) },
    };
    // Adds text only, so the key has to work through something else: Ctrl+U shown on pmTVUpdate
    // works because miVUpdate holds it actively.
    for (const auto& [name, key] : popupKeys)
        bindShortcut(Action(QString::fromLatin1(name)), key, false);
    // Search duplicates has no item in the main menu: its key works anywhere in the window.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D), this), &QShortcut::activated, this,
        &TfrmMain::pmLVSearchDuplicatesClick);
    // The keys of Linux desktops, beside the ones above: Ctrl+Q quits and F10 opens the menu bar.
    QAction* exit = Action(QStringLiteral("miExit"));
    // setShortcuts replaces the whole list, so the Alt+F4 bound above is read back and put first,
    // as the first key is the one the menu shows. Done before the bindShortcut call for miExit,
    // the list would begin with an empty key.
    exit->setShortcuts({ exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q) });
    // MainMenu is read when the key is pressed, not now, so createActions may run before
    // createMenus has set it.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, [this] {
        MainMenu->setFocus(Qt::ShortcutFocusReason);
        // For an empty menu bar value(0) yields null instead of failing. Otherwise it is the first
        // menu added by createMenus, Library.
        MainMenu->setActiveAction(MainMenu->actions().value(0));
    });
}

namespace {

// "View" and "Arrange" submenus appear in the Files menu and in the list pop-up; each gets its
// own checkable items (tags 0..3 and 0..5) kept in step by the window.
QMenu* addSubmenu(QMenu* Parent, const QString& Name, const QString& Caption)
{
    // The new menu belongs to Parent and is deleted with it.
    QMenu* m = Parent->addMenu(Caption);
    m->setObjectName(Name);
    // The action that stands for the menu in its parent gets the same name, matching the key under
    // which the caller files it in m_actions.
    m->menuAction()->setObjectName(Name);
    return m;
}

} // namespace

// Lays out the menu bar and then the three pop-up menus. Of its lambdas, topMenu and sub create
// menus, add appends named actions, and styleMenus builds a View and an Arrange submenu. Items
// appear in the order of the calls, which is why several menus are filled in pieces around their
// submenus.
void TfrmMain::createMenus()
{
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // Filing menuAction lets a whole menu be found by name like a command, for instance to disable
    // it. Menus and commands share one map, so a menu may not reuse the name of a command.
    auto topMenu = [this](const char* name, const char* caption) {
        QMenu* m = MainMenu->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        m_actions.insert(m->objectName(), m->menuAction());
        return m;
    };
    auto sub = [this](QMenu* parent, const char* name, const char* caption) {
        QMenu* m = addSubmenu(parent, QString::fromLatin1(name), QString::fromLatin1(caption));
        m_actions.insert(m->objectName(), m->menuAction());
        return m;
    };
    // A null pointer in the list stands for a separator. The other names must already be filed, as
    // each one is looked up through Action.
    auto add = [this](QMenu* m, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (!n)
                m->addSeparator();
            else
                m->addAction(Action(QString::fromLatin1(n)));
        }
    };
    // The View and Arrange submenus of the Files menu and of the list pop-up.
    auto styleMenus = [this, sub](QMenu* parent, const char* prefix, const char* arrangeCaption) {
        // styles and styleNames run in parallel: position i selects caption and name, and is also
        // the stored data and the argument of pmLVLargeIconsClick. Reordering one array alone
        // would put names on the wrong captions.
        static const char* const styles[] = { "Lar&ge Icons", "S&mall Icons", "&List", "&Details" };
        static const char* const styleNames[] = { "LargeIcons", "SmallIcons", "List", "Details" };
        // The same scheme with six positions, passed to miFCommentsClick: Name is 0, Size is 2,
        // Comments is 5.
        static const char* const arrange[] = { "&Name", "&Type", "&Size", "&Date", "&Category", "C&omments" };
        static const char* const arrangeNames[] = { "Name", "Type", "Size", "Date", "Category", "Comments" };
        // The prefix keeps the two sets apart in m_actions: miF gives miFLargeIcons and
        // miFArrangeSize, pmLV gives pmLVLargeIcons and pmLVArrangeSize.
        const QString p = QString::fromLatin1(prefix);
        // The byte array from toLatin1 lives until the end of this statement, and sub turns the
        // pointer into a QString before that. Storing the pointer for later use would leave it
        // dangling.
        QMenu* view = sub(parent, (p + QStringLiteral("View")).toLatin1().constData(), "&View");
        // An action group is exclusive by default, so checking one style unchecks the other three
        // of this menu. It does not reach the other copy of the menu, which has its own group.
        auto* viewGroup = new QActionGroup(view);
        for (int i = 0; i < 4; ++i) {
            // No handler is passed, because pmLVLargeIconsClick needs the position; the lambda
            // connected below supplies it.
            QAction* a = addAction(p + QString::fromLatin1(styleNames[i]), QString::fromLatin1(styles[i]));
            a->setCheckable(true);
            a->setData(i);
            // Details, at position 3, is the style marked at the start.
            a->setChecked(i == 3);
            viewGroup->addAction(a);
            view->addAction(a);
            // i is captured by value, since the loop variable is gone by the time the item is
            // clicked.
            connect(a, &QAction::triggered, this, [this, i] { pmLVLargeIconsClick(i); });
        }
        QMenu* arr = sub(parent, (p + QStringLiteral("Arrange")).toLatin1().constData(), arrangeCaption);
        auto* arrangeGroup = new QActionGroup(arr);
        // Unlike the styles, no arrange item is checked here, so this group starts without a
        // choice.
        for (int i = 0; i < 6; ++i) {
            QAction* a = addAction(
                p + QStringLiteral("Arrange") + QString::fromLatin1(arrangeNames[i]), QString::fromLatin1(arrange[i]));
            a->setCheckable(true);
            a->setData(i);
            arrangeGroup->addAction(a);
            arr->addAction(a);
            connect(a, &QAction::triggered, this, [this, i] { miFCommentsClick(i); });
        }
    };

    QMenu* library = topMenu("miLibrary", "&Library");
    add(library, { "miNew", "miOpen", "miReload" });
    // Created empty and kept in a member, so that entries can be added to it later.
    miReopen = sub(library, "miReopen", "&Reopen Library");
    library->addSeparator();
    add(library, { "miLProperties", nullptr, "miSave", "miSaveAs", nullptr });
    // Kept in a member for createToolBar, which hangs this same menu on the tbImport button. Its
    // two items thus serve both places.
    miImport = sub(library, "miImport", "&Import");
    add(miImport, { "miImpLibrabry", "miImpText" });
    add(library, { "miExport" });
    add(sub(library, "miSharedCatalogue", "S&hared Catalogue"), { "miCatPublish", "miCatPull" });
    add(library, { nullptr, "miClose", nullptr, "miExit" });

    QMenu* edit = topMenu("miEdit", "&Edit");
    add(edit, { "miUndo", "miRedo" });

    QMenu* volume = topMenu("miVolume", "Volume");
    add(volume,
        { "miVProperties", nullptr, "miVAdd", "miVUpdate", "miVDelete", nullptr, "miVVerify", "miVOnlyHere", nullptr,
            "miVPrint", nullptr, "miVExport", nullptr, "miVExploreReal", "miVOpenFolder", nullptr, "miVSearch", nullptr,
            "miVStopProcess" });

    QMenu* files = topMenu("Files1", "&Files");
    // The null at the end separates these items from the submenus that styleMenus appends next.
    add(files, { "miFProperties", "miFDelete", nullptr, "miFSelectAll", "miFInvertSelection", nullptr });
    styleMenus(files, "miF", "Arrange &Icons");
    add(files, { nullptr, "miFOpenRealSource", nullptr, "miFSearch" });
    // QMenu emits aboutToShow before each display, so Files1Click runs before the items are seen.
    connect(files, &QMenu::aboutToShow, this, &TfrmMain::Files1Click);

    QMenu* view = topMenu("miView", "&View");
    add(view,
        { "miViewToolbar", "miViewStatusbar", "miViewMessages", nullptr, "miInfobar", nullptr, "miAutoResizeColumns",
            "miNaturalOrder", nullptr, "miRefresh" });

    miFavorites = topMenu("miFavorites", "F&avorites");
    // QMenu hides a trailing separator by default, so this one stays invisible until an entry is
    // appended below it.
    add(miFavorites, { "miAddFavorites", "miOrganizeFavorites", nullptr });

    QMenu* tools = topMenu("miTools", "&Tools");
    add(tools, { "miFind", nullptr, "miCategories", "miLocations", nullptr, "miExpLng", "miLoadOriginalLanguage" });
    // Left empty here, and shared with the tbLng button in the way miImport is shared with
    // tbImport.
    miLanguages = sub(tools, "miLanguages", "&Languages");
    add(tools, { nullptr, "miTags", "miHandlers", "miOptions" });

    QMenu* help = topMenu("miHelp", "&Help");
    add(help, { "miContents", nullptr, "miAbout" });

    // The window is the parent for ownership only. The menu is not added to the menu bar and shows
    // just where code pops it up.
    pmLv = new QMenu(this);
    pmLv->setObjectName(QStringLiteral("pmLv"));
    add(pmLv,
        { "pmLVOpen", "pmLVProperties", nullptr, "pmLVDelete", nullptr, "pmLVSelectAll", "pmLVInvertSelection",
            nullptr });
    // The second set of View and Arrange items. Checking one of them does not by itself change the
    // marks in the Files menu.
    styleMenus(pmLv, "pmLV", "Arrange I&cons");
    add(pmLv, { nullptr, "pmLVRealSource", nullptr, "pmLVSearchBy", "pmLVSearchDuplicates" });
    connect(pmLv, &QMenu::aboutToShow, this, &TfrmMain::pmLvPopup);

    pmTv = new QMenu(this);
    pmTv->setObjectName(QStringLiteral("pmTv"));
    add(pmTv, { "pmTVProperties", nullptr, "pmTVAdd", "pmTVUpdate", "pmTVDelete", nullptr, "pmTVPrintCover", nullptr });
    QMenu* tvImport = sub(pmTv, "pmTVImport", "&Import");
    add(tvImport, { "pmTVImportLib", "pmTVImportText" });
    add(pmTv, { "pmTVExport", nullptr, "pmTVExploreReal", nullptr });
    QMenu* node = sub(pmTv, "pmTVNode", "&Node");
    add(node, { "pmTVNodeExpandOne", "pmTVNodeColapseOne", nullptr, "pmTVNodeExpandAll", "pmTVNodeColapseAll" });
    add(pmTv, { nullptr, "pmTvSearch" });

    // connectCollections connects to aboutToShow of this menu, so it has to run after createMenus.
    pmCol = new QMenu(this);
    pmCol->setObjectName(QStringLiteral("pmCol"));
    add(pmCol,
        { "miColProp", nullptr, "miColAdd", "miColAddSub", "miColNewMemo", nullptr, "miColRen", "miColDel", nullptr,
            "miColRun", nullptr });
    QMenu* node2 = sub(pmCol, "Node2", "Node");
    add(node2,
        { "ExpandNodeOneLevel1", "CollapseNodeOneLevel1", nullptr, "ExpandNodeAllLevels2", "CollapseNodeAllLevels2" });
}

// Has to run after createMenus, which sets miImport and miLanguages; with null menus the two
// buttons would have nothing to do.
void TfrmMain::createToolBar()
{
    tb = addToolBar(QStringLiteral("Toolbar"));
    // QMainWindow's saveState and restoreState know a tool bar by its object name.
    tb->setObjectName(QStringLiteral("tb"));
    tb->setMovable(false);
    tb->setIconSize(QSize(24, 24));
    tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Action(QStringLiteral("tbImport"))->setMenu(miImport);
    Action(QStringLiteral("tbLng"))->setMenu(miLanguages);
    // Null marks a separator, as in createMenus. The order on screen comes from this array, not
    // from the tables in createActions.
    const char* const order[] = { "tbNew", nullptr, "tbOpen", "tbReload", "tbSave", nullptr, "tbAdd", "tbUpdate",
        nullptr, "tbEdit", "tbDel", nullptr, "tbImport", nullptr, "tbExport", nullptr, "tbFind", nullptr, "tbPrint",
        nullptr, "tbCat", "tbLoc", "tbOrgFavorites", nullptr, "tbOptions", nullptr, "tbRefresh", "tbStop", nullptr,
        "tbLng", nullptr, "tbHelp", "tbAbout" };
    for (const char* name : order) {
        if (!name) {
            tb->addSeparator();
            continue;
        }
        QAction* a = Action(QString::fromLatin1(name));
        // The buttons show no caption, so the tool tip has to name the command: "&Import" becomes
        // "Import". No tb action is passed to bindShortcut, so there is no key text to remove.
        a->setToolTip(QString(a->text()).remove(u'&'));
        tb->addAction(a);
        // The button exists only once addAction has put the action on the bar. These two actions
        // have no handler, so InstantPopup makes a plain press open the menu instead of triggering
        // an action that does nothing.
        if (a->menu()) {
            if (auto* button = qobject_cast<QToolButton*>(tb->widgetForAction(a)))
                button->setPopupMode(QToolButton::InstantPopup);
        }
    }
}
