#include "dataaccess/server/fb_client.h"

#include "dataaccess/wire/dbo_protocol.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QtEndian>

#include <charconv>
#include <memory>
#include <vector>

namespace {

// ---- result columns ----

enum class Kind {
    SmallInt,
    Integer,
    BigInt,
    Bcd,
    Float,
    Double,
    Date,
    Time,
    DateTime,
    Text,
    Varying,
    Memo,
    Blob,
    Boolean,
    Other
};

struct Column
{
    QString description;
    Kind kind = Kind::Other;
    int scale = 0;       // decimals of a scaled number
    int width = 0;       // characters of a text column
    bool bytes = false;  // a text column of character set NONE or OCTETS: one byte is one character
    bool octets = false; // of character set OCTETS: bytes, not text
};

// The connection character set is UTF8, in which Firebird counts 4 bytes per character. Columns of
// character sets NONE and OCTETS are not converted to it and come one byte per character.
constexpr int kBytesPerChar = 4;
constexpr int kCharsetNone = 0;
constexpr int kCharsetOctets = 1;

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
        c.octets = (v.sqlsubtype & 0xff) == kCharsetOctets;
        c.bytes = c.octets || (v.sqlsubtype & 0xff) == kCharsetNone;
        c.width = qMax(1, int(v.sqllen) / (c.bytes ? 1 : kBytesPerChar));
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
    explicit FbStatement(FbTransaction &tr)
        : m_api(tr.api())
        , m_db(*tr.db())
    {}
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
        if (!call(m_api.prepare(m_status, tr.handle(), &m_stmt, length, text.constData(), SQL_DIALECT_V6,
                                da())))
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
        m_error.clear();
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
    // The largest value a row may carry, in wire bytes; 0 for any.
    void setValueLimit(qint64 bytes) { m_valueLimit = bytes; }
    // Why the last call failed when the engine did not say (a value over the limit); else empty.
    QString error() const { return m_error; }

private:
    static qsizetype align(qsizetype n) { return (n + 7) & ~qsizetype(7); }
    XSQLDA *da() { return reinterpret_cast<XSQLDA *>(m_da.data()); }

    void resize(int n)
    {
        m_da.assign(XSQLDA_LENGTH(n), 0);
        da()->version = SQLDA_VERSION1;
        da()->sqln = short(n);
    }

    bool call(ISC_STATUS r) { return r == 0 && !fb_failed(m_status); }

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
            const qint64 raw = t == SQL_SHORT  ? *reinterpret_cast<const qint16 *>(d)
                               : t == SQL_LONG ? *reinterpret_cast<const qint32 *>(d)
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
        case Kind::Text: {
            if (c.bytes) {
                writeBytes(c, d, int(v.sqllen), w);
                return true;
            }
            // Firebird pads a CHAR(n) to 4n bytes in UTF8; the value itself is n characters wide. The
            // cut counts characters, so one outside the 16-bit plane is never split in two.
            int at = 0;
            for (int chars = 0; at < int(v.sqllen) && chars < c.width; ++chars) {
                const auto lead = quint8(d[at]);
                at += lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
            }
            w.addUtf8Field(QByteArray::fromRawData(d, qMin(at, int(v.sqllen))));
            return true;
        }
        case Kind::Varying: {
            // The connection's character set is UTF-8: the bytes go out as they are.
            const int n = qFromLittleEndian<quint16>(d);
            if (c.bytes)
                writeBytes(c, d + 2, qMin(n, int(v.sqllen)), w);
            else
                w.addLatin1Field(d + 2, qMin(n, int(v.sqllen)));
            return true;
        }
        case Kind::Memo:
        case Kind::Blob: {
            // A value past the answer's limit is refused while it is read: the bytes beyond it never
            // reach memory (base64 makes a binary one a third longer on the wire).
            QByteArray bytes;
            const qint64 room = m_valueLimit <= 0      ? -1
                                : c.kind == Kind::Memo ? m_valueLimit
                                                       : m_valueLimit / 4 * 3;
            if (!readBlob(*reinterpret_cast<const ISC_QUAD *>(d), &bytes, room))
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

    // A NONE value is text in whatever the client wrote; one that is not UTF-8, and every OCTETS value,
    // goes out a character per byte, so nothing is lost and the width stays.
    static void writeBytes(const Column &c, const char *d, int n, DboAnswerWriter &w)
    {
        if (!c.octets && QUtf8StringView(d, n).isValidUtf8())
            w.addLatin1Field(d, n);
        else
            w.addField(QString::fromLatin1(d, n));
    }

    // room: the most bytes the value may have, -1 for any.
    bool readBlob(ISC_QUAD id, QByteArray *out, qint64 room)
    {
        isc_blob_handle blob = 0;
        if (!call(m_api.openBlob(m_status, &m_db, m_run->handle(), &blob, &id, 0, nullptr)))
            return false;
        char piece[32768];
        for (;;) {
            unsigned short got = 0;
            const ISC_STATUS r = m_api.getSegment(m_status, &blob, &got, sizeof piece, piece);
            if (r == 0 || m_status[1] == isc_segment) {
                if (room >= 0 && out->size() + got > room) {
                    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
                    m_api.closeBlob(status, &blob);
                    *out = QByteArray();
                    m_error = answer_too_large_message(m_valueLimit);
                    return false;
                }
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
    qint64 m_valueLimit = 0;
    QString m_error;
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
// A query that succeeds read-only leaves first open (*readOnlyDone), for the caller to commit or keep.
QueryOutcome run_prepared(FbStatement &st, const ServerContext &context, FbTransaction &first,
                          DboAnswerWriter *writer, QList<qsizetype> *starts, QString *error,
                          QueryRowSink *sink, bool *readOnlyDone)
{
    *readOnlyDone = false;
    const QLatin1StringView separator(" - ");
    // A plain select runs read-only first; anything else, or a select the engine refuses to run
    // read-only, runs read-write.
    for (bool readOnly : {true, false}) {
        if (readOnly && !st.isSelect())
            continue;
        FbTransaction writing(context);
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
        st.setValueLimit(context.MaxAnswerBytes);
        bool row = false;
        bool ok = st.execute(tr, &row);
        while (ok && row) {
            starts->append(writer->size());
            writer->addRecord(int(st.columns().size()));
            ok = st.writeRow(*writer);
            if (ok && sink && !sink->rowWritten(*writer, *starts, error)) {
                st.close();
                return QueryOutcome::Failed;
            }
            ok = ok && st.fetch(&row);
            if (ok && context.MaxAnswerBytes > 0 && writer->size() > context.MaxAnswerBytes) {
                st.close();
                *writer = DboAnswerWriter(DBO_STATUS_OK); // give the memory back at once
                starts->clear();
                *error = answer_too_large_message(context.MaxAnswerBytes);
                return QueryOutcome::Failed;
            }
        }
        if (!ok) {
            st.close();
            if (!st.error().isEmpty()) {
                *writer = DboAnswerWriter(DBO_STATUS_OK);
                starts->clear();
                *error = st.error();
                return QueryOutcome::Failed;
            }
            // Rows that have left cannot be taken back: the query is not run a second time then.
            if (readOnly && fb_read_only_refusal(st.status()) && !(sink && sink->committed()))
                continue;
            *error = fb_message(first.api(), st.status(), separator);
            return readOnly ? QueryOutcome::FailedReadOnly : QueryOutcome::Failed;
        }
        if (readOnly) {
            *readOnlyDone = true;
            return QueryOutcome::Done;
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

    // The read-only transaction plain queries run in, kept open between them: starting and ending a
    // transaction writes the database header through to the disk (forced writes), several times what a
    // small query costs. Read-only and read committed, it sees every commit and holds back no garbage
    // collection. A query that marked pages (a generator stepped by a key draw) has it committed, so the
    // step is on the disk before the key is used.
    std::unique_ptr<FbTransaction> takeReader(const ServerContext &context, QString *error)
    {
        std::unique_ptr<FbTransaction> tr = std::move(m_reader);
        auto fresh = std::make_unique<FbTransaction>(context);
        if (tr && tr->active() && *tr->db() == *fresh->db())
            return tr;
        if (!fresh->start(error, true))
            return nullptr;
        return fresh;
    }
    void keepReader(std::unique_ptr<FbTransaction> tr) { m_reader = std::move(tr); }

private:
    static constexpr size_t kMaxEntries = 32;
    struct Entry
    {
        QString sql;
        std::unique_ptr<FbStatement> statement;
    };
    std::vector<Entry> m_entries; // least recently used first
    // Declared last, so it ends (rolls back) before the statements are freed.
    std::unique_ptr<FbTransaction> m_reader;
};

namespace {

// The pages this attachment has marked as changed so far; -1 when the engine does not say.
qint64 page_marks(const FbClient &api, isc_db_handle db)
{
    static const char items[] = {isc_info_marks, isc_info_end};
    char buf[32] = {};
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    api.dbInfo(status, &db, short(sizeof items), items, short(sizeof buf), buf);
    if (fb_failed(status) || buf[0] != isc_info_marks)
        return -1;
    const int length = qFromLittleEndian<quint16>(buf + 1);
    if (length < 1 || length > 8)
        return -1;
    quint64 value = 0;
    for (int i = 0; i < length; ++i)
        value |= quint64(quint8(buf[3 + i])) << (8 * i);
    return qint64(value);
}

} // namespace

QString answer_too_large_message(qint64 maxBytes)
{
    return QStringLiteral("The answer is larger than the server's limit of %1 MB; narrow the query")
        .arg(maxBytes / (1024 * 1024));
}

bool run_query(ServerContext &context, const QString &sql, DboAnswerWriter *writer, QList<qsizetype> *starts,
               QString *error, QueryRowSink *sink)
{
    QSqlDatabase db = context.Database;
    if (!db.isOpen()) {
        *error = QStringLiteral("The database is not open");
        return false;
    }
    if (!context.Queries)
        context.Queries = std::make_shared<ServerQueryCache>();
    std::unique_ptr<FbTransaction> reader = context.Queries->takeReader(context, error);
    if (!reader)
        return false;
    FbTransaction &first = *reader;
    const qint64 marksBefore = page_marks(first.api(), *first.db());
    std::unique_ptr<FbStatement> st = context.Queries->take(*first.db(), sql);
    bool kept = st != nullptr;
    for (;;) {
        if (!st) {
            st = std::make_unique<FbStatement>(first);
            if (!st->prepare(first, sql)) {
                *error = fb_message(first.api(), st->status(), QLatin1StringView(" - "));
                return false; // the reader is rolled back: nothing of it is kept after a failure
            }
        }
        bool readOnlyDone = false;
        const QueryOutcome outcome =
            run_prepared(*st, context, first, writer, starts, error, sink, &readOnlyDone);
        if (outcome == QueryOutcome::Done) {
            if (st->isSelect())
                context.Queries->give(sql, std::move(st));
            if (readOnlyDone) {
                const qint64 marksAfter = page_marks(first.api(), *first.db());
                if (marksBefore >= 0 && marksAfter == marksBefore)
                    context.Queries->keepReader(std::move(reader));
                else if (!first.commit(error, QLatin1StringView(" - ")))
                    return false;
            }
            return true;
        }
        // A kept statement may have gone out of date (the table or procedure was changed since): it is
        // prepared anew once. A read-only attempt has changed nothing that a second run would repeat.
        if (!kept || outcome != QueryOutcome::FailedReadOnly || fb_user_exception(st->status())
            || (sink && sink->committed()))
            return false;
        st.reset();
        kept = false;
        first.rollback();
        if (!first.start(error, true))
            return false;
    }
}
