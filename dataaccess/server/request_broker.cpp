/*
 * Maps function codes to server objects and runs each request through the object its code names.
 * Registration turns a class name into its code by dropping a leading TServerObject in any case,
 * then trimming and upper-casing; lookups compare trimmed, upper-cased codes. A second
 * registration of a code replaces its object in place. dispatch lets the sessions admit the
 * request first, runs the matching object and then lets the sessions settle it; a code that no
 * object serves fails with 404.
 */
#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/server_sessions.h"

void RequestBroker::registerFactory(const QString &className, Factory factory)
{
    static const QString prefix = QStringLiteral("TServerObject");
    // TServerObjectExecSql gives EXECSQL, the code that dispatch matches against a request's
    // trimmed, upper-cased FunctionCode.
    QString code =
        className.startsWith(prefix, Qt::CaseInsensitive) ? className.mid(prefix.size()) : className;
    code = code.trimmed().toUpper();
    for (auto &entry : m_objects) {
        if (entry.first == code) {
            entry.second = factory();
            return;
        }
    }
    m_objects.emplace_back(code, factory());
}

bool RequestBroker::serves(const QString &functionCode) const
{
    const QString code = functionCode.trimmed().toUpper();
    for (const auto &entry : m_objects)
        if (entry.first == code)
            return true;
    return false;
}

void RequestBroker::connectionGone(quint64 session)
{
    if (m_sessions)
        m_sessions->connectionGone(session);
}

DboAnswer RequestBroker::dispatch(const DboRequest &request, ServerContext &context)
{
    DboAnswer refusal;
    // Without sessions every request is admitted; a refused one reaches no object and is not
    // settled.
    if (m_sessions && !m_sessions->admit(request, context, &refusal))
        return refusal;
    const QString code = request.FunctionCode.trimmed().toUpper();
    for (const auto &entry : m_objects)
        if (entry.first == code) {
            DboAnswer answer = entry.second->process(request, context);
            if (m_sessions)
                m_sessions->settle(request, context);
            return answer;
        }
    // The 404 reason follows the request's language and shows the code as the client sent it,
    // trimmed but not upper-cased.
    return DboAnswer::failure(404, server_text(request.Language, QStringLiteral("Unknown function code: "),
                                               QStringLiteral("未知的功能代码: "))
                                       + request.FunctionCode.trimmed());
}

void register_standard_server_objects(RequestBroker &broker)
{
    broker.registerObject<TServerObjectMetaSql>(QStringLiteral("TServerObjectMetaSql"));
    broker.registerObject<TServerObjectExecSql>(QStringLiteral("TServerObjectExecSql"));
    broker.registerObject<TServerObjectExecCacheSQL>(QStringLiteral("TServerObjectExecCacheSQL"));
    broker.registerObject<TServerObjectGETDBTABLES>(QStringLiteral("TServerObjectGETDBTABLES"));
    broker.registerObject<TServerObjectNextPacket>(QStringLiteral("TServerObjectNextPacket"));
    broker.registerObject<TServerObjectKillPacket>(QStringLiteral("TServerObjectKillPacket"));
}
