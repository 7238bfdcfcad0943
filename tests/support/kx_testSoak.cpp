// kx_testSoak.cpp: random use of the real main window while long actions run on generated data
#include "kx_testSoak.h"
#include "app/kx_unit_Session.h"
#include "exchange/kx_unit_Export.h"
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_FileListModel.h"
#include "gui/main/kx_gui_LibTreeModel.h"
#include "gui/search/kx_gui_SearchModels.h"
#include "kx_testScan.h"
#include "kx_testShell.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibOpen.h"
#include "platform/kx_unit_Ask.h"
#include "scan/kx_unit_Scan.h"
#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <unordered_set>

namespace {

// Ticks run inside the commands of other ticks; past this depth a tick only looks and paints,
// so the stack stays bounded.
constexpr int kMaxCommandDepth = 4;
// Nodes looked at for a random selection; the generated libraries stay far below.
constexpr int kMaxNodesWalked = 5000;

// Commands that would end the run rather than use the window.
const QStringList kNeverTriggered = { QStringLiteral("miExit") };

// A Qt message handler is a plain function without a context argument, so the static handler finds
// its driver through this pointer. There is one slot, hence one driver at a time.
TSoakDriver* s_current = nullptr; // the run whose model testers report
QtMessageHandler s_previousHandler = nullptr;

// Answers every question and file dialog at random, as a user clicking through would. File
// dialogs get names that fit their filter, below the run's folder.
class TSoakAsk final : public TAskService
{
public:
    // The generator is held by reference and shared with the driver, so answers and steps draw
    // from one sequence. The sources are copied, so they must be complete when this object is
    // made.
    TSoakAsk(QRandomGenerator& Random, const QString& Dir, const QStringList& Sources)
        : m_random(Random)
        , m_dir(Dir)
        , m_sources(Sources)
    {
    }

    TAskAnswer Ask(const QString&, TAskKind, TAskButtons Buttons) override
    {
        // One draw from 0 to 99 decides by thresholds. For YesNoCancel that gives 65 % Yes, 25 %
        // No and 10 % Cancel: a draw of 70 is past 65 but below 90, so the answer is No.
        const int r = int(m_random.bounded(100));
        switch (Buttons) {
        case TAskButtons::Ok:
            return TAskAnswer::Ok;
        case TAskButtons::OkCancel:
            return r < 80 ? TAskAnswer::Ok : TAskAnswer::Cancel;
        case TAskButtons::YesNo:
            return r < 75 ? TAskAnswer::Yes : TAskAnswer::No;
        case TAskButtons::YesNoCancel:
            return r < 65 ? TAskAnswer::Yes : (r < 90 ? TAskAnswer::No : TAskAnswer::Cancel);
        }
        return TAskAnswer::Cancel;
    }

    bool Input(const QString&, const QString&, QString& Value) override
    {
        // One time in five the input is cancelled, and Value then keeps what the caller put there.
        if (m_random.bounded(100) < 20)
            return false;
        Value = QStringLiteral("Soak %1").arg(m_random.bounded(1000));
        return true;
    }

    QString FileName(const TFileRequest& Request) override
    {
        // An empty name stands for a cancelled dialog, one time in ten.
        if (m_random.bounded(100) < 10)
            return QString();
        // The list includes a folder that does not exist, so a scan can also be pointed at
        // nothing.
        if (Request.Kind == TFileDialogKind::Folder)
            return m_sources[qsizetype(m_random.bounded(int(m_sources.size())))];
        QStringList names;
        if (Request.Filter.contains(QLatin1String("KXC"), Qt::CaseInsensitive)) {
            names = { QStringLiteral("lib1.kxc"), QStringLiteral("lib2.kxc"), QStringLiteral("out.kxc") };
            // Opening may also hit a name makeLibraries does not create, or a text file in place
            // of a library, so the error paths of loading get their share.
            if (Request.Kind == TFileDialogKind::Open)
                names << QStringLiteral("missing.kxc") << QStringLiteral("lib.txt");
        } else {
            names = { QStringLiteral("lib.txt"), QStringLiteral("out.txt") };
            if (Request.Kind == TFileDialogKind::Save)
                names = { QStringLiteral("out.txt"), QStringLiteral("out.lng") };
        }
        return m_dir + u'/' + names[qsizetype(m_random.bounded(int(names.size())))];
    }

private:
    QRandomGenerator& m_random;
    QString m_dir;
    QStringList m_sources;
};

// A user reaches a command by its key, its tool button, or a menu whose every level is enabled.
bool reachable(const QAction* Action)
{
    if (!Action->isEnabled())
        return false;
    if (!Action->shortcut().isEmpty())
        return true;
    // No shortcut: look at the places the action sits in. One usable place is enough.
    for (const QObject* o : Action->associatedObjects()) {
        const auto* menu = qobject_cast<const QMenu*>(o);
        if (!menu) {
            // A widget that is neither a menu nor the menu bar is taken as a tool bar or button
            // showing the action.
            if (qobject_cast<const QWidget*>(o) && !qobject_cast<const QMenuBar*>(o))
                return true;
            continue;
        }
        bool enabled = true;
        // Climbs from the menu through its parent menus and stops at the first disabled one. An
        // enabled action in a submenu whose own entry is greyed out is not reachable this way.
        for (const QWidget* w = menu; enabled && qobject_cast<const QMenu*>(w); w = w->parentWidget())
            enabled = static_cast<const QMenu*>(w)->menuAction()->isEnabled();
        if (enabled)
            return true;
    }
    return false;
}

// A file that cannot be opened is skipped without a word, as the run does not depend on a single
// source file.
void writeFile(const QString& Path, qint64 Size)
{
    QFile f(Path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(Size, 'x'));
}

// Depth first, parents before their children. Out is shared by the whole recursion, so the limit
// holds for the tree as a whole and not per level.
void collectIndexes(const QAbstractItemModel* Model, const QModelIndex& Parent, QList<QModelIndex>& Out)
{
    for (int r = 0; r < Model->rowCount(Parent) && Out.size() < kMaxNodesWalked; ++r) {
        const QModelIndex i = Model->index(r, 0, Parent);
        Out << i;
        collectIndexes(Model, i, Out);
    }
}

} // namespace

// Restores the previous ask service when the run ends.
class TSoakAskScope
{
public:
    // SetAsker installs the new service and hands back the one before it, which the destructor
    // puts in place again.
    explicit TSoakAskScope(std::unique_ptr<TAskService> Service)
        : m_previous(SetAsker(std::move(Service)))
    {
    }
    ~TSoakAskScope() { SetAsker(std::move(m_previous)); }

private:
    std::unique_ptr<TAskService> m_previous;
};

// The order counts. The recording shell comes first, so nothing is opened on the desktop. The
// sources must be filled before TSoakAsk copies them, and the asker must be in place before
// makeLibraries, so a question raised there gets an answer without a user.
TSoakDriver::TSoakDriver(TfrmMain& Window, const QString& WorkDir, quint32 Seed)
    : m_window(Window)
    , m_dir(WorkDir)
    , m_random(Seed)
{
    m_shell = std::make_unique<TShellScope>();
    makeSources();
    m_ask = std::make_unique<TSoakAskScope>(std::make_unique<TSoakAsk>(m_random, m_dir, m_sources));
    makeLibraries();
    // In this mode a broken model rule is logged as a warning and does not end the test.
    // recordModelTesterMessage turns the warning into a finding, so the run goes on and can
    // collect more.
    const auto mode = QAbstractItemModelTester::FailureReportingMode::Warning;
    m_testers[0] = std::make_unique<QAbstractItemModelTester>(m_window.TreeModel(), mode);
    m_testers[1] = std::make_unique<QAbstractItemModelTester>(m_window.ColModel(), mode);
    m_testers[2] = std::make_unique<QAbstractItemModelTester>(m_window.ListModel(), mode);
    // Set before the handler is installed, so the first message it gets already has a driver to
    // report to.
    s_current = this;
    s_previousHandler = qInstallMessageHandler(recordModelTesterMessage);
}

TSoakDriver::~TSoakDriver()
{
    // The old handler returns before the pointer is cleared, so later messages no longer pass
    // through this driver.
    qInstallMessageHandler(s_previousHandler);
    s_current = nullptr;
}

// Keeps warnings of the model tester's logging category as findings. Whatever the message is, it
// also goes on to the previous handler, so the normal test log stays complete.
void TSoakDriver::recordModelTesterMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
{
    if (s_current && Type == QtWarningMsg && Context.category
        && QLatin1String(Context.category) == QLatin1String("qt.modeltest"))
        s_current->m_counts.Findings << QStringLiteral("model tester: ") + Text;
    if (s_previousHandler)
        s_previousHandler(Type, Context, Text);
}

// A variable that is unset or not a number leaves ok false, and a random seed is used. "0" parses,
// so it counts as a chosen seed.
quint32 TSoakDriver::SeedFromEnvironment()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("KX_SOAK_SEED").toUInt(&ok);
    return ok ? seed : QRandomGenerator::system()->generate();
}

// Two folder trees with files, a ZIP and a few audio names; a third source is a subfolder,
// a fourth does not exist.
void TSoakDriver::makeSources()
{
    const QString a = m_dir + QStringLiteral("/src/a");
    const QString b = m_dir + QStringLiteral("/src/b");
    for (int d = 0; d < 5; ++d) {
        const QString folder = a + QStringLiteral("/d%1").arg(d);
        // Creates the whole chain of folders, since writeFile does not create the folder it writes
        // to.
        QDir().mkpath(folder + QStringLiteral("/deep/deeper"));
        for (int f = 0; f < 30; ++f)
            writeFile(folder + QStringLiteral("/f%1.txt").arg(f), m_random.bounded(2000));
        writeFile(folder + QStringLiteral("/deep/song.mp3"), 300);
        writeFile(folder + QStringLiteral("/deep/deeper/c.flac"), 40);
    }
    writeZip(a + QStringLiteral("/pack.zip"), { { "in/one.txt", "one", 1700000000 }, { "two.txt", "two", 1700000000 } });
    QDir().mkpath(b);
    for (int f = 0; f < 50; ++f)
        writeFile(b + QStringLiteral("/g%1.dat").arg(f), m_random.bounded(5000));
    // The positions matter: makeLibraries scans 0, 1 and 2, and changeSources draws from the first
    // three so that the missing folder stays missing. The third lies inside the first, so a change
    // there shows in both.
    m_sources = { a, b, a + QStringLiteral("/d1"), m_dir + QStringLiteral("/src/missing") };
}

// lib1.kxc holds volumes of both trees, lib2.kxc one subfolder; lib.txt is lib1 as export text.
void TSoakDriver::makeLibraries()
{
    TSession& g = *GlobalData;
    // Loaded before the first scan, because each TVolumeScan below is given these handlers.
    g.Handlers.LoadDefaultHandlers();
    const auto add = [this](const QString& Folder, const QString& Title) {
        TVolumeScan scan(*GlobalData->Library, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
        TAddVolumeRequest request;
        request.Folder = Folder;
        request.Title = Title;
        AddVolume(scan, request);
    };
    add(m_sources[0], QStringLiteral("A"));
    add(m_sources[1], QStringLiteral("B"));
    SaveLibraryAs(*g.Library, m_dir + QStringLiteral("/lib1.kxc"), *GlobalData);
    TExportOptions options;
    for (const QString& name : ExportFieldNames())
        options.Fields.push_back({ name, true });
    TTextExport text(options, m_dir + QStringLiteral("/lib.txt"), *GlobalData);
    // Exports each top node of the volume tree, which at this point are A and B. It has to happen
    // before the library is cleared.
    for (int i = 0; i < g.VolumeTree.TopCount(); ++i)
        text.ExportNode(g.VolumeTree.Child(nullptr, i));
    text.Commit();
    // Without this, lib2.kxc would hold A and B beside D.
    m_window.ClearLibrary(false);
    add(m_sources[2], QStringLiteral("D"));
    SaveLibraryAs(*g.Library, m_dir + QStringLiteral("/lib2.kxc"), *GlobalData);
    // The run starts with an empty library; the saved files come back only through a command that
    // opens or imports them.
    m_window.ClearLibrary(false);
}

// Blocks until the budget is used up and the window has come to rest. Minutes above 0 takes the
// place of Steps as the limit.
void TSoakDriver::Run(qint64 Steps, double Minutes)
{
    m_stepBudget = Steps;
    m_minutes = Minutes;
    m_stopping = false;
    m_clock.start();
    QEventLoop loop;
    // Receiver of the timers: a call still queued when Run returns is dropped along with it, and
    // so cannot touch the locals captured by reference.
    QObject context;
    // Each tick queues the next before it runs, so a tick whose command runs an action or a
    // modal dialog has the next one delivered by that action's own event processing.
    std::function<void()> next;
    next = [&] {
        QTimer::singleShot(0, &context, [&] {
            // Ends only from the outermost level: no tick is on the stack, no action runs and no
            // modal dialog is open. Quitting earlier would leave a command unfinished beneath the
            // loop.
            if (m_stopping && m_depth == 0 && GlobalData->Stopped && !QApplication::activeModalWidget()) {
                loop.quit();
                return;
            }
            next();
            tick();
        });
    };
    next();
    loop.exec();
}

bool TSoakDriver::budgetLeft() const
{
    // Half a minute, for example, gives 30000 ms on the clock started by Run. Without minutes, the
    // steps are counted, those of nested ticks included.
    if (m_minutes > 0)
        return m_clock.elapsed() < qint64(m_minutes * 60000.0);
    return m_counts.Steps < m_stepBudget;
}

void TSoakDriver::tick()
{
    // The depth is above 1 when this tick was delivered by the event processing of a command that
    // an earlier tick started. step uses it to stop nesting further commands, and Run to see that
    // none is left.
    ++m_depth;
    // Once set, this stays set for the rest of the run, so nested ticks also turn from using the
    // window to closing it down.
    if (!m_stopping && !budgetLeft())
        m_stopping = true;
    if (m_stopping)
        finishTick();
    else
        step();
    --m_depth;
}

// After the last step: close what is open and stop what runs, until every command is back.
void TSoakDriver::finishTick()
{
    // Handles one dialog per tick. Its command can then return, and the next tick sees what is
    // left, such as a second dialog below the first.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    if (QWidget* search = searchWindow()) {
        // A search has its own Stop button, pressed here only while it is enabled.
        if (auto* stop = search->findChild<QAbstractButton*>(QStringLiteral("tbStop")); stop && stop->isEnabled())
            stop->click();
    }
    if (!GlobalData->Stopped)
        GlobalData->RequestStop();
}

void TSoakDriver::step()
{
    ++m_counts.Steps;
    if (m_depth > 1)
        ++m_counts.Nested;
    // Checked before anything else is done, so the lists are seen as the last command left them,
    // or as a running one has them in the middle of its work.
    checkList();
    // A modal dialog blocks the windows behind it, so as for a user, it is the one thing this step
    // deals with.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            answerDialog(dialog);
        else
            modal->close();
        return;
    }
    // With no dialog open, the remembered pointer is dropped. A later dialog may be created at the
    // same address and would otherwise be taken for one already answered.
    m_lastDialog = nullptr;
    // Out of 100 draws, 35 trigger a command, 15 select a tree node, 5 a collection node, 10 list
    // rows, 20 paint, 9 use the search window and 6 change files. Too deep for commands, their
    // draws fall through to a later branch: at depth 5, a draw of 10 selects a tree node and one
    // of 90 changes files.
    const int r = int(m_random.bounded(100));
    const bool mayCommand = m_depth <= kMaxCommandDepth;
    if (r < 35 && mayCommand)
        triggerCommand();
    else if (r < 50)
        selectNode();
    else if (r < 55)
        selectColNode();
    else if (r < 65)
        selectRows();
    else if (r < 85)
        paintSomething();
    else if (r < 94 && mayCommand)
        clickSearchWindow();
    else
        changeSources();
}

void TSoakDriver::answerDialog(QDialog* Dialog)
{
    ++m_counts.Dialogs;
    // An answer that did not close the dialog (a refused folder, an error shown) is not
    // given twice.
    if (Dialog == m_lastDialog) {
        // m_lastDialog is left as it is, so a dialog that survives even this is rejected again on
        // the next tick.
        Dialog->reject();
        return;
    }
    m_lastDialog = Dialog;
    const QString kind = QString::fromLatin1(Dialog->metaObject()->className());
    const auto button = [Dialog](const char* Name) {
        return Dialog->findChild<QAbstractButton*>(QString::fromLatin1(Name));
    };
    const auto line = [Dialog](const char* Name) { return Dialog->findChild<QLineEdit*>(QString::fromLatin1(Name)); };
    // Four dialogs in five are filled in and accepted, if a branch below knows them; the rest are
    // rejected.
    const bool accept = m_random.bounded(100) < 80;
    if (accept && kind == QLatin1String("TfrmNewVolume") && line("edFolder") && button("OKBtn")) {
        line("edFolder")->clear();
        // Typed key by key, because QLineEdit emits textEdited for typing but not for setText.
        QTest::keyClicks(line("edFolder"), pick(m_sources));
        // With just 20 possible titles, repeated ones come up in a longer run.
        if (QLineEdit* title = line("edTitle"))
            title->setText(QStringLiteral("V%1").arg(m_random.bounded(20)));
        button("OKBtn")->click();
    } else if (accept && kind == QLatin1String("TfrmUpdate") && line("edFolder") && button("OKBtn")) {
        // click, unlike setChecked, also emits clicked, so code attached to that signal runs as it
        // would for a user. A box already checked is left alone, as a click would clear it.
        if (auto* real = Dialog->findChild<QCheckBox*>(QStringLiteral("cbReal")); real && !real->isChecked())
            real->click();
        line("edFolder")->setText(pick(m_sources));
        if (auto* del = Dialog->findChild<QCheckBox*>(QStringLiteral("cbDel")))
            del->setChecked(m_random.bounded(100) < 70);
        button("OKBtn")->click();
    } else if (accept && line("edfile") && button("btnOK")) {
        // The import dialog reads the export text made by makeLibraries. Others with this field
        // are given out.txt, so they do not replace that text.
        line("edfile")->setText(m_dir + (kind == QLatin1String("TfrmImport") ? QStringLiteral("/lib.txt") : QStringLiteral("/out.txt")));
        // The click may keep running until the command behind it is finished, with further ticks
        // inside it.
        button("btnOK")->click();
    } else if (accept && m_random.bounded(100) < 40) {
        // For dialogs not handled above, 80 % of 40 %, so about 32 %, get this far. The first
        // enabled button with one of these names is clicked; if there is none, the dialog is
        // rejected.
        for (const char* name : { "OKBtn", "btnOK", "OKButton", "btnOk" }) {
            if (QAbstractButton* ok = button(name); ok && ok->isEnabled()) {
                ok->click();
                // The dialog may be gone after the click, so it is not touched again.
                return;
            }
        }
        Dialog->reject();
    } else {
        Dialog->reject();
    }
}

void TSoakDriver::triggerCommand()
{
    QList<QAction*> enabled;
    // Leaves out actions without an object name, which kNeverTriggered could not exclude, and
    // those that merely open a submenu.
    for (QAction* a : m_window.findChildren<QAction*>()) {
        if (!a->objectName().isEmpty() && !a->menu() && reachable(a) && !kNeverTriggered.contains(a->objectName()))
            enabled << a;
    }
    if (enabled.isEmpty())
        return;
    // Commands such as Delete act on the view that has the focus.
    QWidget* focus[] = { m_window.tvNodes, m_window.tvCol, m_window.lv };
    focus[m_random.bounded(3)]->setFocus();
    QAction* action = enabled[qsizetype(m_random.bounded(int(enabled.size())))];
    ++m_counts.Commands;
    // This may run a whole scan or a modal dialog, with nested ticks in between, before it
    // returns. Nothing read earlier in this method is used after it.
    action->trigger();
}

QWidget* TSoakDriver::searchWindow() const
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A search window that is hidden counts as closed, so its callers get null for it as if it
        // did not exist.
        if (w->objectName() == QLatin1String("frmSearch") && w->isVisible())
            return w;
    }
    return nullptr;
}

void TSoakDriver::clickSearchWindow()
{
    QWidget* search = searchWindow();
    if (!search) {
        // No search window yet: this step tries to open one, and later steps use it.
        if (QAction* find = m_window.Action(QStringLiteral("tbFind")); find && find->isEnabled()) {
            ++m_counts.Commands;
            find->trigger();
        }
        return;
    }
    const int r = int(m_random.bounded(100));
    if (r < 30) {
        // A result row selected, as a click before a command would.
        const QList<QAbstractItemView*> lists = search->findChildren<QAbstractItemView*>();
        if (lists.isEmpty())
            return;
        QAbstractItemView* view = lists[qsizetype(m_random.bounded(int(lists.size())))];
        // A view without a model counts as having no rows, so it is left alone just like an empty
        // list.
        if (const int rows = view->model() ? view->model()->rowCount() : 0) {
            ++m_counts.Selections;
            view->setCurrentIndex(view->model()->index(int(m_random.bounded(rows)), 0));
        }
        return;
    }
    // Of 100 draws, the 30 below 30 were used for selecting; 40 go to tbFind and 10 each to
    // tbStop, tbNew and tbDuplicates. A draw of 75 gives tbStop. Buttons that are missing or
    // disabled are passed over.
    const char* name = r < 70 ? "tbFind" : (r < 80 ? "tbStop" : (r < 90 ? "tbNew" : "tbDuplicates"));
    if (auto* b = search->findChild<QAbstractButton*>(QString::fromLatin1(name)); b && b->isEnabled()) {
        ++m_counts.Commands;
        b->click();
    }
}

void TSoakDriver::selectNode()
{
    QList<QModelIndex> nodes;
    // Collected afresh on each call, since a plain QModelIndex is no longer valid once the model
    // has changed.
    collectIndexes(m_window.TreeModel(), QModelIndex(), nodes);
    if (nodes.isEmpty())
        return;
    ++m_counts.Selections;
    const QModelIndex i = nodes[qsizetype(m_random.bounded(int(nodes.size())))];
    // One selection in five also expands the node.
    if (m_random.bounded(100) < 20)
        m_window.tvNodes->expand(i);
    m_window.tvNodes->setCurrentIndex(i);
}

void TSoakDriver::selectColNode()
{
    QList<QModelIndex> nodes;
    collectIndexes(m_window.ColModel(), QModelIndex(), nodes);
    if (nodes.isEmpty())
        return;
    ++m_counts.Selections;
    m_window.tvCol->setCurrentIndex(nodes[qsizetype(m_random.bounded(int(nodes.size())))]);
}

void TSoakDriver::selectRows()
{
    TFileListModel* list = m_window.ListModel();
    const int rows = list->rowCount();
    if (rows == 0)
        return;
    ++m_counts.Selections;
    // Seven times in ten the new row replaces the selection; otherwise it is added, so commands
    // also meet several selected rows.
    const auto flags = m_random.bounded(100) < 70 ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select;
    m_window.lv->selectionModel()->setCurrentIndex(
        list->index(int(m_random.bounded(rows)), 0), flags | QItemSelectionModel::Rows);
}

void TSoakDriver::paintSomething()
{
    QList<QWidget*> widgets = { &m_window, m_window.lv, m_window.tvNodes, m_window.tvCol };
    if (QWidget* search = searchWindow())
        widgets << search;
    QWidget* w = widgets[qsizetype(m_random.bounded(int(widgets.size())))];
    ++m_counts.Paints;
    // grab renders the widget at once instead of waiting for a paint event, so the models are read
    // right now, even in the middle of a running action. A hidden widget is skipped but still
    // counted.
    if (w->isVisible())
        w->grab();
}

// Files come and go, so updates find entries to delete and new ones to add.
void TSoakDriver::changeSources()
{
    const QString folder = m_sources[qsizetype(m_random.bounded(3))];
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    ++m_counts.SourceChanges;
    // Deletes or creates with equal chance. A folder that has run out of files always gets a new
    // one, so the sources do not stay empty.
    if (!files.isEmpty() && m_random.bounded(100) < 50) {
        QFile::remove(files[qsizetype(m_random.bounded(int(files.size())))]);
        return;
    }
    const QString sub = folder + QStringLiteral("/n%1").arg(m_random.bounded(10));
    QDir().mkpath(sub);
    // There are 10 folders and 100 names, so a name can come up again; the file is then
    // overwritten, usually with another size.
    writeFile(sub + QStringLiteral("/new%1.txt").arg(m_random.bounded(100)), m_random.bounded(3000));
}

// Every row of the file list and of the search result lists must be an entry that is still in
// the library: a row that outlived its entry would be painted from freed memory. Pointers are
// only compared, never followed.
void TSoakDriver::checkList()
{
    // Both sets are built from the trees on each call. They hold what is alive at this moment, and
    // a pointer found in neither belongs to something already removed.
    std::unordered_set<const TLibFolderItem*> live;
    std::unordered_set<const TLibNode*> nodes;
    for (const TLibTree* tree : { &GlobalData->VolumeTree, &GlobalData->CollectionTree }) {
        for (const TLibNode* n : tree->Items()) {
            nodes.insert(n);
            // A node may have no folder of its own; it still counts as a live node.
            if (const TLibFolder* f = n->Folder()) {
                for (int i = 0; i < f->Count(); ++i)
                    live.insert(f->Items(i));
            }
        }
    }
    const TFileListModel* list = m_window.ListModel();
    // A list that shows no folder at all is allowed.
    if (list->FolderNode() && !nodes.count(list->FolderNode()))
        m_counts.Findings << QStringLiteral("file list shows a folder whose node is gone");
    for (int r = 0; r < list->rowCount(); ++r) {
        if (!live.count(list->Entry(r))) {
            m_counts.Findings << QStringLiteral("file list row %1 outlived its entry").arg(r);
            // One finding per list is enough for a check, as rows of one removed folder tend to go
            // stale together.
            break;
        }
    }
    QWidget* search = searchWindow();
    if (!search)
        return;
    for (const QAbstractItemView* view : search->findChildren<QAbstractItemView*>()) {
        if (const auto* results = qobject_cast<const TSearchResultModel*>(view->model())) {
            for (int r = 0; r < results->rowCount(); ++r) {
                const TSearchRow* row = results->Row(r);
            // A missing row is reported like a stale one. Row reads the model's own record, and
            // the entry pointer in it is just looked up.
            if (!row || !live.count(row->Entry)) {
                    m_counts.Findings << QStringLiteral("search result row %1 outlived its entry").arg(r);
                    break;
                }
            }
        } else if (const auto* col = qobject_cast<const TSearchColModel*>(view->model())) {
            // Rows of this model stand for collection nodes, so they are compared with the nodes
            // and not with the entries.
            for (int r = 0; r < col->rowCount(); ++r) {
                if (!nodes.count(col->Node(r))) {
                    m_counts.Findings << QStringLiteral("collections result row %1 outlived its node").arg(r);
                    break;
                }
            }
        }
    }
}

QString TSoakDriver::pick(const QStringList& List)
{
    // List must not be empty, as there would be no valid position to draw.
    return List[qsizetype(m_random.bounded(int(List.size())))];
}
