#pragma once

#include "dataaccess/server/server_context.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The database's owner, attached on a worker's thread (a connection belongs to the thread that made it)
// and kept with the worker's own attachment: it binds that attachment to each request's login and serves
// the login's reads and stamps, without an attachment made anew for each.
//
// The engine may end the attachment (an administrator deleting its row of the monitoring tables, a
// shutdown) while Qt still holds it open. A statement that finds it ended is run once more on an
// attachment made anew, unless it may have been committed already.
class ServerOwnerLink
{
public:
    explicit ServerOwnerLink(const ServerDatabase &owner);
    ~ServerOwnerLink();
    ServerOwnerLink(const ServerOwnerLink &) = delete;
    ServerOwnerLink &operator=(const ServerOwnerLink &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    const QString &error() const { return m_error; }
    bool isOpen() const { return m_error.isEmpty() && db().isOpen(); }

    // Runs sql with values bound in order in a transaction of its own, committed at once; false with the
    // engine's message in *error. rows gets how many rows it changed.
    bool exec(const QString &sql, const QVariantList &values, QString *error, int *rows = nullptr) const;
    // The same, tried again while it meets another transaction's update of the same row.
    bool execRetrying(const QString &sql, const QVariantList &values, QString *error,
                      int *rows = nullptr) const;
    // Runs a query; q holds its rows (q is made anew on the attachment when the first was ended).
    bool query(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error) const;

    qint64 boundAttachment = 0; // the worker's attachment this link last bound
    // Rows of the session numbers written so far by the worker's attachment and by this one, as the
    // engine counts them (ServerSessions::settle).
    qint64 workerNumbersWritten = 0;
    qint64 ownNumbersWritten = 0;

private:
    enum class Failed { Before, AtCommit };
    bool execOnce(const QString &sql, const QVariantList &values, QString *error, int *rows,
                  Failed *where) const;
    static bool queryOnce(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error);
    // The error said the engine ended the attachment: it is made anew; false with why it cannot be.
    bool attachAnew(const QString &failure, QString *error) const;

    QString m_name;
    QString m_error;
};

// Whether an error of the engine means another transaction's update of the same row (or a deadlock
// with it): such an update is tried again.
bool is_update_conflict(const QString &error);

// The worker's owner link, attached on first use and again when it was lost.
ServerOwnerLink *owner_link(ServerContext &context, const ServerDatabase &owner, QString *error);
