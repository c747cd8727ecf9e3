#pragma once

#include "shell/login_rules.h"

#include <QDate>
#include <QString>
#include <QVariant>

class TdbOClientConnection;
class TdbOClientDataset;
class TRVglobal;

// The steps of a login that talk to the server, without a window: the company setup, the user's
// authentication with its counters, the server's own port and the session ids. Refusals raise AppError
// with the message the user sees.

// Sends one request of the login: query (function code "MetaSql") or statement ("ExecSql").
void login_request(TdbOClientConnection &connection, const QString &function_code, TdbOClientDataset &dataset,
                   const QString &sql);

// What the setup row gives besides the global settings.
struct CompanySetupResult
{
    QString language_id; // "C" or "E"
    int max_try = 0;     // failed logins before the lock-out; 0: no lock-out
};

// get_defaultSetup: reads the one row of setup joined with the company row and copies it into g in the
// column order; a DboPort other than g.ServerPort() refuses with the port message before any later
// column is copied. The company name falls back to ini_company_name.
CompanySetupResult load_company_setup(TdbOClientConnection &connection, TdbOClientDataset &dataset,
                                      const QString &ini_company_name, TRVglobal &g);

// authenticate_user: the test-server rule, then the login request: the server checks the user's row, the
// lock-out and the password against the stored hash, keeps the counters and stamps, and logs connection in
// (it keeps the session's token for the program's other connections). Copies the user's values into g and
// returns them (the counters are the server's; the row gives only what the login answer carries).
// Refusals raise AppError with the text the user sees.
LoginUserRow authenticate_user(TdbOClientConnection &connection, const QString &user_id,
                               const QString &password, TRVglobal &g);

// The port the server asks its clients to use ("select serverport from get_serverport"); empty when it
// names none. A database without that procedure names none either.
QString server_port_override(TdbOClientConnection &connection, TdbOClientDataset &dataset);

// The version the database was last raised to (setup's VersionNo), as stored; raises "setup has no row"
// without the row.
QVariant stored_database_version(TdbOClientConnection &connection, TdbOClientDataset &dataset);

// The user's row for the login-status dialog (last login, both counters), read into dataset; the dataset
// holds no row when the user has none.
void read_login_status(TdbOClientConnection &connection, TdbOClientDataset &dataset, const QString &user_id);
