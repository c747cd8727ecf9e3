#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/message_language.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/server/fb_marked_statements.h"
#include "dataaccess/server/request_server.h"
#include "dataaccess/server/server_objects.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include "raw_client.h"

#include <QMutex>
#include <QProcess>
#include <QDir>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>

#include <unistd.h>

namespace {

const QByteArray kKey = "request-server-test-key";

DboRequest make_request(const QString &code, const QStringList &sql)
{
    DboRequest r;
    r.FunctionCode = code;
    r.SQL = sql;
    return r;
}

} // namespace

// The request server's workers and its defences, over loopback against a real database.
class tst_request_server : public QObject
{
    Q_OBJECT
private slots:
    void longRequest_doesNotHoldUpAnotherClient();
    void clientGoneMidAnswer_othersServed();
    void connectPause_holdsOnlyItsOwnConnection();
    void tricklingClientWithoutKey_droppedAtHandshakeTimeout();
    void handshakeFrame_cappedAtItsRealSize();
    void unprovenConnections_cappedOldestGivesWay();
    void tamperedOrReplayedFrame_refusedAndNotRun_data();
    void tamperedOrReplayedFrame_refusedAndNotRun();
    void waitOnOwnRowLock_failsAfterTimeoutThenNextServed();
    void answerOverTheCap_refusedWithClearError();
    void largeAnswer_inPartsAndVoidedByALateFailure_data();
    void largeAnswer_inPartsAndVoidedByALateFailure();
    void packetFolder_freshPrivateAndLeftoversRemoved();
    void firstPage_arrivesBeforeTheFetchEnds();
    void packetRemovedWhileFilling_stopsTheFetch();
    void heldRow_unrelatedSavesGoOn_andTheWaitIsNotRunAgain();
    void longWorkBeside_eightWritersOfTheSameRows_data();
    void longWorkBeside_eightWritersOfTheSameRows();
    void slowReaders_doNotStarveAClerk();
    void slowReaders_parkSoonBesideTheWorkers_onePastTheCapRefused();
    void connectionsOfOneAddress_bounded_othersServed();
    void connectionsPastTheAddressCap_refusedAtTheHandshake_notCountedTowardTheWhole();
    void slowReadersOfOneAddress_leaveRoomForAReaderElsewhere();
    void closedConnectionsLists_notCountedAgainstTheNext();
    void unfinishedFrames_bounded_othersServed();
    void packetFilesOfOneAddress_bounded_othersServed();
    void longPacketList_comesWholeInBoundedPieces();
    void throwingWork_answeredAndLogged_theNextServed();

private:
    // before: what is done to the server module before it starts (objects of a test's own registered).
    std::unique_ptr<Tfrm_server> startServer(const TestDatabase &db, const ServerSettings &settings = {},
                                             const std::function<void(Tfrm_server &)> &before = {});
    TdbOClientConnection *client(const Tfrm_server &s);
    int rowCount(TestDatabase &db, const QString &table);

    std::vector<std::unique_ptr<TdbOClientConnection>> m_clients;
    QHash<const Tfrm_server *, QString> m_tokens; // each server's session of TESTER
};

std::unique_ptr<Tfrm_server> tst_request_server::startServer(const TestDatabase &db,
                                                             const ServerSettings &settings,
                                                             const std::function<void(Tfrm_server &)> &before)
{
    auto s = std::make_unique<Tfrm_server>();
    s->DatabaseFile = db.path();
    s->PortText = QStringLiteral("0");
    s->ConnectionKey = kKey;
    s->Settings = settings;
    if (before)
        before(*s);
    s->DataModuleCreate();
    // The clients run for TESTER, as the program's connections run for the user who logged in.
    RawClient::Session = test_session_token(s->ListeningPort(), kKey, const_cast<TestDatabase &>(db));
    m_tokens.insert(s.get(), RawClient::Session);
    return s;
}

TdbOClientConnection *tst_request_server::client(const Tfrm_server &s)
{
    auto c = std::make_unique<TdbOClientConnection>();
    c->Server = QStringLiteral("127.0.0.1");
    c->Port = QString::number(s.ListeningPort());
    c->ConnectionKey = kKey;
    c->SessionToken = m_tokens.value(&s);
    m_clients.push_back(std::move(c));
    return m_clients.back().get();
}

int tst_request_server::rowCount(TestDatabase &db, const QString &table)
{
    static int n = 0;
    QSqlQuery q(db.connection(QStringLiteral("count%1").arg(++n)));
    if (!q.exec(QStringLiteral("select count(*) from ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

void tst_request_server::longRequest_doesNotHoldUpAnotherClient()
{
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    TESTDB_EXEC(direct, "create table TST_LOCK (K integer not null primary key, A integer)");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_LOCK to WOLAN");
    TESTDB_EXEC(direct, "insert into TST_LOCK values (1, 0)");
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.LockTimeoutSec = 60;
    auto s = startServer(db, settings);

    // Another workstation holds the row, so the first client's update waits for it.
    QVERIFY(direct.transaction());
    TESTDB_EXEC(direct, "update TST_LOCK set A = 1 where K = 1");
    std::atomic<bool> longDone{false};
    std::atomic<int> longStatus{0};
    const QString port = QString::number(s->ListeningPort());
    QThread *longClient = QThread::create([&] {
        TdbOClientConnection c;
        c.Server = QStringLiteral("127.0.0.1");
        c.Port = port;
        c.ConnectionKey = kKey;
        c.SessionToken = RawClient::Session;
        longStatus = c.request(make_request("ExecSql", {"update TST_LOCK set A = 2 where K = 1"})).Status;
        longDone = true;
    });
    longClient->start();
    // the update is with a worker, waiting for the lock
    QTRY_VERIFY_WITH_TIMEOUT(db.workerStatementsOpen(QStringLiteral("update TST_LOCK")) == 1, 30000);

    const DboAnswer small = client(*s)->request(make_request("MetaSql", {"select 1 from rdb$database"}));
    QCOMPARE(small.Status, 200);
    QVERIFY(!longDone); // answered while the long request still waits

    QVERIFY(direct.rollback());
    QVERIFY(longClient->wait(20000));
    delete longClient;
    QCOMPARE(longStatus.load(), 200);
}

void tst_request_server::clientGoneMidAnswer_othersServed()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.Workers = 1; // the answer's worker must come free for the others
    settings.ClientTimeoutMs = 2000;
    settings.CheckIntervalMs = 100;
    settings.ReadWindowMs = 1000;
    auto s = startServer(db, settings);
    TdbOClientConnection *good = client(*s);
    good->IdleReconnectMs = 1000;
    const DboRequest ping = make_request("MetaSql", {"select 1 from rdb$database"});
    QCOMPARE(good->request(ping).Status, 200);

    // Far more rows than the server lets wait for a client that does not read.
    const DboRequest huge =
        make_request("MetaSql", {"select a.RDB$FIELD_NAME, b.RDB$FIELD_NAME, c.RDB$RELATION_NAME "
                                 "from RDB$FIELDS a, RDB$FIELDS b, RDB$RELATIONS c"});
    for (int i = 0; i < 3; ++i) {
        RawClient leaver(s->ListeningPort());
        QVERIFY(leaver.authenticate(kKey));
        leaver.write(leaver.sealed(encode_request(huge)));
        if (i > 0) { // gone at once, or after the first part and a pause with nothing read
            QCOMPARE(payload_kind(leaver.nextAnswerFrame()), 'P');
            QTest::qWait(300);
        }
        leaver.close();
    }
    // One that stays but stops reading its answer is dropped once it has taken nothing for its window.
    RawClient stalled(s->ListeningPort());
    QVERIFY(stalled.authenticate(kKey));
    stalled.write(stalled.sealed(encode_request(huge)));
    QCOMPARE(payload_kind(stalled.nextAnswerFrame()), 'P');
    stalled.stopReading();
    QTRY_COMPARE_WITH_TIMEOUT(s->dbOAppServer1()->clientCount(), 0, 60000);
    // Were the only worker still fetching for the dropped client, the ping would wait for hours.
    QCOMPARE(good->request(ping).Status, 200);
    QCOMPARE(client(*s)->request(ping).Status, 200);
}

void tst_request_server::connectPause_holdsOnlyItsOwnConnection()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 3000;
    auto s = startServer(db, settings);
    RawClient proven(s->ListeningPort());
    QVERIFY(proven.authenticate(kKey)); // after its own pause

    RawClient newcomer(s->ListeningPort());
    QVERIFY(newcomer.connected());
    const DboAnswer a = proven.ask(make_request("MetaSql", {"select 1 from rdb$database"}));
    QCOMPARE(a.Status, 200);
    QCOMPARE(newcomer.bytesAvailable(), 0); // still in its pause, while the other was served
    QByteArray nonce;
    QVERIFY(decode_challenge(newcomer.read(6000), &nonce));
}

void tst_request_server::tricklingClientWithoutKey_droppedAtHandshakeTimeout()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.HandshakeTimeoutMs = 600;
    auto s = startServer(db, settings);
    RawClient trickler(s->ListeningPort());
    QByteArray nonce;
    QVERIFY(decode_challenge(trickler.read(), &nonce));
    // A frame that would be a proof, a byte at a time: the bytes must not keep the connection alive.
    const QByteArray frame = dbo_frame(encode_auth(dbo_random_bytes(DBO_NONCE_SIZE), dbo_random_bytes(32)));
    bool closed = false;
    for (int i = 0; i < frame.size() - 1 && !closed; ++i) {
        trickler.write(frame.mid(i, 1));
        closed = trickler.waitClosed(100);
    }
    QVERIFY(closed || trickler.waitClosed(1000));
    QTRY_COMPARE(s->dbOAppServer1()->clientCount(), 0);
}

void tst_request_server::handshakeFrame_cappedAtItsRealSize()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.HandshakeTimeoutMs = 60000;
    auto s = startServer(db, settings);

    // The exact size of a proof still waits for its bytes; one byte more closes the connection at once.
    RawClient exact(s->ListeningPort());
    QByteArray nonce;
    QVERIFY(decode_challenge(exact.read(), &nonce));
    QByteArray head(4, Qt::Uninitialized);
    qToBigEndian<quint32>(DBO_MAX_HANDSHAKE_FRAME, head.data());
    exact.write(head);
    QVERIFY(!exact.waitClosed(300));

    RawClient over(s->ListeningPort());
    QVERIFY(decode_challenge(over.read(), &nonce));
    qToBigEndian<quint32>(DBO_MAX_HANDSHAKE_FRAME + 1, head.data());
    over.write(head);
    QVERIFY(over.waitClosed(3000));

    // The real proof is of that size.
    QCOMPARE(
        quint32(
            encode_auth(dbo_random_bytes(DBO_NONCE_SIZE), dbo_proof(kKey, "client", nonce, nonce)).size()),
        DBO_MAX_HANDSHAKE_FRAME);
}

void tst_request_server::unprovenConnections_cappedOldestGivesWay()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.HandshakeTimeoutMs = 60000;
    settings.MaxUnprovenPerAddress = 3;
    auto s = startServer(db, settings);
    std::vector<std::unique_ptr<RawClient>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(std::make_unique<RawClient>(s->ListeningPort()));
        QByteArray nonce;
        QVERIFY(decode_challenge(waiting.back()->read(), &nonce));
    }
    // A fourth is greeted; the one that has waited longest for its proof goes.
    RawClient fourth(s->ListeningPort());
    QByteArray nonce;
    QVERIFY(decode_challenge(fourth.read(), &nonce));
    QVERIFY(waiting.front()->waitClosed(3000));
    QVERIFY(!waiting.back()->waitClosed(100));
    QTRY_COMPARE(s->dbOAppServer1()->clientCount(), 3);

    // A client with the key gets through, and once proven takes no place of theirs.
    TdbOClientConnection *proven = client(*s);
    QCOMPARE(proven->request(make_request("MetaSql", {"select 1 from rdb$database"})).Status, 200);
    QTRY_COMPARE(s->dbOAppServer1()->clientCount(), 3);
    RawClient next(s->ListeningPort());
    QVERIFY(next.authenticate(kKey));
}

void tst_request_server::tamperedOrReplayedFrame_refusedAndNotRun_data()
{
    QTest::addColumn<bool>("replay");
    QTest::newRow("a byte changed") << false;
    QTest::newRow("a frame sent again") << true;
}

void tst_request_server::tamperedOrReplayedFrame_refusedAndNotRun()
{
    QFETCH(bool, replay);
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    TESTDB_EXEC(direct, "create table TST_SEAL (A integer)");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_SEAL to WOLAN");
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    auto s = startServer(db, settings);
    RawClient relay(s->ListeningPort());
    QVERIFY(relay.authenticate(kKey));
    QByteArray frame =
        relay.sealed(encode_request(make_request("ExecSql", {"insert into TST_SEAL values (1)"})));
    if (replay) {
        relay.write(frame);
        QByteArray answer = relay.read();
        QVERIFY(!answer.isEmpty());
        QVERIFY(answer.indexOf("dbO1") < 0); // the answer went sealed too
    } else {
        frame[frame.size() / 2] = char(frame.at(frame.size() / 2) ^ 0x01);
    }
    relay.write(frame);
    QVERIFY(relay.waitClosed());
    QCOMPARE(rowCount(db, "TST_SEAL"), replay ? 1 : 0);
}

void tst_request_server::waitOnOwnRowLock_failsAfterTimeoutThenNextServed()
{
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    TESTDB_EXEC(direct, "create table TST_OWN (K integer not null primary key, A integer)");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_OWN to WOLAN");
    TESTDB_EXEC(direct, "insert into TST_OWN values (1, 0)");
    TESTDB_EXEC(direct, "create sequence TST_TRIES");
    TESTDB_EXEC(direct, "grant usage on sequence TST_TRIES to WOLAN");
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.Workers = 1; // the one worker must come free again
    settings.LockTimeoutSec = 2;
    auto s = startServer(db, settings);
    TdbOClientConnection *c = client(*s);
    // The third statement's own autonomous transaction waits for the row its second statement holds:
    // it can never get it, and waiting again would not help.
    const DboAnswer a = c->request(make_request(
        "ExecCacheSQL", {"execute block as declare n bigint; begin n = gen_id(TST_TRIES, 1); end",
                         "update TST_OWN set A = 1 where K = 1",
                         "execute block as begin in autonomous transaction do "
                         "update TST_OWN set A = 2 where K = 1; end"}));
    QCOMPARE(a.Status, DBO_STATUS_UPDATE_FAILED);
    // The client's session speaks Chinese (no session language named): so does the server's refusal.
    QCOMPARE(a.message(), lock_wait_message(2, QStringLiteral("C")));
    QVERIFY2(a.message().contains(QStringLiteral("2 秒")), qPrintable(a.message()));
    // Tried where it could not wait, then waited once: a lock time-out is never run again.
    QSqlQuery tries(direct);
    QVERIFY(tries.exec("select gen_id(TST_TRIES, 0) from rdb$database") && tries.next());
    QVERIFY2(tries.value(0).toInt() <= 2, qPrintable(tries.value(0).toString()));
    const DboAnswer next = c->request(make_request("MetaSql", {"select A from TST_OWN"}));
    QCOMPARE(next.Status, 200);
    QCOMPARE(next.Records.at(1), QStringList{"0"}); // the failed request left nothing behind
}

void tst_request_server::answerOverTheCap_refusedWithClearError()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.MaxAnswerBytes = 20000;
    auto s = startServer(db, settings);
    TdbOClientConnection *c = client(*s);
    const DboAnswer big = c->request(make_request("MetaSql", {"select * from RDB$FIELDS"}));
    QCOMPARE(big.Status, DBO_STATUS_QUERY_FAILED);
    QVERIFY2(big.message().contains(QLatin1String("larger than the server's limit")),
             qPrintable(big.message()));
    QCOMPARE(c->request(make_request("MetaSql", {"select 1 from rdb$database"})).Status, 200);
}

namespace {

// rows rows of about 50 bytes each in the wire form: many answer parts.
void make_many_rows(QSqlDatabase &direct, int rows)
{
    TESTDB_EXEC(direct, "create table TST_MANY (N integer not null primary key, T varchar(40))");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_MANY to WOLAN");
    TESTDB_EXEC(direct, QStringLiteral("execute block as declare i integer = 1; begin "
                                       "while (i <= %1) do begin insert into TST_MANY values (:i, "
                                       "'row ' || :i || ' of many rows, 中文'); i = i + 1; end end")
                            .arg(rows));
}

} // namespace

void tst_request_server::largeAnswer_inPartsAndVoidedByALateFailure_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<QString>("failure"); // empty: the whole answer arrives
    QTest::newRow("whole") << "select N, T from TST_MANY" << qint64(0) << QString();
    // The engine fails at row 15,000, after several parts have left.
    QTest::newRow("query error after parts")
        << "select N, T, 1 / (N - 15000) from TST_MANY" << qint64(0) << "divi";
    QTest::newRow("over the cap after parts")
        << "select N, T from TST_MANY" << qint64(600 * 1024) << "larger than the server's limit";
}

void tst_request_server::largeAnswer_inPartsAndVoidedByALateFailure()
{
    QFETCH(QString, sql);
    QFETCH(qint64, cap);
    QFETCH(QString, failure);
    constexpr int kRows = 30000;
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    make_many_rows(direct, kRows);
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    if (cap > 0)
        settings.MaxAnswerBytes = cap;
    auto s = startServer(db, settings);
    const DboRequest query = make_request("MetaSql", {sql});

    // On the wire: parts of a bounded size, then the closing frame.
    RawClient raw(s->ListeningPort());
    QVERIFY(raw.authenticate(kKey));
    raw.write(raw.sealed(encode_request(query)));
    int parts = 0;
    QByteArray payload;
    for (;;) {
        payload = raw.nextAnswerFrame();
        QVERIFY(!payload.isEmpty());
        if (payload_kind(payload) != 'P')
            break;
        ++parts;
        QVERIFY(payload.size() < 2 * DBO_ANSWER_PART_BYTES);
    }
    QVERIFY2(parts >= 3, qPrintable(QString::number(parts)));
    QCOMPARE(payload_kind(payload), 'R');

    // Through the client: the whole answer in order, or the failure alone, and the connection goes on.
    TdbOClientConnection *c = client(*s);
    const DboAnswer a = c->request(query);
    if (failure.isEmpty()) {
        QCOMPARE(a.Status, 200);
        QCOMPARE(a.Records.size(), 1 + kRows);
        for (int i = 1; i <= kRows; ++i)
            QCOMPARE(a.Records.at(i).first(), QString::number(i));
        QCOMPARE(a.Records.last().at(1), QStringLiteral("row 30000 of many rows, 中文"));
    } else {
        QCOMPARE(a.Status, DBO_STATUS_QUERY_FAILED);
        QCOMPARE(a.Records.size(), 1);
        QVERIFY2(a.message().contains(failure, Qt::CaseInsensitive), qPrintable(a.message()));
    }
    const DboAnswer next = c->request(make_request("MetaSql", {"select count(*) from TST_MANY"}));
    QCOMPARE(next.Status, 200);
    QCOMPARE(next.Records.at(1), QStringList{QString::number(kRows)});
}

void tst_request_server::packetFolder_freshPrivateAndLeftoversRemoved()
{
    QTemporaryDir base;
    const QString prefix = QStringLiteral("dbOTempData-%1-").arg(::getuid());
    // A program of this user that has ended, and one that still runs (this one).
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    QDir dir(base.path());
    const QString leftover = prefix + QString::number(deadPid) + QStringLiteral("-aa");
    QVERIFY(dir.mkpath(leftover + QStringLiteral("/sub")));
    QFile old(dir.filePath(leftover + QStringLiteral("/sub/_dbOold.dbt")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    const QString running =
        prefix + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-bb");
    QVERIFY(dir.mkpath(running));
    // A link of that name made by someone else: neither followed nor removed.
    QVERIFY(dir.mkpath(QStringLiteral("victim")));
    QFile victimFile(dir.filePath(QStringLiteral("victim/keep.txt")));
    QVERIFY(victimFile.open(QIODevice::WriteOnly));
    victimFile.close();
    const QString link = prefix + QString::number(deadPid) + QStringLiteral("-cc");
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("victim")), dir.filePath(link)));

    TestDatabase db;
    auto s = std::make_unique<Tfrm_server>();
    s->DatabaseFile = db.path();
    s->PortText = QStringLiteral("0");
    s->ConnectionKey = kKey;
    s->PacketBase = base.path();
    s->Settings.ConnectPauseMs = 0;
    s->DataModuleCreate();
    m_tokens.insert(s.get(), test_session_token(s->ListeningPort(), kKey, db));

    QVERIFY(!QFileInfo::exists(dir.filePath(leftover)));
    QVERIFY(QFileInfo(dir.filePath(running)).isDir());
    QVERIFY(QFileInfo(dir.filePath(link)).isSymLink());
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("victim/keep.txt"))));

    const QFileInfo folder(s->PacketFolder());
    QVERIFY(folder.isDir());
    QVERIFY(!folder.isSymLink());
    QCOMPARE(folder.absolutePath(), QFileInfo(base.path()).absoluteFilePath());
    QVERIFY(folder.fileName().startsWith(prefix + QString::number(QCoreApplication::applicationPid())));
    QCOMPARE(int(folder.permissions() & 0x7077), 0x7000);

    // A packet file is its owner's alone.
    DboRequest r = make_request("MetaSql", {"select RDB$RELATION_NAME from RDB$RELATIONS"});
    r.PacketSize = 2;
    const DboAnswer a = client(*s)->request(r);
    QCOMPARE(a.Status, 200);
    QCOMPARE(a.Records.last().first(), DBO_PACKET_MARKER);
    const QFileInfo packet(QDir(folder.filePath()).filePath(a.Records.last().at(1)));
    QVERIFY(packet.isFile());
    QCOMPARE(int(packet.permissions() & 0x7077), 0x6000);

    m_clients.clear();
    s.reset();
    QVERIFY(!QFileInfo::exists(folder.filePath()));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("victim/keep.txt"))));
}

void tst_request_server::heldRow_unrelatedSavesGoOn_andTheWaitIsNotRunAgain()
{
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    TESTDB_EXEC(direct, "create table TST_HELD (K integer not null primary key, A integer)");
    TESTDB_EXEC(direct, "insert into TST_HELD values (1, 0)");
    TESTDB_EXEC(direct, "create table TST_FREE (K integer not null primary key, A integer)");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_HELD to WOLAN");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_FREE to WOLAN");
    TESTDB_EXEC(direct, "execute block as declare i integer = 1; begin "
                        "while (i <= 5) do begin insert into TST_FREE values (:i, 0); i = i + 1; end end");
    TESTDB_EXEC(direct, "create sequence TST_TRIES");
    TESTDB_EXEC(direct, "grant usage on sequence TST_TRIES to WOLAN");
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    // The unrelated saves must be stored while the held one still waits: on a busy machine five saves
    // can take seconds, so the wait is long.
    settings.LockTimeoutSec = 20;
    auto s = startServer(db, settings);

    // Another workstation holds a row; one clerk's save needs it.
    QVERIFY(direct.transaction());
    TESTDB_EXEC(direct, "update TST_HELD set A = 1 where K = 1");
    std::atomic<bool> heldDone{false};
    DboAnswer held;
    const QString port = QString::number(s->ListeningPort());
    QThread *waiting = QThread::create([&] {
        TdbOClientConnection c;
        c.Server = QStringLiteral("127.0.0.1");
        c.Port = port;
        c.ConnectionKey = kKey;
        c.SessionToken = RawClient::Session;
        const MessageLanguage english(QStringLiteral("E")); // a screen that speaks English
        held = c.request(make_request(
            "ExecCacheSQL", {"execute block as declare n bigint; begin n = gen_id(TST_TRIES, 1); end",
                             "update TST_HELD set A = 2 where K = 1"}));
        heldDone = true;
    });
    waiting->start();
    QSqlQuery tries(direct);
    auto triesSoFar = [&] {
        return tries.exec("select gen_id(TST_TRIES, 0) from rdb$database") && tries.next()
                   ? tries.value(0).toInt()
                   : -1;
    };
    QTRY_VERIFY(triesSoFar() >= 1);

    // An unrelated clerk's saves are all stored while that save still waits for the row.
    TdbOClientConnection *other = client(*s);
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(
            other
                ->request(make_request("ExecCacheSQL",
                                       {QStringLiteral("update TST_FREE set A = A + 1 where K = %1").arg(k)}))
                .Status,
            200);
    QVERIFY(!heldDone);

    QVERIFY(waiting->wait(120000));
    delete waiting;
    QCOMPARE(held.Status, DBO_STATUS_UPDATE_FAILED);
    QCOMPARE(held.message(), lock_wait_message(20));
    QVERIFY2(triesSoFar() <= 2, qPrintable(QString::number(triesSoFar())));
    QVERIFY(direct.rollback());
    QCOMPARE(rowCount(db, "TST_FREE where A = 1"), 5);
    QCOMPARE(rowCount(db, "TST_HELD where A = 0"), 1);
}

void tst_request_server::longWorkBeside_eightWritersOfTheSameRows_data()
{
    QTest::addColumn<QString>("code"); // what the connection beside the writers sends, again and again
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<bool>("besideStored"); // else every run beside is refused for holding up the writers
    // Runs some seconds whatever the machine's speed.
    const auto loop = [](const QString &first, int ms) {
        return QStringLiteral(
                   "execute block as declare t timestamp; begin %1; t = cast('NOW' as timestamp); "
                   "while (datediff(millisecond from t to cast('NOW' as timestamp)) < %2) do begin end end")
            .arg(first)
            .arg(ms);
    };
    // Holding a row none of the writers needs: the saves waited seconds for the lane it held.
    const QString cold = loop(QStringLiteral("update TST_COLD set A = A + 1 where K = 1"), 2000);
    QTest::newRow("a long statement") << "ExecSql" << QStringList{cold} << true;
    QTest::newRow("a long save") << "ExecCacheSQL"
                                 << QStringList{"update TST_COLD set A = A + 0 where K = 1", cold} << true;
    // Holding a row every writer needs: it is stopped soon, and no writer waits the lock time-out or fails.
    QTest::newRow("a long statement on the writers' rows")
        << "ExecSql"
        << QStringList{loop(QStringLiteral("update TST_HOT set QTY = QTY + 0 where K = 1"), 6000)} << false;
    // A clerk's large document on the very rows the writers save: they wait for it, but it is stored.
    QStringList large{"update TST_COLD set A = A + 1 where K = 1" + DBO_KEYED_ROW_MARK};
    for (int i = 1; i < 2000; ++i)
        large << QStringLiteral("update TST_HOT set QTY = QTY + 0 where K = %1").arg(1 + i % 4)
                     + DBO_KEYED_ROW_MARK;
    QTest::newRow("a save of 2,000 lines") << "ExecCacheSQL" << large << true;
}

// Eight clerks save the same rows (the on-hand of four items) while another connection runs long work
// again and again: every save is stored; how long they wait beside it is bench_receipts' long_statement line.
// The writers send what a document's save sends: new rows of values, and rows updated by their keys.
void tst_request_server::longWorkBeside_eightWritersOfTheSameRows()
{
    QFETCH(QString, code);
    QFETCH(QStringList, sql);
    QFETCH(bool, besideStored);
    constexpr int kWriters = 8;
    constexpr int kSaves = 25;
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    TESTDB_EXEC(direct, "create table TST_HOT (K integer not null primary key, QTY integer)");
    TESTDB_EXEC(direct,
                "create table TST_SAVED (W integer not null, R integer not null, primary key (W, R))");
    TESTDB_EXEC(direct, "create table TST_COLD (K integer not null primary key, A integer)");
    TESTDB_EXEC(direct, "insert into TST_COLD values (1, 0)");
    TESTDB_EXEC(direct, "execute block as declare i integer = 1; begin "
                        "while (i <= 4) do begin insert into TST_HOT values (:i, 0); i = i + 1; end end");
    for (const char *table : {"TST_HOT", "TST_SAVED", "TST_COLD"})
        TESTDB_EXEC(direct, QStringLiteral("grant select, insert, update on %1 to WOLAN").arg(table));
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    auto s = startServer(db, settings);
    const QString port = QString::number(s->ListeningPort());
    auto connect = [&port](TdbOClientConnection &c) {
        c.Server = QStringLiteral("127.0.0.1");
        c.Port = port;
        c.ConnectionKey = kKey;
        c.SessionToken = RawClient::Session;
        c.TimeoutMs = 120000;
    };

    std::atomic<bool> writersDone{false};
    std::atomic<int> longStored{0}, longStarted{0};
    QMutex mutex;
    QStringList failures, besideRefusals;
    QThread *beside = QThread::create([&] {
        TdbOClientConnection c;
        connect(c);
        while (!writersDone) {
            ++longStarted;
            const DboAnswer a = c.request(make_request(code, sql));
            QMutexLocker lock(&mutex);
            if (a.Status == 200)
                ++longStored;
            else if (besideStored)
                failures << QStringLiteral("beside: ") + a.message();
            else
                besideRefusals << a.message();
        }
    });
    beside->start();
    // Its work has reached the database: a run holds the first row it writes (in the lane, or beside
    // it), or one has ended already.
    const auto besideUnderWay = [&] {
        {
            QMutexLocker lock(&mutex);
            if (longStored > 0 || !besideRefusals.isEmpty() || !failures.isEmpty())
                return true;
        }
        return db.workerTransactionsWriting(QStringLiteral("TST_COLD"))
                   + db.workerTransactionsWriting(QStringLiteral("TST_HOT"))
               > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(besideUnderWay(), 120000);

    std::vector<QThread *> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(QThread::create([&, w] {
            TdbOClientConnection c;
            connect(c);
            for (int r = 0; r < kSaves; ++r) {
                QStringList save{QStringLiteral("insert into TST_SAVED values (%1, %2)").arg(w).arg(r)};
                for (int k = 1; k <= 4; ++k)
                    save << QStringLiteral("update TST_HOT set QTY = QTY + 1 where K = %1").arg(k)
                                + DBO_KEYED_ROW_MARK;
                const DboAnswer a = c.request(make_request("ExecCacheSQL", save));
                if (a.Status != 200) {
                    QMutexLocker lock(&mutex);
                    failures << QStringLiteral("writer %1: %2").arg(w).arg(a.message());
                }
            }
        }));
        writers.back()->start();
    }
    for (QThread *t : writers) {
        QVERIFY(t->wait(120000));
        delete t;
    }
    writersDone = true;
    QVERIFY(beside->wait(120000));
    delete beside;

    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QCOMPARE(rowCount(db, "TST_SAVED"), kWriters * kSaves);
    QCOMPARE(rowCount(db, QStringLiteral("TST_HOT where QTY = %1").arg(kWriters * kSaves)), 4);
    if (besideStored) {
        // The long work was stored too, each run once.
        QVERIFY(longStored >= 1);
        QCOMPARE(longStored.load(), longStarted.load());
        QCOMPARE(rowCount(db, QStringLiteral("TST_COLD where A = %1").arg(longStored.load())), 1);
    } else {
        // (A run that began as the writers ended may be stored.)
        QVERIFY(!besideRefusals.isEmpty());
        // Stopped for holding up the writers, or losing the rows to them again and again: told in the
        // session's language either way.
        for (const QString &why : std::as_const(besideRefusals))
            QVERIFY2(why.contains(QStringLiteral("其他工作站")), qPrintable(why));
    }
}

void tst_request_server::slowReaders_doNotStarveAClerk()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.Workers = 2;
    settings.MaxWorkers = 4;
    settings.MaxParkedWorkers = 6;
    settings.SlowRequestMs = 100;
    settings.ReadWindowMs = 120000; // the readers are not dropped meanwhile
    auto s = startServer(db, settings);
    const DboRequest large = make_request(
        "MetaSql",
        {"select first 150000 a.RDB$FIELD_NAME, b.RDB$FIELD_NAME from RDB$FIELDS a, RDB$FIELDS b"});

    // More readers than the workers the server may have, none of them taking its answer.
    std::vector<std::unique_ptr<RawClient>> readers;
    for (int i = 0; i < 10; ++i) {
        auto r = std::make_unique<RawClient>(s->ListeningPort());
        QVERIFY(r->authenticate(kKey));
        r->stopReading();
        r->write(r->sealed(encode_request(large)));
        readers.push_back(std::move(r));
    }
    // their answers fill what the network holds: as many workers as may wait for their readers hold
    // their statements open
    QTRY_VERIFY_WITH_TIMEOUT(
        db.workerStatementsOpen(QStringLiteral("first 150000")) >= settings.MaxParkedWorkers, 60000);

    // A connected clerk and fresh clients are answered all the same, long before the readers would be
    // dropped for reading too slowly.
    TdbOClientConnection *clerk = client(*s);
    clerk->TimeoutMs = 15000;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(clerk->request(make_request("MetaSql", {"select count(*) from RDB$FIELDS"})).Status, 200);
        TdbOClientConnection *fresh = client(*s);
        fresh->TimeoutMs = 15000;
        QCOMPARE(fresh->request(make_request("MetaSql", {"select 1 from rdb$database"})).Status, 200);
    }
    QVERIFY(s->dbOAppServer1()->workerCount() <= settings.MaxWorkers + settings.MaxParkedWorkers);

    readers.clear();
}

namespace {

// The server's warnings while it lives: some refusals are told only there and in the refused answer.
class WarningLog
{
public:
    WarningLog()
    {
        s_log = this;
        m_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog()
    {
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    bool contains(const QString &text) const
    {
        QMutexLocker lock(&m_mutex);
        return std::any_of(m_lines.cbegin(), m_lines.cend(),
                           [&](const QString &l) { return l.contains(text); });
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && s_log) {
            QMutexLocker lock(&s_log->m_mutex);
            s_log->m_lines.append(message);
        }
        if (s_log && s_log->m_previous)
            s_log->m_previous(type, context, message);
    }
    static inline WarningLog *s_log = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace

// A worker runs ahead of a client that takes nothing by a small window only, then waits for it beside
// the workers, which stay ready for the others; a reader that would make one more wait than the server
// lets is refused with a clear answer, and the one that waits gets its whole answer once it reads.
void tst_request_server::slowReaders_parkSoonBesideTheWorkers_onePastTheCapRefused()
{
    constexpr int kRows = 160000; // about 8 MB on the wire: far more than the window
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    make_many_rows(direct, kRows);
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.Workers = 1;
    settings.MaxWorkers = 1;
    settings.MaxParkedWorkers = 1;
    settings.SlowRequestMs = 100;
    settings.ReadWindowMs = 120000; // nobody is dropped for reading slowly meanwhile
    WarningLog warnings;
    auto s = startServer(db, settings);
    const DboRequest large = make_request("MetaSql", {"select N, T from TST_MANY order by N"});

    // The first reader's worker waits for it, and another takes its place: the one worker the server may
    // run is ready again.
    RawClient parked(s->ListeningPort());
    QVERIFY(parked.authenticate(kKey));
    parked.stopReading();
    parked.write(parked.sealed(encode_request(large)));
    QTRY_COMPARE_WITH_TIMEOUT(s->dbOAppServer1()->workerCount(), 2, 20000);

    // The second would be one waiting worker more than the server lets wait: its answer is refused.
    RawClient refused(s->ListeningPort());
    QVERIFY(refused.authenticate(kKey));
    refused.stopReading();
    refused.write(refused.sealed(encode_request(large)));
    QTRY_VERIFY_WITH_TIMEOUT(warnings.contains(QStringLiteral("its answer refused")), 20000);

    // A clerk is answered meanwhile; the parked worker is beside the one the server may run, not in its
    // place.
    TdbOClientConnection *clerk = client(*s);
    clerk->TimeoutMs = 15000;
    QCOMPARE(clerk->request(make_request("MetaSql", {"select count(*) from TST_MANY"})).Status, 200);
    QCOMPARE(s->dbOAppServer1()->workerCount(), settings.MaxWorkers + settings.MaxParkedWorkers);

    refused.resumeReading();
    const DboAnswer no = refused.readAnswer(20000);
    QCOMPARE(no.Status, DBO_STATUS_QUERY_FAILED);
    QVERIFY2(no.message().contains(QLatin1String("read it too slowly")), qPrintable(no.message()));

    parked.resumeReading();
    const DboAnswer whole = parked.readAnswer(20000);
    QCOMPARE(whole.Status, 200);
    QCOMPARE(whole.Records.size(), 1 + kRows);
    QCOMPARE(whole.Records.last().first(), QString::number(kRows));
}

void tst_request_server::connectionsOfOneAddress_bounded_othersServed()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.MaxConnectionsPerAddress = 2;
    auto s = startServer(db, settings);
    // Logged out, so that the refusal comes with the first request: a read the login form makes.
    RawClient::Session.clear();
    const DboRequest ping = make_request("MetaSql", {"select VersionNo from setup"});

    std::vector<std::unique_ptr<RawClient>> here;
    for (int i = 0; i < 3; ++i) {
        here.push_back(std::make_unique<RawClient>(s->ListeningPort()));
        QVERIFY(here.back()->authenticate(kKey));
    }
    QCOMPARE(here.at(0)->ask(ping).Status, 200);
    QCOMPARE(here.at(1)->ask(ping).Status, 200);
    const DboAnswer refused = here.at(2)->ask(ping);
    QCOMPARE(refused.Status, DBO_STATUS_QUERY_FAILED);
    QVERIFY2(refused.message().contains(QLatin1String("connections from this workstation")),
             qPrintable(refused.message()));
    QVERIFY(here.at(2)->waitClosed());

    // Another workstation is served, and so are the two that kept within the bound.
    RawClient elsewhere(s->ListeningPort(), QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(elsewhere.authenticate(kKey));
    QCOMPARE(elsewhere.ask(ping).Status, 200);
    QCOMPARE(here.at(0)->ask(ping).Status, 200);
    QCOMPARE(here.at(1)->ask(ping).Status, 200);

    // The total comes from the settings and the file handles, with handles kept for the database.
    QVERIFY(s->dbOAppServer1()->connectionLimit() >= 1);
    QVERIFY(s->dbOAppServer1()->connectionLimit() <= settings.MaxConnections);
}

// Past its address's cap a keyed connection is refused at the handshake: it takes no place of the whole,
// so another workstation still connects; its first request learns why, in its session's language, and
// one that asks nothing is closed soon.
void tst_request_server::connectionsPastTheAddressCap_refusedAtTheHandshake_notCountedTowardTheWhole()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.MaxConnectionsPerAddress = 2;
    settings.MaxConnections = 4;
    auto s = startServer(db, settings);
    QCOMPARE(s->dbOAppServer1()->connectionLimit(), 4);
    // Logged out, so that the refusal comes with the first request: a read the login form makes.
    RawClient::Session.clear();
    const DboRequest ping = make_request("MetaSql", {"select VersionNo from setup"});

    std::vector<std::unique_ptr<RawClient>> here, past;
    for (int i = 0; i < 2; ++i) {
        here.push_back(std::make_unique<RawClient>(s->ListeningPort()));
        QVERIFY(here.back()->authenticate(kKey));
        QCOMPARE(here.back()->ask(ping).Status, 200);
    }
    for (int i = 0; i < 4; ++i) {
        past.push_back(std::make_unique<RawClient>(s->ListeningPort()));
        QVERIFY(past.back()->authenticate(kKey));
    }
    // Two of the whole's four places are taken, whatever the four past the cap do.
    RawClient elsewhere(s->ListeningPort(), QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(elsewhere.authenticate(kKey));
    QCOMPARE(elsewhere.ask(ping).Status, 200);

    const DboAnswer refused = past.at(0)->ask(ping);
    QCOMPARE(refused.Status, DBO_STATUS_QUERY_FAILED);
    QVERIFY2(refused.message().contains(QLatin1String("connections from this workstation")),
             qPrintable(refused.message()));
    QVERIFY(past.at(0)->waitClosed());
    // The program's client speaks its session's language (Chinese here).
    TdbOClientConnection *clerk = client(*s);
    const DboAnswer toClerk = clerk->request(ping);
    QCOMPARE(toClerk.Status, DBO_STATUS_QUERY_FAILED);
    QVERIFY2(toClerk.message().contains(QStringLiteral("2 个连接")), qPrintable(toClerk.message()));
    // Those that ask nothing are not kept until they are idle for minutes.
    for (int i = 1; i < 4; ++i)
        QVERIFY(past.at(i)->waitClosed(5000));
    QTRY_COMPARE(s->dbOAppServer1()->clientCount(), 3);
    for (auto &c : here)
        QCOMPARE(c->ask(ping).Status, 200);
}

// Readers of one address that take nothing wait for no more than their address's share of the slow
// readers' places; a reader elsewhere on a slow line (about a megabyte a second) gets its answer whole,
// and so does one of the same address that keeps up.
void tst_request_server::slowReadersOfOneAddress_leaveRoomForAReaderElsewhere()
{
    constexpr int kRows = 80000; // about 4 MB on the wire
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    make_many_rows(direct, kRows);
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.Workers = 2;
    settings.MaxWorkers = 4;
    settings.MaxParkedWorkers = 4;
    settings.MaxParkedWorkersPerAddress = 2;
    settings.SlowRequestMs = 100;
    settings.ReadWindowMs = 120000; // nobody is dropped for reading slowly meanwhile
    // A reader that keeps up is slow only when the machine stalls it this long; the stalled readers are
    // slow whatever the bound, so a busy machine cannot make the one that keeps up look like them.
    settings.SlowReaderMs = 3000;
    auto s = startServer(db, settings);
    const DboRequest large = make_request("MetaSql", {"select N, T from TST_MANY order by N"});

    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int i = 0; i < 4; ++i) {
        auto r = std::make_unique<RawClient>(s->ListeningPort());
        QVERIFY(r->authenticate(kKey));
        r->stopReading();
        r->write(r->sealed(encode_request(large)));
        stalled.push_back(std::move(r));
    }
    // Two of them wait beside the workers, the two past their address's share are refused.
    QTRY_COMPARE_WITH_TIMEOUT(s->dbOAppServer1()->workerCount(), settings.Workers + 2, 120000);

    RawClient elsewhere(s->ListeningPort(), QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(elsewhere.authenticate(kKey));
    elsewhere.throttle(64 * 1024, 50);
    const DboAnswer whole = elsewhere.ask(large, 180000);
    QCOMPARE(whole.Status, 200);
    QCOMPARE(whole.Records.size(), 1 + kRows);
    // A reader that keeps up is no slow reader, even from the address whose share is taken.
    RawClient keepsUp(s->ListeningPort());
    QVERIFY(keepsUp.authenticate(kKey));
    keepsUp.throttle(128 * 1024, 50);
    const DboAnswer again = keepsUp.ask(large, 180000);
    QVERIFY2(again.Status == 200, qPrintable(again.message()));
    QCOMPARE(again.Records.size(), 1 + kRows);

    int refused = 0, served = 0;
    for (auto &r : stalled) {
        r->resumeReading();
        const DboAnswer a = r->readAnswer(180000);
        if (a.Status == 200) {
            QCOMPARE(a.Records.size(), 1 + kRows);
            ++served;
            continue;
        }
        QCOMPARE(a.Status, DBO_STATUS_QUERY_FAILED);
        QVERIFY2(a.message().contains(QLatin1String("other answers of this workstation")),
                 qPrintable(a.message()));
        ++refused;
    }
    QCOMPARE(served, 2);
    QCOMPARE(refused, 2);
}

// A finished list of a connection that has closed is kept for its client a while, but a new connection
// of that address that needs the room has it: the kept file goes first.
void tst_request_server::closedConnectionsLists_notCountedAgainstTheNext()
{
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    make_many_rows(direct, 20000);
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.MaxClientPacketBytes = 400 * 1024;
    settings.MaxPacketBytes = 4 * 1024 * 1024;
    auto s = startServer(db, settings);
    const QDir folder(s->PacketFolder());
    // About 250 KB of packet file: one fits the address's bound, two do not.
    auto fetch = [](RawClient &c, QString *file) {
        DboRequest first = make_request("MetaSql", {"select first 5000 N, T from TST_MANY order by N"});
        first.PacketSize = 10;
        const DboAnswer page = c.ask(first);
        if (page.Status != 200)
            return page;
        DboRequest rest = make_request("NextPacket", {});
        rest.PacketSize = 1000000;
        rest.PacketFile = *file = page.Records.last().at(1);
        return c.ask(rest);
    };
    QString kept;
    {
        RawClient first(s->ListeningPort());
        QVERIFY(first.authenticate(kKey));
        const DboAnswer all = fetch(first, &kept);
        QCOMPARE(all.Status, 200);
        QCOMPARE(all.Records.size(), 5000 - 10);
    }
    QTRY_COMPARE(s->dbOAppServer1()->clientCount(), 0);
    QVERIFY(folder.exists(kept)); // kept for the client that may come back for it

    RawClient next(s->ListeningPort());
    QVERIFY(next.authenticate(kKey));
    QString file;
    const DboAnswer all = fetch(next, &file);
    QVERIFY2(all.Status == 200, qPrintable(all.message()));
    QCOMPARE(all.Records.size(), 5000 - 10);
    QVERIFY(!folder.exists(kept));
    QVERIFY(folder.exists(file));
}

void tst_request_server::unfinishedFrames_bounded_othersServed()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.MaxPendingBytesPerAddress = 2 * 1024 * 1024;
    settings.MaxPendingBytes = 3 * 1024 * 1024;
    auto s = startServer(db, settings);
    const DboRequest ping = make_request("MetaSql", {"select 1 from rdb$database"});

    // A frame announced at 8 MB of which 2.5 MB come, and then nothing.
    RawClient hoarder(s->ListeningPort());
    QVERIFY(hoarder.authenticate(kKey));
    QByteArray head(4, 0);
    qToBigEndian<quint32>(8 * 1024 * 1024, head.data());
    hoarder.write(head);
    for (int i = 0; i < 10; ++i)
        hoarder.write(QByteArray(256 * 1024, 'x'));
    DboAnswer a;
    QVERIFY(decode_answer(hoarder.nextAnswerFrame(), &a));
    QCOMPARE(a.Status, DBO_STATUS_QUERY_FAILED);
    QVERIFY2(a.message().contains(QLatin1String("unfinished requests")), qPrintable(a.message()));
    QVERIFY(hoarder.waitClosed());

    // A workstation elsewhere half-way through a frame of its own keeps within its bound...
    RawClient slowSender(s->ListeningPort(), QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(slowSender.authenticate(kKey));
    const QByteArray whole = slowSender.sealed(encode_request(make_request(
        "MetaSql", {QStringLiteral("select 1 from rdb$database /* %1 */").arg(QString(1000 * 1000, 'y'))})));
    slowSender.write(whole.left(whole.size() / 2));
    // ...and this address, its hoarder gone, is served again.
    RawClient next(s->ListeningPort());
    QVERIFY(next.authenticate(kKey));
    QCOMPARE(next.ask(ping).Status, 200);
    slowSender.write(whole.mid(whole.size() / 2));
    DboAnswer answer;
    QVERIFY(decode_answer(slowSender.nextAnswerFrame(), &answer));
    QCOMPARE(answer.Status, 200);
}

void tst_request_server::packetFilesOfOneAddress_bounded_othersServed()
{
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    make_many_rows(direct, 20000);
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.MaxClientPacketBytes = 400 * 1024;
    settings.MaxPacketBytes = 4 * 1024 * 1024;
    auto s = startServer(db, settings);
    auto fetch = [](RawClient &c, const QString &sql) {
        DboRequest first = make_request("MetaSql", {sql});
        first.PacketSize = 10;
        DboAnswer page = c.ask(first);
        if (page.Status != 200)
            return page;
        DboRequest rest = make_request("NextPacket", {});
        rest.PacketSize = 1000000;
        rest.PacketFile = page.Records.last().at(1);
        return c.ask(rest);
    };

    // One workstation's list runs into its bound: that list is refused with the reason.
    RawClient here(s->ListeningPort());
    QVERIFY(here.authenticate(kKey));
    const DboAnswer refused = fetch(here, QStringLiteral("select N, T from TST_MANY order by N"));
    QCOMPARE(refused.Status, DBO_STATUS_QUERY_FAILED);
    QVERIFY2(refused.message().contains(QLatin1String("lists of this workstation")),
             qPrintable(refused.message()));

    // Another workstation's list comes whole.
    RawClient elsewhere(s->ListeningPort(), QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(elsewhere.authenticate(kKey));
    const DboAnswer rest =
        fetch(elsewhere, QStringLiteral("select first 5000 N, T from TST_MANY order by N"));
    QCOMPARE(rest.Status, 200);
    QCOMPARE(rest.Records.size(), 5000 - 10);
}

void tst_request_server::longPacketList_comesWholeInBoundedPieces()
{
    constexpr int kRows = 200000;
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    make_many_rows(direct, kRows);
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.MaxPieceBytes = 256 * 1024;
    auto s = startServer(db, settings);
    RawClient c(s->ListeningPort());
    QVERIFY(c.authenticate(kKey));

    QElapsedTimer t;
    t.start();
    DboRequest first = make_request("MetaSql", {"select N, T from TST_MANY order by N"});
    first.PacketSize = 100;
    const DboAnswer page = c.ask(first);
    QCOMPARE(page.Status, 200);
    QList<QStringList> rows = page.Records.mid(1);
    // A piece of "all the rest" (packet size 0) holds no more than the bound; the next one goes on.
    for (;;) {
        QVERIFY(!rows.isEmpty());
        const QStringList marker = rows.last();
        if (marker.first() != DBO_PACKET_MARKER)
            break;
        rows.removeLast();
        DboRequest next = make_request("NextPacket", {});
        next.PacketSize = 0;
        next.PacketFile = marker.at(1);
        c.write(c.sealed(encode_request(next)));
        const QByteArray payload = c.nextAnswerFrame(60000);
        QVERIFY(payload.size() < settings.MaxPieceBytes + 4096);
        DboAnswer piece;
        QVERIFY(decode_answer(payload, &piece));
        QCOMPARE(piece.Status, 200);
        QVERIFY(!piece.Records.isEmpty());
        rows += piece.Records;
        QVERIFY2(t.elapsed() < 180000, "the list never ended");
    }
    QCOMPARE(rows.size(), kRows);
    for (int i = 0; i < kRows; i += 997)
        QCOMPARE(rows.at(i).first(), QString::number(i + 1));
    QCOMPARE(rows.last().first(), QString::number(kRows));
}

QTEST_GUILESS_MAIN(tst_request_server)

namespace {

DboRequest packet_request(const QString &code, const QStringList &sql, int size,
                          const QString &file = QString())
{
    DboRequest r = make_request(code, sql);
    r.PacketSize = size;
    r.PacketFile = file;
    return r;
}

// 100 rows, and another workstation's lock on one of them: a query that locks every row it reads
// stops there until the lock goes.
void make_locked_rows(TestDatabase &db, QSqlDatabase &direct)
{
    direct = db.connection();
    TESTDB_EXEC(direct, "create table TST_PAGE (N integer not null primary key)");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_PAGE to WOLAN");
    TESTDB_EXEC(direct, "execute block as declare i integer = 1; begin "
                        "while (i <= 100) do begin insert into TST_PAGE values (:i); i = i + 1; end end");
    QVERIFY(direct.transaction());
    TESTDB_EXEC(direct, "update TST_PAGE set N = N where N = 50");
}

const QString kLockingQuery = QStringLiteral("select N from TST_PAGE with lock");

} // namespace

void tst_request_server::firstPage_arrivesBeforeTheFetchEnds()
{
    TestDatabase db;
    QSqlDatabase direct;
    make_locked_rows(db, direct);
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.LockTimeoutSec = 120;
    auto s = startServer(db, settings);
    TdbOClientConnection *c = client(*s);
    c->TimeoutMs = 30000;

    // The fetch cannot pass row 50 while the lock is held, yet the first page and the rows before the
    // lock arrive.
    const DboAnswer page = c->request(packet_request("MetaSql", {kLockingQuery}, 10));
    QCOMPARE(page.Status, 200);
    QCOMPARE(page.Records.size(), 1 + 10 + 1);
    QCOMPARE(page.Records.first(), QStringList{"N;ftinteger;0"});
    const QStringList marker = page.Records.last();
    QCOMPARE(marker.first(), DBO_PACKET_MARKER);
    QCOMPARE(marker.at(3), QStringLiteral("10"));
    QVERIFY2(marker.at(2).toInt() < 50, qPrintable(marker.at(2))); // the whole count is not known yet
    const QString file = marker.at(1);
    const DboAnswer before = c->request(packet_request("NextPacket", {}, 30, file));
    QCOMPARE(before.Status, 200);
    QCOMPARE(before.Records.size(), 30 + 1);
    QCOMPARE(before.Records.last().at(3), QStringLiteral("40"));

    // Once the lock goes the fetch ends and the rest follows, every row once.
    QVERIFY(direct.rollback());
    const DboAnswer rest = c->request(packet_request("NextPacket", {}, 1000, file));
    QCOMPARE(rest.Status, 200);
    QCOMPARE(rest.Records.size(), 60); // no marker: nothing remains
    QSet<int> seen;
    for (const DboAnswer *a : {&page, &before, &rest})
        for (const QStringList &rec : a->Records)
            if (rec.size() == 1 && rec.first() != QLatin1String("N;ftinteger;0"))
                seen.insert(rec.first().toInt());
    QCOMPARE(seen.size(), 100);
    QVERIFY(seen.contains(1) && seen.contains(50) && seen.contains(100));
    QCOMPARE(c->request(packet_request("NextPacket", {}, 10, file)).Records.size(), 0);
}

void tst_request_server::packetRemovedWhileFilling_stopsTheFetch()
{
    TestDatabase db;
    QSqlDatabase direct;
    make_locked_rows(db, direct);
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.Workers = 2; // one stays in the fetch; the other must come free again
    settings.LockTimeoutSec = 120;
    auto s = startServer(db, settings);
    TdbOClientConnection *c = client(*s);
    c->TimeoutMs = 30000;
    const DboAnswer page = c->request(packet_request("MetaSql", {kLockingQuery}, 10));
    QCOMPARE(page.Status, 200);
    const QString file = page.Records.last().at(1);
    const QString path = QDir(s->PacketFolder()).filePath(file);
    QVERIFY(QFile::exists(path));

    // A new query naming the file drops it; the fetch still waiting on the lock gives up when it gets past.
    const DboAnswer again =
        c->request(packet_request("MetaSql", {"select count(*) from TST_PAGE"}, 10, file));
    QCOMPARE(again.Status, 200);
    QCOMPARE(again.Records.at(1), QStringList{"100"});
    QVERIFY(!QFile::exists(path));
    QCOMPARE(c->request(packet_request("NextPacket", {}, 10, file)).Status, DBO_STATUS_QUERY_FAILED);
    QVERIFY(direct.rollback());
    // Both workers serve again: the fetch was not left holding one.
    TdbOClientConnection *other = client(*s);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(c->request(make_request("MetaSql", {"select 1 from rdb$database"})).Status, 200);
        QCOMPARE(other->request(make_request("MetaSql", {"select 1 from rdb$database"})).Status, 200);
    }
}

namespace {

// Work that fails by throwing what the request names, as a fault deep inside a server object would.
class TServerObjectThrows : public TServerObject
{
public:
    DboAnswer process(const DboRequest &request, ServerContext &) override
    {
        const QString what = request.SQL.value(0);
        if (what == QLatin1String("memory"))
            throw std::bad_alloc();
        if (what == QLatin1String("error"))
            throw std::runtime_error("the work broke off");
        throw 42;
    }
};

} // namespace

// Whatever a request's work throws ends that request, not the program: the client is told why, the log
// says it, and the same connection's next request, and another client's, are served.
void tst_request_server::throwingWork_answeredAndLogged_theNextServed()
{
    TestDatabase db;
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    settings.Workers = 1; // the worker that ran the failed work serves the next request too
    settings.MaxWorkers = 1;
    auto s = startServer(db, settings, [](Tfrm_server &server) {
        register_standard_server_objects(server.dbORequestBroker1());
        server.dbORequestBroker1().registerObject<TServerObjectThrows>(QStringLiteral("TServerObjectThrows"));
    });
    WarningLog log;
    TdbOClientConnection *c = client(*s);
    const DboRequest count = make_request("MetaSql", {"select count(*) from RV_USR where USERID = 'TESTER'"});
    const struct
    {
        const char *what;
        const char *reason;
    } cases[] = {
        {"memory", "out of memory"}, {"error", "the work broke off"}, {"other", "unknown exception"}};
    for (const auto &one : cases) {
        const DboAnswer failed = c->request(make_request("Throws", {QString::fromLatin1(one.what)}));
        QCOMPARE(failed.Status, DBO_STATUS_UPDATE_FAILED);
        QVERIFY2(failed.message().contains(QString::fromLatin1(one.reason)), qPrintable(failed.message()));
        QVERIFY2(log.contains(QString::fromLatin1(one.reason)), one.reason);
        const DboAnswer next = c->request(count);
        QCOMPARE(next.Status, 200);
        QCOMPARE(next.Records.value(1), QStringList{QStringLiteral("1")});
        QCOMPARE(client(*s)->request(count).Status, 200);
    }
    QVERIFY(s->dbOAppServer1()->isListening());
}

#include "tst_request_server.moc"
