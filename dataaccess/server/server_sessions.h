#pragma once

#include "dataaccess/server/server_context.h"
#include "dataaccess/server/server_objects.h"
#include "dataaccess/wire/dbo_protocol.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

// Who is logged in on each connection of the request server, and the key that tells the database so.
//
// The connection key proves a workstation, not a user; the user is proven by the Login request (the
// password checked against the stored hash), after which the connection's requests run for that user.
// Before a request runs on a worker's attachment, the attachment is bound to the request's user with
// SP_SESSION_BIND and this run's key, which only the server knows (stored through the owner attachment
// when the server starts): the database's guards then ask SP_SESSION_MAY for that user. The binding of
// each attachment is remembered in its worker's context, so a worker serving the same user again does
// not bind again.
//
// Until a connection has logged in it may only log in and read what the login form reads before the user
// is known; every other request is answered DBO_STATUS_NOT_LOGGED_IN.
class ServerSessions
{
public:
    // key: this server run's random key, as stored in RV_SESSION_KEY. owner: how to attach as the
    // database's owner, for the login's reads and stamps of RV_USR and the password hashes.
    struct OwnerDatabase
    {
        QString File;
        QString User;
        QString Password;
        QString Options;
    };
    ServerSessions(const QString &key, const OwnerDatabase &owner)
        : m_key(key)
        , m_owner(owner)
    {}

    const QString &key() const { return m_key; }
    OwnerDatabase owner() const
    {
        QMutexLocker lock(&m_mutex);
        return m_owner;
    }
    // The database file changes name only through a restore, which keeps the name; a test may move it.
    void setOwner(const OwnerDatabase &owner)
    {
        QMutexLocker lock(&m_mutex);
        m_owner = owner;
    }

    // The user logged in on connection session; nullopt when nobody is.
    std::optional<QString> userOf(quint64 session) const;
    void setUser(quint64 session, const QString &user);
    void connectionGone(quint64 session);

    // A token for the further connections of the login that made it: they present it (JOIN) to run for
    // the same user, and so does a connection opened anew after an idle close.
    QString issueToken(const QString &user);
    std::optional<QString> tokenUser(const QString &token) const;

    // Before a request runs: refuses it when the connection may not ask for it yet, else makes sure the
    // worker's attachment is bound to the connection's user. True when the request may run; else
    // *refusal holds the answer.
    bool admit(const DboRequest &request, ServerContext &context, DboAnswer *refusal);

    // Whether a statement sent with MetaSql only reads: a select (or one with a common table expression).
    static bool reads_only(const QString &sql);
    // Whether a connection on which nobody has logged in may run this MetaSql statement.
    static bool readable_before_login(const QString &sql);

private:
    bool bind(ServerContext &context, const QString &user, QString *error) const;

    const QString m_key;
    mutable QMutex m_mutex;
    OwnerDatabase m_owner;
    QHash<quint64, QString> m_users;
    QHash<QString, QString> m_tokens; // token -> user
    QList<QString> m_tokenOrder;      // oldest first, to bound how many are kept
};

// The Login function (dataaccess/wire/dbo_login.h tells its actions and answers). Reads and stamps the
// user's row and the password hashes through an owner attachment of its own, made for the request: the
// program's database user may not read the hashes.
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
