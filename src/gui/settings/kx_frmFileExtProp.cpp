// kx_frmFileExtProp.cpp: the editor of one handler's file extensions
#include "gui/settings/kx_frmFileExtProp.h"
#include "gui/settings/kx_gui_HandlerView.h"
#include "platform/kx_unit_Ask.h"
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

// Edits a list of file extensions in a modal dialog. Execute copies the caller's list into the
// list widget, which holds the working copy that Add and Delete change. It is read back only when
// the dialog is accepted, so cancelling leaves the caller's list as it was.
TfrmFileExtProp::TfrmFileExtProp(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmFileExtProp"));
    resize(254, 273);
    auto* layout = new QVBoxLayout(this);
    tb = new QToolBar(this);
    tb->setObjectName(QStringLiteral("tb"));
    tbAdd = tb->addAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Add"));
    tbAdd->setObjectName(QStringLiteral("tbAdd"));
    tb->addSeparator();
    tbDelete = tb->addAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Delete"));
    tbDelete->setObjectName(QStringLiteral("tbDelete"));
    // The keys work wherever the focus is in the dialog.
    for (auto [action, key] : { std::pair { tbAdd, Qt::Key_F3 }, std::pair { tbDelete, Qt::Key_F4 } }) {
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
    }
    layout->addWidget(tb);
    lb_FileExt = new QListWidget(this);
    lb_FileExt->setObjectName(QStringLiteral("lb_FileExt"));
    layout->addWidget(lb_FileExt, 1);
    Buttons = AddDialogButtons(this, layout);
    connect(tbAdd, &QAction::triggered, this, &TfrmFileExtProp::tbAddClick);
    connect(tbDelete, &QAction::triggered, this, &TfrmFileExtProp::tbDeleteClick);
}

bool TfrmFileExtProp::Execute(const QString& Caption, QStringList& Extensions)
{
    setWindowTitle(Caption);
    // Without this, a second Execute on the same dialog would still show the lines of the first.
    lb_FileExt->clear();
    lb_FileExt->addItems(Extensions);
    if (exec() != QDialog::Accepted)
        return false;
    // The parameter hides the method of the same name, hence this->.
    Extensions = this->Extensions();
    return true;
}

QStringList TfrmFileExtProp::Extensions() const
{
    QStringList lines;
    for (int i = 0; i < lb_FileExt->count(); ++i)
        lines << lb_FileExt->item(i)->text();
    return lines;
}

void TfrmFileExtProp::tbAddClick()
{
    QString text;
    if (!Asker().Input(windowTitle(), windowTitle(), text))
        return;
    lb_FileExt->addItems(NormalizedExtensions({ text }));
}

void TfrmFileExtProp::tbDeleteClick()
{
    const int row = lb_FileExt->currentRow();
    // The row is -1 when there is no current item. An item can also be current without being
    // selected, and then nothing is removed.
    if (row < 0 || lb_FileExt->count() <= 1 || !lb_FileExt->currentItem()->isSelected())
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete lb_FileExt->takeItem(row);
}
