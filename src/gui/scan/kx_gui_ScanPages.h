// kx_gui_ScanPages.h: the controls the add-volume and update dialogs share: scan texts and handler list
#pragma once
#include "gui/settings/kx_gui_HandlerView.h"
#include "model/kx_unit_ScanTexts.h"
#include <QString>
#include <functional>
#include <initializer_list>

class QCheckBox;
class QDialog;
class QDialogButtonBox;
class QPushButton;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QWidget;
class TStringList;

/// A new control of type T below Parent, with the object name the language engine finds it by.
template <typename T> T* NamedControl(QWidget* Parent, const char* Name)
{
    auto* control = new T(Parent);
    control->setObjectName(QString::fromLatin1(Name));
    return control;
}

/// Category and comments for the entries a scan adds, and which entries get them.
struct TScanTextControls
{
    QComboBox* filecat = nullptr;
    QToolButton* tbCat = nullptr;
    QLineEdit* filecom = nullptr;
    QCheckBox* cbAddFolders = nullptr;
    QCheckBox* cbAddFiles = nullptr;
    /// The categories editor (the dialog's owner sets it); tbCat and F2 run it.
    std::function<void()> EditCategories;
    /// Not owned: the categories filecat lists (the dialog sets it).
    const TStringList* Categories = nullptr;

    /// Adds the controls, named as above, as rows of Layout; their parent is Page.
    void Build(QWidget* Page, QFormLayout* Layout);
    /// Runs the categories editor, then lists the edited categories in filecat.
    void tbCatClick();
    /// The category, comments and where they go, as the controls show them.
    TScanTexts Chosen() const;
};

/// The check box cbChecksums ("read every file for its content checksum"), unchecked, as a
/// row of Layout.
QCheckBox* BuildChecksumBox(QWidget* Page, QFormLayout* Layout);
/// The check box cbThumbnails ("keep a thumbnail of every photo"), unchecked, as a row of Layout.
QCheckBox* BuildThumbnailBox(QWidget* Page, QFormLayout* Layout);

/// An editable combo box whose drop-down lists List; the typed text stays.
void FillListCombo(QComboBox* Combo, const TStringList& List);

/// The handler list lv_Ext on Page: check marks set the handlers' Active flags, a double click
/// edits the extensions with *Editor (set or replaced later by the dialog's owner; an input box
/// when empty), each row's tool tip describes its handler.
QTreeWidget* BuildHandlerPage(QWidget* Page, const TExtensionEditor* Editor);
/// Rows for Handlers.
void LoadHandlerPage(QTreeWidget* View, THandlerList& Handlers);

/// OK and Cancel named OKBtn and CancelBtn: Cancel rejects, OK runs OkClick.
QDialogButtonBox* BuildOkCancel(QDialog* Dialog, QPushButton*& OK, QPushButton*& Cancel, std::function<void()> OkClick);
/// The function keys of a dialog, handled wherever the focus is inside it.
void BindFunctionKeys(QDialog* Dialog, std::initializer_list<int> Keys, std::function<bool(int Key)> KeyDown);
