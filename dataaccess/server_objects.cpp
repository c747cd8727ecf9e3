/*
 * Serves a request broker's function codes against a Firebird database. Queries go through Qt's
 * QIBASE driver inside a Qt transaction, and their columns and rows are written straight into an
 * answer writer in wire form. Data-changing statements instead go through functions resolved from
 * the Firebird client library, in a read-committed transaction of their own. When a result has
 * more rows than the request's PacketSize, all rows go to a packet file in the context's packet
 * folder and the first PacketSize rows go into the answer. NextPacket then reads on from the
 * position kept per file name in PacketRowsSent. RequestBroker maps normalized function codes to
 * one server object each.
 */
#include "dataaccess/server_objects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QtEndian>

#include <charconv>
#include <functional>

#include <ibase.h>

namespace {

// ---- statements through the Firebird client library ----
// QIBASE starts every transaction with the library's default parameters (snapshot isolation) and
// forgets a transaction whose commit failed, leaving it open in the engine. Statements change data,
// so they run in a transaction of our own on the driver's database handle: read committed, and rolled
// back for certain when anything fails, the commit included. Queries stay with QIBASE, which decodes
// the result columns.

using StartFn = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *, short, ...);
using ImmediateFn = ISC_STATUS (*)(ISC_STATUS *, isc_db_handle *, isc_tr_handle *, unsigned short,
                                   const ISC_SCHAR *, unsigned short, const XSQLDA *);
using EndFn = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *);
using InterpretFn = ISC_LONG (*)(ISC_SCHAR *, unsigned int, const ISC_STATUS **);

// Function pointers resolved once from the client library. An empty loadError means all five were
// found; otherwise some pointers may be null and must not be called.
struct FbClient
{
    StartFn start = nullptr;
    ImmediateFn immediate = nullptr;
    EndFn commit = nullptr;
    EndFn rollback = nullptr;
    InterpretFn interpret = nullptr;
    QString loadError;

    // Built on first use by a function-local static, so later calls return the same table and
    // never retry a failed load.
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
            a.start = reinterpret_cast<StartFn>(lib.resolve("isc_start_transaction"));
            a.immediate = reinterpret_cast<ImmediateFn>(lib.resolve("isc_dsql_execute_immediate"));
            a.commit = reinterpret_cast<EndFn>(lib.resolve("isc_commit_transaction"));
            a.rollback = reinterpret_cast<EndFn>(lib.resolve("isc_rollback_transaction"));
            a.interpret = reinterpret_cast<InterpretFn>(lib.resolve("fb_interpret"));
            if (!a.start || !a.immediate || !a.commit || !a.rollback || !a.interpret)
                a.loadError = QStringLiteral("The Firebird client library lacks a needed function");
            return a;
        }();
        return api;
    }
};

// fb_interpret advances p through the status vector and writes one message per call until it
// returns 0; each message becomes one line of the result.
QString fb_message(const FbClient &api, const ISC_STATUS *status)
{
    QStringList lines;
    char buf[1024];
    const ISC_STATUS *p = status;
    while (api.interpret(buf, sizeof buf, &p))
        lines << QString::fromUtf8(buf);
    return lines.join(QLatin1Char('\n'));
}

// A failure is reported as isc_arg_gds (1) in element 0 followed by a nonzero error code; a vector
// that is still all zero therefore reads as success.
bool fb_failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}

// Owns one transaction on the driver's database handle. Use it in the order start, execute as
// often as needed, commit. The destructor rolls back whenever m_tr is still set, so any early
// return discards the work.
class FbTransaction
{
public:
    // The driver's handle is read as an isc_db_handle; a closed database leaves m_db at 0, which
    // start then reports.
    explicit FbTransaction(const QSqlDatabase &db) : m_api(FbClient::get())
    {
        const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
        if (h.isValid() && h.constData())
            m_db = *static_cast<const isc_db_handle *>(h.constData());
    }
    ~FbTransaction() { rollback(); }
    FbTransaction(const FbTransaction &) = delete;
    FbTransaction &operator=(const FbTransaction &) = delete;

    // The library error is checked before the handle, because without the library no call below
    // can be made.
    bool start(QString *error)
    {
        if (!m_api.loadError.isEmpty()) {
            *error = m_api.loadError;
            return false;
        }
        if (!m_db) {
            *error = QStringLiteral("The database is not open");
            return false;
        }
        // Read-write, read committed seeing the latest committed record version, and waiting on
        // lock conflicts instead of failing at once.
        static char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_wait};
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        // The 1 is the count of databases; the handle, the parameter block's length and the block
        // follow as variadic arguments.
        m_api.start(status, &m_tr, 1, &m_db, short(sizeof tpb), tpb);
        if (fb_failed(status)) {
            // Cleared so that neither rollback nor the destructor acts on a transaction that never
            // started.
            m_tr = 0;
            *error = fb_message(m_api, status);
            return false;
        }
        return true;
    }

    // Needs a successful start. A failed statement leaves the transaction open; the caller returns
    // and the destructor rolls it back.
    bool execute(const QString &sql, QString *error)
    {
        const QByteArray text = sql.toUtf8();
        // The length is 16 bits wide; 0 makes the library read up to the terminating zero instead.
        const unsigned short length = text.size() > 0xffff ? 0 : static_cast<unsigned short>(text.size());
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        // Dialect 3 SQL; the null descriptor means the statement takes no input parameters.
        m_api.immediate(status, &m_db, &m_tr, length, text.constData(), SQL_DIALECT_V6, nullptr);
        if (fb_failed(status)) {
            *error = fb_message(m_api, status);
            return false;
        }
        return true;
    }

    // Only a successful commit clears m_tr; after that the destructor's rollback does nothing.
    bool commit(QString *error)
    {
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        m_api.commit(status, &m_tr);
        if (fb_failed(status)) {
            *error = fb_message(m_api, status);
            rollback(); // the handle stays valid after a failed commit; end it here
            return false;
        }
        m_tr = 0;
        return true;
    }

    // The rollback's status is ignored. m_tr is cleared in any case, so a second call returns at
    // once.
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

enum class Kind { SmallInt, Integer, BigInt, Bcd, Float, Date, Time, DateTime, Text, Varying, Memo, Blob,
                  Boolean, Other };

// One per result column, computed once per query and then used for every row.
struct Column
{
    QString description;
    Kind kind = Kind::Other;
    int scale = 0; // decimals of a scaled number
    int width = 0; // characters of a text column
};

// The connection character set is UTF8, in which Firebird counts 4 bytes per character.
constexpr int kBytesPerChar = 4;

// Masks off the lowest bit of the type, which Firebird uses to flag a nullable column. For
// example, NUMERIC(9,2) arrives as SQL_LONG with precision 2 and becomes Bcd with description
// "AMOUNT;ftbcd;2". A UTF8 VARCHAR(10) has length 40 and becomes "NAME;ftString;10". Kinds without
// a case of their own keep ftString with size 0.
Column describe(const QSqlField &f)
{
    Column c;
    const int sqltype = f.typeID() & ~1;
    const int scale = f.precision(); // QIBASE puts the absolute scale (or a blob's character set) here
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
            // 20 characters hold the longest 64-bit value, "-9223372036854775808".
            size = 20;
        }
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        c.kind = Kind::Float;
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
        // For example, CHAR(3) reports 12 bytes and gets width 3; qMax keeps a zero length from
        // giving width 0.
        c.width = qMax(1, f.length() / kBytesPerChar);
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
    // Name, type and size joined by semicolons; this string is the field sent in the descriptions
    // record.
    c.description = f.name() + QLatin1Char(';') + type + QLatin1Char(';') + QString::number(size);
    return c;
}

// Values are formatted by hand into small character buffers: QString::number and QDate::toString with a
// format cost more per value than reading it from the database.
char *put_digits(char *p, int value, int width)
{
    // Writes exactly width digits from right to left, zero-padded, and drops higher digits: value
    // 7 with width 2 gives "07". Callers keep values non-negative and within width.
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

// Always writes 10 characters, yyyy-MM-dd.
char *put_date(char *p, const QDate &d)
{
    p = put_digits(p, d.year(), 4);
    *p++ = '-';
    p = put_digits(p, d.month(), 2);
    *p++ = '-';
    return put_digits(p, d.day(), 2);
}

// Always writes 8 characters, HH:mm:ss.
char *put_time(char *p, const QTime &t)
{
    p = put_digits(p, t.hour(), 2);
    *p++ = ':';
    p = put_digits(p, t.minute(), 2);
    *p++ = ':';
    return put_digits(p, t.second(), 2);
}

// Only years that fit put_digits' four digits take the fast path; other years go through
// QDate::toString.
bool plain_year(const QDate &d)
{
    return d.isValid() && d.year() >= 1 && d.year() <= 9999;
}

// Where formatted values go: straight into an answer payload, or into a record.
class ValueSink
{
public:
    virtual ~ValueSink() = default;
    virtual void ascii(const char *text, qsizetype length) = 0;
    virtual void text(const QString &value) = 0;
    virtual void utf8(const QByteArray &value) = 0;
    virtual void null() = 0;
};

// Forwards each value to the writer's matching field adder.
class WriterSink : public ValueSink
{
public:
    explicit WriterSink(DboAnswerWriter &w) : m_w(w) {}
    void ascii(const char *t, qsizetype n) override { m_w.addLatin1Field(t, n); }
    void text(const QString &v) override { m_w.addField(v); }
    void utf8(const QByteArray &v) override { m_w.addUtf8Field(v); }
    void null() override { m_w.addNullField(); }

private:
    DboAnswerWriter &m_w;
};

// Nulls are handled first for every kind. Text-like kinds return after their own call. Numbers and
// plain dates and times are formatted into buf and sent by the single ascii call at the end. The
// longest value, a timestamp with milliseconds, takes 23 of the 64 bytes.
void write_value(const Column &c, const QVariant &v, ValueSink &out)
{
    if (v.isNull()) {
        out.null();
        return;
    }
    char buf[64];
    char *end = buf;
    switch (c.kind) {
    case Kind::SmallInt:
    case Kind::Integer:
        end = std::to_chars(buf, buf + sizeof buf, v.toInt()).ptr;
        break;
    case Kind::BigInt:
        end = std::to_chars(buf, buf + sizeof buf, v.toLongLong()).ptr;
        break;
    case Kind::Bcd: {
        // Fixed notation with the column's scale: 12.5 with scale 2 gives "12.50". If to_chars
        // cannot produce that text, QString::number formats it instead.
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble(), std::chars_format::fixed, c.scale);
        if (r.ec != std::errc()) {
            out.text(QString::number(v.toDouble(), 'f', c.scale));
            return;
        }
        end = r.ptr;
        break;
    }
    case Kind::Float: {
        // Shortest text that reads back to the same double, without the locale's separators.
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        if (r.ec != std::errc()) {
            out.text(QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
            return;
        }
        end = r.ptr;
        break;
    }
    case Kind::Date: {
        const QDate d = v.toDate();
        // Years outside 1..9999 cannot be written by put_date.
        if (!plain_year(d)) {
            out.text(d.toString(QStringLiteral("yyyy-MM-dd")));
            return;
        }
        end = put_date(buf, d);
        break;
    }
    case Kind::Time: {
        const QTime t = v.toTime();
        // An unreadable time is sent as null rather than as text.
        if (!t.isValid()) {
            out.null();
            return;
        }
        end = put_time(buf, t);
        break;
    }
    case Kind::DateTime: {
        const QDateTime dt = v.toDateTime();
        const QTime t = dt.time();
        if (!plain_year(dt.date()) || !t.isValid()) {
            out.text(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
            return;
        }
        end = put_date(buf, dt.date());
        *end++ = ' ';
        end = put_time(end, t);
        *end++ = '.';
        // Milliseconds are zero-padded: 42 gives "042".
        end = put_digits(end, t.msec(), 3);
        break;
    }
    case Kind::Text:
        // Firebird pads a CHAR(n) to 4n bytes in UTF8; the value itself is n characters wide.
        out.text(v.toString().left(c.width));
        return;
    case Kind::Varying:
        out.text(v.toString());
        return;
    case Kind::Memo:
        // A byte array is passed on as UTF-8 bytes without first being decoded into a QString.
        if (v.metaType().id() == QMetaType::QByteArray)
            out.utf8(v.toByteArray());
        else
            out.text(v.toString());
        return;
    case Kind::Blob: {
        // Binary content is sent as Base64 so that it stays ASCII.
        const QByteArray b64 = v.toByteArray().toBase64();
        out.ascii(b64.constData(), b64.size());
        return;
    }
    case Kind::Boolean:
        // Booleans go as the single characters 1 and 0.
        out.ascii(v.toBool() ? "1" : "0", 1);
        return;
    case Kind::Other:
        out.text(v.toString());
        return;
    }
    // Reached only by the kinds that broke out of the switch with end set.
    out.ascii(buf, end - buf);
}

// Prefers the database's own message and falls back to Qt's text when it is empty.
QString error_text(const QSqlError &e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

// Runs a query in its own transaction, committed when the rows are read. onColumns gets the result's
// columns once, onRow each row in turn.
bool run_query(QSqlDatabase db, const QString &sql, const std::function<void(const QList<Column> &)> &onColumns,
               const std::function<void(const QSqlQuery &, const QList<Column> &)> &onRow, QString *error)
{
    if (!db.isOpen()) {
        *error = QStringLiteral("The database is not open");
        return false;
    }
    // One Qt transaction covers the whole read; it is committed or rolled back below.
    if (!db.transaction()) {
        *error = error_text(db.lastError());
        return false;
    }
    bool ok = true;
    {
        // The query lives in an inner scope so that it is destroyed before the transaction ends.
        // It is forward-only because each row is visited once.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            *error = error_text(q.lastError());
            ok = false;
        } else {
            const QSqlRecord rec = q.record();
            QList<Column> cols;
            for (int i = 0; i < rec.count(); ++i)
                cols << describe(rec.field(i));
            // Called after every successful exec, even for a statement that returns no columns.
            onColumns(cols);
            while (q.next())
                onRow(q, cols);
            // A selectable procedure may fail after some rows: that is a failed query too.
            if (q.lastError().isValid()) {
                *error = error_text(q.lastError());
                ok = false;
            }
        }
    }
    // Rows are already written by then, yet a failed commit still makes the whole query fail.
    if (ok) {
        if (!db.commit()) {
            *error = error_text(db.lastError());
            ok = false;
        }
    } else {
        // The rollback's result is ignored; the error from the query is the one reported.
        db.rollback();
    }
    return ok;
}

// The whole answer straight in wire form: the descriptions record, then one record per row.
// starts gets where each record begins in the writer's data.
bool run_query(QSqlDatabase db, const QString &sql, DboAnswerWriter *writer, QList<qsizetype> *starts,
               QString *error)
{
    // The sink lives in this frame and is captured by reference; it outlives the inner run_query
    // call.
    WriterSink sink(*writer);
    return run_query(
        db, sql,
        [writer, starts](const QList<Column> &cols) {
            // The writer's size before addRecord is the offset of the record about to start, so
            // starts[0] is the descriptions record and starts[i] row i.
            starts->append(writer->size());
            writer->addRecord(int(cols.size()));
            for (const Column &c : cols)
                writer->addField(c.description);
        },
        [writer, starts, &sink](const QSqlQuery &q, const QList<Column> &cols) {
            starts->append(writer->size());
            writer->addRecord(int(cols.size()));
            for (int i = 0; i < cols.size(); ++i)
                write_value(cols.at(i), q.value(i), sink);
        },
        error);
}

// ---- packet files ----
// Layout: magic, row count, one 64-bit offset per row (from the start of the rows), then the rows in
// wire form. NextPacket copies its rows out as they are, without decoding them.

constexpr quint32 kPacketMagic = 0x64624f50; // "dbOP"

// Big-endian, so packet files read the same on any machine.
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
    // Needs at least one row, so starts.size() >= 2. For example, rows starting at 100, 130 and
    // 175 give rowsStart 100 and offsets 0, 30 and 75, after an 8 + 3*8 = 32-byte header.
    const qsizetype rowsStart = starts.at(1);
    QByteArray head;
    head.reserve(8 + (starts.size() - 1) * 8);
    put_u32(head, kPacketMagic);
    put_u32(head, quint32(starts.size() - 1));
    for (qsizetype i = 1; i < starts.size(); ++i)
        put_u64(head, quint64(starts.at(i) - rowsStart));
    QFile f(path);
    // Any failed open, short write or flush removes the partial file, so no damaged file is left
    // under the name.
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
    // The header gives the row count n; the offset table ends at 8 + 8n, which must lie inside the
    // file.
    const qint64 n = qFromBigEndian<quint32>(head.constData() + 4);
    const qint64 bodyStart = 8 + n * 8;
    if (bodyStart > f.size()) {
        *error = damaged;
        return false;
    }
    *total = int(n);
    *taken = 0;
    // Starting at or past the end succeeds with no rows and taken set to 0.
    if (from >= n)
        return true;
    // Clamped to the last row. For example, n = 3, from = 1 and count = 5 give last = 3.
    const qint64 last = qMin<qint64>(n, qint64(from) + count);
    // No offset is stored for row n, so its offset is taken as the body length, which makes the
    // end of the final row readable like any other.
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
    // Rejects offsets that run backwards or past the body, as well as seeks and reads that fail.
    if (!offset(from, &begin) || !offset(last, &end) || begin > end
        || end > quint64(f.size() - bodyStart) || !f.seek(bodyStart + qint64(begin))) {
        *error = damaged;
        return false;
    }
    *rows = f.read(qint64(end - begin));
    // A short read means the file is shorter than its offsets claim.
    if (quint64(rows->size()) != end - begin) {
        *error = damaged;
        return false;
    }
    *taken = int(last - from);
    return true;
}

// Five fields: the marker, the packet file name, the total rows, the rows sent so far, and the
// file size in bytes.
void add_packet_marker(DboAnswerWriter &w, const QString &name, int total, int sent, qint64 bytes)
{
    w.addRecord(5);
    w.addField(DBO_PACKET_MARKER);
    w.addField(name);
    w.addField(QString::number(total));
    w.addField(QString::number(sent));
    w.addField(QString::number(bytes));
}

// Acts only on names that pass packet_file_path; it removes both the file and its sent count.
void remove_packet(ServerContext &context, const QString &name)
{
    const QString path = packet_file_path(context, name);
    if (!path.isEmpty()) {
        QFile::remove(path);
        context.PacketRowsSent.remove(name);
    }
}

} // namespace

// Returns empty when no folder is set or the name is not _dbO followed by 1 to 64 ASCII letters or
// digits and .dbt. Such a name holds no path separator, so the result lies directly in
// PacketFolder.
QString packet_file_path(const ServerContext &context, const QString &fileName)
{
    static const QRegularExpression plain(QStringLiteral("^_dbO[A-Za-z0-9]{1,64}\\.dbt$"));
    if (context.PacketFolder.isEmpty() || !plain.match(fileName).hasMatch())
        return QString();
    return QDir(context.PacketFolder).filePath(fileName);
}

// A packet file named in the request is removed before the new query runs.
DboAnswer TServerObjectMetaSql::process(const DboRequest &request, ServerContext &context)
{
    if (!request.PacketFile.isEmpty())
        remove_packet(context, request.PacketFile);

    DboAnswerWriter all(DBO_STATUS_OK);
    QList<qsizetype> starts;
    QString error;
    if (!run_query(context.Database, request.SQL.join(QLatin1Char('\n')), &all, &starts, &error))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, error);

    DboAnswer answer;
    answer.Status = DBO_STATUS_OK;
    // starts has one entry for the descriptions record plus one per row.
    const int total = int(starts.size()) - 1;
    const int n = request.PacketSize;
    // A PacketSize of 0 or less, or a result that fits, sends everything in one answer with no
    // file.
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
    // For example, 250 rows and PacketSize 100 give a file of 250 rows and a stored count of 100.
    // NextPacket then starts at file row 100, which is the 101st row.
    context.PacketRowsSent.insert(name, n);
    DboAnswerWriter part(DBO_STATUS_OK);
    // Copies the already-encoded descriptions and first n rows, from starts[0] up to starts[n +
    // 1], as n + 1 records.
    part.addRawRecords(all.data() + starts.at(0), starts.at(n + 1) - starts.at(0), quint32(n + 1));
    add_packet_marker(part, name, total, n, QFileInfo(path).size());
    answer.Encoded = part.finish();
    return answer;
}

// All SQL lines are joined into one statement and executed once. A failure in execute or in commit
// gives the same status; tr's destructor rolls back either way.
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

// Each nonblank line is its own statement, all in one transaction, so any failure leaves none of
// them applied. A failed commit has its own status.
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

// An empty table list is reported as a failure too, the same as a closed database.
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
    // Names are trimmed of the blank padding that Firebird may keep in them.
    for (QString &n : names)
        n = n.trimmed();
    return DboAnswer{DBO_STATUS_OK, {names}, {}};
}

// Both the file and a sent count under its name are needed; a name with no recorded count is
// answered as not found.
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
    // With no PacketSize the rest of the file is read; the count is chosen so that from + count
    // stays within int.
    const int n = request.PacketSize > 0 ? request.PacketSize : std::numeric_limits<int>::max() - from;
    if (!read_packet_rows(path, from, n, &rows, &taken, &total, &error))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, error);
    const int sent = from + taken;
    // Once the last row is sent, no marker follows, but the file stays until KillPacket or a
    // MetaSql naming it removes it.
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

// Checks only that the name is a valid packet name; a file that is already gone still gives OK.
DboAnswer TServerObjectKillPacket::process(const DboRequest &request, ServerContext &context)
{
    if (packet_file_path(context, request.PacketFile).isEmpty())
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED,
                                  QStringLiteral("Not a packet file of this server: ") + request.PacketFile);
    remove_packet(context, request.PacketFile);
    return DboAnswer{DBO_STATUS_OK, {}, {}};
}

// The code is the class name without a leading TServerObject in any case, trimmed and upper-cased,
// so "TServerObjectMetaSql" becomes "METASQL". A code already present gets a fresh object in
// place; the factory is called right away.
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

// Normalizes the code the same way registerFactory does.
bool RequestBroker::serves(const QString &functionCode) const
{
    const QString code = functionCode.trimmed().toUpper();
    for (const auto &entry : m_objects)
        if (entry.first == code)
            return true;
    return false;
}

// Linear search over the registered codes; an unknown code gets status 404 with the trimmed code
// in the message.
DboAnswer RequestBroker::dispatch(const DboRequest &request, ServerContext &context)
{
    const QString code = request.FunctionCode.trimmed().toUpper();
    for (const auto &entry : m_objects)
        if (entry.first == code)
            return entry.second->process(request, context);
    return DboAnswer::failure(404, QStringLiteral("Unknown function code: ") + request.FunctionCode.trimmed());
}

// Registers six objects under METASQL, EXECSQL, EXECCACHESQL, GETDBTABLES, NEXTPACKET and
// KILLPACKET.
void register_standard_server_objects(RequestBroker &broker)
{
    broker.registerObject<TServerObjectMetaSql>(QStringLiteral("TServerObjectMetaSql"));
    broker.registerObject<TServerObjectExecSql>(QStringLiteral("TServerObjectExecSql"));
    broker.registerObject<TServerObjectExecCacheSQL>(QStringLiteral("TServerObjectExecCacheSQL"));
    broker.registerObject<TServerObjectGETDBTABLES>(QStringLiteral("TServerObjectGETDBTABLES"));
    broker.registerObject<TServerObjectNextPacket>(QStringLiteral("TServerObjectNextPacket"));
    broker.registerObject<TServerObjectKillPacket>(QStringLiteral("TServerObjectKillPacket"));
}
