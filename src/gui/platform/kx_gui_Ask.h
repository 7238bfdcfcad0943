// kx_gui_Ask.h: the ask service of the desktop: message boxes and input boxes
#pragma once
#include "platform/kx_unit_Ask.h"

class QWidget;

class TGuiAsk final : public TAskService
{
public:
    /// Parent is the window the boxes belong to (not owned; may be nullptr).
    explicit TGuiAsk(QWidget* Parent = nullptr)
        : m_parent(Parent)
    {
    }
    TAskAnswer Ask(const QString& Text, TAskKind Kind, TAskButtons Buttons) override;
    bool Input(const QString& Caption, const QString& Prompt, QString& Value) override;
    QString FileName(const TFileRequest& Request) override;

private:
    QWidget* m_parent;
};

/// Makes the desktop boxes the ask service in use (the program does this at start).
void InstallGuiAsk(QWidget* Parent);
