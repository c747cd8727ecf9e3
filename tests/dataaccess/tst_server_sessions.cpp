// Who a connection runs for, through a real server on a test database: nothing but the login's reads
// before the login, the attachment bound to the connection's user whatever worker runs the request, the
// password hashes never in an answer, and MetaSql reading only.

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_login_client.h"
#include "dataaccess/client/message_language.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/wire/dbo_login.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

const QByteArray kSessionsKey = "sessions-test-key";

DboRequest session_request(const QString &code, const QStringList &sql)
{
    DboRequest r;
    r.FunctionCode = code;
    r.SQL = sql;
    return r;
}

} // namespace

class tst_server_sessions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void loggedOut_onlyTheLoginsReadsAnswered_data();
    void loggedOut_onlyTheLoginsReadsAnswered();
    void login_bindsTheAttachment_evenWhereOneWorkerServesTwoUsers();
    void session_joinedByOtherConnections_andKeptAcrossAReconnect();
    void login_refusalsAndCountersKeptByTheServer();
    void passwordHashes_neverInAnAnswer();
    void metaSql_writesRefused_data();
    void metaSql_writesRefused();
    void sessionKey_storedForTheRunOnly_andUnknownToWorkstations();

private:
    std::unique_ptr<TdbOClientConnection> connection() const;
    QString directValue(const QString &sql);

    TestDatabase m_db;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<Tfrm_server> m_server;
};

void tst_server_sessions::initTestCase()
{
    QVERIFY(m_db.isValid());
    m_boxes = std::make_unique<MessageBoxAnswerer>();
    QVERIFY(add_test_user(m_db, QStringLiteral("TESTER"), QStringLiteral("TESTER")));
    QVERIFY(add_test_user(m_db, QStringLiteral("CLERK1"), QStringLiteral("CLERK1"), 10));
    m_server = std::make_unique<Tfrm_server>();
    m_server->DatabaseFile = m_db.path();
    m_server->PortText = QStringLiteral("0");
    m_server->ConnectionKey = kSessionsKey;
    m_server->Settings.ConnectPauseMs = 0;
    m_server->Settings.Workers = 1; // one attachment serves every connection, one request after the other
    m_server->Settings.MaxWorkers = 1;
    m_server->DataModuleCreate();
    QVERIFY(m_server->ListeningPort() != 0);
    QSqlQuery q(m_db.connection());
    QVERIFY(q.exec(QStringLiteral("create table TST_SESSION (A integer)")));
    QVERIFY(q.exec(QStringLiteral("grant select, insert, update, delete on TST_SESSION to WOLAN")));
}

void tst_server_sessions::cleanupTestCase()
{
    m_server.reset();
    m_boxes.reset();
}

void tst_server_sessions::init()
{
    QSqlQuery q(m_db.connection());
    QVERIFY(q.exec(QStringLiteral("update RV_USR set FAILLOGINCOUNT = 0, SUCCESSLOGINCOUNT = 0, "
                                  "LASTLOGINSTATUS = null, LASTLOGINTIME = null")));
    QVERIFY(q.exec(QStringLiteral("update SETUP set USERLOGINMAXTRY = 3")));
    QVERIFY(q.exec(QStringLiteral("delete from TST_SESSION")));
}

std::unique_ptr<TdbOClientConnection> tst_server_sessions::connection() const
{
    auto c = std::make_unique<TdbOClientConnection>();
    c->Server = QStringLiteral("127.0.0.1");
    c->Port = QString::number(m_server->ListeningPort());
    c->ConnectionKey = kSessionsKey;
    return c;
}

QString tst_server_sessions::directValue(const QString &sql)
{
    QSqlQuery q(m_db.connection());
    if (!q.exec(sql))
        return QStringLiteral("<%1>").arg(q.lastError().text());
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

void tst_server_sessions::loggedOut_onlyTheLoginsReadsAnswered_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<int>("status");
    const int ok = DBO_STATUS_OK, out = DBO_STATUS_NOT_LOGGED_IN;
    // what the login form reads before the user is known, however it is spaced or cased
    QTest::newRow("company setup") << "MetaSql" << QStringList{kDboLoginSetupQuery} << ok;
    QTest::newRow("version") << "MetaSql" << QStringList{"Select  VersionNo\n from SETUP"} << ok;
    // (a database without the procedure answers why; it is not a refusal of the connection)
    QTest::newRow("server port") << "MetaSql" << QStringList{"select serverport from get_serverport"}
                                 << int(DBO_STATUS_QUERY_FAILED);
    // anything else
    QTest::newRow("users") << "MetaSql" << QStringList{"select USERID, LEVELNO from RV_USR"} << out;
    QTest::newRow("setup with more") << "MetaSql"
                                     << QStringList{"select VersionNo from setup union select "
                                                    "USERID from RV_USR"}
                                     << out;
    QTest::newRow("statement") << "ExecSql" << QStringList{"insert into TST_SESSION values (1)"} << out;
    QTest::newRow("statements") << "ExecCacheSQL" << QStringList{"insert into TST_SESSION values (1)"} << out;
    QTest::newRow("tables") << "GETDBTABLES" << QStringList{} << out;
    QTest::newRow("login stamp") << "Login" << QStringList{"CONFIRM"} << out;
    QTest::newRow("failure counter") << "Login" << QStringList{"RESETFAIL", "0"} << out;
    QTest::newRow("password") << "Login" << QStringList{"PASSWORD", "TESTER", "X1", "X1"} << out;
}

void tst_server_sessions::loggedOut_onlyTheLoginsReadsAnswered()
{
    QFETCH(QString, code);
    QFETCH(QStringList, sql);
    QFETCH(int, status);
    auto c = connection();
    // The refusal speaks the session's language: Chinese until a login says otherwise, or English.
    DboAnswer a = c->request(session_request(code, sql));
    QCOMPARE(a.Status, status);
    if (status == DBO_STATUS_NOT_LOGGED_IN) {
        QVERIFY2(a.message().contains(QStringLiteral("请先登录")), qPrintable(a.message()));
        const MessageLanguage english(QStringLiteral("E"));
        a = c->request(session_request(code, sql));
        QCOMPARE(a.Status, status);
        QVERIFY2(a.message().contains(QLatin1String("log in first")), qPrintable(a.message()));
    }
    QCOMPARE(directValue(QStringLiteral("select count(*) from TST_SESSION")), QStringLiteral("0"));
    QCOMPARE(directValue(QStringLiteral("select LASTLOGINSTATUS from RV_USR where USERID='TESTER'")),
             QString());
    // once logged in, the same connection is served
    if (status == DBO_STATUS_QUERY_FAILED)
        QVERIFY2(a.message().contains(QLatin1String("GET_SERVERPORT")), qPrintable(a.message()));
    if (status == DBO_STATUS_NOT_LOGGED_IN && code != QLatin1String("Login")) {
        dbo_login(*c, QStringLiteral("TESTER"), QStringLiteral("TESTER"));
        QCOMPARE(c->request(session_request(code, sql)).Status, DBO_STATUS_OK);
    }
}

void tst_server_sessions::login_bindsTheAttachment_evenWhereOneWorkerServesTwoUsers()
{
    const DboRequest who =
        session_request(QStringLiteral("MetaSql"), {"select OUSERID, OLEVELNO from SP_SESSION_USER"});
    auto nobody = connection();
    auto tester = connection();
    auto clerk = connection();
    dbo_login(*tester, QStringLiteral("TESTER"), QStringLiteral("TESTER"));
    dbo_login(*clerk, QStringLiteral(" CLERK1 "), QStringLiteral("clerk1"));
    // the one worker's attachment changes hands between the users' requests, and each sees his own
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(tester->request(who).Records.value(1), (QStringList{"TESTER", "99"}));
        QCOMPARE(clerk->request(who).Records.value(1), (QStringList{"CLERK1", "10"}));
        QCOMPARE(tester->request(who).Records.value(1), (QStringList{"TESTER", "99"}));
    }
    QCOMPARE(tester
                 ->request(session_request(QStringLiteral("MetaSql"),
                                           {"select OMAY from SP_SESSION_MAY('ZUSRMAS', 0)"}))
                 .Records.value(1),
             QStringList{"Y"});
    QCOMPARE(clerk
                 ->request(session_request(QStringLiteral("MetaSql"),
                                           {"select OMAY from SP_SESSION_MAY('ZUSRMAS', 0)"}))
                 .Records.value(1),
             QStringList{"N"});
    // a connection nobody logged in on finds the attachment bound to nobody, after the clerk had it
    QCOMPARE(clerk->request(who).Records.value(1), (QStringList{"CLERK1", "10"}));
    dbo_login_action(*nobody, {kDboVersionAction, QStringLiteral("none")}); // a request it may make
    QCOMPARE(clerk->request(who).Records.value(1), (QStringList{"CLERK1", "10"}));
    // a connection cannot bind itself: the key is the server's
    const DboAnswer forged = clerk->request(session_request(
        QStringLiteral("ExecSql"), {"execute procedure SP_SESSION_BIND('SUPERVISOR', 'guess')"}));
    QVERIFY(forged.Status != DBO_STATUS_OK);
    QCOMPARE(clerk->request(who).Records.value(1), (QStringList{"CLERK1", "10"}));
}

void tst_server_sessions::session_joinedByOtherConnections_andKeptAcrossAReconnect()
{
    const DboRequest who =
        session_request(QStringLiteral("MetaSql"), {"select OUSERID from SP_SESSION_USER"});
    auto login = connection();
    const DboLoginResult r = dbo_login(*login, QStringLiteral("CLERK1"), QStringLiteral("CLERK1"));
    QCOMPARE(r.user_id, QStringLiteral("CLERK1"));
    QCOMPARE(r.level_no, 10);
    QVERIFY(r.token.size() >= 32);

    auto other = connection();
    other->SessionToken = r.token;
    QCOMPARE(other->request(who).Records.value(1), QStringList{"CLERK1"});
    // the server drops idle connections; the one opened anew runs for the same user
    other->disconnectFromServer();
    QCOMPARE(other->request(who).Records.value(1), QStringList{"CLERK1"});

    // a token the server never gave is refused, and the connection stays logged out
    auto forger = connection();
    forger->SessionToken = QString(64, QLatin1Char('a'));
    const DboAnswer refused = forger->request(who);
    QCOMPARE(refused.Status, DBO_STATUS_LOGIN_REFUSED);
    forger->SessionToken.clear();
    QCOMPARE(forger->request(who).Status, DBO_STATUS_NOT_LOGGED_IN);
}

void tst_server_sessions::login_refusalsAndCountersKeptByTheServer()
{
    auto c = connection();
    const auto refusal = [&](const QString &user, const QString &password) {
        const DboAnswer a = dbo_login_action(*c, {kDboLoginAction, user, password});
        return a.Status == DBO_STATUS_OK ? QString() : a.message();
    };
    const QString counters =
        QStringLiteral("select FAILLOGINCOUNT || '/' || SUCCESSLOGINCOUNT || '/' || "
                       "coalesce(LASTLOGINSTATUS, '-') from RV_USR where USERID='CLERK1'");
    QCOMPARE(refusal(QStringLiteral("NOSUCH"), QStringLiteral("X")),
             QStringLiteral("错误:用户名不存在,请与管理员联系 ! "));
    QCOMPARE(refusal(QStringLiteral("CLERK1"), QString()), QStringLiteral("用户编号和密码不能为空!"));
    QCOMPARE(refusal(QStringLiteral("CLERK1"), QStringLiteral("clerk1")), QString());
    QCOMPARE(directValue(counters), QStringLiteral("0/1/-"));
    // three wrong passwords lock the user out: the fourth try fails with the right one, counters unchanged
    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(refusal(QStringLiteral("CLERK1"), QStringLiteral("WRONG")),
                 QStringLiteral("错误:用户密码错误,请与管理员联系 ! "));
        QCOMPARE(directValue(counters), QStringLiteral("%1/1/Fail").arg(n));
    }
    QCOMPARE(refusal(QStringLiteral("CLERK1"), QStringLiteral("CLERK1")),
             QStringLiteral("错误:该用户已经被锁定,请与管理员联系 ! "));
    QCOMPARE(directValue(counters), QStringLiteral("3/1/Fail"));
    QCOMPARE(
        c->request(session_request(QStringLiteral("ExecSql"), {"insert into TST_SESSION values (1)"})).Status,
        DBO_STATUS_NOT_LOGGED_IN);
    // no lock-out with a limit of 0
    QSqlQuery q(m_db.connection());
    QVERIFY(q.exec(QStringLiteral("update SETUP set USERLOGINMAXTRY = 0")));
    QCOMPARE(refusal(QStringLiteral("CLERK1"), QStringLiteral("CLERK1")), QString());
    QCOMPARE(directValue(counters), QStringLiteral("3/2/Fail"));
    // a cancelled user is refused, and a connection logged in as him no longer acts for him
    QVERIFY(q.exec(QStringLiteral("update RV_USR set STATUS = 'X' where USERID = 'CLERK1'")));
    QCOMPARE(c->request(session_request(QStringLiteral("MetaSql"), {"select OUSERID from SP_SESSION_USER"}))
                 .Records.value(1),
             QStringList{QString()});
    QCOMPARE(refusal(QStringLiteral("CLERK1"), QStringLiteral("CLERK1")),
             QStringLiteral("错误:无效的用户名,请与管理员联系 ! "));
    QVERIFY(q.exec(QStringLiteral("update RV_USR set STATUS = 'O' where USERID = 'CLERK1'")));

    // the user's own stamps and password go through the server
    QCOMPARE(refusal(QStringLiteral("CLERK1"), QStringLiteral("CLERK1")), QString());
    QCOMPARE(dbo_login_action(*c, {kDboResetFailAction, QStringLiteral("2")}).Status, DBO_STATUS_ROW_CHANGED);
    QCOMPARE(dbo_login_action(*c, {kDboResetFailAction, QStringLiteral("3")}).Status, DBO_STATUS_OK);
    QCOMPARE(dbo_login_action(*c, {kDboConfirmAction}).Status, DBO_STATUS_OK);
    QCOMPARE(directValue(counters), QStringLiteral("0/3/Success"));
    const DboAnswer wrongOld = dbo_login_action(
        *c, {kDboPasswordAction, QStringLiteral("NOTIT"), QStringLiteral("NEW1"), QStringLiteral("NEW1")});
    QCOMPARE(wrongOld.Status, DBO_STATUS_LOGIN_REFUSED);
    QCOMPARE(wrongOld.message(), QStringLiteral("错误:老密码不正确 !"));
    QCOMPARE(dbo_login_action(*c, {kDboPasswordAction, QStringLiteral("clerk1"), QStringLiteral("NEW1"),
                                   QStringLiteral("NEW2")})
                 .message(),
             QStringLiteral("错误: 两次输入的新密码不相同 !"));
    QCOMPARE(refusal(QStringLiteral("CLERK1"), QStringLiteral("CLERK1")), QString()); // unchanged so far
    QCOMPARE(dbo_login_action(*c, {kDboPasswordAction, QStringLiteral("CLERK1"), QStringLiteral("new1"),
                                   QStringLiteral("NEW1")})
                 .Status,
             DBO_STATUS_OK);
    QCOMPARE(refusal(QStringLiteral("CLERK1"), QStringLiteral("NEW1")), QString());
    QCOMPARE(refusal(QStringLiteral("CLERK1"), QStringLiteral("CLERK1")).left(5),
             QStringLiteral("错误:用户"));
    QVERIFY(add_test_user(m_db, QStringLiteral("CLERK1"), QStringLiteral("CLERK1"), 10));
}

void tst_server_sessions::passwordHashes_neverInAnAnswer()
{
    auto c = connection();
    dbo_login(*c, QStringLiteral("TESTER"), QStringLiteral("TESTER"));
    const DboAnswer all = c->request(session_request(QStringLiteral("MetaSql"), {"select * from RV_USR"}));
    QCOMPARE(all.Status, DBO_STATUS_OK);
    qsizetype column = -1;
    for (qsizetype i = 0; i < all.Records.value(0).size(); ++i)
        if (all.Records.at(0).at(i).startsWith(QLatin1String("USERPASSWORD;")))
            column = i;
    QVERIFY2(column >= 0, qPrintable(all.Records.value(0).join(QLatin1Char(' '))));
    QVERIFY(all.Records.size() >= 4); // the demo users and the two of this test
    for (qsizetype row = 1; row < all.Records.size(); ++row)
        QCOMPARE(all.Records.at(row).value(column), QString());
    for (const QStringList &row : all.Records)
        for (const QString &field : row)
            QVERIFY2(!field.contains(QLatin1String("$argon2")), qPrintable(field));
    // the hashes are there, where only the owner reads them
    QVERIFY(directValue(QStringLiteral("select USERPASSWORD from RV_USRPWD where USERID='TESTER'"))
                .startsWith(QLatin1String("$argon2id$")));
    QVERIFY(c->request(session_request(QStringLiteral("MetaSql"), {"select * from RV_USRPWD"})).Status
            != DBO_STATUS_OK);
    QVERIFY(
        c->request(session_request(QStringLiteral("ExecSql"), {"update RV_USRPWD set USERPASSWORD = 'x'"}))
            .Status
        != DBO_STATUS_OK);
}

void tst_server_sessions::metaSql_writesRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("execute block") << "execute block as begin insert into TST_SESSION values (1); end";
    QTest::newRow("execute block with rows") << "execute block returns (n integer) as begin insert into "
                                                "TST_SESSION values (2); n = 1; suspend; end";
    QTest::newRow("insert") << "insert into TST_SESSION values (3)";
    QTest::newRow("insert returning") << "insert into TST_SESSION values (4) returning A";
    QTest::newRow("update") << "/* a comment first */ update TST_SESSION set A = 5";
    QTest::newRow("procedure") << "execute procedure SP_SESSION_BIND('X', 'Y')";
}

void tst_server_sessions::metaSql_writesRefused()
{
    QFETCH(QString, sql);
    auto c = connection();
    dbo_login(*c, QStringLiteral("TESTER"), QStringLiteral("TESTER"));
    const DboAnswer a = c->request(session_request(QStringLiteral("MetaSql"), {sql}));
    QCOMPARE(a.Status, DBO_STATUS_QUERY_FAILED);
    QVERIFY2(a.message().startsWith(QLatin1String("MetaSql only reads")), qPrintable(a.message()));
    QCOMPARE(directValue(QStringLiteral("select count(*) from TST_SESSION")), QStringLiteral("0"));
    // the same through a statement is the database's to judge: here the table is granted
    QCOMPARE(
        c->request(session_request(QStringLiteral("ExecSql"), {"insert into TST_SESSION values (9)"})).Status,
        DBO_STATUS_OK);
}

void tst_server_sessions::sessionKey_storedForTheRunOnly_andUnknownToWorkstations()
{
    QCOMPARE(directValue(QStringLiteral("select count(*) from RV_SESSION_KEY")), QStringLiteral("1"));
    auto c = connection();
    dbo_login(*c, QStringLiteral("TESTER"), QStringLiteral("TESTER"));
    QVERIFY(c->request(session_request(QStringLiteral("MetaSql"), {"select * from RV_SESSION_KEY"})).Status
            != DBO_STATUS_OK);

    // a second server run on the same database has a key of its own, removed when it ends; keys of runs
    // that ended more than a day ago without removing theirs go at the next start
    QSqlQuery q(m_db.connection());
    QVERIFY(q.exec(QStringLiteral("insert into RV_SESSION_KEY (KEYVALUE, STARTED) values ('crashed', "
                                  "dateadd(-2 day to current_timestamp))")));
    {
        Tfrm_server second;
        second.DatabaseFile = m_db.path();
        second.PortText = QStringLiteral("0");
        second.ConnectionKey = kSessionsKey;
        second.DataModuleCreate();
        QCOMPARE(directValue(QStringLiteral("select count(*) from RV_SESSION_KEY")), QStringLiteral("2"));
    }
    QCOMPARE(directValue(QStringLiteral("select count(*) from RV_SESSION_KEY")), QStringLiteral("1"));
    QCOMPARE(c->request(session_request(QStringLiteral("MetaSql"), {"select OUSERID from SP_SESSION_USER"}))
                 .Records.value(1),
             QStringList{"TESTER"});
}

QTEST_GUILESS_MAIN(tst_server_sessions)
#include "tst_server_sessions.moc"
