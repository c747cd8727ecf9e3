#pragma once

// The Firebird client library as the server objects use it: transactions of our own on an attachment's
// handle, and queries run straight into wire form.

#include "dataaccess/server/server_context.h"

#include <QLatin1StringView>
#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <QtEndian>

#include <cstring>
#include <type_traits>
#include <vector>

#include <ibase.h>

class DboAnswerWriter;

// ---- the Firebird client library ----
// QIBASE starts every transaction with the library's default parameters (snapshot isolation, read
// and write) and forgets a transaction whose commit failed, leaving it open in the engine. So requests
// run in transactions of our own on the driver's database handle, rolled back for certain when
// anything fails, the commit included.
//
// Queries also run their statement here rather than through QIBASE: a query first runs read-only and
// read committed, in a transaction each worker keeps open from one query to the next, since every
// transaction started writes the database header to disk (with forced writes, milliseconds per
// request) and committing a read-write one writes the transaction inventory even when nothing changed.
// A query that steps a generator in that mode has the transaction committed at once, so the step is
// stored; one that does change data (a procedure that writes) is refused by the engine in that mode
// and then runs again read-write.
// Reading the result columns here also spares the conversion of every value to QVariant and back.

using StartFn = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *, short, ...);
using ImmediateFn = ISC_STATUS (*)(ISC_STATUS *, isc_db_handle *, isc_tr_handle *, unsigned short,
                                   const ISC_SCHAR *, unsigned short, const XSQLDA *);
using EndFn = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *);
using InterpretFn = ISC_LONG (*)(ISC_SCHAR *, unsigned int, const ISC_STATUS **);
using AllocateFn = ISC_STATUS (*)(ISC_STATUS *, isc_db_handle *, isc_stmt_handle *);
using PrepareFn = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *, isc_stmt_handle *, unsigned short,
                                 const ISC_SCHAR *, unsigned short, XSQLDA *);
using DescribeFn = ISC_STATUS (*)(ISC_STATUS *, isc_stmt_handle *, unsigned short, XSQLDA *);
using ExecuteFn = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *, isc_stmt_handle *, unsigned short,
                                 const XSQLDA *);
using Execute2Fn = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *, isc_stmt_handle *, unsigned short,
                                  const XSQLDA *, const XSQLDA *);
using FetchFn = ISC_STATUS (*)(ISC_STATUS *, isc_stmt_handle *, unsigned short, const XSQLDA *);
using FreeFn = ISC_STATUS (*)(ISC_STATUS *, isc_stmt_handle *, unsigned short);
using InfoFn = ISC_STATUS (*)(ISC_STATUS *, isc_stmt_handle *, short, const ISC_SCHAR *, short, ISC_SCHAR *);
using OpenBlobFn = ISC_STATUS (*)(ISC_STATUS *, isc_db_handle *, isc_tr_handle *, isc_blob_handle *,
                                  ISC_QUAD *, ISC_USHORT, const ISC_UCHAR *);
using GetSegmentFn = ISC_STATUS (*)(ISC_STATUS *, isc_blob_handle *, unsigned short *, unsigned short,
                                    ISC_SCHAR *);
using CloseBlobFn = ISC_STATUS (*)(ISC_STATUS *, isc_blob_handle *);
using DbInfoFn = ISC_STATUS (*)(ISC_STATUS *, isc_db_handle *, short, const ISC_SCHAR *, short, ISC_SCHAR *);
using CancelFn = ISC_STATUS (*)(ISC_STATUS *, isc_db_handle *, ISC_USHORT);
using EventBlockFn = ISC_LONG (*)(ISC_UCHAR **, ISC_UCHAR **, ISC_USHORT, ...);
using QueEventsFn = ISC_STATUS (*)(ISC_STATUS *, isc_db_handle *, ISC_LONG *, short, const ISC_UCHAR *,
                                   ISC_EVENT_CALLBACK, void *);
using EventCountsFn = void (*)(ISC_ULONG *, short, ISC_UCHAR *, const ISC_UCHAR *);
using CancelEventsFn = ISC_STATUS (*)(ISC_STATUS *, isc_db_handle *, ISC_LONG *);
using FreeMemoryFn = ISC_LONG (*)(ISC_SCHAR *);

struct FbClient
{
    StartFn start = nullptr;
    ImmediateFn immediate = nullptr;
    EndFn commit = nullptr;
    EndFn rollback = nullptr;
    InterpretFn interpret = nullptr;
    AllocateFn allocate = nullptr;
    PrepareFn prepare = nullptr;
    DescribeFn describe = nullptr;
    DescribeFn describeBind = nullptr;
    ExecuteFn execute = nullptr;
    Execute2Fn execute2 = nullptr;
    FetchFn fetch = nullptr;
    FreeFn free = nullptr;
    InfoFn info = nullptr;
    OpenBlobFn openBlob = nullptr;
    GetSegmentFn getSegment = nullptr;
    CloseBlobFn closeBlob = nullptr;
    DbInfoFn dbInfo = nullptr;
    CancelFn cancel = nullptr;
    // Events: the database's POST_EVENT, waited for on an attachment.
    EventBlockFn eventBlock = nullptr;
    QueEventsFn queEvents = nullptr;
    EventCountsFn eventCounts = nullptr;
    CancelEventsFn cancelEvents = nullptr;
    FreeMemoryFn freeMemory = nullptr;
    QString loadError;

    static const FbClient &get()
    {
        static const FbClient api = [] {
            FbClient a;
            // The same library the QIBASE driver uses, so its database handles are valid here.
            static QLibrary lib(QStringLiteral("fbclient"), 2);
            if (!lib.load()) {
                a.loadError = lib.errorString();
                return a;
            }
            bool all = true;
            auto resolve = [&all](auto &fn, const char *name) {
                fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib.resolve(name));
                all = all && fn;
            };
            resolve(a.start, "isc_start_transaction");
            resolve(a.immediate, "isc_dsql_execute_immediate");
            resolve(a.commit, "isc_commit_transaction");
            resolve(a.rollback, "isc_rollback_transaction");
            resolve(a.interpret, "fb_interpret");
            resolve(a.allocate, "isc_dsql_allocate_statement");
            resolve(a.prepare, "isc_dsql_prepare");
            resolve(a.describe, "isc_dsql_describe");
            resolve(a.describeBind, "isc_dsql_describe_bind");
            resolve(a.execute, "isc_dsql_execute");
            resolve(a.execute2, "isc_dsql_execute2");
            resolve(a.fetch, "isc_dsql_fetch");
            resolve(a.free, "isc_dsql_free_statement");
            resolve(a.info, "isc_dsql_sql_info");
            resolve(a.openBlob, "isc_open_blob2");
            resolve(a.getSegment, "isc_get_segment");
            resolve(a.closeBlob, "isc_close_blob");
            resolve(a.dbInfo, "isc_database_info");
            resolve(a.cancel, "fb_cancel_operation");
            resolve(a.eventBlock, "isc_event_block");
            resolve(a.queEvents, "isc_que_events");
            resolve(a.eventCounts, "isc_event_counts");
            resolve(a.cancelEvents, "isc_cancel_events");
            resolve(a.freeMemory, "isc_free");
            if (!all)
                a.loadError = QStringLiteral("The Firebird client library lacks a needed function");
            return a;
        }();
        return api;
    }
};

// The engine's message lines, joined by separator.
inline QString fb_message(const FbClient &api, const ISC_STATUS *status, QLatin1StringView separator)
{
    QString text;
    char buf[1024];
    const ISC_STATUS *p = status;
    while (api.interpret(buf, sizeof buf, &p)) {
        if (!text.isEmpty())
            text += separator;
        text += QString::fromUtf8(buf);
    }
    return text;
}

inline bool fb_failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}

// Whether the engine's status names the error code among its reasons.
inline bool fb_status_has(const ISC_STATUS *status, ISC_STATUS code)
{
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS type = *p++;
        if (type == isc_arg_gds && *p == code)
            return true;
        if (type == isc_arg_cstring)
            p += 2;
        else
            ++p;
    }
    return false;
}

// Whether the engine refused a change because the transaction is read-only.
inline bool fb_read_only_refusal(const ISC_STATUS *status)
{
    return fb_status_has(status, isc_read_only_trans);
}

// Whether a statement lost a concurrent update: a deadlock, an update conflict or a lock conflict with a
// transaction that changed the same row. Nothing a trigger raised, a key or a check refused is one.
// The engine reports a wait for a locked row that ran out its lock time-out with these same codes (and
// without isc_lock_timeout): only the time the statement waited tells it apart (fb_waited_out_lock).
inline bool fb_lost_concurrent_update(const ISC_STATUS *status)
{
    bool conflict = false;
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS type = *p++;
        if (type == isc_arg_gds) {
            if (*p == isc_lock_timeout || *p == isc_except)
                return false;
            if (*p == isc_deadlock || *p == isc_update_conflict || *p == isc_lock_conflict)
                conflict = true;
        }
        if (type == isc_arg_cstring)
            p += 2;
        else
            ++p;
    }
    return conflict;
}

// Whether the engine refused a row because its primary key is taken already: another workstation stored
// the same record meanwhile. A unique index or constraint on other columns (a code that must not repeat)
// is the screen's own refusal and keeps the engine's message. Primary keys are named PK_ by the schema,
// or RDB$PRIMARY by the engine when a script leaves them unnamed.
inline bool fb_key_taken(const ISC_STATUS *status)
{
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS type = *p++;
        if (type == isc_arg_gds && (*p == isc_unique_key_violation || *p == isc_no_dup)) {
            const ISC_STATUS *name = p + 1;
            if (*name != isc_arg_string)
                return false;
            const char *text = reinterpret_cast<const char *>(name[1]);
            return text && (std::strncmp(text, "PK_", 3) == 0 || std::strncmp(text, "RDB$PRIMARY", 11) == 0);
        }
        if (type == isc_arg_cstring)
            p += 2;
        else
            ++p;
    }
    return false;
}

// Whether the engine refused a row for a primary or unique key taken already, in a trigger or procedure:
// a row the database fills itself (the first on-hand row of an item in a warehouse), which a concurrent
// transaction made first. Run again, the save finds that row and adds to it. The status then carries
// where in the database's code the row was written (isc_stack_trace); a key of the row a statement
// writes itself, what a clerk typed, does not.
inline bool fb_derived_key_taken(const ISC_STATUS *status)
{
    return (fb_status_has(status, isc_unique_key_violation) || fb_status_has(status, isc_no_dup))
           && fb_status_has(status, isc_stack_trace);
}

// Whether a statement that failed with a lost concurrent update had in fact waited out its transaction's
// lock time-out: it ran (elapsedMs) for about the whole time-out. A real conflict ends as soon as the
// other transaction does, so it can be told apart by the clock. The engine looks at its waits about once
// a second, so a time-out may end up to a second early (and a time-out of one second after half of it);
// a conflict that met a commit in that last second is counted as a time-out, the safe side (it is not
// run again).
inline bool fb_waited_out_lock(const ISC_STATUS *status, qint64 elapsedMs, int lockTimeoutSec)
{
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS type = *p++;
        if (type == isc_arg_gds && *p == isc_lock_timeout)
            return true;
        if (type == isc_arg_cstring)
            p += 2;
        else
            ++p;
    }
    return lockTimeoutSec > 0
           && elapsedMs >= qMax(qint64(lockTimeoutSec) * 1000 - 1000, qint64(lockTimeoutSec) * 500);
}

// The rows an executed update, delete or insert statement touched itself (isc_info_sql_records; rows
// its triggers changed are not counted); false with the engine's message when it cannot be asked.
inline bool fb_rows_affected(const FbClient &api, isc_stmt_handle *statement, qint64 *rows, QString *error)
{
    const char items[] = {isc_info_sql_records};
    char buffer[64] = {};
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    api.info(status, statement, short(sizeof items), items, short(sizeof buffer), buffer);
    if (fb_failed(status)) {
        *error = fb_message(api, status, QLatin1StringView("\n"));
        return false;
    }
    *rows = 0;
    if (buffer[0] != isc_info_sql_records) {
        *error = QStringLiteral("The database did not tell the rows a statement touched");
        return false;
    }
    const char *p = buffer + 3; // the item, then its length in two bytes
    const char *end = buffer + sizeof buffer;
    while (p + 3 <= end && *p != isc_info_end) {
        const char item = *p;
        const int length = qFromLittleEndian<quint16>(p + 1);
        p += 3;
        if (p + length > end)
            break;
        qint64 value = 0;
        for (int i = length - 1; i >= 0; --i)
            value = (value << 8) | quint8(p[i]);
        if (item == isc_info_req_update_count || item == isc_info_req_delete_count
            || item == isc_info_req_insert_count)
            *rows += value;
        p += length;
    }
    return true;
}

// The values of a statement's marks, each sent as a VARCHAR in UTF-8 (a null QString as NULL). Values
// travel apart from the statement's text, so they never show where statements are listed (the monitoring
// tables show another attachment of the same user the text of what it runs).
class FbTextParams
{
public:
    static constexpr short Utf8CharacterSet = 4;
    // A mark's text travels as a VARCHAR, whose length is a 16-bit count of bytes.
    static constexpr qsizetype MaxValueBytes = 32765;

    // False with *error when a value is too long for a mark.
    bool set(const QStringList &values, QString *error)
    {
        const int n = int(values.size());
        m_da.assign(XSQLDA_LENGTH(qMax(1, n)), 0);
        m_data.assign(size_t(n), QByteArray());
        m_nulls.assign(size_t(n), 0);
        auto *in = reinterpret_cast<XSQLDA *>(m_da.data());
        in->version = SQLDA_VERSION1;
        in->sqln = short(qMax(1, n));
        in->sqld = short(n);
        // Each value as a VARCHAR: two bytes of length, then its UTF-8 bytes.
        for (int i = 0; i < n; ++i) {
            XSQLVAR &v = in->sqlvar[i];
            const QString &value = values.at(i);
            const QByteArray utf8 = value.toUtf8();
            if (utf8.size() > MaxValueBytes) {
                *error =
                    QStringLiteral("A value of %1 bytes is too long for a statement's mark").arg(utf8.size());
                return false;
            }
            QByteArray &buffer = m_data[size_t(i)];
            buffer.resize(2 + utf8.size());
            const auto length = static_cast<short>(utf8.size());
            memcpy(buffer.data(), &length, 2);
            memcpy(buffer.data() + 2, utf8.constData(), size_t(utf8.size()));
            m_nulls[size_t(i)] = value.isNull() ? -1 : 0;
            v.sqltype = SQL_VARYING | 1;
            v.sqlsubtype = Utf8CharacterSet;
            v.sqlscale = 0;
            v.sqllen = static_cast<short>(qMax<qsizetype>(1, utf8.size()));
            v.sqldata = buffer.data();
            v.sqlind = &m_nulls[size_t(i)];
        }
        return true;
    }
    // Null when there are no values.
    XSQLDA *da() { return m_data.empty() ? nullptr : reinterpret_cast<XSQLDA *>(m_da.data()); }
    int count() const { return int(m_data.size()); }

private:
    std::vector<char> m_da;
    std::vector<QByteArray> m_data;
    std::vector<short> m_nulls;
};

// The client library's handle of an open QIBASE attachment; 0 when it is closed.
inline isc_db_handle fb_attachment_handle(const QSqlDatabase &db)
{
    const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    return h.isValid() && h.constData() ? *static_cast<const isc_db_handle *>(h.constData()) : 0;
}

// Whether the attachment is still there. The engine ends one (an administrator deleting its row of the
// monitoring tables, a shutdown) without a word to what waits on it: only a call on it tells.
inline bool fb_attachment_lives(const FbClient &api, isc_db_handle db)
{
    if (!db || !api.dbInfo)
        return false;
    static const char items[] = {isc_info_attachment_id, isc_info_end};
    char buffer[32];
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    api.dbInfo(status, &db, short(sizeof items), items, short(sizeof buffer), buffer);
    return !fb_failed(status);
}

// Whether an error that QIBASE reports says the engine ended the attachment or lost it, as the engine's
// messages word it (QIBASE keeps only their text): what had not been committed on it is gone.
inline bool fb_attachment_ended(const QString &error)
{
    static const char *const said[] = {"connection shutdown", "connection lost to database",
                                       "invalid database handle", "Error reading data from the connection",
                                       "Error writing data to the connection"};
    for (const char *s : said)
        if (error.contains(QLatin1StringView(s), Qt::CaseInsensitive))
            return true;
    return false;
}

class FbTransaction
{
public:
    // How a statement meets a row another transaction holds: it waits up to the context's lock
    // time-out, or fails at once (a save in the write lane, which must never hold the lane while it waits).
    enum class Locks { Wait, NoWait };

    explicit FbTransaction(const ServerContext &context, Locks locks = Locks::Wait)
        : m_api(FbClient::get())
        , m_db(fb_attachment_handle(context.Database))
        , m_lockTimeoutSec(context.LockTimeoutSec)
        , m_noWait(locks == Locks::NoWait)
    {}
    ~FbTransaction() { rollback(); }
    FbTransaction(const FbTransaction &) = delete;
    FbTransaction &operator=(const FbTransaction &) = delete;

    const FbClient &api() const { return m_api; }
    isc_db_handle *db() { return &m_db; }
    isc_tr_handle *handle() { return &m_tr; }
    bool active() const { return m_tr != 0; }
    // Seconds a statement waits for a locked row: 0 for ever; -1 not at all.
    int lockTimeoutSec() const { return m_noWait ? -1 : m_lockTimeoutSec; }

    // Read committed always; read-only for queries until they turn out to write.
    bool start(QString *error, bool readOnly = false)
    {
        if (!m_api.loadError.isEmpty()) {
            *error = m_api.loadError;
            return false;
        }
        if (!m_db) {
            *error = QStringLiteral("The database is not open");
            return false;
        }
        // A statement waiting for a locked row gives up after the lock time-out with a lock conflict,
        // rather than holding its worker (and before threads, every client) for ever.
        char tpb[16] = {isc_tpb_version3, char(readOnly ? isc_tpb_read : isc_tpb_write),
                        isc_tpb_read_committed, isc_tpb_rec_version,
                        char(m_noWait ? isc_tpb_nowait : isc_tpb_wait)};
        short tpbLength = 5;
        if (!m_noWait && m_lockTimeoutSec > 0) {
            tpb[tpbLength++] = isc_tpb_lock_timeout;
            tpb[tpbLength++] = 4;
            qToLittleEndian<qint32>(m_lockTimeoutSec, tpb + tpbLength);
            tpbLength += 4;
        }
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        m_api.start(status, &m_tr, 1, &m_db, tpbLength, tpb);
        if (fb_failed(status)) {
            m_tr = 0;
            *error = fb_message(m_api, status, QLatin1StringView("\n"));
            return false;
        }
        return true;
    }

    // values: one for each mark (?) of sql, sent apart from its text.
    bool execute(const QString &sql, QString *error, const QStringList &values = {})
    {
        FbTextParams params;
        if (!params.set(values, error))
            return false;
        const QByteArray text = sql.toUtf8();
        // The length is 16 bits wide; 0 makes the library read up to the terminating zero instead.
        const unsigned short length = text.size() > 0xffff ? 0 : static_cast<unsigned short>(text.size());
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        m_api.immediate(status, &m_db, &m_tr, length, text.constData(), SQL_DIALECT_V6, params.da());
        if (fb_failed(status)) {
            *error = fb_message(m_api, status, QLatin1StringView("\n"));
            return false;
        }
        return true;
    }

    bool commit(QString *error, QLatin1StringView separator = QLatin1StringView("\n"))
    {
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        m_api.commit(status, &m_tr);
        if (fb_failed(status)) {
            *error = fb_message(m_api, status, separator);
            rollback(); // the handle stays valid after a failed commit; end it here
            return false;
        }
        m_tr = 0;
        return true;
    }

    void rollback()
    {
        if (!m_tr)
            return;
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        m_api.rollback(status, &m_tr);
        m_tr = 0;
    }

private:
    const FbClient &m_api;
    isc_db_handle m_db = 0;
    isc_tr_handle m_tr = 0;
    int m_lockTimeoutSec = 0;
    bool m_noWait = false;
};

// Stops what runs on attachment db from another thread: the statement in progress (a fetch, a wait for a
// locked row) fails at once with "operation was cancelled". A cancel that finds nothing running may stay
// pending on the attachment and fail its next call, so the caller closes that attachment afterwards.
inline void fb_cancel_running(isc_db_handle db)
{
    const FbClient &api = FbClient::get();
    if (!db || !api.cancel)
        return;
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    isc_db_handle h = db;
    api.cancel(status, &h, fb_cancel_raise);
}

// The refusal of an answer larger than the server's limit of maxBytes.
QString answer_too_large_message(qint64 maxBytes);

// Told of every row as soon as it is written, so an answer can leave (or go to a file) before the
// query has ended.
class QueryRowSink
{
public:
    virtual ~QueryRowSink() = default;
    // After each row: may take records out of the writer (and their entries out of starts); false stops
    // the query with *error.
    virtual bool rowWritten(DboAnswerWriter &writer, QList<qsizetype> &starts, QString *error) = 0;
    // Whether rows have left already, so the query may no longer start over in a writing transaction.
    virtual bool committed() const = 0;
};

// Runs a query through the context's kept statements and writes the whole answer: the descriptions
// record, then one record per row; starts gets where each record begins in the writer's data. The query is
// committed when its rows are read; a failure rolls it back. Errors join the engine's lines with " - ".
bool run_query(ServerContext &context, const QString &sql, DboAnswerWriter *writer, QList<qsizetype> *starts,
               QString *error, QueryRowSink *sink = nullptr);
