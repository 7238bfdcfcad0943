// kx_gui_DialogButtons.cpp: the OK, Cancel and Help buttons at the foot of the settings dialogs
#include "gui/settings/kx_gui_DialogButtons.h"
#include "gui/settings/kx_gui_Help.h"
#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace {

// Builds a panel of named buttons, appends it to the dialog's layout and wires it to the dialog.
// The panel owns the buttons and the dialog owns the panel, so the returned struct holds plain
// pointers that are valid only as long as the dialog lives.
QPushButton* namedButton(const char* Name, const QString& Caption, QWidget* Parent)
{
    auto* b = new QPushButton(Caption, Parent);
    b->setObjectName(QString::fromLatin1(Name));
    return b;
}

} // namespace

TDialogButtons AddDialogButtons(QDialog* Dialog, QBoxLayout* Layout)
{
    TDialogButtons b;
    b.panBtn = new QWidget(Dialog);
    b.panBtn->setObjectName(QStringLiteral("panBtn"));
    b.Layout = new QHBoxLayout(b.panBtn);
    b.OKBtn = namedButton("OKBtn", QStringLiteral("OK"), b.panBtn);
    b.CancelBtn = namedButton("CancelBtn", QStringLiteral("Cancel"), b.panBtn);
    b.HelpBtn = namedButton("HelpBtn", QStringLiteral("&Help"), b.panBtn);
    b.OKBtn->setDefault(true);
    // The stretch takes the spare width and keeps the buttons at the right.
    b.Layout->addStretch(1);
    b.Layout->addWidget(b.OKBtn);
    b.Layout->addWidget(b.CancelBtn);
    b.Layout->addWidget(b.HelpBtn);
    Layout->addWidget(b.panBtn);
    // accept is virtual, so a dialog that overrides it gets the click in its own version.
    QObject::connect(b.OKBtn, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(b.CancelBtn, &QPushButton::clicked, Dialog, &QDialog::reject);
    QObject::connect(b.HelpBtn, &QPushButton::clicked, Dialog, [] { ShowHelpContents(); });
    return b;
}
