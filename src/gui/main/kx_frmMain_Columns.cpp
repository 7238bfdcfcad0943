// kx_frmMain_Columns.cpp: the columns of the file list chosen from its header menu, and the
// natural order of names
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_TagColumns.h"
#include "platform/kx_unit_Registry.h"
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTreeView>

namespace {

const QString kListKey = SettingsRoot + QStringLiteral("Pos\\frmMain\\LV");
// Tag keys are single words from the readers; a tab cannot be part of one.
constexpr QChar kKeySeparator = u'\t';

} // namespace

void TfrmMain::connectColumnMenu()
{
    lv->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lv->header(), &QHeaderView::customContextMenuRequested, this, &TfrmMain::showColumnMenu);
    // The language file names the six fixed columns only; tag columns are captioned by the tag list.
    lv->setProperty("translatedColumns", int(flcCount));
}

QMenu* TfrmMain::ColumnMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmLVColumns"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The name column always stays: without it a row could not be told from another.
    for (int i = flcType; i < flcCount; ++i) {
        QAction* a = menu->addAction(m_listModel->headerData(i, Qt::Horizontal).toString());
        a->setCheckable(true);
        a->setChecked(!lv->isColumnHidden(i));
        connect(a, &QAction::toggled, this, [this, i](bool On) { lv->setColumnHidden(i, !On); });
    }
    menu->addSeparator();
    const QStringList shown = m_listModel->TagColumns();
    for (const QString& key : OfferedTagKeys(Session.Tags)) {
        QAction* a = menu->addAction(TagCaption(Session.Tags, key));
        a->setCheckable(true);
        a->setChecked(shown.contains(key));
        a->setData(key);
        connect(a, &QAction::toggled, this, [this, key](bool On) { ShowTagColumn(key, On); });
    }
    return menu;
}

void TfrmMain::showColumnMenu(const QPoint& Pos)
{
    ColumnMenu()->popup(lv->header()->viewport()->mapToGlobal(Pos));
}

void TfrmMain::ShowTagColumn(const QString& Key, bool Show)
{
    QStringList keys = m_listModel->TagColumns();
    if (Show == keys.contains(Key))
        return;
    if (Show)
        keys << Key;
    else
        keys.removeAll(Key);
    SetTagColumns(keys);
    if (Show)
        scrollToColumn(flcCount + int(keys.indexOf(Key)));
}

void TfrmMain::scrollToColumn(int Column)
{
    // A column added at the far right of a wide list would otherwise be out of sight; this
    // works on an empty list too, where scrollTo has no row to go to.
    lv->doItemsLayout();
    const QHeaderView* header = lv->header();
    QScrollBar* bar = lv->horizontalScrollBar();
    const int right = header->sectionPosition(Column) + header->sectionSize(Column);
    if (right > bar->value() + lv->viewport()->width())
        bar->setValue(right - lv->viewport()->width());
}

void TfrmMain::SetTagColumns(const QStringList& Keys)
{
    // A reset of the model gives every column its default width again: keep each by its key.
    QHash<QString, int> widths;
    const QStringList old = m_listModel->TagColumns();
    for (int i = 0; i < old.size(); ++i)
        widths.insert(old[i], lv->columnWidth(flcCount + i));
    QList<int> fixedWidths;
    QList<bool> fixedHidden;
    for (int i = 0; i < flcCount; ++i) {
        fixedWidths << lv->columnWidth(i);
        fixedHidden << lv->isColumnHidden(i);
    }
    TSession& g = Session;
    const QString sortedKey = g.SortColumn >= flcCount ? old.value(g.SortColumn - flcCount) : QString();
    m_listModel->SetTagColumns(Keys);
    for (int i = 0; i < flcCount; ++i) {
        lv->setColumnWidth(i, fixedWidths[i]);
        lv->setColumnHidden(i, fixedHidden[i]);
    }
    for (int i = 0; i < Keys.size(); ++i)
        lv->setColumnWidth(flcCount + i, widths.value(Keys[i], DefaultColumnWidth(flcCount + i)));
    // The list stays sorted by the column it was sorted by, or by name when that column went.
    if (!sortedKey.isEmpty()) {
        const qsizetype at = Keys.indexOf(sortedKey);
        if (at < 0) {
            g.SortColumn = flcName;
        } else if (flcCount + at != g.SortColumn) {
            const quint8 direction = g.SortDirections[g.SortColumn];
            g.SortColumn = quint8(flcCount + at);
            g.SortDirections[g.SortColumn] = direction;
        }
    }
    SortList(g.SortColumn, false);
}

void TfrmMain::LoadListColumns()
{
    const QString stored = ReadRegValue(kListKey, QStringLiteral("TagColumns"), QString());
    QStringList keys = stored.split(kKeySeparator, Qt::SkipEmptyParts);
    keys.removeDuplicates();
    // The sort directions hold one value per column, so the tag columns are capped.
    while (flcCount + keys.size() > int(Session.SortDirections.size()))
        keys.removeLast();
    SetTagColumns(keys);
    for (int i = flcType; i < flcCount; ++i)
        lv->setColumnHidden(i, ReadRegValue(kListKey + u'\\' + QString::number(i), QStringLiteral("Hidden"), false));
}

void TfrmMain::SaveListColumns()
{
    WriteRegValue(kListKey, QStringLiteral("TagColumns"), m_listModel->TagColumns().join(kKeySeparator));
    for (int i = flcType; i < flcCount; ++i)
        WriteRegValue(kListKey + u'\\' + QString::number(i), QStringLiteral("Hidden"), lv->isColumnHidden(i));
}

void TfrmMain::miNaturalOrderClick()
{
    Session.NaturalOrder = Action(QStringLiteral("miNaturalOrder"))->isChecked();
    ApplyNaturalOrder();
    // Nodes keep their place until the next sort: with "Sort" on, that is now.
    if (Session.AlphaSort) {
        Session.VolumeTree.Sort();
        Session.CollectionTree.Sort();
    }
    SortList(Session.SortColumn, false);
}

void TfrmMain::ApplyNaturalOrder()
{
    Action(QStringLiteral("miNaturalOrder"))->setChecked(Session.NaturalOrder);
    Session.VolumeTree.NaturalOrder = Session.NaturalOrder;
    Session.CollectionTree.NaturalOrder = Session.NaturalOrder;
    m_listModel->SetNaturalOrder(Session.NaturalOrder);
}
