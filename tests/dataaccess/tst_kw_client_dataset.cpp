/*
 * Tests how TKWClientDataset stamps FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE and LASTSTAFF when a row
 * is posted. Most tests use ScriptedKW, which records every request and answers it from a fixed
 * script, and they supply the time through setServerTimeSource; cleanup sets that source back to
 * nullptr after each test. serverTimeFromTheServer instead posts through a real server, started in
 * initTestCase on the test database, and checks what the table holds. The expectations require
 * that stamping happens only once ZUpdateDateTime is set, that each post takes a fresh time, and
 * that a post whose time cannot be obtained sends nothing.
 */
#include "dataaccess/routines/app_error.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// A stamping dataset on a currency table whose rows the test scripts.
class ScriptedKW : public TKWClientDataset
{
public:
    // Holds every request in order; tests clear it after Open so that only the post's statement is
    // left to check.
    QList<DboRequest> sent;

    ScriptedKW()
    {
        setServerTableName(QStringLiteral("RV_CUR"));
        setKeyFieldNames(QStringLiteral("CURRENCYID;ftString;"));
    }

protected:
    // Only MetaSql gets records: the field layout as name;type;size, then HKD with full audit data
    // and USD without; any other request is answered OK with no records.
    DboAnswer sendRequest(const DboRequest &request) override
    {
        sent << request;
        DboAnswer a;
        a.Status = DBO_STATUS_OK;
        if (request.FunctionCode == QLatin1String("MetaSql")) {
            a.Records << QStringList{"CURRENCYID;ftString;3",    "DESCRIPTION;ftString;30",
                                     "FIRSTUPDATE;ftdatetime;0", "FIRSTSTAFF;ftString;10",
                                     "LASTUPDATE;ftdatetime;0",  "LASTSTAFF;ftString;10"};
            a.Records << QStringList{
                "HKD", "HK dollar", "2020-01-01 08:00:00.000", "OLD", "2021-01-01 08:00:00.000", "OLD"};
            // USD has an empty FIRSTSTAFF and no times; it is the row whose first pair an edit
            // must fill.
            a.Records << QStringList{"USD", "US dollar", QString(), "", QString(), QString()};
        }
        return a;
    }
};

// The 10 ms appear as .010 in the expected SQL.
const QDateTime kT0(QDate(2026, 5, 6), QTime(7, 8, 9, 10));

} // namespace

class TestKWClientDataset : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup() { TKWClientDataset::setServerTimeSource(nullptr); }

    void stampsAuditColumns_data();
    void stampsAuditColumns();
    void eachPostTakesAFreshTime();
    void failedStampStopsThePost();
    void tableWithoutAuditColumnsPosts();
    void serverTimeFromTheServer();

private:
    TestDatabase m_db;
    MessageBoxAnswerer *m_boxes = nullptr;
    Tfrm_server *m_server = nullptr;
    TdbOClientConnection *m_client = nullptr;
};

void TestKWClientDataset::initTestCase()
{
    QVERIFY(m_db.isValid());
    m_boxes = new MessageBoxAnswerer;
    m_server = new Tfrm_server;
    m_server->DatabaseFile = m_db.path();
    // Port 0 lets the system choose a free port, which ListeningPort then reports for the client.
    m_server->PortText = QStringLiteral("0");
    m_server->ConnectionKey = "kw-test-key";
    m_server->DataModuleCreate();
    QVERIFY(m_server->ListeningPort() != 0);
    m_client = new TdbOClientConnection;
    m_client->Server = QStringLiteral("127.0.0.1");
    m_client->Port = QString::number(m_server->ListeningPort());
    m_client->ConnectionKey = "kw-test-key";
    QVERIFY(log_in_test_client(*m_client, m_db));
}

void TestKWClientDataset::cleanupTestCase()
{
    delete m_client;
    delete m_server;
    delete m_boxes;
}

void TestKWClientDataset::stampsAuditColumns_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("armed");
    QTest::addColumn<QString>("firstStaff");
    QTest::addColumn<QDateTime>("firstUpdate");
    QTest::addColumn<QString>("lastStaff");
    QTest::addColumn<QDateTime>("lastUpdate");
    QTest::addColumn<QString>("statement");

    // These are HKD's stamps in the script.
    const QDateTime old1(QDate(2020, 1, 1), QTime(8, 0));
    const QDateTime old2(QDate(2021, 1, 1), QTime(8, 0));
    // kT0 as the statement writes it, month first: 2026-05-06 07:08:09.010 becomes '05/06/2026
    // 07:08:09.010'.
    const QString t = QStringLiteral("'05/06/2026 07:08:09.010'");
    // An update is keyed by the row's version as read too.
    const QString hkd = QStringLiteral(" where CURRENCYID='HKD' and LASTUPDATE>='01/01/2021 08:00:00' and "
                                       "LASTUPDATE<'01/01/2021 08:00:00.001'")
                        + DBO_KEYED_ROW_MARK;
    const QString usd = QStringLiteral(" where CURRENCYID='USD' and LASTUPDATE is null") + DBO_KEYED_ROW_MARK;
    // The key EU'R appears with its quote doubled, and only the key and the four audit columns are
    // listed, since DESCRIPTION was never set.
    QTest::newRow("insert sets all four")
        << "insert" << true << "ANN" << kT0 << "ANN" << kT0
        << "insert into RV_CUR (CURRENCYID,FIRSTUPDATE,FIRSTSTAFF,LASTUPDATE,LASTSTAFF) values ('EU''R'," + t
               + ",'ANN'," + t + ",'ANN')"
               + DBO_KEYED_ROW_MARK; // a key taken meanwhile reads as changed elsewhere
    QTest::newRow("edit keeps the first pair")
        << "edit HKD" << true << "OLD" << old1 << "ANN" << kT0
        << "update RV_CUR set DESCRIPTION='changed',LASTUPDATE=" + t + ",LASTSTAFF='ANN'" + hkd;
    QTest::newRow("edit with an empty first staff sets the first pair")
        << "edit USD" << true << "ANN" << kT0 << "ANN" << kT0
        << "update RV_CUR set DESCRIPTION='changed',FIRSTUPDATE=" + t + ",FIRSTSTAFF='ANN',LASTUPDATE=" + t
               + ",LASTSTAFF='ANN'" + usd;
    // Without ZUpdateDateTime nothing is stamped, no time is asked for, and the update carries
    // only DESCRIPTION.
    QTest::newRow("not armed: posted as typed") << "edit HKD" << false << "OLD" << old1 << "OLD" << old2
                                                << "update RV_CUR set DESCRIPTION='changed'" + hkd;
}

void TestKWClientDataset::stampsAuditColumns()
{
    QFETCH(QString, action);
    QFETCH(bool, armed);
    QFETCH(QString, firstStaff);
    QFETCH(QDateTime, firstUpdate);
    QFETCH(QString, lastStaff);
    QFETCH(QDateTime, lastUpdate);
    QFETCH(QString, statement);

    int asked = 0;
    // Counts how often the dataset asks for the time, and always answers kT0.
    TKWClientDataset::setServerTimeSource([&] {
        ++asked;
        return kT0;
    });
    ScriptedKW ds;
    ds.Open();
    ds.sent.clear();
    ds.setZUserCode(QStringLiteral("ANN"));
    // Any value arms stamping; the stamps still come from the time source, so this date never
    // shows up.
    if (armed)
        ds.setZUpdateDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // the audit columns are shown but not typed; the dataset still stamps them
    for (const char *name : {"FIRSTUPDATE", "FIRSTSTAFF", "LASTUPDATE", "LASTSTAFF"})
        ds.FieldByName(name)->setReadOnly(true);
    QString seenByBeforePost;
    // Records LASTSTAFF as BeforePost sees it.
    ds.BeforePost = [&](TdbOClientDataset &d) { seenByBeforePost = d.FieldByName("LASTSTAFF")->asString(); };

    if (action == QLatin1String("insert")) {
        ds.Append();
        ds.FieldByName("CURRENCYID")->setAsString("EU'R");
    } else {
        // "edit HKD" without its first five characters gives the key HKD.
        QVERIFY(ds.Locate("CURRENCYID", action.mid(5)));
        ds.Edit();
        ds.FieldByName("DESCRIPTION")->setAsString("changed");
    }
    ds.Post();

    QCOMPARE(ds.FieldByName("FIRSTSTAFF")->asString(), firstStaff);
    QCOMPARE(ds.FieldByName("FIRSTUPDATE")->asDateTime(), firstUpdate);
    QCOMPARE(ds.FieldByName("LASTSTAFF")->asString(), lastStaff);
    QCOMPARE(ds.FieldByName("LASTUPDATE")->asDateTime(), lastUpdate);
    QCOMPARE(seenByBeforePost, lastStaff); // stamped before the dataset's own before-post rules
    QCOMPARE(asked, armed ? 1 : 0);
    // One post sends exactly one request, holding one statement.
    QCOMPARE(ds.sent.size(), 1);
    QCOMPARE(ds.sent.first().SQL, QStringList{statement});
}

void TestKWClientDataset::eachPostTakesAFreshTime()
{
    // Each call moves the clock on by 90 seconds: the first post gets kT0 plus 90 s and the second
    // kT0 plus 180 s.
    QDateTime clock = kT0;
    TKWClientDataset::setServerTimeSource([&] {
        clock = clock.addSecs(90);
        return clock;
    });
    ScriptedKW ds;
    ds.Open();
    ds.setZUserCode(QStringLiteral("ANN"));
    ds.setZUpdateDateTime(kT0); // handed over once, before the first post
    // Without Locate, the edit is on the first row after Open, which is HKD, whose FIRSTUPDATE of
    // 2020-01-01 08:00 must survive both posts.
    ds.Edit();
    ds.FieldByName("DESCRIPTION")->setAsString("one");
    ds.Post();
    QCOMPARE(ds.FieldByName("LASTUPDATE")->asDateTime(), kT0.addSecs(90));
    ds.Edit();
    ds.FieldByName("DESCRIPTION")->setAsString("two");
    ds.Post();
    QCOMPARE(ds.FieldByName("LASTUPDATE")->asDateTime(), kT0.addSecs(180));
    // ZUpdateDateTime follows the latest stamp.
    QCOMPARE(ds.ZUpdateDateTime(), kT0.addSecs(180));
    QCOMPARE(ds.FieldByName("FIRSTUPDATE")->asDateTime(), QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
}

void TestKWClientDataset::failedStampStopsThePost()
{
    // The source answers with an invalid time.
    TKWClientDataset::setServerTimeSource([] { return QDateTime(); });
    ScriptedKW ds;
    ds.Open();
    ds.sent.clear();
    ds.setZUserCode(QStringLiteral("ANN"));
    ds.setZUpdateDateTime(kT0);
    ds.Append();
    ds.FieldByName("CURRENCYID")->setAsString("JPY");
    // Post raises AppError, sends nothing, and leaves the row in insert state with its typed key.
    QVERIFY_THROWS_EXCEPTION(AppError, ds.Post());
    QVERIFY(ds.sent.isEmpty()); // never stored without its audit data
    QCOMPARE(ds.State(), TDataSetState::dsInsert);
    QCOMPARE(ds.FieldByName("CURRENCYID")->asString(), QStringLiteral("JPY"));
}

void TestKWClientDataset::tableWithoutAuditColumnsPosts()
{
    // The source would answer, but this in-memory dataset has no audit columns, so the post must
    // go through without them.
    TKWClientDataset::setServerTimeSource([] { return kT0; });
    TKWClientDataset mem;
    mem.AddFieldDef("CODE", TFieldType::ftString, 5);
    mem.CreateDataSet();
    mem.setZUserCode(QStringLiteral("ANN"));
    mem.setZUpdateDateTime(kT0);
    mem.Append();
    mem.FieldByName("CODE")->setAsString("A");
    mem.Post();
    QCOMPARE(mem.RecordCount(), 1);
    QCOMPARE(mem.FieldByName("CODE")->asString(), QStringLiteral("A"));
}

void TestKWClientDataset::serverTimeFromTheServer()
{
    TKWClientDataset ds;
    ds.setConnection(m_client);
    ds.setServerTableName(QStringLiteral("RV_CUR"));
    ds.setFieldLayout(QStringLiteral("CURRENCYID;ftString;3;DESCRIPTION;ftString;30;FIRSTUPDATE;ftDateTime;0;"
                                     "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10"));
    ds.setKeyFieldNames(QStringLiteral("CURRENCYID;ftString;"));
    // The filter and the empty check expect no XT row at the start.
    ds.setFilter(QStringLiteral("CURRENCYID='XT'"));
    ds.Open();
    QVERIFY(ds.IsEmpty());
    ds.setZUserCode(QStringLiteral("KWTEST"));
    // Armed with the local time; with the source reset by cleanup, the stamp time is expected to
    // come from the server.
    ds.setZUpdateDateTime(QDateTime::currentDateTime());

    ds.Append();
    ds.FieldByName("CURRENCYID")->setAsString("XT");
    ds.FieldByName("DESCRIPTION")->setAsString("test");
    ds.Post();
    const QDateTime first = ds.FieldByName("FIRSTUPDATE")->asDateTime();
    QVERIFY(first.isValid());
    // Compared with the local clock, the server's time may differ from it by up to two minutes.
    QVERIFY(qAbs(first.secsTo(QDateTime::currentDateTime())) < 120);

    QTest::qWait(20); // the server's clock moves on between the two posts
    ds.Edit();
    ds.FieldByName("DESCRIPTION")->setAsString("again");
    ds.Post();

    QSqlDatabase db = m_db.connection();
    // Reads back through the test database's own connection inside a transaction, which is
    // committed once the query is finished.
    db.transaction();
    QSqlQuery q(db);
    QVERIFY2(q.exec("select FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF, DESCRIPTION from RV_CUR "
                    "where CURRENCYID='XT'"),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    // The second post leaves FIRSTUPDATE as the first post set it, while LASTUPDATE moves strictly
    // later.
    QCOMPARE(q.value(0).toDateTime(), first);
    QCOMPARE(q.value(1).toString(), QStringLiteral("KWTEST"));
    QCOMPARE(q.value(2).toDateTime(), ds.FieldByName("LASTUPDATE")->asDateTime());
    QVERIFY(q.value(2).toDateTime() > first);
    QCOMPARE(q.value(3).toString(), QStringLiteral("KWTEST"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("again"));
    q.finish();
    db.commit();
}

QTEST_GUILESS_MAIN(TestKWClientDataset)
#include "tst_kw_client_dataset.moc"
