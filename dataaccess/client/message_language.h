#pragma once

#include <QString>

// The language the client layer's messages are raised in: the session's, as the business data module
// keeps it (it hands over its source at its creation; "C" without one), unless a screen that speaks
// one language whatever the session's (the trustee screens speak English) holds a MessageLanguage for
// the while it saves. Scopes nest; each thread has its own.
using MessageLanguageSource = QString (*)();
void set_message_language_source(MessageLanguageSource source);
QString message_language_code();
// A text in the messages' language: the English one only when the code is "E", the Chinese otherwise.
QString message_text(const QString &chinese, const QString &english);
class MessageLanguage
{
public:
    explicit MessageLanguage(const QString &languageCode);
    ~MessageLanguage();
    MessageLanguage(const MessageLanguage &) = delete;
    MessageLanguage &operator=(const MessageLanguage &) = delete;

private:
    QString m_previous;
};
