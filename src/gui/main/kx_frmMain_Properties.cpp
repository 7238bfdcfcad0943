// kx_frmMain_Properties.cpp: the main window's Properties commands and the properties dialog
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_LibraryUndo.h"
#include "gui/properties/kx_frmProperties.h"
#include "gui/settings/kx_frmTextEdit.h"
#include "model/kx_unit_TagClasses.h"
#include <QAction>
#include <QCheckBox>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>

TfrmProperties* TfrmMain::PropertiesDialog()
{
    if (!m_frmProperties) {
        m_frmProperties = new TfrmProperties(Session, this);
        m_frmProperties->EditCategories = [this] { tbCatClick(); };
        m_frmProperties->EditLocations = [this] { miLocationsClick(); };
        m_frmProperties->EditText = [this](const QString& Caption, QString& Text) {
            QStringList lines = Text.split(u'\n');
            if (!frmTextEdit->Execute(Caption, lines))
                return false;
            Text = lines.join(u'\n'); // as the comments field itself writes line breaks
            return true;
        };
    }
    return m_frmProperties;
}

void TfrmMain::miLPropertiesClick()
{
    TfrmProperties& dialog = *PropertiesDialog();
    // The library page stays usable: it is the page this command is for.
    dialog.pcProp->setTabEnabled(dialog.pcProp->indexOf(dialog.tsLibrary), true);
    for (QWidget* page : { dialog.tsVolume, dialog.tsFolder })
        dialog.pcProp->setTabEnabled(dialog.pcProp->indexOf(page), false);
    dialog.pcProp->setCurrentIndex(0);
    try {
        runPropertiesDialog(nullptr);
    } catch (...) {
    }
}

// The action that ran the command tells which of the Properties commands it is: the file
// list's items are about its rows, the tree's about its nodes. The Volume menu's item, which
// also holds the Alt+Enter key, and a direct call (the search window's) go by the focus.
void TfrmMain::pmLVPropertiesClick()
{
    const QObject* from = sender();
    const QString name = from ? from->objectName() : QString();
    TPropertiesSource source = TPropertiesSource::Tree;
    if (from && (from == lv || from == lvIcons))
        source = TPropertiesSource::DoubleClick;
    else if (name == QLatin1String("tbEdit"))
        source = TPropertiesSource::ToolButton;
    else if (name == QLatin1String("pmLVProperties") || name == QLatin1String("miFProperties"))
        source = TPropertiesSource::ListProperties;
    else if ((!from || name == QLatin1String("miVProperties")) && listHasFocus())
        source = TPropertiesSource::ListProperties;
    ShowProperties(source);
}

void TfrmMain::pmLVOpenClick()
{
    ShowProperties(TPropertiesSource::ListOpen);
}

void TfrmMain::ShowProperties(TPropertiesSource Source)
{
    TfrmProperties& dialog = *PropertiesDialog();
    for (QWidget* page : { dialog.tsLibrary, dialog.tsVolume, dialog.tsFolder })
        dialog.pcProp->setTabEnabled(dialog.pcProp->indexOf(page), true);
    dialog.pcProp->setCurrentIndex(0);
    TLibFolderItem* entry = nullptr;
    if (Source == TPropertiesSource::Tree) {
        const TLibNode* node = SelectedNode();
        if (!node)
            return;
        dialog.pcProp->setCurrentWidget(node->Parent() ? dialog.tsFolder : dialog.tsVolume);
    } else {
        entry = SelectedEntry();
        if (!entry)
            return;
        if (entry->IsFolder && Source != TPropertiesSource::ListProperties) {
            OpenFolderEntry(entry);
            return;
        }
        dialog.pcProp->setCurrentWidget(dialog.tsFile);
    }
    runPropertiesDialog(entry);
}

void TfrmMain::runPropertiesDialog(TLibFolderItem* Reselect)
{
    TfrmProperties& dialog = *PropertiesDialog();
    // The file page goes through the selected rows in list order.
    QList<TLibFolderItem*> entries = SelectedEntries();
    std::sort(entries.begin(), entries.end(), [this](const TLibFolderItem* a, const TLibFolderItem* b) {
        return m_listModel->RowOf(a) < m_listModel->RowOf(b);
    });
    dialog.SetSelection(entries, SelectedNodes(), SelectedNode());
    // The texts and tags the dialog may write, so that the edit can be undone; texts handed
    // down to subitems are beyond the step, which then gives way.
    TLibraryTexts before;
    before.AddLibrary(Session.Library.get());
    for (TLibFolderItem* entry : entries)
        before.AddEntry(entry);
    QList<TLibNode*> nodes = SelectedNodes();
    if (TLibNode* current = SelectedNode(); current && !nodes.contains(RootNode(current)))
        nodes << RootNode(current);
    for (TLibNode* node : nodes)
        if (node->Folder())
            before.AddFolder(node->Folder());
    const bool wasModified = Session.Library->Modified;
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool beyondUndo = dialog.cb_rec_fol->isChecked() || dialog.cb_rec_vol->isChecked();
    if (dialog.Changed) {
        Session.Library->Modified = true;
        if (beyondUndo)
            ForgetUndo();
        else
            PushEdit(QStringLiteral("Properties"), before, wasModified);
    }
    TLibNode* node = SelectedNode();
    if (!node)
        return;
    FillList(node, true);
    if (Reselect)
        selectListEntry(Reselect);
}

void TfrmMain::selectListEntry(const TLibFolderItem* Entry)
{
    const int row = m_listModel->RowOf(Entry);
    if (row < 0)
        return;
    lv->selectionModel()->setCurrentIndex(
        m_listModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TfrmMain::ShowFolderProperties(TLibNode* Node)
{
    if (!Node || !Node->Folder())
        return;
    SelectNode(Node);
    ShowProperties(TPropertiesSource::Tree);
}

void TfrmMain::ShowEntryProperties(TLibFolderItem* Entry)
{
    TLibNode* node = Entry && Entry->Parent ? Entry->Parent->Node : nullptr;
    if (!node)
        return;
    SelectNode(node);
    selectListEntry(Entry);
    ShowProperties(TPropertiesSource::ListProperties);
}

void TfrmMain::OpenFolderEntry(TLibFolderItem* Entry)
{
    if (!Entry || !Entry->Parent)
        return;
    const QString path = LibraryPath(Entry->Parent) + Entry->Name().toString() + u'\\';
    if (TLibNode* node = FindFolderNode(RootNode(Entry->Parent->Node), path))
        SelectNode(node);
}
