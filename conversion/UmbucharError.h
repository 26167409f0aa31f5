#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

// A failure whose message is a German text that can be shown to a user as it stands.
// Every error of the program's own derives from it, so the window needs one catch.
class UmbucharError : public std::exception
{
public:
    explicit UmbucharError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
