// kx_unit_Ask.cpp: the default ask service and the shorthands
#include "platform/kx_unit_Ask.h"
#include <cstdio>

namespace {

// Routes questions, messages and file dialogs through one replaceable service, held in current().
// The shorthands at the end fill in a request and hand it to Asker(), so a service installed with
// SetAsker answers them too. Until one is installed, the console class replies without waiting for
// anybody: it prints the text to stderr and agrees.
class TConsoleAsk final : public TAskService
{
public:
    TAskAnswer Ask(const QString& Text, TAskKind, TAskButtons Buttons) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(Text));
        return (Buttons == TAskButtons::Ok || Buttons == TAskButtons::OkCancel) ? TAskAnswer::Ok : TAskAnswer::Yes;
    }
    // Accepts the default: Value keeps what the caller put into it.
    bool Input(const QString&, const QString&, QString&) override { return true; }
    // Without a window there is nobody to pick a file: cancelled.
    QString FileName(const TFileRequest&) override { return {}; }
};

std::unique_ptr<TAskService>& current()
{
    // Built on first use, so a call during another file's static initialization finds a service
    // too.
    static std::unique_ptr<TAskService> service = std::make_unique<TConsoleAsk>();
    return service;
}

} // namespace

TAskService& Asker()
{
    return *current();
}

std::unique_ptr<TAskService> SetAsker(std::unique_ptr<TAskService> Service)
{
    std::unique_ptr<TAskService> previous = std::move(current());
    // A null Service brings the console one back, so Asker() has an object to return.
    current() = Service ? std::move(Service) : std::make_unique<TConsoleAsk>();
    return previous;
}

void ShowMessageText(const QString& Text)
{
    Asker().Ask(Text, TAskKind::Information, TAskButtons::Ok);
}

void ShowErrorText(const QString& Text)
{
    Asker().Ask(Text, TAskKind::Error, TAskButtons::Ok);
}

bool Confirm(const QString& Text)
{
    return Asker().Ask(Text, TAskKind::Confirmation, TAskButtons::YesNo) == TAskAnswer::Yes;
}

QString AskOpenFileName(const QString& Caption, const QString& Filter, const QString& Start)
{
    return Asker().FileName({ TFileDialogKind::Open, Caption, Filter, QString(), Start });
}

QString AskSaveFileName(
    const QString& Caption, const QString& Filter, const QString& DefaultSuffix, const QString& Start)
{
    return Asker().FileName({ TFileDialogKind::Save, Caption, Filter, DefaultSuffix, Start });
}

QString AskFolderName(const QString& Caption, const QString& Start)
{
    return Asker().FileName({ TFileDialogKind::Folder, Caption, QString(), QString(), Start });
}
