// kx_testSupport.cpp: shared helpers of the tests
#include "kx_testSupport.h"
#include <QDir>
#include <QFile>

// Finds fixture folders, moves whole files to and from memory, and replaces the program's ask
// service with a scripted one. TAskScope puts a TScriptedAsk in place through SetAsker; questions
// then take their answers from the front of its queues and are recorded as they come. An empty
// queue falls back to a default answer or a cancel, so a test scripts just the answers that matter
// to it.
QString SharedFixturesDir()
{
    QString dir = qEnvironmentVariable("KX_SHARED_FIXTURES", QStringLiteral(KX_SHARED_FIXTURES));
    return QDir(dir).exists() ? QDir(dir).absolutePath() : QString();
}

QString TestFixturesDir()
{
    return QStringLiteral(KX_TEST_FIXTURES);
}

QByteArray ReadFileBytes(const QString& FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFileBytes(const QString& FileName, const QByteArray& Data)
{
    QFile f(FileName);
    return f.open(QIODevice::WriteOnly) && f.write(Data) == Data.size() && f.flush();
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

QString TScriptedAsk::FileName(const TFileRequest& Request)
{
    FileRequests << Request;
    if (FileNames.empty())
        return {};
    QString name = FileNames.front();
    FileNames.pop_front();
    return name;
}

TAskScope::TAskScope()
{
    auto ask = std::make_unique<TScriptedAsk>();
    m_ask = ask.get();
    // SetAsker takes ownership of the script, so m_ask stays a plain pointer, and nested scopes
    // must end in reverse order.
    m_previous = SetAsker(std::move(ask));
}

TAskScope::~TAskScope()
{
    SetAsker(std::move(m_previous));
}
