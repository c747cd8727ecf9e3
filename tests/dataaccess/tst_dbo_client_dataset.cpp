/*
 * Tests the client dataset two ways. ScriptedDataset overrides sendRequest so that each request is
 * recorded in `sent` and answered by an `answer` callback, or by a plain OK. That lets most tests
 * check the generated SQL, navigation, events, field typing, cached-update queues and in-memory
 * tables with no server. The later tests run an embedded server on a test database behind a
 * logged-in client connection, and check the effects through direct queries on the test database's
 * own connection. initTestCase builds the tables and rows those server tests read, and tests that
 * add or rename customer rows undo it, because later tests count on the three seeded keys.
 */
#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/client/request_errors.h"
#include "support/raised_message.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// A dataset whose requests are answered by the test instead of a server.
class ScriptedDataset : public TdbOClientDataset
{
public:
    // Every request in the order sendRequest received it. Helpers clear it after opening, so each
    // test counts only the requests its own actions caused.
    QList<DboRequest> sent;
    // When set, builds the reply to each request. When empty, every request gets an OK answer with
    // no records.
    std::function<DboAnswer(const DboRequest &)> answer;

protected:
    // The request is appended before any answer is built, so a request whose scripted answer is a
    // failure still counts in `sent`; tests rely on that after an exception.
    DboAnswer sendRequest(const DboRequest &request) override
    {
        sent << request;
        if (answer)
            return answer(request);
        DboAnswer ok;
        ok.Status = DBO_STATUS_OK;
        return ok;
    }
};

// Suffix that the tests expect on generated update and delete statements. postStatements uses its
// presence to choose between the two function codes it expects.
const QString kMark = DBO_KEYED_ROW_MARK;

// The first record is the list of column descriptors, each "NAME;type;size". Each later record is
// one data row as texts. For example, rows_answer({"N;ftinteger;0"}, {{"1"}}) yields two records:
// the descriptor list, then the row "1".
DboAnswer rows_answer(const QStringList &columns, const QList<QStringList> &rows)
{
    DboAnswer a;
    a.Status = DBO_STATUS_OK;
    a.Records << columns;
    a.Records << rows;
    return a;
}

// A customer table of three rows, keyed by CUSTID.
void open_customers(ScriptedDataset &ds)
{
    // Naming a server table makes the dataset build its own select and its insert, update and
    // delete statements against "customer".
    ds.setServerTableName(QStringLiteral("customer"));
    // The layout is a flat run of name;type;size triples, five fields here. Its order fixes the
    // column order of the generated select.
    ds.setFieldLayout(QStringLiteral("CUSTID;ftString;10;NAME;ftString;40;CREDIT;ftFloat;0;"
                                     "SINCE;ftDate;0;NOTES;ftMemo;0"));
    // Key fields are name;type pairs. CUSTID alone identifies a row in the generated update and
    // delete statements.
    ds.setKeyFieldNames(QStringLiteral("CUSTID;ftString;"));
    // Only the select request gets rows. Every other request, such as a post, gets an OK answer
    // with no records, so writes succeed locally. The rows hold a quote inside a name and inside a
    // key, a null and an empty text, a memo with a line break and a negative number.
    ds.answer = [](const DboRequest &r) {
        if (r.FunctionCode != QLatin1String("MetaSql"))
            return DboAnswer{DBO_STATUS_OK, {}};
        return rows_answer({"CUSTID;ftString;10", "NAME;ftString;40", "CREDIT;ftfloat;0", "SINCE;ftdate;0",
                            "NOTES;ftmemo;0"},
                           {{"C1", "O'Brien", "100.5", "2026-01-31", QString()},
                            {"C2", "Wang", "0", QString(), "line1\nline2"},
                            {"C'3", "Lee", "-3", "2025-12-01", ""}});
    };
    // Open sends the one MetaSql select and loads the three rows.
    ds.Open();
    // Forgets the select, so `sent` afterwards holds only the requests caused by the test itself.
    ds.sent.clear();
}

} // namespace

// QtTest runs the private slots in the order they are declared. The server slots come last and
// share the fixture that initTestCase creates.
class TestDboClientDataset : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void selectSql_data();
    void selectSql();
    void fieldsTakeTypedValues();
    void navigation();
    void packetsFetchedOnDemand();
    void eventsInOrder();
    void raisingEventsLeaveStateUnchanged();
    void readOnlyFieldsAndDataset();
    void postStatements_data();
    void postStatements();
    void markedStatementsCarryTheValuesApart();
    void failedRequestsRaiseAndKeepRow();
    void cachedUpdates();
    void cachedUpdatesFailedApplyKeepsQueue();
    void inMemoryTable();
    void sortAndLocate();

    // against the embedded server on a test database
    void serverSelectsWithLayoutFilterAndOrder();
    void serverPostsKeyedByOriginalValues();
    void serverStoresOnlyOverTheVersionRead_data();
    void serverStoresOnlyOverTheVersionRead();
    void serverStoresMemoAndBlobValues_data();
    void serverStoresMemoAndBlobValues();
    void serverCachedUpdatesAllOrNothing();
    void serverPackets();
    void serverLargeAnswerLoadsWholeOrNothing();

private:
    // Points a dataset at the seeded customer table through the logged-in client. It closes before
    // opening, so a reused dataset selects again with the new filter and order.
    void openTable(TdbOClientDataset &ds, const QString &filter = QString(),
                   const QString &order = QString());
    // Reads the first column of the first row through the test database's own connection, beside
    // the server's connection.
    QVariant direct(const QString &sql);

    // Test database holding the tables the embedded server serves and that direct queries read.
    TestDatabase m_db;
    // Created first and deleted last, so it outlives the server and the client.
    MessageBoxAnswerer *m_boxes = nullptr;
    // Embedded server listening on the port it reports, opened on m_db's file.
    Tfrm_server *m_server = nullptr;
    // Client connection every server-backed dataset uses. It must be logged in before any request.
    TdbOClientConnection *m_client = nullptr;
};

// Starts the server and logs in the client, then creates and seeds the tables. Any failed check
// here stops the whole run, since every server test depends on this fixture.
void TestDboClientDataset::initTestCase()
{
    QVERIFY(m_db.isValid());
    m_boxes = new MessageBoxAnswerer;
    m_server = new Tfrm_server;
    m_server->DatabaseFile = m_db.path();
    // The port text is zero, and the check below requires a nonzero listening port, which the
    // client then connects to.
    m_server->PortText = QStringLiteral("0");
    m_server->ConnectionKey = "dataset-test-key";
    m_server->DataModuleCreate();
    QVERIFY(m_server->ListeningPort() != 0);
    m_client = new TdbOClientConnection;
    m_client->Server = QStringLiteral("127.0.0.1");
    m_client->Port = QString::number(m_server->ListeningPort());
    // Must equal the server's key above, or the client's login would not match it.
    m_client->ConnectionKey = "dataset-test-key";
    QVERIFY(log_in_test_client(*m_client, m_db));

    QSqlDatabase db = m_db.connection();
    TESTDB_EXEC(db, "create table TST_CUST (CUSTID varchar(10) not null primary key, NAME varchar(40), "
                    "CREDIT numeric(15,2), SINCE date, STAMP timestamp, NOTES blob sub_type text, PIC blob)");
    // The client logs in as a user other than the table owner, so every table it touches needs
    // these rights.
    TESTDB_EXEC(db, "grant select, insert, update, delete on TST_CUST to WOLAN");
    TESTDB_EXEC(db, "insert into TST_CUST (CUSTID, NAME, CREDIT, SINCE) values ('C1', 'O''Brien', 100.5, "
                    "'2026-01-31')");
    // The doubled quote stores the key C'2, so server-side statements must quote keys with
    // embedded apostrophes.
    TESTDB_EXEC(db, "insert into TST_CUST (CUSTID, NAME, CREDIT) values ('C''2', 'Wang', 0)");
    TESTDB_EXEC(db, "insert into TST_CUST (CUSTID, NAME, CREDIT) values ('C3', 'Lee', -3)");
    // Table with a LASTUPDATE timestamp, used to check that writes only replace the version of a
    // row that was read.
    TESTDB_EXEC(
        db, "create table TST_VER (ID integer not null primary key, NAME varchar(20), LASTUPDATE timestamp)");
    TESTDB_EXEC(db, "grant select, insert, update, delete on TST_VER to WOLAN");
}

void TestDboClientDataset::cleanupTestCase()
{
    // The client goes before the server it is connected to.
    delete m_client;
    delete m_server;
    delete m_boxes;
}

// Returns a null QVariant when the query yields no row or fails. A failure is only logged, so the
// comparison that follows is what fails the test.
QVariant TestDboClientDataset::direct(const QString &sql)
{
    QSqlDatabase db = m_db.connection();
    db.transaction(); // a fresh snapshot: see what the server has committed
    QSqlQuery q(db);
    QVariant v;
    if (q.exec(sql) && q.next())
        v = q.value(0);
    else if (q.lastError().isValid())
        qWarning() << sql << q.lastError().text();
    // Releases the result set before the commit ends the read transaction.
    q.finish();
    db.commit();
    return v;
}

// The layout types here are not what the dataset reports afterwards.
// serverSelectsWithLayoutFilterAndOrder expects CREDIT as ftBCD and SINCE as ftDate, the types the
// server's answer carries.
void TestDboClientDataset::openTable(TdbOClientDataset &ds, const QString &filter, const QString &order)
{
    ds.setConnection(m_client);
    ds.setServerTableName(QStringLiteral("TST_CUST"));
    ds.setFieldLayout(
        QStringLiteral("CUSTID;ftString;10;NAME;ftString;40;CREDIT;ftFloat;0;SINCE;ftDateTime;0;"
                       "STAMP;ftDateTime;0;NOTES;ftMemo;0;PIC;ftBlob;0"));
    ds.setKeyFieldNames(QStringLiteral("CUSTID;ftString;"));
    ds.setFilter(filter);
    ds.setOrderBy(order);
    ds.Close();
    ds.Open();
}

// Each row gives a table, layout, filter and order, and the exact select the dataset must build
// from them.
void TestDboClientDataset::selectSql_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("sql");

    const QString layout =
        QStringLiteral("PROGRAMID;ftString;10;DESCRIPTION;ftString;60;ISREPORT;ftString;1;");
    QTest::newRow("fresh module filter") << "RV_PGM" << layout << "1=2"
                                         << ""
                                         << "select PROGRAMID,DESCRIPTION,ISREPORT from RV_PGM where 1=2";
    QTest::newRow("filter and order")
        << "RV_PGM" << layout << "ISREPORT='Y'"
        << "PROGRAMID desc"
        << "select PROGRAMID,DESCRIPTION,ISREPORT from RV_PGM where ISREPORT='Y' order by PROGRAMID desc";
    // A filter of only spaces counts as none, so no where clause appears.
    QTest::newRow("blank filter") << "RV_PGM" << layout << "   "
                                  << "DESCRIPTION"
                                  << "select PROGRAMID,DESCRIPTION,ISREPORT from RV_PGM order by DESCRIPTION";
    QTest::newRow("subset of columns") << "OTHERTRANTYPE"
                                       << "VID;ftString;10;VDESC;ftString;60"
                                       << ""
                                       << "VDESC"
                                       << "select VID,VDESC from OTHERTRANTYPE order by VDESC";
    // With no layout there is no column list to name, so the select takes every column.
    QTest::newRow("no layout") << "SETUP"
                               << ""
                               << ""
                               << ""
                               << "select * from SETUP";
}

// The single answer has one column and no rows. The dataset must open active and empty, with Eof
// and Bof both true.
void TestDboClientDataset::selectSql()
{
    QFETCH(QString, table);
    QFETCH(QString, layout);
    QFETCH(QString, filter);
    QFETCH(QString, order);
    QFETCH(QString, sql);

    ScriptedDataset ds;
    ds.setServerTableName(table);
    ds.setFieldLayout(layout);
    ds.setFilter(filter);
    ds.setOrderBy(order);
    ds.setSQL(QStringLiteral("select 1 from other")); // a table dataset builds its own
    ds.answer = [](const DboRequest &) { return rows_answer({"X;ftString;1"}, {}); };
    ds.Open();
    QCOMPARE(ds.sent.size(), 1);
    QCOMPARE(ds.sent.first().FunctionCode, QStringLiteral("MetaSql"));
    // The select travels as the request's only SQL text.
    QCOMPARE(ds.sent.first().SQL, QStringList{sql});
    QVERIFY(ds.Active());
    QVERIFY(ds.Eof() && ds.Bof() && ds.IsEmpty());
}

// Type names in the descriptors are matched without regard to case, and an unknown type falls back
// to ftString. The second row holds only nulls, apart from an empty text.
void TestDboClientDataset::fieldsTakeTypedValues()
{
    ScriptedDataset ds;
    ds.setSQL(QStringLiteral("select ..."));
    ds.answer = [](const DboRequest &) {
        // The size part of an ftbcd descriptor becomes the field's Size. PIC arrives as base64 and
        // must come back as raw bytes, including a zero byte.
        return rows_answer({"CODE;ftString;10", "QTY;ftinteger;0", "AMT;ftbcd;2", "RATE;ftfloat;0",
                            "DOCDATE;ftdate;0", "STAMP;ftdatetime;0", "PIC;ftblob;0", "MEMO;ftmemo;0",
                            "BIG;ftbcd;0", "ODD;ftwhatever;3"},
                           {{"A;1", "-12", "1234.50", "1e-05", "2026-02-28", "2026-02-28 13:04:05.120",
                             QString::fromLatin1(QByteArray("\x00\xff'x", 4).toBase64()), "it's\nmemo",
                             "9007199254740993", "zz"},
                            {"", QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                             QString(), QString()}});
    };
    ds.Open();
    QCOMPARE(ds.FieldCount(), 10);
    // Field lookup ignores case, so "amt" finds AMT.
    QCOMPARE(ds.FieldByName("amt")->DataType(), TFieldType::ftBCD);
    QCOMPARE(ds.FieldByName("AMT")->Size(), 2);
    QCOMPARE(ds.FieldByName("ODD")->DataType(), TFieldType::ftString);
    QCOMPARE(ds.FieldByName("CODE")->asString(), QStringLiteral("A;1"));
    QCOMPARE(ds.FieldByName("QTY")->asInteger(), -12);
    QCOMPARE(ds.FieldByName("QTY")->value().typeId(), int(QMetaType::Int));
    QCOMPARE(ds.FieldByName("AMT")->asFloat(), 1234.5);
    QCOMPARE(ds.FieldByName("RATE")->asFloat(), 1e-05);
    QCOMPARE(ds.FieldByName("DOCDATE")->asDate(), QDate(2026, 2, 28));
    QCOMPARE(ds.FieldByName("STAMP")->asDateTime(), QDateTime(QDate(2026, 2, 28), QTime(13, 4, 5, 120)));
    QCOMPARE(ds.FieldByName("PIC")->asBytes(), QByteArray("\x00\xff'x", 4));
    QCOMPARE(ds.FieldByName("MEMO")->asString(), QStringLiteral("it's\nmemo"));
    // The expected value is two to the 53rd plus one, which a double cannot hold exactly. The text
    // must become a 64-bit integer directly.
    QCOMPARE(ds.FieldByName("BIG")->asLargeInt(), Q_INT64_C(9007199254740993));
    QVERIFY(!ds.FieldByName("CODE")->isNull());

    ds.Next();
    // An empty text stays non-null, whereas a null QString in the answer makes the field null.
    QVERIFY(!ds.FieldByName("CODE")->isNull()); // the empty text is not null
    for (const char *name : {"QTY", "AMT", "DOCDATE", "STAMP", "PIC", "MEMO"})
        QVERIFY2(ds.FieldByName(name)->isNull(), name);
    // Null fields read as zero, as an empty text and as an invalid date-time instead of raising.
    QCOMPARE(ds.FieldByName("QTY")->asInteger(), 0);
    QCOMPARE(ds.FieldByName("STAMP")->asString(), QString());
    QVERIFY(!ds.FieldByName("STAMP")->asDateTime().isValid());

    // FindField answers a missing name with nullptr, while FieldByName raises AppError with the
    // message checked below.
    QVERIFY(ds.FindField("NOPE") == nullptr);
    try {
        ds.FieldByName("NOPE");
        QFAIL("FieldByName of a missing field must raise");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QStringLiteral("Field 'NOPE' not found"));
    }
}

// RecNo counts rows from 1. Moving only shifts the current row and never sends a request.
void TestDboClientDataset::navigation()
{
    ScriptedDataset ds;
    open_customers(ds);
    int scrolls = 0;
    ds.AfterScroll = [&](TdbOClientDataset &) { ++scrolls; };

    QCOMPARE(ds.RecordCount(), 3);
    // Right after Open the first row is current and Bof is already set.
    QVERIFY(ds.Bof() && !ds.Eof());
    QCOMPARE(ds.RecNo(), 1);
    QStringList seen;
    for (ds.First(); !ds.Eof(); ds.Next())
        seen << ds.FieldByName("CUSTID")->asString();
    QCOMPARE(seen, (QStringList{"C1", "C2", "C'3"}));
    QCOMPARE(ds.RecNo(), 3); // Next at the end sets Eof and stays
    QCOMPARE(scrolls, 3);    // First moved nowhere new but counts; the failed Next does not

    // From row 3 one Prior reaches row 2 and clears Eof. Two more reach row 1, and the second of
    // those sets Bof without moving further.
    ds.Prior();
    QCOMPARE(ds.RecNo(), 2);
    QVERIFY(!ds.Eof() && !ds.Bof());
    ds.Prior();
    ds.Prior();
    QVERIFY(ds.Bof());
    QCOMPARE(ds.RecNo(), 1);
    // Last sets Eof while still showing the last row.
    ds.Last();
    QVERIFY(ds.Eof());
    QCOMPARE(ds.FieldByName("NAME")->asString(), QStringLiteral("Lee"));
    ds.setRecNo(2);
    QCOMPARE(ds.FieldByName("NAME")->asString(), QStringLiteral("Wang"));
    QVERIFY(ds.sent.isEmpty()); // moving never asks the server

    // Close drops the rows but keeps the field objects, which then read as null.
    ds.Close();
    QVERIFY(!ds.Active());
    QCOMPARE(ds.RecordCount(), 0);
    QVERIFY(ds.FieldByName("NAME")->isNull()); // fields outlive Close
}

// The scripted server hands out five rows, two per packet. Every answer but the last ends with a
// marker row naming the packet file, and each NextPacket request must quote that file or the
// answer is a failure.
void TestDboClientDataset::packetsFetchedOnDemand()
{
    ScriptedDataset ds;
    ds.setSQL(QStringLiteral("select N from T"));
    ds.setPacketSize(2);
    int served = 0;
    ds.answer = [&](const DboRequest &r) {
        DboAnswer a = rows_answer({"N;ftinteger;0"}, {});
        if (r.FunctionCode == QLatin1String("NextPacket")) {
            a.Records.clear(); // later packets carry rows only
            if (r.PacketFile != QLatin1String("_dbOabc.dbt"))
                return DboAnswer::failure(400, QStringLiteral("bad packet file"));
        }
        // Tracing served: 0 becomes 2 on Open, 2 becomes 4 on the first NextPacket, and 4 becomes
        // 5 on the second. That final answer has no marker.
        const int upto = std::min(served + 2, 5);
        for (int i = served; i < upto; ++i)
            a.Records << QStringList{QString::number(i + 1)};
        served = upto;
        if (served < 5)
            a.Records << QStringList{DBO_PACKET_MARKER, "_dbOabc.dbt", "5", QString::number(served), "2"};
        return a;
    };
    ds.Open();
    // Only the first packet is loaded on Open. Moving past its last row triggers the next fetch.
    QCOMPARE(ds.RecordCount(), 2);
    QVERIFY(ds.HasMorePackets());
    QList<int> values;
    for (; !ds.Eof(); ds.Next())
        values << ds.FieldByName("N")->asInteger();
    QCOMPARE(values, (QList<int>{1, 2, 3, 4, 5}));
    QVERIFY(!ds.HasMorePackets());
    // One select and two NextPacket requests, each carrying the packet size.
    QCOMPARE(ds.sent.size(), 3);
    QCOMPARE(ds.sent.at(1).FunctionCode, QStringLiteral("NextPacket"));
    QCOMPARE(ds.sent.at(1).PacketSize, 2);

    // Closing with rows left on the server names that packet file in the next open, so it is dropped.
    served = 0;
    ds.Close();
    ds.Open();
    ds.Close();
    ds.Open();
    QCOMPARE(ds.sent.last().PacketFile, QStringLiteral("_dbOabc.dbt"));
}

// Each handler appends its name to a log, and the stateChanged signal records every state entered.
// The test then checks both sequences for insert, post, edit, cancel, delete and an abandoned
// append.
void TestDboClientDataset::eventsInOrder()
{
    ScriptedDataset ds;
    open_customers(ds);
    QStringList log;
    // Builds a handler per event name. The inner lambda keeps the name by value and the log by
    // reference.
    auto note = [&](const char *name) { return [&log, name](TdbOClientDataset &) { log << name; }; };
    ds.BeforeInsert = note("BeforeInsert");
    ds.OnNewRecord = [&](TdbOClientDataset &d) {
        log << "OnNewRecord";
        d.FieldByName("CREDIT")->setAsFloat(0);
    };
    ds.AfterInsert = note("AfterInsert");
    ds.BeforeEdit = note("BeforeEdit");
    ds.AfterEdit = note("AfterEdit");
    ds.BeforePost = note("BeforePost");
    ds.AfterPost = note("AfterPost");
    ds.BeforeCancel = note("BeforeCancel");
    ds.AfterCancel = note("AfterCancel");
    ds.BeforeDelete = note("BeforeDelete");
    ds.AfterDelete = note("AfterDelete");
    ds.AfterScroll = note("AfterScroll");
    QList<TDataSetState> states;
    connect(&ds, &TdbOClientDataset::stateChanged, this, [&](TDataSetState s) { states << s; });

    // Append runs BeforeInsert, OnNewRecord and AfterInsert. The value OnNewRecord sets does not
    // mark the row as modified.
    ds.Append();
    QCOMPARE(ds.State(), TDataSetState::dsInsert);
    QVERIFY(!ds.Modified()); // defaults of a new row alone do not count as a change
    ds.FieldByName("CUSTID")->setAsString("C9");
    ds.Post();
    ds.Edit();
    ds.Cancel();
    ds.Delete();
    // an unchanged new row is dropped, not posted, when the user moves away
    ds.Append();
    // Moving off an unchanged new row cancels it, firing the cancel events and then AfterScroll.
    ds.First();

    QCOMPARE(log, (QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost",
                               "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeDelete",
                               "AfterDelete", "AfterScroll", "BeforeInsert", "OnNewRecord", "AfterInsert",
                               "BeforeCancel", "AfterCancel", "AfterScroll"}));
    // Delete emits no state change, so six states for the four state-changing steps.
    QCOMPARE(states, (QList<TDataSetState>{TDataSetState::dsInsert, TDataSetState::dsBrowse,
                                           TDataSetState::dsEdit, TDataSetState::dsBrowse,
                                           TDataSetState::dsInsert, TDataSetState::dsBrowse}));
    // The posted row adds one and the delete removes one, leaving three.
    QCOMPARE(ds.RecordCount(), 3);
    QCOMPARE(ds.sent.size(), 2); // the insert and the delete; the cancelled ones send nothing
}

// An exception from BeforePost, OnNewRecord or BeforeDelete must reach the caller and leave the
// state, the typed values and the row count as they were, with nothing sent.
void TestDboClientDataset::raisingEventsLeaveStateUnchanged()
{
    ScriptedDataset ds;
    open_customers(ds);
    // Refuses the post while NAME is empty.
    ds.BeforePost = [](TdbOClientDataset &d) {
        if (d.FieldByName("NAME")->asString().isEmpty())
            raise_error(QStringLiteral("Error: Name cannot be blank!"));
    };
    ds.Append();
    ds.FieldByName("CUSTID")->setAsString("C4");
    QVERIFY_THROWS_EXCEPTION(AppError, ds.Post());
    QCOMPARE(ds.State(), TDataSetState::dsInsert);
    QCOMPARE(ds.FieldByName("CUSTID")->asString(), QStringLiteral("C4"));
    QVERIFY(ds.sent.isEmpty());
    ds.FieldByName("NAME")->setAsString("Chan");
    // With NAME filled in, the same insert posts and the row count goes from 3 to 4.
    ds.Post();
    QCOMPARE(ds.State(), TDataSetState::dsBrowse);
    QCOMPARE(ds.RecordCount(), 4);

    // a failing new-row handler leaves no half-made row
    ds.OnNewRecord = [](TdbOClientDataset &) { raise_error(QStringLiteral("no key")); };
    QVERIFY_THROWS_EXCEPTION(AppError, ds.Append());
    QCOMPARE(ds.State(), TDataSetState::dsBrowse);
    QCOMPARE(ds.RecordCount(), 4);

    ds.BeforeDelete = [](TdbOClientDataset &) {
        raise_error(QStringLiteral("SUPERVISOR cannot be deleted!"));
    };
    QVERIFY_THROWS_EXCEPTION(AppError, ds.Delete());
    QCOMPARE(ds.RecordCount(), 4);
}

// The insert and edit handlers are set before opening, and they toggle the key field's read-only
// flag. Writing to a read-only field, or to any field outside edit or insert, raises AppError. A
// read-only dataset refuses Edit, Append and Delete.
void TestDboClientDataset::readOnlyFieldsAndDataset()
{
    ScriptedDataset ds;
    // the data modules' handlers make the key typeable on insert and read-only on edit
    ds.BeforeInsert = [](TdbOClientDataset &d) { d.FieldByName("CUSTID")->setReadOnly(false); };
    ds.BeforeEdit = [](TdbOClientDataset &d) { d.FieldByName("CUSTID")->setReadOnly(true); };
    open_customers(ds);

    ds.Edit();
    try {
        // BeforeEdit has just made the key read-only, so this write must raise and leave C1 in
        // place.
        ds.FieldByName("CUSTID")->setAsString("X");
        QFAIL("a read-only key must refuse a new value");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QStringLiteral("Field 'CUSTID' cannot be modified"));
    }
    QCOMPARE(ds.FieldByName("CUSTID")->asString(), QStringLiteral("C1"));
    ds.FieldByName("NAME")->setAsString("Brien");
    ds.Post();
    // BeforeInsert makes the key writable again for the new row, which is then cancelled.
    ds.Append();
    ds.FieldByName("CUSTID")->setAsString("C5");
    ds.Cancel();

    // writing outside edit or insert
    QVERIFY_THROWS_EXCEPTION(AppError, ds.FieldByName("NAME")->setAsString("x"));

    // Each refused call raises before changing anything, as the row count and state checks below
    // confirm.
    ds.setReadOnly(true);
    QVERIFY_THROWS_EXCEPTION(AppError, ds.Edit());
    QVERIFY_THROWS_EXCEPTION(AppError, ds.Append());
    QVERIFY_THROWS_EXCEPTION(AppError, ds.Delete());
    QCOMPARE(ds.RecordCount(), 3);
    QCOMPARE(ds.State(), TDataSetState::dsBrowse);
}

// Each row names an action done on a 1-based row of the scripted customers, and the one statement
// it must send. An empty statement means nothing is sent.
void TestDboClientDataset::postStatements_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("statement");

    // Apostrophes are doubled inside literals, line breaks stay as they are, the number is
    // unquoted and the date is written as a month/day/year literal. An insert carries no mark.
    QTest::newRow("insert quotes and nulls left out")
        << "insert" << 1
        << "insert into customer (CUSTID,NAME,CREDIT,SINCE,NOTES) values "
           "('C''9','O''Hara',12.25,'03/04/2026','a''b\nc')";
    // The table has no version stamp: a changed column must still hold what was read (floating point
    // and text blobs excepted, whose read text may not compare equal).
    QTest::newRow("update keyed by the original key and the changed column as read")
        << "rekey" << 1
        << "update customer set CUSTID='C10',NAME='O''Neil' where CUSTID='C1' and NAME='O''Brien'" + kMark;
    // Only NOTES changed. CREDIT was set to the value it already had, so it is not written. NOTES
    // is a text blob, so only the key appears in the where clause.
    QTest::newRow("update only changed fields, to null")
        << "clear" << 2 << "update customer set NOTES=null where CUSTID='C2'" + kMark;
    // CREDIT is floating point, so its old value is not compared. The where clause holds only the
    // key, with its apostrophe doubled.
    QTest::newRow("update of an O'Brien key")
        << "credit" << 3 << "update customer set CREDIT=-0.5 where CUSTID='C''3'" + kMark;
    QTest::newRow("delete by key") << "delete" << 3 << "delete from customer where CUSTID='C''3'" + kMark;
    // A key typed during the edit is ignored. The delete uses the key the row was read with.
    QTest::newRow("delete while editing uses the stored key")
        << "edit-delete" << 1 << "delete from customer where CUSTID='C1'" + kMark;
    QTest::newRow("edit without change sends nothing") << "nochange" << 1 << "";
}

// Runs the scripted action, then expects either no request at all, or exactly one request carrying
// the statement from the data row.
void TestDboClientDataset::postStatements()
{
    QFETCH(QString, action);
    QFETCH(int, row);
    QFETCH(QString, statement);

    ScriptedDataset ds;
    open_customers(ds);
    // setRecNo is 1-based, so row 3 is the key with an apostrophe.
    ds.setRecNo(row);
    if (action == QLatin1String("insert")) {
        ds.Append();
        ds.FieldByName("CUSTID")->setAsString("C'9");
        ds.FieldByName("NAME")->setAsString("O'Hara");
        ds.FieldByName("CREDIT")->setAsString("12.25");
        ds.FieldByName("SINCE")->setAsDate(QDate(2026, 3, 4));
        ds.FieldByName("NOTES")->setAsString("a'b\nc");
        ds.Post();
    } else if (action == QLatin1String("rekey")) {
        ds.Edit();
        ds.FieldByName("CUSTID")->setAsString("C10");
        ds.FieldByName("NAME")->setAsString("O'Neil");
        ds.Post();
    } else if (action == QLatin1String("clear")) {
        ds.Edit();
        ds.FieldByName("NOTES")->Clear();
        ds.FieldByName("CREDIT")->setAsFloat(0); // the same value: not sent
        ds.Post();
    } else if (action == QLatin1String("credit")) {
        ds.Edit();
        ds.FieldByName("CREDIT")->setAsFloat(-0.5);
        ds.Post();
    } else if (action == QLatin1String("delete")) {
        ds.Delete();
    } else if (action == QLatin1String("edit-delete")) {
        ds.Edit();
        ds.FieldByName("CUSTID")->setAsString("C77");
        ds.Delete();
    } else if (action == QLatin1String("nochange")) {
        ds.Edit();
        // Writing back the value already there does not count as a change, so Post sends nothing.
        ds.FieldByName("NAME")->setAsString(ds.FieldByName("NAME")->asString());
        ds.Post();
    }
    if (statement.isEmpty()) {
        QVERIFY(ds.sent.isEmpty());
        return;
    }
    QCOMPARE(ds.sent.size(), 1);
    // An update or delete goes where the server checks that it found its row.
    QCOMPARE(ds.sent.first().FunctionCode,
             statement.endsWith(kMark) ? QStringLiteral("ExecCacheSQL") : QStringLiteral("ExecSql"));
    QCOMPARE(ds.sent.first().SQL, QStringList{statement});
}

// With a parameter list passed in, the builders write "?" marks and put the values in the list, in
// the order the marks appear. RowValues takes a 0-based row index.
void TestDboClientDataset::markedStatementsCarryTheValuesApart()
{
    ScriptedDataset ds;
    open_customers(ds);
    const QVariantList obrien = ds.RowValues(0);
    const QVariantList wang = ds.RowValues(1);
    QStringList params;

    // Nulls are left out of an insert as in the literal form; quotes and line breaks travel as they are.
    QCOMPARE(ds.BuildInsertSQL(obrien, &params),
             QStringLiteral("insert into customer (CUSTID,NAME,CREDIT,SINCE) values (?,?,?,?)"));
    QCOMPARE(params, (QStringList{"C1", "O'Brien", "100.5", "2026-01-31"}));

    QVariantList changed = wang;
    changed[1] = QStringLiteral("Wang's");
    changed[4] = QVariant();
    params.clear();
    // The set values come first in the list, then the key, then the original NAME that must still
    // match. NOTES is a memo, so its old value is not compared.
    QCOMPARE(ds.BuildUpdateSQL(changed, wang, &params),
             QStringLiteral("update customer set NAME=?,NOTES=? where CUSTID=? and NAME=?") + kMark);
    QCOMPARE(params.size(), 4);
    QCOMPARE(params.at(0), QStringLiteral("Wang's"));
    QVERIFY(params.at(1).isNull()); // NULL, not an empty text
    QCOMPARE(params.at(2), QStringLiteral("C2"));
    QCOMPARE(params.at(3), QStringLiteral("Wang"));

    params.clear();
    QCOMPARE(ds.BuildDeleteSQL(ds.RowValues(2), &params),
             QStringLiteral("delete from customer where CUSTID=?") + kMark);
    QCOMPARE(params, QStringList{"C'3"});
    // An empty text must stay empty and non-null, so that it stays distinct from the null used for
    // NULL.
    QCOMPARE(sql_param_text(TFieldType::ftString, QStringLiteral("")), QStringLiteral(""));
    QVERIFY(!sql_param_text(TFieldType::ftString, QStringLiteral("")).isNull());
    // Date-times become text with milliseconds.
    QCOMPARE(sql_param_text(TFieldType::ftDateTime, QDateTime(QDate(2026, 2, 28), QTime(13, 14, 15, 123))),
             QStringLiteral("2026-02-28 13:14:15.123"));
    // A text longer than one literal piece becomes a blob, which a mark cannot carry: it stays a literal.
    changed = wang;
    // A 5000-character note is sent as a cast literal in the statement instead of a mark, so the
    // only parameter left is the key.
    changed[4] = QString(5000, QLatin1Char('x'));
    params.clear();
    const QString longNote = ds.BuildUpdateSQL(changed, wang, &params);
    QVERIFY(longNote.startsWith(QLatin1String("update customer set NOTES=cast(")));
    QCOMPARE(params, QStringList{"C2"});
}

// Every scripted request fails with code 500. OnDataDone gets the code and message, LastErrorCode
// keeps the code, and the post raises while the row stays in edit with the typed value.
void TestDboClientDataset::failedRequestsRaiseAndKeepRow()
{
    ScriptedDataset ds;
    open_customers(ds);
    QList<QPair<int, QString>> done;
    ds.OnDataDone = [&](TdbOClientDataset &, int code, const QString &msg) { done << qMakePair(code, msg); };
    ds.answer = [](const DboRequest &) {
        return DboAnswer::failure(500, QStringLiteral("Update failed: violation of PRIMARY KEY"));
    };
    ds.Edit();
    ds.FieldByName("NAME")->setAsString("Changed");
    QVERIFY_THROWS_EXCEPTION(AppError, ds.Post());
    QCOMPARE(done, (QList<QPair<int, QString>>{{500, "Update failed: violation of PRIMARY KEY"}}));
    QCOMPARE(ds.LastErrorCode(), 500);
    QCOMPARE(ds.State(), TDataSetState::dsEdit);
    QCOMPARE(ds.FieldByName("NAME")->asString(), QStringLiteral("Changed"));
    // Cancel brings back the value that was read before the failed post.
    ds.Cancel();
    QCOMPARE(ds.FieldByName("NAME")->asString(), QStringLiteral("O'Brien"));

    // a handler that raises its own exception wins
    ds.OnDataDone = [](TdbOClientDataset &, int code, const QString &) {
        if (code != 0)
            silent_abort();
    };
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ds.Delete());
    QCOMPARE(ds.RecordCount(), 3);

    // a failed open leaves the dataset closed
    ds.Close();
    ds.OnDataDone = nullptr;
    // The AppError carries the server's message unchanged, and the dataset stays inactive.
    ds.answer = [](const DboRequest &) { return DboAnswer::failure(400, QStringLiteral("Table unknown")); };
    try {
        ds.Open();
        QFAIL("a failed open must raise");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QStringLiteral("Table unknown"));
    }
    QVERIFY(!ds.Active());
}

// With cached updates on, each post and delete only queues a statement. ApplyUpdates sends the
// whole queue in one ExecCacheSQL request, in the order the changes were made, and then empties
// it.
void TestDboClientDataset::cachedUpdates()
{
    ScriptedDataset ds;
    open_customers(ds);
    ds.setCachedUpdates(true);
    ds.Edit();
    ds.FieldByName("NAME")->setAsString("Bryan");
    ds.Post();
    ds.Append();
    ds.FieldByName("CUSTID")->setAsString("C4");
    ds.Post();
    ds.Edit(); // the new row edited again: keyed by the values it was inserted with
    ds.FieldByName("CUSTID")->setAsString("C5");
    ds.Post();
    // setRecNo(2) is the row keyed C2, which the last queued statement deletes.
    ds.setRecNo(2);
    ds.Delete();
    QVERIFY(ds.sent.isEmpty());
    QVERIFY(ds.UpdatesPending());

    ds.ApplyUpdates();
    QCOMPARE(ds.sent.size(), 1);
    QCOMPARE(ds.sent.first().FunctionCode, QStringLiteral("ExecCacheSQL"));
    QCOMPARE(ds.sent.first().SQL,
             (QStringList{"update customer set NAME='Bryan' where CUSTID='C1' and NAME='O''Brien'" + kMark,
                          "insert into customer (CUSTID) values ('C4')",
                          "update customer set CUSTID='C5' where CUSTID='C4'" + kMark,
                          "delete from customer where CUSTID='C2'" + kMark}));
    QVERIFY(!ds.UpdatesPending());
    // With an empty queue, ApplyUpdates sends no request.
    ds.ApplyUpdates(); // nothing left: nothing sent
    QCOMPARE(ds.sent.size(), 1);

    // CancelUpdates puts the rows back as they were at the last apply
    ds.First();
    ds.Edit();
    ds.FieldByName("NAME")->setAsString("Temp");
    ds.Post();
    ds.Last();
    ds.Delete();
    QCOMPARE(ds.RecordCount(), 2);
    ds.CancelUpdates();
    QVERIFY(!ds.UpdatesPending());
    QCOMPARE(ds.RecordCount(), 3);
    QStringList names;
    for (ds.First(); !ds.Eof(); ds.Next())
        names << ds.FieldByName("CUSTID")->asString() + "=" + ds.FieldByName("NAME")->asString();
    // C2 was deleted by the earlier apply and C5 was appended last, with no NAME.
    QCOMPARE(names, (QStringList{"C1=Bryan", "C'3=Lee", "C5="}));
    QCOMPARE(ds.sent.size(), 1);
}

// A refused apply raises but keeps both queued statements. A retry after the failure sends the
// identical SQL list and then empties the queue.
void TestDboClientDataset::cachedUpdatesFailedApplyKeepsQueue()
{
    ScriptedDataset ds;
    open_customers(ds);
    ds.setCachedUpdates(true);
    ds.Edit();
    ds.FieldByName("NAME")->setAsString("X");
    ds.Append();                                 // posts the edit first
    ds.FieldByName("CUSTID")->setAsString("C1"); // a duplicate key the server refuses
    ds.answer = [](const DboRequest &) { return DboAnswer::failure(500, QStringLiteral("duplicate")); };
    QVERIFY_THROWS_EXCEPTION(AppError, ds.ApplyUpdates()); // posts the insert, then applies
    // The edit's update and the insert stay queued after the failure.
    QCOMPARE(ds.PendingStatements().size(), 2);
    QCOMPARE(ds.sent.size(), 1);
    QCOMPARE(ds.LastErrorCode(), 500);

    ds.answer = nullptr;
    ds.ApplyUpdates(); // a second try sends the same statements
    QCOMPARE(ds.sent.size(), 2);
    QCOMPARE(ds.sent.at(1).SQL, ds.sent.at(0).SQL);
    QVERIFY(!ds.UpdatesPending());
}

// A dataset with no server table holds its rows in memory once its field definitions are fixed by
// CreateDataSet. Posting works locally, and CopyFrom gives an independent copy.
void TestDboClientDataset::inMemoryTable()
{
    TdbOClientDataset mem;
    mem.AddFieldDef("ITEM", TFieldType::ftString, 20);
    mem.AddFieldDef("QTY", TFieldType::ftFloat);
    mem.AddFieldDef("DAY", TFieldType::ftDate);
    mem.CreateDataSet();
    QVERIFY(mem.Active() && mem.IsEmpty());
    const QList<std::tuple<QString, double, QDate>> rows = {
        {"B", 2, QDate(2026, 1, 2)}, {"A", 3.5, QDate(2026, 1, 1)}, {"C", -1, QDate()}};
    for (const auto &[item, qty, day] : rows) {
        mem.Append();
        mem.FieldByName("ITEM")->setAsString(item);
        mem.FieldByName("QTY")->setAsFloat(qty);
        // The third row leaves DAY unset, so it stays null.
        if (day.isValid())
            mem.FieldByName("DAY")->setAsDate(day);
        mem.Post();
    }
    QCOMPARE(mem.RecordCount(), 3);
    // Field definitions are fixed once the dataset is created, so adding one raises.
    QVERIFY_THROWS_EXCEPTION(AppError, mem.AddFieldDef("MORE", TFieldType::ftString, 1));
    // Text that is not a number is refused by a float field with AppError. The row stays in edit
    // until the Cancel below.
    QVERIFY_THROWS_EXCEPTION(AppError, [&] {
        mem.Edit();
        mem.FieldByName("QTY")->setAsString("abc");
    }());
    mem.Cancel();

    ScriptedDataset copy;
    // The copy takes the field definitions and all rows. Later changes to it leave the source's
    // rows alone.
    copy.CopyFrom(mem);
    QCOMPARE(copy.RecordCount(), 3);
    QCOMPARE(copy.FieldByName("DAY")->DataType(), TFieldType::ftDate);
    copy.Last();
    QCOMPARE(copy.FieldByName("ITEM")->asString(), QStringLiteral("C"));
    copy.Edit();
    copy.FieldByName("ITEM")->setAsString("Z");
    copy.Post();
    QVERIFY(copy.sent.isEmpty()); // no table: posting stays local
    mem.Last();
    QCOMPARE(mem.FieldByName("ITEM")->asString(), QStringLiteral("C")); // the source is untouched

    // Emptying keeps the dataset active and its fields defined, with no rows, so Eof is set.
    copy.EmptyDataSet();
    QVERIFY(copy.Active() && copy.IsEmpty() && copy.Eof());
}

// Sorting is by field value, is stable, and keeps the current row. Locate searches from the first
// row and moves only when it finds a match.
void TestDboClientDataset::sortAndLocate()
{
    TdbOClientDataset mem;
    mem.AddFieldDef("GRP", TFieldType::ftString, 5);
    mem.AddFieldDef("AMT", TFieldType::ftFloat);
    mem.AddFieldDef("SEQ", TFieldType::ftInteger);
    mem.CreateDataSet();
    const QList<std::tuple<QString, QVariant, int>> rows = {
        {"b", 10.0, 1}, {"a", 9.5, 2}, {"b", QVariant(), 3}, {"a", 100.0, 4}, {"b", 10.0, 5}, {"A", 1.0, 6}};
    for (const auto &[grp, amt, seq] : rows) {
        mem.Append();
        mem.FieldByName("GRP")->setAsString(grp);
        mem.FieldByName("AMT")->setValue(amt);
        mem.FieldByName("SEQ")->setAsInteger(seq);
        mem.Post();
    }
    // Lists SEQ for each row in current order. FieldValue takes a 0-based row and field index.
    const auto order = [&] {
        QList<int> seqs;
        for (int r = 0; r < mem.RecordCount(); ++r)
            seqs << mem.FieldValue(r, 2).toInt();
        return seqs;
    };
    // RecNo is 1-based, so this makes the row with SEQ 4 current.
    mem.setRecNo(4); // SEQ 4 stays current through the sorts
    mem.SortBy("AMT");
    // The AMT values are 10, 9.5, null, 100, 10 and 1, for SEQ 1 to 6. Numerically that is null,
    // 1, 9.5, 10, 10, 100, which gives 3, 6, 2, 1, 5, 4. Compared as text, 100 would come before
    // 9.5. SEQ 1 stays ahead of SEQ 5 because the sort is stable.
    QCOMPARE(order(), (QList<int>{3, 6, 2, 1, 5, 4})); // numbers as numbers, null first, ties stable
    QCOMPARE(mem.FieldByName("SEQ")->asInteger(), 4);
    mem.SortBy(QStringList{"GRP", "AMT"}, Qt::DescendingOrder);
    // Descending by GRP puts "b" (1, 5, 3) first, then "a" (4, 2), then "A" (6), so case is
    // compared. Within "b", AMT descends with the null last, and the tie 1, 5 keeps its order from
    // before.
    QCOMPARE(order(), (QList<int>{1, 5, 3, 4, 2, 6}));
    QCOMPARE(mem.FieldByName("SEQ")->asInteger(), 4);

    // Several fields are named with semicolons and matched against values in the same order.
    QVERIFY(mem.Locate("GRP;AMT", {"a", 9.5}));
    QCOMPARE(mem.FieldByName("SEQ")->asInteger(), 2);
    QVERIFY(mem.Locate("AMT", QVariant(QStringLiteral("100")))); // text finds the number
    QCOMPARE(mem.FieldByName("SEQ")->asInteger(), 4);
    QVERIFY(mem.Locate("GRP", QStringLiteral("A")));
    QCOMPARE(mem.FieldByName("SEQ")->asInteger(), 6);
    QVERIFY(!mem.Locate("GRP", QStringLiteral("c")));
    QCOMPARE(mem.FieldByName("SEQ")->asInteger(), 6); // a miss does not move
    mem.First();
    // Case-insensitive matching finds the first "a" row in the current order, which is SEQ 4.
    QVERIFY(mem.Locate("GRP", QStringLiteral("A"), loCaseInsensitive));
    QCOMPARE(mem.FieldByName("GRP")->asString(), QStringLiteral("a"));
    QVERIFY(mem.Locate("AMT", QVariant()));
    QCOMPARE(mem.FieldByName("SEQ")->asInteger(), 3);
    // The current row is SEQ 3, yet the partial key "10" finds SEQ 1, the first row in order. So
    // the search starts at the top, and "10" matches 10 before 100.
    QVERIFY(mem.Locate("AMT", QStringLiteral("10"), loPartialKey));
    QCOMPARE(mem.FieldByName("SEQ")->asInteger(), 1);
}

// The generated select must run on the real server. Its WHERE leaves out the negative credit,
// leaving two rows in NAME-descending order. The field types reported come from the server's
// columns, not from the layout.
void TestDboClientDataset::serverSelectsWithLayoutFilterAndOrder()
{
    TdbOClientDataset ds;
    openTable(ds, QStringLiteral("CREDIT >= 0"), QStringLiteral("NAME desc"));
    QCOMPARE(ds.SQLText(), QStringLiteral("select CUSTID,NAME,CREDIT,SINCE,STAMP,NOTES,PIC from TST_CUST "
                                          "where CREDIT >= 0 order by NAME desc"));
    QCOMPARE(ds.RecordCount(), 2);
    QCOMPARE(ds.FieldByName("NAME")->asString(), QStringLiteral("Wang"));
    // The layout says ftFloat and ftDateTime, yet the numeric and date columns report ftBCD and
    // ftDate.
    QCOMPARE(ds.FieldByName("CREDIT")->DataType(), TFieldType::ftBCD);
    QCOMPARE(ds.FieldByName("SINCE")->DataType(), TFieldType::ftDate);
    QCOMPARE(ds.FieldByName("NOTES")->DataType(), TFieldType::ftMemo);
    QCOMPARE(ds.FieldByName("PIC")->DataType(), TFieldType::ftBlob);
    ds.Next();
    QCOMPARE(ds.FieldByName("CREDIT")->asFloat(), 100.5);
    QCOMPARE(ds.FieldByName("SINCE")->asDate(), QDate(2026, 1, 31));
    QVERIFY(ds.FieldByName("NOTES")->isNull());

    ds.Close();
    // A filter no row satisfies still opens the dataset, active and empty.
    ds.setFilter(QStringLiteral("1=2"));
    ds.Open();
    QVERIFY(ds.Active() && ds.IsEmpty());
}

// Posts go to the real table, and each is checked through direct queries: an insert with
// apostrophes, an update that changes the key, a refused duplicate and a delete. The renamed row
// is put back at the end.
void TestDboClientDataset::serverPostsKeyedByOriginalValues()
{
    TdbOClientDataset ds;
    openTable(ds, QString(), QStringLiteral("CUSTID"));
    ds.Append();
    ds.FieldByName("CUSTID")->setAsString("N'1");
    ds.FieldByName("NAME")->setAsString("D'Arcy");
    ds.FieldByName("CREDIT")->setAsFloat(12.34);
    ds.FieldByName("SINCE")->setAsDate(QDate(2026, 12, 31));
    // The millisecond part must survive the round trip, as the direct read below checks.
    ds.FieldByName("STAMP")->setAsDateTime(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 789)));
    ds.Post();
    QCOMPARE(direct("select NAME from TST_CUST where CUSTID='N''1'").toString(), QStringLiteral("D'Arcy"));
    QCOMPARE(direct("select CREDIT from TST_CUST where CUSTID='N''1'").toDouble(), 12.34);
    QCOMPARE(direct("select SINCE from TST_CUST where CUSTID='N''1'").toDate(), QDate(2026, 12, 31));
    QCOMPARE(direct("select STAMP from TST_CUST where CUSTID='N''1'").toDateTime(),
             QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 789)));

    // the key itself changed: the update finds the row by the key it had
    QVERIFY(ds.Locate("CUSTID", QStringLiteral("C'2")));
    ds.Edit();
    ds.FieldByName("CUSTID")->setAsString("C'22");
    ds.FieldByName("NAME")->setAsString("O'Wang");
    ds.Post();
    QCOMPARE(direct("select count(*) from TST_CUST where CUSTID='C''2'").toInt(), 0);
    QCOMPARE(direct("select NAME from TST_CUST where CUSTID='C''22'").toString(), QStringLiteral("O'Wang"));

    // a duplicate key is refused by the database: the row stays in insert with what was typed
    QList<int> codes;
    ds.OnDataDone = [&](TdbOClientDataset &, int code, const QString &) { codes << code; };
    ds.Append();
    ds.FieldByName("CUSTID")->setAsString("C1");
    // The database refuses the duplicate key, so the post raises with code 500 and the dataset
    // stays in insert.
    QVERIFY_THROWS_EXCEPTION(AppError, ds.Post());
    QCOMPARE(codes, QList<int>{500});
    QVERIFY(ds.LastErrorMessage().startsWith(QStringLiteral("Update failed: ")));
    QCOMPARE(ds.State(), TDataSetState::dsInsert);
    ds.Cancel();

    QVERIFY(ds.Locate("CUSTID", QStringLiteral("N'1")));
    ds.Delete();
    QCOMPARE(direct("select count(*) from TST_CUST where CUSTID='N''1'").toInt(), 0);
    // After the delete the table is back to its three seeded rows.
    QCOMPARE(direct("select count(*) from TST_CUST").toInt(), 3);

    // put the row back for the other tests
    QVERIFY(ds.Locate("CUSTID", QStringLiteral("C'22")));
    ds.Edit();
    ds.FieldByName("CUSTID")->setAsString("C'2");
    ds.FieldByName("NAME")->setAsString("Wang");
    ds.Post();
}

// Each row sets the stored LASTUPDATE before the read, an optional change made by another
// connection after the read, whether the dataset deletes or edits, and whether the write must
// succeed.
void TestDboClientDataset::serverStoresOnlyOverTheVersionRead_data()
{
    QTest::addColumn<QString>("stamp");     // LASTUPDATE as stored before the dataset reads the row
    QTest::addColumn<QString>("meanwhile"); // what another workstation does after the read
    QTest::addColumn<bool>("remove");       // the dataset deletes the row instead of changing it
    QTest::addColumn<bool>("stored");

    // The database keeps tenths of milliseconds; the client reads milliseconds.
    const QString fine = QStringLiteral("'2026-03-04 05:06:07.1237'");
    // The stored stamp is finer than the client reads, yet an unchanged row must still be written.
    QTest::newRow("stamp finer than a millisecond") << fine << "" << false << true;
    QTest::newRow("stamp of a whole second") << "'2026-03-04 05:06:07'"
                                             << "" << false << true;
    QTest::newRow("no stamp") << "null"
                              << "" << false << true;
    QTest::newRow("delete over the version read") << fine << "" << true << true;
    QTest::newRow("stamped again meanwhile")
        << fine << "update TST_VER set NAME='other', LASTUPDATE='2026-03-04 05:06:07.5000'" << false << false;
    // A row read with no stamp and stamped afterwards counts as changed.
    QTest::newRow("first stamped meanwhile")
        << "null"
        << "update TST_VER set NAME='other', LASTUPDATE='2026-03-04 05:06:07'" << false << false;
    QTest::newRow("deleted meanwhile") << fine << "delete from TST_VER" << false << false;
    QTest::newRow("changed meanwhile, then deleted here")
        << fine << "update TST_VER set NAME='other', LASTUPDATE='2026-03-04 05:06:08'" << true << false;
}

// Puts one row in TST_VER and opens a dataset on it. Then the optional foreign change runs, and
// the dataset edits or deletes the row. The write must either land, or be refused with the
// row-changed status, leaving the stored row exactly as it was.
void TestDboClientDataset::serverStoresOnlyOverTheVersionRead()
{
    QFETCH(QString, stamp);
    QFETCH(QString, meanwhile);
    QFETCH(bool, remove);
    QFETCH(bool, stored);
    QSqlDatabase db = m_db.connection();
    TESTDB_EXEC(db, "delete from TST_VER");
    TESTDB_EXEC(db, QStringLiteral("insert into TST_VER values (1, 'read', %1)").arg(stamp));
    // Committed, so the server's read sees the row.
    db.commit();

    TdbOClientDataset ds;
    ds.setConnection(m_client);
    ds.setServerTableName(QStringLiteral("TST_VER"));
    ds.setFieldLayout(QStringLiteral("ID;ftInteger;0;NAME;ftString;20;LASTUPDATE;ftDateTime;0"));
    ds.setKeyFieldNames(QStringLiteral("ID;ftInteger;"));
    ds.Open();
    QCOMPARE(ds.RecordCount(), 1);
    if (!meanwhile.isEmpty()) {
        // Runs on the test connection after the dataset has read the row, and is committed, so the
        // server meets it when it writes.
        TESTDB_EXEC(db, meanwhile);
        db.commit();
    }
    // Snapshot of NAME and stamp taken before the dataset writes, used to check that a refused
    // write changed nothing.
    const QString before =
        direct("select NAME || '/' || coalesce(cast(LASTUPDATE as varchar(30)), '-') from TST_VER")
            .toString();
    QList<int> codes;
    ds.OnDataDone = [&](TdbOClientDataset &, int code, const QString &) { codes << code; };
    // raised_message runs the action and returns the message of any error it raised, or an empty
    // text when none was raised.
    const QString message = raised_message([&] {
        if (remove) {
            ds.Delete();
        } else {
            ds.Edit();
            ds.FieldByName("NAME")->setAsString("typed");
            ds.Post();
        }
    });
    if (stored) {
        QCOMPARE(message, QString());
        QCOMPARE(direct("select count(*) from TST_VER where NAME='typed'").toInt(), remove ? 0 : 1);
        QCOMPARE(direct("select count(*) from TST_VER").toInt(), remove ? 0 : 1);
        return;
    }
    // A refusal raises the row-changed message and reports its status once through OnDataDone.
    QCOMPARE(message, row_changed_message());
    QCOMPARE(codes, QList<int>{DBO_STATUS_ROW_CHANGED});
    QCOMPARE(direct("select NAME || '/' || coalesce(cast(LASTUPDATE as varchar(30)), '-') from TST_VER")
                 .toString(),
             before);
    if (!remove) {
        // still editing, with what was typed
        QCOMPARE(ds.State(), TDataSetState::dsEdit);
        QCOMPARE(ds.FieldByName("NAME")->asString(), QStringLiteral("typed"));
    }
}

// Memo and blob pairs: all 256 byte values with SQL-like text, a long text with a long binary
// pattern, and two empty values.
void TestDboClientDataset::serverStoresMemoAndBlobValues_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QByteArray>("blob");
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QTest::newRow("quotes, lines and every byte")
        << QStringLiteral("it's 'quoted'\nline two; -- not a comment") << all;
    QString longText;
    // Roughly 2500 lines with non-ASCII characters and apostrophes, far more than the 5000
    // characters that produced a cast literal in markedStatementsCarryTheValuesApart.
    for (int i = 0; i < 2500; ++i)
        longText += QStringLiteral("第%1行 O'Brien\n").arg(i);
    QByteArray longBlob;
    // 70000 bytes cycling through every byte value.
    for (int i = 0; i < 70000; ++i)
        longBlob.append(char((i * 7) & 0xff));
    QTest::newRow("longer than one literal") << longText << longBlob;
    QTest::newRow("empty values") << QString("") << QByteArray("");
}

// Writes through one dataset, then reads back through a fresh dataset and through a direct query,
// so both the client and the database copies are checked.
void TestDboClientDataset::serverStoresMemoAndBlobValues()
{
    QFETCH(QString, memo);
    QFETCH(QByteArray, blob);
    TdbOClientDataset ds;
    openTable(ds, QStringLiteral("CUSTID='C3'"));
    ds.Edit();
    ds.FieldByName("NOTES")->setAsString(memo);
    ds.FieldByName("PIC")->setAsBytes(blob);
    ds.Post();

    TdbOClientDataset back;
    openTable(back, QStringLiteral("CUSTID='C3'"));
    QCOMPARE(back.FieldByName("NOTES")->asString(), memo);
    QCOMPARE(back.FieldByName("PIC")->asBytes(), blob);
    QCOMPARE(direct("select NOTES from TST_CUST where CUSTID='C3'").toString(), memo);
}

// Three changes are queued, and the last one repeats a stored key. The failed apply must leave the
// database untouched and the queue whole. After CancelUpdates and a corrected queue, everything is
// stored, and the added rows are then removed.
void TestDboClientDataset::serverCachedUpdatesAllOrNothing()
{
    TdbOClientDataset ds;
    openTable(ds, QString(), QStringLiteral("CUSTID"));
    ds.setCachedUpdates(true);
    ds.Append();
    ds.FieldByName("CUSTID")->setAsString("K1");
    ds.Post();
    QVERIFY(ds.Locate("CUSTID", QStringLiteral("C1")));
    ds.Edit();
    ds.FieldByName("NAME")->setAsString("Cached");
    ds.Post();
    ds.Append();
    // Queued locally without complaint. Only the apply reaches the database.
    ds.FieldByName("CUSTID")->setAsString("C3"); // already stored: the database refuses it
    ds.Post();
    QCOMPARE(direct("select count(*) from TST_CUST where CUSTID='K1'").toInt(), 0); // nothing sent yet

    QVERIFY_THROWS_EXCEPTION(AppError, ds.ApplyUpdates());
    QCOMPARE(ds.LastErrorCode(), 500);
    // Neither the first insert nor the update was kept, so the queue runs as one transaction on
    // the server.
    QCOMPARE(direct("select count(*) from TST_CUST where CUSTID='K1'").toInt(), 0);
    QCOMPARE(direct("select NAME from TST_CUST where CUSTID='C1'").toString(), QStringLiteral("O'Brien"));
    QCOMPARE(ds.PendingStatements().size(), 3);

    // the user corrects the faulty row; the whole queue then goes in one transaction
    ds.CancelUpdates();
    QCOMPARE(ds.RecordCount(), 3);
    QVERIFY(ds.Locate("CUSTID", QStringLiteral("C1")));
    QCOMPARE(ds.FieldByName("NAME")->asString(), QStringLiteral("O'Brien"));
    ds.Append();
    ds.FieldByName("CUSTID")->setAsString("K1");
    ds.Post();
    ds.Append();
    ds.FieldByName("CUSTID")->setAsString("K2");
    ds.Post();
    ds.ApplyUpdates();
    QCOMPARE(direct("select count(*) from TST_CUST where CUSTID in ('K1','K2')").toInt(), 2);

    // Delete leaves the following row current, so the loop moves on only when it keeps a row.
    ds.First();
    while (!ds.Eof()) {
        if (ds.FieldByName("CUSTID")->asString().startsWith('K'))
            ds.Delete();
        else
            ds.Next();
    }
    // The two queued deletes bring the table back to its three seeded rows.
    ds.ApplyUpdates();
    QCOMPARE(direct("select count(*) from TST_CUST").toInt(), 3);
}

// Same paging as packetsFetchedOnDemand, but against the real server. The three rows come as one
// packet of two and one of one.
void TestDboClientDataset::serverPackets()
{
    TdbOClientDataset ds;
    ds.setConnection(m_client);
    ds.setSQL(QStringLiteral("select CUSTID from TST_CUST order by CUSTID"));
    ds.setPacketSize(2);
    ds.Open();
    QCOMPARE(ds.RecordCount(), 2);
    QVERIFY(ds.HasMorePackets());
    QStringList ids;
    for (; !ds.Eof(); ds.Next())
        ids << ds.FieldByName("CUSTID")->asString();
    // The apostrophe sorts before digits, so C'2 comes first.
    QCOMPARE(ids, (QStringList{"C'2", "C1", "C3"}));
    QVERIFY(!ds.HasMorePackets());
}

// Fills TST_BIG with 30000 rows in one block: every tenth T is null, F is half of N and D moves a
// day per row. Opening it must load every row typed and in order, and a query that fails partway
// must load nothing.
void TestDboClientDataset::serverLargeAnswerLoadsWholeOrNothing()
{
    constexpr int kRows = 30000;
    QSqlDatabase db = m_db.connection();
    TESTDB_EXEC(db, "create table TST_BIG (N integer not null primary key, T varchar(40), "
                    "F double precision, D date)");
    TESTDB_EXEC(db, "grant select, insert, update, delete on TST_BIG to WOLAN");
    TESTDB_EXEC(db, QStringLiteral("execute block as declare i integer = 1; begin "
                                   "while (i <= %1) do begin insert into TST_BIG values (:i, "
                                   "iif(mod(:i, 10) = 0, null, '第 ' || :i), :i * 0.5, "
                                   "dateadd(:i day to date '2020-01-01')); i = i + 1; end end")
                        .arg(kRows));
    // The answer comes in many parts; the dataset holds every row, in order and typed.
    TdbOClientDataset ds;
    ds.setConnection(m_client);
    QList<int> codes;
    ds.OnDataDone = [&codes](TdbOClientDataset &, int code, const QString &) { codes << code; };
    ds.setSQL(QStringLiteral("select N, T, F, D from TST_BIG order by N"));
    ds.Open();
    // OnDataDone reports a single success, even though the answer came in many parts.
    QCOMPARE(codes, QList<int>{0});
    QCOMPARE(ds.RecordCount(), kRows);
    QCOMPARE(ds.FieldByName("N")->DataType(), TFieldType::ftInteger);
    QCOMPARE(ds.FieldByName("D")->DataType(), TFieldType::ftDate);
    for (int row = 0; row < kRows; ++row)
        QCOMPARE(ds.FieldValue(row, 0).toInt(), row + 1);
    // Row index 8 holds N = 9, and index 9 holds N = 10, whose T is null because N is a multiple
    // of ten.
    QCOMPARE(ds.FieldValue(8, 1), QVariant(QStringLiteral("第 9")));
    QVERIFY(ds.FieldValue(9, 1).isNull());
    // The last row has N = 30000, so F is 15000 and D lies 30000 days after the first date.
    QCOMPARE(ds.FieldValue(kRows - 1, 2).toDouble(), kRows * 0.5);
    QCOMPARE(ds.FieldValue(kRows - 1, 3).toDate(), QDate(2020, 1, 1).addDays(kRows));

    // A failure after many rows have come: the request error, and no rows shown.
    ds.Close();
    // Division by zero at N = 20000 makes the query fail after many rows have already been sent.
    ds.setSQL(QStringLiteral("select N, 1 / (N - 20000) from TST_BIG"));
    QVERIFY_THROWS_EXCEPTION(AppError, ds.Open());
    QCOMPARE(codes.last(), DBO_STATUS_QUERY_FAILED);
    QCOMPARE(ds.LastErrorCode(), DBO_STATUS_QUERY_FAILED);
    // The failed open leaves the dataset inactive, with none of the rows received before the
    // failure.
    QVERIFY(!ds.Active());
    QCOMPARE(ds.RecordCount(), 0);
    // The connection serves the next request.
    ds.setSQL(QStringLiteral("select count(*) from TST_BIG"));
    ds.Open();
    QCOMPARE(ds.Fields().first()->value().toInt(), kRows);
}

QTEST_GUILESS_MAIN(TestDboClientDataset)
#include "tst_dbo_client_dataset.moc"
