/*
 * Runs the login's server steps against an embedded server that listens on a free port and serves
 * a copy of the demo database: loading the company setup, authenticating users with their
 * counters, and reading the server port override. The test then reads the counters straight from
 * the database to check them. initTestCase builds the server, client connection and dataset once.
 * init renews the global settings and resets every user before each slot, so failures in one slot
 * do not carry into the next. Refusals arrive as AppError with the user-facing message. QtTest
 * runs the slots in declaration order, which keeps the slot that deletes the setup row last.
 */
#include <QtTest>

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/password_encoder.h"
#include "dataaccess/routines/rvglobal.h"
#include "shell/login_session_rules.h"
#include "support/testdb.h"

// The login's server steps against the embedded server over a copy of the demo database.
class tst_login_session : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void company_setup_is_loaded();
    void wrong_port_refused_after_the_company_name();
    void refusals_data();
    void refusals();
    void wrong_password_counts_a_failure();
    void lock_out_after_the_limit();
    void no_lock_out_with_limit_zero();
    void success_counts_and_fills_settings();
    void server_port_override_tolerates_a_missing_procedure();
    void missing_setup_row_refused();

private:
    // The -1 defaults remain when the user row is not found.
    struct Counters
    {
        int fail = -1;
        int success = -1;
        QString status;
        QDateTime last;
    };
    Counters counters(const QString &user);
    void exec(const QString &sql);
    LoginUserRow login(const QString &user, const QString &password, int maxTry);

    TestDatabase m_db;
    // Created first and kept for the whole run, so any message box raised by the login code gets
    // an answer.
    MessageBoxAnswerer *m_boxes = nullptr;
    Tfrm_server *m_server = nullptr;
    TdbOClientConnection *m_conn = nullptr;
    TdbOClientDataset *m_ds = nullptr;
    TRVglobal *m_g = nullptr;
};

void tst_login_session::initTestCase()
{
    QVERIFY(m_db.isValid());
    m_boxes = new MessageBoxAnswerer;
    m_server = new Tfrm_server;
    m_server->DatabaseFile = m_db.path();
    // Port "0" lets the server pick a free port. The client then connects to ListeningPort, which
    // must not be 0.
    m_server->PortText = QStringLiteral("0");
    // The client sets the same key below, so the connection is accepted.
    m_server->ConnectionKey = "login-test-key";
    m_server->DataModuleCreate();
    QVERIFY(m_server->ListeningPort() != 0);
    m_conn = new TdbOClientConnection;
    m_conn->Server = QStringLiteral("localhost");
    m_conn->Port = QString::number(m_server->ListeningPort());
    m_conn->ConnectionKey = "login-test-key";
    m_ds = new TdbOClientDataset;
}

void tst_login_session::cleanupTestCase()
{
    delete m_ds;
    delete m_conn;
    delete m_server;
    delete m_boxes;
    delete m_g;
}

void tst_login_session::init()
{
    // A fresh global for each slot keeps a previous login's user code and server settings out.
    // Port 5001 is the one the demo setup accepts.
    delete m_g;
    m_g = new TRVglobal;
    m_g->setServerPort(QStringLiteral("5001"));
    m_g->setServerIp(QStringLiteral("localhost"));
    // Resets every user row, including status and last-login fields, so each slot starts with zero
    // counters and active users.
    exec(QStringLiteral("update rv_usr set FailLoginCount=0, SuccessLoginCount=0, LastLoginStatus=null, "
                        "LastLoginTime=null, Status='O'"));
}

void tst_login_session::exec(const QString &sql)
{
    QSqlQuery q(m_db.connection());
    // On failure, the database's error text is shown with the assertion.
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
}

tst_login_session::Counters tst_login_session::counters(const QString &user)
{
    QSqlQuery q(m_db.connection());
    q.exec(QStringLiteral("select FailLoginCount, SuccessLoginCount, LastLoginStatus, LastLoginTime "
                          "from rv_usr where UserID='%1'")
               .arg(user));
    Counters c;
    // When no row is found, the struct keeps its -1 defaults.
    if (q.next())
        c = Counters{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toDateTime()};
    return c;
}

LoginUserRow tst_login_session::login(const QString &user, const QString &password, int maxTry)
{
    // The server takes the limit of failed logins from the company setup.
    exec(QStringLiteral("update setup set UserLoginMaxTry=%1").arg(maxTry));
    // Authentication uses the connection and the global settings. Only the setup load needs the
    // dataset.
    return authenticate_user(*m_conn, user, password, *m_g);
}

void tst_login_session::company_setup_is_loaded()
{
    // 5 is the limit stored in the demo copy; this slot runs before any slot that calls login()
    // and rewrites it.
    const CompanySetupResult r = load_company_setup(*m_conn, *m_ds, QStringLiteral("ini name"), *m_g);
    QCOMPARE(r.language_id, QStringLiteral("C"));
    QCOMPARE(r.max_try, 5);
    QVERIFY(!m_g->CompName().isEmpty());
    QCOMPARE(m_g->CompAliasName(), QStringLiteral("沃岚演示"));
    QCOMPARE(m_g->CompPfx(), QStringLiteral("WL"));
    QCOMPARE(m_g->CompCur(), QStringLiteral("RMB"));
    QCOMPARE(m_g->CompFiscalMon(), 1);
    QCOMPARE(m_g->CompVersionNo(), QStringLiteral("1.0.0.0"));
    QCOMPARE(m_g->RptDateFormat(), QStringLiteral("yyyy/mm/dd"));
    QVERIFY(m_g->RptPrtCoName());
    QVERIFY(!m_g->UserLevelHierarchy());
}

void tst_login_session::wrong_port_refused_after_the_company_name()
{
    // The demo setup belongs to port 5001, so selecting 8001 must be refused.
    m_g->setServerPort(QStringLiteral("8001"));
    try {
        load_company_setup(*m_conn, *m_ds, QString(), *m_g);
        QFAIL("a setup of port 5001 was accepted on 8001");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QStringLiteral("端口错误,请与管理员联系 ! "));
    }
    QVERIFY(!m_g->CompName().isEmpty());     // copied before the port test
    QVERIFY(m_g->CompAliasName().isEmpty()); // not after it
}

void tst_login_session::missing_setup_row_refused()
{
    // Runs last: the database copy has no setup row afterwards.
    exec(QStringLiteral("delete from SETUP"));
    try {
        load_company_setup(*m_conn, *m_ds, QString(), *m_g);
        QFAIL("no setup row was accepted");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QStringLiteral("您的系统数据库出现严重错误,请与管理员联系 ! "));
    }
}

void tst_login_session::refusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QString>("message");
    // Putting quote characters in the user id still gives "unknown user", not a match on some row.
    // Another user's valid password counts as a wrong password.
    QTest::newRow("unknown user") << "NOBODY"
                                  << "X"
                                  << ""
                                  << "错误:用户名不存在,请与管理员联系 ! ";
    QTest::newRow("quote in the user id") << "A' OR '1'='1"
                                          << "X"
                                          << ""
                                          << "错误:用户名不存在,请与管理员联系 ! ";
    QTest::newRow("cancelled user") << "ADMIN"
                                    << "ADMIN"
                                    << "update rv_usr set Status='X' where UserID='ADMIN'"
                                    << "错误:无效的用户名,请与管理员联系 ! ";
    QTest::newRow("wrong password") << "ADMIN"
                                    << "WRONG"
                                    << ""
                                    << "错误:用户密码错误,请与管理员联系 ! ";
    QTest::newRow("another user's password") << "ADMIN"
                                             << "SUPERVISOR"
                                             << ""
                                             << "错误:用户密码错误,请与管理员联系 ! ";
}

void tst_login_session::refusals()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, prepare);
    QFETCH(QString, message);
    // The prepare statement runs before the login; init undoes it for the next row.
    if (!prepare.isEmpty())
        exec(prepare);
    try {
        login(user, password, 5);
        QFAIL("login was accepted");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), message);
    }
    // A refused login fills in no user code and leaves other users' fail counts untouched.
    QVERIFY(m_g->UserCode().isEmpty());
    QCOMPARE(counters(QStringLiteral("SUPERVISOR")).fail, 0);
}

void tst_login_session::wrong_password_counts_a_failure()
{
    // One wrong password sets the fail count to 1, the status to "Fail" and the time to the
    // client's date at midnight.
    QVERIFY_THROWS_EXCEPTION(AppError, login(QStringLiteral("ADMIN"), QStringLiteral("WRONG"), 5));
    const Counters c = counters(QStringLiteral("ADMIN"));
    QCOMPARE(c.fail, 1);
    QCOMPARE(c.success, 0);
    QCOMPARE(c.status, QStringLiteral("Fail"));
    QCOMPARE(c.last, QDateTime(QDate::currentDate(), QTime(0, 0))); // the client's date only
    QCOMPARE(counters(QStringLiteral("SUPERVISOR")).fail, 0);
}

void tst_login_session::lock_out_after_the_limit()
{
    // Three failures with a limit of 3 reach the limit, so even the right password is then refused
    // as locked.
    for (int i = 0; i < 3; ++i)
        QVERIFY_THROWS_EXCEPTION(AppError, login(QStringLiteral("ADMIN"), QStringLiteral("WRONG"), 3));
    QCOMPARE(counters(QStringLiteral("ADMIN")).fail, 3);
    try {
        login(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), 3);
        QFAIL("a locked user logged in");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QStringLiteral("错误:该用户已经被锁定,请与管理员联系 ! "));
    }
    const Counters c = counters(QStringLiteral("ADMIN"));
    QCOMPARE(c.fail, 3); // the locked refusal changes nothing
    QCOMPARE(c.success, 0);
    // Back below the limit (user maintenance), the user gets in again.
    exec(QStringLiteral("update rv_usr set FailLoginCount=2 where UserID='ADMIN'"));
    login(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), 3);
    QCOMPARE(counters(QStringLiteral("ADMIN")).fail, 2); // a success does not reset it
}

void tst_login_session::no_lock_out_with_limit_zero()
{
    // With a limit of 0, even 500 earlier failures do not lock the user out.
    exec(QStringLiteral("update rv_usr set FailLoginCount=500 where UserID='ADMIN'"));
    login(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), 0);
    QCOMPARE(counters(QStringLiteral("ADMIN")).success, 1);
    // Passwords are upper case: the same letters typed small are accepted.
    login(QStringLiteral("ADMIN"), QStringLiteral("admin"), 0);
    QCOMPARE(counters(QStringLiteral("ADMIN")).success, 2);
}

void tst_login_session::success_counts_and_fills_settings()
{
    // The demo copy gives SUPERVISOR level 99, type "0" and the load-all-records override.
    const LoginUserRow row = login(QStringLiteral("SUPERVISOR"), QStringLiteral("SUPERVISOR"), 5);
    QCOMPARE(row.user_id, QStringLiteral("SUPERVISOR"));
    QVERIFY(!row.name.isEmpty());
    QCOMPARE(row.show_wh_warning, QStringLiteral("N"));
    QCOMPARE(m_g->UserCode(), QStringLiteral("SUPERVISOR"));
    QCOMPARE(m_g->UserLevel(), 99);
    QCOMPARE(m_g->UserTypeNo(), QStringLiteral("0"));
    QVERIFY(m_g->LoadAllRecordOverride());
    const Counters c = counters(QStringLiteral("SUPERVISOR"));
    QCOMPARE(c.success, 1);
    QCOMPARE(c.fail, 0);
    QVERIFY(c.status.isEmpty()); // stamped only when the status dialog is confirmed

    // The test server lets only TEST and SUPERVISOR in, before anything is read.
    m_g->setServerIp(m_g->ServerTesting());
    try {
        login(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), 5);
        QFAIL("ADMIN logged in on the test server");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QStringLiteral("在测试服务器中，只能用Test/Supervisor 用户,请与管理员联系 ! "));
    }
    login(QStringLiteral("SUPERVISOR"), QStringLiteral("SUPERVISOR"), 5);
    QCOMPARE(counters(QStringLiteral("SUPERVISOR")).success, 2);
}

void tst_login_session::server_port_override_tolerates_a_missing_procedure()
{
    // When the procedure is missing, the call returns an empty string instead of throwing.
    QCOMPARE(server_port_override(*m_conn, *m_ds), QString());
}

// No QApplication is created, since the server and client here run without widgets.
QTEST_GUILESS_MAIN(tst_login_session)
#include "tst_login_session.moc"
