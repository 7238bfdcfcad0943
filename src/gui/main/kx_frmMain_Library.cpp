// kx_frmMain_Library.cpp: the main window's library commands: new, open, save, close, import, delete
#include "app/kx_unit_SessionThumbnails.h"
#include "base/kx_unit_Error.h"
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_NodeSteps.h"
#include "gui/main/kx_gui_PanelBar.h"
#include "model/kx_unit_LibFile.h"
#include "model/kx_unit_LibOpen.h"
#include "platform/kx_unit_Ask.h"
#include <QAction>
#include <QFileInfo>
#include <QTreeView>
#include <algorithm>
#include <functional>

namespace {

const QString kCatalogFilter = QStringLiteral("Catalogs (*.KXC);;All Files (*)");

// A command ends at the first error, which the user sees; the library keeps what the
// operation left.
void runCommand(const std::function<void()>& Command)
{
    try {
        Command();
    } catch (const EKavorex& e) {
        ShowErrorText(e.Message());
    }
}

bool askYesNo(const QString& Key)
{
    return Asker().Ask(GetText(Key), TAskKind::Confirmation, TAskButtons::YesNo) == TAskAnswer::Yes;
}

// The question of the file list's delete: one name, up to five names, or the first of many.
QString listDeleteText(const QStringList& Names)
{
    if (Names.size() == 1)
        return Names.first();
    if (Names.size() >= 6)
        return Names.first() + QStringLiteral(";...");
    QString text;
    for (const QString& name : Names)
        text += name + u';';
    return text;
}

void clearPanels(std::initializer_list<TPanelBar*> Bars)
{
    for (TPanelBar* bar : Bars) {
        for (int p = 0; p < bar->PanelCount(); ++p)
            bar->SetText(p, QString());
    }
}

// The save question before the open library goes; false when the user cancelled.
bool changesHandled(TfrmMain* Window)
{
    TSession& session = Window->Session;
    return SaveChangesQuery(*session.Library, session.ConfirmSaveChanges, [Window] { Window->tbSaveClick(); })
        != TAskAnswer::Cancel;
}

// New and Close differ only in their setting and question. The question guards changes the
// save question left unsaved; a library without them goes without a word. The empty library
// that follows holds nothing to lose, so it is not modified.
void newOrClose(TfrmMain* Window, bool Confirm, const QString& Question)
{
    if (!changesHandled(Window))
        return;
    if (Confirm && Window->Session.Library->Modified && !askYesNo(Question))
        return;
    Window->ClearLibrary(false);
}

} // namespace

void TfrmMain::ClearLibrary(bool Modified)
{
    TSession& g = Session;
    m_listModel->Clear();
    g.VolumeTree.Clear();
    g.CollectionTree.Clear();
    g.NewLibrary(Modified);
    sb_main->SetText(0, g.Library->FileName);
    clearPanels({ sb_tree, sb, sb_fp, sb_loc, sb_colH, sb_colL });
    clearInfo();
    ResetUndo();
}

void TfrmMain::tbNewClick()
{
    newOrClose(this, Session.ConfirmNew, QStringLiteral("confCreate"));
}

void TfrmMain::miCloseClick()
{
    newOrClose(this, Session.ConfirmClose, QStringLiteral("confClose"));
}

void TfrmMain::tbOpenClick()
{
    if (!changesHandled(this))
        return;
    const auto* item = qobject_cast<const QAction*>(sender());
    const QString recent = item ? item->data().toString() : QString();
    const QString path = recent.isEmpty() ? AskOpenFileName(QString(), kCatalogFilter) : recent;
    if (path.isEmpty())
        return;
    // "confLoad" only where the open discards changes the user chose not to save.
    const bool ask = !recent.isEmpty() && Session.Library->Modified;
    runCommand([&] {
        OpenLibrary(*Session.Library, path, false, ask, Session.LoadOptions(*Session.Library));
        sb_main->SetText(0, Session.Library->FileName);
        // A declined question or a missing file opened nothing, so nothing joins the list.
        if (Session.Library->FileName == path) {
            OpenSessionThumbnails(Session, path);
            AddRecent(path);
            ResetUndo();
        }
    });
}

void TfrmMain::tbReloadClick()
{
    TSession& g = Session;
    if (g.Library->FileName.isEmpty() || !changesHandled(this))
        return;
    if (g.ConfirmReload && !askYesNo(QStringLiteral("confReload")))
        return;
    const QString fileName = g.Library->FileName;
    m_listModel->Clear();
    g.VolumeTree.Clear();
    g.NewLibrary(false);
    sb_main->SetText(0, g.Library->FileName);
    clearPanels({ sb_tree, sb, sb_fp, sb_loc });
    runCommand([&] {
        OpenLibrary(*g.Library, fileName, false, false, g.LoadOptions(*g.Library));
        OpenSessionThumbnails(g, fileName);
        sb_main->SetText(0, g.Library->FileName);
    });
    ResetUndo();
}

void TfrmMain::tbSaveClick()
{
    TLibObj& library = *Session.Library;
    if (library.FileName.isEmpty()) {
        tbSaveAsClick();
        return;
    }
    // The library's own file is what the user means to replace: no question.
    runCommand([&] {
        SaveLibrary(library, library.FileName, Session);
        SaveSessionThumbnails(Session, library.FileName);
        ResetUndo();
    });
}

void TfrmMain::tbSaveAsClick()
{
    TFileRequest request { TFileDialogKind::Save, QString(), kCatalogFilter, QStringLiteral("KXC") };
    request.ConfirmReplace = false; // saving asks its own question before it replaces a file
    QString name = Asker().FileName(request);
    if (name.isEmpty())
        return;
    // Not every dialog adds the default extension; a name typed without one gets it here.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".KXC");
    runCommand([&] {
        TLibObj& library = *Session.Library;
        if (QFileInfo(name) == QFileInfo(library.FileName))
            SaveLibrary(library, name, Session);
        else if (!SaveLibraryAs(library, name, Session))
            return;
        SaveSessionThumbnails(Session, name);
        ResetUndo();
        sb_main->SetText(0, library.FileName);
        AddRecent(name);
    });
}

void TfrmMain::miImpLibrabryClick()
{
    if (!changesHandled(this))
        return;
    const QString path = AskOpenFileName(QString(), kCatalogFilter);
    if (path.isEmpty())
        return;
    runCommand([&] { OpenLibrary(*Session.Library, path, true, true, Session.LoadOptions(*Session.Library)); });
    tvNodes->setFocus();
}

bool TfrmMain::refusedWhileActionRuns() const
{
    if (Session.Stopped)
        return false;
    ShowErrorText(GetText(QStringLiteral("errStop")));
    return true;
}

void TfrmMain::tbDelClick()
{
    // A running scan, update or search holds pointers into the library; its keys and pop-up
    // items could still reach here.
    if (refusedWhileActionRuns())
        return;
    if (tvCol->hasFocus())
        miColDelClick();
    else if (tvNodes->hasFocus())
        deleteVolumeNodes();
    else if (listHasFocus())
        deleteListEntries();
}

void TfrmMain::deleteVolumeNodes()
{
    TSession& g = Session;
    const QList<TLibNode*> nodes = SelectedNodes();
    if (nodes.isEmpty())
        return;
    QStringList texts;
    for (const TLibNode* node : nodes)
        texts << node->Text();
    const QString text = texts.join(QStringLiteral("; "));
    const TLibNode* current = SelectedNode();
    const bool confirm = current && current->Parent() ? g.ConfirmDeleteFolder : g.ConfirmDeleteVolume;
    if (confirm
        && Asker().Ask(
               FormatText(GetText(QStringLiteral("confDelete")), { text }), TAskKind::Confirmation, TAskButtons::YesNo)
            != TAskAnswer::Yes)
        return;
    const QString freeing = FormatText(GetText(QStringLiteral("msgsFree")), { text });
    g.ShowStatus(freeing, freeing, true);
    m_listModel->Clear();
    const QString deleted = FormatText(GetText(QStringLiteral("msgsNodeDel")), { text });
    // Edit → Undo puts them back until the library is saved or replaced.
    PushStep(new TFolderDeletion(deleted, *g.Library, { nodes.begin(), nodes.end() }, *m_undoGuard,
                 [this] { refreshAfterDeletion(); }),
        g.Library->Modified);
    g.AddMessage(deleted);
}

void TfrmMain::deleteListEntries()
{
    QList<int> rows;
    for (const QModelIndex& i : lv->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    QStringList names;
    std::vector<TLibFolderItem*> entries;
    for (int row : rows) {
        entries.push_back(m_listModel->Entry(row));
        names << m_listModel->CellText(entries.back(), flcName);
    }
    if (Session.ConfirmDeleteFile
        && Asker().Ask(FormatText(GetText(QStringLiteral("confDelete")), { listDeleteText(names) }),
               TAskKind::Confirmation, TAskButtons::YesNo)
            != TAskAnswer::Yes)
        return;
    TLibFolder* folder = entries.front()->Parent;
    m_listModel->Clear(); // one reset for the whole selection instead of a removal per row
    for (TLibFolderItem* entry : entries) {
        if (entry->IsFolder) {
            if (TLibFolder* child = EntryFolder(entry); child != folder)
                child->Marked = true;
        }
        folder->Delete(entry);
    }
    Session.Library->Modified = true;
    if (TLibNode* node = folder->Node) {
        for (int i = node->Count() - 1; i >= 0; --i) {
            if (node->Item(i)->Folder() && node->Item(i)->Folder()->Marked)
                node->Item(i)->Delete();
        }
    }
    FillList(SelectedNode(), true);
}

void TfrmMain::pmLVRealSourceClick()
{
    // The desktop opens the path with its default program; a failure is not reported.
    if (listHasFocus()) {
        if (const TLibFolderItem* entry = SelectedEntry())
            OpenWithShell(EntryRealPath(entry));
    } else if (tvNodes->hasFocus()) {
        if (const TLibNode* node = SelectedNode(); node && node->Folder())
            OpenWithShell(RealPath(node->Folder()));
    }
}
