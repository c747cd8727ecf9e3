/*
 * Keeps a second attachment to the owner database under its own connection name and runs
 * statements and queries on it with one recovery path. When a failure's text says the engine ended
 * the attachment, attachAnew closes and reopens it, and the work runs once more. exec commits each
 * statement in a transaction of its own and runs it again only when the failure came before the
 * commit. execRetrying wraps exec in up to kConflictTries attempts while is_update_conflict
 * matches, sleeping a short random time between attempts. owner_link keeps one link per worker in
 * the context and makes it anew when it is missing or closed.
 */
#include "dataaccess/server/server_owner_link.h"

#include "dataaccess/server/fb_client.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>
#include <QUuid>

namespace {

// How often an update of a user's row that met another transaction's update of it is tried again.
constexpr int kConflictTries = 40;

} // namespace

// Matching is by text and without regard to case, so any engine message carrying one of these
// phrases counts, whatever error code came with it.
bool is_update_conflict(const QString &error)
{
    return error.contains(QLatin1String("update conflicts with concurrent update"), Qt::CaseInsensitive)
           || error.contains(QLatin1String("deadlock"), Qt::CaseInsensitive)
           || error.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive);
}

ServerOwnerLink::ServerOwnerLink(const ServerDatabase &owner)
    : m_name(QStringLiteral("owner-link-") + QUuid::createUuid().toString(QUuid::Id128))
{
    // The connection is registered under m_name even when opening fails; the error is kept in
    // m_error, where isOpen and owner_link find it.
    QSqlDatabase db = add_server_attachment(m_name, owner);
    if (!db.open())
        m_error = db.lastError().text();
}

ServerOwnerLink::~ServerOwnerLink()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            db.rollback();
            db.close();
        }
    }
    // removeDatabase comes after the inner scope so that no QSqlDatabase handle of this connection
    // is still alive when it is removed.
    QSqlDatabase::removeDatabase(m_name);
}

bool ServerOwnerLink::attachAnew(const QString &failure, QString *error) const
{
    // Only a failure the engine reports as an ended attachment is recovered; any other error
    // returns false and leaves *error as the caller set it.
    if (!fb_attachment_ended(failure))
        return false;
    QSqlDatabase d = db();
    d.rollback();
    d.close();
    if (!d.open()) {
        *error = d.lastError().text();
        return false;
    }
    qWarning("The engine ended an owner attachment of the server (%s); it was made anew.",
             qPrintable(failure));
    return true;
}

bool ServerOwnerLink::execOnce(const QString &sql, const QVariantList &values, QString *error, int *rows,
                               Failed *where) const
{
    *where = Failed::Before;
    QSqlDatabase d = db();
    // Each statement gets a transaction begun here, so nothing of it is left pending when the call
    // returns.
    if (!d.transaction()) {
        *error = d.lastError().text();
        return false;
    }
    QSqlQuery q(d);
    bool ok = q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok) {
        *error = q.lastError().text();
        q.finish();
        d.rollback();
        return false;
    }
    if (rows)
        *rows = q.numRowsAffected();
    q.finish();
    // A failed commit is marked AtCommit, which tells exec not to run the statement a second time.
    if (!d.commit()) {
        *where = Failed::AtCommit;
        *error = d.lastError().text();
        d.rollback();
        return false;
    }
    return true;
}

bool ServerOwnerLink::exec(const QString &sql, const QVariantList &values, QString *error, int *rows) const
{
    Failed where = Failed::Before;
    if (execOnce(sql, values, error, rows, &where))
        return true;
    // A commit that failed may have been done all the same: only what surely was not is run again.
    if (where == Failed::AtCommit || !attachAnew(*error, error))
        return false;
    return execOnce(sql, values, error, rows, &where);
}

bool ServerOwnerLink::execRetrying(const QString &sql, const QVariantList &values, QString *error,
                                   int *rows) const
{
    for (int attempt = 0;; ++attempt) {
        if (exec(sql, values, error, rows))
            return true;
        // Gives up after kConflictTries attempts in all, or at once on any error that is not an
        // update conflict.
        if (attempt + 1 >= kConflictTries || !is_update_conflict(*error))
            return false;
        // The wait is 1 plus a random value below min(50, 2 << min(attempt, 5)): attempt 0 draws
        // below 2, attempt 3 below 16, attempt 4 below 32, and attempt 5 onward below 50, so each
        // wait lies between 1 and 50 ms.
        QThread::msleep(1 + QRandomGenerator::global()->bounded(qMin(50, 2 << qMin(attempt, 5))));
    }
}

bool ServerOwnerLink::queryOnce(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

bool ServerOwnerLink::query(QSqlQuery &q, const QString &sql, const QVariantList &values,
                            QString *error) const
{
    if (queryOnce(q, sql, values, error))
        return true;
    if (!attachAnew(*error, error))
        return false;
    // The query made on the attachment that was ended cannot run on the new one.
    const bool forwardOnly = q.isForwardOnly();
    // The new query keeps the old one's forward-only setting, so callers that read the rows once
    // keep that mode.
    q = QSqlQuery(db());
    q.setForwardOnly(forwardOnly);
    return queryOnce(q, sql, values, error);
}

ServerOwnerLink *owner_link(ServerContext &context, const ServerDatabase &owner, QString *error)
{
    // A link whose opening failed or whose attachment is closed is replaced by a new one on the
    // same owner.
    if (!context.OwnerLink || !context.OwnerLink->isOpen())
        context.OwnerLink = std::make_shared<ServerOwnerLink>(owner);
    if (!context.OwnerLink->error().isEmpty()) {
        *error = context.OwnerLink->error();
        // A failed link is dropped from the context, so the next call tries to attach again
        // instead of reporting the same error.
        context.OwnerLink.reset();
        return nullptr;
    }
    return context.OwnerLink.get();
}
