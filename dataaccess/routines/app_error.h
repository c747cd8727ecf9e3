#pragma once

#include <QString>

#include <exception>

// The one exception type of the system: it carries the message the user is shown.
// Raised wherever an operation cannot go on; the guard at the slot boundary shows it.
class AppError : public std::exception
{
public:
    explicit AppError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Ends an operation without a message box: the user cancelled, or the message was already shown.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void raise_error(const QString &message)
{
    throw AppError(message);
}
[[noreturn]] inline void silent_abort()
{
    throw SilentAbort();
}
