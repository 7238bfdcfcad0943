// kx_frmNewVolume.h: the add-volume dialog: source folder, title, scan texts, collection, handlers
#pragma once
#include "gui/scan/kx_gui_ScanPages.h"
#include "model/kx_unit_LibTree.h"
#include "platform/kx_unit_Media.h"
#include <QDialog>
#include <functional>

class TMediaList;
class TSession;
class QFileSystemModel;
class QIcon;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeView;

/// Kept by its owner and shown again for every add, so "I&ncrement Volume Title" can count on
/// from the previous title. Controls carry their given object names. It watches the collections
/// tree it listed, so a node deleted after the list was filled is no longer offered or chosen.
class TfrmNewVolume final : public QDialog, private TTreeObserver
{
    Q_OBJECT
public:
    explicit TfrmNewVolume(TSession& Session, QWidget* Parent = nullptr);
    ~TfrmNewVolume() override;

    /// Where the dialog keeps its values in the key store.
    static const QString RegistryKey;

    /// Set before a show: the folder to add in place of the last source (a folder dropped on
    /// the main window); the show takes it and empties it.
    QString GivenFolder;

    // Results of the last OK.
    QString ChosenFolder;
    QString ChosenTitle;
    TScanTexts ChosenTexts; // the texts and location the new volume takes
    /// The collections node chosen in combo, or nullptr for none, also when the chosen node
    /// has been deleted since (the add's scan runs events after the dialog closed).
    TLibNode* ChosenCollection() const;

    // Set by the owner: the locations editor of F3 (Texts holds the categories editor of F2),
    // the extensions editor and the picture of a collections node.
    std::function<void()> EditLocations;
    TExtensionEditor EditExtensions; // a double click on a handler row
    std::function<QIcon(const TLibNode* Node)> CollectionPicture;

    /// The folder selected in the folder tree cbDr ("/" separated, without a trailing "/"),
    /// and the way to select one.
    QString PickerPath() const;
    void SetPickerPath(const QString& Path);

    // Handlers.
    void FormShow();
    void FormClose();
    void OKBtnClick();
    void cbDrChange();
    void edFolderChange();
    void btnBrowseClick();
    void btnOpenClick();
    void tbLocClick();
    /// A medium chosen in lvMedia becomes the source, titled with its label.
    void lvMediaChosen(const TMedium& Medium);
    /// F2, F3, F4 and F6; false for any other key.
    bool FormKeyDown(int Key);

    // Controls.
    QTabWidget* pc = nullptr;
    QLineEdit* edTitle = nullptr;
    QLineEdit* edFolder = nullptr;
    TMediaList* lvMedia = nullptr; // the mounted removable media
    QTreeView* cbDr = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnOpen = nullptr;
    QLineEdit* edser = nullptr;
    QSpinBox* edLevels = nullptr;
    QCheckBox* cbFoldersOnly = nullptr;
    QCheckBox* cbChecksums = nullptr; // off by default: reading every file takes as long as the medium
    QCheckBox* cbThumbnails = nullptr; // off by default, as checksums: photos are read whole
    TScanTextControls Texts; // filecat, tbCat, filecom, cbAddFolders, cbAddFiles
    QComboBox* volLoc = nullptr;
    QToolButton* tbLoc = nullptr;
    QComboBox* combo = nullptr;
    QTreeWidget* lv_Ext = nullptr;
    QCheckBox* cbNew = nullptr;
    QCheckBox* cbIncr = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    /// Title as the source suggests it, unless "Increment" or the user's own title keeps the old.
    void proposeTitle(const QString& Title);
    TSession& m_session; // not owned: the main window's
    void buildVolumePage(QWidget* Page);
    void buildPropertiesPage(QWidget* Page);
    void fillCollections();
    void readRegistry();
    void BeforeDestroy(TLibNode* Node) override;
    void TreeDestroyed(TLibTree* Tree) override;

    QFileSystemModel* m_folders = nullptr;
    TLibTree* m_collections = nullptr; // not owned: the tree combo was filled from
    QString m_pickerRoot;
    bool m_titleTyped = false; // the user typed the title since the dialog opened: a folder keeps it
};
