// kx_gui_DialogButtons.h: the OK, Cancel and Help buttons at the foot of the settings dialogs
#pragma once

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

struct TDialogButtons
{
    QWidget* panBtn = nullptr;
    QHBoxLayout* Layout = nullptr; // buttons of the dialog's own go in front (insertWidget(0, ...))
    QPushButton* OKBtn = nullptr; // default button; accepts
    QPushButton* CancelBtn = nullptr; // rejects
    QPushButton* HelpBtn = nullptr; // opens the manual
};

/// Adds the panel "panBtn" with the named buttons at the end of Layout.
TDialogButtons AddDialogButtons(QDialog* Dialog, QBoxLayout* Layout);
