#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/server/request_server.h"
#include "dataaccess/server/server_sessions.h"
#include "dataaccess/wire/dbo_login.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include "raw_client.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kAttacksKey = "server-attacks-test-key";

DboRequest attack_request(const QString &code, const QStringList &sql, int packetSize = 0)
{
    DboRequest r;
    r.FunctionCode = code;
    r.SQL = sql;
    r.PacketSize = packetSize;
    return r;
}

const DboRequest kPing = attack_request("MetaSql", {"select 1 from rdb$database"});
// Far more rows than any buffer on the way holds.
const QString kHugeQuery = QStringLiteral("select a.RDB$FIELD_NAME, b.RDB$FIELD_NAME, c.RDB$RELATION_NAME "
                                          "from RDB$FIELDS a, RDB$FIELDS b, RDB$RELATIONS c");
// Runs for minutes.
const QString kLongStatement =
    QStringLiteral("select count(*) from RDB$FIELDS a, RDB$FIELDS b, RDB$FIELDS c");

// The peak of this process's resident memory, in bytes, since the last reset_peak_memory().
qint64 peak_memory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

bool reset_peak_memory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Key-less connections from 127.0.0.1, as many as the server lets stay and one more: each one the server
// closes is opened again at once, so the address stays at its cap. A churning flood also closes its own
// oldest to open the next, as fast as connections are taken.
class KeylessFlood
{
public:
    enum Kind { StayAtTheCap, Churn };
    KeylessFlood(quint16 port, int connections, Kind kind = StayAtTheCap, int connectsPerSecond = 0)
        : m_port(port)
        , m_connections(connections)
        , m_kind(kind)
        , m_perSecond(connectsPerSecond)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~KeylessFlood()
    {
        m_stop = true;
        m_thread.join();
    }
    int closedByServer() const { return m_closed.load(); }
    int opened() const { return m_opened.load(); }

private:
    int open() const
    {
        // A churning flood does not wait for each handshake: one connect the kernel delays (a port still
        // in its time-wait) would otherwise hold up the whole flood for a second.
        const int fd = ::socket(AF_INET, SOCK_STREAM | (m_kind == Churn ? SOCK_NONBLOCK : 0), 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(m_port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    void run()
    {
        std::vector<pollfd> fds;
        const auto start = std::chrono::steady_clock::now();
        while (!m_stop) {
            if (m_perSecond > 0) {
                const double due =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (m_opened >= due * m_perSecond) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    continue;
                }
            }
            if (m_kind == Churn && int(fds.size()) >= m_connections) {
                ::close(fds.front().fd);
                fds.erase(fds.begin());
            }
            while (int(fds.size()) < m_connections) {
                const int fd = open();
                if (fd >= 0) {
                    fds.push_back({fd, POLLIN, 0});
                    ++m_opened;
                }
            }
            if (::poll(fds.data(), fds.size(), m_kind == Churn ? 0 : 5) <= 0)
                continue;
            for (auto it = fds.begin(); it != fds.end();) {
                char buf[256];
                const bool ended = it->revents & (POLLIN | POLLHUP | POLLERR);
                if (ended && ::recv(it->fd, buf, sizeof buf, 0) <= 0) {
                    ::close(it->fd);
                    it = fds.erase(it);
                    ++m_closed;
                } else {
                    ++it;
                }
            }
        }
        for (const pollfd &p : fds)
            ::close(p.fd);
    }

    const quint16 m_port;
    const int m_connections;
    const Kind m_kind;
    const int m_perSecond; // 0: as fast as connections are taken
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_closed{0};
    std::atomic<int> m_opened{0};
    std::thread m_thread;
};

} // namespace

// The request server under attack by clients of its own kind and by strangers, over loopback against a
// real database, with settings small enough to show each defence in seconds.
class tst_server_attacks : public QObject
{
    Q_OBJECT
private slots:
    void stuckClients_nextClientServedAtOnce_data();
    void stuckClients_nextClientServedAtOnce();
    void slowReader_droppedWhileAFastOneIsServed();
    void keyedClient_servedWhileOneAddressFloodsKeylessConnections();
    void keyedClient_servedWhileOneAddressConnectsFasterThanThePauseLets();
    void bytesBeforeTheirTime_closeTheConnection_data();
    void bytesBeforeTheirTime_closeTheConnection();
    void valueOverTheCap_refusedWhileRead();
    void finishedPacketList_keptForItsClientThenExpires();
    void packetFolder_capped();
    void selfLockingNumberDraw_failsAfterOneTimeout();
    void serverStop_duringLongStatement_endsAtOnce();
    void charactersOfNoneAndOctets_keepTheirFullWidth();
    void schemaChange_refusedToTheServersUser();
    void oneClerksManyConnections_anotherClerkServedBeside();
    void loginsAtOnce_waitOffTheWorkers_andStopWithTheirClients();

private:
    // A connection logged in as user (made first on db, of level 10) on its own login.
    std::unique_ptr<TdbOClientConnection> loggedIn(const Tfrm_server &s, TestDatabase &db,
                                                   const QString &user);
    std::unique_ptr<Tfrm_server> startServer(const TestDatabase &db, const ServerSettings &settings);
    TdbOClientConnection *client(const Tfrm_server &s);

    std::vector<std::unique_ptr<TdbOClientConnection>> m_clients;
    QHash<const Tfrm_server *, QString> m_tokens; // each server's session of TESTER
};

std::unique_ptr<Tfrm_server> tst_server_attacks::startServer(const TestDatabase &db,
                                                             const ServerSettings &settings)
{
    auto s = std::make_unique<Tfrm_server>();
    s->DatabaseFile = db.path();
    s->PortText = QStringLiteral("0");
    s->ConnectionKey = kAttacksKey;
    s->Settings = settings;
    s->DataModuleCreate();
    // The clients run for TESTER, as the program's connections run for the user who logged in.
    RawClient::Session = test_session_token(s->ListeningPort(), kAttacksKey, const_cast<TestDatabase &>(db));
    m_tokens.insert(s.get(), RawClient::Session);
    return s;
}

TdbOClientConnection *tst_server_attacks::client(const Tfrm_server &s)
{
    auto c = std::make_unique<TdbOClientConnection>();
    c->Server = QStringLiteral("127.0.0.1");
    c->Port = QString::number(s.ListeningPort());
    c->ConnectionKey = kAttacksKey;
    c->SessionToken = m_tokens.value(&s);
    c->TimeoutMs = 60000;
    m_clients.push_back(std::move(c));
    return m_clients.back().get();
}

void tst_server_attacks::stuckClients_nextClientServedAtOnce_data()
{
    QTest::addColumn<QString>("attack");
    QTest::addColumn<bool>("leave");  // the eight close their connections once their requests run
    QTest::addColumn<int>("threads"); // the most worker threads the server may have
    // They stay: more threads start for the others. They leave: their requests are cancelled in the engine,
    // or the nine threads the server may have would still be theirs but the one it keeps idle for other
    // users (the eight's user among them while his eight hold more than his share).
    QTest::newRow("stop reading an answer") << "unread" << false << 16;
    QTest::newRow("wait on one row lock") << "lock" << false << 16;
    QTest::newRow("open a slow packet list and leave") << "packets" << true << 9;
    QTest::newRow("start a long statement and leave") << "long" << true << 9;
}

void tst_server_attacks::stuckClients_nextClientServedAtOnce()
{
    QFETCH(QString, attack);
    QFETCH(bool, leave);
    QFETCH(int, threads);
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    TESTDB_EXEC(direct, "create table TST_ROW (K integer not null primary key, A integer)");
    TESTDB_EXEC(direct, "insert into TST_ROW values (1, 0)");
    TESTDB_EXEC(direct, "create table TST_PAGE (N integer not null primary key)");
    TESTDB_EXEC(direct, "execute block as declare i integer = 1; begin "
                        "while (i <= 100) do begin insert into TST_PAGE values (:i); i = i + 1; end end");
    // the server attaches as the program's database user, which has rights only on what it was granted
    TESTDB_EXEC(direct, "grant select, update on TST_ROW to WOLAN");
    TESTDB_EXEC(direct, "grant select, update on TST_PAGE to WOLAN");
    // Another workstation holds a row of each table.
    QVERIFY(direct.transaction());
    TESTDB_EXEC(direct, "update TST_ROW set A = 1 where K = 1");
    TESTDB_EXEC(direct, "update TST_PAGE set N = N where N = 50");

    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.Workers = 2;
    settings.MaxWorkers = threads;
    settings.SlowRequestMs = 100;
    settings.LockTimeoutSec = 60;
    auto s = startServer(db, settings);

    std::vector<std::unique_ptr<RawClient>> eight;
    for (int i = 0; i < 8; ++i) {
        auto a = std::make_unique<RawClient>(s->ListeningPort());
        QVERIFY(a->authenticate(kAttacksKey));
        if (attack == "unread") {
            a->stopReading();
            a->write(a->sealed(encode_request(attack_request("MetaSql", {kHugeQuery}))));
        } else if (attack == "lock") {
            const DboRequest update = attack_request("ExecSql", {"update TST_ROW set A = 2 where K = 1"});
            a->write(a->sealed(encode_request(update)));
        } else if (attack == "packets") {
            // The first page comes; the fetch of the rest waits on the locked row. Each locks rows of
            // its own on the way, so they do not wait for each other.
            const QString sql =
                QStringLiteral("select N from TST_PAGE where mod(N, 8) = %1 or N = 50 with lock");
            a->write(a->sealed(encode_request(attack_request("MetaSql", {sql.arg(i)}, 3))));
            QVERIFY2(payload_kind(a->nextAnswerFrame()) == 'R', qPrintable(QString::number(i)));
        } else {
            a->write(a->sealed(encode_request(attack_request("MetaSql", {kLongStatement}))));
        }
        eight.push_back(std::move(a));
    }
    // what they asked for runs (or waits) in the engine, each on a worker of its own
    const QString statement = attack == "unread"    ? kHugeQuery
                              : attack == "lock"    ? QStringLiteral("update TST_ROW")
                              : attack == "packets" ? QStringLiteral("from TST_PAGE where mod")
                                                    : kLongStatement;
    QTRY_COMPARE_WITH_TIMEOUT(db.workerStatementsOpen(statement), 8, 60000);
    if (leave)
        eight.clear();

    // Held up by the eight, these would wait for the lock time-out (a minute) or the long statement
    // (hours); how long they take beside them is bench_server_load's stuck lines.
    QCOMPARE(client(*s)->request(kPing).Status, 200);
    // Twice more, on two connections: nothing of the eight holds a thread the others need.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(client(*s)->request(attack_request("MetaSql", {"select count(*) from TST_PAGE"})).Status,
                 200);
    if (attack == "packets") // the lists their fetches were filling went with them
        QTRY_COMPARE_WITH_TIMEOUT(QDir(s->PacketFolder()).entryList(QDir::Files).size(), 0, 60000);
    if (!leave)
        QVERIFY(s->dbOAppServer1()->workerCount() <= threads);
    QVERIFY(direct.rollback());
}

void tst_server_attacks::slowReader_droppedWhileAFastOneIsServed()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.ReadWindowMs = 1000;
    settings.MinReadBytesPerSec = 256 * 1024;
    auto s = startServer(db, settings);
    const DboRequest huge = attack_request("MetaSql", {kHugeQuery});

    // 16 KB every 300 ms: it reads, but far below the rate; every write it takes must not keep it.
    RawClient slow(s->ListeningPort());
    QVERIFY(slow.authenticate(kAttacksKey));
    slow.write(slow.sealed(encode_request(huge)));
    QElapsedTimer t;
    t.start();
    qint64 taken = 0;
    // It learns of the close only once it has read what its own side holds: the server tells.
    while (s->dbOAppServer1()->clientCount() > 0 && t.elapsed() < 15000) {
        taken += slow.readSome(16 * 1024);
        QTest::qWait(300);
    }
    QVERIFY2(s->dbOAppServer1()->clientCount() == 0, qPrintable(QString::number(taken)));
    QVERIFY(taken > 0);

    // One that reads at once gets a large answer whole under the same rule.
    const DboAnswer a = client(*s)->request(attack_request(
        "MetaSql",
        {"select first 100000 a.RDB$FIELD_NAME, b.RDB$FIELD_NAME from RDB$FIELDS a, RDB$FIELDS b"}));
    QCOMPARE(a.Status, 200);
    QCOMPARE(a.Records.size(), 1 + 100000);
}

void tst_server_attacks::keyedClient_servedWhileOneAddressFloodsKeylessConnections()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 20;
    settings.HandshakeTimeoutMs = 60000;
    settings.MaxUnproven = 64;
    settings.MaxUnprovenPerAddress = 8;
    auto s = startServer(db, settings);
    // The keyed client comes from the same address as the flood, which keeps it at its cap.
    KeylessFlood flood(s->ListeningPort(), 9);
    QTRY_VERIFY(flood.closedByServer() > 20);
    TdbOClientConnection *keyed = client(*s);
    keyed->ConnectTimeoutMs = 3000;
    keyed->TimeoutMs = 3000;
    int served = 0;
    QStringList failures;
    for (int i = 0; i < 5; ++i) {
        keyed->IdleReconnectMs = 0; // every try a new connection, a newcomer at the cap
        QTest::qWait(10);
        const DboAnswer a = keyed->request(kPing);
        if (a.Status == 200)
            ++served;
        else
            failures << a.message();
    }
    QVERIFY2(served >= 4, qPrintable(failures.join(u'\n')));
}

// Far more key-less connects a second from one address than its pause cap lets wait out the pause: the
// newcomers past the cap get their challenge at once, so a keyed client from there proves itself in time.
void tst_server_attacks::keyedClient_servedWhileOneAddressConnectsFasterThanThePauseLets()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 100;
    settings.HandshakeTimeoutMs = 60000;
    settings.MaxUnproven = 64;
    settings.MaxUnprovenPerAddress = 32; // 32 connections in their pause: 320 connects a second fill it
    auto s = startServer(db, settings);
    KeylessFlood flood(s->ListeningPort(), 200, KeylessFlood::Churn, 3000);
    QTRY_VERIFY(flood.opened() > 400);
    TdbOClientConnection *keyed = client(*s);
    keyed->ConnectTimeoutMs = 3000;
    keyed->TimeoutMs = 3000;
    int served = 0;
    QStringList failures;
    QElapsedTimer clock;
    clock.start();
    const int openedBefore = flood.opened();
    for (int i = 0; i < 5; ++i) {
        keyed->IdleReconnectMs = 0; // every try a new connection
        QTest::qWait(10);
        const DboAnswer a = keyed->request(kPing);
        if (a.Status == 200)
            ++served;
        else
            failures << a.message();
    }
    const double rate = (flood.opened() - openedBefore) * 1000.0 / qMax<qint64>(1, clock.elapsed());
    QVERIFY2(rate > 1000, qPrintable(QStringLiteral("the flood made only %1 connects a second").arg(rate)));
    QVERIFY2(served >= 4, qPrintable(failures.join(u'\n')));
}

void tst_server_attacks::bytesBeforeTheirTime_closeTheConnection_data()
{
    QTest::addColumn<bool>("afterChallenge");
    QTest::newRow("bytes before the challenge") << false;
    QTest::newRow("more than a proof before the accept") << true;
}

void tst_server_attacks::bytesBeforeTheirTime_closeTheConnection()
{
    QFETCH(bool, afterChallenge);
    TestDatabase db;
    ServerSettings settings;
    // Refused before the greeting: the pause is long, so that a busy machine cannot make a close that
    // came in time look late.
    settings.ConnectPauseMs = afterChallenge ? 500 : 10000;
    settings.HandshakeTimeoutMs = 60000;
    auto s = startServer(db, settings);
    RawClient pusher(s->ListeningPort());
    QByteArray nonce;
    if (afterChallenge)
        QVERIFY(decode_challenge(pusher.read(), &nonce));
    const QByteArray junk(1024 * 1024, 'x');
    bool closed = false;
    for (int i = 0; i < 64 && !closed; ++i) {
        pusher.write(junk);
        closed = pusher.waitClosed(10);
    }
    QVERIFY(closed || pusher.waitClosed(3000));
    QTRY_COMPARE(s->dbOAppServer1()->clientCount(), 0);
    TdbOClientConnection *next = client(*s); // it waits out the pause too
    next->ConnectTimeoutMs = 60000;
    next->TimeoutMs = 60000;
    QCOMPARE(next->request(kPing).Status, 200);
}

void tst_server_attacks::valueOverTheCap_refusedWhileRead()
{
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    TESTDB_EXEC(direct, "create table TST_BLOB (K integer not null primary key, B blob sub_type 0, "
                        "M blob sub_type 1)");
    TESTDB_EXEC(direct, "grant select on TST_BLOB to WOLAN");
    constexpr qint64 kValue = 16 * 1024 * 1024;
    {
        QSqlQuery q(direct);
        QVERIFY(q.prepare(QStringLiteral("insert into TST_BLOB values (1, ?, ?)")));
        q.addBindValue(QByteArray(kValue, 'b'));
        q.addBindValue(QString(kValue, u'm'));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.MaxAnswerBytes = 1024 * 1024;
    auto s = startServer(db, settings);
    TdbOClientConnection *c = client(*s);
    for (const char *column : {"B", "M"}) {
        QVERIFY(reset_peak_memory());
        const qint64 before = peak_memory();
        const DboAnswer a =
            c->request(attack_request("MetaSql", {QStringLiteral("select %1 from TST_BLOB").arg(column)}));
        const qint64 rise = peak_memory() - before;
        QCOMPARE(a.Status, DBO_STATUS_QUERY_FAILED);
        QVERIFY2(a.message().contains(QLatin1String("larger than the server's limit")),
                 qPrintable(a.message()));
        QVERIFY2(rise < kValue / 2, qPrintable(QStringLiteral("%1: %2 MB").arg(column).arg(rise >> 20)));
    }
    QCOMPARE(c->request(kPing).Status, 200);
}

void tst_server_attacks::finishedPacketList_keptForItsClientThenExpires()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.PacketKeepMs = 1500;
    settings.CheckIntervalMs = 100;
    auto s = startServer(db, settings);
    const DboRequest list = attack_request("MetaSql", {"select RDB$RELATION_NAME from RDB$RELATIONS"}, 5);
    const QDir folder(s->PacketFolder());

    // Its connection closes once the list has been fetched whole (a list still filling would go with its
    // connection); the client comes back on a new one and goes on with the list.
    QString file;
    {
        RawClient first(s->ListeningPort());
        QVERIFY(first.authenticate(kAttacksKey));
        const DboAnswer count = first.ask(attack_request("MetaSql", {"select count(*) from RDB$RELATIONS"}));
        QCOMPARE(count.Status, 200);
        const QString total = count.Records.at(1).at(0);
        DboAnswer page = first.ask(list);
        QCOMPARE(page.Status, 200);
        file = page.Records.last().at(1);
        // The marker tells the rows the file holds, all of them once the fetch has ended.
        DboRequest one = attack_request("NextPacket", {}, 1);
        one.PacketFile = file;
        QElapsedTimer waited;
        waited.start();
        while (page.Records.last().at(2) != total) {
            QVERIFY2(!waited.hasExpired(30000), qPrintable(page.Records.last().join(u' ')));
            QTest::qWait(50);
            page = first.ask(one);
            QCOMPARE(page.Status, 200);
            QCOMPARE(page.Records.last().first(), DBO_PACKET_MARKER);
        }
    }
    QTest::qWait(300);
    RawClient again(s->ListeningPort());
    QVERIFY(again.authenticate(kAttacksKey));
    DboRequest next = attack_request("NextPacket", {}, 5);
    next.PacketFile = file;
    QCOMPARE(again.ask(next).Status, 200);
    again.close();

    // Nobody asks for the next one: it goes.
    QVERIFY(folder.exists(file));
    QTRY_VERIFY_WITH_TIMEOUT(!folder.exists(file), 5000);
    RawClient late(s->ListeningPort());
    QVERIFY(late.authenticate(kAttacksKey));
    QCOMPARE(late.ask(next).Status, DBO_STATUS_QUERY_FAILED);
}

void tst_server_attacks::packetFolder_capped()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.MaxPacketBytes = 256 * 1024;
    auto s = startServer(db, settings);
    TdbOClientConnection *c = client(*s);
    const DboRequest list = attack_request(
        "MetaSql", {"select first 50000 a.RDB$FIELD_NAME, b.RDB$FIELD_NAME from RDB$FIELDS a, RDB$FIELDS b"},
        10);
    const DboAnswer page = c->request(list);
    QCOMPARE(page.Status, 200);
    DboRequest rest = attack_request("NextPacket", {}, 100000);
    rest.PacketFile = page.Records.last().at(1);
    const DboAnswer refused = c->request(rest);
    QCOMPARE(refused.Status, DBO_STATUS_QUERY_FAILED);
    // In the language of the client's session (Chinese here).
    QVERIFY2(refused.message().contains(QStringLiteral("数据包文件夹已满")), qPrintable(refused.message()));
    QFileInfo file(QDir(s->PacketFolder()).filePath(rest.PacketFile));
    QVERIFY(file.size() <= settings.MaxPacketBytes + 4);

    // Room again once the list is let go.
    DboRequest kill = attack_request("KillPacket", {});
    kill.PacketFile = rest.PacketFile;
    QCOMPARE(c->request(kill).Status, 200);
    const DboAnswer small = c->request(attack_request(
        "MetaSql", {"select first 2000 a.RDB$FIELD_NAME from RDB$FIELDS a, RDB$FIELDS b"}, 10));
    QCOMPARE(small.Status, 200);
    rest.PacketFile = small.Records.last().at(1);
    const DboAnswer all = c->request(rest);
    QCOMPARE(all.Status, 200);
    QCOMPARE(all.Records.size(), 2000 - 10);
}

void tst_server_attacks::selfLockingNumberDraw_failsAfterOneTimeout()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    // One time-out is ten seconds, a second one would pass the bound: the margin is for a busy machine.
    settings.LockTimeoutSec = 10;
    auto s = startServer(db, settings);
    TdbOClientConnection *c = client(*s);
    const DboRequest draw =
        attack_request("MetaSql", {"select ODOCNO from SP_GETNEWDOCNO('PO', current_timestamp, '')"});
    const DboAnswer first = c->request(draw);
    QCOMPARE(first.Status, 200);

    // The caller holds the counter row itself; the draw's own transaction can never get it.
    const DboAnswer a = c->request(attack_request(
        "MetaSql", {"execute block returns (n varchar(15)) as begin update RV_SEQ set YEARNO = YEARNO; "
                    "select ODOCNO from SP_GETNEWDOCNO('PO', current_timestamp, '') into :n; "
                    "suspend; end"}));
    QCOMPARE(a.Status, DBO_STATUS_QUERY_FAILED);
    QVERIFY2(a.message().contains(QLatin1String("lock"), Qt::CaseInsensitive), qPrintable(a.message()));
    // A draw of its own goes on from where the first one left off.
    const DboAnswer next = c->request(draw);
    QCOMPARE(next.Status, 200);
    QVERIFY(next.Records.at(1).first() > first.Records.at(1).first());
}

void tst_server_attacks::serverStop_duringLongStatement_endsAtOnce()
{
    // What the program does on SIGTERM or SIGINT once its loop has returned: the server module goes.
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    auto s = startServer(db, settings);
    RawClient busy(s->ListeningPort());
    QVERIFY(busy.authenticate(kAttacksKey));
    busy.write(busy.sealed(encode_request(attack_request("MetaSql", {kLongStatement}))));
    QTRY_COMPARE_WITH_TIMEOUT(db.workerStatementsOpen(kLongStatement), 1, 60000);
    // the statement would run for hours: the end does not wait for it (how long it takes is
    // bench_server_load's stop line)
    s.reset();
    QVERIFY(busy.waitClosed(10000));
}

void tst_server_attacks::charactersOfNoneAndOctets_keepTheirFullWidth()
{
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    TESTDB_EXEC(direct, "create table TST_CS (A char(8) character set none, "
                        "B varchar(8) character set none, C char(4) character set octets, D char(8))");
    TESTDB_EXEC(direct, "insert into TST_CS values ('abcdefgh', 'abcdefgh', x'00ff4142', '中文abcdef')");
    TESTDB_EXEC(direct, "grant select on TST_CS to WOLAN");
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    auto s = startServer(db, settings);
    TdbOClientConnection *c = client(*s);
    const DboAnswer a = c->request(attack_request("MetaSql", {"select A, B, C, D from TST_CS"}));
    QCOMPARE(a.Status, 200);
    QCOMPARE(a.Records.at(0), (QStringList{"A;ftString;8", "B;ftString;8", "C;ftString;4", "D;ftString;8"}));
    // Octets come a character per byte.
    QCOMPARE(a.Records.at(1), (QStringList{"abcdefgh", "abcdefgh",
                                           QString::fromLatin1("\0\xff"
                                                               "AB",
                                                               4),
                                           QStringLiteral("中文abcdef")}));

    const DboAnswer u = c->request(
        attack_request("MetaSql", {"select gen_uuid(), char_to_uuid('A0BF4E45-3029-2A44-D493-4998C9B439A3') "
                                   "from rdb$database"}));
    QCOMPARE(u.Status, 200);
    QCOMPARE(u.Records.at(1).at(0).size(), 16);
    QCOMPARE(u.Records.at(1).at(1).toLatin1().toHex(), QByteArray("a0bf4e4530292a44d4934998c9b439a3"));
}

// The server attaches as the program's database user, which may not change the schema: a keyed client's
// DDL is refused at once (not held up by the statements the workers keep), and the table goes on answering.
void tst_server_attacks::schemaChange_refusedToTheServersUser()
{
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    TESTDB_EXEC(direct, "create table TST_DDL (A integer)");
    TESTDB_EXEC(direct, "grant select on TST_DDL to WOLAN");
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.Workers = 4;
    settings.LockTimeoutSec = 60; // held up, the three would take three minutes
    auto s = startServer(db, settings);
    // Every worker keeps the query prepared: four clients at once, a few times over.
    std::vector<std::unique_ptr<RawClient>> four;
    for (int i = 0; i < 4; ++i) {
        four.push_back(std::make_unique<RawClient>(s->ListeningPort()));
        QVERIFY(four.back()->authenticate(kAttacksKey));
    }
    const DboRequest query = attack_request("MetaSql", {"select A from TST_DDL"});
    for (int round = 0; round < 5; ++round) {
        for (auto &c : four)
            c->write(c->sealed(encode_request(query)));
        for (auto &c : four)
            QCOMPARE(payload_kind(c->nextAnswerFrame()), 'R');
    }
    TdbOClientConnection *c = client(*s);
    for (const char *ddl :
         {"drop table TST_DDL", "alter table TST_DDL add B integer", "create table TST_NEW (A integer)"}) {
        const DboAnswer refused = c->request(attack_request("ExecSql", {QString::fromLatin1(ddl)}));
        QCOMPARE(refused.Status, DBO_STATUS_UPDATE_FAILED);
        QVERIFY2(refused.message().contains(QLatin1String("permission"), Qt::CaseInsensitive)
                     || refused.message().contains(QLatin1String("privilege"), Qt::CaseInsensitive),
                 qPrintable(refused.message()));
    }
    const DboAnswer still = four.front()->ask(query);
    QCOMPARE(still.Status, 200);
    QSqlQuery count(direct);
    QVERIFY(
        count.exec("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in ('TST_DDL', 'TST_NEW')"));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 1);
    QSqlQuery columns(direct);
    QVERIFY(columns.exec("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'TST_DDL'"));
    QVERIFY(columns.next());
    QCOMPARE(columns.value(0).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_server_attacks)

std::unique_ptr<TdbOClientConnection> tst_server_attacks::loggedIn(const Tfrm_server &s, TestDatabase &db,
                                                                   const QString &user)
{
    auto c = std::make_unique<TdbOClientConnection>();
    c->Server = QStringLiteral("127.0.0.1");
    c->Port = QString::number(s.ListeningPort());
    c->ConnectionKey = kAttacksKey;
    c->TimeoutMs = 60000;
    if (!add_test_user(db, user, user, 10) || !log_in_test_client(*c, db, user, user))
        return nullptr;
    return c;
}

// One workstation joins many connections to its clerk's login and keeps each busy with a statement that
// runs for hours. They take no more than that clerk's share of the workers: another clerk's query is
// answered while they still run. (Shared per connection, they took every worker and the other clerk
// waited for as long as they ran.)
void tst_server_attacks::oneClerksManyConnections_anotherClerkServedBeside()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.Workers = 4;
    settings.MaxWorkers = 4; // no thread starts beyond them: what one clerk holds, the other lacks
    auto s = startServer(db, settings);
    std::vector<std::unique_ptr<RawClient>> many;
    for (int i = 0; i < 10; ++i) {
        auto c = std::make_unique<RawClient>(s->ListeningPort());
        QVERIFY(c->authenticate(kAttacksKey)); // joins TESTER's login
        c->write(c->sealed(encode_request(attack_request("MetaSql", {kLongStatement}))));
        many.push_back(std::move(c));
    }
    // they run in the engine, at least as many as the clerk's share (half the workers)
    QTRY_VERIFY_WITH_TIMEOUT(db.workerStatementsOpen(kLongStatement) >= settings.Workers / 2, 60000);

    const auto other = loggedIn(*s, db, QStringLiteral("CLERK1"));
    QVERIFY(other);
    for (int i = 0; i < 3; ++i) {
        const DboAnswer a = other->request(attack_request("MetaSql", {"select count(*) from RV_USR"}));
        QVERIFY2(a.Status == 200, qPrintable(a.message()));
    }
    // served beside them: they still run, and none of the ten has been answered
    QVERIFY(db.workerStatementsOpen(kLongStatement) >= settings.Workers / 2);
    for (auto &c : many)
        QVERIFY(c->connected());
    QVERIFY(s->dbOAppServer1()->workerCount() <= settings.MaxWorkers);
    many.clear(); // their statements are cancelled in the engine
}

// Logins of one workstation at once wait for their password checks on workers of their own: a clerk who
// is logged in is served while they wait, and they are all answered once checks may run. A login whose
// client has gone, or whose server closes, stops waiting. (On the request workers, they held every
// worker while they waited.)
void tst_server_attacks::loginsAtOnce_waitOffTheWorkers_andStopWithTheirClients()
{
    TestDatabase db;
    QVERIFY(add_test_user(db, QStringLiteral("CLERK1"), QStringLiteral("CLERK1"), 10));
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.Workers = 4;
    settings.MaxWorkers = 4;
    auto s = startServer(db, settings);
    PasswordCheckGate &gate = s->dbORequestBroker1().sessions()->checks();
    // Every check's turn is taken, as by long checks of other workstations: the logins wait.
    const auto holdEveryCheck = [&gate] {
        QStringList holders;
        for (int i = 0; i < gate.maxRunning(); ++i) {
            holders << QStringLiteral("10.0.0.%1").arg(i + 1);
            gate.acquire(holders.last());
        }
        return holders;
    };
    const auto release = [&gate](const QStringList &holders) {
        for (const QString &h : holders)
            gate.release(h);
    };
    const DboRequest login = attack_request(kDboLoginFunction, {kDboLoginAction, "CLERK1", "CLERK1"});
    const auto sendLogin = [&] {
        auto c = std::make_unique<RawClient>(s->ListeningPort());
        const QString joined = std::exchange(RawClient::Session, QString()); // a connection of its own
        const bool proven = c->authenticate(kAttacksKey);
        RawClient::Session = joined;
        if (proven)
            c->write(c->sealed(encode_request(login)));
        return proven ? std::move(c) : nullptr;
    };
    const auto logins = [&db] {
        QSqlQuery q(db.connection(QStringLiteral("logins")));
        return q.exec(QStringLiteral("select SUCCESSLOGINCOUNT from RV_USR where USERID = 'CLERK1'"))
                       && q.next()
                   ? q.value(0).toInt()
                   : -1;
    };

    QStringList held = holdEveryCheck();
    constexpr int kLogins = 64;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < kLogins; ++i) {
        clients.push_back(sendLogin());
        QVERIFY(clients.back());
    }
    QTRY_VERIFY_WITH_TIMEOUT(gate.waiting() >= 1, 60000); // logins have come to the gate
    for (int i = 0; i < 3; ++i)
        QCOMPARE(client(*s)->request(kPing).Status, 200);
    // they still wait, no more of them at the gate than one address may check at once, and the rest
    // behind them off the workers
    QVERIFY(gate.waiting() >= 1);
    QVERIFY2(gate.waiting() <= gate.maxPerAddress(), qPrintable(QString::number(gate.waiting())));
    QCOMPARE(logins(), 0);
    release(held);
    for (auto &c : clients) {
        const DboAnswer a = c->readAnswer(120000);
        QVERIFY2(a.Status == DBO_STATUS_OK, qPrintable(QString::number(a.Status) + a.message()));
    }
    QCOMPARE(logins(), kLogins);
    QVERIFY(gate.peakPerAddress() <= gate.maxPerAddress());

    // A login waiting at the gate whose client goes leaves it, and nothing is counted for it.
    held = holdEveryCheck();
    auto gone = sendLogin();
    QVERIFY(gone);
    QTRY_COMPARE_WITH_TIMEOUT(gate.waiting(), 1, 60000);
    gone.reset();
    QTRY_COMPARE_WITH_TIMEOUT(gate.waiting(), 0, 60000);
    release(held);
    QCOMPARE(logins(), kLogins);

    // One waiting there when the server closes: the server's end does not wait for its turn.
    held = holdEveryCheck();
    auto waiting = sendLogin();
    QVERIFY(waiting);
    QTRY_COMPARE_WITH_TIMEOUT(gate.waiting(), 1, 60000);
    s.reset();
    QVERIFY(waiting->waitClosed(10000));
    QCOMPARE(logins(), kLogins);
}

#include "tst_server_attacks.moc"
