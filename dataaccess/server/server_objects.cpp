#include "dataaccess/server/server_objects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QUuid>
#include <QtEndian>

#include <charconv>
#include <type_traits>
#include <vector>

#include <ibase.h>

namespace {

// ---- the Firebird client library ----
// QIBASE starts every transaction with the library's default parameters (snapshot isolation, read
// and write) and forgets a transaction whose commit failed, leaving it open in the engine. So requests
// run in transactions of our own on the driver's database handle, rolled back for certain when
// anything fails, the commit included.
//
// Queries also run their statement here rather than through QIBASE: a query first runs read-only and
// read committed, whose commit costs the engine nothing, while committing a read-write transaction
// writes the transaction inventory to disk even when nothing changed (with forced writes, several
// milliseconds per request). A query that does change data (a procedure that writes, a generator
// that must be stored) is refused by the engine in that mode and then runs again read-write.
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
using OpenBlobFn = ISC_STATUS (*)(ISC_STATUS *, isc_db_handle *, isc_tr_handle *, isc_blob_handle *, ISC_QUAD *,
                                  ISC_USHORT, const ISC_UCHAR *);
using GetSegmentFn = ISC_STATUS (*)(ISC_STATUS *, isc_blob_handle *, unsigned short *, unsigned short, ISC_SCHAR *);
using CloseBlobFn = ISC_STATUS (*)(ISC_STATUS *, isc_blob_handle *);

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
    ExecuteFn execute = nullptr;
    Execute2Fn execute2 = nullptr;
    FetchFn fetch = nullptr;
    FreeFn free = nullptr;
    InfoFn info = nullptr;
    OpenBlobFn openBlob = nullptr;
    GetSegmentFn getSegment = nullptr;
    CloseBlobFn closeBlob = nullptr;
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
            resolve(a.execute, "isc_dsql_execute");
            resolve(a.execute2, "isc_dsql_execute2");
            resolve(a.fetch, "isc_dsql_fetch");
            resolve(a.free, "isc_dsql_free_statement");
            resolve(a.info, "isc_dsql_sql_info");
            resolve(a.openBlob, "isc_open_blob2");
            resolve(a.getSegment, "isc_get_segment");
            resolve(a.closeBlob, "isc_close_blob");
            if (!all)
                a.loadError = QStringLiteral("The Firebird client library lacks a needed function");
            return a;
        }();
        return api;
    }
};

// The engine's message lines, joined by separator.
QString fb_message(const FbClient &api, const ISC_STATUS *status, QLatin1StringView separator)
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

bool fb_failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}

// Whether the engine refused a change because the transaction is read-only.
bool fb_read_only_refusal(const ISC_STATUS *status)
{
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS type = *p++;
        if (type == isc_arg_gds && *p == isc_read_only_trans)
            return true;
        if (type == isc_arg_cstring)
            p += 2;
        else
            ++p;
    }
    return false;
}

class FbTransaction
{
public:
    explicit FbTransaction(const QSqlDatabase &db) : m_api(FbClient::get())
    {
        const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
        if (h.isValid() && h.constData())
            m_db = *static_cast<const isc_db_handle *>(h.constData());
    }
    ~FbTransaction() { rollback(); }
    FbTransaction(const FbTransaction &) = delete;
    FbTransaction &operator=(const FbTransaction &) = delete;

    const FbClient &api() const { return m_api; }
    isc_db_handle *db() { return &m_db; }
    isc_tr_handle *handle() { return &m_tr; }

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
        static char tpbWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                  isc_tpb_wait};
        static char tpbRead[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_wait};
        char *tpb = readOnly ? tpbRead : tpbWrite;
        const short tpbLength = readOnly ? short(sizeof tpbRead) : short(sizeof tpbWrite);
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        m_api.start(status, &m_tr, 1, &m_db, tpbLength, tpb);
        if (fb_failed(status)) {
            m_tr = 0;
            *error = fb_message(m_api, status, QLatin1StringView("\n"));
            return false;
        }
        return true;
    }

    bool execute(const QString &sql, QString *error)
    {
        const QByteArray text = sql.toUtf8();
        // The length is 16 bits wide; 0 makes the library read up to the terminating zero instead.
        const unsigned short length = text.size() > 0xffff ? 0 : static_cast<unsigned short>(text.size());
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        m_api.immediate(status, &m_db, &m_tr, length, text.constData(), SQL_DIALECT_V6, nullptr);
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
};

// ---- result columns ----

enum class Kind { SmallInt, Integer, BigInt, Bcd, Float, Double, Date, Time, DateTime, Text, Varying, Memo,
                  Blob, Boolean, Other };

struct Column
{
    QString description;
    Kind kind = Kind::Other;
    int scale = 0; // decimals of a scaled number
    int width = 0; // characters of a text column
};

// The connection character set is UTF8, in which Firebird counts 4 bytes per character.
constexpr int kBytesPerChar = 4;

Column describe(const XSQLVAR &v)
{
    Column c;
    const int sqltype = v.sqltype & ~1;
    const int scale = qAbs(int(v.sqlscale)); // a text blob's character set for blobs
    QString type = QStringLiteral("ftString");
    int size = 0;
    switch (sqltype) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (scale > 0) {
            c.kind = Kind::Bcd;
            c.scale = scale;
            type = QStringLiteral("ftbcd");
            size = scale;
        } else if (sqltype == SQL_SHORT) {
            c.kind = Kind::SmallInt;
            type = QStringLiteral("ftsmallint");
        } else if (sqltype == SQL_LONG) {
            c.kind = Kind::Integer;
            type = QStringLiteral("ftinteger");
        } else {
            // 64-bit integers have no type of their own in the list; they travel as text.
            c.kind = Kind::BigInt;
            size = 20;
        }
        break;
    case SQL_FLOAT:
        c.kind = Kind::Float;
        type = QStringLiteral("ftfloat");
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        c.kind = Kind::Double;
        type = QStringLiteral("ftfloat");
        break;
    case SQL_TYPE_DATE:
        c.kind = Kind::Date;
        type = QStringLiteral("ftdate");
        break;
    case SQL_TYPE_TIME:
        c.kind = Kind::Time;
        type = QStringLiteral("fttime");
        break;
    case SQL_TIMESTAMP:
        c.kind = Kind::DateTime;
        type = QStringLiteral("ftdatetime");
        break;
    case SQL_TEXT:
    case SQL_VARYING:
        c.kind = sqltype == SQL_TEXT ? Kind::Text : Kind::Varying;
        c.width = qMax(1, int(v.sqllen) / kBytesPerChar);
        size = c.width;
        break;
    case SQL_BLOB:
        // A text blob carries a character set, a binary one none.
        c.kind = scale > 0 ? Kind::Memo : Kind::Blob;
        type = scale > 0 ? QStringLiteral("ftmemo") : QStringLiteral("ftblob");
        break;
    case SQL_BOOLEAN:
        c.kind = Kind::Boolean;
        type = QStringLiteral("ftboolean");
        break;
    default:
        c.kind = Kind::Other;
        break;
    }
    const QString name = QString::fromUtf8(v.aliasname, qBound(0, int(v.aliasname_length), 31)).trimmed();
    c.description = name + QLatin1Char(';') + type + QLatin1Char(';') + QString::number(size);
    return c;
}

// Values are formatted by hand into small character buffers: QString::number and QDate::toString with a
// format cost more per value than reading it from the database.
char *put_digits(char *p, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

char *put_date(char *p, const QDate &d)
{
    p = put_digits(p, d.year(), 4);
    *p++ = '-';
    p = put_digits(p, d.month(), 2);
    *p++ = '-';
    return put_digits(p, d.day(), 2);
}

char *put_time(char *p, const QTime &t)
{
    p = put_digits(p, t.hour(), 2);
    *p++ = ':';
    p = put_digits(p, t.minute(), 2);
    *p++ = ':';
    return put_digits(p, t.second(), 2);
}

bool plain_year(const QDate &d)
{
    return d.isValid() && d.year() >= 1 && d.year() <= 9999;
}

// The engine counts days from 17 November 1858 and times in units of 1/10000 second; values are kept
// to the millisecond.
QDate fb_date(ISC_DATE d)
{
    return QDate::fromJulianDay(qint64(d) + 2400001);
}

QTime fb_time(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(int((t / 10) % 86400000));
}

// A scaled integer as a decimal text with exactly scale decimals.
char *put_scaled(char *p, qint64 value, int scale)
{
    const bool negative = value < 0;
    quint64 u = negative ? quint64(0) - quint64(value) : quint64(value);
    char digits[32];
    int n = 0;
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    while (n <= scale)
        digits[n++] = '0';
    if (negative)
        *p++ = '-';
    for (int i = n - 1; i >= 0; --i) {
        *p++ = digits[i];
        if (i == scale && scale > 0)
            *p++ = '.';
    }
    return p;
}

// One prepared statement and the buffers of its result columns.
class FbStatement
{
public:
    explicit FbStatement(FbTransaction &tr) : m_api(tr.api()), m_db(*tr.db()) {}
    ~FbStatement()
    {
        if (m_stmt) {
            ISC_STATUS status[ISC_STATUS_LENGTH] = {};
            m_api.free(status, &m_stmt, DSQL_drop);
        }
    }
    FbStatement(const FbStatement &) = delete;
    FbStatement &operator=(const FbStatement &) = delete;

    // Prepared in tr; runs later in any transaction of the same attachment.
    bool prepare(FbTransaction &tr, const QString &sql)
    {
        if (!call(m_api.allocate(m_status, &m_db, &m_stmt)))
            return false;
        const QByteArray text = sql.toUtf8();
        const unsigned short length = text.size() > 0xffff ? 0 : static_cast<unsigned short>(text.size());
        resize(20);
        if (!call(m_api.prepare(m_status, tr.handle(), &m_stmt, length, text.constData(), SQL_DIALECT_V6, da())))
            return false;
        if (da()->sqld > da()->sqln) {
            resize(da()->sqld);
            if (!call(m_api.describe(m_status, &m_stmt, 1, da())))
                return false;
        }
        static const char item[] = {isc_info_sql_stmt_type};
        char info[16] = {};
        if (!call(m_api.info(m_status, &m_stmt, short(sizeof item), item, short(sizeof info), info)))
            return false;
        if (info[0] == isc_info_sql_stmt_type) {
            const int len = qFromLittleEndian<quint16>(info + 1);
            m_type = 0;
            for (int i = 0; i < len && i < 4; ++i)
                m_type |= int(quint8(info[3 + i])) << (8 * i);
        }
        const int n = da()->sqld;
        m_columns.clear();
        m_nulls.assign(size_t(n), 0);
        qsizetype room = 0;
        for (int i = 0; i < n; ++i) {
            XSQLVAR &v = da()->sqlvar[i];
            m_columns << describe(v);
            room += align(v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0));
        }
        m_data.resize(size_t(room));
        qsizetype at = 0;
        for (int i = 0; i < n; ++i) {
            XSQLVAR &v = da()->sqlvar[i];
            v.sqldata = m_data.data() + at;
            v.sqlind = &m_nulls[size_t(i)];
            v.sqltype |= 1; // always ask for the null flag
            at += align(v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0));
        }
        return true;
    }

    // Statements that may write run read-write from the start: only plain selects try read-only.
    bool isSelect() const { return m_type == isc_info_sql_stmt_select; }
    bool isProcedure() const { return m_type == isc_info_sql_stmt_exec_procedure; }
    const QList<Column> &columns() const { return m_columns; }

    // Runs the statement in transaction tr (which may differ from the one it was prepared in).
    bool execute(FbTransaction &tr, bool *hasRow)
    {
        m_run = &tr;
        *hasRow = false;
        if (isProcedure() && !m_columns.isEmpty()) {
            // An executed procedure answers its one row of output parameters at once.
            if (!call(m_api.execute2(m_status, tr.handle(), &m_stmt, 1, nullptr, da())))
                return false;
            *hasRow = true;
            return true;
        }
        if (!call(m_api.execute(m_status, tr.handle(), &m_stmt, 1, nullptr)))
            return false;
        if (m_columns.isEmpty())
            return true;
        m_open = true;
        return fetch(hasRow);
    }

    bool fetch(bool *hasRow)
    {
        *hasRow = false;
        if (!m_open)
            return true;
        const ISC_STATUS r = m_api.fetch(m_status, &m_stmt, 1, da());
        if (r == 100) {
            close();
            return true;
        }
        if (!call(r))
            return false;
        *hasRow = true;
        return true;
    }

    void close()
    {
        if (!m_open)
            return;
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        m_api.free(status, &m_stmt, DSQL_close);
        m_open = false;
    }

    // The current row's values, written one field each.
    bool writeRow(DboAnswerWriter &w)
    {
        for (int i = 0; i < m_columns.size(); ++i)
            if (!writeValue(i, w))
                return false;
        return true;
    }

    const ISC_STATUS *status() const { return m_status; }
    isc_db_handle database() const { return m_db; }

private:
    static qsizetype align(qsizetype n) { return (n + 7) & ~qsizetype(7); }
    XSQLDA *da() { return reinterpret_cast<XSQLDA *>(m_da.data()); }

    void resize(int n)
    {
        m_da.assign(XSQLDA_LENGTH(n), 0);
        da()->version = SQLDA_VERSION1;
        da()->sqln = short(n);
    }

    bool call(ISC_STATUS r)
    {
        return r == 0 && !fb_failed(m_status);
    }

    bool writeValue(int i, DboAnswerWriter &w)
    {
        const XSQLVAR &v = da()->sqlvar[i];
        const Column &c = m_columns.at(i);
        if (m_nulls[size_t(i)] < 0) {
            w.addNullField();
            return true;
        }
        const char *d = v.sqldata;
        char buf[64];
        char *end = buf;
        switch (c.kind) {
        case Kind::SmallInt:
            end = std::to_chars(buf, buf + sizeof buf, *reinterpret_cast<const qint16 *>(d)).ptr;
            break;
        case Kind::Integer:
            end = std::to_chars(buf, buf + sizeof buf, *reinterpret_cast<const qint32 *>(d)).ptr;
            break;
        case Kind::BigInt:
            end = std::to_chars(buf, buf + sizeof buf, *reinterpret_cast<const qint64 *>(d)).ptr;
            break;
        case Kind::Bcd: {
            const int t = v.sqltype & ~1;
            const qint64 raw = t == SQL_SHORT ? *reinterpret_cast<const qint16 *>(d)
                : t == SQL_LONG               ? *reinterpret_cast<const qint32 *>(d)
                                              : *reinterpret_cast<const qint64 *>(d);
            end = put_scaled(buf, raw, c.scale);
            break;
        }
        case Kind::Float:
        case Kind::Double: {
            // Shortest text that reads back to the same double, without the locale's separators.
            const double x = c.kind == Kind::Float ? double(*reinterpret_cast<const float *>(d))
                                                   : *reinterpret_cast<const double *>(d);
            const auto r = std::to_chars(buf, buf + sizeof buf, x);
            if (r.ec != std::errc()) {
                w.addField(QString::number(x, 'g', QLocale::FloatingPointShortest));
                return true;
            }
            end = r.ptr;
            break;
        }
        case Kind::Date: {
            const QDate date = fb_date(*reinterpret_cast<const ISC_DATE *>(d));
            if (!plain_year(date)) {
                w.addField(date.toString(QStringLiteral("yyyy-MM-dd")));
                return true;
            }
            end = put_date(buf, date);
            break;
        }
        case Kind::Time:
            end = put_time(buf, fb_time(*reinterpret_cast<const ISC_TIME *>(d)));
            break;
        case Kind::DateTime: {
            const auto *ts = reinterpret_cast<const ISC_TIMESTAMP *>(d);
            const QDate date = fb_date(ts->timestamp_date);
            const QTime t = fb_time(ts->timestamp_time);
            if (!plain_year(date)) {
                w.addField(QDateTime(date, t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
                return true;
            }
            end = put_date(buf, date);
            *end++ = ' ';
            end = put_time(end, t);
            *end++ = '.';
            end = put_digits(end, t.msec(), 3);
            break;
        }
        case Kind::Text:
            // Firebird pads a CHAR(n) to 4n bytes in UTF8; the value itself is n characters wide.
            w.addField(QString::fromUtf8(d, v.sqllen).left(c.width));
            return true;
        case Kind::Varying: {
            // The connection's character set is UTF-8: the bytes go out as they are.
            const int n = qFromLittleEndian<quint16>(d);
            w.addLatin1Field(d + 2, qMin(n, int(v.sqllen)));
            return true;
        }
        case Kind::Memo:
        case Kind::Blob: {
            QByteArray bytes;
            if (!readBlob(*reinterpret_cast<const ISC_QUAD *>(d), &bytes))
                return false;
            if (c.kind == Kind::Memo) {
                w.addUtf8Field(bytes);
            } else {
                const QByteArray b64 = bytes.toBase64();
                w.addLatin1Field(b64.constData(), b64.size());
            }
            return true;
        }
        case Kind::Boolean:
            w.addLatin1Field(*d ? "1" : "0", 1);
            return true;
        case Kind::Other:
            w.addNullField();
            return true;
        }
        w.addLatin1Field(buf, end - buf);
        return true;
    }

    bool readBlob(ISC_QUAD id, QByteArray *out)
    {
        isc_blob_handle blob = 0;
        if (!call(m_api.openBlob(m_status, &m_db, m_run->handle(), &blob, &id, 0, nullptr)))
            return false;
        char piece[32768];
        for (;;) {
            unsigned short got = 0;
            const ISC_STATUS r = m_api.getSegment(m_status, &blob, &got, sizeof piece, piece);
            if (r == 0 || m_status[1] == isc_segment) {
                out->append(piece, got);
                continue;
            }
            const bool end = m_status[1] == isc_segstr_eof;
            ISC_STATUS status[ISC_STATUS_LENGTH] = {};
            m_api.closeBlob(status, &blob);
            return end;
        }
    }

    const FbClient &m_api;
    isc_db_handle m_db;
    FbTransaction *m_run = nullptr;
    isc_stmt_handle m_stmt = 0;
    std::vector<char> m_da;
    std::vector<char> m_data;
    std::vector<ISC_SHORT> m_nulls;
    QList<Column> m_columns;
    int m_type = 0;
    bool m_open = false;
    ISC_STATUS m_status[ISC_STATUS_LENGTH] = {};
};

bool fb_user_exception(const ISC_STATUS *status)
{
    return status[0] == isc_arg_gds && (status[1] == isc_except || status[1] == isc_except2);
}

enum class QueryOutcome { Done, Failed, FailedReadOnly };

// Runs a prepared query and writes the whole answer: the descriptions record, then one record per row;
// starts gets where each record begins in the writer's data. first is the read-only transaction the
// query starts in.
QueryOutcome run_prepared(FbStatement &st, QSqlDatabase db, FbTransaction &first, DboAnswerWriter *writer,
                          QList<qsizetype> *starts, QString *error)
{
    const QLatin1StringView separator(" - ");
    // A plain select runs read-only first; anything else, or a select the engine refuses to run
    // read-only, runs read-write.
    for (bool readOnly : {true, false}) {
        if (readOnly && !st.isSelect())
            continue;
        FbTransaction writing(db);
        FbTransaction &tr = readOnly ? first : writing;
        if (!readOnly) {
            first.rollback();
            if (!writing.start(error))
                return QueryOutcome::Failed;
        }
        *writer = DboAnswerWriter(DBO_STATUS_OK); // nothing of a refused attempt stays
        starts->clear();
        starts->append(writer->size());
        writer->addRecord(int(st.columns().size()));
        for (const Column &c : st.columns())
            writer->addField(c.description);
        bool row = false;
        bool ok = st.execute(tr, &row);
        while (ok && row) {
            starts->append(writer->size());
            writer->addRecord(int(st.columns().size()));
            ok = st.writeRow(*writer) && st.fetch(&row);
        }
        if (!ok) {
            st.close();
            if (readOnly && fb_read_only_refusal(st.status()))
                continue;
            *error = fb_message(first.api(), st.status(), separator);
            return readOnly ? QueryOutcome::FailedReadOnly : QueryOutcome::Failed;
        }
        if (!tr.commit(error, separator))
            return QueryOutcome::Failed;
        return QueryOutcome::Done;
    }
    *error = QStringLiteral("The query could not be run");
    return QueryOutcome::Failed;
}

} // namespace

// Selects prepared by earlier requests, by their text: the screens ask the same few things (a new key,
// the server's time) over and over, and preparing costs the engine more than running them. Only
// statements of the server's present attachment are used.
class ServerQueryCache
{
public:
    std::unique_ptr<FbStatement> take(isc_db_handle db, const QString &sql)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->statement->database() != db) {
                it = m_entries.erase(it); // of an attachment that is gone
            } else if (it->sql == sql) {
                std::unique_ptr<FbStatement> st = std::move(it->statement);
                m_entries.erase(it);
                return st;
            } else {
                ++it;
            }
        }
        return nullptr;
    }

    void give(const QString &sql, std::unique_ptr<FbStatement> statement)
    {
        if (m_entries.size() >= kMaxEntries)
            m_entries.erase(m_entries.begin()); // the one used longest ago
        m_entries.push_back({sql, std::move(statement)});
    }

private:
    static constexpr size_t kMaxEntries = 32;
    struct Entry
    {
        QString sql;
        std::unique_ptr<FbStatement> statement;
    };
    std::vector<Entry> m_entries; // least recently used first
};

namespace {

// Runs a query through the context's kept statements. The query is committed when its rows are read; a
// failure rolls it back. Query errors join the engine's lines with " - ".
bool run_query(ServerContext &context, const QString &sql, DboAnswerWriter *writer, QList<qsizetype> *starts,
               QString *error)
{
    QSqlDatabase db = context.Database;
    if (!db.isOpen()) {
        *error = QStringLiteral("The database is not open");
        return false;
    }
    if (!context.Queries)
        context.Queries = std::make_shared<ServerQueryCache>();
    FbTransaction first(db);
    if (!first.start(error, true))
        return false;
    std::unique_ptr<FbStatement> st = context.Queries->take(*first.db(), sql);
    bool kept = st != nullptr;
    for (;;) {
        if (!st) {
            st = std::make_unique<FbStatement>(first);
            if (!st->prepare(first, sql)) {
                *error = fb_message(first.api(), st->status(), QLatin1StringView(" - "));
                return false;
            }
        }
        const QueryOutcome outcome = run_prepared(*st, db, first, writer, starts, error);
        if (outcome == QueryOutcome::Done) {
            if (st->isSelect())
                context.Queries->give(sql, std::move(st));
            return true;
        }
        // A kept statement may have gone out of date (the table or procedure was changed since): it is
        // prepared anew once. A read-only attempt has changed nothing that a second run would repeat.
        if (!kept || outcome != QueryOutcome::FailedReadOnly || fb_user_exception(st->status()))
            return false;
        st.reset();
        kept = false;
        first.rollback();
        if (!first.start(error, true))
            return false;
    }
}

// ---- packet files ----
// Layout: magic, row count, one 64-bit offset per row (from the start of the rows), then the rows in
// wire form. NextPacket copies its rows out as they are, without decoding them.

constexpr quint32 kPacketMagic = 0x64624f50; // "dbOP"

void put_u32(QByteArray &out, quint32 v)
{
    char b[4];
    qToBigEndian<quint32>(v, b);
    out.append(b, 4);
}

void put_u64(QByteArray &out, quint64 v)
{
    char b[8];
    qToBigEndian<quint64>(v, b);
    out.append(b, 8);
}

// Rows are the records 1.. of the writer's data (record 0 holds the descriptions).
bool write_packet_file(const QString &path, const DboAnswerWriter &all, const QList<qsizetype> &starts,
                       QString *error)
{
    const qsizetype rowsStart = starts.at(1);
    QByteArray head;
    head.reserve(8 + (starts.size() - 1) * 8);
    put_u32(head, kPacketMagic);
    put_u32(head, quint32(starts.size() - 1));
    for (qsizetype i = 1; i < starts.size(); ++i)
        put_u64(head, quint64(starts.at(i) - rowsStart));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size()
        || f.write(all.data() + rowsStart, all.size() - rowsStart) != all.size() - rowsStart || !f.flush()) {
        *error = f.errorString();
        f.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

// Rows [from, from + count) of a packet file in wire form; *total gets its row count.
bool read_packet_rows(const QString &path, int from, int count, QByteArray *rows, int *taken, int *total,
                      QString *error)
{
    const QString damaged = QStringLiteral("The packet file is damaged");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    const QByteArray head = f.read(8);
    if (head.size() != 8 || qFromBigEndian<quint32>(head.constData()) != kPacketMagic) {
        *error = damaged;
        return false;
    }
    const qint64 n = qFromBigEndian<quint32>(head.constData() + 4);
    const qint64 bodyStart = 8 + n * 8;
    if (bodyStart > f.size()) {
        *error = damaged;
        return false;
    }
    *total = int(n);
    *taken = 0;
    if (from >= n)
        return true;
    const qint64 last = qMin<qint64>(n, qint64(from) + count);
    auto offset = [&](qint64 row, quint64 *value) {
        if (row == n) {
            *value = quint64(f.size() - bodyStart);
            return true;
        }
        char b[8];
        if (!f.seek(8 + row * 8) || f.read(b, 8) != 8)
            return false;
        *value = qFromBigEndian<quint64>(b);
        return true;
    };
    quint64 begin = 0, end = 0;
    if (!offset(from, &begin) || !offset(last, &end) || begin > end
        || end > quint64(f.size() - bodyStart) || !f.seek(bodyStart + qint64(begin))) {
        *error = damaged;
        return false;
    }
    *rows = f.read(qint64(end - begin));
    if (quint64(rows->size()) != end - begin) {
        *error = damaged;
        return false;
    }
    *taken = int(last - from);
    return true;
}

void add_packet_marker(DboAnswerWriter &w, const QString &name, int total, int sent, qint64 bytes)
{
    w.addRecord(5);
    w.addField(DBO_PACKET_MARKER);
    w.addField(name);
    w.addField(QString::number(total));
    w.addField(QString::number(sent));
    w.addField(QString::number(bytes));
}

void remove_packet(ServerContext &context, const QString &name)
{
    const QString path = packet_file_path(context, name);
    if (!path.isEmpty()) {
        QFile::remove(path);
        context.PacketRowsSent.remove(name);
    }
}

} // namespace

QString packet_file_path(const ServerContext &context, const QString &fileName)
{
    static const QRegularExpression plain(QStringLiteral("^_dbO[A-Za-z0-9]{1,64}\\.dbt$"));
    if (context.PacketFolder.isEmpty() || !plain.match(fileName).hasMatch())
        return QString();
    return QDir(context.PacketFolder).filePath(fileName);
}

DboAnswer TServerObjectMetaSql::process(const DboRequest &request, ServerContext &context)
{
    if (!request.PacketFile.isEmpty())
        remove_packet(context, request.PacketFile);

    DboAnswerWriter all(DBO_STATUS_OK);
    QList<qsizetype> starts;
    QString error;
    if (!run_query(context, request.SQL.join(QLatin1Char('\n')), &all, &starts, &error))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, error);

    DboAnswer answer;
    answer.Status = DBO_STATUS_OK;
    const int total = int(starts.size()) - 1;
    const int n = request.PacketSize;
    if (n <= 0 || total <= n) {
        answer.Encoded = all.finish();
        return answer;
    }

    // More rows than asked for: all of them go to a packet file, the first n into the answer.
    const QString name = QStringLiteral("_dbO") + QUuid::createUuid().toString(QUuid::Id128)
        + QStringLiteral(".dbt");
    const QString path = packet_file_path(context, name);
    if (path.isEmpty() || !write_packet_file(path, all, starts, &error))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED,
                                  QStringLiteral("Cannot write the packet file: ") + error);
    context.PacketRowsSent.insert(name, n);
    DboAnswerWriter part(DBO_STATUS_OK);
    part.addRawRecords(all.data() + starts.at(0), starts.at(n + 1) - starts.at(0), quint32(n + 1));
    add_packet_marker(part, name, total, n, QFileInfo(path).size());
    answer.Encoded = part.finish();
    return answer;
}

DboAnswer TServerObjectExecSql::process(const DboRequest &request, ServerContext &context)
{
    FbTransaction tr(context.Database);
    QString error;
    if (!tr.start(&error))
        return DboAnswer::failure(DBO_STATUS_NO_TRANSACTION,
                                  QStringLiteral("Unable to start transaction : ") + error);
    if (!tr.execute(request.SQL.join(QLatin1Char('\n')), &error) || !tr.commit(&error))
        return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, QStringLiteral("Update failed: ") + error);
    return DboAnswer{DBO_STATUS_OK, {}, {}};
}

DboAnswer TServerObjectExecCacheSQL::process(const DboRequest &request, ServerContext &context)
{
    FbTransaction tr(context.Database);
    QString error;
    if (!tr.start(&error))
        return DboAnswer::failure(DBO_STATUS_NO_TRANSACTION,
                                  QStringLiteral("Unable to start transaction : ") + error);
    for (const QString &statement : request.SQL) {
        if (statement.trimmed().isEmpty())
            continue;
        if (!tr.execute(statement, &error))
            return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, error); // tr rolls back
    }
    if (!tr.commit(&error))
        return DboAnswer::failure(DBO_STATUS_COMMIT_FAILED, error);
    return DboAnswer{DBO_STATUS_OK, {}, {}};
}

DboAnswer TServerObjectGETDBTABLES::process(const DboRequest &, ServerContext &context)
{
    QSqlDatabase db = context.Database;
    const DboAnswer failed = DboAnswer::failure(DBO_STATUS_QUERY_FAILED,
                                                QStringLiteral("Table information not available"));
    if (!db.isOpen())
        return failed;
    QStringList names = db.tables(QSql::Tables);
    if (names.isEmpty())
        return failed;
    for (QString &n : names)
        n = n.trimmed();
    return DboAnswer{DBO_STATUS_OK, {names}, {}};
}

DboAnswer TServerObjectNextPacket::process(const DboRequest &request, ServerContext &context)
{
    const QString path = packet_file_path(context, request.PacketFile);
    const int from = context.PacketRowsSent.value(request.PacketFile, -1);
    if (path.isEmpty() || from < 0 || !QFile::exists(path))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED,
                                  QStringLiteral("Packet file not found: ") + request.PacketFile);
    QByteArray rows;
    int taken = 0, total = 0;
    QString error;
    const int n = request.PacketSize > 0 ? request.PacketSize : std::numeric_limits<int>::max() - from;
    if (!read_packet_rows(path, from, n, &rows, &taken, &total, &error))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, error);
    const int sent = from + taken;
    context.PacketRowsSent.insert(request.PacketFile, sent);
    DboAnswerWriter w(DBO_STATUS_OK, rows.size() + 128);
    w.addRawRecords(rows.constData(), rows.size(), quint32(taken));
    if (sent < total)
        add_packet_marker(w, request.PacketFile, total, sent, QFileInfo(path).size());
    DboAnswer answer;
    answer.Status = DBO_STATUS_OK;
    answer.Encoded = w.finish();
    return answer;
}

DboAnswer TServerObjectKillPacket::process(const DboRequest &request, ServerContext &context)
{
    if (packet_file_path(context, request.PacketFile).isEmpty())
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED,
                                  QStringLiteral("Not a packet file of this server: ") + request.PacketFile);
    remove_packet(context, request.PacketFile);
    return DboAnswer{DBO_STATUS_OK, {}, {}};
}

void RequestBroker::registerFactory(const QString &className, Factory factory)
{
    static const QString prefix = QStringLiteral("TServerObject");
    QString code = className.startsWith(prefix, Qt::CaseInsensitive) ? className.mid(prefix.size()) : className;
    code = code.trimmed().toUpper();
    for (auto &entry : m_objects) {
        if (entry.first == code) {
            entry.second = factory();
            return;
        }
    }
    m_objects.emplace_back(code, factory());
}

bool RequestBroker::serves(const QString &functionCode) const
{
    const QString code = functionCode.trimmed().toUpper();
    for (const auto &entry : m_objects)
        if (entry.first == code)
            return true;
    return false;
}

DboAnswer RequestBroker::dispatch(const DboRequest &request, ServerContext &context)
{
    const QString code = request.FunctionCode.trimmed().toUpper();
    for (const auto &entry : m_objects)
        if (entry.first == code)
            return entry.second->process(request, context);
    return DboAnswer::failure(404, QStringLiteral("Unknown function code: ") + request.FunctionCode.trimmed());
}

void register_standard_server_objects(RequestBroker &broker)
{
    broker.registerObject<TServerObjectMetaSql>(QStringLiteral("TServerObjectMetaSql"));
    broker.registerObject<TServerObjectExecSql>(QStringLiteral("TServerObjectExecSql"));
    broker.registerObject<TServerObjectExecCacheSQL>(QStringLiteral("TServerObjectExecCacheSQL"));
    broker.registerObject<TServerObjectGETDBTABLES>(QStringLiteral("TServerObjectGETDBTABLES"));
    broker.registerObject<TServerObjectNextPacket>(QStringLiteral("TServerObjectNextPacket"));
    broker.registerObject<TServerObjectKillPacket>(QStringLiteral("TServerObjectKillPacket"));
}
