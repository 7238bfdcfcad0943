// kx_frmMain_Scan.cpp: the main window's add-volume command
#include "base/kx_unit_Error.h"
#include "gui/main/kx_frmMain.h"
#include "gui/scan/kx_frmNewVolume.h"
#include "gui/scan/kx_gui_MediaList.h"
#include "platform/kx_unit_Ask.h"
#include "scan/kx_unit_Scan.h"
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>

// Adds volumes to the library through one dialog that is built on first use and afterwards found
// again among the window's direct children, so its fields carry over from one call to the next.
// tbAddClick shows that dialog, turns its choices into a TAddVolumeRequest and scans, round after
// round while cbNew stays checked. A cancelled dialog or a failed scan ends the loop.
// AddMediumVolume hands the dialog a mount point first and then takes the same path.
TfrmNewVolume* TfrmMain::NewVolumeDialog()
{
    if (auto* dialog = findChild<TfrmNewVolume*>(QStringLiteral("frmNewVolume"), Qt::FindDirectChildrenOnly))
        return dialog;
    auto* dialog = new TfrmNewVolume(Session, this);
    dialog->Texts.EditCategories = [this] { tbCatClick(); };
    dialog->EditLocations = [this] { miLocationsClick(); };
    dialog->EditExtensions = ExtensionEditor();
    dialog->CollectionPicture
        = [this](const TLibNode* Node) { return lv_StandardCol.Icon(CollectionNodeImage(Node, false, false)); };
    return dialog;
}

void TfrmMain::tbAddClick()
{
    TfrmNewVolume* dialog = NewVolumeDialog();
    const auto setScanCommands = [this](bool Enabled) {
        Action(QStringLiteral("tbAdd"))->setEnabled(Enabled);
        Action(QStringLiteral("tbFind"))->setEnabled(Enabled);
    };
    // The destructor turns the commands back on however the loop is left: by cancel, by a reported
    // error, or by an exception that the catch below does not take.
    struct TEndSteps
    {
        std::function<void(bool)> SetScanCommands;
        ~TEndSteps() { SetScanCommands(true); }
    } end { setScanCommands };

    do {
        // Has to come before exec: the next title is worked out from the ChosenTitle of the
        // previous round.
        if (dialog->cbIncr->isChecked())
            dialog->edTitle->setText(IncrementTitle(dialog->ChosenTitle));
        if (dialog->exec() != QDialog::Accepted || dialog->ChosenFolder.isEmpty())
            return;
        TAddVolumeRequest request;
        request.Folder = dialog->ChosenFolder;
        request.Title = dialog->ChosenTitle;
        request.Serial = dialog->edser->text();
        request.Levels = quint16(dialog->edLevels->value());
        request.FoldersOnly = Session.FoldersOnly;
        request.Texts = dialog->ChosenTexts;
        request.CheckSerial = Session.CheckSerial;
        request.AlphaSort = Session.AlphaSort;
        request.Checksums = dialog->cbChecksums->isChecked();
        // A null pointer stands for a scan without thumbnails.
        request.Thumbnails = dialog->cbThumbnails->isChecked() ? &Session.Thumbnails : nullptr;
        request.SelectNode = [this](TLibNode* Node) { SelectNode(Node); };
        request.VolumeCreated = [this, dialog](TLibNode* Volume) {
            // A volume added while only the collections are shown would not be seen.
            if (tab->currentIndex() == 0)
                tab->setCurrentIndex(1);
            // LinkFromVolumeTree is given only the collection, so the new volume must already be
            // selected in the tree.
            if (TLibNode* collection = dialog->ChosenCollection()) {
                SelectNode(Volume);
                LinkFromVolumeTree(collection);
            }
        };
        // dropEvent tests tbAdd as well, so a folder dropped during the scan is refused.
        setScanCommands(false);
        try {
            TVolumeScan scan = Session.NewScan();
            AddVolume(scan, request);
        } catch (const EKavorex& e) {
            ShowErrorText(e.Message());
            return;
        }
        // The next round's dialog opens with the commands enabled; the guard above acts only when
        // the loop is left.
        setScanCommands(true);
    } while (dialog->cbNew->isChecked());
}

void TfrmMain::AddMediumVolume(const QString& MountPoint)
{
    NewVolumeDialog()->lvMedia->ChooseWhenListed(MountPoint);
    tbAddClick();
}
