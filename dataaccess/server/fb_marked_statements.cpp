#include "dataaccess/server/fb_marked_statements.h"

#include "dataaccess/server/sql_tokens.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLibrary>
#include <QtEndian>
#include <QElapsedTimer>
#include <QMutex>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The transaction whose row a statement met, as the engine names it after a lost update ("concurrent
// transaction number is N", a number or its text); 0 when it does not.
qint64 fb_concurrent_transaction(const ISC_STATUS *status)
{
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS type = *p++;
        if (type == isc_arg_gds && *p == isc_concurrent_transaction) {
            const ISC_STATUS *arg = p + 1;
            if (*arg == isc_arg_number)
                return qint64(arg[1]);
            if (*arg == isc_arg_string || *arg == isc_arg_interpreted)
                return QByteArray(reinterpret_cast<const char *>(arg[1])).toLongLong();
            return 0;
        }
        if (type == isc_arg_cstring)
            p += 2;
        else
            ++p;
    }
    return 0;
}

// Whether the statement was cancelled from another thread (fb_cancel_operation).
bool fb_was_cancelled(const ISC_STATUS *status)
{
    return fb_status_has(status, isc_cancelled);
}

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
    m_concurrent = fb_concurrent_transaction(status);
    if (fb_was_cancelled(status))
        m_failure = Failure::Cancelled;
    else if (fb_derived_key_taken(status))
        m_failure = Failure::DerivedKeyTaken;
    else if (fb_key_taken(status))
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
    m_concurrent = 0;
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
    m_concurrent = 0;
    // A text met once more than the kept ones hold is freed when it has run: a save's memory does not grow
    // with the number of its texts, only with its kept ones.
    Prepared once;
    const auto freeOnce = qScopeGuard([this, &once] {
        if (once.handle) {
            ISC_STATUS ignored[ISC_STATUS_LENGTH] = {};
            m_tr.api().free(ignored, &once.handle, DSQL_drop);
        }
    });
    Prepared *statement = nullptr;
    if (const auto found = m_prepared.find(sql); found != m_prepared.end()) {
        statement = &*found;
    } else {
        Prepared prepared;
        if (!prepare(sql, &prepared, error))
            return false;
        if (m_prepared.size() < kKeptStatements) {
            statement = &*m_prepared.insert(sql, prepared);
        } else {
            once = prepared;
            statement = &once;
        }
    }
    if (statement->marks != values.size()) {
        *error = QStringLiteral("The statement has %1 marks but %2 values came with it: %3")
                     .arg(statement->marks)
                     .arg(values.size())
                     .arg(sql);
        return false;
    }

    FbTextParams params;
    if (!params.set(values, error))
        return false;
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    QElapsedTimer clock;
    clock.start();
    m_tr.api().execute(status, m_tr.handle(), &statement->handle, SQLDA_VERSION1, params.da());
    if (failed(status, error, clock.elapsed()))
        return false;
    return !rows || fb_rows_affected(m_tr.api(), &statement->handle, rows, error);
}

// ---- saves ----

namespace {

constexpr int kSaveTries = 5;
// How long a save waits for the lane before it runs beside it. Every holder is bounded by its allowance,
// so only a long line of saves, or a cancel that does not take, makes a save wait this long.
constexpr int kLaneWaitMs = 5000;
constexpr int kPauseMs = 10;
// A holder that a cancel did not reach (it was between two calls into the engine) is tried again soon.
constexpr qint64 kCancelAgainMs = 10;
// What a save may hold the lane for while others wait: a base and a little for every statement, far
// more than a statement of a document's save takes even on a busy machine.
constexpr qint64 kAllowanceBaseMs = 200;
constexpr qint64 kAllowancePerStatementMs = 2;
// A connection's saves start outside the lane for this long after one of them was pushed out.
constexpr qint64 kLongSessionMs = 60000;
// A pushed-out statement's cancel may still be pending when its save ends otherwise: it is met once more.
constexpr int kStaleCancels = 2;
// Long work outside the lane runs at this lower priority (the nice value of its thread), so it takes the
// processor the clerks' saves leave rather than slowing every one of them.
constexpr int kLongWorkNice = 10;
// How long a save outside the lane may hold rows the lane's saves wait for: a base and some for every
// statement, far more than a document's save takes, and far less than a lock time-out.
constexpr qint64 kHoldBaseMs = 2000;
constexpr qint64 kHoldPerStatementMs = 5;
// A save waiting for the lane looks this often whether its client has gone.
constexpr int kStopPollMs = 200;
// A save in the lane held up by one outside looks again this soon.
constexpr int kHeldUpPollMs = 20;

using TransactionInfoFn = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *, short, const ISC_SCHAR *, short,
                                         ISC_SCHAR *);

// The engine's number of a running transaction; 0 when it cannot be asked.
qint64 transaction_id(FbTransaction &tr)
{
    static const TransactionInfoFn info = [] {
        static QLibrary lib(QStringLiteral("fbclient"), 2); // the library FbClient uses
        return lib.load() ? reinterpret_cast<TransactionInfoFn>(lib.resolve("isc_transaction_info"))
                          : nullptr;
    }();
    if (!info || !tr.active())
        return 0;
    const char items[] = {isc_info_tra_id};
    char buffer[32] = {};
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    info(status, tr.handle(), short(sizeof items), items, short(sizeof buffer), buffer);
    if (fb_failed(status) || buffer[0] != isc_info_tra_id)
        return 0;
    const int length = qFromLittleEndian<quint16>(buffer + 1);
    if (length < 1 || length > 8)
        return 0;
    qint64 id = 0;
    for (int i = length - 1; i >= 0; --i)
        id = (id << 8) | quint8(buffer[3 + i]);
    return id;
}

bool cancel_statement(isc_db_handle db)
{
    const FbClient &api = FbClient::get();
    if (!db || !api.cancel)
        return false;
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    isc_db_handle h = db;
    api.cancel(status, &h, fb_cancel_raise);
    return !fb_failed(status); // "nothing to cancel" between two calls into the engine
}

isc_db_handle attachment_of(const ServerContext &context)
{
    FbTransaction probe(context); // starts nothing
    return *probe.db();
}

// Ends a transaction that was not committed. A cancel meant for one of its statements that came when the
// statement had ended fails the next call instead, the rollback: that call is made again.
void roll_back(FbTransaction &tr)
{
    for (int i = 0; i < 2 && tr.active(); ++i) {
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        tr.api().rollback(status, tr.handle());
    }
    tr.rollback();
}

} // namespace

qint64 WriteLane::allowanceMs(qsizetype statements)
{
    return kAllowanceBaseMs + kAllowancePerStatementMs * qMax<qsizetype>(1, statements);
}

qint64 WriteLane::holdBoundMs(qsizetype statements)
{
    return kHoldBaseMs + kHoldPerStatementMs * qMax<qsizetype>(1, statements);
}

void WriteLane::runOutside(Runner *runner)
{
    QMutexLocker lock(&m_mutex);
    runner->heldTooLong = false;
    runner->since.start();
    m_outside.append(runner);
}

bool WriteLane::doneOutside(Runner *runner)
{
    QMutexLocker lock(&m_mutex);
    m_outside.removeOne(runner);
    return runner->heldTooLong;
}

bool WriteLane::heldUpBy(qint64 tx)
{
    if (!tx)
        return false;
    QMutexLocker lock(&m_mutex);
    for (Runner *runner : std::as_const(m_outside)) {
        if (runner->tx != tx)
            continue;
        if (runner->boundMs >= 0 && !runner->heldTooLong && runner->since.elapsed() > runner->boundMs
            && cancel_statement(runner->db))
            runner->heldTooLong = true;
        return true;
    }
    return false;
}

bool WriteLane::enter(Holder *me, int waitMs, const std::atomic<bool> *stop)
{
    const QDeadlineTimer deadline(waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                             : QDeadlineTimer(waitMs));
    QMutexLocker lock(&m_mutex);
    const quint64 ticket = ++m_lastTicket;
    m_line.push_back(ticket);
    for (;;) {
        if (!m_holder && m_line.front() == ticket) {
            m_line.pop_front();
            m_holder = me;
            me->pushedOut = false;
            me->since.start();
            return true;
        }
        if (deadline.hasExpired() || (stop && stop->load(std::memory_order_relaxed))) {
            m_line.erase(std::find(m_line.begin(), m_line.end(), ticket));
            m_changed.wakeAll(); // the next one may be first now
            return false;
        }
        QDeadlineTimer until = deadline;
        if (stop)
            until = std::min(until, QDeadlineTimer(kStopPollMs)); // nothing wakes it when its client goes
        // The saves waiting watch the holder: past its allowance its statement is cancelled.
        if (m_holder && !m_holder->pushedOut && m_holder->allowanceMs >= 0) {
            qint64 left = m_holder->allowanceMs - m_holder->since.elapsed();
            if (left <= 0) {
                if (cancel_statement(m_holder->db)) {
                    m_holder->pushedOut = true;
                    continue;
                }
                left = kCancelAgainMs;
            }
            until = std::min(until, QDeadlineTimer(left));
        }
        m_changed.wait(&m_mutex, until);
    }
}

bool WriteLane::leave(Holder *me)
{
    QMutexLocker lock(&m_mutex);
    if (m_holder == me)
        m_holder = nullptr;
    m_changed.wakeAll();
    return me->pushedOut;
}

std::optional<quint64> WriteLane::holderSession() const
{
    QMutexLocker lock(&m_mutex);
    return m_holder ? std::optional<quint64>(m_holder->session) : std::nullopt;
}

bool WriteLane::Turn::enter(int waitMs, const std::atomic<bool> *stop)
{
    if (m_lane && !m_in)
        m_in = m_lane->enter(m_holder, waitMs, stop);
    return m_in;
}

bool WriteLane::Turn::leave()
{
    if (!m_in)
        return false;
    m_in = false;
    return m_lane->leave(m_holder);
}

void WriteLane::OutsideRun::start()
{
    if (m_lane && !m_running) {
        m_lane->runOutside(m_runner);
        m_running = true;
    }
}

bool WriteLane::OutsideRun::done()
{
    if (!m_running)
        return false;
    m_running = false;
    return m_lane->doneOutside(m_runner);
}

WriteLane::LongSession *WriteLane::longSession(quint64 session)
{
    const auto it = m_longSessions.find(session);
    if (it == m_longSessions.end())
        return nullptr;
    if (it->since.hasExpired(kLongSessionMs)) {
        m_longSessions.erase(it);
        return nullptr;
    }
    return &*it;
}

bool WriteLane::startsOutside(quint64 session)
{
    QMutexLocker lock(&m_mutex);
    return longSession(session) != nullptr;
}

bool WriteLane::heldUpOthers(quint64 session)
{
    QMutexLocker lock(&m_mutex);
    const LongSession *s = longSession(session);
    return s && s->heldUpOthers;
}

void WriteLane::setLong(quint64 session, bool isLong)
{
    QMutexLocker lock(&m_mutex);
    if (!isLong) {
        m_longSessions.remove(session);
        return;
    }
    // Connections that have gone meanwhile are forgotten in time.
    for (auto it = m_longSessions.begin(); it != m_longSessions.end();)
        it = it->since.hasExpired(kLongSessionMs) ? m_longSessions.erase(it) : std::next(it);
    m_longSessions[session].since.start();
}

void WriteLane::setHeldUpOthers(quint64 session)
{
    setLong(session, true);
    QMutexLocker lock(&m_mutex);
    m_longSessions[session].heldUpOthers = true;
}

SaveOutcome save_failure(const FbMarkedStatements &marked)
{
    switch (marked.failure()) {
    case FbMarkedStatements::Failure::LostUpdate:
        return SaveOutcome::LostUpdate;
    case FbMarkedStatements::Failure::DerivedKeyTaken:
        return SaveOutcome::DerivedKeyTaken;
    case FbMarkedStatements::Failure::LockTimedOut:
        return SaveOutcome::LockTimedOut;
    case FbMarkedStatements::Failure::Cancelled:
        return SaveOutcome::Cancelled;
    default:
        return SaveOutcome::Failed;
    }
}

QString lock_wait_message(int lockTimeoutSec, const QString &language)
{
    return server_text(
               language,
               QStringLiteral("The save waited %1 seconds for a record locked by another transaction "
                              "(another workstation's work, or an earlier statement of this same save) "
                              "and was not stored; nothing of it was kept. Try again later."),
               QStringLiteral("本次保存等待另一个事务锁住的记录(另一个工作站的工作,或本次保存中较早的"
                              "语句)%1 秒后仍未等到,没有存入,任何内容都没有保存。请稍后再试。"))
        .arg(lockTimeoutSec);
}

QString held_up_others_message(qint64 boundMs, const QString &language)
{
    if (boundMs <= 0)
        return server_text(
            language,
            QStringLiteral("The save held records other workstations' saves waited for, as an "
                           "earlier long save of this connection did; it was stopped, and nothing "
                           "of it was stored. Save it in smaller parts, or when fewer clerks are "
                           "saving."),
            QStringLiteral("本次保存锁住了其他工作站的保存正在等待的记录(本连接较早的一次长时间保存也是"
                           "如此),所以被停止,任何内容都没有保存。请分成较小的几部分保存,或在较少人"
                           "保存时再保存。"));
    return server_text(
               language,
               QStringLiteral("The save ran longer than %1 seconds while other workstations' saves "
                              "waited for the records it holds; it was stopped, and nothing of it was "
                              "stored. Save it in smaller parts, or when fewer clerks are saving."),
               QStringLiteral("本次保存运行超过 %1 秒,而其他工作站的保存一直在等待它锁住的记录,所以被"
                              "停止,任何内容都没有保存。请分成较小的几部分保存,或在较少人保存时再保存。"))
        .arg(QString::number(double(boundMs) / 1000.0, 'g', 3));
}

QString kept_changing_message(const QString &language)
{
    return server_text(language,
                       QStringLiteral("Other workstations kept changing the same records at the same moment; "
                                      "the save was not stored. Try again."),
                       QStringLiteral("其他工作站同时在不断修改相同的记录,本次保存没有存入。请再试一次。"));
}

namespace {

// Reads a save's statement lexeme by lexeme: whether it is the write of one row (is_row_statement). It
// reads no further than where the statement stops being one, and holds two lexemes at most.
class RowStatementReader
{
public:
    explicit RowStatementReader(SqlLexemes &read)
        : m_read(read)
    {}

    enum class Kind { None, Insert, Update, Delete };
    // What the statement is when it reads as a write of one row, else None; for an update or delete,
    // *table and *equal get its table and the columns its where clause sets equal to a value.
    Kind read(QString *table, QSet<QString> *equal)
    {
        if (word(u"INSERT")) {
            if (!word(u"INTO") || !name(table))
                return Kind::None;
            if (symbol(u"(")) {
                do {
                    if (!name())
                        return Kind::None;
                } while (symbol(u","));
                if (!symbol(u")"))
                    return Kind::None;
            }
            if (word(u"DEFAULT"))
                return word(u"VALUES") && atEnd() ? Kind::Insert : Kind::None;
            if (!word(u"VALUES") || !symbol(u"("))
                return Kind::None;
            do {
                if (!expression())
                    return Kind::None;
            } while (symbol(u","));
            return symbol(u")") && atEnd() ? Kind::Insert : Kind::None;
        }
        Kind kind = Kind::None;
        if (word(u"UPDATE")) {
            if (!name(table) || !word(u"SET"))
                return Kind::None;
            do {
                if (!name() || !symbol(u"=") || !expression())
                    return Kind::None;
            } while (symbol(u","));
            kind = Kind::Update;
        } else if (word(u"DELETE")) {
            if (!word(u"FROM") || !name(table))
                return Kind::None;
            kind = Kind::Delete;
        } else {
            return Kind::None;
        }
        if (!word(u"WHERE"))
            return Kind::None;
        do {
            QString column;
            if (!name(&column))
                return Kind::None;
            if (word(u"IS")) {
                word(u"NOT");
                if (!word(u"NULL"))
                    return Kind::None;
                continue;
            }
            const bool equals = symbol(u"=");
            if (!equals && !comparison())
                return Kind::None;
            if (!value())
                return Kind::None;
            if (equals)
                equal->insert(column);
        } while (word(u"AND"));
        return atEnd() ? kind : Kind::None;
    }

private:
    // What a value may nest (parentheses, signs, casts): past it the statement is no save of a row,
    // and reading it deeper would only spend the worker's stack.
    static constexpr int kMostDepth = 32;
    class Nested
    {
    public:
        explicit Nested(int *depth)
            : m_depth(depth)
        {
            ++*m_depth;
        }
        ~Nested() { --*m_depth; }
        bool tooDeep() const { return *m_depth > kMostDepth; }

    private:
        int *m_depth;
    };

    // The lexeme ahead of the one the reader stands on, or null past the end. It stays where it is
    // until the reader passes it.
    const SqlLexeme *peek(qsizetype ahead = 0)
    {
        while (qsizetype(m_ahead.size()) <= ahead) {
            SqlLexeme l;
            if (!m_read.next(&l))
                return nullptr;
            m_ahead.push_back(std::move(l));
        }
        return &m_ahead[ahead];
    }
    void pass(int n = 1)
    {
        m_passed += n;
        while (n-- > 0)
            m_ahead.pop_front();
    }
    bool atEnd() { return !peek(); }
    bool word(QStringView w)
    {
        const SqlLexeme *t = peek();
        return t && t->isWord(w) && (pass(), true);
    }
    bool symbol(QStringView s)
    {
        const SqlLexeme *t = peek();
        return t && t->isSymbol(s) && (pass(), true);
    }
    bool name(QString *out = nullptr)
    {
        const SqlLexeme *t = peek();
        if (!t || !t->isName())
            return false;
        if (out)
            *out = t->text;
        pass();
        return true;
    }
    bool comparison()
    {
        for (QStringView op : {u"<>", u"!=", u"^=", u"~=", u"<", u"<=", u">", u">="})
            if (symbol(op))
                return true;
        return false;
    }
    // A type as a cast names it: words and numbers, in parentheses at most.
    bool typeName()
    {
        int depth = 0;
        bool any = false;
        for (const SqlLexeme *t = peek(); t; t = peek()) {
            if (t->isSymbol(u"(")) {
                ++depth;
            } else if (t->isSymbol(u")")) {
                if (depth == 0)
                    return any;
                --depth;
            } else if (t->kind != SqlLexeme::Kind::Word && t->kind != SqlLexeme::Kind::Number
                       && !t->isSymbol(u",")) {
                return false;
            }
            any = true;
            pass();
        }
        return false;
    }
    // One value as a client writes it: a literal, a mark, a signed number, a typed literal, a cast of one.
    bool valueTerm()
    {
        const SqlLexeme *t = peek();
        if (!t)
            return false;
        switch (t->kind) {
        case SqlLexeme::Kind::Text:
        case SqlLexeme::Kind::Number:
        case SqlLexeme::Kind::Mark:
            pass();
            return true;
        default:
            break;
        }
        if ((t->isSymbol(u"-") || t->isSymbol(u"+")) && peek(1) && peek(1)->kind == SqlLexeme::Kind::Number) {
            pass(2);
            return true;
        }
        if ((t->isWord(u"DATE") || t->isWord(u"TIME") || t->isWord(u"TIMESTAMP")) && peek(1)
            && peek(1)->kind == SqlLexeme::Kind::Text) {
            pass(2);
            return true;
        }
        if (t->isWord(u"NULL")) {
            pass();
            return true;
        }
        if (t->isWord(u"CAST") && peek(1) && peek(1)->isSymbol(u"(")) {
            const Nested cast(&m_depth);
            pass(2);
            return !cast.tooDeep() && value() && word(u"AS") && typeName() && symbol(u")");
        }
        return false;
    }
    // A value: value terms joined by "||" (a long text sent in pieces).
    bool value()
    {
        do {
            if (!valueTerm())
                return false;
        } while (symbol(u"||"));
        return true;
    }
    // What a row's column may be set to: values and the row's columns, with arithmetic and parentheses.
    bool primary()
    {
        const SqlLexeme *t = peek();
        if (!t)
            return false;
        const qint64 at = m_passed;
        if (valueTerm())
            return true;
        if (m_passed != at)
            return false; // a cast that reads as no value
        if (t->isSymbol(u"(") || t->isSymbol(u"-") || t->isSymbol(u"+")) {
            const Nested inner(&m_depth);
            if (inner.tooDeep())
                return false;
            if (t->isSymbol(u"(")) {
                pass();
                return expression() && symbol(u")");
            }
            pass();
            return primary();
        }
        static const QSet<QString> times = {QStringLiteral("CURRENT_TIMESTAMP"),
                                            QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIME"),
                                            QStringLiteral("LOCALTIMESTAMP"), QStringLiteral("LOCALTIME")};
        if (t->kind == SqlLexeme::Kind::Word && times.contains(t->text)) {
            pass();
            return true;
        }
        // A column; a name before "(" calls a function.
        if (t->isName() && !(peek(1) && peek(1)->isSymbol(u"("))) {
            pass();
            return true;
        }
        return false;
    }
    bool expression()
    {
        do {
            if (!primary())
                return false;
        } while (symbol(u"+") || symbol(u"-") || symbol(u"*") || symbol(u"/") || symbol(u"||"));
        return true;
    }

    SqlLexemes &m_read;
    std::deque<SqlLexeme> m_ahead;
    qint64 m_passed = 0; // lexemes passed so far
    int m_depth = 0;
};

} // namespace

bool is_row_statement(const QString &sql, const ServerContext &context)
{
    SqlLexemes read(sql, context.Stop);
    return is_row_statement(read, sql, context);
}

bool is_row_statement(SqlLexemes &read, const QString &sql, const ServerContext &context)
{
    QString table;
    QSet<QString> equal;
    const RowStatementReader::Kind kind = RowStatementReader(read).read(&table, &equal);
    // Read to its end by now: a text that ends open, or that engine versions read otherwise, the engine
    // may run otherwise than read here.
    if (kind == RowStatementReader::Kind::None || read.open())
        return false;
    return kind == RowStatementReader::Kind::Insert
           || (sql.endsWith(DBO_KEYED_ROW_MARK) && context.Keys
               && context.Keys->covered(context.Database, table, equal));
}

bool TableKeys::covered(const QSqlDatabase &db, const QString &table, const QSet<QString> &columns)
{
    QMutexLocker lock(&m_mutex);
    auto found = m_keys.constFind(table);
    if (found == m_keys.constEnd()) {
        if (!db.isOpen())
            return false;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Keys of columns only: an index of an expression does not make a column's value unique.
        q.prepare(QStringLiteral(
            "select trim(i.RDB$INDEX_NAME), trim(s.RDB$FIELD_NAME) "
            "from RDB$INDICES i join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
            "where i.RDB$RELATION_NAME = ? and i.RDB$UNIQUE_FLAG = 1 "
            "and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0 and i.RDB$EXPRESSION_BLR is null "
            "order by i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION"));
        q.addBindValue(table);
        if (!q.exec())
            return false;
        QList<QStringList> keys;
        QString lastIndex;
        while (q.next()) {
            const QString index = q.value(0).toString();
            if (index != lastIndex || keys.isEmpty())
                keys.append(QStringList());
            keys.last().append(q.value(1).toString());
            lastIndex = index;
        }
        found = m_keys.insert(table, keys);
    }
    return std::any_of(found->cbegin(), found->cend(), [&columns](const QStringList &key) {
        return std::all_of(key.cbegin(), key.cend(),
                           [&columns](const QString &c) { return columns.contains(c); });
    });
}

void TableKeys::forget()
{
    QMutexLocker lock(&m_mutex);
    m_keys.clear();
}

QString many_rows_message(qint64 rows, const QString &statement, const QString &language)
{
    return server_text(language,
                       QStringLiteral("A statement of the save that writes one row by its key changed %1 "
                                      "rows; nothing of the save was stored: "),
                       QStringLiteral("本次保存中一条按键值只写一条记录的语句修改了 %1 条记录,整个保存没有"
                                      "存入: "))
               .arg(rows)
           + statement;
}

QString changed_row_message(const QString &statement, const QString &language)
{
    return server_text(language,
                       QStringLiteral("The row was changed or deleted by another workstation meanwhile: "),
                       QStringLiteral("这条记录已经被另一个工作站修改或删除: "))
           + statement;
}

QString too_many_statements_message(qsizetype statements, int most, const QString &language)
{
    return server_text(
               language,
               QStringLiteral("The save sends %1 statements, more than the %2 the server takes in one "
                              "save; nothing of it was stored. Save it in smaller parts."),
               QStringLiteral("本次保存包含 %1 条语句,超过服务器一次保存可接受的 %2 条,任何内容都没有"
                              "保存。请分成较小的几部分保存。"))
        .arg(statements)
        .arg(most);
}

DboAnswer run_save(ServerContext &context, const SaveWork &work, qsizetype statements,
                   const QString &failurePrefix, bool rows)
{
    // A schema change meets the other workers' kept statements only at its commit: it waits for them.
    WriteLane *lane = context.ChangesSchema ? nullptr : context.SaveLane.get();
    // Other work of a connection whose long work was pushed out of the lane lately starts outside; so does
    // every further try of such work once pushed out. A save of rows always takes the lane.
    bool keepOutside = lane && !rows && context.Session && lane->startsOutside(context.Session);
    const bool startedOutside = keepOutside;
    bool tryLane = lane && !keepOutside;
    bool cancelledOnce = false; // a statement of this save was cancelled by a save waiting for the lane
    int staleCancels = 0;
    QElapsedTimer heldUp;     // since when saves outside the lane hold rows this one needs
    QElapsedTimer conflicted; // since this save first lost a conflict
    DboAnswer answer;
    for (int attempt = 1;; ++attempt) {
        // Only the server's workers, which end after such a request, may lower their priority.
        if (keepOutside && context.Session && !context.LowPriority
            && ::setpriority(PRIO_PROCESS, ::gettid(), kLongWorkNice) == 0)
            context.LowPriority = true;
        WriteLane::Holder holder;
        holder.session = context.Session;
        holder.allowanceMs = rows ? -1 : WriteLane::allowanceMs(statements);
        holder.db = attachment_of(context);
        WriteLane::Turn turn(tryLane ? lane : nullptr, &holder);
        const bool inLane = turn.enter(rows ? -1 : kLaneWaitMs, context.Stop);
        if (context.stopped()) // its client has gone: nobody waits for the save
            return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                      failurePrefix + QStringLiteral("The workstation has gone."));
        QElapsedTimer clock;
        clock.start();
        SaveOutcome outcome = SaveOutcome::Failed;
        WriteLane::Runner runner;
        WriteLane::OutsideRun outside(lane, &runner);
        qint64 blocker = 0; // the transaction whose row stopped it in the lane
        {
            FbTransaction tr(context, inLane ? FbTransaction::Locks::NoWait : FbTransaction::Locks::Wait);
            QString error;
            const bool started = tr.start(&error);
            if (started && lane && !inLane) {
                runner.tx = transaction_id(tr);
                runner.db = holder.db;
                runner.boundMs = rows ? -1
                                 : context.Session && lane->heldUpOthers(context.Session)
                                     ? 0
                                     : WriteLane::holdBoundMs(statements);
                outside.start();
            }
            if (!started) {
                answer = DboAnswer::failure(DBO_STATUS_NO_TRANSACTION,
                                            QStringLiteral("Unable to start transaction : ") + error);
                if (cancelledOnce)
                    outcome = SaveOutcome::Cancelled; // the cancel meant for the statement before
            } else {
                {
                    FbMarkedStatements marked(tr); // freed before the commit ends their transaction
                    outcome = work(tr, marked, &answer);
                    blocker = marked.concurrentTransaction();
                }
                if (outcome == SaveOutcome::Stored && !tr.commit(&error)) {
                    answer = DboAnswer::failure(DBO_STATUS_COMMIT_FAILED, failurePrefix + error);
                    outcome = SaveOutcome::Failed;
                } else if (outcome == SaveOutcome::Stored) {
                    answer = DboAnswer{DBO_STATUS_OK, {}, {}};
                }
            }
            roll_back(tr); // when not committed, before the lane goes to the next
        }
        const bool pushedOut = turn.leave();
        const bool heldTooLong = outside.done();
        if (context.stopped())
            return answer;
        if (heldTooLong) {
            // Stopped for holding up the lane's saves; stored after all when the cancel came too late.
            context.ReopenAttachment = true;
            if (outcome == SaveOutcome::Stored)
                return answer;
            if (context.Session)
                lane->setHeldUpOthers(context.Session);
            return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                      failurePrefix
                                          + held_up_others_message(runner.boundMs, context.Language));
        }
        if (pushedOut) {
            cancelledOnce = true;
            // Stored after all: the cancel came as the commit ended and may wait for the next call.
            if (outcome == SaveOutcome::Stored) {
                context.ReopenAttachment = true;
                return answer;
            }
            // Its long work goes on outside, where it holds up only the saves that need its rows.
            if (outcome != SaveOutcome::Cancelled)
                context.ReopenAttachment = true;
            if (context.Session)
                lane->setLong(context.Session, true);
            keepOutside = true;
            tryLane = false;
            --attempt;
            continue;
        }
        const bool lost = outcome == SaveOutcome::LostUpdate || outcome == SaveOutcome::DerivedKeyTaken;
        // A row held by a save outside the lane: that one ends soon or is stopped; this one tries again in
        // the lane meanwhile, up to the lock time-out.
        if (inLane && lost && lane->heldUpBy(blocker)) {
            if (!heldUp.isValid())
                heldUp.start();
            if (context.LockTimeoutSec > 0 && heldUp.hasExpired(qint64(context.LockTimeoutSec) * 1000))
                return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                          failurePrefix
                                              + lock_wait_message(context.LockTimeoutSec, context.Language));
            QThread::msleep(kHeldUpPollMs);
            --attempt;
            continue;
        }
        if (outcome == SaveOutcome::Cancelled && cancelledOnce && ++staleCancels <= kStaleCancels) {
            --attempt; // the cancel was meant for a statement of the try before
            continue;
        }
        switch (outcome) {
        case SaveOutcome::Stored:
            if (startedOutside && clock.elapsed() < kAllowanceBaseMs)
                lane->setLong(context.Session, false);
            return answer;
        case SaveOutcome::Failed:
        case SaveOutcome::Cancelled:
            return answer;
        case SaveOutcome::LockTimedOut:
            return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                      failurePrefix
                                          + lock_wait_message(context.LockTimeoutSec, context.Language));
        case SaveOutcome::LostUpdate:
        case SaveOutcome::DerivedKeyTaken:
            break;
        }
        if (!conflicted.isValid())
            conflicted.start();
        if (attempt >= kSaveTries) {
            // The same key taken try after try, the lane between them, is no race: the engine says why.
            if (outcome == SaveOutcome::DerivedKeyTaken)
                return answer;
            // A save of rows is held up by what others hold, and waits as a lock waits.
            if (!rows || context.LockTimeoutSec <= 0
                || conflicted.hasExpired(qint64(context.LockTimeoutSec) * 1000))
                return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                          failurePrefix + kept_changing_message(context.Language));
        }
        if (inLane) {
            // A transaction outside the lane holds a row the save needs: it waits for it outside.
            tryLane = false;
        } else {
            // Outside, it waited for the row until its holder ended: in the lane again, it meets no save
            // of the lane.
            tryLane = lane && !keepOutside;
            if (!tryLane || !rows)
                QThread::msleep(kPauseMs * qMin(attempt, kSaveTries) / 2
                                + QRandomGenerator::global()->bounded(kPauseMs));
        }
    }
}
