// kx_gui_Ask.cpp: the ask service of the desktop: message boxes and input boxes
#include "gui/platform/kx_gui_Ask.h"
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

// Answers the program's questions with modal Qt dialogs. Each call builds its dialog on the spot,
// blocks until it closes and turns Qt's result into the service's own terms: an answer value, a
// flag with the text, or a path that is empty after a cancel. InstallGuiAsk hands one instance
// over to SetAsker.
TAskAnswer TGuiAsk::Ask(const QString& Text, TAskKind Kind, TAskButtons Buttons)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(Text);
    switch (Kind) {
    case TAskKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case TAskKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TAskKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case TAskKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (Buttons) {
    case TAskButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TAskButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case TAskButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case TAskButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TAskAnswer::Yes;
    case QMessageBox::No:
        return TAskAnswer::No;
    case QMessageBox::Ok:
        return TAskAnswer::Ok;
    default:
        // Closing the box with Escape or its title bar is the safe answer.
        return Buttons == TAskButtons::YesNo ? TAskAnswer::No : TAskAnswer::Cancel;
    }
}

bool TGuiAsk::Input(const QString& Caption, const QString& Prompt, QString& Value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, Caption, Prompt, QLineEdit::Normal, Value, &ok);
    // Value is both the text shown first and the result: a cancel leaves the caller's text as it
    // was, and an empty text accepted with OK still counts as success.
    if (ok)
        Value = text;
    return ok;
}

QString TGuiAsk::FileName(const TFileRequest& Request)
{
    QFileDialog dialog(m_parent, Request.Caption, Request.Start, Request.Filter);
    switch (Request.Kind) {
    case TFileDialogKind::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case TFileDialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt adds the suffix to a name typed without one: with pdf, "cover" becomes "cover.pdf".
        dialog.setDefaultSuffix(Request.DefaultSuffix);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !Request.ConfirmReplace);
        break;
    case TFileDialogKind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        // Qt honours this option only in Directory mode, so the file mode has to be set too.
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The check above guarantees at least one entry, which constFirst needs.
    return dialog.selectedFiles().constFirst();
}

void InstallGuiAsk(QWidget* Parent)
{
    // The service keeps Parent as a bare pointer, so that window must outlive the service's use of
    // it.
    SetAsker(std::make_unique<TGuiAsk>(Parent));
}
