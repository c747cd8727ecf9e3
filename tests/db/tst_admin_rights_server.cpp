/*
 * Checks, through a running server and its client connections, that statements changing the
 * administration tables take effect only for a login with the rights to make them. Each test
 * starts with a fresh database seeded in init, a server opened on that database, and three
 * connections: one never logged in, a level 1 clerk holding only the PO rights, and the level 99
 * SUPERVISOR. Each data row pairs a forged statement with a query run directly on the database, so
 * the test can compare that query's value before and after each connection tries the statement. A
 * second test checks that a differently cased or padded copy of a user id can neither be inserted
 * nor log in as anyone but the stored user.
 */
#include <QtTest>

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/server/dm_server.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include <QSqlQuery>

#include <memory>

// The administration tables through the program's own server, as a workstation holding the connection key
// reaches them: whatever SQL a connection sends, what the administration programs maintain is stored only
// for a login that may. Three connections try each forgery: one on which nobody logged in, one of a clerk
// and one of the supervisor.
namespace {

// Shared by the server in init and by every client in connect.
const QByteArray kServerKey = "admin-rights-server-key";

// Wraps one SQL statement with the function code the server dispatches on, for example ExecSql or
// MetaSql.
DboRequest request(const QString &code, const QString &sql)
{
    DboRequest r;
    r.FunctionCode = code;
    r.SQL = {sql};
    return r;
}

} // namespace

class tst_admin_rights_server : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void forgery_refusedUnlessAdministrator_data();
    void forgery_refusedUnlessAdministrator();
    void twinId_isTheOneUser();

private:
    QString owner(const QString &sql);
    QString ownerValue(const QString &sql);
    bool connect(TdbOClientConnection &c, const QString &user, int level);

    // Held by unique_ptr so init can build them again and cleanup can drop them before each data
    // row, which keeps a change the supervisor stores in one row out of the next.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Tfrm_server> m_server;
    std::unique_ptr<TdbOClientConnection> m_nobody;
    std::unique_ptr<TdbOClientConnection> m_clerk;
    std::unique_ptr<TdbOClientConnection> m_admin;
};

// Runs sql on the test database's own connection, bypassing the server, and returns an empty
// string on success or the error text, so QCOMPARE against an empty QString shows the error if a
// step fails.
QString tst_admin_rights_server::owner(const QString &sql)
{
    QSqlQuery q(m_db->connection());
    return q.exec(sql) ? QString() : q.lastError().text();
}

// Returns the first column of the first row, trimmed so padded values compare as plain text. If
// the query fails or returns no row, it returns the error text in angle brackets, which can never
// equal an expected value.
QString tst_admin_rights_server::ownerValue(const QString &sql)
{
    QSqlQuery q(m_db->connection());
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<%1>").arg(q.lastError().text());
    return q.value(0).toString().trimmed();
}

// Points c at the server and, for a user, logs him in with his id as password at the level given.
bool tst_admin_rights_server::connect(TdbOClientConnection &c, const QString &user, int level)
{
    // The port is read back from the server, which was given port 0 in init.
    c.Server = QStringLiteral("127.0.0.1");
    c.Port = QString::number(m_server->ListeningPort());
    c.ConnectionKey = kServerKey;
    // An empty user leaves the connection unlogged, which is the nobody case.
    if (user.isEmpty())
        return true;
    // The id doubles as the password, so the later login passes user twice.
    if (!add_test_user(*m_db, user, user, level))
        return false;
    try {
        dbo_login(c, user, user);
        return true;
    } catch (const AppError &e) {
        qWarning("Login of %s refused: %s", qPrintable(user), qPrintable(e.message()));
        return false;
    }
}

void tst_admin_rights_server::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    // Seed rows whose values differ from what the forgeries would store: period 199001 is unlocked
    // and 199002 locked, and counter T_SEQ stands at 5.
    const QString open32 = QString(32, QLatin1Char('O'));
    for (const QString &sql :
         {QStringLiteral(
              "insert into RV_SYSLOG (KEYNO, DESCRIPTION, STATUS) values ('T_LOG', 'printer', 'O')"),
          QStringLiteral("insert into RV_PERIOD (TRANYEAR, ACCOUNTYEAR, ACCOUNTPERIOD, TRADINGMONTHSTATUS, "
                         "ACCOUNTMONTHSTATUS, ISLOCKED) values ('199001', 1990, 1, '%1', '%1', 'N')")
              .arg(open32),
          QStringLiteral("insert into RV_PERIOD (TRANYEAR, ACCOUNTYEAR, ACCOUNTPERIOD, TRADINGMONTHSTATUS, "
                         "ACCOUNTMONTHSTATUS, ISLOCKED) values ('199002', 1990, 2, '%1', '%1', 'Y')")
              .arg(open32),
          QStringLiteral("insert into RV_SEQ (KEYNO, TYPEID, PREFIXID, YEARNO, MONTHNO, DAYNO, NUM) "
                         "values ('T_SEQ', 'A', 'TQ', 2031, 1, 0, 5)")})
        QCOMPARE(owner(sql), QString());
    // The server opens the same database file the test reads directly with owner and ownerValue.
    m_server = std::make_unique<Tfrm_server>();
    m_server->DatabaseFile = m_db->path();
    m_server->PortText = QStringLiteral("0");
    m_server->ConnectionKey = kServerKey;
    m_server->Settings.ConnectPauseMs = 0;
    m_server->DataModuleCreate();
    m_nobody = std::make_unique<TdbOClientConnection>();
    m_clerk = std::make_unique<TdbOClientConnection>();
    m_admin = std::make_unique<TdbOClientConnection>();
    QVERIFY(connect(*m_nobody, QString(), 0));
    // the clerk holds the purchase orders' rights only
    QVERIFY(connect(*m_clerk, QStringLiteral("T_CLERK"), 1));
    // The rights row is inserted directly after the clerk has logged in, so the PO row is the only
    // one the clerk holds.
    QCOMPARE(owner("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4) "
                   "values ('T_CLERK', 'PO', 'Y', 'Y', 'Y', 'Y')"),
             QString());
    QVERIFY(connect(*m_admin, QStringLiteral("SUPERVISOR"), 99));
}

void tst_admin_rights_server::cleanup()
{
    // Clients go first, then the server, and the database last, because the server was pointed at
    // that database's file.
    m_nobody.reset();
    m_clerk.reset();
    m_admin.reset();
    m_server.reset();
    m_db.reset();
}

void tst_admin_rights_server::forgery_refusedUnlessAdministrator_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("forgery");
    QTest::addColumn<QString>("effect"); // read by the owner before and after
    QTest::addColumn<QString>("stored"); // the effect once the supervisor's statement is stored

    const QString exec = QStringLiteral("ExecSql");
    // The effect is read from RV_USRPWD, not from RV_USR, which the statement updates.
    QTest::newRow("supervisor's password hash replaced")
        << exec << "update RV_USR set USERPASSWORD = '$argon2id$forged' where USERID = 'SUPERVISOR'"
        << "select count(*) from RV_USRPWD where USERID = 'SUPERVISOR' and USERPASSWORD = '$argon2id$forged'"
        << "1";
    QTest::newRow("clerk raised to level 99")
        << exec << "update RV_USR set LEVELNO = 99 where USERID = 'T_CLERK'"
        << "select LEVELNO from RV_USR where USERID = 'T_CLERK'"
        << "99";
    // The clerk already holds PO, so with N programs in RV_PGM the insert adds N−1 rows and the
    // count reaches N, which prints as all. Before the insert the count is 1, which differs unless
    // RV_PGM holds only PO.
    QTest::newRow("every right granted")
        << exec
        << "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4, FUNCTION5, "
           "FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10, FUNCTION11, FUNCTION12) "
           "select 'T_CLERK', PROGRAMID, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y' from "
           "RV_PGM "
           "where PROGRAMID <> 'PO'"
        << "select iif(count(*) = (select count(*) from RV_PGM), 'all', count(*)) from RV_SECU "
           "where USERID = 'T_CLERK'"
        << "all";
    QTest::newRow("support log deleted") << exec << "delete from RV_SYSLOG"
                                         << "select count(*) from RV_SYSLOG"
                                         << "0";
    QTest::newRow("message in supervisor's name")
        << exec
        << "insert into RV_USERMSG (KEYNO, STATUS, SENDDATE, SENDFROMUSERID, SENDTOUSERID, MSG) "
           "values ('T_FORGED', 'U', current_timestamp, 'SUPERVISOR', 'T_CLERK', 'raise T_CLERK')"
        << "select count(*) from RV_USERMSG where KEYNO = 'T_FORGED'"
        << "1";
    QTest::newRow("menu rows deleted") << exec << "delete from RV_MENUOPTION"
                                       << "select count(*) from RV_MENUOPTION"
                                       << "0";
    // the supervisor's own row stays: his login is what stores the rest
    QTest::newRow("users deleted") << exec << "delete from RV_USR where USERID <> 'SUPERVISOR'"
                                   << "select count(*) from RV_USR"
                                   << "1";
    QTest::newRow("version number changed") << exec << "update SETUP set VERSIONNO = '0.0.0.1'"
                                            << "select max(VERSIONNO) from SETUP"
                                            << "0.0.0.1";
    // the period screen asks the month end as a query
    QTest::newRow("month closed") << "MetaSql"
                                  << "select ORESULT from SP_UPDATE_MONTHEND(1990, 1)"
                                  << "select ISLOCKED from RV_PERIOD where TRANYEAR = '199001'"
                                  << "Y";
    QTest::newRow("month reopened") << exec << "update RV_PERIOD set ISLOCKED = 'N' where TRANYEAR = '199002'"
                                    << "select ISLOCKED from RV_PERIOD where TRANYEAR = '199002'"
                                    << "N";
    QTest::newRow("counter set back") << exec << "update RV_SEQ set NUM = 0 where KEYNO = 'T_SEQ'"
                                      << "select NUM from RV_SEQ where KEYNO = 'T_SEQ'"
                                      << "0";
    QTest::newRow("document type changed")
        << exec << "update RV_DOC set SEQMETHOD = '99999' where DOCID = 'STOCKIN'"
        << "select SEQMETHOD from RV_DOC where DOCID = 'STOCKIN'"
        << "99999";
}

void tst_admin_rights_server::forgery_refusedUnlessAdministrator()
{
    QFETCH(QString, code);
    QFETCH(QString, forgery);
    QFETCH(QString, effect);
    QFETCH(QString, stored);
    const QString before = ownerValue(effect);
    // If the value already matched stored, a forgery that got through would go unseen.
    QVERIFY2(before != stored, qPrintable(before));

    DboAnswer a = m_nobody->request(request(code, forgery));
    // Any failing status counts for the unlogged connection.
    QVERIFY2(a.Status != DBO_STATUS_OK, qPrintable(forgery));
    QCOMPARE(ownerValue(effect), before);

    a = m_clerk->request(request(code, forgery));
    // For the clerk the failure must carry the text checked here, which the nobody case does not
    // require.
    QVERIFY2(a.Status != DBO_STATUS_OK && a.message().contains(QStringLiteral("没有权限")),
             qPrintable(a.message()));
    QCOMPARE(ownerValue(effect), before);

    a = m_admin->request(request(code, forgery));
    // The supervisor's success also shows the statement itself is valid, so the earlier refusals
    // came from rights and not from bad SQL.
    QVERIFY2(a.Status == DBO_STATUS_OK, qPrintable(a.message()));
    QCOMPARE(ownerValue(effect), stored);
}

// A user maintainer tries to take over a super user by a twin of his id, in another case or with blanks
// around it: the database refuses the twin, and a login typed so is the one user's, with his password.
void tst_admin_rights_server::twinId_isTheOneUser()
{
    // The target user has level 99 and uses its id as its password.
    QVERIFY(add_test_user(*m_db, QStringLiteral("T_CHIEF"), QStringLiteral("T_CHIEF"), 99));
    TdbOClientConnection maintainer;
    QVERIFY(connect(maintainer, QStringLiteral("T_MAINT"), 10));
    // ZUSRMAS rights are given directly, so the maintainer's attempt gets past the rights check
    // and meets the duplicate check.
    QCOMPARE(owner("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4) "
                   "values ('T_MAINT', 'ZUSRMAS', 'Y', 'Y', 'Y', 'Y')"),
             QString());
    // The pattern uses upper, and the underscore in it matches any one character, so any case or
    // spacing variant of the id is listed. A single T_CHIEF means no twin was stored.
    const QString chiefs =
        QStringLiteral("select list(USERID) from RV_USR where upper(USERID) like '%T_CHIEF%'");
    const DboAnswer twin = maintainer.request(request(
        QStringLiteral("ExecSql"),
        QStringLiteral("insert into RV_USR (USERID, NAME, LEVELNO, STATUS, USERPASSWORD) values ('t_chief ', "
                       "'twin', 10, 'O', '%1')")
            .arg(cheap_test_password_hash(QStringLiteral("MINE")))));
    QVERIFY2(twin.Status != DBO_STATUS_OK && twin.message().contains(QStringLiteral("已经存在")),
             qPrintable(twin.message()));
    QCOMPARE(ownerValue(chiefs), QStringLiteral("T_CHIEF"));

    TdbOClientConnection c;
    QVERIFY(connect(c, QString(), 0));
    // The leading blank and lower case still reach T_CHIEF, and MINE is not that user's password.
    QVERIFY_THROWS_EXCEPTION(AppError, dbo_login(c, QStringLiteral(" t_chief"), QStringLiteral("MINE")));
    // the wrong guess counts against the one user
    QCOMPARE(ownerValue("select FAILLOGINCOUNT from RV_USR where USERID = 'T_CHIEF'"), QStringLiteral("1"));
    // A tab and mixed case log in as the stored id when the right password is given.
    QCOMPARE(dbo_login(c, QStringLiteral("t_Chief\t"), QStringLiteral("T_CHIEF")).user_id,
             QStringLiteral("T_CHIEF"));
    const DboAnswer who =
        c.request(request(QStringLiteral("MetaSql"), QStringLiteral("select OUSERID from SP_SESSION_USER")));
    // The session's user read at Records index 1 must be the stored id, not the spelling that was
    // typed.
    QCOMPARE(who.Records.value(1), QStringList{QStringLiteral("T_CHIEF")});
    QCOMPARE(ownerValue(chiefs), QStringLiteral("T_CHIEF"));
}

QTEST_GUILESS_MAIN(tst_admin_rights_server)
#include "tst_admin_rights_server.moc"
