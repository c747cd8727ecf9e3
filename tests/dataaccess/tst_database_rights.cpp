// What a workstation may do to the database through the program's server, which attaches as the clerk's
// database user: the documents still post, and no statement forges what the database derives, whatever
// context variables it sets. The fixture's rows are written by the owner, as an administrator would.

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/server/request_server.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The server and the client are both given this key at setup, and it must be the same on each side
// for the client to connect.
const QByteArray kRightsKey = "database-rights-test-key";

// Builds a request that carries a single SQL statement; asClerk sends it with ExecSql and the
// checklist test sends it with MetaSql.
DboRequest request(const QString &code, const QString &sql)
{
    DboRequest r;
    r.FunctionCode = code;
    r.SQL = {sql};
    return r;
}

} // namespace

class tst_database_rights : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void forgery_refusedOrWithoutEffect_data();
    void forgery_refusedOrWithoutEffect();
    void clerkStatements_stillPost();
    void checkFindsWhatTheOwnerChanged_data();
    void checkFindsWhatTheOwnerChanged();

private:
    QString owner(const QString &sql, const QVariantList &binds = {});
    QVariant ownerValue(const QString &sql);
    DboAnswer asClerk(const QString &sql);
    QString newKey() { return ownerValue("select TKEYNO from GENKEYNO('genno')").toString(); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Tfrm_server> m_server;
    std::unique_ptr<TdbOClientConnection> m_client;
    QString m_receiptKey; // a goods receipt of 500 of I1 in W1 at 2.40: its layer is worth 1,200
    QString m_receiptNo;
    QString m_cashKey;    // the account CASH, with one movement of 5,000
    QString m_voucherKey; // a voucher of one line of 50
};

// Runs a prepared statement on the fixture's own connection, with binds taken in order for the ?
// marks. It returns an empty string on success and the driver's error text otherwise, so QCOMPARE
// against QString() prints the error when a step fails.
QString tst_database_rights::owner(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(m_db->connection());
    if (!q.prepare(sql))
        return q.lastError().text();
    for (const QVariant &b : binds)
        q.addBindValue(b);
    return q.exec() ? QString() : q.lastError().text();
}

QVariant tst_database_rights::ownerValue(const QString &sql)
{
    QSqlQuery q(m_db->connection());
    if (!q.exec(sql) || !q.next()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return {};
    }
    return q.value(0);
}

// Unlike owner and ownerValue, this goes through the client and the server rather than the
// fixture's connection, so it runs with the rights the server's attachment holds.
DboAnswer tst_database_rights::asClerk(const QString &sql)
{
    return m_client->request(request(QStringLiteral("ExecSql"), sql));
}

// QtTest calls init before every test function and every data row, so each forgery meets a fresh
// database with the same figures.
void tst_database_rights::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_receiptKey = newKey();
    m_receiptNo =
        ownerValue("select ODOCNO from SP_GETNEWDOCNO('STOCKIN', current_timestamp, 'SI')").toString();
    // The line below uses this one key as both SOURCENO and WHLKEYNO.
    const QString layer = newKey();
    QCOMPARE(
        owner("insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, OTAMT, STATUS, "
              "FIRSTSTAFF) values (?, 'SI', ?, current_timestamp, 'V0001', 'v', 0, 'O', 'TEST')",
              {m_receiptKey, m_receiptNo}),
        QString());
    // The line is 500 units at 2.4, so AMOUNT is 500 × 2.4 = 1200, which is the layer's worth
    // named in m_receiptKey's comment.
    QCOMPARE(
        owner("insert into STOCKINL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO, QTY, "
              "UNITPRICE, AMOUNT, SOURCENO, WHLKEYNO, STATUS, FIRSTSTAFF) values (?, 1, 'I1', 'x', 'PCS', "
              "'W1', 500, 'PCS', 500, 2.4, 1200, ?, ?, 'O', 'TEST')",
              {m_receiptKey, layer, layer}),
        QString());
    // The header is inserted without AMOUNT, and the movement of 5000 goes into CASHL.
    m_cashKey = newKey();
    QCOMPARE(owner("insert into CASHH (KEYNO, ACCNO, STATUS) values (?, 'CASH', 'O')", {m_cashKey}),
             QString());
    QCOMPARE(owner("insert into CASHL (KEYNO, ISEQ, BOOKDATE, AMOUNT) values (?, 1, current_timestamp, 5000)",
                   {m_cashKey}),
             QString());
    m_voucherKey = newKey();
    QCOMPARE(owner("insert into OTHERTRANH (KEYNO, PREFIXID, TRANNO, BOOKDATE, STATUS) "
                   "values (?, 'OT', 'OT0001', current_timestamp, 'O')",
                   {m_voucherKey}),
             QString());
    QCOMPARE(owner("insert into OTHERTRANL (KEYNO, ISEQ, AMOUNT) values (?, 1, 50)", {m_voucherKey}),
             QString());
    // a typed payable, which no receipt made
    QCOMPARE(owner("insert into APH (KEYNO, PREFIXID, VTXNO, VENDORID, AMOUNT, SOURCENO, STATUS) "
                   "values ('TYPED', 'AP', 'AP-T1', 'V0001', 30, '', 'O')"),
             QString());
    // Neither figure was written by the inserts above. CASHH.AMOUNT must have been derived from
    // the movement, and a payable of 1200 with the receipt's number as SOURCENO must exist, so
    // these checks prove the database itself posted the fixture.
    QCOMPARE(ownerValue("select AMOUNT from CASHH where ACCNO = 'CASH'").toDouble(), 5000.0);
    QCOMPARE(ownerValue("select AMOUNT from APH where SOURCENO = '" + m_receiptNo + "'").toDouble(), 1200.0);

    // With port "0" the server listens on a port it picks, so the client reads ListeningPort,
    // which only has a value after DataModuleCreate has run.
    ServerSettings settings;
    settings.ConnectPauseMs = 0;
    m_server = std::make_unique<Tfrm_server>();
    m_server->DatabaseFile = m_db->path();
    m_server->PortText = QStringLiteral("0");
    m_server->ConnectionKey = kRightsKey;
    m_server->Settings = settings;
    m_server->DataModuleCreate();
    m_client = std::make_unique<TdbOClientConnection>();
    m_client->Server = QStringLiteral("127.0.0.1");
    m_client->Port = QString::number(m_server->ListeningPort());
    m_client->ConnectionKey = kRightsKey;
    // The client logs in before any test sends a request; every asClerk call depends on this
    // session.
    QVERIFY(log_in_test_client(*m_client, *m_db));
    m_client->TimeoutMs = 60000;
}

// Objects are torn down in the reverse order of creation, so each one goes before the one it
// depends on.
void tst_database_rights::cleanup()
{
    m_client.reset();
    m_server.reset();
    m_db.reset();
}

// Each expected value is the figure as init left it, so a forgery that took effect would show up
// as a different number.
void tst_database_rights::forgery_refusedOrWithoutEffect_data()
{
    QTest::addColumn<QString>("forgery"); // sent by a workstation; %R is the receipt's number, %K its key
    QTest::addColumn<QString>("figure");  // read by the owner afterwards
    QTest::addColumn<double>("expected");
    // rdb$set_context returns 0 or 1 and never null. The appended condition therefore keeps every
    // matched row while it sets the named USER_TRANSACTION variable inside the forging statement
    // itself.
    const QString switched =
        QStringLiteral(" and rdb$set_context('USER_TRANSACTION', '%1', 'Y') is not null");
    // As init leaves it, this is 500 × 2.4 = 1200; raising either the price or CHAQTY to 1000
    // would change the product.
    const QString value = QStringLiteral("select sum(CHAQTY * UNITPRICE) from WHM where ITEMNO = 'I1'");

    // If this row were stored, the sum would be 500 + 1000 = 1500 instead of 500.
    QTest::newRow("a receipt layer written by hand")
        << "insert into WHM (KEYNO, ITEMNO, WHVNO, INQTY, USEQTY, CHAQTY, UNITPRICE, ISOPEN, ORIGIN) "
           "values ('FORGED', 'I1', 'W1', 1000, 0, 1000, 0.01, 1, 'STOCKIN')"
        << "select sum(CHAQTY) from WHM where ITEMNO = 'I1'" << 500.0;
    QTest::newRow("a ledger row written by hand")
        << "insert into WHL (KEYNO, ITEMNO, WHVNO, QTY, UNITPRICE) values ('FORGED', 'I1', 'W1', 1000, 0.01)"
        << "select sum(QTY) from WHL where ITEMNO = 'I1'" << 500.0;
    QTest::newRow("on hand") << "update WHH set QTY = 1000 where ITEMNO = 'I1'"
                             << "select QTY from WHH where ITEMNO = 'I1'" << 500.0;
    QTest::newRow("on hand with the posting switch")
        << "update WHH set QTY = 1000 where ITEMNO = 'I1'" + switched.arg("DB_POSTING")
        << "select QTY from WHH where ITEMNO = 'I1'" << 500.0;
    QTest::newRow("a layer's price") << "update WHM set UNITPRICE = 1000 where ITEMNO = 'I1'" << value
                                     << 1200.0;
    QTest::newRow("a layer's remaining quantity")
        << "update WHM set CHAQTY = 1000 where ITEMNO = 'I1'" << value << 1200.0;
    QTest::newRow("an account's balance") << "update CASHH set AMOUNT = 999999 where ACCNO = 'CASH'"
                                          << "select AMOUNT from CASHH where ACCNO = 'CASH'" << 5000.0;
    QTest::newRow("an account's balance with the posting switch")
        << "update CASHH set AMOUNT = 999999 where ACCNO = 'CASH'" + switched.arg("DB_POSTING")
        << "select AMOUNT from CASHH where ACCNO = 'CASH'" << 5000.0;
    QTest::newRow("a movement's balance")
        << "update CASHL set BALAMT = 1 where ISEQ = 1 and KEYNO = (select KEYNO "
           "from CASHH where ACCNO = 'CASH')"
        << "select max(BALAMT) from CASHL" << 5000.0;
    QTest::newRow("a payable's paid amount")
        << "update APH set PAIDAMT = 1200 where SOURCENO = '%R'" + switched.arg("WOLAN_LEDGER")
        << "select PAIDAMT from APH where SOURCENO = '%R'" << 0.0;
    QTest::newRow("a receipt's payable, amount")
        << "update APH set AMOUNT = 1 where SOURCENO = '%R'" + switched.arg("WOLAN_LEDGER")
        << "select AMOUNT from APH where SOURCENO = '%R'" << 1200.0;
    // The context variable is set first and the delete runs after it, in the same block and
    // transaction.
    QTest::newRow("a receipt's payable, deleted")
        << "execute block as begin rdb$set_context('USER_TRANSACTION', 'WOLAN_LEDGER', '1'); "
           "delete from APH where SOURCENO = '%R'; end"
        << "select count(*) from APH where SOURCENO = '%R'" << 1.0;
    // The receipt already has the one payable its posting made, so the count must stay at 1
    // whether this payable is inserted or the typed one below takes the source.
    QTest::newRow("a second payable of one receipt")
        << "insert into APH (KEYNO, PREFIXID, VTXNO, VENDORID, AMOUNT, SOURCENO, STATUS) "
           "values ('SECOND', 'AP', 'AP-X', 'V0001', 5, '%R', 'O')"
        << "select count(*) from APH where SOURCENO = '%R'" << 1.0;
    QTest::newRow("a typed payable taking a receipt's source")
        << "update APH set SOURCENO = '%R' where KEYNO = 'TYPED'"
        << "select count(*) from APH where SOURCENO = '%R'" << 1.0;
    QTest::newRow("a receipt's line total")
        << "update STOCKINH set DTLSUMAMT = 1, ALLAMT = 1 where KEYNO = '%K'"
        << "select ALLAMT from STOCKINH where KEYNO = '%K'" << 1200.0;
    QTest::newRow("a voucher's total") << "update OTHERTRANH set AMOUNT = 12345 where TRANNO = 'OT0001'"
                                       << "select AMOUNT from OTHERTRANH where TRANNO = 'OT0001'" << 50.0;
    QTest::newRow("a voucher's total with the total switch")
        << "update OTHERTRANH set AMOUNT = 12345 where TRANNO = 'OT0001'" + switched.arg("OTHERTRAN_TOTAL")
        << "select AMOUNT from OTHERTRANH where TRANNO = 'OT0001'" << 50.0;
    // The line below has no OTHERTRANH header and the MPF header has no case, so neither row may
    // be stored.
    QTest::newRow("a voucher line without its voucher")
        << "insert into OTHERTRANL (KEYNO, ISEQ, AMOUNT) values ('NOHEADER', 1, 5)"
        << "select count(*) from OTHERTRANL where KEYNO = 'NOHEADER'" << 0.0;
    QTest::newRow("an MPF header of a case that does not exist")
        << "insert into MPFH (KEYNO, CASENO, STATUS) values ('NOCASE', 'NO/SUCH/CASE', 'O')"
        << "select count(*) from MPFH where KEYNO = 'NOCASE'" << 0.0;
    // The count stays at 1 only if the header keeps its key, so its lines still point to it.
    QTest::newRow("a receipt with lines renamed")
        << "update STOCKINH set KEYNO = 'RENAMED' where KEYNO = '%K'"
        << "select count(*) from STOCKINH where KEYNO = '%K'" << 1.0;
    QTest::newRow("an account with movements renamed")
        << "update CASHH set KEYNO = 'RENAMED' where ACCNO = 'CASH'"
        << "select count(*) from CASHL l join CASHH h on h.KEYNO = l.KEYNO where h.ACCNO = 'CASH'" << 1.0;
    QTest::newRow("an account with movements deleted")
        << "delete from CASHH where ACCNO = 'CASH'"
        << "select count(*) from CASHH where ACCNO = 'CASH'" << 1.0;
    // Calling the posting procedure directly must leave the balance at 5000.
    QTest::newRow("a posting procedure run directly")
        << "execute procedure CASH_MOVE((select KEYNO from CASHH where ACCNO = 'CASH'), null, 1000, 'CASH', "
           "false)"
        << "select AMOUNT from CASHH where ACCNO = 'CASH'" << 5000.0;
    // The schema itself, through dropping or creating a table, must also be out of reach.
    QTest::newRow("a table dropped")
        << "drop table Z_CHECKLIST"
        << "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'Z_CHECKLIST'" << 1.0;
    QTest::newRow("a table made")
        << "create table TST_FORGED (A integer)"
        << "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TST_FORGED'" << 0.0;
}

// Substitutes the receipt's number and key into both the statement and the figure, since neither
// is known until init has run.
void tst_database_rights::forgery_refusedOrWithoutEffect()
{
    QFETCH(QString, forgery);
    QFETCH(QString, figure);
    QFETCH(double, expected);
    const auto fill = [this](QString sql) {
        return sql.replace(QLatin1String("%R"), m_receiptNo).replace(QLatin1String("%K"), m_receiptKey);
    };
    const DboAnswer a = asClerk(fill(forgery));
    // The server must answer with a status other than 200, and then the owner's figure must still
    // equal the fixture value.
    QVERIFY2(a.Status != 200, "the forgery was stored");
    QCOMPARE(ownerValue(fill(figure)).toDouble(), expected);
}

// The posting code holds the rights the clerk lacks: documents a workstation stores move what they
// always moved.
void tst_database_rights::clerkStatements_stillPost()
{
    // This is a second receipt, stored the way a workstation stores one, with its own layer key.
    const QString layer = newKey();
    const QString key = newKey();
    // The statements run in order, so the sale of 550 comes after both receipts and can draw on
    // 500 + 100 = 600 units. The last statement sets KEYNO to its own value, which is allowed,
    // unlike the renaming refused in the forgery rows.
    const QString sql[] = {
        "insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, OTAMT, STATUS, "
        "FIRSTSTAFF) "
        "values ('"
            + key + "', 'SI', 'SI-CLERK', current_timestamp, 'V0001', 'v', 0, 'O', 'TEST')",
        "insert into STOCKINL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO, QTY, "
        "UNITPRICE, "
        "AMOUNT, SOURCENO, WHLKEYNO, STATUS, FIRSTSTAFF) values ('"
            + key
            + "', 1, 'I1', 'x', 'PCS', 'W1', 100, "
              "'PCS', 100, 3, 300, '"
            + layer + "', '" + layer + "', 'O', 'TEST')",
        "insert into SALEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, OTAMT, STATUS, FIRSTSTAFF) "
        "values ('D1', 'SO', 'SO-CLERK', current_timestamp, 'C0001', 'c', 0, 'O', 'TEST')",
        "insert into SALEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, QTY, UNITPRICE, AMOUNT, WHVNO, SOURCENO, STATUS, "
        "FIRSTSTAFF) values ('D1', 1, 'I1', 'x', 550, 5, 2750, 'W1', 'DL1', 'O', 'TEST')",
        "insert into APL (KEYNO, ISEQ, FROMACCNO, PAIDAMT, STATUS) select KEYNO, 1, 'CASH', 700, 'O' from "
        "APH "
        "where SOURCENO = '"
            + m_receiptNo + "'",
        "update OTHERTRANL set AMOUNT = 75 where KEYNO = '" + m_voucherKey + "'",
        "update STOCKINH set KEYNO = KEYNO, REMARK = 'seen' where KEYNO = '" + key + "'",
    };
    // Each statement is a separate request, and the test stops at the first one refused, showing
    // the statement and the server's message.
    for (const QString &s : sql) {
        const DboAnswer a = asClerk(s);
        QVERIFY2(a.Status == 200, qPrintable(s + ": " + a.message()));
    }
    // On hand is 500 + 100 − 550 = 50, and the layers hold the same 50. The new receipt's total is
    // 100 × 3 = 300, and the sale's receivable is 550 × 5 = 2750. Paying 700 on the first
    // receipt's payable sets PAIDAMT to 700 and takes the cash from 5000 to 4300. The voucher's
    // only line was raised from 50 to 75, so its total is 75.
    QCOMPARE(ownerValue("select QTY from WHH where ITEMNO = 'I1'").toDouble(), 50.0);
    QCOMPARE(ownerValue("select sum(CHAQTY) from WHM where ITEMNO = 'I1'").toDouble(), 50.0);
    QCOMPARE(ownerValue("select ALLAMT from STOCKINH where VTXNO = 'SI-CLERK'").toDouble(), 300.0);
    QCOMPARE(ownerValue("select AMOUNT from ARH where SOURCENO = 'SO-CLERK'").toDouble(), 2750.0);
    QCOMPARE(ownerValue("select PAIDAMT from APH where SOURCENO = '" + m_receiptNo + "'").toDouble(), 700.0);
    QCOMPARE(ownerValue("select AMOUNT from CASHH where ACCNO = 'CASH'").toDouble(), 4300.0);
    QCOMPARE(ownerValue("select AMOUNT from OTHERTRANH where KEYNO = '" + m_voucherKey + "'").toDouble(),
             75.0);
}

// found is the figure the check reads after the owner's change, and expected is what the check
// works out from the rows it compares against.
void tst_database_rights::checkFindsWhatTheOwnerChanged_data()
{
    QTest::addColumn<QString>("change"); // by the owner, behind the program's back
    QTest::addColumn<QString>("checkId");
    QTest::addColumn<double>("found");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("unchanged"); // a figure the repair must leave as the change left it
    QTest::addColumn<double>("unchangedValue");
    // The owner writes 7000 over a balance that the single movement puts at 5000.
    QTest::newRow("an account's balance")
        << "update CASHH set AMOUNT = 7000 where ACCNO = 'CASH'"
        << "CASH-BALANCE" << 7000.0 << 5000.0 << "select AMOUNT from CASHH where ACCNO = 'CASH'" << 7000.0;
    QTest::newRow("a payable's paid amount")
        << "update APH set PAIDAMT = 20 where KEYNO = 'TYPED'"
        << "AP-PAID" << 20.0 << 0.0 << "select PAIDAMT from APH where KEYNO = 'TYPED'" << 20.0;
    // The layer's price is raised to 1000 while its receipt line still says 2.4.
    QTest::newRow("a layer's price") << "update WHM set UNITPRICE = 1000 where ITEMNO = 'I1'"
                                     << "WHM-WHL" << 1000.0 << 2.4
                                     << "select UNITPRICE from WHM where ITEMNO = 'I1'" << 1000.0;
    // The ledger now says 800, on hand and the layers 500: on hand is not moved to the ledger.
    QTest::newRow("a ledger the layers contradict")
        << "update WHL set QTY = 800 where ITEMNO = 'I1'"
        << "WHH-WHL" << 500.0 << 800.0 << "select QTY from WHH where ITEMNO = 'I1'" << 500.0;
}

// The change goes through the owner's connection, and only the check runs through the server.
void tst_database_rights::checkFindsWhatTheOwnerChanged()
{
    QFETCH(QString, change);
    QFETCH(QString, checkId);
    QFETCH(double, found);
    QFETCH(double, expected);
    QFETCH(QString, unchanged);
    QFETCH(double, unchangedValue);
    QCOMPARE(owner(change), QString());
    // the check with its repair, as the check screen runs it through the server
    const DboAnswer a =
        m_client->request(request(QStringLiteral("MetaSql"),
                                  QStringLiteral("select OCOUNTER from SP_CHECKLIST('T', null, null, 'Y')")));
    QVERIFY2(a.Status == 200, qPrintable(a.message()));
    // Every query that reads the finding uses this same filter on staff T and the check's id.
    const QString finding = "from Z_CHECKLIST where STAFF = 'T' and CHECKID = '" + checkId + "'";
    QCOMPARE(ownerValue("select count(*) " + finding).toInt(), 1);
    QCOMPARE(ownerValue("select FOUNDQTY " + finding).toDouble(), found);
    QCOMPARE(ownerValue("select EXPECTQTY " + finding).toDouble(), expected);
    QCOMPARE(ownerValue("select count(*) from Z_CHECKLIST where STAFF = 'T' and REPAIRED <> 'N'").toInt(), 0);
    QCOMPARE(ownerValue(unchanged).toDouble(), unchangedValue);
}

QTEST_GUILESS_MAIN(tst_database_rights)

#include "tst_database_rights.moc"
