#pragma once

#include "dataaccess/wire/dbo_login.h"
#include "dataaccess/wire/dbo_protocol.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class TdbOClientConnection;

// The client's side of the login on the wire (dataaccess/wire/dbo_login.h): the user proven by the server
// and the session the program's other connections join.

// What a login gives.
struct DboLoginResult
{
    QString token;
    QString user_id;
    QString name;
    QString user_type_no;
    int level_no = 0;
    QString section;
    QString load_all_record_override;
    QString show_wh_warning;
};

// One action of the Login function; the answer as the server gave it (failures included).
DboAnswer dbo_login_action(TdbOClientConnection &connection, const QStringList &lines);

// Logs connection in as user_id; the connection keeps the session (and presents it when it connects
// again). A refusal raises AppError with the text the user sees; a request that failed otherwise raises
// RequestError.
DboLoginResult dbo_login(TdbOClientConnection &connection, const QString &user_id, const QString &password);

// The actions a logged-in screen asks of the server, each answered as the server gave it.
// The login-status dialog's OK: the login's stamps.
DboAnswer dbo_confirm_login(TdbOClientConnection &connection);
// Clears the failed-login counter while it still holds the count read (a null read: none was read).
DboAnswer dbo_reset_fail_count(TdbOClientConnection &connection, const QVariant &countRead);
// The logged-in user's own password, checked against the stored one. His other sessions end; the
// connections of this one take the fresh token the answer gives.
DboAnswer dbo_change_password(TdbOClientConnection &connection, const QString &oldPassword,
                              const QString &newPassword, const QString &retyped);
// Raises the database's version to the program's, only over the version read; true when it was raised.
DboAnswer dbo_raise_version(TdbOClientConnection &connection, const QString &versionRead);
bool dbo_version_raised(const DboAnswer &answer);

// What an answer says, for the screens.
inline bool dbo_answered(const DboAnswer &answer)
{
    return answer.Status == DBO_STATUS_OK;
}
// Refused because the row read had changed or gone elsewhere meanwhile.
inline bool dbo_row_changed_elsewhere(const DboAnswer &answer)
{
    return answer.Status == DBO_STATUS_ROW_CHANGED;
}
// Refused because nobody is logged in on the connection (the session has ended).
inline bool dbo_nobody_logged_in(const DboAnswer &answer)
{
    return answer.Status == DBO_STATUS_NO_USER;
}

// The statement of the company setup the login form reads before anyone has logged in.
QString dbo_login_setup_query();

// A successful answer's value of field, from its two records (names, values); empty when absent.
QString dbo_answer_value(const DboAnswer &answer, const QString &field);

// Raises for a failed answer: AppError with the server's text for a refusal of the login function
// (DBO_STATUS_LOGIN_REFUSED), else as any request's failure is raised (report_request_error).
void raise_login_failure(const DboAnswer &answer);
