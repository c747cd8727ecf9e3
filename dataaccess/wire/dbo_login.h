#pragma once

#include <QString>
#include <QStringList>

// The login on the wire. Every workstation holds the connection key, so the key proves a workstation,
// not a user: the server checks the user's password itself and then runs the connection's requests for
// that user. Until then a connection may only log in and read what the login form shows before the user
// is known (the company setup, the version, the server's port); any other request is answered with
// DBO_STATUS_NOT_LOGGED_IN.
//
// Function code "Login"; the request's SQL lines carry the action and its values, in this order:
//
//   LOGIN, user id, password   Checks the password against the stored hash (lock-out, counters and
//                              stamps as the login form has always kept them) and logs the connection
//                              in. Answer 200: two records, the field names and their values (the
//                              DBO_LOGIN_FIELD_* below, TOKEN first). Refused: DBO_STATUS_LOGIN_REFUSED
//                              with the text the user sees; the connection is then logged out, also
//                              when it was logged in before.
//   JOIN, token                Logs this connection in as the user whose LOGIN gave the token (a
//                              program's further connections, or the same one after a reconnect), from
//                              the address that logged in. Answer 200: the records [USERID] and [the
//                              user id]. An unknown token, one of another address or of a session that
//                              has ended: DBO_STATUS_LOGIN_REFUSED.
//   CONFIRM                    The logged-in user confirmed the login: last login now, status Success.
//   RESETFAIL, count read      Sets the user's failed-login counter to 0, only while it still holds the
//                              count read; else DBO_STATUS_ROW_CHANGED.
//   PASSWORD, old, new, retype Changes the logged-in user's own password: refused with the text the user
//                              sees when the old one is wrong or the two new ones differ; DBO_STATUS_NO_USER
//                              when the user's row is gone. Answer 200: [TOKEN] and a fresh token, under
//                              which this session goes on; the user's other sessions have ended.
//
// A session ends when its user is cancelled, deleted, renamed or given a new password (whoever stores
// it): from its next request on, every request of its connections is answered DBO_STATUS_LOGIN_REFUSED
// with the text the login form gives, and its token no longer joins.
//   VERSION, version read      Raises the database's program version to the server's own, only when it
//                              is older and still the version read; else DBO_STATUS_ROW_CHANGED. Answer
//                              200: [RESULT] and RAISED, LATEST (nothing to raise) or NEWER (the database
//                              is newer than the program).
//
// The hashes themselves never leave the server: RV_USR.USERPASSWORD reads empty.

inline const QString kDboLoginFunction = QStringLiteral("Login");

inline const QString kDboLoginAction = QStringLiteral("LOGIN");
inline const QString kDboJoinAction = QStringLiteral("JOIN");
inline const QString kDboConfirmAction = QStringLiteral("CONFIRM");
inline const QString kDboResetFailAction = QStringLiteral("RESETFAIL");
inline const QString kDboPasswordAction = QStringLiteral("PASSWORD");
inline const QString kDboVersionAction = QStringLiteral("VERSION");

// The request needs a logged-in connection and this one is not.
inline constexpr int DBO_STATUS_NOT_LOGGED_IN = 401;
// The login, the session token or the password change was refused; the message says why.
inline constexpr int DBO_STATUS_LOGIN_REFUSED = 403;
// The logged-in user's row is gone.
inline constexpr int DBO_STATUS_NO_USER = 404;

// The fields of a LOGIN answer.
inline const QString kDboLoginFieldToken = QStringLiteral("TOKEN");
inline const QString kDboLoginFieldUserId = QStringLiteral("USERID");
inline const QString kDboLoginFieldName = QStringLiteral("NAME");
inline const QString kDboLoginFieldUserType = QStringLiteral("USERTYPENO");
inline const QString kDboLoginFieldLevel = QStringLiteral("LEVELNO");
inline const QString kDboLoginFieldSection = QStringLiteral("SECTION");
inline const QString kDboLoginFieldLoadAll = QStringLiteral("LOADALLRECORDOVERRIDE");
inline const QString kDboLoginFieldShowWhWarning = QStringLiteral("SHOWWHWARNING");

// The VERSION answers.
inline const QString kDboVersionRaised = QStringLiteral("RAISED");
inline const QString kDboVersionLatest = QStringLiteral("LATEST");
inline const QString kDboVersionNewer = QStringLiteral("NEWER");

// The company setup the login form reads before the user is known (one row: setup with the company).
inline const QString kDboLoginSetupQuery = QStringLiteral(
    "select rv_rco.Name, setup.DboPort, setup.LanguageID, setup.CompAlias, setup.Prefix, "
    "setup.CurrencyID, setup.PeriodMonth, setup.VersionNo, setup.DateFormat, setup.PrintCoName, "
    "setup.PrintDocOption, setup.ReportPath, setup.UserLevelControl, setup.UserLoginMaxTry, "
    "setup.AccountRateControl, setup.OtherRateControl from setup inner join rv_rco on 1=1");

// Every MetaSql statement a connection may run before it has logged in (compared without regard to case
// and to runs of blanks): the setup above, the database's program version and the server's port.
inline QStringList dbo_reads_before_login()
{
    return {kDboLoginSetupQuery, QStringLiteral("select VersionNo from setup"),
            QStringLiteral("select serverport from get_serverport")};
}
