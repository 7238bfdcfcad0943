// kx_frmFileExtProp.h: the editor of one handler's file extensions
#pragma once
#include "gui/settings/kx_gui_DialogButtons.h"
#include <QDialog>
#include <QStringList>

class QAction;
class QListWidget;
class QToolBar;

class TfrmFileExtProp final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFileExtProp(QWidget* Parent = nullptr);

    /// Shows Extensions under Caption (the handler's description), modal; on OK Extensions
    /// takes the list's lines.
    bool Execute(const QString& Caption, QStringList& Extensions);
    QStringList Extensions() const;

    /// Asks for an extension and appends it upper-cased, with a leading ".".
    void tbAddClick();
    /// Removes the selected extension unless it is the only one left.
    void tbDeleteClick();

    QToolBar* tb = nullptr;
    QAction* tbAdd = nullptr;
    QAction* tbDelete = nullptr;
    QListWidget* lb_FileExt = nullptr;
    TDialogButtons Buttons;
};
