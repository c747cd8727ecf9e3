/*
 * Client calls to the server's login function: each action sends the login function code with its
 * action lines through the connection and returns the answer unchanged. dbo_login clears the
 * session token, raises when the answer is not OK, reads named values from the answer, and only
 * then has the connection adopt the new token. Answers carry two records, the first holding field
 * names and the second their values, and dbo_answer_value looks fields up by that layout.
 */
#include "dataaccess/client/dbo_login_client.h"

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/routines/request_error.h"
#include "dataaccess/wire/dbo_login.h"

DboAnswer dbo_login_action(TdbOClientConnection &connection, const QStringList &lines)
{
    DboRequest request;
    request.FunctionCode = kDboLoginFunction;
    request.SQL = lines;
    return connection.request(request);
}

DboAnswer dbo_confirm_login(TdbOClientConnection &connection)
{
    return dbo_login_action(connection, {kDboConfirmAction});
}

DboAnswer dbo_reset_fail_count(TdbOClientConnection &connection, const QVariant &countRead)
{
    // A null count is sent as an empty line.
    return dbo_login_action(connection,
                            {kDboResetFailAction, countRead.isNull() ? QString() : countRead.toString()});
}

DboAnswer dbo_change_password(TdbOClientConnection &connection, const QString &oldPassword,
                              const QString &newPassword, const QString &retyped)
{
    const DboAnswer a = dbo_login_action(connection, {kDboPasswordAction, oldPassword, newPassword, retyped});
    // The other sessions of the user end; this one goes on under a fresh token, on all its connections.
    if (a.Status == DBO_STATUS_OK)
        TdbOClientConnection::renewSession(connection.SessionToken, dbo_answer_value(a, kDboLoginFieldToken));
    return a;
}

DboAnswer dbo_raise_version(TdbOClientConnection &connection, const QString &versionRead)
{
    return dbo_login_action(connection, {kDboVersionAction, versionRead});
}

bool dbo_version_raised(const DboAnswer &answer)
{
    return dbo_answer_value(answer, QStringLiteral("RESULT")) == kDboVersionRaised;
}

QString dbo_login_setup_query()
{
    return kDboLoginSetupQuery;
}

QString dbo_answer_value(const DboAnswer &answer, const QString &field)
{
    // Fewer than two records means there are no values to read.
    if (answer.Records.size() < 2)
        return {};
    const qsizetype i = answer.Records.at(0).indexOf(field);
    // A name missing from the first record, or a values record too short to reach it, gives an
    // empty string.
    return i < 0 || i >= answer.Records.at(1).size() ? QString() : answer.Records.at(1).at(i);
}

void raise_login_failure(const DboAnswer &answer)
{
    // A refused login raises AppError with the server's text and skips the general request
    // reporting.
    if (answer.Status == DBO_STATUS_LOGIN_REFUSED)
        throw AppError(answer.message());
    // As every request's failure: a row changed elsewhere in the screen's language, the rest as request
    // errors.
    report_request_error(quint16(answer.Status), answer.message());
    throw RequestError(QStringLiteral("Error: %1, Msg: %2").arg(answer.Status).arg(answer.message()));
}

DboLoginResult dbo_login(TdbOClientConnection &connection, const QString &user_id, const QString &password)
{
    // A login starts a session of its own: the connection does not present an earlier one first (which may
    // have ended).
    connection.SessionToken.clear();
    const DboAnswer answer = dbo_login_action(connection, {kDboLoginAction, user_id, password});
    if (answer.Status != DBO_STATUS_OK)
        raise_login_failure(answer);
    DboLoginResult r;
    r.token = dbo_answer_value(answer, kDboLoginFieldToken);
    r.user_id = dbo_answer_value(answer, kDboLoginFieldUserId);
    r.name = dbo_answer_value(answer, kDboLoginFieldName);
    r.user_type_no = dbo_answer_value(answer, kDboLoginFieldUserType);
    // A level that is not a number becomes 0.
    r.level_no = dbo_answer_value(answer, kDboLoginFieldLevel).toInt();
    r.section = dbo_answer_value(answer, kDboLoginFieldSection);
    r.load_all_record_override = dbo_answer_value(answer, kDboLoginFieldLoadAll);
    r.show_wh_warning = dbo_answer_value(answer, kDboLoginFieldShowWhWarning);
    // Adopted only after every value is read; on failure the raise comes first and leaves the
    // token cleared.
    connection.adoptSession(r.token);
    return r;
}
