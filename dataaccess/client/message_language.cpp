/*
 * Resolves the language of the messages. A thread-local code set by a live MessageLanguage wins,
 * then the installed session source, then "C". Each MessageLanguage saves the thread's previous
 * code and puts it back in its destructor, so nested scopes unwind in order.
 */
#include "dataaccess/client/message_language.h"

namespace {

MessageLanguageSource g_messageLanguage = nullptr;
thread_local QString t_screenLanguage; // a MessageLanguage in force; empty for the session's

} // namespace

void set_message_language_source(MessageLanguageSource source)
{
    g_messageLanguage = source;
}

QString message_language_code()
{
    if (!t_screenLanguage.isEmpty())
        return t_screenLanguage;
    return g_messageLanguage ? g_messageLanguage() : QStringLiteral("C");
}

QString message_text(const QString &chinese, const QString &english)
{
    return message_language_code() == QLatin1String("E") ? english : chinese;
}

MessageLanguage::MessageLanguage(const QString &languageCode)
    : m_previous(t_screenLanguage)
{
    // An empty code becomes "C", so an active scope never falls through to the session source.
    t_screenLanguage = languageCode.isEmpty() ? QStringLiteral("C") : languageCode;
}

MessageLanguage::~MessageLanguage()
{
    t_screenLanguage = m_previous;
}
