/*
 * Exercises the client-side query routines against an in-process Tfrm_server on a test database:
 * run_remote_query, report_request_error and its messages, lookup_value, check_value_exists and
 * server_timestamp. initTestCase starts the server and logs a client connection in. It also builds
 * one shared dataset, whose done-handler forwards each request failure to report_request_error,
 * and seeds a TST_LOOKUP table with three rows. Failures surface as exceptions, AppError or
 * RequestError, and the tests expect no message box. Request errors also rewrite ErrorSQL.txt in
 * the report temp folder, and init clears the recorded boxes and that file before each test.
 */
#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/request_error.h"
#include "dataaccess/client/field_focus.h"
#include "dataaccess/client/message_language.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/client/server_clock.h"
#include "dataaccess/routines/rvglobal.h"
#include "support/raised_message.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include <QScopeGuard>
#include <QTcpServer>
#include <QtTest>

#include <optional>

namespace {

// The same key is set on the server and on every client connection the tests build.
const QByteArray kRemoteQueryKey = "remote-query-test-key";

// Gives an empty string when the file cannot be opened, so an absent file compares equal to an
// empty expectation.
QString read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The language code handed out by session_language, the message-language source that some tests
// install.
QString g_sessionLanguage;
QString session_language()
{
    return g_sessionLanguage;
}

// Set by remember_focus, the focus handler installed in initTestCase, so a test can see which
// field a failed check asked to focus.
TDataField *g_focused = nullptr;
void remember_focus(TDataField *field)
{
    g_focused = field;
}

} // namespace

class tst_remote_query : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void runRemoteQuery_loadsRowsAndRunsStatements();
    void runRemoteQuery_notConnectedPortSendsNothing();
    void runRemoteQuery_emptySqlSendsNothingExceptTableList_data();
    void runRemoteQuery_emptySqlSendsNothingExceptTableList();
    void runRemoteQuery_refusedConnectionRaisesTheChineseMessage();
    void runRemoteQuery_failedStatementRaisesWritesFileAndShowsNoBox();
    void reportRequestError_byCode_data();
    void reportRequestError_byCode();
    void databaseRefusal_isItsOwnSentence_data();
    void databaseRefusal_isItsOwnSentence();
    void reportRequestError_beforeLoginWritesToTheTempFolder();
    void rowChanged_inTheLanguageOfTheScreen_data();
    void rowChanged_inTheLanguageOfTheScreen();
    void lookupValue_rowsNullsAndNoRow_data();
    void lookupValue_rowsNullsAndNoRow();
    void lookupValue_failureRaisesAndRestoresTheDataset();
    void checkValueExists_data();
    void checkValueExists();
    void checkValueExists_failedLookupDoesNotPass();
    void serverTimestamp_readsTheServerClock();

private:
    TestDatabase m_db;
    QTemporaryDir m_temp;
    MessageBoxAnswerer *m_boxes = nullptr;
    Tfrm_server *m_server = nullptr;
    TdbOClientConnection *m_conn = nullptr;
    TdbOClientDataset *m_ds = nullptr;
};

void tst_remote_query::initTestCase()
{
    QVERIFY(m_db.isValid());
    m_boxes = new MessageBoxAnswerer;
    m_server = new Tfrm_server;
    m_server->DatabaseFile = m_db.path();
    // Port "0" makes the server listen on a port it chooses; the client reads that port back from
    // ListeningPort.
    m_server->PortText = QStringLiteral("0");
    m_server->ConnectionKey = kRemoteQueryKey;
    m_server->Settings.ConnectPauseMs = 0;
    m_server->DataModuleCreate();
    m_conn = new TdbOClientConnection;
    m_conn->Server = QStringLiteral("127.0.0.1");
    m_conn->Port = QString::number(m_server->ListeningPort());
    m_conn->ConnectionKey = kRemoteQueryKey;
    QVERIFY(log_in_test_client(*m_conn, m_db));
    // A data-module dataset: its failures go to the one handler.
    m_ds = new TdbOClientDataset;
    // The code is narrowed to quint16. report_request_error raises for any nonzero code, so a
    // failed request through this dataset ends in an exception.
    m_ds->OnDataDone = [](TdbOClientDataset &, int code, const QString &msg) {
        report_request_error(quint16(code), msg);
    };
    QSqlDatabase direct = m_db.connection();
    TESTDB_EXEC(direct, "create table TST_LOOKUP (CODE varchar(10), QTY integer, PRICE double precision, "
                        "NOTE varchar(20))");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_LOOKUP to WOLAN");
    // The three rows are a filled row, a row of nulls whose code starts like 'A01', and a row of
    // zeros with an empty text. TST_LOOKUP must hold exactly these three between tests.
    TESTDB_EXEC(direct, "insert into TST_LOOKUP values ('A01', 5, 2.5, 'first')");
    TESTDB_EXEC(direct, "insert into TST_LOOKUP values ('A012', null, null, null)");
    TESTDB_EXEC(direct, "insert into TST_LOOKUP values ('B01', 0, 0, '')");
    // ErrorSQL.txt is written under the report temp path, so it lands in this test's temporary
    // directory.
    rvglobal1().setRptTempPath(m_temp.path());
    set_focus_field_handler(remember_focus);
}

void tst_remote_query::init()
{
    // Each test starts with no recorded boxes and no error file. The temp path is set back because
    // one test clears it.
    m_boxes->clear();
    QFile::remove(error_sql_file_path());
    rvglobal1().setRptTempPath(m_temp.path());
}

void tst_remote_query::cleanupTestCase()
{
    set_focus_field_handler(nullptr);
    // Deleted in reverse order of creation: the dataset before the connection it uses, and the
    // connection before the server.
    delete m_ds;
    delete m_conn;
    delete m_server;
    delete m_boxes;
}

void tst_remote_query::runRemoteQuery_loadsRowsAndRunsStatements()
{
    // ExecSql runs a statement and leaves the dataset closed. MetaSql opens the dataset on the
    // rows of a select, and the dataset then carries the connection's server and port and the
    // function code.
    run_remote_query(m_conn, "ExecSql", m_ds, "insert into TST_LOOKUP values ('C01', 7, 1, 'x')");
    QVERIFY(!m_ds->Active());
    run_remote_query(m_conn, "MetaSql", m_ds, "select CODE, QTY from TST_LOOKUP where CODE = 'C01'");
    QVERIFY(m_ds->Active());
    QCOMPARE(m_ds->RecordCount(), 1);
    QCOMPARE(m_ds->FieldByName("QTY")->value().toInt(), 7);
    QCOMPARE(m_ds->Port(), m_conn->Port);
    QCOMPARE(m_ds->Server(), m_conn->Server);
    QCOMPARE(m_ds->FunctionCode(), QStringLiteral("MetaSql"));
    // The inserted row is removed, so later tests still find three rows.
    run_remote_query(m_conn, "ExecSql", m_ds, "delete from TST_LOOKUP where CODE = 'C01'");
    QVERIFY(m_boxes->shown().isEmpty());
}

void tst_remote_query::runRemoteQuery_notConnectedPortSendsNothing()
{
    run_remote_query(m_conn, "MetaSql", m_ds, "select CODE from TST_LOOKUP order by CODE");
    QCOMPARE(m_ds->RecordCount(), 3);

    // This connection never logged in. Requests through it are not sent, and the dataset keeps its
    // rows, port and open or closed state.
    TdbOClientConnection beforeLogin;
    beforeLogin.Server = m_conn->Server;
    beforeLogin.Port = QStringLiteral("2106");
    beforeLogin.ConnectionKey = kRemoteQueryKey;
    // Would delete rows and replace the dataset's rows if it were sent.
    run_remote_query(&beforeLogin, "ExecSql", m_ds, "delete from TST_LOOKUP");
    run_remote_query(&beforeLogin, "MetaSql", m_ds, "select 1 as ONE from rdb$database");
    QVERIFY(m_ds->Active());
    QCOMPARE(m_ds->RecordCount(), 3);
    QCOMPARE(m_ds->Port(), m_conn->Port);
    QVERIFY(!beforeLogin.isConnected());
    // Still three rows, so the delete was never sent.
    run_remote_query(m_conn, "MetaSql", m_ds, "select count(*) as N from TST_LOOKUP");
    QCOMPARE(m_ds->FieldByName("N")->value().toInt(), 3);

    // A closed dataset stays closed.
    m_ds->Close();
    run_remote_query(&beforeLogin, "MetaSql", m_ds, "select 1 as ONE from rdb$database");
    QVERIFY(!m_ds->Active());
}

void tst_remote_query::runRemoteQuery_emptySqlSendsNothingExceptTableList_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("sent");
    QTest::newRow("MetaSql") << "MetaSql" << false;
    QTest::newRow("ExecSql") << "ExecSql" << false;
    QTest::newRow("GETDBTABLES") << "GETDBTABLES" << true;
}

// Empty SQL sends nothing for MetaSql and ExecSql, leaving the dataset as the earlier select left
// it. GETDBTABLES needs no SQL and replaces the rows with the table list.
void tst_remote_query::runRemoteQuery_emptySqlSendsNothingExceptTableList()
{
    QFETCH(QString, code);
    QFETCH(bool, sent);
    run_remote_query(m_conn, "MetaSql", m_ds, "select CODE from TST_LOOKUP");
    QVERIFY(m_ds->Active());
    run_remote_query(m_conn, code, m_ds, QString());
    if (sent) {
        // The table list comes as one record: the dataset's columns are the table names.
        QVERIFY(m_ds->FindField("TST_LOOKUP"));
        QVERIFY(m_ds->FindField("RV_PGM"));
    } else {
        QVERIFY(m_ds->Active());
        QCOMPARE(m_ds->RecordCount(), 3);
        QVERIFY(m_ds->FindField("CODE"));
    }
}

void tst_remote_query::runRemoteQuery_refusedConnectionRaisesTheChineseMessage()
{
    // The probe listens only to reserve a port and is closed before the call, so the connection is
    // refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    TdbOClientConnection nobody;
    nobody.Server = QStringLiteral("127.0.0.1");
    nobody.Port = QString::number(probe.serverPort());
    nobody.ConnectionKey = kRemoteQueryKey;
    probe.close();
    try {
        run_remote_query(&nobody, "MetaSql", m_ds, "select 1 from rdb$database");
        QFAIL("no error raised");
    } catch (const AppError &e) {
        // A refused connection raises AppError with the fixed connection-refused text. It shows no
        // box and writes no error file.
        QCOMPARE(e.message(), QStringLiteral("错误:链接数据库失败,可能是服务器程序没有打开!"));
    }
    QVERIFY(m_boxes->shown().isEmpty());
    QVERIFY(!QFile::exists(error_sql_file_path()));
}

void tst_remote_query::runRemoteQuery_failedStatementRaisesWritesFileAndShowsNoBox()
{
    QString message;
    try {
        run_remote_query(m_conn, "ExecSql", m_ds, "update NO_SUCH_TABLE set A = 1");
        QFAIL("no error raised");
    } catch (const RequestError &e) {
        message = e.message();
    }
    // A server failure comes as code 500 with the server's text after "Msg: ". The error file
    // holds that text alone.
    QVERIFY2(message.startsWith("Error: 500, Msg: Update failed: "), qPrintable(message));
    // the screen shows it, in the plain box request errors have always had
    QVERIFY(m_boxes->shown().isEmpty());
    // Showing the error is the screen's job; show_error_box displays it as one mkCustom box.
    show_error_box(RequestError(message));
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().kind, mkCustom);
    const QString file = read_file(error_sql_file_path());
    QVERIFY(file.startsWith("Update failed: "));
    QVERIFY(file.contains("NO_SUCH_TABLE"));
}

// Code 0 raises nothing and leaves the file alone. Code 10061 raises AppError with the
// connection-refused text and also leaves the file alone. Every other code raises RequestError as
// "Error: <code>, Msg: <text>" and replaces the file with the text plus a line break.
void tst_remote_query::reportRequestError_byCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // of the error raised; empty: none
    QTest::addColumn<bool>("written");    // ErrorSQL.txt rewritten
    QTest::addColumn<QString>("raises");  // "AppError", "RequestError" or ""
    QTest::newRow("0") << 0 << "" << false << "";
    QTest::newRow("10061") << 10061 << connection_refused_message() << false << "AppError";
    QTest::newRow("500") << 500 << "Error: 500, Msg: the message" << true << "RequestError";
    // A failed transaction start is reported like the others, not swallowed.
    QTest::newRow("501") << 501 << "Error: 501, Msg: the message" << true << "RequestError";
    QTest::newRow("400") << 400 << "Error: 400, Msg: the message" << true << "RequestError";
    QTest::newRow("10054") << 10054 << "Error: 10054, Msg: the message" << true << "RequestError";
}

void tst_remote_query::reportRequestError_byCode()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(bool, written);
    QFETCH(QString, raises);
    {
        // Two lines of older content show whether the file is replaced rather than appended to.
        QFile f(error_sql_file_path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("older message\nsecond line\n");
    }
    QString raised;
    QString text;
    try {
        report_request_error(quint16(code), QStringLiteral("the message"));
    } catch (const RequestError &e) {
        raised = QStringLiteral("RequestError");
        text = e.message();
    } catch (const AppError &e) {
        raised = QStringLiteral("AppError");
        text = e.message();
    }
    QCOMPARE(raised, raises);
    QCOMPARE(text, message);
    QVERIFY(m_boxes->shown().isEmpty());
    QCOMPARE(read_file(error_sql_file_path()),
             written ? QStringLiteral("the message\n") : QStringLiteral("older message\nsecond line\n"));
}

void tst_remote_query::databaseRefusal_isItsOwnSentence_data()
{
    QTest::addColumn<QString>("server"); // the server's message
    QTest::addColumn<QString>("shown");  // what the clerk is told; empty: the request error as it came

    // The server texts take the shapes of a database exception: number and name, then the message,
    // then where it was raised. database_refusal keeps only the message. Texts that are not a
    // database exception, or that have no message after the name, give none.
    const QString guard = QStringLiteral(
        "没有权限: 用户 WANG 不能修改用户资料,需要模块 ZUSRMAS [Edit] / ZPERDDTL [Period End] 的权限!");
    // "exception 22 - E_NO_RIGHT - <guard> - At procedure ..." gives just <guard>, dropping the
    // exception header and every location line after it.
    QTest::newRow("a guard through a trigger, lines joined by dashes")
        << QStringLiteral("Update failed: exception 22 - E_NO_RIGHT - ") + guard
               + QStringLiteral(" - At procedure 'ADMIN_RIGHT_REQUIRE' line: 24, col: 9\nAt trigger "
                                "'RV_USR_BIUD_RIGHTS' line: 6, col: 9")
        << guard;
    QTest::newRow("lines joined by line breaks")
        << QStringLiteral("exception 22\nE_NO_RIGHT\n") + guard
               + QStringLiteral("\nAt trigger 'RV_USR_BIUD_RIGHTS' line: 6, col: 9")
        << guard;
    QTest::newRow("lines joined by slashes")
        << QStringLiteral("Error: exception 22 / E_NO_RIGHT / ") + guard
               + QStringLiteral(" / At procedure 'ADMIN_RIGHT_REQUIRE' line: 24, col: 9")
        << guard;
    // Line breaks inside the message itself are kept; only the trailing " - At block ..." part is
    // cut.
    QTest::newRow("raised in a block, text over two lines")
        << QStringLiteral(
               "exception 7 - E_PERIOD_KEPT - 月份 202501 已锁定,\n不能删除! - At block line: 3, col: 5")
        << QStringLiteral("月份 202501 已锁定,\n不能删除!");
    QTest::newRow("not an exception of the database")
        << QStringLiteral("Update failed: Table unknown - NO_SUCH_TABLE - At line 1, column 8") << "";
    QTest::newRow("an exception without a text") << QStringLiteral("exception 22 - E_NO_RIGHT") << "";
}

// A refusal the database raised itself reaches the clerk as its one sentence, as a request error; the
// engine's full text is still written to the error file.
void tst_remote_query::databaseRefusal_isItsOwnSentence()
{
    QFETCH(QString, server);
    QFETCH(QString, shown);
    // value_or turns "no refusal" into an empty string, matching the rows that expect none.
    QCOMPARE(database_refusal(server).value_or(QString()), shown);
    QString raised;
    bool requestError = false;
    try {
        report_request_error(500, server);
    } catch (const RequestError &e) {
        requestError = true;
        raised = e.message();
    } catch (const AppError &e) {
        raised = e.message();
    }
    // Without a refusal sentence, the usual "Error: 500, Msg: ..." text is raised. Either way it
    // must be a RequestError.
    QCOMPARE(raised, shown.isEmpty() ? request_error_message(500, server) : shown);
    QVERIFY(requestError);
    // The error file always gets the server's full text, whatever the clerk is shown.
    QCOMPARE(read_file(error_sql_file_path()), server + QStringLiteral("\n"));
}

void tst_remote_query::rowChanged_inTheLanguageOfTheScreen_data()
{
    QTest::addColumn<QString>("session"); // the session's language; "-": no data module has handed one over
    QTest::addColumn<QString>("screen");  // a language the screen holds while it saves; empty: none
    QTest::addColumn<bool>("english");
    QTest::newRow("before any session") << "-"
                                        << "" << false;
    QTest::newRow("Chinese session") << "C"
                                     << "" << false;
    QTest::newRow("English session") << "E"
                                     << "" << true;
    QTest::newRow("English screen, Chinese session") << "C"
                                                     << "E" << true;
    QTest::newRow("Chinese screen, English session") << "E"
                                                     << "C" << false;
}

// The refusal of a save over a row changed elsewhere (409) is raised in the language of the screen that
// saves: the session's unless the screen speaks one of its own.
void tst_remote_query::rowChanged_inTheLanguageOfTheScreen()
{
    QFETCH(QString, session);
    QFETCH(QString, screen);
    QFETCH(bool, english);
    g_sessionLanguage = session;
    // A null source stands for no data module having handed a language over yet.
    set_message_language_source(session == QLatin1String("-") ? nullptr : &session_language);
    // The guard removes the source on every way out of the test, including a failing QCOMPARE.
    const auto restore = qScopeGuard([] { set_message_language_source(nullptr); });
    QString raised;
    {
        // A MessageLanguage held for the block stands for the screen's own language and wins over
        // the session's. It ends with the block.
        std::optional<MessageLanguage> held;
        if (!screen.isEmpty())
            held.emplace(screen);
        raised =
            raised_message([] { report_request_error(DBO_STATUS_ROW_CHANGED, QStringLiteral("no row")); });
    }
    // English is expected when the screen says E, or when there is no screen language and the
    // session says E. Otherwise the "C" text is expected.
    QCOMPARE(raised, english ? row_changed_message_english() : row_changed_message(QStringLiteral("C")));
    QVERIFY(row_changed_message_english() != row_changed_message(QStringLiteral("C")));
    // A screen's language ends with its save; an inner one gives way to the outer again.
    {
        const MessageLanguage outer(QStringLiteral("C"));
        {
            const MessageLanguage inner(QStringLiteral("E"));
            QCOMPARE(row_changed_message(), row_changed_message_english());
        }
        QCOMPARE(row_changed_message(), row_changed_message(QStringLiteral("C")));
    }
    // With no source installed, the code falls back to "C".
    QCOMPARE(message_language_code(), session == QLatin1String("-") ? QStringLiteral("C") : session);
}

void tst_remote_query::reportRequestError_beforeLoginWritesToTheTempFolder()
{
    // With an empty report temp path, the error file goes to the system temp folder. TMPDIR is
    // pointed at a fresh folder so the file can be found there.
    QTemporaryDir tmp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    rvglobal1().setRptTempPath(QString());
    QVERIFY_THROWS_EXCEPTION(RequestError, report_request_error(500, QStringLiteral("before login")));
    const QString expected = QDir(tmp.path()).filePath("ErrorSQL.txt");
    const QString got = read_file(expected);
    // TMPDIR is restored before the comparison, which returns early on failure. init sets the
    // report temp path back for the next test.
    qputenv("TMPDIR", oldTmp);
    QCOMPARE(got, QStringLiteral("before login\n"));
}

// A null integer or float reads back as 0, and a null or empty text as an empty string. With no
// row, the call returns false and leaves the variant as it was. The field name is matched without
// regard to case, as "note" shows.
void tst_remote_query::lookupValue_rowsNullsAndNoRow_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("integer") << "select QTY from TST_LOOKUP where CODE = 'A01'"
                             << "QTY" << true << QVariant(5);
    QTest::newRow("text") << "select NOTE from TST_LOOKUP where CODE = 'A01'"
                          << "note" << true << QVariant("first");
    QTest::newRow("null integer") << "select QTY from TST_LOOKUP where CODE = 'A012'"
                                  << "QTY" << true << QVariant(0);
    QTest::newRow("null float") << "select PRICE from TST_LOOKUP where CODE = 'A012'"
                                << "PRICE" << true << QVariant(0);
    QTest::newRow("null text") << "select NOTE from TST_LOOKUP where CODE = 'A012'"
                               << "NOTE" << true << QVariant(QString());
    QTest::newRow("empty text") << "select NOTE from TST_LOOKUP where CODE = 'B01'"
                                << "NOTE" << true << QVariant(QString());
    QTest::newRow("no row") << "select QTY from TST_LOOKUP where CODE = 'ZZZ'"
                            << "QTY" << false << QVariant("untouched");
}

void tst_remote_query::lookupValue_rowsNullsAndNoRow()
{
    QFETCH(QString, sql);
    QFETCH(QString, field);
    QFETCH(bool, found);
    QFETCH(QVariant, value);
    QVariant v("untouched");
    QCOMPARE(lookup_value(m_conn, m_ds, sql, field, v), found);
    QCOMPARE(v.toString(), value.toString());
    // For numbers, the value must also compare as a number, not only as text.
    if (found && value.metaType().id() == QMetaType::Int)
        QVERIFY(v.toDouble() == value.toDouble());
    // lookup_value leaves the dataset closed after reading.
    QVERIFY(!m_ds->Active());
}

// After a failed lookup, the dataset gets back its connection, server, port and done-handler, and
// the variant is left untouched.
void tst_remote_query::lookupValue_failureRaisesAndRestoresTheDataset()
{
    TdbOClientConnection other;
    other.Server = QStringLiteral("localhost");
    other.Port = QStringLiteral("2106");
    // Values the dataset holds before the lookup, so the test can see they are put back.
    m_ds->setConnection(&other);
    m_ds->setServer(QStringLiteral("old-server"));
    m_ds->setPort(QStringLiteral("old-port"));
    QVariant v(42);
    try {
        lookup_value(m_conn, m_ds, "select X from NO_SUCH_TABLE", "X", v);
        QFAIL("a failed lookup passed");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains("NO_SUCH_TABLE"), qPrintable(e.message()));
    }
    QCOMPARE(v.toInt(), 42);
    QCOMPARE(m_ds->Connection(), &other);
    QCOMPARE(m_ds->Server(), QStringLiteral("old-server"));
    QCOMPARE(m_ds->Port(), QStringLiteral("old-port"));
    QVERIFY(m_ds->OnDataDone); // the done-handler is back
    // The lookup's own error is raised once; the dataset's handler showed nothing meanwhile.
    QVERIFY(m_boxes->shown().isEmpty());
    QVERIFY(!QFile::exists(error_sql_file_path()));
    m_ds->setConnection(m_conn);
}

// Mode 0 refuses a value that already exists, and mode 1 refuses one that does not. A found row
// counts only when its field equals compare, so 'A012', found by like 'A012%', does not count for
// 'A01'. The refusal names the field when one is given.
void tst_remote_query::checkValueExists_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withField");
    QTest::addColumn<QVariant>("compare");
    QTest::addColumn<QString>("error"); // empty: passes
    const QString a01 = "select CODE from TST_LOOKUP where CODE = 'A01'";
    const QString missing = "select CODE from TST_LOOKUP where CODE = 'ZZZ'";
    const QString longer = "select CODE from TST_LOOKUP where CODE like 'A012%'";
    QTest::newRow("new value, absent") << missing << 0 << true << QVariant("ZZZ") << "";
    QTest::newRow("new value, present")
        << a01 << 0 << true << QVariant("A01") << "Input Field: 'CODE' value already exists, try again!";
    QTest::newRow("new value, present, no field")
        << a01 << 0 << false << QVariant("A01") << "Input value already exists, try again!";
    // The SQL matched another row: its value differs, so the value counts as absent.
    QTest::newRow("new value, other row matched") << longer << 0 << true << QVariant("A01") << "";
    QTest::newRow("must exist, present") << a01 << 1 << true << QVariant("A01") << "";
    QTest::newRow("must exist, absent")
        << missing << 1 << true << QVariant("ZZZ") << "Input Field: 'CODE' value not found, try again!";
    QTest::newRow("must exist, absent, no field")
        << missing << 1 << false << QVariant("ZZZ") << "Input value not found, try again!";
    QTest::newRow("must exist, other row matched")
        << longer << 1 << false << QVariant("A01") << "Input value not found, try again!";
    // The number 5 and the text "5" compare equal, so the value counts as existing.
    QTest::newRow("number against its text") << "select QTY from TST_LOOKUP where CODE = 'A01'" << 0 << false
                                             << QVariant("5") << "Input value already exists, try again!";
}

void tst_remote_query::checkValueExists()
{
    QFETCH(QString, sql);
    QFETCH(int, mode);
    QFETCH(bool, withField);
    QFETCH(QVariant, compare);
    QFETCH(QString, error);
    // The record being edited, whose field is named and focused.
    TdbOClientDataset edited;
    edited.AddFieldDef("CODE", TFieldType::ftString, 10);
    edited.CreateDataSet();
    TDataField *field = withField ? edited.FieldByName("CODE") : nullptr;
    // QTY for the row that selects it, CODE otherwise.
    const QString lookupField = sql.startsWith("select QTY") ? "QTY" : "CODE";
    g_focused = nullptr;
    QString raised;
    try {
        check_value_exists(m_conn, m_ds, sql, mode, field, compare, lookupField);
    } catch (const AppError &e) {
        raised = e.message();
    }
    QCOMPARE(raised, error);
    // On a refusal, the given field goes to the focus handler. When the check passes, nothing is
    // focused.
    QCOMPARE(g_focused, error.isEmpty() ? nullptr : field);
}

void tst_remote_query::checkValueExists_failedLookupDoesNotPass()
{
    // A key check whose query fails must not let a possible duplicate through.
    QVERIFY_THROWS_EXCEPTION(AppError, check_value_exists(m_conn, m_ds, "select CODE from NO_SUCH_TABLE", 0,
                                                          nullptr, QVariant("A01"), "CODE"));
}

void tst_remote_query::serverTimestamp_readsTheServerClock()
{
    // Without a connection the refusal speaks the session's language.
    set_server_timestamp_connection(nullptr);
    const auto restore = qScopeGuard([] { set_message_language_source(nullptr); });
    // The source is installed after its restore guard exists, so it is removed however the test
    // ends.
    set_message_language_source(&session_language);
    // Each pass switches the session language and expects the matching refusal text.
    for (const auto &[language, message] : {std::pair{"C", "错误:无法读取服务器的时间 !"},
                                            std::pair{"E", "The server time is not available"}}) {
        g_sessionLanguage = QString::fromLatin1(language);
        QCOMPARE(raised_message([] { server_timestamp(); }), QString::fromUtf8(message));
    }
    // With a connection, the server's clock is read and must be within a minute of this machine's.
    set_server_timestamp_connection(m_conn);
    const QDateTime t = server_timestamp();
    QVERIFY(t.isValid());
    QVERIFY2(qAbs(t.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(t.toString(Qt::ISODateWithMs)));
    // The overload that takes a connection and a dataset reads the same clock.
    QCOMPARE(server_timestamp(m_conn, m_ds).date(), t.date());
    // Left cleared, as at the start of the test.
    set_server_timestamp_connection(nullptr);
}

QTEST_GUILESS_MAIN(tst_remote_query)
#include "tst_remote_query.moc"
