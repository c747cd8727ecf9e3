#include "dataaccess/server/fb_marked_statements.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>
#include <QVarLengthArray>

#include <vector>

namespace {

constexpr short kUtf8CharacterSet = 4;
// A mark's text travels as a VARCHAR, whose length is a 16-bit count of bytes.
constexpr qsizetype kMaxValueBytes = 32765;

} // namespace

FbMarkedStatements::~FbMarkedStatements()
{
    const FbClient &api = m_tr.api();
    for (Prepared &p : m_prepared) {
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        api.free(status, &p.handle, DSQL_drop);
    }
}

QString FbMarkedStatements::message(const ISC_STATUS *status) const
{
    return fb_message(m_tr.api(), status, QLatin1StringView("\n"));
}

bool FbMarkedStatements::failed(const ISC_STATUS *status, QString *error, qint64 elapsedMs)
{
    if (!fb_failed(status))
        return false;
    *error = message(status);
    if (fb_key_taken(status))
        m_failure = Failure::KeyTaken;
    else if (!fb_lost_concurrent_update(status))
        m_failure = Failure::Other;
    else if (fb_waited_out_lock(status, elapsedMs, m_tr.lockTimeoutSec()))
        m_failure = Failure::LockTimedOut;
    else
        m_failure = Failure::LostUpdate;
    return true;
}

bool FbMarkedStatements::executeOnce(const QString &sql, QString *error)
{
    m_failure = Failure::None;
    const QByteArray text = sql.toUtf8();
    // The length is 16 bits wide; 0 makes the library read up to the terminating zero instead.
    const unsigned short length = text.size() > 0xffff ? 0 : static_cast<unsigned short>(text.size());
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    QElapsedTimer clock;
    clock.start();
    m_tr.api().immediate(status, m_tr.db(), m_tr.handle(), length, text.constData(), SQL_DIALECT_V6, nullptr);
    return !failed(status, error, clock.elapsed());
}

bool FbMarkedStatements::prepare(const QString &sql, Prepared *prepared, QString *error)
{
    const FbClient &api = m_tr.api();
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    isc_stmt_handle handle = 0;
    if (api.allocate(status, m_tr.db(), &handle), failed(status, error))
        return false;
    const QByteArray text = sql.toUtf8();
    const unsigned short length = text.size() > 0xffff ? 0 : static_cast<unsigned short>(text.size());
    std::vector<char> da(XSQLDA_LENGTH(1), 0);
    auto *in = reinterpret_cast<XSQLDA *>(da.data());
    in->version = SQLDA_VERSION1;
    in->sqln = 1;
    if (api.prepare(status, m_tr.handle(), &handle, length, text.constData(), SQL_DIALECT_V6, nullptr),
        failed(status, error)
        || (api.describeBind(status, &handle, SQLDA_VERSION1, in), failed(status, error))) {
        ISC_STATUS ignored[ISC_STATUS_LENGTH] = {};
        api.free(ignored, &handle, DSQL_drop);
        return false;
    }
    prepared->handle = handle;
    prepared->marks = in->sqld;
    return true;
}

bool FbMarkedStatements::execute(const QString &sql, const QStringList &values, QString *error, qint64 *rows)
{
    m_failure = Failure::None;
    auto found = m_prepared.find(sql);
    if (found == m_prepared.end()) {
        Prepared prepared;
        if (!prepare(sql, &prepared, error))
            return false;
        found = m_prepared.insert(sql, prepared);
    }
    if (found->marks != values.size()) {
        *error = QStringLiteral("The statement has %1 marks but %2 values came with it: %3")
                     .arg(found->marks)
                     .arg(values.size())
                     .arg(sql);
        return false;
    }

    const int n = int(values.size());
    std::vector<char> da(XSQLDA_LENGTH(qMax(1, n)), 0);
    auto *in = reinterpret_cast<XSQLDA *>(da.data());
    in->version = SQLDA_VERSION1;
    in->sqln = short(qMax(1, n));
    in->sqld = short(n);
    // Each value as a VARCHAR: two bytes of length, then its UTF-8 bytes.
    std::vector<QByteArray> data(static_cast<size_t>(n));
    std::vector<short> nulls(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR &v = in->sqlvar[i];
        const QString &value = values.at(i);
        const QByteArray utf8 = value.toUtf8();
        if (utf8.size() > kMaxValueBytes) {
            *error = QStringLiteral("A value of %1 bytes is too long for a statement's mark").arg(utf8.size());
            return false;
        }
        QByteArray &buffer = data[size_t(i)];
        buffer.resize(2 + utf8.size());
        const auto length = static_cast<short>(utf8.size());
        memcpy(buffer.data(), &length, 2);
        memcpy(buffer.data() + 2, utf8.constData(), size_t(utf8.size()));
        nulls[size_t(i)] = value.isNull() ? -1 : 0;
        v.sqltype = SQL_VARYING | 1;
        v.sqlsubtype = kUtf8CharacterSet;
        v.sqlscale = 0;
        v.sqllen = static_cast<short>(qMax<qsizetype>(1, utf8.size()));
        v.sqldata = buffer.data();
        v.sqlind = &nulls[size_t(i)];
    }
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    QElapsedTimer clock;
    clock.start();
    m_tr.api().execute(status, m_tr.handle(), &found->handle, SQLDA_VERSION1, n ? in : nullptr);
    if (failed(status, error, clock.elapsed()))
        return false;
    return !rows || fb_rows_affected(m_tr.api(), &found->handle, rows, error);
}

// ---- saves ----

namespace {

constexpr int kSaveTries = 5;
// How long a save waits for the write lane before it runs beside the save that holds it.
constexpr int kLaneWaitMs = 2000;
constexpr int kPauseMs = 10;

} // namespace

SaveOutcome save_failure(const FbMarkedStatements &marked)
{
    switch (marked.failure()) {
    case FbMarkedStatements::Failure::LostUpdate:
        return SaveOutcome::LostUpdate;
    case FbMarkedStatements::Failure::LockTimedOut:
        return SaveOutcome::LockTimedOut;
    default:
        return SaveOutcome::Failed;
    }
}

QString lock_wait_message(int lockTimeoutSec)
{
    return QStringLiteral("The save waited %1 seconds for a record locked by another transaction (another "
                          "workstation's work, or an earlier statement of this same save) and was not stored; "
                          "nothing of it was kept. Try again later.")
        .arg(lockTimeoutSec);
}

DboAnswer run_save(ServerContext &context, const SaveWork &work, const QString &failurePrefix)
{
    // A schema change meets the other workers' kept statements only at its commit: it waits for them.
    QMutex *lane = context.ChangesSchema ? nullptr : context.SaveLane.get();
    bool tryLane = lane != nullptr;
    DboAnswer answer;
    for (int attempt = 1;; ++attempt) {
        const bool inLane = tryLane && lane->tryLock(kLaneWaitMs);
        SaveOutcome outcome = SaveOutcome::Failed;
        {
            FbTransaction tr(context, inLane ? FbTransaction::Locks::NoWait : FbTransaction::Locks::Wait);
            QString error;
            if (!tr.start(&error)) {
                answer = DboAnswer::failure(DBO_STATUS_NO_TRANSACTION,
                                            QStringLiteral("Unable to start transaction : ") + error);
            } else {
                {
                    FbMarkedStatements marked(tr); // freed before the commit ends their transaction
                    outcome = work(tr, marked, &answer);
                }
                if (outcome == SaveOutcome::Stored && !tr.commit(&error)) {
                    answer = DboAnswer::failure(DBO_STATUS_COMMIT_FAILED, failurePrefix + error);
                    outcome = SaveOutcome::Failed;
                } else if (outcome == SaveOutcome::Stored) {
                    answer = DboAnswer{DBO_STATUS_OK, {}, {}};
                }
            }
        } // rolled back here when not committed, before the lane is free again
        if (inLane)
            lane->unlock();
        switch (outcome) {
        case SaveOutcome::Stored:
        case SaveOutcome::Failed:
            return answer;
        case SaveOutcome::LockTimedOut:
            return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                      failurePrefix + lock_wait_message(context.LockTimeoutSec));
        case SaveOutcome::LostUpdate:
            break;
        }
        if (attempt >= kSaveTries || context.stopped())
            return DboAnswer::failure(
                DBO_STATUS_UPDATE_FAILED,
                failurePrefix
                    + QStringLiteral("Other workstations kept changing the same records at the same moment; "
                                     "the save was not stored. Try again."));
        if (inLane) {
            // A transaction outside the lane holds a row the save needs: it waits for it outside.
            tryLane = false;
        } else {
            tryLane = lane != nullptr;
            QThread::msleep(kPauseMs * attempt / 2 + QRandomGenerator::global()->bounded(kPauseMs));
        }
    }
}
