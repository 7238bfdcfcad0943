// kx_frmMain_Layout.cpp: the client area, the view switches, the tabs and the stored layout
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_FirstStartSize.h"
#include "gui/main/kx_gui_PanelBar.h"
#include "gui/settings/kx_gui_FormPosition.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kPosKey = SettingsRoot + QStringLiteral("Pos\\frmMain");
// This is the lower limit for both tree panels, and for a stored collection width when it is
// applied again.
constexpr int kMinPanelWidth = 100;

QWidget* namedPanel(const char* Name, QWidget* Parent)
{
    auto* w = new QWidget(Parent);
    w->setObjectName(QString::fromLatin1(Name));
    return w;
}

QSplitter* namedSplitter(const char* Name, Qt::Orientation Orientation, QWidget* Parent)
{
    auto* s = new QSplitter(Orientation, Parent);
    s->setObjectName(QString::fromLatin1(Name));
    // Dragging a handle cannot squeeze a pane to nothing. Panes disappear through setVisible
    // instead, which keeps the menu switches and the screen in step.
    s->setChildrenCollapsible(false);
    return s;
}

QVBoxLayout* column(QWidget* W)
{
    // Constructing the layout with W installs it on W at once. A widget can have one layout, so
    // call this once per widget.
    auto* l = new QVBoxLayout(W);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

QTreeView* makeTree(const char* Name, QWidget* Parent)
{
    auto* t = new QTreeView(Parent);
    t->setObjectName(QString::fromLatin1(Name));
    t->setHeaderHidden(true);
    // The view can measure one row and use that height for the rest, which matters for long trees.
    // It holds as long as no row needs a different height.
    t->setUniformRowHeights(true);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::EditKeyPressed);
    t->setDragEnabled(true);
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    // A view does not take ownership of its delegate, so the tree is made its parent and deletes
    // it.
    t->setItemDelegate(new TNodeIconDelegate(t));
    return t;
}

// Gives the first widget of a two-part splitter the size Size, the second the rest.
void setFirstSize(QSplitter* S, int Size)
{
    // The total of both parts is kept. With sizes 320 and 680, a Size of 400 gives 400 and 600. A
    // Size of 1200 asks for 1200 and 1, and Qt scales that pair to the room there is. Zero or a
    // negative Size means nothing was stored and changes nothing.
    const QList<int> sizes = S->sizes();
    if (sizes.size() < 2 || Size <= 0)
        return;
    const int total = sizes[0] + sizes[1];
    S->setSizes({ Size, std::max(total - Size, 1) });
}

void setSecondSize(QSplitter* S, int Size)
{
    // The mirror of setFirstSize: with sizes 500 and 120, a Size of 200 gives 420 and 200.
    const QList<int> sizes = S->sizes();
    if (sizes.size() < 2 || Size <= 0)
        return;
    const int total = sizes[0] + sizes[1];
    S->setSizes({ std::max(total - Size, 1), Size });
}

} // namespace

// Builds the widgets from the outside in and attaches the models last. The nesting is spltMsgs,
// then SpltCol, then Splitter1, then Spt. LoadPositions and ApplyTab work on these splitters and
// panels, so this has to run before them.
void TfrmMain::createClient()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("panClient"));
    QVBoxLayout* centralLayout = column(central);
    setCentralWidget(central);

    spltMsgs = namedSplitter("spltMsgs", Qt::Vertical, central);
    centralLayout->addWidget(spltMsgs, 1);

    // A widget created with a splitter as its parent becomes the next pane of that splitter. The
    // order of creation therefore fixes the pane indexes that setStretchFactor and setSizes use
    // below.
    MainPanel = namedPanel("MainPanel", spltMsgs);
    QVBoxLayout* mainLayout = column(MainPanel);
    SpltCol = namedSplitter("SpltCol", Qt::Horizontal, MainPanel);
    mainLayout->addWidget(SpltCol);

    // Left: tabs over the two trees, the information panel below.
    panTree = namedPanel("panTree", SpltCol);
    QVBoxLayout* treeLayout = column(panTree);
    tab = new QTabBar(panTree);
    tab->setObjectName(QStringLiteral("tab"));
    // ApplyTab tests the tab index, so the order matters: 0 is the collection tree, 1 the volume
    // tree, 2 both.
    tab->addTab(QStringLiteral("&Collection"));
    tab->addTab(QStringLiteral("&Volume"));
    tab->addTab(QStringLiteral("&Mixed"));
    tab->setExpanding(false);
    treeLayout->addWidget(tab);
    Splitter1 = namedSplitter("Splitter1", Qt::Vertical, panTree);
    treeLayout->addWidget(Splitter1, 1);
    Spt = namedSplitter("Spt", Qt::Horizontal, Splitter1);

    panCol = namedPanel("panCol", Spt);
    panCol->setMinimumWidth(kMinPanelWidth);
    QVBoxLayout* colLayout = column(panCol);
    sb_colH = new TPanelBar(QStringLiteral("sb_colH"), { 0 }, panCol);
    tvCol = makeTree("tvCol", panCol);
    // Integer division makes this 17 pixels.
    tvCol->setIndentation(35 / 2);
    // This tree also takes drops, while makeTree by itself turns on dragging only.
    tvCol->setDragDropMode(QAbstractItemView::DragDrop);
    sb_colL = new TPanelBar(QStringLiteral("sb_colL"), { 110, 0 }, panCol);
    colLayout->addWidget(sb_colH);
    colLayout->addWidget(tvCol, 1);
    colLayout->addWidget(sb_colL);

    panTV = namedPanel("panTV", Spt);
    panTV->setMinimumWidth(kMinPanelWidth);
    QVBoxLayout* tvLayout = column(panTV);
    sb_loc = new TPanelBar(QStringLiteral("sb_loc"), { 0 }, panTV);
    tvNodes = makeTree("tvNodes", panTV);
    sb_tree = new TPanelBar(QStringLiteral("sb_tree"), { 110, 0 }, panTV);
    tvLayout->addWidget(sb_loc);
    tvLayout->addWidget(tvNodes, 1);
    tvLayout->addWidget(sb_tree);
    Spt->setStretchFactor(1, 1);
    Spt->setSizes({ 160, 160 }); // Mixed view without a stored width: both trees half each

    panInfo = namedPanel("panInfo", Splitter1);
    QVBoxLayout* infoLayout = column(panInfo);
    pcInfo = new QTabWidget(panInfo);
    pcInfo->setObjectName(QStringLiteral("pcInfo"));
    infoLayout->addWidget(pcInfo);
    // Created without a parent: addTab hands the page to pcInfo, which then owns it. The same goes
    // for infovle.
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tsGeneral"));
    QVBoxLayout* generalLayout = column(general);
    generalLayout->setContentsMargins(4, 4, 4, 4);
    generalLayout->setSpacing(2);
    infolblLoc = new QLabel(general);
    infolblLoc->setObjectName(QStringLiteral("infolblLoc"));
    infolblCat = new QLabel(general);
    infolblCat->setObjectName(QStringLiteral("infolblCat"));
    infomemo = new QTextEdit(general);
    infomemo->setObjectName(QStringLiteral("infomemo"));
    infomemo->setReadOnly(true);
    generalLayout->addWidget(infolblLoc);
    generalLayout->addWidget(infolblCat);
    generalLayout->addWidget(infomemo, 1);
    pcInfo->addTab(general, QStringLiteral("&General"));
    infovle = new QTableWidget(0, 2);
    infovle->setObjectName(QStringLiteral("infovle"));
    infovle->setHorizontalHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Value") });
    infovle->horizontalHeader()->setStretchLastSection(true);
    infovle->verticalHeader()->hide();
    infovle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pcInfo->addTab(infovle, QStringLiteral("&Tags"));
    // When the window grows, the trees get the extra height and the information panel keeps its
    // own.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({ 400, 160 });

    // Right: path bar, file list, status bar.
    panLV = namedPanel("panLV", SpltCol);
    QVBoxLayout* lvLayout = column(panLV);
    sb_fp = new TPanelBar(QStringLiteral("sb_fp"), { 0 }, panLV);
    // The list and the icon view share one place, and the stack shows one of them at a time.
    lvStack = new QStackedWidget(panLV);
    lvStack->setObjectName(QStringLiteral("lvStack"));
    lv = new QTreeView(lvStack);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setRootIsDecorated(false);
    lv->setItemsExpandable(false);
    lv->setUniformRowHeights(true);
    lv->setAllColumnsShowFocus(true);
    lv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->setDragEnabled(true);
    lv->setContextMenuPolicy(Qt::CustomContextMenu);
    lv->header()->setSectionsClickable(true);
    lv->header()->setSortIndicatorShown(false);
    // The last column keeps its own width instead of filling the view, so the width that
    // SavePositions stores is the column's own.
    lv->header()->setStretchLastSection(false);
    lvIcons = new QListView(lvStack);
    lvIcons->setObjectName(QStringLiteral("lvIcons"));
    lvIcons->setUniformItemSizes(true);
    lvIcons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvIcons->setDragEnabled(true);
    lvIcons->setContextMenuPolicy(Qt::CustomContextMenu);
    lvIcons->setResizeMode(QListView::Adjust);
    lvStack->addWidget(lv);
    lvStack->addWidget(lvIcons);
    sb = new TPanelBar(QStringLiteral("sb"), { 140, 0 }, panLV);
    lvLayout->addWidget(sb_fp);
    lvLayout->addWidget(lvStack, 1);
    lvLayout->addWidget(sb);
    SpltCol->setStretchFactor(1, 1);
    SpltCol->setSizes({ 320, 680 });

    // Messages pane below the client panel.
    panMessages = namedPanel("panMessages", spltMsgs);
    QVBoxLayout* msgLayout = column(panMessages);
    msgs = new QPlainTextEdit(panMessages);
    msgs->setObjectName(QStringLiteral("msgs"));
    msgs->setReadOnly(true);
    msgs->setLineWrapMode(QPlainTextEdit::NoWrap);
    msgLayout->addWidget(msgs);
    spltMsgs->setStretchFactor(0, 1);
    spltMsgs->setSizes({ 500, 120 });

    // Progress panel and main status bar at the bottom.
    infoPan = namedPanel("infoPan", central);
    auto* progressLayout = new QHBoxLayout(infoPan);
    progressLayout->setContentsMargins(4, 2, 4, 2);
    lblPB = new QLabel(QStringLiteral(" "), infoPan);
    lblPB->setObjectName(QStringLiteral("lblPB"));
    pb = new QProgressBar(infoPan);
    pb->setObjectName(QStringLiteral("pb"));
    // An empty range makes the bar show a busy indicator rather than a percentage.
    pb->setRange(0, 0);
    pb->setTextVisible(false);
    progressLayout->addWidget(lblPB);
    progressLayout->addWidget(pb, 1);
    infoPan->hide();
    centralLayout->addWidget(infoPan);
    sb_main = new TPanelBar(QStringLiteral("sb_main"), { 300, 0 }, central);
    sb_main->SetElidePaths(true);
    centralLayout->addWidget(sb_main);
    createUnseenErrorsButton();

    // The models get pointers to the session's trees and to image lists, not copies, so these must
    // outlive the models.
    m_treeModel = new TLibTreeModel(&Session.VolumeTree, &lv_Standard, &TfrmMain::VolumeNodeImage, this);
    m_colModel = new TLibTreeModel(&Session.CollectionTree, &lv_StandardCol, &TfrmMain::CollectionNodeImage, this);
    m_listModel = new TFileListModel(&Session.VolumeTree, &fImages, &Session, this);
    tvNodes->setModel(m_treeModel);
    tvCol->setModel(m_colModel);
    lv->setModel(m_listModel);
    lvIcons->setModel(m_listModel);
    // Selecting in one view selects in the other. This has to follow both setModel calls: setModel
    // gives a view a new selection model, and a shared one must belong to the same model as the
    // view.
    lvIcons->setSelectionModel(lv->selectionModel());
    // The column widths that have no stored value yet.
    for (int i = 0; i < flcCount; ++i)
        lv->setColumnWidth(i, DefaultColumnWidth(i));
    connectColumnMenu();
    createEmptyLibraryView();
}

// The checked states of the actions decide everything here, so the method can be called again at
// any time to bring the window in line with them.
void TfrmMain::ApplyView()
{
    tb->setVisible(Action(QStringLiteral("miViewToolbar"))->isChecked());
    sb_main->setVisible(Action(QStringLiteral("miViewStatusbar"))->isChecked());
    panInfo->setVisible(Action(QStringLiteral("miInfobar"))->isChecked());
    // The splitter bar of the messages pane shows and hides with the pane.
    panMessages->setVisible(Action(QStringLiteral("miViewMessages"))->isChecked());
    // Once the messages pane is shown, errors reported there no longer count as unseen.
    if (Action(QStringLiteral("miViewMessages"))->isChecked())
        forgetUnseenErrors();
    // Stop is the opposite of the idle menus below: it is enabled while an action runs, and they
    // are disabled.
    Action(QStringLiteral("tbStop"))->setEnabled(!Session.Stopped);
    // A menu without items stays disabled even when the session is idle.
    for (const QString& name : IdleOnlyMenus())
        Action(name)->setEnabled(MenuItemCount(name) > 0 && Session.Stopped);
}

void TfrmMain::miViewToolbarClick()
{
    ApplyView();
}

void TfrmMain::miInfobarClick()
{
    ApplyView();
}

void TfrmMain::tabChange()
{
    ApplyTab();
}

// The widths are taken before any panel is shown or hidden, since they describe the view being
// left.
void TfrmMain::ApplyTab()
{
    TSession& g = Session;
    // Both panels must really be on screen in Mixed view. Before the window is shown isVisible is
    // false, so sizes that were never laid out do not replace the stored ones.
    if (g.LastTab == 2 && panCol->isVisible() && panTV->isVisible()) {
        g.TreeWidth = panTV->width();
        g.CollectionWidth = panCol->width();
    }
    const int t = tab->currentIndex();
    // Tab 1, for example, hides panCol and shows panTV, and tab 2 shows both.
    panCol->setVisible(t == 0 || t == 2);
    panTV->setVisible(t == 1 || t == 2);
    // A remembered width of 60 is raised to 100, and the volume tree gets what is left. Zero means
    // no width is known, and the splitter keeps its present sizes.
    if (t == 2 && g.CollectionWidth > 0)
        setFirstSize(Spt, std::max(g.CollectionWidth, kMinPanelWidth));
    // Set last, because the next call reads it to learn which view is being left.
    g.LastTab = t;
}

void TfrmMain::resizeEvent(QResizeEvent* Event)
{
    QMainWindow::resizeEvent(Event);
    // A resize can arrive before createClient has made the tab bar.
    if (tab)
        ApplyTab();
}

void TfrmMain::LoadPositions()
{
    TSession& g = Session;
    if (g.FirstRun) {
        if (const QScreen* s = screen()) {
            // The size comes first because move uses the new rect. For an available area of 1920
            // by 1040 at the origin and a window of 1000 by 700, the centres are (959, 519) and
            // (499, 349), which puts the window at (460, 170).
            resize(FirstStartSize(s->availableGeometry().size()));
            move(s->availableGeometry().center() - rect().center());
        }
    }
    g.TreeWidth = ReadRegValue(kPosKey, QStringLiteral("TV"), g.TreeWidth);
    g.CollectionWidth = ReadRegValue(kPosKey, QStringLiteral("Collection"), g.CollectionWidth);
    // No tab counts as the previous one, so ApplyTab does not overwrite the widths just read with
    // those of panels not yet arranged.
    g.LastTab = -1;
    if (g.CollectionWidth > 0)
        setFirstSize(Spt, std::max(g.CollectionWidth, kMinPanelWidth));
    // The panels sit in splitters: their stored rectangles give the splitters' sizes.
    if (const auto p = ReadWindowPlacement(kPosKey + QStringLiteral("\\TAB")))
        setFirstSize(SpltCol, p->Normal.width());
    if (const auto p = ReadWindowPlacement(kPosKey + QStringLiteral("\\Msg")))
        setSecondSize(spltMsgs, p->Normal.height());
    if (const auto p = ReadWindowPlacement(kPosKey + QStringLiteral("\\Info")))
        setSecondSize(Splitter1, p->Normal.height());
    // The tag columns must exist before the loop below, which runs over the model's column count,
    // and before the sort column is clamped to that count. Setting them later would also replace
    // the widths restored here.
    LoadListColumns();
    for (int i = 0; i < m_listModel->columnCount(); ++i) {
        const QString key = kPosKey + QStringLiteral("\\LV\\") + QString::number(i);
        // The present width is the default, so a column without a stored value is left alone. A
        // stored negative width becomes 0.
        lv->setColumnWidth(i, std::max(ReadRegValue(key, QStringLiteral("Width"), lv->columnWidth(i)), 0));
    }
    LoadRecentList();
    const int sortColumn
        = ReadRegValue(SettingsRoot + QStringLiteral("frmMain"), QStringLiteral("LVSortIndex"), int(g.SortColumn));
    // The stored index may point at a tag column that is no longer there. With seven columns, a
    // stored 9 becomes 6 and a stored -1 becomes 0.
    g.SortColumn = quint8(std::clamp(sortColumn, 0, m_listModel->columnCount() - 1));
    g.SortDirections[g.SortColumn] = 2;
    SortList(g.SortColumn, false);
    setArrangeChecks(g.SortColumn);
    ApplyTab();
}

void TfrmMain::SavePositions()
{
    TSession& g = Session;
    // Lives until the method returns, so all the writes below happen within its lifetime.
    TKeyStoreBatch batch;
    // The user may have dragged the splitter since the last ApplyTab, so the widths are read again
    // here. In a single-tree view, the values kept when Mixed view was left are written instead.
    if (g.LastTab == 2 && panCol->isVisible() && panTV->isVisible()) {
        g.TreeWidth = panTV->width();
        g.CollectionWidth = panCol->width();
    }
    WriteRegValue(kPosKey, QStringLiteral("TV"), int(g.TreeWidth));
    WriteRegValue(kPosKey, QStringLiteral("Collection"), int(g.CollectionWidth));
    // LoadPositions reads the width of this rectangle, and the heights of the Msg and Info ones,
    // to set the splitters again.
    SaveWindowPlacement(panTree, kPosKey + QStringLiteral("\\TAB"));
    SaveWindowPlacement(panLV, kPosKey + QStringLiteral("\\LV"));
    SaveWindowPlacement(panMessages, kPosKey + QStringLiteral("\\Msg"));
    SaveWindowPlacement(panInfo, kPosKey + QStringLiteral("\\Info"));
    // With automatic resizing on, the widths stored earlier are left untouched.
    if (!Action(QStringLiteral("miAutoResizeColumns"))->isChecked()) {
        for (int i = 0; i < m_listModel->columnCount(); ++i) {
            // A hidden column reports a width of 0. Skipping it keeps its last stored width for
            // when it is shown again.
            if (lv->columnWidth(i) > 0)
                WriteRegValue(kPosKey + QStringLiteral("\\LV\\") + QString::number(i), QStringLiteral("Width"),
                    lv->columnWidth(i));
        }
    }
    SaveListColumns();
    SaveRecentList();
    WriteRegValue(SettingsRoot + QStringLiteral("frmMain"), QStringLiteral("LVSortIndex"), int(g.SortColumn));
}
