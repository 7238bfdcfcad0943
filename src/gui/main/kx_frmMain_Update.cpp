// kx_frmMain_Update.cpp: the main window's update-volume command
#include "gui/main/kx_frmMain.h"
#include "gui/scan/kx_frmUpdate.h"
#include "scan/kx_unit_Scan.h"
#include "scan/kx_unit_Update.h"
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeView>

// Runs the update-volume command for the folder selected in the tree. miVUpdateClick gets the
// dialog from UpdateDialog, lets the user choose a source and options, copies them into a
// TUpdateRequest and hands that with a new scan to UpdateVolume. The dialog is a child of the
// window and is looked up by object name before one is made, so a later command can reuse it.
TfrmUpdate* TfrmMain::UpdateDialog()
{
    if (auto* dialog = findChild<TfrmUpdate*>(QStringLiteral("frmUpdate"), Qt::FindDirectChildrenOnly))
        return dialog;
    auto* dialog = new TfrmUpdate(Session, this);
    dialog->Texts.EditCategories = [this] { tbCatClick(); };
    dialog->EditExtensions = ExtensionEditor();
    return dialog;
}

void TfrmMain::miVUpdateClick()
{
    TLibNode* selected = SelectedNode();
    if (!tvNodes->hasFocus() || !selected || !selected->Folder())
        return;
    QAction* updateButton = Action(QStringLiteral("tbUpdate"));
    // The closing steps sit in a destructor, so each return below passes through them, a cancelled
    // dialog's included. SelectedNode is asked again there, as the selection may no longer be the
    // one the command began with.
    struct TEndSteps
    {
        TfrmMain* Window;
        QAction* UpdateButton;
        ~TEndSteps()
        {
            UpdateButton->setEnabled(true);
            Window->Session.Library->Modified = true;
            Window->FillList(Window->SelectedNode(), true);
        }
    } end { this, updateButton };

    TfrmUpdate* dialog = UpdateDialog();
    // The folder's own real path: a library path names nothing on this file system.
    dialog->UpdateSource = DefaultUpdateSource(selected);
    if (dialog->exec() != QDialog::Accepted || dialog->UpdateSource.isEmpty())
        return;
    TUpdateRequest request;
    request.Source = dialog->UpdateSource;
    request.RealSource = dialog->cbReal->isChecked();
    request.DeleteMissing = dialog->cbDel->isChecked();
    request.Levels = quint16(dialog->edLevels->value());
    request.FoldersOnly = Session.FoldersOnly;
    request.Serial = dialog->edser->text();
    request.Texts = dialog->ChosenTexts;
    request.AlphaSort = Session.AlphaSort;
    request.Checksums = dialog->cbChecksums->isChecked();
    request.Thumbnails = dialog->cbThumbnails->isChecked() ? &Session.Thumbnails : nullptr;
    updateButton->setEnabled(false);
    TVolumeScan scan = Session.NewScan();
    UpdateVolume(scan, selected, request);
    tvNodes->setFocus();
}
