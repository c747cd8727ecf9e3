#pragma once

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/sql_tokens.h"
#include "dataaccess/wire/dbo_protocol.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <optional>

// Statements with '?' marks run in one transaction of ours. A document's lines repeat one insert with
// other values, so each text is prepared once and run again for every row instead of being compiled
// anew each time. The first kKeptStatements texts are kept so; a text beyond them (a request of many
// texts of their own) is prepared, run and freed, so what a request holds in the engine stays bounded. Every
// value goes in as UTF-8 text (or NULL), which the engine converts to the column's type as it converts a
// literal.
//
// A failure tells whether it lost a concurrent update, which a request may run again for, or waited out
// the lock time-out on a row another transaction holds, which is never run again.
class FbMarkedStatements
{
public:
    explicit FbMarkedStatements(FbTransaction &tr)
        : m_tr(tr)
    {}
    ~FbMarkedStatements();
    FbMarkedStatements(const FbMarkedStatements &) = delete;
    static constexpr qsizetype kKeptStatements = 64;
    FbMarkedStatements &operator=(const FbMarkedStatements &) = delete;

    // Runs sql with values for its marks; false with the engine's message in *error. With rows, the
    // number of rows the statement touched goes there.
    bool execute(const QString &sql, const QStringList &values, QString *error, qint64 *rows = nullptr);
    // Runs a statement without marks once, without keeping it prepared.
    bool executeOnce(const QString &sql, QString *error);
    enum class Failure { None, Other, LostUpdate, LockTimedOut, KeyTaken, DerivedKeyTaken, Cancelled };
    // What the last failure was: a lost concurrent update (fb_lost_concurrent_update) that did not wait
    // out the lock time-out, such a wait (fb_waited_out_lock), a primary key already taken, a key of a row
    // the database's own code writes taken by a concurrent save (fb_derived_key_taken), a statement
    // cancelled from another thread (fb_cancel_operation), or anything else.
    Failure failure() const { return m_failure; }
    // The transaction whose row the last statement met, when the engine named it (a lost update); else 0.
    qint64 concurrentTransaction() const { return m_concurrent; }

private:
    struct Prepared
    {
        isc_stmt_handle handle = 0;
        int marks = 0;
    };
    bool prepare(const QString &sql, Prepared *prepared, QString *error);
    QString message(const ISC_STATUS *status) const;
    bool failed(const ISC_STATUS *status, QString *error, qint64 elapsedMs = 0);

    FbTransaction &m_tr;
    QHash<QString, Prepared> m_prepared;
    Failure m_failure = Failure::None;
    qint64 m_concurrent = 0;
};

// ---- saves ----
// A save's statements run in one transaction, committed when they all went through. Saves take the
// server's write lane one at a time, in the order they came (WriteLane), and there meet no lock of another
// save, so they neither wait nor collide; a save in the lane never waits for a lock either (it would hold
// every other save meanwhile): a row held by a transaction outside the lane fails it at once, and it is run
// again outside the lane, where it waits for the row up to the lock time-out. A save that lost an update
// conflict is run again a few times; one that waited out the lock time-out never is: it is refused with
// a message that says so.
//
// What bounds a save in the lane is what it does, never the clock alone: a slow or busy machine makes
// every save slower, and a document's save must be stored all the same.
// - A save of rows (is_row_statement: each statement inserts a row of values, or updates or deletes one
//   row as it was read by a key of its table, as a document's save and a record's post send them) is
//   bounded by its statements, at most the server's bound on a save's statements, and each of them
//   changes one row at most (one that changes more undoes the save): it holds the lane until it is done,
//   however long the machine takes, and waits for the lane however long the line is. Met outside the
//   lane, it is never stopped for holding rows.
// - Any other save (a block, a procedure, a statement over many rows) does no document's work of that
//   kind: it may hold the lane for a short time and a little more for each of its statements. Holding it
//   longer while others wait, it has its statement cancelled by the next in line, is rolled back and runs
//   again outside the lane, at a lower processor priority, where its long work holds up only the saves
//   that need its rows; the connection's following saves of that kind start outside until one of them is
//   quick again. Such a save outside the lane may hold rows that a save in the lane needs for a while at
//   most (a little more for each of its statements): past that its statement is cancelled by the save that
//   waits, and it is refused with a message that says why; the save in the lane tries again meanwhile.
// A save of rows that lost an update conflict, or found a key the database fills itself (the first on-hand
// row of an item in a warehouse) taken by a concurrent save, waits for the lane again and runs there: it
// is refused as one that other workstations kept changing only after a few tries and, with a lock
// time-out set, once it has been held up that long.
class WriteLane
{
public:
    // A save while it holds the lane.
    struct Holder
    {
        quint64 session = 0;    // its connection (0 outside the request server)
        isc_db_handle db = 0;   // its attachment, where its statement is cancelled
        qint64 allowanceMs = 0; // how long it may hold the lane while others wait; < 0: until it is done
        QElapsedTimer since;    // since when it holds it
        bool pushedOut = false; // a waiter cancelled its statement: it runs again outside
    };

    // Waits for the lane in turn, at most waitMs (< 0: until its turn); false when the wait ran out (the
    // save then runs outside) or stop was set (its client has gone). While it waits, a holder past its
    // allowance has its statement cancelled.
    bool enter(Holder *me, int waitMs, const std::atomic<bool> *stop = nullptr);
    // Passes the lane on to the next in line; true when the holder was pushed out meanwhile.
    bool leave(Holder *me);

    // The connection of the save that holds the lane now; none while nobody holds it. For watching the
    // lane from outside (the tests wait for a save to hold it); the answer may be stale at once.
    std::optional<quint64> holderSession() const;

    // A save's turn in the lane: left when it goes out of scope, whatever way the save ends, so the lane
    // never keeps a holder that is gone.
    class Turn
    {
    public:
        Turn(WriteLane *lane, Holder *holder)
            : m_lane(lane)
            , m_holder(holder)
        {}
        ~Turn() { leave(); }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        // As WriteLane::enter; false without a lane.
        bool enter(int waitMs, const std::atomic<bool> *stop);
        bool in() const { return m_in; }
        // As WriteLane::leave; false when it does not hold the lane.
        bool leave();

    private:
        WriteLane *m_lane;
        Holder *m_holder;
        bool m_in = false;
    };

    // Whether the connection's saves start outside the lane, one of its saves having been pushed out
    // lately; a quick save of it ends that.
    bool startsOutside(quint64 session);
    void setLong(quint64 session, bool isLong);
    // A connection one of whose saves was stopped for holding up others lately: its saves outside the
    // lane are stopped as soon as they hold up one (its long work cannot hold up the lane again and again).
    void setHeldUpOthers(quint64 session);
    bool heldUpOthers(quint64 session);

    // A save while it runs outside the lane: its transaction, so the saves that meet its rows find it.
    struct Runner
    {
        qint64 tx = 0;
        isc_db_handle db = 0;
        qint64 boundMs = 0; // how long it may hold rows that saves in the lane wait for; < 0: no bound
        QElapsedTimer since;
        bool heldTooLong = false; // a save needing its rows had its statement cancelled
    };
    void runOutside(Runner *runner);
    // Ends its run; true when it was stopped for holding up saves too long.
    bool doneOutside(Runner *runner);
    // A run outside the lane, ended when it goes out of scope whatever way the save ends.
    class OutsideRun
    {
    public:
        OutsideRun(WriteLane *lane, Runner *runner)
            : m_lane(lane)
            , m_runner(runner)
        {}
        ~OutsideRun() { done(); }
        OutsideRun(const OutsideRun &) = delete;
        OutsideRun &operator=(const OutsideRun &) = delete;
        void start();
        bool running() const { return m_running; }
        // As WriteLane::doneOutside; false when it was not running.
        bool done();

    private:
        WriteLane *m_lane;
        Runner *m_runner;
        bool m_running = false;
    };
    // A save in the lane met a row of transaction tx: true when that is one of the saves running outside
    // (it ends soon, or is stopped here once past its bound); false when it is somebody else's.
    bool heldUpBy(qint64 tx);

    // How long a save of this many statements may hold the lane while others wait.
    static qint64 allowanceMs(qsizetype statements);
    // How long a save of this many statements outside the lane may hold rows the lane's saves need.
    static qint64 holdBoundMs(qsizetype statements);

private:
    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    Holder *m_holder = nullptr;
    std::deque<quint64> m_line; // the waiting saves' tickets, in the order they came
    quint64 m_lastTicket = 0;
    struct LongSession
    {
        QElapsedTimer since;
        bool heldUpOthers = false;
    };
    // Under m_mutex: the connection's entry while it is fresh, else null.
    LongSession *longSession(quint64 session);
    QHash<quint64, LongSession> m_longSessions;
    QList<Runner *> m_outside;
};

enum class SaveOutcome { Stored, Failed, LostUpdate, DerivedKeyTaken, LockTimedOut, Cancelled };

// Runs the statements of a save in tr: Stored when all went through, else the outcome with the
// request's answer (marked tells a lost update from a time-out).
using SaveWork = std::function<SaveOutcome(FbTransaction &tr, FbMarkedStatements &marked, DboAnswer *answer)>;

// The outcome of a failed statement of marked.
SaveOutcome save_failure(const FbMarkedStatements &marked);

// The unique keys of the database's tables (primary keys, unique constraints, unique indexes of columns),
// read from the catalogue by the first save that names the table and kept until a request changes the
// schema or the database is attached anew.
class TableKeys
{
public:
    // Whether columns (named as the engine names them) hold every column of one of the table's keys; the
    // table's keys are read from the catalogue through db when they have not been read yet.
    bool covered(const QSqlDatabase &db, const QString &table, const QSet<QString> &columns);
    // After a change of the schema: the catalogue is read again when next asked.
    void forget();

private:
    QMutex m_mutex;
    QHash<QString, QList<QStringList>> m_keys; // table: its keys' columns
};

// Whether a statement is a save of one row, as a document's save and a record's post send them: an insert
// of a row of values, or the update or delete of one row by its key (it ends with DBO_KEYED_ROW_MARK, and
// its where clause sets every column of one of the table's keys equal to a value, with at most other
// columns compared with values: the row's version as it was read). The values it writes are values and
// columns of the row with arithmetic; no query, function or pattern, which could run any length of time.
// Read by the engine's lexical rules (SqlLexemes) no further than where it stops being one, and nested
// no deeper than a client writes; the keys are context.Keys.
bool is_row_statement(const QString &sql, const ServerContext &context);
// The same, read from read (over sql), which a judge may watch; what is left of the text stays unread.
bool is_row_statement(SqlLexemes &read, const QString &sql, const ServerContext &context);

// The refusal of a save one of whose statements, marked as the write of one row by its key, changed more
// rows: nothing of the save is stored.
QString many_rows_message(qint64 rows, const QString &statement, const QString &language = QString());
// The answer to a save one of whose statements, marked as the write of one row by its key, changed none:
// the row is no longer as it was read (DBO_STATUS_ROW_CHANGED), and nothing of the save is stored.
QString changed_row_message(const QString &statement, const QString &language = QString());
// The refusal of a save of more statements than the server takes in one.
QString too_many_statements_message(qsizetype statements, int most, const QString &language = QString());

// Runs work as a save (above) and answers for it; statements is how many the work runs (its time in the
// lane), failurePrefix goes before the engine's message of a commit that failed, rows tells a save of
// rows (every statement is_row_statement).
DboAnswer run_save(ServerContext &context, const SaveWork &work, qsizetype statements = 1,
                   const QString &failurePrefix = QString(), bool rows = false);

// The refusal of a save that waited lockTimeoutSec for a locked row, in the client's language.
QString lock_wait_message(int lockTimeoutSec, const QString &language = QString());
// The refusal of a save outside the lane that held rows other saves waited for longer than boundMs (0: at
// all, its connection having done so before).
QString held_up_others_message(qint64 boundMs, const QString &language = QString());
// The refusal of a save that lost an update conflict every time it was tried.
QString kept_changing_message(const QString &language = QString());
