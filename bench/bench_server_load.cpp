// Many workstations at once against the embedded server: N clients, each on a thread of its own with
// its own connection, send small queries and key draws for a few seconds.
//
//   build-x/bench/bench_server_load [database.fdb] [seconds per round] [client counts, e.g. 1,8]
//
// The database defaults to $WOLAN_TEST_DB_TEMPLATE (made by `ctest -R testdb_build`); the benchmark
// works on a copy of it. Prints for N = 1, 8, 32 and 64 clients the line
//   LOAD clients <N> rps <requests per second> p99_ms <99th-percentile latency> errors <failed requests>
//   LATENCY clients <N> small_p50_ms <median of the small queries> key_p50_ms <median of the key draws>
// and then the same for 32 clients while 8 stuck ones are connected, each with a huge answer it does not
// read (the line says "stuck 8"): the others' p99 should stay within twice the figure without them.
// Then one clerk beside 40 slow readers, each taking a huge answer at about 24 kB/s (the line says
// "slow readers 40"): the clerk's p99 should stay under 50 ms.
// Then one clerk's workstation with 40 connections joined to its login, each sending reads of about two
// seconds back to back, beside another clerk sending one-row queries (his figures, the time of one long
// read printed first):
//   LOAD clients 1 beside 40 joined rps <requests per second> p99_ms <99th-percentile latency>
// and 64 correct logins at once from one address beside a logged-in clerk's one-row queries (his p99,
// and how long the 64 took):
//   LOAD logins 64 beside 1 p99_ms <99th-percentile latency>
// Each clerk's p99 should stay under a second.
// Last, how long the server takes where a client or the program waits for it, one line each:
//   WAIT ping_beside_8_lock_waiters_ms <ms>   a query while 8 requests wait on a row another holds
//   WAIT own_lock_refused_ms <ms>             a key draw in a block that holds the counter row itself
//   WAIT ddl_refused_ms <ms>                  three schema changes, each refused
//   WAIT junk_before_greeting_closed_ms <ms>  a connection that sends junk before the greeting closed
//   WAIT stop_during_long_statement_ms <ms>   the server's end while a statement runs for hours
// Each should stay within a few seconds, the lock waits' minute and the statement's hours not counted.

#include "bench/bench_login.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_login_client.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/server/dm_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct ClientResult
{
    std::vector<double> latenciesMs;
    std::vector<double> smallMs, keyMs; // the same, by kind of request
    int errors = 0;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// The session of the benchmark's login, which every client joins.
QString g_session;

ClientResult run_client(quint16 port, int index, qint64 durationMs)
{
    ClientResult r;
    TdbOClientConnection c;
    c.Server = QStringLiteral("127.0.0.1");
    c.Port = QString::number(port);
    c.ConnectionKey = "bench-key";
    c.SessionToken = g_session;
    DboRequest small;
    small.FunctionCode = QStringLiteral("MetaSql");
    DboRequest key;
    key.FunctionCode = QStringLiteral("MetaSql");
    key.SQL = {QStringLiteral("select TKEYNO from GENKEYNO('genno')")};
    QElapsedTimer total, one;
    total.start();
    for (int i = 0; !total.hasExpired(durationMs); ++i) {
        small.SQL = {QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where RDB$RELATION_ID = %1")
                         .arg((index * 7 + i) % 40)};
        one.start();
        const bool drawsKey = i % 4 == 3;
        const DboAnswer a = c.request(drawsKey ? key : small);
        const double ms = double(one.nsecsElapsed()) / 1e6;
        r.latenciesMs.push_back(ms);
        (drawsKey ? r.keyMs : r.smallMs).push_back(ms);
        if (a.Status != DBO_STATUS_OK)
            ++r.errors;
    }
    return r;
}

// A client with the key that asks for a huge answer and then reads nothing: the server's worker for it
// waits with the answer's next part until the client is dropped.
std::unique_ptr<QTcpSocket> stuck_client(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(5000))
        return nullptr;
    DboFrameReader reader(DBO_MAX_HANDSHAKE_FRAME);
    const auto next = [&](QByteArray *payload) {
        while (!reader.next(payload)) {
            if (reader.failed() || !socket->waitForReadyRead(5000))
                return false;
            reader.append(socket->readAll());
        }
        return true;
    };
    QByteArray payload, serverNonce;
    if (!next(&payload) || !decode_challenge(payload, &serverNonce))
        return nullptr;
    const QByteArray clientNonce = dbo_random_bytes(DBO_NONCE_SIZE);
    const QByteArray proof = dbo_proof("bench-key", "client", serverNonce, clientNonce);
    socket->write(dbo_frame(encode_auth(clientNonce, proof)));
    if (!next(&payload) || payload_kind(payload) != 'K')
        return nullptr;
    DboSealer seal("bench-key", "c2s", serverNonce, clientNonce);
    DboRequest huge;
    huge.FunctionCode = QStringLiteral("MetaSql");
    huge.SQL = {QStringLiteral("select a.RDB$FIELD_NAME, b.RDB$FIELD_NAME, c.RDB$RELATION_NAME "
                               "from RDB$FIELDS a, RDB$FIELDS b, RDB$RELATIONS c")};
    socket->setReadBufferSize(1);
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    socket->write(dbo_frame(seal.seal(encode_request(huge))));
    socket->waitForBytesWritten(5000);
    return socket;
}

// n readers on a thread of their own, each taking its huge answer at about bytesPerSecond.
class SlowReaders
{
public:
    SlowReaders(quint16 port, int n, int bytesPerSecond)
    {
        m_thread = QThread::create([this, port, n, bytesPerSecond] {
            std::vector<std::unique_ptr<QTcpSocket>> sockets;
            for (int i = 0; i < n; ++i)
                if (auto c = stuck_client(port))
                    sockets.push_back(std::move(c));
            m_connected = int(sockets.size());
            const qint64 chunk = qMax(1, bytesPerSecond / 10);
            while (!m_stop) {
                QElapsedTimer tick;
                tick.start();
                for (const auto &s : sockets) {
                    s->setReadBufferSize(chunk);
                    s->waitForReadyRead(0);
                    m_taken += s->read(chunk).size();
                }
                QThread::msleep(quint64(qMax<qint64>(0, 100 - tick.elapsed())));
            }
        });
        m_thread->start();
    }
    ~SlowReaders()
    {
        m_stop = true;
        m_thread->wait();
        delete m_thread;
    }
    int connected() const { return m_connected; }
    qint64 taken() const { return m_taken; }

private:
    QThread *m_thread = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connected{0};
    std::atomic<qint64> m_taken{0};
};

// n clients for the given time; prints their two lines and returns the failed requests.
int run_round(quint16 port, int n, qint64 seconds, const char *label)
{
    std::vector<ClientResult> results(static_cast<size_t>(n));
    std::vector<QThread *> threads;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < n; ++i) {
        threads.push_back(QThread::create(
            [&results, i, port, seconds] { results[size_t(i)] = run_client(port, i, seconds * 1000); }));
        threads.back()->start();
    }
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    const double elapsedS = double(wall.nsecsElapsed()) / 1e9;
    std::vector<double> all, smalls, keys;
    int errors = 0;
    for (const ClientResult &r : results) {
        all.insert(all.end(), r.latenciesMs.begin(), r.latenciesMs.end());
        smalls.insert(smalls.end(), r.smallMs.begin(), r.smallMs.end());
        keys.insert(keys.end(), r.keyMs.begin(), r.keyMs.end());
        errors += r.errors;
    }
    std::printf("LOAD clients %d%s rps %.0f p99_ms %.1f errors %d\n", n, label, double(all.size()) / elapsedS,
                percentile(all, 0.99), errors);
    std::printf("LATENCY clients %d%s small_p50_ms %.2f key_p50_ms %.2f\n", n, label, percentile(smalls, 0.5),
                percentile(keys, 0.5));
    std::fflush(stdout);
    return errors;
}

DboRequest bench_request(const QString &sql, const QString &code = QStringLiteral("MetaSql"))
{
    DboRequest r;
    r.FunctionCode = code;
    r.SQL = {sql};
    return r;
}

// A connection of the benchmark's login, or of the login whose session it names (none: not logged in).
std::unique_ptr<TdbOClientConnection> bench_client(quint16 port, const QString &session = g_session)
{
    auto c = std::make_unique<TdbOClientConnection>();
    c->Server = QStringLiteral("127.0.0.1");
    c->Port = QString::number(port);
    c->ConnectionKey = "bench-key";
    c->SessionToken = session;
    return c;
}

double ms_since(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A clerk's one-row query, the i-th of a series: its time goes to ms; false when it failed.
bool one_row_query(TdbOClientConnection &c, int i, std::vector<double> &ms)
{
    QElapsedTimer one;
    one.start();
    const DboAnswer a = c.request(
        bench_request(QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where RDB$RELATION_ID = %1")
                          .arg(i % 40)));
    ms.push_back(ms_since(one));
    return a.Status == DBO_STATUS_OK;
}

// One clerk beside the 40 connections of another, each of them sending long reads back to back.
int run_beside_joined(quint16 port, const QString &otherSession, qint64 seconds)
{
    const DboRequest longRead =
        bench_request(QStringLiteral("select count(*) from RDB$FIELDS a, RDB$FIELDS b, (select 1 as N "
                                     "from RDB$DATABASE union all select 2 from RDB$DATABASE) c"));
    {
        QElapsedTimer once;
        once.start();
        const DboAnswer a = bench_client(port)->request(longRead);
        std::printf("long read %.0f ms, status %d\n", ms_since(once), a.Status);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    std::vector<QThread *> readers;
    for (int i = 0; i < 40; ++i) {
        readers.push_back(QThread::create([&, port] {
            auto c = bench_client(port);
            c->TimeoutMs = 600000;
            while (!stop)
                if (c->request(longRead).Status != DBO_STATUS_OK && !stop)
                    ++failed;
        }));
        readers.back()->start();
    }
    QThread::msleep(3000); // every reader has sent its first
    auto other = bench_client(port, otherSession);
    other->TimeoutMs = 600000;
    std::vector<double> ms;
    QElapsedTimer total;
    total.start();
    for (int i = 0; !total.hasExpired(qMax<qint64>(seconds, 10) * 1000); ++i)
        if (!one_row_query(*other, i, ms))
            ++failed;
    const double elapsedS = double(total.nsecsElapsed()) / 1e9;
    stop = true;
    for (QThread *t : readers) {
        t->wait();
        delete t;
    }
    std::printf("clerk queries %d, the longest %.1f ms\n", int(ms.size()),
                ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
    std::printf("LOAD clients 1 beside 40 joined rps %.0f p99_ms %.1f\n", double(ms.size()) / elapsedS,
                percentile(ms, 0.99));
    std::fflush(stdout);
    return failed;
}

// A clerk's one-row queries while 64 logins of one address arrive at once.
int run_beside_logins(quint16 port, const QString &user)
{
    std::atomic<int> failed{0};
    std::atomic<int> done{0};
    std::vector<QThread *> logins;
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < 64; ++i) {
        logins.push_back(QThread::create([&, port] {
            auto c = bench_client(port, QString());
            c->TimeoutMs = 600000;
            try {
                dbo_login(*c, user, user);
            } catch (const AppError &e) {
                std::fprintf(stderr, "login refused: %s\n", qPrintable(e.message()));
                ++failed;
            }
            ++done;
        }));
    }
    for (QThread *t : logins)
        t->start();
    auto clerk = bench_client(port);
    clerk->TimeoutMs = 600000;
    std::vector<double> ms;
    for (int i = 0; done < 64; ++i)
        if (!one_row_query(*clerk, i, ms))
            ++failed;
    const double allS = double(all.nsecsElapsed()) / 1e9;
    for (QThread *t : logins) {
        t->wait();
        delete t;
    }
    std::printf("logins 64 took %.1f s, clerk queries %d, the longest %.1f ms\n", allS, int(ms.size()),
                ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
    std::printf("LOAD logins 64 beside 1 p99_ms %.1f\n", percentile(ms, 0.99));
    std::fflush(stdout);
    return failed;
}

// The WAIT lines; false when a request was not answered as it should be.
bool run_waits(Tfrm_server &server, const QString &path)
{
    const quint16 port = server.ListeningPort();
    bool ok = true;
    QSqlDatabase owner = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench-waits"));
    owner.setDatabaseName(path);
    owner.setUserName(QStringLiteral("SYSDBA"));
    if (!owner.open()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return false;
    }
    {
        QSqlQuery q(owner);
        q.exec(QStringLiteral("create table BENCH_LOCK (K integer not null primary key, A integer)"));
        q.exec(QStringLiteral("grant select, update on BENCH_LOCK to WOLAN"));
        q.exec(QStringLiteral("insert into BENCH_LOCK values (1, 0)"));
    }
    // Eight requests wait on a row the owner holds; a ninth client's query is answered beside them.
    owner.transaction();
    QSqlQuery(owner).exec(QStringLiteral("update BENCH_LOCK set A = 1 where K = 1"));
    std::vector<QThread *> waiters;
    for (int i = 0; i < 8; ++i) {
        waiters.push_back(QThread::create([port] {
            bench_client(port)->request(bench_request(
                QStringLiteral("update BENCH_LOCK set A = 2 where K = 1"), QStringLiteral("ExecSql")));
        }));
        waiters.back()->start();
    }
    QThread::msleep(1000); // they have reached the row and wait for it
    auto c = bench_client(port);
    QElapsedTimer t;
    t.start();
    ok = c->request(bench_request(QStringLiteral("select 1 from rdb$database"))).Status == 200 && ok;
    std::printf("WAIT ping_beside_8_lock_waiters_ms %.1f\n", ms_since(t));
    owner.rollback();
    for (QThread *w : waiters) {
        w->wait();
        delete w;
    }
    owner.close();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-waits"));

    t.restart();
    ok = c->request(bench_request(QStringLiteral(
                        "execute block returns (n varchar(15)) as begin update RV_SEQ set YEARNO = YEARNO; "
                        "select ODOCNO from SP_GETNEWDOCNO('PO', current_timestamp, '') into :n; "
                        "suspend; end")))
                 .Status
             != 200
         && ok;
    std::printf("WAIT own_lock_refused_ms %.1f\n", ms_since(t));

    t.restart();
    for (const char *ddl : {"drop table BENCH_LOCK", "alter table BENCH_LOCK add B integer",
                            "create table BENCH_NEW (A integer)"})
        ok = c->request(bench_request(QString::fromLatin1(ddl), QStringLiteral("ExecSql"))).Status != 200
             && ok;
    std::printf("WAIT ddl_refused_ms %.1f\n", ms_since(t));

    {
        QTcpSocket pusher;
        pusher.connectToHost(QHostAddress::LocalHost, port);
        pusher.waitForConnected(10000);
        const QByteArray junk(1024 * 1024, 'x');
        t.restart();
        for (int i = 0; i < 64 && pusher.state() == QAbstractSocket::ConnectedState; ++i) {
            pusher.write(junk);
            pusher.waitForBytesWritten(100);
        }
        while (pusher.state() == QAbstractSocket::ConnectedState && t.elapsed() < 120000)
            pusher.waitForDisconnected(100);
        std::printf("WAIT junk_before_greeting_closed_ms %.1f\n", ms_since(t));
    }

    // A statement that runs for hours, then the server's end.
    QThread *busy = QThread::create([port] {
        bench_client(port)->request(
            bench_request(QStringLiteral("select count(*) from RDB$FIELDS a, RDB$FIELDS b, RDB$FIELDS c")));
    });
    busy->start();
    QThread::msleep(1000); // it runs in the engine
    t.restart();
    server.DataModuleDestroy();
    std::printf("WAIT stop_during_long_statement_ms %.1f\n", ms_since(t));
    busy->wait();
    delete busy;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString source =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("WOLAN_TEST_DB_TEMPLATE");
    const qint64 seconds = argc > 2 ? QByteArray(argv[2]).toLongLong() : 3;
    if (source.isEmpty() || !QFile::exists(source) || seconds <= 0) {
        std::fprintf(stderr,
                     "usage: bench_server_load <database.fdb> [seconds] (or set WOLAN_TEST_DB_TEMPLATE)\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    if (!QFile::copy(source, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 2;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    Tfrm_server server;
    server.DatabaseFile = path;
    server.PortText = QStringLiteral("0");
    server.ConnectionKey = "bench-key";
    try {
        server.DataModuleCreate();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "server: %s\n", e.what());
        return 2;
    }
    std::printf("workers %d, connect pause %d ms\n", server.Settings.Workers, server.Settings.ConnectPauseMs);
    const quint16 port = server.ListeningPort();
    g_session = bench_log_in(path, port, "bench-key");
    if (g_session.isEmpty())
        return 2;
    int failed = 0;
    std::vector<int> counts{1, 8, 32, 64};
    if (argc > 3) {
        counts.clear();
        for (const QByteArray &n : QByteArray(argv[3]).split(','))
            if (n.toInt() > 0)
                counts.push_back(n.toInt());
    }
    for (int n : counts)
        failed += run_round(port, n, seconds, "");
    std::vector<std::unique_ptr<QTcpSocket>> stuck;
    for (int i = 0; i < 8; ++i)
        if (auto c = stuck_client(port))
            stuck.push_back(std::move(c));
    QThread::msleep(2000); // their workers have filled what the network holds and wait
    std::printf("stuck clients connected: %d, worker threads: %d\n", int(stuck.size()),
                server.dbOAppServer1()->workerCount());
    failed += run_round(port, 32, seconds, " stuck 8");
    stuck.clear();
    {
        SlowReaders slow(port, 40, 24 * 1024);
        for (int waited = 0; slow.connected() < 40 && waited < 60; ++waited)
            QThread::msleep(500);
        QThread::msleep(5000); // their answers have filled what the network holds
        std::printf("slow readers connected: %d, worker threads: %d\n", slow.connected(),
                    server.dbOAppServer1()->workerCount());
        failed += run_round(port, 1, seconds, " slow readers 40");
        std::printf("slow readers took %.1f MB\n", double(slow.taken()) / (1024 * 1024));
    }
    const QString other = bench_log_in(path, port, "bench-key", QStringLiteral("BENCH2"));
    if (other.isEmpty())
        return 2;
    failed += run_beside_joined(port, other, seconds);
    failed += run_beside_logins(port, QStringLiteral("BENCH2"));
    if (!run_waits(server, path))
        ++failed;
    return failed ? 1 : 0;
}
