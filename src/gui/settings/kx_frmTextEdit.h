// kx_frmTextEdit.h: the plain-text editor of a list (categories, locations, the favorites file)
#pragma once
#include "gui/settings/kx_gui_DialogButtons.h"
#include <QDialog>
#include <QStringList>

class QAction;
class QPlainTextEdit;
class QToolBar;

class TfrmTextEdit final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTextEdit(QWidget* Parent = nullptr);

    /// Shows Lines under Caption, modal; on OK Lines takes the edited lines. Loading and saving
    /// files change nothing of Lines before OK.
    bool Execute(const QString& Caption, QStringList& Lines);

    QStringList Lines() const;
    void SetLines(const QStringList& Lines);

    void tbLoadClick();
    void tbSaveClick();

    QToolBar* tb = nullptr;
    QAction* tbLoad = nullptr;
    QAction* tbSave = nullptr;
    QPlainTextEdit* Memo = nullptr;
    TDialogButtons Buttons;
};
