// kx_frmProperties.h: the properties dialog for the library, a volume, folders, files and their tags
#pragma once
#include "properties/kx_unit_Properties.h"
#include <QDialog>
#include <functional>
#include <memory>

class TSession;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class TFolderFileSizeThread;

class TfrmProperties final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProperties(TSession& Session, QWidget* Parent = nullptr);
    ~TfrmProperties() override;

    /// What the next show fills from (references for that use only): see TPropertiesEdit::Fill.
    void SetSelection(const QList<TLibFolderItem*>& Entries, const QList<TLibNode*>& Nodes, TLibNode* Current);

    /// Set while writing back; read by the caller after OK.
    bool Changed = false;
    /// The main window's list editors; after each the drop-downs are filled again.
    std::function<void()> EditCategories;
    std::function<void()> EditLocations;
    /// The text editor for comments: Caption, the text in and out; false when cancelled.
    std::function<bool(const QString& Caption, QString& Text)> EditText;

    void Fill();
    void WriteBack();
    /// The total of a size computation is shown in infoFis, volsize and catSize; tests wait on it.
    bool SizeThreadsRunning() const;

    // Handlers.
    void tbCatClick();
    void tbLocClick();
    void tbEditClick(); // all four "Edit Comments" buttons
    void tbEditDriveClick();
    void btnRefreshClick();
    void cbRecClick();
    void tbAddClick();
    void tbDeleteClick();
    void OKBtnClick();

    // Controls, named as their object names.
    QTabWidget* pcProp = nullptr;
    QWidget* tsLibrary = nullptr;
    QWidget* tsVolume = nullptr;
    QWidget* tsFolder = nullptr;
    QWidget* tsFile = nullptr;
    QWidget* tsTags = nullptr;
    QTableWidget* vle = nullptr;
    QToolBar* tb = nullptr;
    QAction* tbAdd = nullptr;
    QAction* tbDelete = nullptr;
    QToolButton* tbEditDrive = nullptr;
    QCheckBox* cb_rec_vol = nullptr;
    QCheckBox* cb_rec_volow = nullptr;
    QCheckBox* cb_rec_fol = nullptr;
    QCheckBox* cb_rec_folow = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    TSession& m_session; // not owned: the main window's
    QWidget* buildLibraryPage();
    QWidget* buildVolumePage();
    QWidget* buildFolderPage();
    QWidget* buildFilePage();
    QWidget* buildTagsPage();
    QLineEdit* readOnly(int Text);
    QComboBox* listBox(int Text);
    QPlainTextEdit* commentBox(int Text);
    QToolButton* button(const char* Name, const QString& Caption, void (TfrmProperties::*Handler)());
    void setText(int Text, const QString& Value);
    QString text(int Text) const;
    void fillLists();
    void startSizeThreads();
    void startSizeThread(std::unique_ptr<TFolderFileSizeThread>& Thread, const TLibNode* Node, int Target);
    void stopSizeThreads();

    TPropertiesEdit m_edit;
    QList<TLibFolderItem*> m_entries;
    QList<TLibNode*> m_nodes;
    TLibNode* m_current = nullptr; // not owned; valid while the dialog is open
    std::array<QWidget*, ptCount> m_fields {}; // owned by the pages
    std::unique_ptr<TFolderFileSizeThread> m_librarySize;
    std::unique_ptr<TFolderFileSizeThread> m_volumeSize;
    std::unique_ptr<TFolderFileSizeThread> m_folderSize;
};
