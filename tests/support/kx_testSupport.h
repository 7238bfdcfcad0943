// kx_testSupport.h: shared helpers of the tests
#pragma once
#include "platform/kx_unit_Ask.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <deque>

// The folder of real files made by other programs beside the checkout, or empty when
// it is absent (tests then QSKIP).
QString SharedFixturesDir();
// The project's own small fixture files (tests/fixtures).
QString TestFixturesDir();

// The bytes of a file, empty when it cannot be read.
QByteArray ReadFileBytes(const QString& FileName);
// Writes Data as the whole file; false when it cannot.
bool WriteFileBytes(const QString& FileName, const QByteArray& Data);

// An ask service that answers from a script and records every question it was asked.
class TScriptedAsk final : public TAskService
{
public:
    std::deque<TAskAnswer> Answers; // next answers; when empty: Yes / Ok
    std::deque<QString> Inputs; // next input box texts; when empty: the input is cancelled
    QStringList Asked; // every text shown, in order
    std::deque<QString> FileNames; // next file dialog results; when empty: cancelled
    QList<TFileRequest> FileRequests; // every file dialog asked for, in order

    TAskAnswer Ask(const QString& Text, TAskKind Kind, TAskButtons Buttons) override;
    bool Input(const QString& Caption, const QString& Prompt, QString& Value) override;
    QString FileName(const TFileRequest& Request) override;
};

// Installs a TScriptedAsk for the life of this object and restores the previous service.
class TAskScope
{
public:
    TAskScope();
    ~TAskScope();
    TScriptedAsk& operator*() { return *m_ask; }
    TScriptedAsk* operator->() { return m_ask; }

private:
    TScriptedAsk* m_ask;
    std::unique_ptr<TAskService> m_previous;
};
