// kx_unit_Ask.h: the one replaceable service for message boxes and input boxes
#pragma once
#include <QString>
#include <memory>

// Answers of a question, as the message boxes of the program offer them.
enum class TAskAnswer { Yes, No, Cancel, Ok };
enum class TAskButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class TAskKind { Information, Warning, Error, Confirmation };
enum class TFileDialogKind { Open, Save, Folder };

// What a file or folder dialog is asked for. Filter uses Qt's form ("Catalogs (*.KXC);;All Files (*)").
struct TFileRequest
{
    TFileDialogKind Kind = TFileDialogKind::Open;
    QString Caption;
    QString Filter;
    QString DefaultSuffix; // Save: added when the name typed has no extension
    QString Start; // folder or file the dialog starts at
    bool ConfirmReplace = true; // Save: false when the caller asks its own question
};

class TAskService
{
public:
    virtual ~TAskService() = default;
    // Shows Text with the buttons and returns the button chosen.
    virtual TAskAnswer Ask(const QString& Text, TAskKind Kind, TAskButtons Buttons) = 0;
    // Input box: returns false when the user cancels; Value holds the default on entry.
    virtual bool Input(const QString& Caption, const QString& Prompt, QString& Value) = 0;
    // File or folder dialog: the chosen path, or an empty text when cancelled. A save dialog
    // asks before overwriting an existing file.
    virtual QString FileName(const TFileRequest& Request) = 0;
};

// The service in use. Without a window (tests, kavorex-cli) a default answers every
// question with its first button (Yes/Ok) and writes messages to stderr.
TAskService& Asker();
// Installs a service; the previous one is returned so a test can put it back.
std::unique_ptr<TAskService> SetAsker(std::unique_ptr<TAskService> Service);

// Shorthands used throughout the program.
void ShowMessageText(const QString& Text);
void ShowErrorText(const QString& Text);
bool Confirm(const QString& Text); // Yes/No question; true on Yes
// File dialogs through the service; an empty result means cancelled.
QString AskOpenFileName(const QString& Caption, const QString& Filter, const QString& Start = {});
QString AskSaveFileName(
    const QString& Caption, const QString& Filter, const QString& DefaultSuffix, const QString& Start = {});
QString AskFolderName(const QString& Caption, const QString& Start = {});
