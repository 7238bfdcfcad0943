// kx_unit_Error.h: the error that ends a command; its message is a language text
#pragma once
#include <QString>
#include <exception>

class EKavorex : public std::exception
{
public:
    explicit EKavorex(QString Message)
        : m_message(std::move(Message))
        , m_utf8(m_message.toUtf8())
    {
    }
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
