// kx_frmMain_List.cpp: the file list (lv), its bars, sorting, view styles and the information panel
#include "app/kx_unit_ActionView.h"
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_PanelBar.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_Registry.h"
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeView>

namespace {

// Keeps the file list, status bars and information panel in step with the selected tree node.
// FillList loads the node into m_listModel, sorts it by the column and direction kept in Session,
// sizes the columns and hands over to updateBars, which ends in ShowInfo. Selection changes in the
// list go through lvClick to the same ShowInfo. The details table lv and the icon view lvIcons
// take turns in lvStack, but the selection is read from lv alone.
const QString kColumnWidthKey = SettingsRoot + QStringLiteral("Pos\\frmMain\\LV\\");

} // namespace

// With UpdateBars false the bars and the information panel keep their old text, so the caller has
// to refresh them. A node without a folder is treated like no node.
void TfrmMain::FillList(TLibNode* Node, bool UpdateBars)
{
    const bool autoResize = Action(QStringLiteral("miAutoResizeColumns"))->isChecked();
    m_listModel->SetFolder(Node);
    if (!Node || !Node->Folder()) {
        // Nothing selected (the shown volume was deleted, say): no bar may still name it.
        if (UpdateBars)
            updateBars(nullptr);
        return;
    }
    // A refill after a delete or an edit keeps the order the user chose.
    SortList(Session.SortColumn, false);
    // With auto resize the columns fit the new contents (sized from the defaults).
    if (autoResize) {
        // Force makes this call set the default widths although auto resize is on; the second
        // call, unforced, then reaches resizeColumnToContents. Swapping the two would leave the
        // defaults in place.
        ApplyColumnWidths(QString(), true);
        ApplyColumnWidths(QString(), false);
    }
    if (UpdateBars)
        updateBars(Node);
}

// Node must be null or have a folder, because its entries are counted without a further test;
// FillList and retranslateTexts see to that.
void TfrmMain::updateBars(TLibNode* Node)
{
    TSession& g = Session;
    const QString volumes
        = FormatText(GetText(QStringLiteral("infoVol")), { QString::number(g.VolumeTree.TopCount()) });
    if (!Node) {
        for (TPanelBar* bar : { sb_loc, sb_fp, sb })
            for (int p = 0; p < bar->PanelCount(); ++p)
                bar->SetText(p, QString());
        sb_tree->SetText(0, volumes);
        sb_tree->SetText(1, QString());
        clearInfo();
        return;
    }
    const TLibFolder* folder = Node->Folder();
    const TLibFolder* root = RootFolder(folder);
    sb_loc->SetText(0, root ? root->Location : QString());
    sb_fp->SetText(0, DisplayPath(folder));
    sb->SetText(0, FormatText(GetText(QStringLiteral("infoFiles")), { QString::number(folder->Count()) }));
    sb->SetText(1,
        FormatText(GetText(QStringLiteral("infoSize")), { SizeText(g.SizeUnit, double(FolderDisplaySize(folder))) }));
    sb_main->SetText(0, g.Library->FileName);
    // The volumes are the top-level nodes; a full recount would walk every entry on each click.
    sb_tree->SetText(0, volumes);
    sb_tree->SetText(1,
        FormatText(GetText(QStringLiteral("infoSize")), { SizeText(g.SizeUnit, double(FolderDisplaySize(folder))) }));
    sb_colL->SetText(
        0, FormatText(GetText(QStringLiteral("infoItems")), { QString::number(g.CollectionTree.Count()) }));
    sb_colL->SetText(1, sb_tree->Text(1));
    ShowInfo();
}

// Texts put together in code are not retranslated by Qt itself, so they are written anew when the
// language changes.
void TfrmMain::changeEvent(QEvent* Event)
{
    QMainWindow::changeEvent(Event);
    if (Event->type() == QEvent::LanguageChange)
        retranslateTexts();
}

void TfrmMain::retranslateTexts()
{
    TSession& g = Session;
    // Bars that were never written, or were emptied with the library, stay empty.
    if (!sb_tree->Text(0).isEmpty())
        sb_tree->SetText(
            0, FormatText(GetText(QStringLiteral("infoVol")), { QString::number(g.VolumeTree.TopCount()) }));
    if (!sb_colL->Text(0).isEmpty())
        sb_colL->SetText(
            0, FormatText(GetText(QStringLiteral("infoItems")), { QString::number(g.CollectionTree.Count()) }));
    // updateBars ends in ShowInfo, so the information panel is rewritten on both paths.
    if (TLibNode* node = SelectedNode(); node && node->Folder())
        updateBars(node);
    else
        ShowInfo();
    // Dates are written as the rows are painted.
    lv->viewport()->update();
    lvIcons->viewport()->update();
}

// Each column keeps its own direction in Session.SortDirections. With Toggle a stored 1 becomes 2
// and anything else becomes 1, and the column is remembered for the next FillList; without it the
// stored direction is applied unchanged. A column outside the model or the stored directions is
// ignored.
void TfrmMain::SortList(int Column, bool Toggle)
{
    TSession& g = Session;
    if (Column < 0 || Column >= m_listModel->columnCount() || size_t(Column) >= g.SortDirections.size())
        return;
    if (Toggle) {
        g.SortDirections[size_t(Column)] = g.SortDirections[size_t(Column)] == 1 ? 2 : 1;
        g.SortColumn = quint8(Column);
    }
    m_listModel->Sort(Column, g.SortDirections[size_t(Column)]);
}

void TfrmMain::lvColumnClick(int Column)
{
    SortList(Column, true);
    setArrangeChecks(Column);
}

// Sorts by whichever column it is given, just as lvColumnClick does.
void TfrmMain::miFCommentsClick(int Column)
{
    SortList(Column, true);
    setArrangeChecks(Column);
}

// The names follow the numbers of the fixed columns, so Column 2 checks miFArrangeSize and
// pmLVArrangeSize. Column must not be negative.
void TfrmMain::setArrangeChecks(int Column)
{
    static const char* const names[] = { "Name", "Type", "Size", "Date", "Category", "Comments" };
    // Tag columns have no arrange item: the last fixed column's check stays.
    if (Column >= flcCount)
        return;
    for (const char* prefix : { "miFArrange", "pmLVArrange" })
        Action(QString::fromLatin1(prefix) + QString::fromLatin1(names[Column]))->setChecked(true);
}

void TfrmMain::pmLVLargeIconsClick(int Style)
{
    setViewStyle(Style);
}

// Style indexes the names below, so 1 checks miFSmallIcons and pmLVSmallIcons; values outside 0 to
// 3 change nothing.
void TfrmMain::setViewStyle(int Style)
{
    static const char* const names[] = { "LargeIcons", "SmallIcons", "List", "Details" };
    if (Style < 0 || Style > 3)
        return;
    m_viewStyle = Style;
    for (const char* prefix : { "miF", "pmLV" })
        Action(QString::fromLatin1(prefix) + QString::fromLatin1(names[Style]))->setChecked(true);
    // Read before the stack switches pages, because the view that gets hidden loses the focus; the
    // end of the method hands it to the new page.
    const bool hadFocus = listHasFocus();
    if (Style == 3) {
        lvStack->setCurrentWidget(lv);
    } else {
        // Large icons flow in rows with big pictures; small icons in rows; the list in columns.
        lvIcons->setViewMode(Style == 0 ? QListView::IconMode : QListView::ListMode);
        lvIcons->setFlow(Style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
        lvIcons->setWrapping(true);
        lvIcons->setIconSize(Style == 0 ? QSize(32, 32) : QSize(16, 16));
        // An empty size switches the grid off again after large icons.
        lvIcons->setGridSize(Style == 0 ? QSize(96, 64) : QSize());
        // Icon mode lets the user drag items about by default; Static keeps them in place.
        lvIcons->setMovement(QListView::Static);
        lvStack->setCurrentWidget(lvIcons);
    }
    if (hadFocus)
        lvStack->currentWidget()->setFocus();
}

// Tag columns, which follow the fixed ones, get 100, as does a negative number; column 3 gets 160.
int TfrmMain::DefaultColumnWidth(int Column)
{
    // Wide enough for a date with its time and a size in the millions.
    static constexpr int widths[flcCount] = { 200, 60, 90, 160, 100, 200 };
    return Column >= 0 && Column < flcCount ? widths[Column] : 100;
}

// Sets widths when auto resize is off or Force is given, otherwise fits the columns to their
// contents. An empty Key means the defaults. Key must end in a backslash, as the column number is
// appended to it: column 3 reads Width under Key followed by 3, with 160 passed as the default.
void TfrmMain::ApplyColumnWidths(const QString& Key, bool Force)
{
    const bool autoResize = Action(QStringLiteral("miAutoResizeColumns"))->isChecked();
    for (int i = 0; i < m_listModel->columnCount(); ++i) {
        if (!autoResize || Force) {
            const int byDefault = DefaultColumnWidth(i);
            lv->setColumnWidth(i,
                Key.isEmpty() ? byDefault : ReadRegValue(Key + QString::number(i), QStringLiteral("Width"), byDefault));
        } else {
            lv->resizeColumnToContents(i);
        }
    }
}

// The action's check decides the result: on fits the contents, off brings back the widths stored
// under the key.
void TfrmMain::miAutoResizeColumnsClick()
{
    ApplyColumnWidths(kColumnWidthKey, false);
}

bool TfrmMain::listHasFocus() const
{
    return lv->hasFocus() || lvIcons->hasFocus();
}

void TfrmMain::miFSelectAllClick()
{
    if (listHasFocus())
        lv->selectAll();
}

void TfrmMain::InvertSelection2Click()
{
    const int rows = m_listModel->rowCount();
    if (rows == 0)
        return;
    // The range covers every cell, so Toggle flips whole rows: with 2 of 5 rows selected, the
    // other 3 end up selected. An empty list has no corner cells to build it from, hence the
    // return above.
    const QItemSelection all(m_listModel->index(0, 0), m_listModel->index(rows - 1, m_listModel->columnCount() - 1));
    lv->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

// Prefers the current row, but only while it is selected, since Ctrl+click can leave the current
// row unselected. Otherwise the first selected row counts, and null means no selection.
TLibFolderItem* TfrmMain::SelectedEntry() const
{
    const QModelIndex current = lv->selectionModel()->currentIndex();
    if (current.isValid() && lv->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return m_listModel->Entry(current.row());
    const QModelIndexList rows = lv->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_listModel->Entry(rows.first().row());
}

// The entries come in the order the selection model reports, which need not be the row order;
// deleteListEntries sorts its rows for that reason.
QList<TLibFolderItem*> TfrmMain::SelectedEntries() const
{
    QList<TLibFolderItem*> entries;
    for (const QModelIndex& i : lv->selectionModel()->selectedRows())
        entries << m_listModel->Entry(i.row());
    return entries;
}

void TfrmMain::lvChange()
{
    lvClick();
}

void TfrmMain::lvClick()
{
    const TLibFolderItem* entry = SelectedEntry();
    // While m_followingLinks is set the collection tree is left alone; the information panel is
    // refreshed either way.
    if (entry && entry->CollectionNode() && !m_followingLinks)
        SelectColNode(entry->CollectionNode());
    ShowInfo();
}

void TfrmMain::clearInfo()
{
    infolblCat->clear();
    infolblLoc->clear();
    infomemo->clear();
    infovle->setRowCount(0);
}

// A selected list entry takes precedence over the selected tree node; with neither, the panel is
// emptied.
void TfrmMain::ShowInfo()
{
    if (const TLibFolderItem* entry = SelectedEntry()) {
        infolblCat->setText(FormatText(GetText(QStringLiteral("infoCat")), { entry->Category() }));
        infolblLoc->setText(
            FormatText(GetText(QStringLiteral("infoLoc")), { entry->Parent ? entry->Parent->Location : QString() }));
        infomemo->setPlainText(entry->Comments());
        QStringList lines;
        if (entry->Tags())
            TagsToCaptions(entry->Tags()->Items, lines, Session.Tags);
        infovle->setRowCount(int(lines.size()));
        for (int r = 0; r < lines.size(); ++r) {
            // Splits at the first equals sign only, so "A=b=c" gives "A" and "b=c". Without one eq
            // is -1, left returns the whole line and the value cell stays empty.
            const qsizetype eq = lines[r].indexOf(u'=');
            infovle->setItem(r, 0, new QTableWidgetItem(lines[r].left(eq)));
            infovle->setItem(r, 1, new QTableWidgetItem(eq < 0 ? QString() : lines[r].mid(eq + 1)));
        }
        return;
    }
    const TLibNode* node = SelectedNode();
    if (node && node->Folder()) {
        const TLibFolder* f = node->Folder();
        infolblCat->setText(FormatText(GetText(QStringLiteral("infoCat")), { f->Category }));
        infolblLoc->setText(FormatText(GetText(QStringLiteral("infoLoc")), { f->Location }));
        infomemo->setPlainText(f->Comments);
        return;
    }
    clearInfo();
}

// Without a selected node the views are only repainted; with one, tvNodesChange runs as well,
// between the two messages.
void TfrmMain::tbRefreshClick()
{
    TLibNode* node = SelectedNode();
    if (node)
        Session.ShowStatus(FormatText(GetText(QStringLiteral("msgsRefreshing")), { node->Text() }), QString(), true);
    tvNodes->viewport()->update();
    tvCol->viewport()->update();
    lvStack->currentWidget()->update();
    if (node) {
        tvNodesChange();
        Session.AddMessage(FormatText(GetText(QStringLiteral("msgsRefreshed")), { node->Text() }));
    }
}

void TfrmMain::enableEntryCommands(std::initializer_list<const char*> Names)
{
    // A selection does not give back what a running action took away.
    const bool selected = SelectedEntry() != nullptr;
    for (const char* name : Names) {
        const QString command = QString::fromLatin1(name);
        // Needs a selection, and a command listed in IdleOnlyCommands also needs Session.Stopped,
        // so during a running action it stays disabled even with an entry selected.
        Action(command)->setEnabled(selected && (Session.Stopped || !IdleOnlyCommands().contains(command)));
    }
}

void TfrmMain::pmLvPopup()
{
    enableEntryCommands(
        { "pmLVOpen", "pmLVSearchBy", "pmLVSearchDuplicates", "pmLVProperties", "pmLVDelete", "pmLVRealSource" });
}

void TfrmMain::Files1Click()
{
    enableEntryCommands({ "miFSearch", "miFProperties", "miFDelete", "miFOpenRealSource" });
}

void TfrmMain::onListContextMenu(const QPoint& Pos)
{
    auto* view = qobject_cast<QAbstractItemView*>(lvStack->currentWidget());
    // Pos is relative to the viewport, as Qt's scroll areas report it; mapping from the view
    // itself would shift the menu by the header's height.
    pmLv->popup(view->viewport()->mapToGlobal(Pos));
}
