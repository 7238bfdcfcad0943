// kx_frmUpdate.h: the update dialog: scan texts, the real source and its options, handlers
#pragma once
#include "gui/scan/kx_gui_ScanPages.h"
#include <QDialog>

class TSession;
class QPushButton;
class QSpinBox;
class QTabWidget;

/// The caller sets UpdateSource before showing and reads it back after OK. Controls carry their
/// given object names.
class TfrmUpdate final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUpdate(TSession& Session, QWidget* Parent = nullptr);

    QString UpdateSource;
    TScanTexts ChosenTexts; // the texts the updated folders and entries take
    TExtensionEditor EditExtensions; // set by the owner: a double click on a handler row

    // Handlers.
    void FormShow();
    void OKBtnClick();
    void cbRealClick();
    void edFolderChange();
    void SpeedButton1Click();
    /// F2 and F4; false for any other key.
    bool FormKeyDown(int Key);

    // Controls.
    QTabWidget* pc = nullptr;
    TScanTextControls Texts; // filecat, tbCat, filecom, cbAddFolders, cbAddFiles
    QLineEdit* edFolder = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QLineEdit* edser = nullptr;
    QSpinBox* edLevels = nullptr;
    QCheckBox* cbReal = nullptr;
    QCheckBox* cbDel = nullptr;
    QCheckBox* cbFoldersOnly = nullptr;
    QCheckBox* cbChecksums = nullptr; // off by default: reading every file takes as long as the medium
    QCheckBox* cbThumbnails = nullptr; // off by default, as checksums: photos are read whole
    QTreeWidget* lv_Ext = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TSession& m_session; // not owned: the main window's
    void buildSourcePage(QWidget* Page);
};
