// kx_testSupport.cpp: shared helpers of the tests
#include "kx_testSupport.h"
#include <QDir>

QString SharedFixturesDir()
{
    QString dir = qEnvironmentVariable("KX_SHARED_FIXTURES", QStringLiteral(KX_SHARED_FIXTURES));
    return QDir(dir).exists() ? QDir(dir).absolutePath() : QString();
}

QString TestFixturesDir()
{
    return QStringLiteral(KX_TEST_FIXTURES);
}

TAskAnswer TScriptedAsk::Ask(const QString& Text, TAskKind, TAskButtons Buttons)
{
    Asked << Text;
    if (!Answers.empty()) {
        TAskAnswer a = Answers.front();
        Answers.pop_front();
        return a;
    }
    return (Buttons == TAskButtons::Ok || Buttons == TAskButtons::OkCancel) ? TAskAnswer::Ok : TAskAnswer::Yes;
}

bool TScriptedAsk::Input(const QString&, const QString& Prompt, QString& Value)
{
    Asked << Prompt;
    if (Inputs.empty())
        return false;
    Value = Inputs.front();
    Inputs.pop_front();
    return true;
}

TAskScope::TAskScope()
{
    auto ask = std::make_unique<TScriptedAsk>();
    m_ask = ask.get();
    m_previous = SetAsker(std::move(ask));
}

TAskScope::~TAskScope()
{
    SetAsker(std::move(m_previous));
}
