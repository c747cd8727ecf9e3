#pragma once

#include "dataaccess/wire/dbo_protocol.h"

#include <QString>
#include <QStringList>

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

// A successful answer's value of field, from its two records (names, values); empty when absent.
QString dbo_answer_value(const DboAnswer &answer, const QString &field);

// Raises for a failed answer: AppError with the server's text for a refusal of the login function
// (DBO_STATUS_LOGIN_REFUSED), else as any request's failure is raised (report_request_error).
void raise_login_failure(const DboAnswer &answer);
