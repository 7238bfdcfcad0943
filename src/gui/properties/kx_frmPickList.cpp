// kx_frmPickList.cpp: the pick list of the properties dialog's Tags page
#include "gui/properties/kx_frmPickList.h"
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPickList::TfrmPickList(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmPickList"));
    setWindowTitle(QStringLiteral("Pick List"));
    clbKeys = new QListWidget(this);
    clbKeys->setObjectName(QStringLiteral("clbKeys"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clbKeys);
    layout->addWidget(buttons);
}

QStringList TfrmPickList::Pick(const QStringList& Captions)
{
    // The dialog can be used again: the rows and check marks of an earlier call go first.
    clbKeys->clear();
    for (const QString& caption : Captions) {
        auto* item = new QListWidgetItem(caption, clbKeys);
        // Without the selectable and editable flags a row can only be checked. The box appears
        // because a check state is set, even an unchecked one.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    QStringList checked;
    // Cancelling and accepting with nothing checked give the same empty list, so a caller cannot
    // tell them apart.
    if (exec() != QDialog::Accepted)
        return checked;
    // Rows are read from top to bottom, not in the order of checking.
    for (int i = 0; i < clbKeys->count(); ++i) {
        if (clbKeys->item(i)->checkState() == Qt::Checked)
            checked << clbKeys->item(i)->text();
    }
    return checked;
}
