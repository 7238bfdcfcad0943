// kx_unit_Ask.cpp: the default ask service and the shorthands
#include "kx_unit_Ask.h"
#include <cstdio>

namespace {

class TConsoleAsk final : public TAskService
{
public:
    TAskAnswer Ask(const QString& Text, TAskKind, TAskButtons Buttons) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(Text));
        return (Buttons == TAskButtons::Ok || Buttons == TAskButtons::OkCancel) ? TAskAnswer::Ok : TAskAnswer::Yes;
    }
    bool Input(const QString&, const QString&, QString&) override { return true; }
};

std::unique_ptr<TAskService>& current()
{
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
