#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/fb_marked_statements.h"

#include <QRandomGenerator>
#include <QReadWriteLock>
#include <QThread>

namespace {

// Clerks saving documents of the same items at once update the same stock rows: the one that comes
// second loses with an update conflict or a deadlock, after its whole transaction was rolled back, so it
// can simply run again. Requests run side by side; one that lost runs again after a short pause of its
// own, alone: it waits until the requests under way have ended and holds new ones back meanwhile, so
// it cannot lose to another save a second time. A few tries bound it (a row may also be changed outside
// these requests).
constexpr int kTries = 5;
constexpr int kPauseMs = 20;

QReadWriteLock &saves_lock()
{
    static QReadWriteLock lock;
    return lock;
}

enum class Outcome { Stored, Failed, LostConcurrentUpdate };

Outcome run_once(const DboRequest &request, ServerContext &context, DboAnswer *answer)
{
    FbTransaction tr(context);
    QString error;
    if (!tr.start(&error)) {
        *answer = DboAnswer::failure(DBO_STATUS_NO_TRANSACTION,
                                     QStringLiteral("Unable to start transaction : ") + error);
        return Outcome::Failed;
    }
    {
        FbMarkedStatements marked(tr); // freed before the commit ends the transaction they ran in
        for (qsizetype i = 0; i < request.SQL.size(); ++i) {
            const QString &statement = request.SQL.at(i);
            if (statement.trimmed().isEmpty())
                continue;
            const QStringList values = request.Params.isEmpty() ? QStringList() : request.Params.at(i);
            // The update or delete of a row as the client read it: no row touched means the row is no
            // longer as it was read, and nothing of the request may be stored.
            const bool keyedRow = statement.endsWith(DBO_KEYED_ROW_MARK);
            qint64 rows = 0;
            const bool ok = keyedRow || !values.isEmpty()
                                ? marked.execute(statement, values, &error, keyedRow ? &rows : nullptr)
                                : marked.executeOnce(statement, &error);
            if (!ok) {
                *answer = DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, error); // tr rolls back
                return marked.lostConcurrentUpdate() ? Outcome::LostConcurrentUpdate : Outcome::Failed;
            }
            if (keyedRow && rows == 0) {
                *answer = DboAnswer::failure(DBO_STATUS_ROW_CHANGED,
                                             QStringLiteral("The row was changed or deleted by another "
                                                            "workstation meanwhile: ") +
                                                 statement);
                return Outcome::Failed;
            }
        }
    }
    if (!tr.commit(&error)) {
        *answer = DboAnswer::failure(DBO_STATUS_COMMIT_FAILED, error);
        return Outcome::Failed;
    }
    *answer = DboAnswer{DBO_STATUS_OK, {}, {}};
    return Outcome::Stored;
}

} // namespace

DboAnswer TServerObjectExecCacheSQL::process(const DboRequest &request, ServerContext &context)
{
    if (!request.Params.isEmpty() && request.Params.size() != request.SQL.size())
        return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                  QStringLiteral("The values of the marks do not match the statements"));
    DboAnswer answer;
    Outcome outcome;
    {
        QReadLocker alongside(&saves_lock());
        outcome = run_once(request, context, &answer);
    }
    for (int attempt = 2; outcome == Outcome::LostConcurrentUpdate && attempt <= kTries; ++attempt) {
        QThread::msleep(kPauseMs * attempt / 2 + QRandomGenerator::global()->bounded(kPauseMs));
        QWriteLocker alone(&saves_lock());
        outcome = run_once(request, context, &answer);
    }
    return answer;
}
