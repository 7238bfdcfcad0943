// kx_frmMain.cpp: the main window's life: creation, start-up library, closing, the action view
#include "app/kx_unit_SessionThumbnails.h"
#include "gui/main/kx_frmMain.h"
#include "base/kx_unit_Error.h"
#include "gui/lang/kx_gui_MultiLang.h"
#include "gui/main/kx_frmCheckResults.h"
#include "gui/main/kx_gui_FolderMounts.h"
#include "gui/main/kx_gui_LibraryUndo.h"
#include "gui/main/kx_gui_MainSearchHost.h"
#include "gui/main/kx_gui_PanelBar.h"
#include "gui/platform/kx_gui_Shell.h"
#include "gui/search/kx_frmSearch.h"
#include "model/kx_unit_LibOpen.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_Ask.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QLockFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeView>

TfrmMain::TfrmMain(TSession& Session_, QWidget* Parent)
    : QMainWindow(Parent)
    , Session(Session_)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Kavorex"));
    resize(1000, 680);
    FormCreate();
}

// Teardown runs by hand because the base class deletes child widgets only after this body, which
// would be too late for models that point into the session's trees. View and IconSink are cleared
// first so that the session, which outlives the window, keeps no pointer to it.
TfrmMain::~TfrmMain()
{
    // The views and models go before the trees they show, which the session owns.
    Session.View = nullptr;
    Session.IconSink = nullptr;
    m_folderMounts.reset();
    // The guard leaves both trees before the stack it serves is deleted; otherwise a later tree
    // change could reach a guard whose stack is gone.
    Session.VolumeTree.RemoveObserver(m_undoGuard.get());
    Session.CollectionTree.RemoveObserver(m_undoGuard.get());
    // Its steps go while this window is still whole: the stack tells the window as it empties.
    delete m_undo;
    m_undo = nullptr;
    // The search window holds rows of the library: it goes first.
    delete frmSearch;
    // The views are still alive here as child widgets, so each lets go of its model before the
    // models are deleted.
    tvNodes->setModel(nullptr);
    tvCol->setModel(nullptr);
    lv->setModel(nullptr);
    lvIcons->setModel(nullptr);
    delete m_listModel;
    delete m_treeModel;
    delete m_colModel;
    m_listModel = nullptr;
    m_treeModel = m_colModel = nullptr;
}

// The order of the steps matters: menus exist before the language menu is filled, and the layout
// before the views are connected. Settings come before the instance check, which reads MultiApps,
// and before the pictures and positions that depend on them.
void TfrmMain::FormCreate()
{
    InstallGuiShell();
    MultiLang = std::make_unique<TMultiLang>(Session, this);
    createImages();
    createActions();
    createMenus();
    createUndo();
    MultiLang->SetupLanguageMenu(miLanguages);
    createToolBar();
    createClient();
    connectViews();
    createSettingsDialogs();
    m_searchHost = std::make_unique<TMainSearchHost>(*this);
    m_folderMounts = std::make_unique<TFolderMounts>(Session.VolumeTree, CliProgram());
    frmSearch = new TfrmSearch(Session, this);
    frmSearch->SetHost(m_searchHost.get());
    m_frmCheckResults = new TfrmCheckResults(Session, this);
    connect(m_frmCheckResults, &TfrmCheckResults::EntryPicked, this, &TfrmMain::selectCheckedEntry);
    // Set only after the controls are built: progress and message calls arriving through View use
    // lblPB, pb and msgs without a null check.
    Session.View = this;
    Session.IconSink = this;
    LoadSettings();
    // A refusal does not cut construction short. The window is still built completely, so the
    // destructor finds all its parts, and the caller learns of it from InstanceRefused().
    if (!Session.MultiApps && !acquireInstanceLock()) {
        m_instanceRefused = true;
        ShowErrorText(GetText(QStringLiteral("infoRun")));
    }
    Session.Library->VolumeNode = nullptr;
    BuildFavoritesMenu();
    LoadCollectionImages();
    LoadPositions();
    ApplyView();
    Session.EnableCommands();
    watchWindowTitle();
}

bool TfrmMain::acquireInstanceLock()
{
    m_lock = std::make_unique<QLockFile>(LockFileName());
    m_lock->setStaleLockTime(0); // a lock left by a crashed instance is stale when its process is gone
    // A zero timeout means one attempt without waiting. On success m_lock keeps the object,
    // because destroying a QLockFile releases the lock.
    if (m_lock->tryLock(0))
        return true;
    m_lock.reset();
    return false;
}

void TfrmMain::OpenStartupLibrary(const QStringList& Arguments)
{
    // FileName carries the last library's path up to here. It is taken out and cleared so that the
    // library does not appear to have a file when nothing gets opened.
    const QString remembered = Session.Library->FileName;
    Session.Library->FileName.clear();
    QString fileName;
    if (!Arguments.isEmpty()) {
        // A name the user gave that opens nothing is said, not silently replaced by the last library.
        if (LibraryFileExists(Arguments.first(), true))
            fileName = Arguments.first();
    } else if (!remembered.isEmpty() && Session.LoadLast && QFileInfo(remembered).isFile()) {
        fileName = remembered;
    }
    if (!fileName.isEmpty())
        openLibraryFile(fileName);
}

void TfrmMain::openLibraryFile(const QString& FileName)
{
    try {
        OpenLibrary(*Session.Library, FileName, false, false, Session.LoadOptions(*Session.Library));
        // Thumbnails are attached only when the library really took this file name; OpenLibrary
        // can return without an exception and still leave another name.
        if (Session.Library->FileName == FileName)
            OpenSessionThumbnails(Session, FileName);
    } catch (const EKavorex& e) {
        ShowErrorText(e.Message());
    }
    // Runs after a failure too, since a failed open may already have replaced the contents that
    // undo steps point at.
    ResetUndo();
}

bool TfrmMain::FormCloseQuery()
{
    TSession& g = Session;
    if (refusedWhileActionRuns())
        return false;
    const bool modified = g.Library->Modified;
    if (modified && g.ConfirmExit
        && Asker().Ask(GetText(QStringLiteral("confExit")), TAskKind::Confirmation, TAskButtons::YesNo)
            != TAskAnswer::Yes)
        return false;
    // With ConfirmSaveChanges off, a modified library is saved without a question. With it on, Yes
    // saves, No closes and drops the changes, and Cancel keeps the window open.
    TAskAnswer save = modified ? TAskAnswer::Yes : TAskAnswer::No;
    if (modified && g.ConfirmSaveChanges) {
        save = Asker().Ask(GetText(QStringLiteral("confSave")), TAskKind::Confirmation, TAskButtons::YesNoCancel);
        if (save == TAskAnswer::Cancel)
            return false;
    }
    if (save == TAskAnswer::Yes) {
        tbSaveClick();
        // A save that failed or was cancelled leaves the library modified: stay open, lose nothing.
        if (g.Library->Modified)
            return false;
    }
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* Event)
{
    // FormClose runs only once the questions have passed, so a cancelled close writes no settings.
    if (!FormCloseQuery() || !FormClose()) {
        Event->ignore();
        return;
    }
    Event->accept();
}

void TfrmMain::miExitClick()
{
    close();
}

void TfrmMain::miVStopProcessClick()
{
    Session.RequestStop();
}

QObject* TfrmMain::Control(const QString& Name) const
{
    if (QAction* a = m_actions.value(Name))
        return a;
    return findChild<QObject*>(Name);
}

void TfrmMain::LoadCollectionImages()
{
    lv_StandardCol.Clear();
    const QString file = Session.ImagesFile;
    if (file.isEmpty()) {
        for (int i = 0; i < lv_StandardImages.Count(); ++i)
            lv_StandardCol.Add(lv_StandardImages.Icon(i));
    } else {
        // The file's icon count is not asked for: the first index without a picture ends the loop.
        // A file with three icons fills 0 to 2 and stops at 3; one with none leaves the list
        // empty.
        for (int i = 0;; ++i) {
            const QIcon icon = ShellIconPicture(IconFromFile(file, i));
            if (icon.isNull())
                break;
            lv_StandardCol.Add(icon);
        }
    }
    if (tvCol)
        tvCol->viewport()->update();
}

// TActionView

void TfrmMain::SetProgressCaption(const QString& Text)
{
    lblPB->setText(Text);
}

void TfrmMain::SetProgressRange(int Minimum, int Maximum)
{
    // A maximum below the minimum collapses to it, so (10, 3) becomes 10 to 10. A range of 0 to 0
    // makes QProgressBar show its busy animation.
    pb->setRange(Minimum, std::max(Minimum, Maximum));
}

void TfrmMain::SetProgressPosition(int Position)
{
    // QProgressBar ignores values outside its range, so without the clamp 120 of 100 would leave
    // the old position instead of a full bar.
    pb->setValue(std::clamp(Position, pb->minimum(), pb->maximum()));
}

void TfrmMain::SetProgressVisible(bool Visible)
{
    infoPan->setVisible(Visible);
}

void TfrmMain::SetPanelText(const QString& StatusBar, int Panel, const QString& Text)
{
    if (auto* bar = findChild<TPanelBar*>(StatusBar))
        bar->SetText(Panel, Text);
}

QString TfrmMain::PanelText(const QString& StatusBar, int Panel) const
{
    const auto* bar = findChild<TPanelBar*>(StatusBar);
    return bar ? bar->Text(Panel) : QString();
}

void TfrmMain::AppendMessage(const QString& Line)
{
    msgs->appendPlainText(Line);
    // Jumps to the newest line even when the user had scrolled up.
    msgs->verticalScrollBar()->setValue(msgs->verticalScrollBar()->maximum());
}

void TfrmMain::SetControlEnabled(const QString& ObjectName, bool Enabled)
{
    if (QAction* a = m_actions.value(ObjectName)) {
        a->setEnabled(Enabled);
        return;
    }
    // The stack is switched rather than lv itself, so that lvIcons, the same list in its other
    // styles, follows.
    if (ObjectName == u"lv") {
        lvStack->setEnabled(Enabled);
        return;
    }
    if (auto* w = findChild<QWidget*>(ObjectName))
        w->setEnabled(Enabled);
}

int TfrmMain::MenuItemCount(const QString& ObjectName) const
{
    const auto* a = m_actions.value(ObjectName);
    return a && a->menu() ? int(a->menu()->actions().size()) : 0;
}

void TfrmMain::Beep()
{
    QApplication::beep();
}

int TfrmMain::AddIcon(TIconHandle Icon)
{
    const QIcon picture = ShellIconPicture(Icon);
    if (picture.isNull())
        return -1;
    // Both lists grow together, so the index returned from fImages also finds the large picture in
    // fImagesBig.
    fImagesBig.Add(picture);
    return fImages.Add(picture);
}

// Pictures

int TfrmMain::VolumeNodeImage(const TLibNode* Node, bool Expanded, bool Selected)
{
    const TLibFolder* f = Node ? Node->Folder() : nullptr;
    // The tests run by priority: volume root, selected, expanded, then archive. A closed,
    // unselected archive folder gives 5, but 1 once expanded and 2 once selected.
    if (f && IsVolumeRoot(f))
        return Selected ? 4 : 3;
    if (Selected)
        return 2;
    if (Expanded)
        return 1;
    return f && IsArchiveFolder(f) ? 5 : 0;
}

int TfrmMain::CollectionNodeImage(const TLibNode* Node, bool, bool Selected)
{
    const TLibColItem* item = Node ? Node->ColItem() : nullptr;
    if (!item)
        return 0;
    // These numbers index lv_StandardCol, so icons from ImagesFile replace the built-in ones by
    // position. Other kinds bring their own ImageIndex, where a negative value falls back to 0.
    switch (item->Kind) {
    case 0:
        return Selected ? 2 : 1;
    case 1:
        return Selected ? 4 : 3;
    case 2:
        return 5;
    case 3:
        return 6;
    default:
        return std::max(item->ImageIndex, 0);
    }
}

// Must run before LoadCollectionImages, which copies lv_StandardImages when no ImagesFile is set.
// The small and large file lists are filled by the same call, so that their indexes start out
// matching.
void TfrmMain::createImages()
{
    LoadTreeImages(lv_Standard);
    LoadFileImages(fImages);
    LoadFileImages(fImagesBig);
    LoadCollectionImageDefaults(lv_StandardImages);
}
