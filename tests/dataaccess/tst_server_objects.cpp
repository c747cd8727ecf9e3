/*
 * Runs the server's request handlers end to end over loopback: initTestCase starts a Tfrm_server
 * on a free port against the test database, logs a TdbOClientConnection into it, and creates the
 * tables, generator, exceptions and triggers that later slots share. Most slots build a
 * DboRequest, whose function code picks the handler and whose SQL list holds the statements, and
 * check the answer's Status and Records: a header record of column descriptions, then rows as
 * text, then, for paged answers, a trailing marker record. A few slots call is_row_statement,
 * run_save or read_server_settings directly with a ServerContext of their own. Slots that depend
 * on stored rows delete them first, and directCount reads through a separate connection to see
 * what was really committed.
 */
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/server/fb_marked_statements.h"
#include "dataaccess/server/sql_judge.h"
#include "dataaccess/routines/message_box.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Every answer of the server objects, asked over loopback from a real server on a test database.
namespace {
// The most statements of one save the test's server takes.
constexpr int kMaxSaveStatements = 100;
// The most characters of a request's statements together.
constexpr int kMaxRequestChars = 50000;
} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase first and cleanupTestCase
// last; each *_data slot supplies rows to the slot of the same name without the suffix, which then
// runs once per row.
class tst_server_objects : public QObject
{
    Q_OBJECT
private slots:
    // Starts the server and the client once; every later slot relies on both still being up and on
    // the database objects made here.
    void initTestCase();
    void cleanupTestCase();

    void metaSql_describesColumnsAndWritesValuesAsText();
    void metaSql_nullAndCharPadding();
    void metaSql_charCutToItsWidthInCharacters_data();
    void metaSql_charCutToItsWidthInCharacters();
    void functionCodes_trimmedAndWithoutCase_data();
    void functionCodes_trimmedAndWithoutCase();
    void failures_data();
    void failures();
    void noDatabase_givesNoTransactionAndNoTables();
    void execCacheSql_failingSecondStatementLeavesFirstAbsent();
    void execCacheSql_allStatementsCommittedTogether();
    void execCacheSql_failedCommitRollsBack();
    void execCacheSql_markedValuesStoreAsTheirLiterals();
    void execCacheSql_markedValuesCountMustMatch();
    void execCacheSql_keyedRowMustBeTouched_data();
    void execCacheSql_keyedRowMustBeTouched();
    void execSql_keyedRowChangesOneRowAtMost();
    void execCacheSql_statementsOverTheBoundRefused();
    void requests_textOverTheBoundRefused();
    void rowStatements_data();
    void rowStatements();
    void rowStatements_readOnceInStepWithTheLength();
    void writeLane_leftWhenASaveThrows();
    void execCacheSql_lostUpdateConflictRunsAgain();
    void execCacheSql_refusalsAreNotRunAgain();
    void packets_nextPacketAndKillPacket();
    void packets_olderFileDroppedByNextMetaSql();
    void packets_namesOutsideTheFolderRefused_data();
    void packets_namesOutsideTheFolderRefused();
    void getDbTables_listsTables();
    void queries_seeWhatOthersCommitBetweenThem();

private:
    // Sends a request with no Params on the one shared client connection. A packetSize of 0 asks
    // for the whole answer at once, and packetFile names an earlier packet file that the handler
    // should read from or drop.
    DboAnswer send(const QString &code, const QStringList &sql, int packetSize = 0,
                   const QString &packetFile = QString());
    // Returns -1 when the count query fails or yields no row, so a comparison with an expected
    // count such as 0 then fails instead of passing.
    int directCount(const QString &table);

    // Owns the test database; its path is handed to the server, and its connections serve the
    // direct reads and writes that go around the server.
    TestDatabase m_db;
    // Created before the server, so the check after startup that shown() is empty covers any box
    // raised while the server starts.
    MessageBoxAnswerer *m_boxes = nullptr;
    // Owned by the test and deleted in cleanupTestCase after the client.
    Tfrm_server *m_server = nullptr;
    TdbOClientConnection *m_client = nullptr;
};

void tst_server_objects::initTestCase()
{
    // Without a usable test database no other step can run, so the whole case stops here.
    QVERIFY(m_db.isValid());
    m_boxes = new MessageBoxAnswerer;
    m_server = new Tfrm_server;
    m_server->DatabaseFile = m_db.path();
    // After DataModuleCreate, ListeningPort reports the port actually chosen, and the client is
    // pointed at that port.
    m_server->PortText = QStringLiteral("0"); // any free port
    // The client below is given the same key; the login would not go through with a different one.
    m_server->ConnectionKey = "objects-test-key";
    m_server->Settings.ConnectPauseMs = 0;
    // The same constants are read back by the slots that send one statement or one character past
    // each bound.
    m_server->Settings.MaxSaveStatements = kMaxSaveStatements;
    m_server->Settings.MaxRequestChars = kMaxRequestChars;
    m_server->DataModuleCreate();
    // A nonzero port shows the server came up listening; any later request depends on it.
    QVERIFY(m_server->ListeningPort() != 0);
    QVERIFY(m_boxes->shown().isEmpty());
    m_client = new TdbOClientConnection;
    m_client->Server = QStringLiteral("127.0.0.1");
    m_client->Port = QString::number(m_server->ListeningPort());
    m_client->ConnectionKey = "objects-test-key";
    // Every request below runs under this login, so nothing else can pass once it fails.
    QVERIFY(log_in_test_client(*m_client, m_db));

    // The schema is created over a direct connection while the server is already running, and each
    // object is granted to the program's database user so the server's requests may reach it.
    QSqlDatabase direct = m_db.connection();
    // One column per field type whose description and text form the metaSql slots check; a column
    // left out of an insert reads back as NULL.
    TESTDB_EXEC(direct, "create table TST_TYPES (S smallint, I integer, B bigint, N numeric(15,2), "
                        "D double precision, DT date, TM time, TS timestamp, V varchar(30), C char(3), "
                        "M blob sub_type text, BL blob, BO boolean)");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_TYPES to WOLAN");
    // N is the primary key: is_row_statement can find it as the whole key of a row, and a second
    // row with the same N is a key violation.
    TESTDB_EXEC(direct, "create table TST_ROWS (N integer not null primary key, T varchar(20))");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_ROWS to WOLAN");
    // Any row in TST_COMMIT makes the commit trigger below raise, so a transaction that inserts
    // one cannot commit.
    TESTDB_EXEC(direct, "create table TST_COMMIT (A integer)");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_COMMIT to WOLAN");
    // A CHAR(3) column, for checking that width is counted in characters and not in UTF-16 units.
    TESTDB_EXEC(direct, "create table TST_WIDE (C char(3))");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_WIDE to WOLAN");
    // Inserts into TST_TRY count the tries of a request through the generator G_TST_TRY.
    TESTDB_EXEC(direct, "create table TST_TRY (A integer)");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_TRY to WOLAN");
    // Each try of a request that inserts into TST_TRY steps the generator, which no rollback takes back.
    TESTDB_EXEC(direct, "create generator G_TST_TRY");
    TESTDB_EXEC(direct, "grant usage on generator G_TST_TRY to WOLAN");
    TESTDB_EXEC(direct, "create exception E_TST_TRY 'refused by test'");
    TESTDB_EXEC(direct, "grant usage on exception E_TST_TRY to WOLAN");
    // Every insert steps the generator before the check, so a refused insert also counts as one
    // try; a negative A raises E_TST_TRY, which is a refusal and not a lost race.
    TESTDB_EXEC(direct, "create trigger TRG_TST_TRY for TST_TRY before insert as declare x bigint; begin "
                        "x = gen_id(G_TST_TRY, 1); if (new.A < 0) then exception E_TST_TRY; end");
    TESTDB_EXEC(direct, "create exception E_TST_COMMIT 'commit refused by test'");
    TESTDB_EXEC(direct, "grant usage on exception E_TST_COMMIT to WOLAN");
    // A database trigger run at every commit: it refuses the commit while the committing
    // transaction sees a row in TST_COMMIT, so only the transaction that inserted one fails.
    TESTDB_EXEC(direct, "create trigger TRG_TST_COMMIT on transaction commit as begin "
                        "if (exists(select 1 from TST_COMMIT)) then exception E_TST_COMMIT; end");
}

// The client goes first, so its connection is closed while the server still exists; the answerer
// is deleted last, after anything that could raise a box.
void tst_server_objects::cleanupTestCase()
{
    delete m_client;
    delete m_server;
    delete m_boxes;
}

// Params stays empty, so statements sent through here carry no marked values.
DboAnswer tst_server_objects::send(const QString &code, const QStringList &sql, int packetSize,
                                   const QString &packetFile)
{
    DboRequest r;
    r.FunctionCode = code;
    r.SQL = sql;
    r.PacketSize = packetSize;
    r.PacketFile = packetFile;
    return m_client->request(r);
}

// The static counter gives each connection a name of its own, e.g. count1 then count2, so a new
// connection is opened each time instead of reusing one already named.
int tst_server_objects::directCount(const QString &table)
{
    // A fresh connection each time, so no snapshot of an earlier read hides what the server stored.
    static int n = 0;
    QSqlDatabase db = m_db.connection(QStringLiteral("count%1").arg(++n));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select count(*) from ") + table) || !q.next())
        return -1;
    const int count = q.value(0).toInt();
    q.finish();
    // Ends the read transaction, so this connection holds no snapshot open while the server
    // writes.
    db.commit();
    return count;
}

void tst_server_objects::metaSql_describesColumnsAndWritesValuesAsText()
{
    // Clears rows left by other slots, so the query below returns exactly the one row inserted
    // next.
    QCOMPARE(send("ExecSql", {"delete from TST_TYPES"}).Status, 200);
    QCOMPARE(
        send("ExecSql", {"insert into TST_TYPES values (1, 2, 9007199254740993, 1234.5, 0.1, '2024-01-02',",
                         "'10:11:12', '2024-01-02 10:11:12.345', '中文x', 'ab', 'memo 中文', x'00ff', true)"})
            .Status,
        200);
    const DboAnswer a = send("MetaSql", {"select S, I, B, N, D, DT, TM, TS, V, C, M, BL, BO from TST_TYPES"});
    QCOMPARE(a.Status, 200);
    QCOMPARE(a.Records.size(), 2);
    // Each header entry reads name;type;size. B, a bigint, is described as a 20-character string
    // and N as BCD with 2 decimals, so big integers and decimals travel as exact text.
    QCOMPARE(a.Records.at(0),
             (QStringList{"S;ftsmallint;0", "I;ftinteger;0", "B;ftString;20", "N;ftbcd;2", "D;ftfloat;0",
                          "DT;ftdate;0", "TM;fttime;0", "TS;ftdatetime;0", "V;ftString;30", "C;ftString;3",
                          "M;ftmemo;0", "BL;ftblob;0", "BO;ftboolean;0"}));
    // 9007199254740993 is above 2 to the 53rd and comes back exact; 1234.5 is written with the
    // column's 2 decimals as 1234.50; CHAR(3) 'ab' is padded to "ab "; the bytes 00 ff come back
    // as the Base64 text AP8=; true comes back as 1.
    QCOMPARE(a.Records.at(1), (QStringList{"1", "2", "9007199254740993", "1234.50", "0.1", "2024-01-02",
                                           "10:11:12", "2024-01-02 10:11:12.345", QStringLiteral("中文x"),
                                           "ab ", QStringLiteral("memo 中文"), "AP8=", "1"}));
    // Answers in packets are built apart from whole answers; they must read the same.
    const DboAnswer packet =
        send("MetaSql", {"select S, I, B, N, D, DT, TM, TS, V, C, M, BL, BO from TST_TYPES"}, 1);
    QCOMPARE(packet.Records, a.Records);
}

void tst_server_objects::metaSql_nullAndCharPadding()
{
    QCOMPARE(send("ExecSql", {"delete from TST_TYPES"}).Status, 200);
    // Only S and V are given; C and M take NULL because they are left out of the insert.
    QCOMPARE(send("ExecSql", {"insert into TST_TYPES (S, V) values (null, '')"}).Status, 200);
    const DboAnswer a = send("MetaSql", {"select S, V, C, M from TST_TYPES"});
    QCOMPARE(a.Status, 200);
    QCOMPARE(a.Records.size(), 2);
    const QStringList row = a.Records.at(1);
    // A NULL is sent as a null QString, which tells it apart from the empty but non-null text of
    // V.
    QVERIFY(row.at(0).isNull());
    QVERIFY(!row.at(1).isNull()); // the empty text is not NULL
    QVERIFY(row.at(1).isEmpty());
    // A NULL CHAR column is not padded with blanks, unlike the non-null CHAR value in the previous
    // slot.
    QVERIFY(row.at(2).isNull());
    QVERIFY(row.at(3).isNull());
}

void tst_server_objects::metaSql_charCutToItsWidthInCharacters_data()
{
    // A character outside the 16-bit plane is one character of a CHAR, though two UTF-16 units.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // 'a' plus the four-byte character is two characters but three UTF-16 units; CHAR(2) must keep
    // it whole instead of cutting the second unit.
    QTest::newRow("cast, wide character last")
        << "select cast('a" + face + "' as char(2)) as C from rdb$database"
        << "a" + face;
    // One character cast to CHAR(3) is padded with two blanks up to three characters, not to three
    // units.
    QTest::newRow("cast, padded") << "select cast('" + face + "' as char(3)) as C from rdb$database"
                                  << face + "  ";
    QTest::newRow("literal") << "select '" + face + face + "' as C from rdb$database" << face + face;
    // The stored value of the previous slot's column: two wide characters and x fill CHAR(3)
    // exactly, though they take five UTF-16 units.
    QTest::newRow("column") << "select C from TST_WIDE" << face + face + "x";
}

void tst_server_objects::metaSql_charCutToItsWidthInCharacters()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The row is stored for every data row, though only the "column" row reads it back.
    QCOMPARE(send("ExecSql", {"delete from TST_WIDE"}).Status, 200);
    QCOMPARE(send("ExecSql", {"insert into TST_WIDE (C) values ('" + face + face + "x')"}).Status, 200);
    const DboAnswer a = send("MetaSql", {sql});
    QCOMPARE(a.Status, 200);
    QCOMPARE(a.Records.size(), 2);
    QCOMPARE(a.Records.at(1).at(0), expected);
}

void tst_server_objects::functionCodes_trimmedAndWithoutCase_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("MetaSql") << "MetaSql";
    QTest::newRow("METASQL") << "METASQL";
    QTest::newRow("blanks") << "  metasql ";
}

// The handler is found after blanks are trimmed from the code and case is ignored, so all three
// rows reach MetaSql.
void tst_server_objects::functionCodes_trimmedAndWithoutCase()
{
    QFETCH(QString, code);
    const DboAnswer a = send(code, {"select 1 as ONE from rdb$database"});
    QCOMPARE(a.Status, 200);
    // The header gives the column name and type, and the single row gives its value as text.
    QCOMPARE(a.Records, (QList<QStringList>{{"ONE;ftinteger;0"}, {"1"}}));
}

void tst_server_objects::failures_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("dbText");
    // Failing queries answer 400 with the database's text alone; failing statements answer 500
    // prefixed "Update failed: ".
    QTest::newRow("query") << "MetaSql" << QStringList{"select * from NO_SUCH_TABLE"} << 400 << ""
                           << "NO_SUCH_TABLE";
    QTest::newRow("statement") << "ExecSql" << QStringList{"update NO_SUCH_TABLE set A = 1"} << 500
                               << "Update failed: "
                               << "NO_SUCH_TABLE";
    // A NULL key is refused by the database; the ExecSQL spelling answers the same status and
    // prefix as ExecSql.
    QTest::newRow("ExecSQL spelling")
        << "ExecSQL" << QStringList{"insert into TST_ROWS (N) values (null)"} << 500 << "Update failed: "
        << "TST_ROWS";
    // (the server's own text, in the session's language)
    QTest::newRow("unknown code") << "SQL" << QStringList{"select 1 from rdb$database"} << 404
                                  << "未知的功能代码: "
                                  << "SQL";
    // GetDB gets the same 404 as any unknown code.
    QTest::newRow("pack code not served") << "GetDB" << QStringList{} << 404 << "未知的功能代码: "
                                          << "GetDB";
}

void tst_server_objects::failures()
{
    QFETCH(QString, code);
    QFETCH(QStringList, sql);
    QFETCH(int, status);
    QFETCH(QString, prefix);
    QFETCH(QString, dbText);
    const DboAnswer a = send(code, sql);
    QCOMPARE(a.Status, status);
    // A failure carries one record with one field, the message.
    QCOMPARE(a.Records.size(), 1);
    QCOMPARE(a.Records.first().size(), 1);
    QVERIFY2(a.message().startsWith(prefix), qPrintable(a.message()));
    QVERIFY2(a.message().contains(dbText), qPrintable(a.message()));
    // The connection goes on serving after a failure.
    QCOMPARE(send("MetaSql", {"select 1 from rdb$database"}).Status, 200);
}

void tst_server_objects::noDatabase_givesNoTransactionAndNoTables()
{
    // Backup and restore close the server's connection; requests made meanwhile fail cleanly.
    m_server->CloseDatabase();
    const DboAnswer exec = send("ExecSql", {"delete from TST_ROWS"});
    const DboAnswer cache = send("ExecCacheSQL", {"delete from TST_ROWS"});
    const DboAnswer tables = send("GETDBTABLES", {});
    const DboAnswer query = send("MetaSql", {"select 1 from rdb$database"});
    // The database is reopened before any check, so a failing comparison does not leave the server
    // closed for the slots after this one.
    QVERIFY(m_server->OpenDatabase());
    // Both statement handlers fail while starting their transaction and answer 501 with that text.
    QCOMPARE(exec.Status, 501);
    QVERIFY2(exec.message().startsWith("Unable to start transaction : "), qPrintable(exec.message()));
    QCOMPARE(cache.Status, 501);
    QVERIFY(cache.message().startsWith("Unable to start transaction : "));
    // Table listing and queries answer 400 instead.
    QCOMPARE(tables.Status, 400);
    QCOMPARE(tables.message(), QStringLiteral("Table information not available"));
    QCOMPARE(query.Status, 400);
    // After reopening, queries are served again.
    QCOMPARE(send("MetaSql", {"select 1 from rdb$database"}).Status, 200);
}

void tst_server_objects::execCacheSql_failingSecondStatementLeavesFirstAbsent()
{
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    // ExecCacheSQL runs all its statements in one transaction and stops at the first failure, so
    // the second entry fails, the third never runs and the first is rolled back.
    const DboAnswer a = send("ExecCacheSQL", {"insert into TST_ROWS (N, T) values (1, 'first')",
                                              "insert into NO_SUCH_TABLE values (2)",
                                              "insert into TST_ROWS (N, T) values (3, 'third')"});
    QCOMPARE(a.Status, 500);
    QVERIFY2(a.message().contains("NO_SUCH_TABLE"), qPrintable(a.message()));
    // Unlike ExecSql, its message carries the database's text without the "Update failed" prefix.
    QVERIFY(!a.message().startsWith("Update failed"));
    QCOMPARE(directCount("TST_ROWS"), 0);
}

void tst_server_objects::execCacheSql_allStatementsCommittedTogether()
{
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    // A statement may span lines: each list entry is one statement.
    const DboAnswer a = send("ExecCacheSQL", {"insert into TST_ROWS (N, T)\nvalues (1, 'a;b')", "",
                                              "update TST_ROWS set T = 'changed' where N = 1",
                                              "insert into TST_ROWS (N, T) values (2, 'x')"});
    // The update finds the row inserted earlier in the same transaction, and a successful save
    // answers with no records.
    QCOMPARE(a.Status, 200);
    QVERIFY(a.Records.isEmpty());
    const DboAnswer rows = send("MetaSql", {"select N, T from TST_ROWS order by N"});
    QCOMPARE(rows.Records.mid(1), (QList<QStringList>{{"1", "changed"}, {"2", "x"}}));
}

void tst_server_objects::execCacheSql_failedCommitRollsBack()
{
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    // Both inserts succeed; only the commit fails, because the commit trigger sees the TST_COMMIT
    // row.
    const DboAnswer a =
        send("ExecCacheSQL", {"insert into TST_ROWS (N) values (7)", "insert into TST_COMMIT values (1)"});
    // A refused commit answers 510, apart from the 500 of a failed statement.
    QCOMPARE(a.Status, 510);
    QVERIFY2(a.message().contains("commit refused by test"), qPrintable(a.message()));
    QCOMPARE(directCount("TST_ROWS"), 0);
    QCOMPARE(directCount("TST_COMMIT"), 0);
    // Nothing of that transaction lingers: the same key can be stored now.
    QCOMPARE(send("ExecSql", {"insert into TST_ROWS (N) values (7)"}).Status, 200);
    QCOMPARE(directCount("TST_ROWS"), 1);
}

void tst_server_objects::execCacheSql_markedValuesStoreAsTheirLiterals()
{
    QCOMPARE(send("ExecSql", {"delete from TST_TYPES"}).Status, 200);
    const QString columns = QStringLiteral("S, I, B, N, D, DT, TM, TS, V, C, M, BL, BO");
    // The literal row uses S=1 and gives the dates in month/day/year form; the marked rows give
    // them in ISO form, and both must store the same values.
    const QString literal = QStringLiteral("insert into TST_TYPES (%1) values (1, -2147483648, "
                                           "9007199254740993, 1234567.89, 0.1, '02/28/2026', "
                                           "'23:59:58', '02/28/2026 13:14:15.123', 'O''Brien ?; 中文 😀', "
                                           "'ab', 'line 1\nline 2', null, true)")
                                .arg(columns);
    // The same row through marks, sent twice with another S so the one prepared text runs again.
    const QString marked =
        QStringLiteral("insert into TST_TYPES (%1) values (?,?,?,?,?,?,?,?,?,?,?,?,?)").arg(columns);
    // One value per mark in column order; the empty QString in the BL position is sent as NULL,
    // and "true" is the boolean's text.
    QStringList values = {"2",
                          "-2147483648",
                          "9007199254740993",
                          "1234567.89",
                          "0.1",
                          "2026-02-28",
                          "23:59:58",
                          "2026-02-28 13:14:15.123",
                          "O'Brien ?; 中文 😀",
                          "ab",
                          "line 1\nline 2",
                          QString(),
                          "true"};
    // Only S differs, so the two marked rows can be told apart and compared column by column with
    // the literal row.
    QStringList again = values;
    again[0] = QStringLiteral("3");
    DboRequest r;
    r.FunctionCode = QStringLiteral("ExecCacheSQL");
    r.SQL = {literal, marked, marked};
    // Params lines up with SQL entry by entry; the literal statement has no marks and gets an
    // empty list.
    r.Params = {{}, values, again};
    const DboAnswer a = m_client->request(r);
    QCOMPARE(a.Status, 200);

    // Ordered by S, so record 1 is the literal row (S=1) and records 2 and 3 are the marked rows.
    const DboAnswer rows = send("MetaSql", {"select " + columns + " from TST_TYPES order by S"});
    QCOMPARE(rows.Records.size(), 4);
    const QStringList byLiteral = rows.Records.at(1).mid(1);
    for (int row : {2, 3}) {
        QCOMPARE(rows.Records.at(row).first(), QString::number(row));
        QCOMPARE(rows.Records.at(row).mid(1), byLiteral);
    }
    // Field 11 is BL and field 8 is V; the quote, the '?' and the ';' inside the value are stored
    // as they are, not read as marks or statement ends.
    QVERIFY(rows.Records.at(2).at(11).isNull()); // the NULL mark
    QCOMPARE(rows.Records.at(2).at(8), QStringLiteral("O'Brien ?; 中文 😀"));
}

void tst_server_objects::execCacheSql_markedValuesCountMustMatch()
{
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    DboRequest r;
    r.FunctionCode = QStringLiteral("ExecCacheSQL");
    r.SQL = {QStringLiteral("insert into TST_ROWS (N, T) values (?, ?)"),
             QStringLiteral("insert into TST_ROWS (N, T) values (?, ?)")};
    // The second statement has two marks but one value; the count is checked against that
    // statement alone.
    r.Params = {{QStringLiteral("1"), QStringLiteral("a")}, {QStringLiteral("2")}};
    const DboAnswer a = m_client->request(r);
    QCOMPARE(a.Status, 500);
    QVERIFY2(a.message().contains(QLatin1String("2 marks but 1 values")), qPrintable(a.message()));
    // The first statement's row is gone, so the mismatch refuses the whole save and not just one
    // statement.
    QCOMPARE(directCount("TST_ROWS"), 0); // the first row went back with the refused second

    // A value the column cannot take is refused by the database as its literal would be.
    r.SQL = {r.SQL.first()};
    r.Params = {{QStringLiteral("not a number"), QStringLiteral("a")}};
    const DboAnswer bad = m_client->request(r);
    QCOMPARE(bad.Status, 500);
    QVERIFY2(bad.message().contains(QLatin1String("conversion"), Qt::CaseInsensitive),
             qPrintable(bad.message()));
    QCOMPARE(directCount("TST_ROWS"), 0);
}

void tst_server_objects::execCacheSql_keyedRowMustBeTouched_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QList<QStringList>>("params");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("rows"); // N:T of TST_ROWS afterwards, which holds 1:a and 2:a before

    // A statement ending in this mark is declared to write exactly one row, found by its key.
    const QString mark = DBO_KEYED_ROW_MARK;
    const QList<QStringList> none;
    QTest::newRow("keyed update finds its row")
        << QStringList{"update TST_ROWS set T='b' where N=1" + mark} << none << 200 << "1:b,2:a";
    QTest::newRow("keyed update with marks finds its row")
        << QStringList{"update TST_ROWS set T=? where N=?" + mark} << QList<QStringList>{{"b", "1"}} << 200
        << "1:b,2:a";
    QTest::newRow("keyed delete finds its row")
        << QStringList{"delete from TST_ROWS where N=1" + mark} << none << 200 << "2:a";
    // A marked update that finds no row answers 409, and the insert before it is rolled back with
    // it.
    QTest::newRow("keyed update finds none: the insert before it goes back")
        << QStringList{"insert into TST_ROWS (N, T) values (3, 'x')",
                       "update TST_ROWS set T='b' where N=9" + mark}
        << none << 409 << "1:a,2:a";
    // The first statement has no marks and gets an empty list; the 9 finds no row, so the update
    // that did change row 1 is rolled back as well.
    QTest::newRow("keyed delete with marks finds none: the update before it goes back")
        << QStringList{"update TST_ROWS set T='c' where N=1" + mark, "delete from TST_ROWS where N=?" + mark}
        << QList<QStringList>{{}, {"9"}} << 409 << "1:a,2:a";
    // An unmarked statement may touch no rows; the marked update after it finds row 1 and the save
    // is stored.
    QTest::newRow("a plain delete may find nothing")
        << QStringList{"delete from TST_ROWS where N=9", "update TST_ROWS set T='d' where N=1" + mark} << none
        << 200 << "1:d,2:a";
    QTest::newRow("a plain update with marks may find nothing")
        << QStringList{"update TST_ROWS set T=? where N=?"} << QList<QStringList>{{"z", "9"}} << 200
        << "1:a,2:a";
    // A statement marked as the write of one row that changes more: the whole save goes back.
    QTest::newRow("keyed update of every row, by no key: the insert before it goes back")
        << QStringList{"insert into TST_ROWS (N, T) values (3, 'x')",
                       "update TST_ROWS set T='z' where N <> 0" + mark}
        << none << 500 << "1:a,2:a";
    QTest::newRow("keyed update by a column that is no key finds two rows")
        << QStringList{"insert into TST_ROWS (N, T) values (4, 'x')",
                       "update TST_ROWS set T='z' where T='a'" + mark}
        << none << 500 << "1:a,2:a";
    // With the mark, a delete of both rows is refused too, the rows being found only through the
    // value sent for the mark.
    QTest::newRow("keyed delete of every row, with marks")
        << QStringList{"delete from TST_ROWS where N > ?" + mark} << QList<QStringList>{{"0"}} << 500
        << "1:a,2:a";
}

void tst_server_objects::execCacheSql_keyedRowMustBeTouched()
{
    QFETCH(QStringList, sql);
    QFETCH(QList<QStringList>, params);
    QFETCH(int, status);
    QFETCH(QString, rows);
    // Every data row starts from the same two rows, 1:a and 2:a.
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    QCOMPARE(send("ExecSql", {"insert into TST_ROWS (N, T) values (1, 'a')"}).Status, 200);
    QCOMPARE(send("ExecSql", {"insert into TST_ROWS (N, T) values (2, 'a')"}).Status, 200);
    DboRequest r;
    r.FunctionCode = QStringLiteral("ExecCacheSQL");
    r.SQL = sql;
    r.Params = params;
    const DboAnswer a = m_client->request(r);
    QCOMPARE(a.Status, status);
    // The message checks depend on the status: a row found missing names the failing condition,
    // and a save with too many rows changed carries the server's text.
    if (status == DBO_STATUS_ROW_CHANGED)
        QVERIFY2(a.message().contains(QLatin1String("where N=")), qPrintable(a.message()));
    if (status == DBO_STATUS_UPDATE_FAILED)
        QVERIFY2(a.message().contains(QStringLiteral("条记录,整个保存没有存入")), qPrintable(a.message()));
    QStringList stored;
    // Rows are written as N:T joined with commas, e.g. "1:b,2:a", to compare with the data row's
    // expectation.
    for (const QStringList &row : send("MetaSql", {"select N, T from TST_ROWS order by N"}).Records.mid(1))
        stored << row.join(QLatin1Char(':'));
    QCOMPARE(stored.join(QLatin1Char(',')), rows);
}

void tst_server_objects::execSql_keyedRowChangesOneRowAtMost()
{
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    // Two rows with T='a', so an update by T reaches both.
    QCOMPARE(send("ExecCacheSQL", {"insert into TST_ROWS (N, T) values (1, 'a')",
                                   "insert into TST_ROWS (N, T) values (2, 'a')"})
                 .Status,
             200);
    const auto stored = [this] {
        QStringList rows;
        for (const QStringList &row :
             send("MetaSql", {"select N, T from TST_ROWS order by N"}).Records.mid(1))
            rows << row.join(QLatin1Char(':'));
        return rows.join(QLatin1Char(','));
    };
    // The statement's lines are joined as one statement; unmarked, it may change every row.
    DboAnswer a = send("ExecSql", {"update TST_ROWS set T='z'", "where T='a'" + DBO_KEYED_ROW_MARK});
    QCOMPARE(a.Status, 500);
    QVERIFY2(a.message().contains(QStringLiteral("修改了 2 条记录")), qPrintable(a.message()));
    QCOMPARE(stored(), QStringLiteral("1:a,2:a"));
    // The same mark on an update by the key changes one row and is stored.
    QCOMPARE(send("ExecSql", {"update TST_ROWS set T='b' where N=2" + DBO_KEYED_ROW_MARK}).Status, 200);
    // Unmarked, the joined statement may change any number of rows; only row 1 still has T='a',
    // giving 1:z,2:b.
    QCOMPARE(send("ExecSql", {"update TST_ROWS set T='z'", "where T='a'"}).Status, 200);
    QCOMPARE(stored(), QStringLiteral("1:z,2:b"));
    // A row that is no longer as it was read is answered as ExecCacheSQL answers it: the client then
    // tells the clerk that another workstation changed it.
    for (const QString code : {"ExecSql", "ExecCacheSQL"}) {
        // The condition T='b2' matches no row, as when another workstation changed it after it was
        // read, so both codes answer the row-changed status.
        a = send(code, {"update TST_ROWS set T='c' where N=2 and T='b2'" + DBO_KEYED_ROW_MARK});
        QCOMPARE(a.Status, DBO_STATUS_ROW_CHANGED);
        QVERIFY2(a.message().contains(QStringLiteral("已经被另一个工作站修改或删除")),
                 qPrintable(a.message()));
    }
    QCOMPARE(stored(), QStringLiteral("1:z,2:b"));
}

void tst_server_objects::execCacheSql_statementsOverTheBoundRefused()
{
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    QStringList inserts;
    // One insert past the bound, so the save is refused before any statement is stored.
    for (int i = 1; i <= kMaxSaveStatements + 1; ++i)
        inserts << QStringLiteral("insert into TST_ROWS (N, T) values (%1, 'a')").arg(i);
    DboRequest r;
    r.FunctionCode = QStringLiteral("ExecCacheSQL");
    r.SQL = inserts;
    // The message is checked in the language that "C" selects; the requests_ slot below shows "E"
    // giving the English text.
    r.Language = QStringLiteral("C");
    const DboAnswer over = m_client->request(r);
    QCOMPARE(over.Status, 500);
    QVERIFY2(
        over.message().contains(QStringLiteral("超过服务器一次保存可接受的 %1 条").arg(kMaxSaveStatements)),
        qPrintable(over.message()));
    QCOMPARE(directCount("TST_ROWS"), 0);
    // Exactly the bound, 100 inserts, is accepted and every row stored.
    inserts.removeLast();
    QCOMPARE(send("ExecCacheSQL", inserts).Status, 200);
    QCOMPARE(directCount("TST_ROWS"), kMaxSaveStatements);
}

void tst_server_objects::requests_textOverTheBoundRefused()
{
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    // A statement padded with blanks to a length: the bound counts every character of the statements.
    const auto padded = [](const QString &sql, qsizetype length) {
        // Pads with blanks up to length characters, e.g. a 44-character insert padded to 25000.
        return sql + QString(length - sql.size(), QLatin1Char(' '));
    };
    const QString insert = QStringLiteral("insert into TST_ROWS (N, T) values (%1, 'a')");
    struct Case
    {
        QString code;
        QStringList sql;
        int status;
    };
    const QList<Case> over = {
        {"ExecSql", {padded(insert.arg(1), kMaxRequestChars / 2), padded("", kMaxRequestChars / 2)}, 500},
        {"ExecCacheSQL",
         {padded(insert.arg(2), kMaxRequestChars / 2), padded(insert.arg(3), kMaxRequestChars / 2 + 1)},
         500},
        {"MetaSql", {padded("select N from TST_ROWS", kMaxRequestChars + 1)}, 400}};
    for (const Case &c : over) {
        DboRequest r;
        r.FunctionCode = c.code;
        r.SQL = c.sql;
        r.Language = QStringLiteral("C");
        const DboAnswer a = m_client->request(r);
        QCOMPARE(a.Status, c.status);
        QVERIFY2(
            a.message().contains(QStringLiteral("超过服务器一次请求可读取的 %1 个").arg(kMaxRequestChars)),
            qPrintable(c.code + a.message()));
        // The same request in the other language must name the bound in the English text.
        r.Language = QStringLiteral("E");
        QVERIFY2(
            m_client->request(r).message().contains(QStringLiteral("more than the %1").arg(kMaxRequestChars)),
            qPrintable(c.code));
    }
    // None of the refused requests stored a row.
    QCOMPARE(directCount("TST_ROWS"), 0);
    // At the bound, a save is run.
    QCOMPARE(send("ExecCacheSQL",
                  {padded(insert.arg(2), kMaxRequestChars / 2), padded(insert.arg(3), kMaxRequestChars / 2)})
                 .Status,
             200);
    QCOMPARE(directCount("TST_ROWS"), 2);

    // The setting in qxclientinfo.ini.
    QTemporaryDir dir;
    // The server reads its bound from SRVMAXREQUESTCHARS in the SYS section of this file.
    QFile ini(dir.filePath(QStringLiteral("qxclientinfo.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[SYS]\nSRVMAXREQUESTCHARS=1234\n");
    ini.close();
    QCOMPARE(read_server_settings(ini.fileName()).MaxRequestChars, 1234);
    // A file that does not exist leaves the default bound.
    QCOMPARE(read_server_settings(dir.filePath(QStringLiteral("none.ini"))).MaxRequestChars,
             kDefaultMaxRequestChars);
}

void tst_server_objects::rowStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("row");

    // is_row_statement accepts a marked statement only when its where clause names a whole key (or
    // another unique key) with conditions joined by and, and its values are literals, marks, the
    // column's own value or plain arithmetic on it.
    const QString mark = DBO_KEYED_ROW_MARK;
    // What the client datasets and the document sessions send: a row by its whole key, with its version as
    // it was read and the columns a save changes where the row has none.
    QTest::newRow("update by the whole key with the version's range")
        << "update STOCKINL set REMARK=?,LASTUPDATE=? where KEYNO=? and ISEQ=? and LASTUPDATE>=? and "
           "LASTUPDATE<?"
               + mark
        << true;
    QTest::newRow("delete by the whole key, no version read")
        << "delete from STOCKINL where KEYNO='K1' and ISEQ=3 and LASTUPDATE is null" + mark << true;
    QTest::newRow("the header touched: its key set to itself")
        << "update STOCKINL set ISEQ=ISEQ where KEYNO=? and ISEQ=?" + mark << true;
    QTest::newRow("by another unique key, a long text in pieces")
        << "update STOCKINL set REMARK=cast('a' as blob sub_type text) || 'b' where WHLKEYNO='W1' and "
           "UNITQTY=-2.5"
               + mark
        << true;
    QTest::newRow("names in any case, quoted, a column's own value and a q-string")
        << "update tst_rows set \"T\" = t || q'{it's}', T = (T || 'x') where n = 1" + mark << true;
    QTest::newRow("a counter raised by the row's own value")
        << "update TST_ROWS set N = N + 1 where N = 7" + mark << true;
    // An insert of plain values writes one row, so it counts even without the mark.
    QTest::newRow("an insert of values") << "insert into TST_ROWS (N, T) values (-1, 'a''b')" << true;
    QTest::newRow("an insert of a typed literal and a binary text")
        << "insert into TST_TYPES (DT, BL) values (date '2024-01-31', x'00ff')" + mark << true;
    // Anything else is other work.
    QTest::newRow("every row, by no key")
        << "update STOCKINL set REMARK='x' where KEYNO <> ''" + mark << false;
    QTest::newRow("half of the key") << "update STOCKINL set REMARK='x' where KEYNO='K1'" + mark << false;
    QTest::newRow("a pattern beside the key")
        << "update STOCKINL set REMARK='x' where KEYNO='K1' and ISEQ=1 and REMARK similar to '(a|aa)*b'"
               + mark
        << false;
    QTest::newRow("or beside the key") << "update TST_ROWS set T='x' where N=1 or N=2" + mark << false;
    // A line comment ends at a carriage return, so "or N=2" is read as code and the statement no
    // longer pins one row.
    QTest::newRow("a carriage return ends a comment")
        << "update TST_ROWS set T='x' where N=1 --\r or N=2" + mark << false;
    QTest::newRow("the key compared with a column") << "update TST_ROWS set T='x' where N=N" + mark << false;
    QTest::newRow("a function in the values") << "update TST_ROWS set T=upper(T) where N=1" + mark << false;
    QTest::newRow("a query in the values")
        << "update TST_ROWS set T=(select max(T) from TST_ROWS) where N=1" + mark << false;
    QTest::newRow("a case in the values")
        << "update TST_ROWS set T=case when T similar to 'x' then 'a' end where N=1" + mark << false;
    QTest::newRow("not marked") << "update TST_ROWS set T='x' where N=1" << false;
    // TST_TYPES has no primary key, so there is no key for the condition to name.
    QTest::newRow("a table without a key") << "update TST_TYPES set V='x' where I=1" + mark << false;
    QTest::newRow("an insert of a query")
        << "insert into TST_ROWS (N, T) select N + 10, T from TST_ROWS" << false;
    QTest::newRow("an insert with a query among its values")
        << "insert into TST_ROWS (N, T) values (1, (select max(T) from TST_ROWS))" << false;
    // A literal that is never closed leaves no statement to judge, so the answer is false.
    QTest::newRow("a text left open") << "update TST_ROWS set T='x where N=1" + mark << false;
    // Nested deeper than a client writes: no row's write, and read without spending the worker's stack.
    QTest::newRow("parentheses nested deep")
        << "update TST_ROWS set T=" + QString(200000, QLatin1Char('(')) + "'x'"
               + QString(200000, QLatin1Char(')')) + " where N=1" + mark
        << false;
    QTest::newRow("signs nested deep")
        << "update TST_ROWS set N=" + QStringLiteral("- ").repeated(200000) + "N where N=1" + mark << false;
    QTest::newRow("casts nested deep")
        << "update TST_ROWS set T=" + QStringLiteral("cast(").repeated(100000) + "'x'"
               + QStringLiteral(" as varchar(5))").repeated(100000) + " where N=1" + mark
        << false;
    // Nesting of the depth a client sends, signs and parentheses around arithmetic on the column,
    // is still accepted.
    QTest::newRow("nested as a client may")
        << "update TST_ROWS set N=-(-((N + 1) * 2)) where N=1" + mark << true;
}

void tst_server_objects::rowStatements()
{
    QFETCH(QString, sql);
    QFETCH(bool, row);
    ServerContext context;
    // Keys are looked up through this connection; a fresh empty TableKeys per row means no key
    // from an earlier row is reused.
    context.Database = m_db.connection();
    context.Keys = std::make_shared<TableKeys>();
    QCOMPARE(is_row_statement(sql, context), row);
}

void tst_server_objects::rowStatements_readOnceInStepWithTheLength()
{
    // A long row's write, a value sent in pieces, read for the row and for what it reaches: each lexeme
    // is read once for both, and the reading costs in step with the length.
    ServerContext context;
    context.Database = m_db.connection();
    context.Keys = std::make_shared<TableKeys>();
    // Builds an update of the form T='a' || q'(b)' || ... with the given number of pieces, and
    // returns whether it is a row's write, how many lexemes the callback saw, how many a separate
    // full read gives, and the reader's step count.
    const auto read = [&](int pieces) {
        const QString sql = QStringLiteral("update TST_ROWS set T='a'%1 where N=1")
                                .arg(QStringLiteral(" || q'(b)'").repeated(pieces))
                            + DBO_KEYED_ROW_MARK;
        qint64 seen = 0;
        SqlLexemes lexemes(sql, nullptr, [&seen](const SqlLexeme &) { ++seen; });
        const bool row = is_row_statement(lexemes, sql, context);
        // Reads whatever is_row_statement left unread, so the callback count covers the whole
        // text.
        lexemes.readAll();
        return std::tuple<bool, qint64, qint64, qint64>(row, seen, sql_lexemes(sql).size(), lexemes.steps());
    };
    const auto [row, seen, lexemes, steps] = read(20000);
    const auto [row2, seen2, lexemes2, steps2] = read(40000);
    QVERIFY(row && row2);
    // Equal counts mean each lexeme reached the callback once, though is_row_statement and readAll
    // shared the one reader.
    QCOMPARE(seen, lexemes);
    QCOMPARE(seen2, lexemes2);
    // Twice the pieces may cost at most 2.1 times the steps, so the reading grows in step with the
    // length and not faster.
    QVERIFY2(steps2 <= steps * 21 / 10, qPrintable(QStringLiteral("%1 then %2").arg(steps).arg(steps2)));
}

void tst_server_objects::writeLane_leftWhenASaveThrows()
{
    ServerContext context;
    context.Database = m_db.connection();
    context.SaveLane = std::make_shared<WriteLane>();
    context.Session = 7;
    std::optional<quint64> holder;
    // Records which session holds the lane while the work runs, then throws from inside it.
    const SaveWork throwing = [&](FbTransaction &, FbMarkedStatements &, DboAnswer *) -> SaveOutcome {
        holder = context.SaveLane->holderSession();
        throw std::bad_alloc();
    };
    // The exception passes out of run_save unchanged.
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, run_save(context, throwing, 1, QString(), true));
    QVERIFY(holder == quint64(7));
    // The lane was held by session 7 during the work and has no holder after the throw, so the
    // next save is not blocked.
    QVERIFY(!context.SaveLane->holderSession());
    // The next save takes the lane in turn and is stored.
    const SaveWork storing = [&](FbTransaction &, FbMarkedStatements &, DboAnswer *) {
        holder = context.SaveLane->holderSession();
        return SaveOutcome::Stored;
    };
    context.Session = 8;
    // A Stored outcome answers 200, and the lane is held by the new session only while its work
    // runs.
    QCOMPARE(run_save(context, storing, 1, QString(), true).Status, 200);
    QVERIFY(holder == quint64(8));
    QVERIFY(!context.SaveLane->holderSession());
}

void tst_server_objects::execCacheSql_lostUpdateConflictRunsAgain()
{
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    QCOMPARE(send("ExecSql", {"delete from TST_TRY"}).Status, 200);
    QCOMPARE(send("ExecSql", {"insert into TST_ROWS (N, T) values (1, 'a')"}).Status, 200);
    // The generator's value before the request; every insert into TST_TRY steps it and no rollback
    // takes it back, so the difference counts the tries.
    const qint64 triesBefore = send("MetaSql", {"select gen_id(G_TST_TRY, 0) from rdb$database"})
                                   .Records.value(1)
                                   .value(0)
                                   .toLongLong();

    // Another transaction holds the row changed; it commits while the request waits for it, so the
    // request's update loses with an update conflict and the server runs the request again.
    QSqlDatabase other = m_db.connection(QStringLiteral("conflicting"));
    QVERIFY(other.transaction());
    QSqlQuery q(other);
    QVERIFY2(q.exec(QStringLiteral("update TST_ROWS set T='other' where N=1")),
             qPrintable(q.lastError().text()));
    // The commit is queued to run 300 ms later, while the request is in progress.
    QTimer::singleShot(300, [&other] { other.commit(); });
    const DboAnswer a =
        send("ExecCacheSQL", {"insert into TST_TRY (A) values (1)",
                              "update TST_ROWS set T='server' where N=1" + DBO_KEYED_ROW_MARK});
    QCOMPARE(a.Status, 200);
    const DboAnswer rows = send("MetaSql", {"select T from TST_ROWS where N=1"});
    // The retried update is the one stored, over the other transaction's 'other'.
    QCOMPARE(rows.Records.value(1).value(0), QStringLiteral("server"));
    // Each failed try was rolled back, so only the successful try's insert remains.
    QCOMPARE(directCount("TST_TRY"), 1); // the first try left nothing behind
    // In the write lane it may not wait and fails at once; outside it waits and loses to the commit;
    // in the lane again it is stored.
    const qint64 tries = send("MetaSql", {"select gen_id(G_TST_TRY, 0) from rdb$database"})
                             .Records.value(1)
                             .value(0)
                             .toLongLong()
                         - triesBefore;
    QCOMPARE(tries, 3);
}

void tst_server_objects::execCacheSql_refusalsAreNotRunAgain()
{
    // A trigger's exception and a key violation are refusals, not lost races: one try only.
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    QCOMPARE(send("ExecSql", {"delete from TST_TRY"}).Status, 200);
    QCOMPARE(send("ExecSql", {"insert into TST_ROWS (N, T) values (1, 'a')"}).Status, 200);
    auto tries = [this] {
        return send("MetaSql", {"select gen_id(G_TST_TRY, 0) from rdb$database"})
            .Records.value(1)
            .value(0)
            .toLongLong();
    };
    // Counts tries the same way as the previous slot, through G_TST_TRY.
    qint64 before = tries();
    // A negative A makes the trigger raise E_TST_TRY, a refusal that is tried once.
    DboAnswer a = send("ExecCacheSQL", {"insert into TST_TRY (A) values (-1)"});
    QCOMPARE(a.Status, 500);
    QVERIFY2(a.message().contains(QLatin1String("refused by test")), qPrintable(a.message()));
    QCOMPARE(tries() - before, 1);

    before = tries();
    // Key 1 already exists, so the second insert is a key violation; it is tried once and the
    // TST_TRY insert before it is rolled back.
    a = send("ExecCacheSQL",
             {"insert into TST_TRY (A) values (1)", "insert into TST_ROWS (N, T) values (1, 'b')"});
    QCOMPARE(a.Status, 500);
    QCOMPARE(tries() - before, 1);
    QCOMPARE(directCount("TST_TRY"), 0);

    before = tries();
    // The marked delete finds no row for key 5; that answer is final and is not tried again
    // either.
    a = send("ExecCacheSQL",
             {"insert into TST_TRY (A) values (1)", "delete from TST_ROWS where N=5" + DBO_KEYED_ROW_MARK});
    QCOMPARE(a.Status, DBO_STATUS_ROW_CHANGED);
    QCOMPARE(tries() - before, 1);
}

void tst_server_objects::packets_nextPacketAndKillPacket()
{
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    QStringList inserts;
    // 25 rows, so a packet size of 10 gives pages of 10, 10 and 5.
    for (int i = 1; i <= 25; ++i)
        inserts << QStringLiteral("insert into TST_ROWS (N, T) values (%1, 'row %1')").arg(i);
    QCOMPARE(send("ExecCacheSQL", inserts).Status, 200);

    const DboAnswer first = send("MetaSql", {"select N from TST_ROWS order by N"}, 10);
    QCOMPARE(first.Status, 200);
    // The first answer holds the header, the first 10 rows and a marker record.
    QCOMPARE(first.Records.size(), 1 + 10 + 1);
    QCOMPARE(first.Records.at(1), QStringList{"1"});
    QCOMPARE(first.Records.at(10), QStringList{"10"});
    const QStringList marker = first.Records.last();
    // The marker's five fields: the tag, the packet file's name, the rows known so far, the rows
    // sent so far, and a positive number no larger than the file's size.
    QCOMPARE(marker.size(), 5);
    QCOMPARE(marker.at(0), QStringLiteral("_dbODataPacket"));
    const QString file = marker.at(1);
    QVERIFY(file.startsWith("_dbO") && file.endsWith(".dbt"));
    // The page leaves as soon as a row past it is known; the whole count may come only later.
    QVERIFY2(marker.at(2).toInt() > 10 && marker.at(2).toInt() <= 25, qPrintable(marker.at(2)));
    QCOMPARE(marker.at(3), QStringLiteral("10"));
    // Packet files are kept in the server's PacketFolder under the name the marker gives.
    const QString path = QDir(m_server->PacketFolder()).filePath(file);
    QVERIFY(QFile::exists(path));
    QVERIFY(marker.at(4).toLongLong() > 0);
    QVERIFY(marker.at(4).toLongLong() <= QFileInfo(path).size());

    // Later pages are asked for by file name; they carry no header, so 10 rows plus the marker
    // make 11 records.
    const DboAnswer second = send("NextPacket", {}, 10, file);
    QCOMPARE(second.Status, 200);
    QCOMPARE(second.Records.size(), 10 + 1);
    QCOMPARE(second.Records.first(), QStringList{"11"});
    QCOMPARE(second.Records.at(9), QStringList{"20"});
    QCOMPARE(second.Records.last().at(3), QStringLiteral("20"));
    QVERIFY(second.Records.last().at(2).toInt() > 20 && second.Records.last().at(2).toInt() <= 25);

    // The last five rows fill less than a page, so no marker follows them.
    const DboAnswer third = send("NextPacket", {}, 10, file);
    QCOMPARE(third.Status, 200);
    QCOMPARE(third.Records, (QList<QStringList>{{"21"}, {"22"}, {"23"}, {"24"}, {"25"}}));

    // Past the end: no rows, no marker.
    const DboAnswer after = send("NextPacket", {}, 10, file);
    QCOMPARE(after.Status, 200);
    QVERIFY(after.Records.isEmpty());

    // KillPacket deletes the file; after that the name is unknown and both codes answer 400.
    QCOMPARE(send("KillPacket", {}, 0, file).Status, 200);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(send("KillPacket", {}, 0, file).Status, 400); // already gone: not found
    QCOMPARE(send("NextPacket", {}, 10, file).Status, 400);

    // An answer that fits the packet size needs no file.
    const DboAnswer small = send("MetaSql", {"select N from TST_ROWS where N <= 10"}, 10);
    QCOMPARE(small.Records.size(), 11);
    QVERIFY(small.Records.last().first() != QStringLiteral("_dbODataPacket"));
}

void tst_server_objects::packets_olderFileDroppedByNextMetaSql()
{
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    QCOMPARE(
        send("ExecCacheSQL", {"insert into TST_ROWS (N) values (1)", "insert into TST_ROWS (N) values (2)",
                              "insert into TST_ROWS (N) values (3)"})
            .Status,
        200);
    // Packet size 1 with 3 rows leaves a packet file behind.
    const DboAnswer a = send("MetaSql", {"select N from TST_ROWS"}, 1);
    const QString file = a.Records.last().at(1);
    const QString path = QDir(m_server->PacketFolder()).filePath(file);
    QVERIFY(QFile::exists(path));
    // A MetaSql naming the older file drops it, and with packet size 0 it answers whole: the
    // header and 3 rows.
    const DboAnswer b = send("MetaSql", {"select N from TST_ROWS"}, 0, file);
    QCOMPARE(b.Status, 200);
    QCOMPARE(b.Records.size(), 4);
    QVERIFY(!QFile::exists(path));
}

void tst_server_objects::packets_namesOutsideTheFolderRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("KillPacket") << "KillPacket";
    QTest::newRow("NextPacket") << "NextPacket";
}

void tst_server_objects::packets_namesOutsideTheFolderRefused()
{
    QFETCH(QString, code);
    // A file that looks like a packet file, beside the run's folder and elsewhere.
    QTemporaryDir elsewhere;
    // Both files carry the packet prefix and suffix, so only where they are tells them apart from
    // packet files.
    const QString outside = elsewhere.filePath("_dbOvictim.dbt");
    const QString sibling = QDir(m_server->PacketFolder()).absoluteFilePath("../_dbOvictim.dbt");
    for (const QString &p : {outside, sibling}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // An absolute path, a parent-relative path, a system file and a packet-like name containing
    // ".." are all answered 400.
    for (const QString &name : {outside, QStringLiteral("../_dbOvictim.dbt"), QStringLiteral("/etc/passwd"),
                                QStringLiteral("_dbO../../x.dbt")}) {
        const DboAnswer a = send(code, {}, 10, name);
        QCOMPARE(a.Status, 400);
    }
    // A MetaSql naming them drops nothing either.
    QCOMPARE(send("MetaSql", {"select 1 from rdb$database"}, 0, outside).Status, 200);
    QCOMPARE(send("MetaSql", {"select 1 from rdb$database"}, 0, "../_dbOvictim.dbt").Status, 200);
    QVERIFY(QFile::exists(outside));
    QVERIFY(QFile::exists(sibling));
    // The sibling lies outside the temporary folder, so it is removed here; the other goes with
    // the temporary folder.
    QFile::remove(sibling);
}

void tst_server_objects::getDbTables_listsTables()
{
    const DboAnswer a = send("GETDBTABLES", {});
    QCOMPARE(a.Status, 200);
    // The table names come as one record.
    QCOMPARE(a.Records.size(), 1);
    const QStringList names = a.Records.first();
    // Both tables of the program's schema and tables created by the test are listed, but not the
    // database's own system tables.
    QVERIFY(names.contains("RV_PGM"));
    QVERIFY(names.contains("TST_ROWS"));
    QVERIFY(!names.contains("RDB$RELATIONS"));
}

// Defines main without a GUI application object; it runs the test slots in order.
QTEST_GUILESS_MAIN(tst_server_objects)
void tst_server_objects::queries_seeWhatOthersCommitBetweenThem()
{
    // Queries share a read-only transaction kept open between them; each must still see every commit
    // made before it, by this server's requests and by other attachments alike.
    QCOMPARE(send("ExecSql", {"delete from TST_ROWS"}).Status, 200);
    // Commits made by this attachment are ones the server's shared read-only transaction did not
    // make.
    QSqlDatabase other = m_db.connection(QStringLiteral("committer"));
    for (int i = 1; i <= 3; ++i) {
        QSqlQuery q(other);
        QVERIFY(other.transaction());
        QVERIFY2(q.exec(QStringLiteral("insert into TST_ROWS (N) values (%1)").arg(i)),
                 qPrintable(q.lastError().text()));
        QVERIFY(other.commit());
        // After the i-th outside commit the server must see 2i-1 rows, e.g. 1 when i is 1, then 2i
        // after its own insert, e.g. 2.
        const DboAnswer a = send("MetaSql", {"select count(*) from TST_ROWS"});
        QCOMPARE(a.Status, 200);
        QCOMPARE(a.Records.at(1), QStringList{QString::number(2 * i - 1)});
        QCOMPARE(
            send("ExecSql", {QStringLiteral("insert into TST_ROWS (N) values (%1)").arg(100 + i)}).Status,
            200);
        QCOMPARE(send("MetaSql", {"select count(*) from TST_ROWS"}).Records.at(1),
                 QStringList{QString::number(2 * i)});
    }
    // A key draw in a query steps the generator for good: the next draw, by anyone, gets a later key. The
    // program draws through the key procedure; its database user may not step a generator itself.
    const DboAnswer k1 = send("MetaSql", {"select TKEYNO from GENKEYNO('genno')"});
    QCOMPARE(k1.Status, 200);
    QSqlQuery q(other);
    // A direct draw from GENNO on the other attachment, committed before the second key is asked
    // for.
    QVERIFY(q.exec("select gen_id(GENNO, 1) from rdb$database") && q.next());
    const qint64 direct = q.value(0).toLongLong();
    q.finish();
    other.commit();
    const DboAnswer k2 = send("MetaSql", {"select TKEYNO from GENKEYNO('genno')"});
    QCOMPARE(k2.Status, 200);
    // The direct draw must fall strictly between the two keys drawn through the server, showing
    // that neither draw is taken back or repeated.
    QVERIFY(k1.Records.at(1).first().toLongLong() < direct);
    QVERIFY(direct < k2.Records.at(1).first().toLongLong());
}

#include "tst_server_objects.moc"
