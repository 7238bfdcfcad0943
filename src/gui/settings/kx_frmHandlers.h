// kx_frmHandlers.h: the handlers dialog: switching file handlers on and off, editing their extensions
#pragma once
#include "gui/settings/kx_gui_DialogButtons.h"
#include "gui/settings/kx_gui_HandlerView.h"
#include <QDialog>

class TSession;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmHandlers final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHandlers(TSession& Session, QWidget* Parent = nullptr);

    /// How a row's extensions are edited (the extension editor of the main window).
    void SetExtensionEditor(TExtensionEditor Editor) { m_editor = std::move(Editor); }

    // Changes take effect as they are made; OK and Cancel only close.
    void FormShow();
    void lv_extChange(QTreeWidgetItem* Row, int Column);
    void lv_extDblClick();
    void btnDefaultsClick();

    QTreeWidget* lv_ext = nullptr;
    QTabWidget* pages = nullptr;
    QPushButton* btnDefaults = nullptr;
    TDialogButtons Buttons;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TSession& m_session; // not owned: the main window's
    void fillView();
    TExtensionEditor m_editor;
};
