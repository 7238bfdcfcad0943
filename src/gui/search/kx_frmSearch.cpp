// kx_frmSearch.cpp: the search window: its controls, their states and the window layout
#include "gui/search/kx_frmSearch.h"
#include "app/kx_unit_Session.h"
#include "gui/search/kx_gui_ResultView.h"
#include "gui/search/kx_gui_SearchHost.h"
#include "gui/settings/kx_gui_FormPosition.h"
#include "platform/kx_unit_Registry.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

// Gathers search criteria on tabbed pages, hands the work to m_search and shows its results in
// three lists. The window is also the progress receiver of the search: ProcessEvents extends the
// lists and runs pending events, so keys, buttons and a close request arrive while a search is
// under way. For that reason setSearching disables conflicting buttons, and stopping means setting
// m_session.Stopped and letting the search unwind. Option check boxes hold the state that the tool
// buttons mirror. Showing the window restores its layout from the key store, hiding stores it.
const QString kPosKey = SettingsRoot + QStringLiteral("Pos\\frmSearch");

// Hands the widget back, so one expression can create it, name it, assign it to a member and add
// it to a layout.
template <typename W> W* named(W* Widget, const char* Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

QLineEdit* lineEdit(const char* Name)
{
    return named(new QLineEdit, Name);
}

QComboBox* editableCombo(const char* Name)
{
    QComboBox* box = named(new QComboBox, Name);
    box->setEditable(true);
    // Pressing Return in the box must not add the typed criterion to the list, which mirrors a
    // list of the session.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QComboBox* pickList(const char* Name, const QStringList& Items)
{
    QComboBox* box = named(new QComboBox, Name);
    box->addItems(Items);
    return box;
}

QDateEdit* dateEdit(const char* Name)
{
    QDateEdit* edit = named(new QDateEdit(QDate::currentDate()), Name);
    edit->setCalendarPopup(true);
    return edit;
}

void fillCombo(QComboBox* Box, const TStringList& List)
{
    // Every show refills the lists, and clear empties the edit, so the criterion typed earlier is
    // saved here and put back at the end.
    const QString text = Box->currentText();
    Box->clear();
    Box->addItems(List.ToStringList());
    Box->setEditText(text);
}

TResultView* resultList(const char* Name, QAbstractItemModel* Model)
{
    TResultView* view = named(new TResultView, Name);
    view->setModel(Model);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Keeps a double click free for locating the entry instead of opening a cell editor.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Makes the view emit customContextMenuRequested, from which connectControls opens pmFind.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Header clicks are needed for slvColumnClick.
    view->header()->setSectionsClickable(true);
    view->header()->setSortIndicatorShown(false);
    return view;
}

} // namespace

// Members are initialized in the order of their declaration, so m_search has to be declared ahead
// of the three models that take its Results. The session's Library is dereferenced and must exist
// before the window is made.
TfrmSearch::TfrmSearch(TSession& Session, QWidget* Parent)
    : QWidget(Parent, Qt::Window)
    , m_session(Session)
    , m_search(*m_session.Library, m_session)
    , m_slvModel(new TSearchResultModel(m_search.Results, false, m_session, this))
    , m_dupModel(new TSearchResultModel(m_search.Results, true, m_session, this))
    , m_colModel(new TSearchColModel(m_search.Results, this))
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search"));
    // From here on the search calls back into this window for status texts and event handling.
    m_search.Progress = this;
    // The models work on the results of m_search, so the lists have to be renewed when these are
    // dropped.
    m_search.ResultsDropped = [this] { refreshLists(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolBar = named(new QToolBar, "tb");
    const auto button = [toolBar](const char* Name, const QString& Text, bool Checkable = false) {
        QToolButton* b = named(new QToolButton, Name);
        b->setText(Text);
        b->setCheckable(Checkable);
        toolBar->addWidget(b);
        return b;
    };
    tbFind = button("tbFind", QStringLiteral("Find"));
    tbNew = button("tbNew", QStringLiteral("New"));
    tbLoad = button("tbLoad", QStringLiteral("Load Search"));
    tbSave = button("tbSave", QStringLiteral("Save Search"));
    tbExport = button("tbExport", QStringLiteral("Export"));
    tbStop = button("tbStop", QStringLiteral("Stop"));
    toolBar->addSeparator();
    tbSelected = button("tbSelected", QStringLiteral("Selected Nodes Only"), true);
    tbDuplicates = button("tbDuplicates", QStringLiteral("Find Duplicates"), true);
    tbMatchCase = button("tbMatchCase", QStringLiteral("Match Case"), true);
    toolBar->addSeparator();
    tbHelp = button("tbHelp", QStringLiteral("Help"));
    // Kept because restoreLayout asks for the bar's full width when it sizes the window for the
    // first time.
    m_toolBar = toolBar;
    layout->addWidget(toolBar);

    buildPages();
    layout->addWidget(pcFind);
    buildResults();
    layout->addWidget(splitter, 1);

    sb = named(new QStatusBar, "sb");
    sb->setSizeGripEnabled(false);
    // PanelText addresses these labels by index, 0 to 4.
    for (int i = 0; i < 5; ++i) {
        m_sbPanels << new QLabel;
        sb->addWidget(m_sbPanels.last(), 1);
    }
    layout->addWidget(sb);
    sb_main = named(new QStatusBar, "sb_main");
    m_sbMainPanel = new QLabel;
    sb_main->addWidget(m_sbMainPanel, 1);
    layout->addWidget(sb_main);

    // Pages, lists and status bars must exist by now, as the calls from here on use their pointers
    // unchecked.
    connectControls();
    showDateNames();
    updateEnabledStates();
    syncMirrors();
    setSearching(false);
    resize(760, 560);
}

TfrmSearch::~TfrmSearch()
{
    // The lists read the results, which go before QWidget's destructor hides the children.
    delete splitter;
}

void TfrmSearch::buildPages()
{
    pcFind = named(new QTabWidget, "pcFind");
    // Adds a tab and returns its form layout, which makes the page the parent of every control
    // added to it. The order of the calls is the order of the tabs, and showEvent selects one by
    // the index tsGeneral.
    const auto page = [this](const char* Name, const QString& Caption) {
        QWidget* w = named(new QWidget, Name);
        pcFind->addTab(w, Caption);
        return new QFormLayout(w);
    };

    QFormLayout* general = page("tsGeneral", QStringLiteral("&General"));
    // The assignment inside the call stores the control in its member and passes it on to the row.
    general->addRow(QStringLiteral("File name:"), edSearch = lineEdit("edSearch"));
    general->addRow(QStringLiteral("Volume:"), edVol = lineEdit("edVol"));
    general->addRow(QStringLiteral("Type:"), edType = lineEdit("edType"));
    general->addRow(QStringLiteral("Category:"), cbCat = editableCombo("cbCat"));
    general->addRow(QStringLiteral("Comments:"), edCom = lineEdit("edCom"));
    general->addRow(QStringLiteral("Location:"), edLoc = editableCombo("edLoc"));

    QFormLayout* advanced = page("tsAdvanced", QStringLiteral("&Advanced"));
    cbDate1 = named(new QCheckBox(QStringLiteral("&Date:")), "cbDate1");
    advanced->addRow(cbDate1, edDate1 = dateEdit("edDate1"));
    cbDate2 = named(new QCheckBox(QStringLiteral("&Between:")), "cbDate2");
    advanced->addRow(cbDate2, edDate2 = dateEdit("edDate2"));
    cbSize = named(new QCheckBox(QStringLiteral("&Size:")), "cbSize");
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(cbSign = pickList("cbSign", { QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<") }));
    sizeRow->addWidget(edSize = named(new QSpinBox, "edSize"), 1);
    sizeRow->addWidget(cbK = pickList("cbK", { QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB") }));
    advanced->addRow(cbSize, sizeRow);

    QFormLayout* replace = page("tsReplace", QStringLiteral("&Replace"));
    cbrepcat = named(new QCheckBox(QStringLiteral("&Category Replace:")), "cbrepcat");
    replace->addRow(cbrepcat, edrepCat = editableCombo("edrepCat"));
    cbrepcom = named(new QCheckBox(QStringLiteral("Com&ments Replace:")), "cbrepcom");
    replace->addRow(cbrepcom, edrepCom = lineEdit("edrepCom"));

    QFormLayout* anywhere = page("tsAnywhere", QStringLiteral("Any&where"));
    anywhere->addRow(QStringLiteral("Look for:"), edAny = lineEdit("edAny"));

    QFormLayout* collections = page("ysCollections", QStringLiteral("&Collections"));
    collections->addRow(QStringLiteral("Caption:"), edcolCaption = lineEdit("edcolCaption"));
    collections->addRow(QStringLiteral("URL:"), edcolUrl = lineEdit("edcolUrl"));
    collections->addRow(QStringLiteral("Comments:"), edcolCom = lineEdit("edcolCom"));

    QFormLayout* options = page("tsOptions", QStringLiteral("&Options"));
    // Selected nodes, match case and duplicates also have a tool button; connectControls keeps the
    // pairs equal. Folders only has none.
    options->addRow(cbSel = named(new QCheckBox(QStringLiteral("&Selected Nodes Only")), "cbSel"));
    options->addRow(cbFoldersOnly = named(new QCheckBox(QStringLiteral("Folders &Only")), "cbFoldersOnly"));
    options->addRow(cbCase = named(new QCheckBox(QStringLiteral("&Match Case")), "cbCase"));
    options->addRow(cbDup = named(new QCheckBox(QStringLiteral("Find &Duplicates")), "cbDup"));
    // In the order of TDuplicateKind.
    cbDupKind = named(new QComboBox, "cbDupKind");
    cbDupKind->addItems(
        { QStringLiteral("by name"), QStringLiteral("by name and size"), QStringLiteral("by content") });
    options->addRow(QStringLiteral("Duplicates:"), cbDupKind);
}

void TfrmSearch::buildResults()
{
    pmFind = named(new QMenu(this), "pmFind");
    QAction* locate = pmFind->addAction(QStringLiteral("&Locate"), this, &TfrmSearch::pmiLocateClick);
    locate->setObjectName(QStringLiteral("pmiLocate"));
    locate->setShortcut(Qt::Key_Return);
    QAction* properties = pmFind->addAction(QStringLiteral("&Properties"), this, &TfrmSearch::pmiPropertiesClick);
    properties->setObjectName(QStringLiteral("pmiProperties"));
    properties->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));

    splitter = new QSplitter(Qt::Horizontal);
    panCol = named(new QWidget, "panCol");
    (new QVBoxLayout(panCol))->addWidget(lvCol = resultList("lvCol", m_colModel));
    panCol->layout()->setContentsMargins(0, 0, 0, 0);
    lvCol->setColumnWidth(0, 200);
    panLV = named(new QWidget, "panLV");
    auto* lists = new QVBoxLayout(panLV);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->addWidget(slv = resultList("slv", m_slvModel));
    lists->addWidget(slvdup = resultList("slvdup", m_dupModel));
    // Both lists share panLV, and the plain list is the one visible at first.
    slvdup->hide();
    slv->header()->setSectionHidden(TSearchResultModel::colGroup, true); // groups are the duplicate list's
    for (TResultView* list : { slv, slvdup }) {
        // restoreLayout adds up these widths for the first window size, so changing them changes
        // how wide the window opens.
        for (int column : { TSearchResultModel::colName, TSearchResultModel::colVolume, TSearchResultModel::colPath })
            list->setColumnWidth(column, 200);
    }
    splitter->addWidget(panCol);
    splitter->addWidget(panLV);
    // Extra width goes to the result pane, since the collections pane keeps the stretch factor 0.
    splitter->setStretchFactor(1, 1);
}

void TfrmSearch::connectControls()
{
    connect(tbFind, &QToolButton::clicked, this, &TfrmSearch::tbFindClick);
    connect(tbNew, &QToolButton::clicked, this, &TfrmSearch::tbNewClick);
    connect(tbStop, &QToolButton::clicked, this, &TfrmSearch::tbStopClick);
    connect(tbLoad, &QToolButton::clicked, this, &TfrmSearch::tbLoadClick);
    connect(tbSave, &QToolButton::clicked, this, &TfrmSearch::tbSaveClick);
    connect(tbExport, &QToolButton::clicked, this, &TfrmSearch::tbExportClick);
    connect(tbHelp, &QToolButton::clicked, this, &TfrmSearch::tbHelpClick);
    // toggled also fires for setChecked, so changes made by the program update the states like a
    // click does.
    for (QCheckBox* box : { cbDate1, cbDate2, cbSize })
        connect(box, &QCheckBox::toggled, this, &TfrmSearch::updateEnabledStates);
    for (QCheckBox* box : { cbSel, cbDup, cbCase })
        connect(box, &QCheckBox::toggled, this, &TfrmSearch::syncMirrors);
    // A click on a button only sets its box; the box's toggled signal then runs syncMirrors.
    // Clicking tbDuplicates checks cbDup, and syncMirrors sets the buttons by setChecked, which
    // emits no clicked, so the exchange ends there.
    const auto mirror = [this](QToolButton* Button, QCheckBox* Box) {
        connect(Button, &QToolButton::clicked, Box, [Button, Box] { Box->setChecked(Button->isChecked()); });
    };
    mirror(tbSelected, cbSel);
    mirror(tbDuplicates, cbDup);
    mirror(tbMatchCase, cbCase);
    for (TResultView* list : { lvCol, slv, slvdup }) {
        // Return in a list must act on the selected entry instead of starting a search;
        // eventFilter sees to that.
        list->installEventFilter(this);
        connect(list, &TResultView::doubleClicked, this, [this, list] {
            // Tells the command which of the three lists it was called from, so it has to be set
            // before the call.
            m_commandSource = list;
            pmiLocateClick();
        });
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& At) {
            // popup returns at once and the menu command runs later, so the list is noted before
            // the menu opens.
            m_commandSource = list;
            pmFind->popup(list->viewport()->mapToGlobal(At));
        });
        connect(list->header(), &QHeaderView::sectionClicked, this,
            [this, list](int Column) { slvColumnClick(list, Column); });
    }
}

void TfrmSearch::SetHost(TSearchHost* Host)
{
    m_host = Host;
    // The window and its three models have to work with the same host, so a change of host must go
    // through here.
    m_slvModel->SetHost(Host);
    m_dupModel->SetHost(Host);
    m_colModel->SetHost(Host);
}

void TfrmSearch::updateEnabledStates()
{
    edDate1->setEnabled(cbDate1->isChecked());
    cbDate2->setEnabled(cbDate1->isChecked());
    // A disabled box keeps its check mark. With cbDate1 off and cbDate2 still checked, testing
    // cbDate2 alone would leave the second date enabled, so both are tested.
    edDate2->setEnabled(cbDate1->isChecked() && cbDate2->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*> { cbSign, edSize, cbK })
        w->setEnabled(cbSize->isChecked());
    // A spin box ends at 99 by default; this opens it up to 2147483647, the largest value it can
    // hold.
    edSize->setRange(0, std::numeric_limits<qint32>::max());
}

void TfrmSearch::syncMirrors()
{
    // Copies in one direction only, from the boxes to the buttons. All three are set each time,
    // and setting an unchanged button has no effect.
    tbSelected->setChecked(cbSel->isChecked());
    tbDuplicates->setChecked(cbDup->isChecked());
    tbMatchCase->setChecked(cbCase->isChecked());
}

void TfrmSearch::setSearching(bool Searching)
{
    // Clicks are handled in the middle of a search through ProcessEvents, so Stop must be enabled
    // exactly while the other four are not.
    tbStop->setEnabled(Searching);
    // No second search, and no loading of criteria into a search that is running.
    for (QWidget* w : std::initializer_list<QWidget*> { tbFind, tbNew, tbLoad, tbExport })
        w->setEnabled(!Searching);
}

QString TfrmSearch::PanelText(const QString& StatusBar, int Panel) const
{
    // The main bar has the single panel 0. Any other bar name reads the five panels of sb, and an
    // index outside them, such as -1 or 5, gives an empty string.
    if (StatusBar == QLatin1String("sb_main"))
        return Panel == 0 ? m_sbMainPanel->text() : QString();
    return Panel >= 0 && Panel < m_sbPanels.size() ? m_sbPanels[Panel]->text() : QString();
}

void TfrmSearch::ShowSearchStatus(const QString& Text)
{
    m_sbMainPanel->setText(Text);
}

void TfrmSearch::ProcessEvents()
{
    // Comes before the event loop, so that painting and clicks handled there already find the new
    // rows in the lists.
    growLists();
    // User input is not held back here, so any slot of the program may run while the search is
    // still on the call stack. That is how Stop, Escape and closing reach it.
    QCoreApplication::processEvents();
}

void TfrmSearch::ShowFind(bool SelectedOnly)
{
    cbSel->setChecked(SelectedOnly);
    // For a hidden window this runs showEvent with its refills. A window already visible keeps its
    // page and lists, and the next two calls bring it to the front.
    show();
    raise();
    activateWindow();
}

void TfrmSearch::ShowSearchBy(const QString& Name)
{
    // The box keeps its state between shows, so an earlier duplicate search would otherwise carry
    // over to this one.
    cbDup->setChecked(false);
    edSearch->setText(Name);
    ShowFind();
}

void TfrmSearch::ShowSearchDuplicates(const QString& Name)
{
    edSearch->setText(Name);
    cbDup->setChecked(true);
    ShowFind();
    // Starts at once, unlike ShowSearchBy, which leaves the start to the user. The criteria are
    // set and the window is shown before this.
    tbFindClick();
}

void TfrmSearch::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // A window coming back from being minimized keeps its page, its check marks and its layout.
    if (Event->spontaneous())
        return;
    restoreLayout();
    pcFind->setCurrentIndex(tsGeneral);
    // Replacing changes data, so both boxes have to be checked anew after each show.
    cbrepcat->setChecked(false);
    cbrepcom->setChecked(false);
    fillCombo(cbCat, m_session.Categories);
    fillCombo(edrepCat, m_session.Categories);
    fillCombo(edLoc, m_session.Locations);
    updateEnabledStates();
    // Asks the search itself, so the buttons are right even if the window is shown while one is
    // running.
    setSearching(m_search.Running());
    syncMirrors();
}

void TfrmSearch::closeEvent(QCloseEvent* Event)
{
    // The request can come from within ProcessEvents, with the search still on the call stack and
    // using this window as its progress receiver.
    if (m_search.Running()) {
        // The search unwinds at its next test and the window stays until it has.
        m_session.Stopped = true;
        Event->ignore();
        return;
    }
    QWidget::closeEvent(Event);
}

// Closed, or hidden with Esc: the window keeps its placement like the dialogs do. A
// spontaneous hide is the window being minimized.
void TfrmSearch::hideEvent(QHideEvent* Event)
{
    // Pairs with restoreLayout in showEvent, so the next show finds what is stored here.
    QWidget::hideEvent(Event);
    if (!Event->spontaneous())
        storeLayout();
}

void TfrmSearch::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() != QEvent::LanguageChange)
        return;
    // The counters' texts again in the language now in use, once a search has written them.
    if (!m_sbMainPanel->text().isEmpty())
        reportCounters();
    showDateNames();
}

// The date pickers write the system's short date, with the month names of the language.
void TfrmSearch::showDateNames()
{
    const QLocale names = TextLocale();
    for (QDateEdit* edit : { edDate1, edDate2 }) {
        // The locale supplies the month names, while the order of day, month and year comes from
        // the system's format set next.
        edit->setLocale(names);
        edit->setDisplayFormat(ShortDateFormat(QLocale::system()));
    }
}

void TfrmSearch::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Escape:
        // While a search runs, the first Escape only stops it; pressing it again after the end
        // hides the window.
        if (!m_search.Running())
            hide();
        else
            m_session.Stopped = true;
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return from a criteria field gets here when the field passes the key on. From the result
        // lists it does not, as eventFilter has consumed it.
        tbFindClick();
        return;
    default:
        QWidget::keyPressEvent(Event);
    }
}

bool TfrmSearch::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The filter is installed on the three lists, so the watched object is the list the
            // command is meant for.
            m_commandSource = qobject_cast<TResultView*>(Watched);
            if (key->modifiers() & Qt::AltModifier)
                pmiPropertiesClick();
            else
                pmiLocateClick();
            // Consuming the key keeps it from reaching keyPressEvent, which would start a new
            // search.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TfrmSearch::restoreLayout()
{
    if (!ReadWindowPlacement(kPosKey)) {
        // The first time, the window is wide enough for its whole tool bar in the language
        // shown and for the result columns up to the path, as far as the screen allows, and
        // it opens over the main window, where the user looks.
        const QRect screen = this->screen()->availableGeometry();
        constexpr int kFramesAndMargins = 40;
        // Sums what has to fit side by side. With lvCol at 200 and a handle of 5 this starts at
        // 245; the loop adds slv's columns up to the path, where the hidden group column counts 0,
        // and then the scroll bar is added.
        int columns = lvCol->columnWidth(0) + splitter->handleWidth() + kFramesAndMargins;
        for (int column = 0; column <= TSearchResultModel::colPath; ++column)
            columns += slv->columnWidth(column);
        columns += slv->verticalScrollBar()->sizeHint().width();
        // The widest need wins, limited by the screen: with a window of 760, a tool bar of 900 and
        // columns of 1100, a screen 1024 wide gives 1024.
        const int wanted = std::max({ this->width(), m_toolBar->sizeHint().width(), columns });
        resize(std::min(wanted, screen.width()), height());
        QRect frame = frameGeometry();
        frame.moveCenter(parentWidget() ? parentWidget()->window()->frameGeometry().center() : screen.center());
        // Centering over the parent may push the frame off the screen, so it is moved back. The
        // inner max keeps the upper bound from falling below the lower, which std::clamp does not
        // allow: on a screen from 0 to 1023 a frame of 1100 would give -77, and the max makes it
        // 0.
        frame.moveLeft(
            std::clamp(frame.left(), screen.left(), std::max(screen.left(), screen.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() - frame.height())));
        move(frame.topLeft());
    }
    RestoreFormPosition(this);
    // With nothing stored, the splitter and the columns keep the widths they were built with.
    if (!RegKeyExists(kPosKey))
        return;
    QList<int> sizes = splitter->sizes();
    // The present size is the default, so a missing value leaves that pane alone. Index 0 is
    // panCol and 1 is panLV, in the order buildResults added them.
    sizes[0] = ReadRegValue(kPosKey + QStringLiteral("\\Col"), QStringLiteral("Width"), sizes[0]);
    sizes[1] = ReadRegValue(kPosKey + QStringLiteral("\\LV"), QStringLiteral("Width"), sizes[1]);
    // The splitter keeps its overall width and shares it out in proportion, so sizes stored from a
    // larger window still fit.
    splitter->setSizes(sizes);
    // Each column has a key of its own below the list's name, for example \\SLV\\0 for the first
    // column of slv. The number is the model's column index, so reordering the columns would give
    // stored widths to the wrong ones.
    for (const auto& [list, name] : { std::pair { slv, "\\SLV\\" }, std::pair { slvdup, "\\SLVDUP\\" } }) {
        for (int i = 0; i < TSearchResultModel::colCount; ++i) {
            const QString key = kPosKey + QLatin1String(name) + QString::number(i);
            // A negative stored width is raised to 0, and a missing one leaves the column as it
            // is.
            list->setColumnWidth(i, std::max(0, ReadRegValue(key, QStringLiteral("Width"), list->columnWidth(i))));
        }
    }
}

void TfrmSearch::storeLayout() const
{
    StoreFormPosition(this);
    const QList<int> sizes = splitter->sizes();
    // Key and value names have to match those read in restoreLayout. value(0) yields 0 instead of
    // failing if the splitter reports no such pane.
    WriteRegValue(kPosKey + QStringLiteral("\\Col"), QStringLiteral("Width"), sizes.value(0));
    WriteRegValue(kPosKey + QStringLiteral("\\LV"), QStringLiteral("Width"), sizes.value(1));
    for (const auto& [list, name] : { std::pair { slv, "\\SLV\\" }, std::pair { slvdup, "\\SLVDUP\\" } })
        for (int i = 0; i < TSearchResultModel::colCount; ++i)
            WriteRegValue(
                kPosKey + QLatin1String(name) + QString::number(i), QStringLiteral("Width"), list->columnWidth(i));
}
