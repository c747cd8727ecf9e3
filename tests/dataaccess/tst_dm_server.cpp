#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/server/request_server.h"
#include "dataaccess/routines/message_box.h"
#include "support/testdb.h"

#include "raw_client.h"
#include "support/test_login.h"

#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <functional>
#include <QtTest>

namespace {

const QByteArray kDmServerKey = "dm-server-test-key";

DboRequest exec_request(const QString &sql)
{
    DboRequest r;
    r.FunctionCode = QStringLiteral("ExecSql");
    r.SQL = QStringList{sql};
    return r;
}

} // namespace

class tst_dm_server : public QObject
{
    Q_OBJECT
private slots:
    void portText_data();
    void portText();
    void computerDate_data();
    void computerDate();
    void missingDatabase_showsMessageAndEnds();
    void listensOnThePortOfThePortText();
    void packetFolder_removedAtDestruction();
    void clientConnect_pausesForAMoment();
    void clientWithoutTheKey_isRefusedAndRunsNothing();
    void badFrames_closeOnlyThatConnection_data();
    void badFrames_closeOnlyThatConnection();
    void connectionRefused_reportedAs10061();
    void serverWithoutTheKey_getsNoRequest();
    void requestsDuringAWait_waitTheirTurn_data();
    void requestsDuringAWait_waitTheirTurn();

private:
    // workers: when not 0, the server runs every request on this many threads and no more.
    std::unique_ptr<Tfrm_server> startServer(const TestDatabase &db, const QDate &today = QDate(),
                                             int workers = 0);
    int rowCount(TestDatabase &db, const QString &table);
};

std::unique_ptr<Tfrm_server> tst_dm_server::startServer(const TestDatabase &db, const QDate &today,
                                                        int workers)
{
    auto s = std::make_unique<Tfrm_server>();
    s->DatabaseFile = db.path();
    s->PortText = QStringLiteral("0");
    s->ConnectionKey = kDmServerKey;
    s->Today = today;
    s->Settings.ConnectPauseMs = 0;
    if (workers > 0) {
        s->Settings.Workers = workers;
        s->Settings.MaxWorkers = workers;
    }
    s->DataModuleCreate();
    return s;
}

int tst_dm_server::rowCount(TestDatabase &db, const QString &table)
{
    static int n = 0;
    QSqlQuery q(db.connection(QStringLiteral("count%1").arg(++n)));
    if (!q.exec(QStringLiteral("select count(*) from ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

void tst_dm_server::portText_data()
{
    QTest::addColumn<QString>("srvport");
    QTest::addColumn<QString>("portText");
    QTest::addColumn<int>("port");
    QTest::newRow("missing") << QString() << "5001 - ZORevirize" << 5001;
    QTest::newRow("empty") << ""
                           << "5001 - ZORevirize" << 5001;
    QTest::newRow("6666") << "6666"
                          << "5001 - ZORevirize" << 5001;
    QTest::newRow(" 6666 ") << " 6666 "
                            << "5001 - ZORevirize" << 5001;
    QTest::newRow("9999") << "9999"
                          << "8001 - ZORevirize" << 8001;
    QTest::newRow(" 9999 ") << " 9999 "
                            << "8001 - ZORevirize" << 8001;
    QTest::newRow("1234") << "1234"
                          << "60 - ZORevirize" << 60;
    QTest::newRow("8001") << "8001"
                          << "60 - ZORevirize" << 60;
    QTest::newRow("blanks only") << "   "
                                 << "5001 - ZORevirize" << 5001;
}

void tst_dm_server::portText()
{
    QFETCH(QString, srvport);
    QFETCH(QString, portText);
    QFETCH(int, port);
    QCOMPARE(port_text_for_srvport(srvport), portText);
    QCOMPARE(int(port_from_port_text(port_text_for_srvport(srvport))), port);
}

void tst_dm_server::computerDate_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("2000-01-01") << QDate(2000, 1, 1) << true;
    QTest::newRow("2037-12-31") << QDate(2037, 12, 31) << true;
    QTest::newRow("1999-12-31") << QDate(1999, 12, 31) << false;
    QTest::newRow("2038-01-01") << QDate(2038, 1, 1) << false;
}

void tst_dm_server::computerDate()
{
    QFETCH(QDate, today);
    QFETCH(bool, accepted);
    TestDatabase db;
    QVERIFY(db.isValid());
    MessageBoxAnswerer boxes;
    auto s = std::make_unique<Tfrm_server>();
    QSignalSpy terminate(s.get(), &Tfrm_server::terminateRequested);
    s->DatabaseFile = db.path();
    s->PortText = QStringLiteral("0");
    s->ConnectionKey = kDmServerKey;
    s->Today = today;
    const QStringList messages = s->DataModuleCreate();
    QCOMPARE(s->TerminateRequested(), !accepted);
    QCOMPARE(terminate.size(), accepted ? 0 : 1);
    // The module shows nothing itself; the program start shows what it returns.
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(s->StartMessages(), messages);
    if (accepted) {
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(messages.size(), 1);
        const QString text = messages.first();
        QCOMPARE(text, date_range_message());
        QVERIFY(text.startsWith(QStringLiteral("你的电脑日期可能不对(big),请调整好电脑日期或与供应商联系(")));
        QVERIFY(text.endsWith(QStringLiteral(") !")));
    }
    // The remaining start-up steps run either way.
    QVERIFY(s->ListeningPort() != 0);
    QVERIFY(s->Database1().isOpen());
}

void tst_dm_server::missingDatabase_showsMessageAndEnds()
{
    QTemporaryDir dir;
    MessageBoxAnswerer boxes;
    Tfrm_server s;
    s.DatabaseFile = dir.filePath("data/msvcr70.dll");
    s.PortText = QStringLiteral("0");
    s.ConnectionKey = kDmServerKey;
    bool raised = false;
    try {
        s.DataModuleCreate();
    } catch (const AppError &) {
        raised = true; // the open test fails next, as there is no file to open
    }
    QVERIFY(raised);
    QVERIFY(s.TerminateRequested());
    // Kept for the program start to show, although the creation ended with the open test's error.
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(s.StartMessages().size(), 1);
    QVERIFY(s.StartMessages().first().startsWith(
        QStringLiteral("错误:系统出现严重的错误,无法启动,请与供应商联系(")));
    QVERIFY(s.StartMessages().first().endsWith(QStringLiteral(") !")));
    QCOMPARE(s.ListeningPort(), quint16(0));
}

void tst_dm_server::listensOnThePortOfThePortText()
{
    // The port is read from the first four characters, so find a free one below 10000.
    quint16 port = 0;
    for (quint16 p = 7000 + QRandomGenerator::global()->bounded(2000); p < 9999 && !port; ++p) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, p))
            port = p;
    }
    QVERIFY(port);
    TestDatabase db;
    auto s = std::make_unique<Tfrm_server>();
    s->DatabaseFile = db.path();
    s->PortText = QStringLiteral("%1 - ZORevirize").arg(port);
    s->ConnectionKey = kDmServerKey;
    s->DataModuleCreate();
    QCOMPARE(s->ListeningPort(), port);

    // A second server on the same port cannot listen: the creation ends with the socket's error.
    Tfrm_server second;
    second.DatabaseFile = db.path();
    second.PortText = s->PortText;
    second.ConnectionKey = kDmServerKey;
    QVERIFY_THROWS_EXCEPTION(AppError, second.DataModuleCreate());
    QCOMPARE(second.ListeningPort(), quint16(0));
}

void tst_dm_server::packetFolder_removedAtDestruction()
{
    TestDatabase db;
    auto s = startServer(db);
    const QString folder = s->PacketFolder();
    QVERIFY(!folder.isEmpty());
    QVERIFY(folder.startsWith(QDir::tempPath()));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(int(QFileInfo(folder).permissions() & 0x7077), 0x7000); // rwx for the owner only

    // Two runs never share a folder.
    TestDatabase db2;
    auto other = startServer(db2);
    QVERIFY(other->PacketFolder() != folder);

    TdbOClientConnection c;
    c.Server = QStringLiteral("127.0.0.1");
    c.Port = QString::number(s->ListeningPort());
    c.ConnectionKey = kDmServerKey;
    QVERIFY(log_in_test_client(c, db));
    DboRequest r;
    r.FunctionCode = QStringLiteral("MetaSql");
    r.SQL = {QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS")};
    r.PacketSize = 2;
    const DboAnswer a = c.request(r);
    QCOMPARE(a.Status, 200);
    QCOMPARE(a.Records.last().first(), DBO_PACKET_MARKER);
    QVERIFY(QFile::exists(QDir(folder).filePath(a.Records.last().at(1))));

    s.reset();
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QFileInfo(other->PacketFolder()).isDir());
}

void tst_dm_server::clientConnect_pausesForAMoment()
{
    TestDatabase db;
    auto s = std::make_unique<Tfrm_server>();
    s->DatabaseFile = db.path();
    s->PortText = QStringLiteral("0");
    s->ConnectionKey = kDmServerKey;
    QCOMPARE(s->Settings.ConnectPauseMs, 100); // the pause a new connection has always had
    s->DataModuleCreate();
    TdbOClientConnection c;
    c.Server = QStringLiteral("127.0.0.1");
    c.Port = QString::number(s->ListeningPort());
    c.ConnectionKey = kDmServerKey;
    DboRequest r;
    r.FunctionCode = QStringLiteral("MetaSql");
    r.SQL = {QStringLiteral("select VersionNo from setup")}; // a read the login form makes before login
    QElapsedTimer t;
    t.start();
    QCOMPARE(c.request(r).Status, 200);
    QVERIFY2(t.elapsed() >= 100, qPrintable(QString::number(t.elapsed())));
}

void tst_dm_server::clientWithoutTheKey_isRefusedAndRunsNothing()
{
    TestDatabase db;
    QSqlDatabase direct = db.connection();
    TESTDB_EXEC(direct, "create table TST_KEY (A integer)");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_KEY to WOLAN");
    auto s = startServer(db);

    // The real client with a wrong key.
    TdbOClientConnection wrong;
    wrong.Server = QStringLiteral("127.0.0.1");
    wrong.Port = QString::number(s->ListeningPort());
    wrong.ConnectionKey = "not-the-key";
    const DboAnswer refused = wrong.request(exec_request("insert into TST_KEY values (1)"));
    QCOMPARE(refused.Status, DBO_STATUS_KEY_REFUSED);

    // A client that skips the handshake and sends a request straight away.
    RawClient raw(s->ListeningPort());
    QVERIFY(raw.connected());
    QByteArray nonce;
    QVERIFY(decode_challenge(raw.read(), &nonce));
    raw.write(dbo_frame(encode_request(exec_request("insert into TST_KEY values (2)"))));
    QVERIFY(raw.waitClosed());

    // A wrong proof.
    RawClient liar(s->ListeningPort());
    QVERIFY(!liar.authenticate("guess"));
    QVERIFY(liar.waitClosed());

    QCOMPARE(rowCount(db, "TST_KEY"), 0);

    // With the key, the same request runs.
    TdbOClientConnection right;
    right.Server = QStringLiteral("127.0.0.1");
    right.Port = QString::number(s->ListeningPort());
    right.ConnectionKey = kDmServerKey;
    QVERIFY(log_in_test_client(right, db));
    QCOMPARE(right.request(exec_request("insert into TST_KEY values (3)")).Status, 200);
    QCOMPARE(rowCount(db, "TST_KEY"), 1);

    // A client that trusts a server without our key gets nothing from it either.
    Tfrm_server impostor;
    TestDatabase db2;
    impostor.DatabaseFile = db2.path();
    impostor.PortText = QStringLiteral("0");
    impostor.ConnectionKey = "other-key";
    impostor.DataModuleCreate();
    right.Port = QString::number(impostor.ListeningPort());
    QCOMPARE(right.request(exec_request("select 1 from rdb$database")).Status, DBO_STATUS_KEY_REFUSED);
}

void tst_dm_server::badFrames_closeOnlyThatConnection_data()
{
    // What the client sends after the handshake, sealed or not; sealed frames are sealed in the test.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("seal");
    QTest::addColumn<bool>("thenDisconnect");
    const QByteArray request = encode_request(exec_request("select 1 from rdb$database"));
    QTest::newRow("malformed payload") << QByteArray("not a request at all") << true << false;
    QTest::newRow("answer instead of request") << encode_answer(DboAnswer{200, {}, {}}) << true << false;
    QTest::newRow("request not sealed") << dbo_frame(request) << false << false;
    QByteArray huge(4, Qt::Uninitialized);
    qToBigEndian<quint32>(DBO_MAX_REQUEST_FRAME + DboSealer::Overhead + 1, huge.data());
    QTest::newRow("frame over the limit") << huge << false << false;
    QTest::newRow("gone mid-frame") << dbo_frame(request).left(12) << false << true;
}

void tst_dm_server::badFrames_closeOnlyThatConnection()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, seal);
    QFETCH(bool, thenDisconnect);
    TestDatabase db;
    auto s = startServer(db);

    TdbOClientConnection good;
    good.Server = QStringLiteral("127.0.0.1");
    good.Port = QString::number(s->ListeningPort());
    good.ConnectionKey = kDmServerKey;
    DboRequest ping;
    ping.FunctionCode = QStringLiteral("MetaSql");
    ping.SQL = {QStringLiteral("select VersionNo from setup")}; // a read the login form makes before login
    QCOMPARE(good.request(ping).Status, 200);
    QCOMPARE(s->dbOAppServer1()->clientCount(), 1);

    RawClient bad(s->ListeningPort());
    QVERIFY(bad.authenticate(kDmServerKey));
    bad.write(seal ? bad.sealed(payload) : payload);
    if (thenDisconnect)
        bad.close();
    else
        QVERIFY(bad.waitClosed());
    QTRY_COMPARE(s->dbOAppServer1()->clientCount(), 1);

    // The other client's connection is untouched and the server takes new ones.
    QVERIFY(good.isConnected());
    QCOMPARE(good.request(ping).Status, 200);
    TdbOClientConnection fresh;
    fresh.Server = QStringLiteral("127.0.0.1");
    fresh.Port = good.Port;
    fresh.ConnectionKey = kDmServerKey;
    QCOMPARE(fresh.request(ping).Status, 200);
}

void tst_dm_server::connectionRefused_reportedAs10061()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(probe.serverPort());
    probe.close();
    TdbOClientConnection c;
    c.Server = QStringLiteral("127.0.0.1");
    c.Port = port;
    c.ConnectionKey = kDmServerKey;
    const DboAnswer a = c.request(exec_request("select 1 from rdb$database"));
    QCOMPARE(a.Status, DBO_STATUS_CONNECT_FAILED);
    QCOMPARE(a.Status, 10061);
    QVERIFY(!a.message().isEmpty());
}

void tst_dm_server::serverWithoutTheKey_getsNoRequest()
{
    // A listener that greets like the server and accepts any proof without knowing the key.
    QTcpServer fake;
    QVERIFY(fake.listen(QHostAddress::LocalHost, 0));
    QByteArray received;
    QTcpSocket *peer = nullptr;
    connect(&fake, &QTcpServer::newConnection, this, [&] {
        peer = fake.nextPendingConnection();
        peer->write(dbo_frame(encode_challenge(dbo_random_bytes(DBO_NONCE_SIZE))));
        connect(peer, &QIODevice::readyRead, this, [&] {
            received += peer->readAll();
            if (!received.isEmpty() && !peer->property("accepted").toBool()) {
                peer->setProperty("accepted", true);
                peer->write(dbo_frame(encode_accept(dbo_random_bytes(32))));
            }
        });
    });
    TdbOClientConnection c;
    c.Server = QStringLiteral("127.0.0.1");
    c.Port = QString::number(fake.serverPort());
    c.ConnectionKey = kDmServerKey;
    c.ConnectTimeoutMs = 3000;
    c.TimeoutMs = 3000;
    const DboAnswer a = c.request(exec_request("update RV_USR set PASSWORD = 'secret'"));
    QCOMPARE(a.Status, DBO_STATUS_KEY_REFUSED);
    QTest::qWait(50);
    QVERIFY(!received.isEmpty());          // the client's proof arrived
    QVERIFY(!received.contains("RV_USR")); // the request did not
}

void tst_dm_server::requestsDuringAWait_waitTheirTurn_data()
{
    QTest::addColumn<bool>("connected"); // the connection is open before the first request
    QTest::addColumn<int>("depth");      // requests made one inside the wait of the other
    QTest::addColumn<int>("served");     // how many of them are sent: the deeper ones are refused
    QTest::newRow("second while connecting") << false << 2 << 2;
    QTest::newRow("second while the answer is on its way") << true << 2 << 2;
    QTest::newRow("three deep while connecting") << false << 3 << 3;
    QTest::newRow("three deep while the answer is on its way") << true << 3 << 3;
    QTest::newRow("deeper than the stack may nest") << true << 40 << 32;
}

void tst_dm_server::requestsDuringAWait_waitTheirTurn()
{
    QFETCH(bool, connected);
    QFETCH(int, depth);
    QFETCH(int, served);
    TestDatabase db;
    // The server's one worker is held by another workstation's save, which waits for a row held here,
    // until every request has been made: each is made while the one before still waits, however fast
    // the server would otherwise answer.
    QSqlDatabase direct = db.connection();
    TESTDB_EXEC(direct, "create table TST_GATE (K integer not null primary key, A integer)");
    TESTDB_EXEC(direct, "insert into TST_GATE values (1, 0)");
    TESTDB_EXEC(direct, "grant select, update on TST_GATE to WOLAN");
    auto s = startServer(db, QDate(), 1);
    TdbOClientConnection c;
    c.Server = QStringLiteral("127.0.0.1");
    c.Port = QString::number(s->ListeningPort());
    c.ConnectionKey = kDmServerKey;
    // Logged in on another connection: c presents the session when it connects, inside the first wait.
    TdbOClientConnection login;
    login.Server = c.Server;
    login.Port = c.Port;
    login.ConnectionKey = kDmServerKey;
    QVERIFY(log_in_test_client(login, db));
    c.SessionToken = login.SessionToken;
    const auto ask = [](int n) {
        DboRequest r;
        r.FunctionCode = QStringLiteral("MetaSql");
        r.SQL = {QStringLiteral("select 'answer %1' as W from rdb$database").arg(n)};
        return r;
    };
    if (connected)
        QCOMPARE(c.request(ask(0)).Status, DBO_STATUS_OK);
    QVERIFY(direct.transaction());
    TESTDB_EXEC(direct, "update TST_GATE set A = 1 where K = 1");
    std::atomic<int> blockerStatus{0};
    QThread *blocker = QThread::create([&] {
        TdbOClientConnection b;
        b.Server = login.Server;
        b.Port = login.Port;
        b.ConnectionKey = kDmServerKey;
        b.SessionToken = login.SessionToken;
        DboRequest r;
        r.FunctionCode = QStringLiteral("ExecSql");
        r.SQL = {QStringLiteral("update TST_GATE set A = 2 where K = 1")};
        blockerStatus = b.request(r).Status;
    });
    blocker->start();
    // Seen open once is enough: the save's first try in the write lane fails on the held row at once and
    // the next one waits for it outside the lane, so the statement may be between tries when looked at
    // again, while the request holds the worker throughout.
    QTRY_VERIFY_WITH_TIMEOUT(db.workerStatementsOpen(QStringLiteral("update TST_GATE")) == 1, 60000);
    // Request n fires from an event handled while request n - 1 waits (a key or a timer of a screen),
    // and itself makes the next one the same way; the last one lets the held row go.
    QList<DboAnswer> answers(depth);
    QList<int> finished;
    std::function<void(int)> make = [&](int n) {
        if (n + 1 < depth)
            QTimer::singleShot(0, this, [&, n] { make(n + 1); });
        else
            QVERIFY(direct.rollback());
        answers[n] = c.request(ask(n + 1));
        finished << n;
    };
    make(0);
    QVERIFY(blocker->wait(120000));
    delete blocker;
    QCOMPARE(blockerStatus.load(), DBO_STATUS_OK);
    // Each one sent got its own answer and the inner ones ended first, inside the waits; past the limit
    // a request is refused without being sent.
    for (int n = 0; n < depth; ++n) {
        if (n >= served) {
            QCOMPARE(answers[n].Status, DBO_STATUS_BUSY);
            continue;
        }
        QCOMPARE(answers[n].Status, DBO_STATUS_OK);
        QCOMPARE(answers[n].Records.at(1), QStringList{QStringLiteral("answer %1").arg(n + 1)});
    }
    if (served == depth) {
        QList<int> innerFirst;
        for (int n = depth - 1; n >= 0; --n)
            innerFirst << n;
        QCOMPARE(finished, innerFirst);
    }
    // Afterwards the connection serves as before.
    QCOMPARE(c.request(ask(9)).Records.at(1), QStringList{QStringLiteral("answer 9")});
}

QTEST_GUILESS_MAIN(tst_dm_server)
#include "tst_dm_server.moc"
