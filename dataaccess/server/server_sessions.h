#pragma once

#include "dataaccess/server/password_check_gate.h"
#include "dataaccess/server/server_context.h"
#include "dataaccess/server/server_objects.h"
#include "dataaccess/wire/dbo_protocol.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <array>
#include <memory>
#include <optional>

class SessionWatch;

// Who is logged in on each connection of the request server, and the binding that tells the database so.
//
// The connection key proves a workstation, not a user; the user is proven by the Login request (the
// password checked against the stored hash), after which the connection's requests run for that user.
// A login holds the user's session number (RV_USRSESSION), which the database draws anew when the
// user is cancelled, deleted, renamed or given a new password; once it has moved on the session is over.
// The numbers are kept in memory: the database posts an event on every change of one, and a watch of
// its own (one owner attachment) reads them anew then; a request that wrote one waits for that reading
// before it is answered (settle). A request of a logged-in connection is compared with the number in
// memory, and reads the database's only when memory cannot say or disagrees.
//
// Before a request runs on a worker's attachment, the attachment is bound to the request's login by the
// server's own owner attachment of that worker (SP_SESSION_BIND, which the program's database user may
// not run): nothing a workstation sends can bind it to anyone else, and no secret lies in the database
// file. The binding of each attachment is remembered in its worker's context, so a worker serving the
// same login again does not bind again.
//
// Until a connection has logged in it may only log in and read what the login form reads before the user
// is known; every other request is answered DBO_STATUS_NOT_LOGGED_IN. Once it has, the request's context
// names the user (ServerContext::User), whose packet lists alone it reads and removes.
class ServerSessions
{
public:
    // owner: how to attach as the database's owner, for the bindings, the login's reads and stamps of
    // RV_USR and the password hashes.
    using OwnerDatabase = ServerDatabase; // the owner's name and password
    explicit ServerSessions(const OwnerDatabase &owner);

    OwnerDatabase owner() const
    {
        QMutexLocker lock(&m_mutex);
        return m_owner;
    }
    ~ServerSessions();
    // The database file changes name only through a restore, which keeps the name; a test may move it.
    void setOwner(const OwnerDatabase &owner);

    // The user logged in on connection session; nullopt when nobody is.
    std::optional<QString> userOf(quint64 session) const;
    void connectionGone(quint64 session);

    // Before a request runs: refuses it when the connection may not ask for it (yet, or any more), else
    // makes sure the worker's attachment is bound to the connection's login. True when the request may
    // run; else *refusal holds the answer.
    bool admit(const DboRequest &request, ServerContext &context, DboAnswer *refusal);
    // After a request ran: when it wrote a session number (a user cancelled, deleted, given a new
    // password), waits until the numbers kept in memory include it, so that the session's next request is
    // refused whichever connection sends it.
    void settle(const DboRequest &request, ServerContext &context);
    // Stops listening for the database's changes of the numbers: its file is closed (a backup or
    // restore, the server's end). The next request listens anew.
    void stopWatching();
    // Starts listening (the database has opened) and waits until the numbers are read.
    void startWatching();
    // How many times the numbers kept in memory have been read from the database so far.
    quint64 numbersRead();
    // The engine's id of the attachment that listens for the changes; 0 while none does (for the tests).
    qint64 watchAttachment();

    PasswordCheckGate &checks() { return m_checks; }

    // ---- for the Login function ----
    // Logs connection context.Session in as user with session number sessionNo and gives it a fresh token
    // for its further connections, unless the connection has gone meanwhile (then nullopt, and nothing is
    // kept).
    std::optional<QString> logIn(const ServerContext &context, const QString &user, qint64 sessionNo);
    // The connection presents the token of a login: it then runs for the same login. nullopt: the token is
    // unknown, from another address, its session has ended, or the connection has gone.
    std::optional<QString> join(ServerContext &context, const QString &token, QString *why);
    // The login's user has a new session number (he changed his password on this connection): the
    // connections of this login go on under it, with a fresh token; the login's old token is forgotten.
    QString renew(quint64 session, qint64 sessionNo);
    void logOut(quint64 session);

    // The user's session number and state in the database, read on attachment db.
    struct UserSession
    {
        bool exists = false;
        bool cancelled = false;
        qint64 sessionNo = 0;
    };
    static std::optional<UserSession> read_session(const QSqlDatabase &db, const QString &user,
                                                   QString *error);
    // The connection's session has ended: its requests are refused from now on, until it logs in anew.
    void endSession(quint64 session, const UserSession &now);

    // Serialises the server's own updates of one user's row, so that logins of one user at once do not
    // collide with each other.
    QMutex &userRowLock(const QString &user);

private:
    struct Login
    {
        QString user;
        qint64 sessionNo = 0;
        QString token;
        // The session has ended: every request of the connection is refused, as the user is now.
        std::optional<UserSession> ended;
    };
    struct Token
    {
        QString user;
        qint64 sessionNo = 0;
        QString address;
        QElapsedTimer used; // since its login or its last JOIN
    };
    std::optional<Login> loginOf(quint64 session) const;
    // Whether the login's session number still holds; else *refusal says why and the session ends.
    bool sessionHolds(const Login &login, const DboRequest &request, ServerContext &context,
                      DboAnswer *refusal);
    // The watch of the numbers; started when start and none runs (or the last failed a while ago).
    std::shared_ptr<SessionWatch> watch(bool start);
    bool bind(ServerContext &context, const Login *login, QString *error) const;
    // Under m_mutex.
    QString newToken(const QString &user, qint64 sessionNo, const QString &address);
    void dropToken(const QString &token);

    mutable QMutex m_mutex;
    OwnerDatabase m_owner;
    QHash<quint64, Login> m_users;
    QHash<QString, Token> m_tokens;
    QList<QString> m_tokenOrder; // oldest first, to bound how many are kept
    QElapsedTimer m_sweep;       // since tokens unused for long were last looked for
    PasswordCheckGate m_checks;
    std::array<QMutex, 64> m_rowLocks;
    QMutex m_watchMutex; // before m_mutex
    std::shared_ptr<SessionWatch> m_watch;
    QElapsedTimer m_watchSince;
};

// The Login function (dataaccess/wire/dbo_login.h tells its actions and answers). Reads and stamps the
// user's row and the password hashes through the worker's owner attachment: the program's database user
// may not read the hashes.
class TServerObjectLogin : public TServerObject
{
public:
    explicit TServerObjectLogin(std::shared_ptr<ServerSessions> sessions)
        : m_sessions(std::move(sessions))
    {}
    DboAnswer process(const DboRequest &request, ServerContext &context) override;

private:
    std::shared_ptr<ServerSessions> m_sessions;
};

// Removes the bindings of attachments that are gone (a crash leaves them; a restored file holds those of
// the run that copied it), when the server starts, opens its database again and ends. db: an owner
// attachment, which sees every attachment.
void clear_session_bindings(const QSqlDatabase &db);
