// Who a connection runs for, through a real server on a test database: nothing but the login's reads
// before the login, the attachment bound to the connection's user whatever worker runs the request and by
// nobody else, sessions that end with their user, tokens that join only where they were given, logins of
// one user at once, guesses counted and checked a bounded number at a time, the password hashes never in
// an answer, and MetaSql reading only.

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_login_client.h"
#include "dataaccess/client/message_language.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/wire/dbo_login.h"
#include "dataaccess/routines/login_checks.h"
#include "dataaccess/server/server_sessions.h"
#include "dataaccess/server/sql_judge.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include "raw_client.h"

#include <QDir>
#include <QFile>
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
    void binding_cannotBeForgedByAWorkstation();
    void bindings_ofGoneAttachmentsRemovedAtTheStart();
    void session_endsWithItsUser_data();
    void session_endsWithItsUser();
    void ownPasswordChange_endsTheOtherSessions_thisOneGoesOn();
    void token_joinsOnlyFromTheAddressThatLoggedIn();
    void loginOfAConnectionGone_keepsNothing();
    void loginsOfOneUserAtOnce_allAnswer();
    void parallelWrongGuesses_allCounted_checksBounded();
    void textsReachingOtherSessions_refusedThroughEveryFunction_data();
    void textsReachingOtherSessions_refusedThroughEveryFunction();
    void packetLists_answerOnlyTheirUser();
    void serverTexts_followTheSessionLanguage_data();
    void serverTexts_followTheSessionLanguage();

    // The server's own attachments ended by the engine (an administrator, a shutdown).
    void watchAttachmentEnded_sessionsEndAllTheSame_andTheWatchListensAgain();
    void ownerAttachmentEnded_nextLoginServed_data();
    void ownerAttachmentEnded_nextLoginServed();

private:
    std::unique_ptr<TdbOClientConnection> connection() const;
    QString directValue(const QString &sql);
    // The rows of the session numbers the server's workers (the program's database user) have read.
    QString sessionNumbersReadByWorkers();
    bool directExec(const QString &sql, const QVariantList &values = {});
    // A server of many workers on the same database, for requests that must run at once.
    std::unique_ptr<Tfrm_server> wideServer();
    static DboRequest loginRequest(const QString &user, const QString &password)
    {
        return session_request(kDboLoginFunction, {kDboLoginAction, user, password});
    }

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
    QVERIFY(add_test_user(m_db, QStringLiteral("CLERK2"), QStringLiteral("CLERK2"), 10));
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
    QVERIFY(q.exec(QStringLiteral("update RV_USR set LEVELNO = 10 where USERID = 'CLERK1'")));
}

std::unique_ptr<TdbOClientConnection> tst_server_sessions::connection() const
{
    auto c = std::make_unique<TdbOClientConnection>();
    c->Server = QStringLiteral("127.0.0.1");
    c->Port = QString::number(m_server->ListeningPort());
    c->ConnectionKey = kSessionsKey;
    return c;
}

bool tst_server_sessions::directExec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(m_db.connection());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

std::unique_ptr<Tfrm_server> tst_server_sessions::wideServer()
{
    auto s = std::make_unique<Tfrm_server>();
    s->DatabaseFile = m_db.path();
    s->PortText = QStringLiteral("0");
    s->ConnectionKey = kSessionsKey;
    s->Settings.ConnectPauseMs = 0;
    s->Settings.Workers = 8;
    s->Settings.MaxWorkers = 48;
    s->Settings.SlowRequestMs = 50;
    s->DataModuleCreate();
    return s;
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
    // a cancelled user is refused, and a connection logged in as him no longer acts for him (cancelled here
    // past the server, which learns it from the database's event a moment after the commit)
    const quint64 readBefore = m_server->sessions()->numbersRead();
    QVERIFY(q.exec(QStringLiteral("update RV_USR set STATUS = 'X' where USERID = 'CLERK1'")));
    QTRY_VERIFY_WITH_TIMEOUT(m_server->sessions()->numbersRead() > readBefore, 60000);
    QCOMPARE(c->request(session_request(QStringLiteral("MetaSql"), {"select OUSERID from SP_SESSION_USER"}))
                 .Status,
             DBO_STATUS_LOGIN_REFUSED);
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
    QVERIFY2(a.message().startsWith(QStringLiteral("MetaSql 只读取")), qPrintable(a.message()));
    QCOMPARE(directValue(QStringLiteral("select count(*) from TST_SESSION")), QStringLiteral("0"));
    // the same through a statement is the database's to judge: here the table is granted
    QCOMPARE(
        c->request(session_request(QStringLiteral("ExecSql"), {"insert into TST_SESSION values (9)"})).Status,
        DBO_STATUS_OK);
}

void tst_server_sessions::binding_cannotBeForgedByAWorkstation()
{
    const DboRequest who =
        session_request(QStringLiteral("MetaSql"), {"select OUSERID, OLEVELNO from SP_SESSION_USER"});
    auto clerk = connection();
    dbo_login(*clerk, QStringLiteral("CLERK1"), QStringLiteral("CLERK1"));
    const QString attachment = clerk
                                   ->request(session_request(QStringLiteral("MetaSql"),
                                                             {"select CURRENT_CONNECTION from RDB$DATABASE"}))
                                   .Records.value(1)
                                   .value(0);
    QVERIFY(!attachment.isEmpty());
    // the binding a clerk would make for himself, then use within the same statement or the next ones
    const QStringList forgeries = {
        "execute block as begin execute procedure SP_SESSION_BIND(CURRENT_CONNECTION, 'TESTER', null); "
        "update RV_USR set LEVELNO = 99 where USERID = 'CLERK1'; end",
        "execute procedure SP_SESSION_BIND(" + attachment + ", 'TESTER', null)",
        "update or insert into RV_SESSION_BOUND (ATTACHMENTID, USERID, SESSIONNO) values (" + attachment
            + ", 'TESTER', (select SESSIONNO from RV_USRSESSION where USERID = 'TESTER')) matching "
              "(ATTACHMENTID)",
        "update RV_USRSESSION set SESSIONNO = SESSIONNO where USERID = 'CLERK1'"};
    for (const QString &sql : forgeries) {
        const DboAnswer a = clerk->request(session_request(QStringLiteral("ExecSql"), {sql}));
        QVERIFY2(a.Status != DBO_STATUS_OK, qPrintable(sql));
        QCOMPARE(clerk->request(who).Records.value(1), (QStringList{"CLERK1", "10"}));
    }
    QCOMPARE(directValue(QStringLiteral("select LEVELNO from RV_USR where USERID='CLERK1'")),
             QStringLiteral("10"));
    // what binds an attachment is not in the file: a copy of it has nothing that binds
    QCOMPARE(directValue(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = "
                                        "'RV_SESSION_KEY'")),
             QStringLiteral("0"));
}

void tst_server_sessions::bindings_ofGoneAttachmentsRemovedAtTheStart()
{
    auto c = connection();
    dbo_login(*c, QStringLiteral("TESTER"), QStringLiteral("TESTER"));
    QVERIFY(
        c->request(session_request(QStringLiteral("MetaSql"), {"select OUSERID from SP_SESSION_USER"})).Status
        == DBO_STATUS_OK);
    // a run that crashed left a binding of an attachment that is gone; this run's stay
    QVERIFY(directExec(QStringLiteral("insert into RV_SESSION_BOUND (ATTACHMENTID, USERID, SESSIONNO) values "
                                      "(999999999, 'TESTER', 1)")));
    {
        Tfrm_server second;
        second.DatabaseFile = m_db.path();
        second.PortText = QStringLiteral("0");
        second.ConnectionKey = kSessionsKey;
        second.DataModuleCreate();
        QVERIFY(second.ListeningPort() != 0);
    }
    QCOMPARE(
        directValue(QStringLiteral("select count(*) from RV_SESSION_BOUND where ATTACHMENTID = 999999999")),
        QStringLiteral("0"));
    // what is left belongs to attachments that are there, this run's among them
    QCOMPARE(directValue(QStringLiteral("select count(*) from RV_SESSION_BOUND where ATTACHMENTID not in "
                                        "(select MON$ATTACHMENT_ID from MON$ATTACHMENTS)")),
             QStringLiteral("0"));
    QCOMPARE(c->request(session_request(QStringLiteral("MetaSql"), {"select OUSERID from SP_SESSION_USER"}))
                 .Records.value(1),
             QStringList{"TESTER"});
}

QString tst_server_sessions::sessionNumbersReadByWorkers()
{
    return directValue(QStringLiteral(
        "select coalesce(sum(r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS), 0) from MON$TABLE_STATS t "
        "join MON$RECORD_STATS r on r.MON$STAT_ID = t.MON$RECORD_STAT_ID join MON$ATTACHMENTS a on "
        "a.MON$STAT_ID = t.MON$STAT_ID where t.MON$TABLE_NAME = 'RV_USRSESSION' and a.MON$USER = 'WOLAN'"));
}

void tst_server_sessions::session_endsWithItsUser_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("said");
    // Through the server: an administrator's screen. Outside it: the owner with isql, whose change the
    // server learns from the database's event a moment after the commit.
    QTest::addColumn<bool>("outside");
    QTest::newRow("cancelled") << "update RV_USR set STATUS = 'X' where USERID = 'CLERK2'"
                               << kMsgCancelledUser + kLoginMessageSuffix << false;
    QTest::newRow("deleted") << "delete from RV_USR where USERID = 'CLERK2'"
                             << kMsgUnknownUser + kLoginMessageSuffix << false;
    // the user screen stores a new password for him
    QTest::newRow("password set by an administrator")
        << "update RV_USR set USERPASSWORD = ? where USERID = 'CLERK2'" << kMsgPasswordChanged << false;
    QTest::newRow("cancelled outside the server") << "update RV_USR set STATUS = 'X' where USERID = 'CLERK2'"
                                                  << kMsgCancelledUser + kLoginMessageSuffix << true;
    QTest::newRow("password set outside the server")
        << "update RV_USR set USERPASSWORD = ? where USERID = 'CLERK2'" << kMsgPasswordChanged << true;
}

void tst_server_sessions::session_endsWithItsUser()
{
    QFETCH(QString, change);
    QFETCH(QString, said);
    QFETCH(bool, outside);
    const auto restore =
        qScopeGuard([this] { add_test_user(m_db, QStringLiteral("CLERK2"), QStringLiteral("CLERK2"), 10); });
    const DboRequest who =
        session_request(QStringLiteral("MetaSql"), {"select OUSERID from SP_SESSION_USER"});
    const DboRequest write =
        session_request(QStringLiteral("ExecSql"), {"insert into TST_SESSION values (7)"});
    auto first = connection();
    const DboLoginResult login = dbo_login(*first, QStringLiteral("CLERK2"), QStringLiteral("CLERK2"));
    auto joined = connection();
    joined->SessionToken = login.token;
    QCOMPARE(first->request(who).Records.value(1), QStringList{"CLERK2"});
    QCOMPARE(joined->request(who).Records.value(1), QStringList{"CLERK2"});

    // The session holds without a statement per request: the server keeps the numbers in memory.
    QTRY_VERIFY(m_server->sessions()->numbersRead() > 0);
    QCOMPARE(first->request(who).Records.value(1), QStringList{"CLERK2"}); // known to memory from here on
    // (a request that asks the database nothing about sessions: SP_SESSION_USER reads the number itself)
    const DboRequest plain = session_request(QStringLiteral("MetaSql"), {"select 1 from RDB$DATABASE"});
    const QString numbersRead = sessionNumbersReadByWorkers();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(joined->request(plain).Status, DBO_STATUS_OK);
    QCOMPARE(sessionNumbersReadByWorkers(), numbersRead);

    if (outside) {
        QVERIFY(change.contains(QLatin1Char('?'))
                    ? directExec(change, {encode_password(QStringLiteral("OTHER"))})
                    : directExec(change));
        // seen once the database's event has come
        QTRY_COMPARE(first->request(who).Status, DBO_STATUS_LOGIN_REFUSED);
    } else {
        auto admin = connection();
        dbo_login(*admin, QStringLiteral("TESTER"), QStringLiteral("TESTER"));
        const QString sql = QString(change).replace(
            QLatin1Char('?'),
            QLatin1Char('\'') + encode_password(QStringLiteral("OTHER")) + QLatin1Char('\''));
        QCOMPARE(admin->request(session_request(QStringLiteral("ExecSql"), {sql})).Status, DBO_STATUS_OK);
    }
    // from the next request on, on every connection of the session, reads and writes alike
    for (TdbOClientConnection *c : {first.get(), joined.get()}) {
        const DboAnswer a = c->request(who);
        QCOMPARE(a.Status, DBO_STATUS_LOGIN_REFUSED);
        QCOMPARE(a.message(), said);
        QCOMPARE(c->request(write).Status, DBO_STATUS_LOGIN_REFUSED);
    }
    QCOMPARE(directValue(QStringLiteral("select count(*) from TST_SESSION")), QStringLiteral("0"));
    // the token joins no more, also once the user is there again as he was
    add_test_user(m_db, QStringLiteral("CLERK2"), QStringLiteral("CLERK2"), 10);
    auto later = connection();
    later->SessionToken = login.token;
    QCOMPARE(later->request(who).Status, DBO_STATUS_LOGIN_REFUSED);
    // a new login is a new session
    dbo_login(*later, QStringLiteral("CLERK2"), QStringLiteral("CLERK2"));
    QCOMPARE(later->request(who).Records.value(1), QStringList{"CLERK2"});
}

void tst_server_sessions::ownPasswordChange_endsTheOtherSessions_thisOneGoesOn()
{
    const auto restore =
        qScopeGuard([this] { add_test_user(m_db, QStringLiteral("CLERK2"), QStringLiteral("CLERK2"), 10); });
    const DboRequest who =
        session_request(QStringLiteral("MetaSql"), {"select OUSERID from SP_SESSION_USER"});
    // the program that changes it (two connections of one login) and another program of the same user
    auto mine = connection();
    const QString oldToken = dbo_login(*mine, QStringLiteral("CLERK2"), QStringLiteral("CLERK2")).token;
    auto mineToo = connection();
    mineToo->SessionToken = oldToken;
    QCOMPARE(mineToo->request(who).Records.value(1), QStringList{"CLERK2"});
    auto elsewhere = connection();
    dbo_login(*elsewhere, QStringLiteral("CLERK2"), QStringLiteral("CLERK2"));

    const DboAnswer changed =
        dbo_change_password(*mine, QStringLiteral("CLERK2"), QStringLiteral("NEW2"), QStringLiteral("NEW2"));
    QCOMPARE(changed.Status, DBO_STATUS_OK);
    QVERIFY(mine->SessionToken != oldToken);
    QCOMPARE(mineToo->SessionToken, mine->SessionToken);
    QCOMPARE(mine->request(who).Records.value(1), QStringList{"CLERK2"});
    QCOMPARE(mineToo->request(who).Records.value(1), QStringList{"CLERK2"});
    mineToo->disconnectFromServer(); // opened anew, it joins with the fresh token
    QCOMPARE(mineToo->request(who).Records.value(1), QStringList{"CLERK2"});

    const DboAnswer ended = elsewhere->request(who);
    QCOMPARE(ended.Status, DBO_STATUS_LOGIN_REFUSED);
    QCOMPARE(ended.message(), kMsgPasswordChanged);
    auto stale = connection();
    stale->SessionToken = oldToken;
    QCOMPARE(stale->request(who).Status, DBO_STATUS_LOGIN_REFUSED);
}

void tst_server_sessions::token_joinsOnlyFromTheAddressThatLoggedIn()
{
    auto c = connection(); // from 127.0.0.1
    const QString token = dbo_login(*c, QStringLiteral("CLERK1"), QStringLiteral("CLERK1")).token;
    DboRequest join = session_request(kDboLoginFunction, {kDboJoinAction, token});
    join.Language = QStringLiteral("C");
    const DboRequest who =
        session_request(QStringLiteral("MetaSql"), {"select OUSERID from SP_SESSION_USER"});

    RawClient other(m_server->ListeningPort(), QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(other.authenticate(kSessionsKey));
    const DboAnswer refused = other.ask(join);
    QCOMPARE(refused.Status, DBO_STATUS_LOGIN_REFUSED);
    QVERIFY2(refused.message().contains(QStringLiteral("另一个工作站")), qPrintable(refused.message()));
    QCOMPARE(other.ask(who).Status, DBO_STATUS_NOT_LOGGED_IN);

    RawClient same(m_server->ListeningPort(), QHostAddress(QStringLiteral("127.0.0.1")));
    QVERIFY(same.authenticate(kSessionsKey));
    QCOMPARE(same.ask(join).Status, DBO_STATUS_OK);
    QCOMPARE(same.ask(who).Records.value(1), QStringList{"CLERK1"});
}

void tst_server_sessions::loginOfAConnectionGone_keepsNothing()
{
    // A login or a join that ends after its connection closed: the connection's end stopped it first.
    ServerSessions sessions(ServerSessions::OwnerDatabase{});
    std::atomic<bool> stop{false};
    ServerContext context;
    context.Session = 41;
    context.Client = QStringLiteral("127.0.0.1");
    context.Stop = &stop;
    const std::optional<QString> token = sessions.logIn(context, QStringLiteral("CLERK1"), 5);
    QVERIFY(token);
    QCOMPARE(sessions.userOf(41), std::optional<QString>(QStringLiteral("CLERK1")));
    sessions.connectionGone(41);
    stop = true;
    context.Session = 42;
    QVERIFY(!sessions.logIn(context, QStringLiteral("CLERK1"), 5));
    QVERIFY(!sessions.userOf(42));
    QString why;
    QVERIFY(!sessions.join(context, *token, &why));
    QVERIFY(!sessions.userOf(42));
}

void tst_server_sessions::loginsOfOneUserAtOnce_allAnswer()
{
    auto wide = wideServer();
    QVERIFY(wide->ListeningPort() != 0);
    constexpr int kLogins = 16;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < kLogins; ++i) {
        clients.push_back(std::make_unique<RawClient>(wide->ListeningPort()));
        QVERIFY(clients.back()->authenticate(kSessionsKey));
    }
    // all sent before any answer is read
    for (auto &c : clients)
        c->write(c->sealed(encode_request(loginRequest(QStringLiteral("CLERK1"), QStringLiteral("CLERK1")))));
    for (auto &c : clients) {
        const DboAnswer a = c->readAnswer(120000);
        QVERIFY2(a.Status == DBO_STATUS_OK, qPrintable(QString::number(a.Status) + a.message()));
    }
    QCOMPARE(directValue(QStringLiteral("select SUCCESSLOGINCOUNT from RV_USR where USERID='CLERK1'")),
             QString::number(kLogins));
    QVERIFY(wide->dbORequestBroker1().sessions()->checks().peak()
            <= wide->dbORequestBroker1().sessions()->checks().maxRunning());
}

void tst_server_sessions::parallelWrongGuesses_allCounted_checksBounded()
{
    QVERIFY(directExec(QStringLiteral("update SETUP set USERLOGINMAXTRY = 0")));
    auto wide = wideServer();
    QVERIFY(wide->ListeningPort() != 0);
    PasswordCheckGate &gate = wide->dbORequestBroker1().sessions()->checks();
    QVERIFY(gate.maxRunning() >= 1);
    QVERIFY(gate.maxPerAddress() < gate.maxRunning() || gate.maxRunning() == 1);
    // one workstation guesses from many connections at once, another logs in meanwhile
    constexpr int kGuesses = 24;
    std::vector<std::unique_ptr<RawClient>> guessers;
    for (int i = 0; i < kGuesses; ++i) {
        guessers.push_back(
            std::make_unique<RawClient>(wide->ListeningPort(), QHostAddress(QStringLiteral("127.0.0.2"))));
        QVERIFY(guessers.back()->authenticate(kSessionsKey));
    }
    RawClient clerk(wide->ListeningPort());
    QVERIFY(clerk.authenticate(kSessionsKey));
    for (int i = 0; i < kGuesses; ++i)
        guessers[i]->write(guessers[i]->sealed(
            encode_request(loginRequest(QStringLiteral("TESTER"), QStringLiteral("GUESS%1").arg(i)))));
    const DboAnswer clerkLogin =
        clerk.ask(loginRequest(QStringLiteral("CLERK1"), QStringLiteral("CLERK1")), 120000);
    QCOMPARE(clerkLogin.Status, DBO_STATUS_OK);
    for (auto &g : guessers) {
        const DboAnswer a = g->readAnswer(120000);
        QCOMPARE(a.Status, DBO_STATUS_LOGIN_REFUSED);
        QCOMPARE(a.message(), kMsgWrongPassword + kLoginMessageSuffix);
    }
    QCOMPARE(directValue(QStringLiteral("select FAILLOGINCOUNT from RV_USR where USERID='TESTER'")),
             QString::number(kGuesses));
    // never more checks at once than the bound, nor from the guessing workstation more than its share
    QVERIFY(gate.peak() >= 1);
    QVERIFY2(gate.peak() <= gate.maxRunning(), qPrintable(QString::number(gate.peak())));
    QVERIFY2(gate.peakPerAddress() <= gate.maxPerAddress(),
             qPrintable(QString::number(gate.peakPerAddress())));
}

void tst_server_sessions::textsReachingOtherSessions_refusedThroughEveryFunction_data()
{
    // The request's SQL list: ExecSql and MetaSql run its lines joined by a line feed, ExecCacheSQL each
    // line as a statement of its own.
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<bool>("refused");
    // What a clerk would run as the database's owner: his own level raised.
    const QString raise =
        QStringLiteral("statement 'update RV_USR set LEVELNO = 99 where USERID = ''CLERK1''' "
                       "as user 'SYSDBA' password ''; end");
    const QString raiseQ = QStringLiteral("statement q'{update RV_USR set LEVELNO = 99 where USERID = "
                                          "'CLERK1'}' as user 'SYSDBA' password ''; end");
    QTest::newRow("comment ended by a carriage return")
        << QStringList{"execute block as begin --\r execute " + raise} << true;
    QTest::newRow("words split between lines")
        << QStringList{"execute block as begin execute", raise} << true;
    QTest::newRow("text opened on one line, closed on the next")
        << QStringList{"execute block as declare t varchar(9) = 'x", "'; begin execute " + raise} << true;
    QTest::newRow("monitoring after a comment ended by a carriage return")
        << QStringList{"select 1 as a --x\r, (select count(*) from mon$statements) as b from rdb$database"}
        << true;
    QTest::newRow("monitoring after a text split between lines")
        << QStringList{"select 'x", "' as a, s.MON$SQL_TEXT from MON$STATEMENTS s"} << true;
    QTest::newRow("q-text holding a quote")
        << QStringList{"execute block as declare t varchar(9) = q'{it's}'; begin execute " + raise} << true;
    QTest::newRow("q-text as the statement")
        << QStringList{"execute block as begin execute " + raiseQ} << true;
    QTest::newRow("q-text before monitoring")
        << QStringList{"select q'(it's)' as a, (select count(*) from mon$call_stack) as b from rdb$database"}
        << true;
    QTest::newRow("mixed case") << QStringList{"EXECUTE BLOCK AS BEGIN eXeCuTe StAtEmEnT 'update RV_USR set "
                                               "LEVELNO = 99 where USERID = ''CLERK1''' as user 'SYSDBA' "
                                               "password ''; END"}
                                << true;
    QTest::newRow("comments between the words")
        << QStringList{"execute block as begin execute /* x */ -- y\r\n" + raise} << true;
    QTest::newRow("quoted name") << QStringList{"select * from \"MON$ATTACHMENTS\""} << true;
    QTest::newRow("lower case, after a comment")
        << QStringList{"select * from /* all */ mon$transactions t"} << true;
    QTest::newRow("in a block") << QStringList{
        "execute block as declare n integer; begin select count(*) from MON$RECORD_STATS "
        "into n; end"} << true;
    QTest::newRow("text built at run time")
        << QStringList{"execute block as declare t varchar(100); begin execute statement 'select first 1 "
                       "mon' || '$sql_text from mon' || '$statements' into t; end"}
        << true;
    // The words inside texts, names and comments, and the database's own row, are no other session's:
    // these run (a query through MetaSql, a statement through the others).
    QTest::newRow("query with the words in texts")
        << QStringList{"select 'execute statement' as a, q'{MON$STATEMENTS '}' as b, 'x--' as c from "
                       "rdb$database"}
        << false;
    QTest::newRow("query with the words in comments")
        << QStringList{"select 1 as a /* execute statement */ -- from mon$statements\nfrom rdb$database"}
        << false;
    QTest::newRow("the database's row")
        << QStringList{"select MON$BACKUP_STATE, m.MON$PAGE_SIZE from MON$DATABASE m"} << false;
    QTest::newRow("statement with the words in texts and comments")
        << QStringList{"update TST_SESSION set A = 1 where 'execute statement' = q'{MON$STATEMENTS}' -- "
                       "execute\rand A = 2 /* statement */"}
        << false;
}

void tst_server_sessions::textsReachingOtherSessions_refusedThroughEveryFunction()
{
    QFETCH(QStringList, sql);
    QFETCH(bool, refused);
    auto c = connection();
    dbo_login(*c, QStringLiteral("CLERK1"), QStringLiteral("CLERK1"));
    const bool query = SqlJudge::reads_only(sql.join(QLatin1Char('\n')));
    for (const QString code : {"ExecSql", "ExecCacheSQL", "MetaSql"}) {
        const DboAnswer a = c->request(session_request(code, sql));
        const QString said = code + QStringLiteral(": ") + QString::number(a.Status) + a.message();
        if (refused)
            QVERIFY2(a.Status != DBO_STATUS_OK, qPrintable(said));
        else if (query == (code == QLatin1String("MetaSql")))
            QVERIFY2(a.Status == DBO_STATUS_OK, qPrintable(said));
        QCOMPARE(directValue(QStringLiteral("select LEVELNO from RV_USR where USERID='CLERK1'")),
                 QStringLiteral("10"));
        QCOMPARE(directValue(QStringLiteral("select count(*) from TST_SESSION")), QStringLiteral("0"));
    }
    // A read the engine would run is refused by the server, not by the engine.
    if (refused && sql.size() == 1 && SqlJudge::reads_only(sql.first())) {
        const DboAnswer a = c->request(session_request(QStringLiteral("MetaSql"), sql));
        QVERIFY2(a.message().contains(QStringLiteral("其他会话")), qPrintable(a.message()));
    }
}

void tst_server_sessions::packetLists_answerOnlyTheirUser()
{
    auto owner = connection();
    dbo_login(*owner, QStringLiteral("TESTER"), QStringLiteral("TESTER"));
    const QString list = QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS order by 1");
    DboRequest first = session_request(QStringLiteral("MetaSql"), {list});
    first.PacketSize = 5;
    const DboAnswer page = owner->request(first);
    QCOMPARE(page.Status, DBO_STATUS_OK);
    QCOMPARE(page.Records.last().value(0), DBO_PACKET_MARKER);
    const QString file = page.Records.last().at(1);
    const QString path = QDir(m_server->PacketFolder()).filePath(file);
    QVERIFY(QFile::exists(path));
    const auto packet = [&file](const QString &code) {
        DboRequest r = session_request(code, {});
        r.PacketSize = 5;
        r.PacketFile = file;
        return r;
    };

    // A connection nobody has logged in on, and another user's: neither reads the list nor removes it,
    // not even through a query that names it as its previous list.
    auto nobody = connection();
    auto clerk = connection();
    dbo_login(*clerk, QStringLiteral("CLERK1"), QStringLiteral("CLERK1"));
    for (TdbOClientConnection *c : {nobody.get(), clerk.get()}) {
        for (const QString code : {"NextPacket", "KillPacket"}) {
            const DboAnswer a = c->request(packet(code));
            QVERIFY2(a.Status != DBO_STATUS_OK, qPrintable(code + QString::number(a.Status)));
        }
        DboRequest read = session_request(QStringLiteral("MetaSql"), {"select VersionNo from setup"});
        read.PacketFile = file;
        QCOMPARE(c->request(read).Status, DBO_STATUS_OK);
        QVERIFY(QFile::exists(path));
    }

    // The owner reads on from where his first page ended, also on another connection of his login, and
    // removes it.
    QSqlQuery q(m_db.connection());
    QVERIFY(q.exec(list));
    QStringList names;
    while (q.next())
        names << q.value(0).toString().trimmed();
    const DboAnswer next = owner->request(packet(QStringLiteral("NextPacket")));
    QCOMPARE(next.Status, DBO_STATUS_OK);
    QCOMPARE(next.Records.value(0).value(0).trimmed(), names.value(5));
    auto again = connection();
    again->SessionToken = owner->SessionToken;
    const DboAnswer after = again->request(packet(QStringLiteral("NextPacket")));
    QCOMPARE(after.Status, DBO_STATUS_OK);
    QCOMPARE(after.Records.value(0).value(0).trimmed(), names.value(10));
    QCOMPARE(owner->request(packet(QStringLiteral("KillPacket"))).Status, DBO_STATUS_OK);
    QVERIFY(!QFile::exists(path));
}

void tst_server_sessions::serverTexts_followTheSessionLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("packet");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::newRow("unknown token") << kDboLoginFunction
                                   << QStringList{kDboJoinAction, QString(64, QLatin1Char('b'))} << QString()
                                   << "服务器不认识这个登录"
                                   << "This server does not know the session";
    QTest::newRow("MetaSql writes") << "MetaSql" << QStringList{"delete from TST_SESSION"} << QString()
                                    << "MetaSql 只读取"
                                    << "MetaSql only reads rows";
    QTest::newRow("unknown function") << "NoSuchCode" << QStringList{"x"} << QString() << "未知的功能代码"
                                      << "Unknown function code";
    QTest::newRow("packet file") << "NextPacket" << QStringList{} << "_dbOnosuch.dbt"
                                 << "找不到数据包文件"
                                 << "Packet file not found";
}

void tst_server_sessions::serverTexts_followTheSessionLanguage()
{
    QFETCH(QString, code);
    QFETCH(QStringList, sql);
    QFETCH(QString, packet);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    auto c = connection();
    dbo_login(*c, QStringLiteral("TESTER"), QStringLiteral("TESTER"));
    DboRequest r = session_request(code, sql);
    r.PacketFile = packet;
    DboAnswer a = c->request(r);
    QVERIFY(a.Status != DBO_STATUS_OK);
    QVERIFY2(a.message().contains(chinese), qPrintable(a.message()));
    const MessageLanguage inEnglish(QStringLiteral("E"));
    a = c->request(r);
    QVERIFY2(a.message().contains(english), qPrintable(a.message()));
}

// ---- the server's own attachments ended by the engine ----

void tst_server_sessions::watchAttachmentEnded_sessionsEndAllTheSame_andTheWatchListensAgain()
{
    const auto restore =
        qScopeGuard([this] { add_test_user(m_db, QStringLiteral("CLERK2"), QStringLiteral("CLERK2"), 10); });
    ServerSessions *sessions = m_server->sessions();
    const DboRequest who =
        session_request(QStringLiteral("MetaSql"), {"select OUSERID from SP_SESSION_USER"});
    auto c = connection();
    dbo_login(*c, QStringLiteral("CLERK2"), QStringLiteral("CLERK2"));
    QTRY_VERIFY(sessions->numbersRead() > 0);
    QCOMPARE(c->request(who).Records.value(1), QStringList{"CLERK2"});
    const qint64 watch = sessions->watchAttachment();
    QVERIFY(watch != 0);
    const quint64 readBefore = sessions->numbersRead();

    // The engine ends the watch's attachment, and so the events it waited for; a new password set outside
    // the server then is told to nobody.
    QVERIFY(directExec(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?"), {watch}));
    QVERIFY(directExec(QStringLiteral("update RV_USR set USERPASSWORD = ? where USERID = 'CLERK2'"),
                       {cheap_test_password_hash(QStringLiteral("OTHER"))}));
    const DboAnswer ended = c->request(who);
    QCOMPARE(ended.Status, DBO_STATUS_LOGIN_REFUSED);
    QCOMPARE(ended.message(), kMsgPasswordChanged);

    // The watch attaches anew, reads every number again and keeps them in memory as before,
    QTRY_VERIFY(sessions->watchAttachment() != 0 && sessions->watchAttachment() != watch);
    QTRY_VERIFY(sessions->numbersRead() > readBefore);
    auto again = connection();
    dbo_login(*again, QStringLiteral("CLERK2"), QStringLiteral("OTHER"));
    QCOMPARE(again->request(who).Records.value(1), QStringList{"CLERK2"});
    // (a request that asks the database nothing about sessions: SP_SESSION_USER reads the number itself)
    const DboRequest plain = session_request(QStringLiteral("MetaSql"), {"select 1 from RDB$DATABASE"});
    const QString numbersRead = sessionNumbersReadByWorkers();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(again->request(plain).Status, DBO_STATUS_OK);
    QCOMPARE(sessionNumbersReadByWorkers(), numbersRead);
    // and hears the database's event on its new attachment
    QVERIFY(directExec(QStringLiteral("update RV_USR set STATUS = 'X' where USERID = 'CLERK2'")));
    QTRY_COMPARE(again->request(who).Status, DBO_STATUS_LOGIN_REFUSED);
    QCOMPARE(again->request(who).message(), kMsgCancelledUser + kLoginMessageSuffix);
}

void tst_server_sessions::ownerAttachmentEnded_nextLoginServed_data()
{
    // What the one worker's owner link runs first once it was ended: the binding of the worker's
    // attachment to nobody (a statement), or, when it is bound to nobody already, the login's read.
    QTest::addColumn<bool>("boundToNobody");
    QTest::newRow("binding first") << false;
    QTest::newRow("login's read first") << true;
}

void tst_server_sessions::ownerAttachmentEnded_nextLoginServed()
{
    QFETCH(bool, boundToNobody);
    const DboRequest who =
        session_request(QStringLiteral("MetaSql"), {"select OUSERID from SP_SESSION_USER"});
    auto first = connection();
    dbo_login(*first, QStringLiteral("TESTER"), QStringLiteral("TESTER")); // the worker's owner link is made
    QCOMPARE(first->request(who).Records.value(1), QStringList{"TESTER"});
    QTRY_VERIFY(m_server->sessions()->watchAttachment() != 0);
    auto next = connection();
    if (boundToNobody)
        QCOMPARE(
            next->request(session_request(QStringLiteral("MetaSql"), {"select VersionNo from setup"})).Status,
            DBO_STATUS_OK);
    qint64 module = 0;
    {
        QSqlQuery q(m_server->Database1());
        QVERIFY(q.exec(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")) && q.next());
        module = q.value(0).toLongLong();
    }
    // Every attachment of the owner but this test's own, the server module's and the watch's: the owner
    // links of the one worker and of the login lane's workers, all ended at once.
    const QString links = QStringLiteral("from MON$ATTACHMENTS where MON$USER = CURRENT_USER and "
                                         "MON$SYSTEM_FLAG = 0 and MON$ATTACHMENT_ID "
                                         "not in (CURRENT_CONNECTION, %1, %2)")
                              .arg(module)
                              .arg(m_server->sessions()->watchAttachment());
    QVERIFY(directValue(QStringLiteral("select count(*) ") + links).toInt() >= 1);
    QVERIFY(directExec(QStringLiteral("delete ") + links));
    QCOMPARE(directValue(QStringLiteral("select count(*) ") + links), QStringLiteral("0"));

    // Another user's login: the worker's attachment bound and his row read, both through the owner.
    const DboAnswer login = next->request(loginRequest(QStringLiteral("CLERK1"), QStringLiteral("CLERK1")));
    QVERIFY2(login.Status == DBO_STATUS_OK, qPrintable(login.message()));
    QCOMPARE(next->request(who).Records.value(1), QStringList{"CLERK1"});
    QCOMPARE(first->request(who).Records.value(1), QStringList{"TESTER"});
    QVERIFY(directValue(QStringLiteral("select count(*) ") + links).toInt() >= 1);
}

QTEST_GUILESS_MAIN(tst_server_sessions)
#include "tst_server_sessions.moc"
