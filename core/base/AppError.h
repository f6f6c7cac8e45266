#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

// The one error type of the program. It carries the message the user sees in
// the error box; handlers catch it at their boundary and show it there.
class AppError : public std::exception
{
public:
    explicit AppError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The error box's text: a full stop is added unless the message is empty or
// already ends in a character whose code is at most that of the full stop.
inline QString errorBoxText(const QString &message)
{
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + u'.';
}

// The system's description of an error number in the language installed
// (QCoreApplication's translators), without a final full stop, as the
// messages quote it ("No space left on device"). Not strerror(): its language
// follows the locale, which need not be the language the windows speak.
QString systemReason(int error);
