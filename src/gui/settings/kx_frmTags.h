// kx_frmTags.h: the editor of the tag captions, a key and caption table
#pragma once
#include "gui/settings/kx_gui_DialogButtons.h"
#include <QDialog>
#include <QStringList>

class QAction;
class QTableWidget;
class QToolBar;

class TfrmTags final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTags(QWidget* Parent = nullptr);

    /// Shows the "key=caption" Lines, modal; on OK Lines takes the table's lines.
    bool Execute(QStringList& Lines);

    QStringList Lines() const;
    void SetLines(const QStringList& Lines);

    void tbAddClick();
    void tbDeleteClick();
    void tbLoadClick();
    void tbSaveClick();

    QToolBar* tb = nullptr;
    QAction* tbLoad = nullptr;
    QAction* tbSave = nullptr;
    QAction* tbAdd = nullptr;
    QAction* tbDelete = nullptr;
    QAction* tbHelp = nullptr;
    QTableWidget* vle = nullptr;
    TDialogButtons Buttons;

private:
    void appendRow(const QString& Key, const QString& Caption);
};
