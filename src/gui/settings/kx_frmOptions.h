// kx_frmOptions.h: the options dialog: every setting of the session on six pages
#pragma once
#include "gui/settings/kx_gui_DialogButtons.h"
#include <QDialog>
#include <vector>

class TSession;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

class TfrmOptions final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOptions(TSession& Session, QWidget* Parent = nullptr);

    /// Fills every control from its member and shows the first page.
    void FormShow();
    /// Copies every control back into its member.
    void OKBtnClick();
    /// The defaults, applied to the session at once; the controls show them.
    void btnResetClick();
    /// Browses for the file of the box that the tag names (0 images, 1 favorites, 2
    /// locations, 3 categories, 4 tags).
    void Browse(int Tag);

    /// What the text of the comment separator combo stands for: an item's caption its
    /// separator ("Tab" a tab, "New Line" CR LF), any other text itself; and the item that
    /// stands for a separator, or -1.
    static QString SeparatorFromText(const QString& Text);
    static int ComboIndexOfSeparator(const QString& Separator);

    QTabWidget* pcOptions = nullptr;
    // General
    QCheckBox* cbSave = nullptr;
    QCheckBox* cbOpen = nullptr;
    QCheckBox* cbMulti = nullptr;
    QCheckBox* cbAddLoc = nullptr;
    QCheckBox* cbAddCat = nullptr;
    QCheckBox* cbAddTag = nullptr;
    // New volumes
    QCheckBox* cbSer = nullptr;
    QCheckBox* cbFoldersOnly = nullptr;
    QCheckBox* cbOfferMedia = nullptr;
    // View
    QCheckBox* cbShow = nullptr;
    QCheckBox* cbSort = nullptr;
    QComboBox* cbK = nullptr;
    QCheckBox* cbDisableCtrls = nullptr;
    QCheckBox* cb_msg = nullptr;
    QComboBox* cbSep = nullptr;
    QLineEdit* edImg = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    // Find
    QCheckBox* cb_findLocate = nullptr;
    // Confirmations
    QCheckBox* cb_confDelfile = nullptr;
    QCheckBox* cb_confDelfolder = nullptr;
    QCheckBox* cb_confDelvol = nullptr;
    QCheckBox* cb_confSave = nullptr;
    QCheckBox* cb_confExit = nullptr;
    QCheckBox* cb_confNew = nullptr;
    QCheckBox* cb_confRep = nullptr;
    QCheckBox* cb_confReload = nullptr;
    QCheckBox* cb_confClose = nullptr;
    QCheckBox* cb_confDelCol = nullptr;
    // Files
    QLineEdit* edFav = nullptr;
    QLineEdit* edLoc = nullptr;
    QLineEdit* edCat = nullptr;
    QLineEdit* edTag = nullptr;
    QToolButton* btnBrowse1 = nullptr;
    QToolButton* btnBrowse2 = nullptr;
    QToolButton* btnBrowse3 = nullptr;
    QToolButton* btnBrowse4 = nullptr;

    QPushButton* btnReset = nullptr;
    TDialogButtons Buttons;

    void accept() override;

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TSession& m_session; // not owned: the main window's
    struct TBoolBinding
    {
        QCheckBox* Box;
        bool* Member;
    };
    std::vector<TBoolBinding> boolBindings() const;
    QLineEdit* fileBox(int Tag) const;
};
