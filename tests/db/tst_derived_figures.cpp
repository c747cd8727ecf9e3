/*
 * Drives the database's triggers and permissions through PostingFixture: it writes documents and
 * lines as the screens would, then reads back what the database keeps itself. That covers usage
 * counters, drawn line keys, header totals, payables and receivables, and the stock ledger. init
 * and cleanup run around every case; init opens the fixture and receives 100 each of ITEM-A and
 * ITEM-B into WH01. The document helpers insert a header and one line. They return the line's
 * SOURCENO, or the header KEYNO for production documents, and an empty string when the insert
 * fails. buildMovedDocuments chains these helpers so that every counter has moved before a case
 * tests it.
 */
#include <QtTest>

#include "posting_fixture.h"

// What the database derives stays its own when a client writes stale figures: the counters of source
// lines, the documents' totals and their payables and receivables; lines that stock or later documents
// moved against keep their item and warehouse and stay; ledger rows belong to one line each; a
// production receipt's material names its issue line's item and department.
namespace {

// kWh holds the stock received in init, kFin takes produced goods and their deliveries, and kDept
// and kOtherDept tell departments apart in the material checks.
const QString kA = QStringLiteral("ITEM-A");
const QString kB = QStringLiteral("ITEM-B");
const QString kP = QStringLiteral("PROD-P");
const QString kQ = QStringLiteral("PROD-Q");
const QString kWh = QStringLiteral("WH01");
const QString kFin = QStringLiteral("WH02");
const QString kDept = QStringLiteral("D01");
const QString kOtherDept = QStringLiteral("D02");

using Statements = QList<QPair<QString, QVariantList>>;

} // namespace

class tst_derived_figures : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(f.open());
        // t0 lies five days back at 08:00, so the opening stock is older than anything a case
        // posts today.
        m_t0 = QDateTime(QDate::currentDate().addDays(-5), QTime(8, 0));
        // Each item starts with 100 on hand in kWh. A failed receive returns an empty string and
        // stops the case here.
        QVERIFY(!f.receive(kA, kWh, 100, 2, m_t0).isEmpty());
        QVERIFY(!f.receive(kB, kWh, 100, 3, m_t0).isEmpty());
    }
    void cleanup() { f.close(); }

    void countersWrittenByUpdateKeepTheirValue_data();
    void countersWrittenByUpdateKeepTheirValue();
    void countersOfNewLinesStartAtZero_data();
    void countersOfNewLinesStartAtZero();
    void lineKeysDrawnWhenMissingAndKept_data();
    void lineKeysDrawnWhenMissingAndKept();
    void aFailedPostingLeavesNoLicenceBehind();
    void staleHeaderTotalsAreRecomputed_data();
    void staleHeaderTotalsAreRecomputed();
    void payableAndReceivableFollowAPriceChange_data();
    void payableAndReceivableFollowAPriceChange();
    void movedLinesKeepTheirItemAndStay_data();
    void movedLinesKeepTheirItemAndStay();
    void sameLineKeyInTwoDocumentsUndoneOneByOne();
    void productionMaterialNamesItsIssueLine_data();
    void productionMaterialNamesItsIssueLine();

private:
    // Runs all statements in one transaction and fails the case with the database's message if any
    // statement fails.
    void run(const Statements &sql)
    {
        const QString e = f.inTransaction(sql);
        QVERIFY2(e.isEmpty(), qPrintable(e));
    }
    QString header(const QString &table, const QString &party = QString());
    QString po(double qty, double price);
    QString so(double qty, double price);
    QString plan(double qty);
    QString receiptOf(const QString &poSource, double qty, double price);
    QString delivery(const QString &item, const QString &wh, double qty, double price,
                     const QString &soSource = QString(), const QString &source = QString());
    QString issue(const QString &item, double qty, const QString &source = QString(),
                  const QString &dept = kDept);
    QString productionReceipt(double qty, const QString &planSource, const QString &issueSource,
                              double matQty, const QString &matItem = kA, const QString &matDept = kDept,
                              const QString &dept = kDept, QString *error = nullptr);
    QString productionFromStock(double qty);
    // Every counter moved by a later document: order lines received and delivered, a receipt line
    // and products used, an issue line used, a plan line completed.
    void buildMovedDocuments();
    // Sums the ledger rows for one item and warehouse. coalesce gives 0 when no row is left, so
    // the sum can be compared with the on-hand figure at every step.
    double ledger(const QString &item, const QString &wh)
    {
        return f.number("select coalesce(sum(QTY), 0) from WHL where ITEMNO = ? and WHVNO = ?", {item, wh});
    }

    PostingFixture f;
    QDateTime m_t0;
    QMap<QString, QString> m_key; // the keys of buildMovedDocuments by name
};

// Inserts an open header with a new KEYNO and the document number "T" plus that key. The key is
// returned even when the insert fails; only a warning is logged. party is used only for ISSUEH,
// where it is written as the header's WHVNO.
QString tst_derived_figures::header(const QString &table, const QString &party)
{
    const QString key = f.newKey();
    const QString no = QStringLiteral("T") + key;
    QString sql;
    if (table == "POH" || table == "STOCKINH")
        sql = "insert into " + table
              + " (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, OTAMT, ALLAMT, "
                "PAIDAMT, STATUS, FIRSTSTAFF) "
                "values (?, 'XX', ?, current_date, 'V0001', 'v', 0, 0, 0, 0, 'O', 'TEST')";
    else if (table == "SOH")
        sql = "insert into SOH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, DTLSUMAMT, OTAMT, "
              "ALLAMT, STATUS) values (?, 'SD', ?, current_date, 'C000001', 'c', 0, 0, 0, 'O')";
    else if (table == "SALEH")
        sql = "insert into SALEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, DTLSUMAMT, OTAMT, "
              "ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values (?, 'SO', ?, current_date, 'C000001', 'c', 0, 0, "
              "0, 0, 'O', 'TEST')";
    else if (table == "ISSUEPLANH")
        sql = "insert into ISSUEPLANH (KEYNO, PREFIXID, VTXNO, BOOKDATE, STATUS) "
              "values (?, 'IO', ?, current_date, 'O')";
    else if (table == "ISSUEH")
        sql = "insert into ISSUEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, WHVNO, WHCNAME, "
              "WHUNITNO, ISSUETYPE, STATUS, FIRSTSTAFF) values (?, 'IS', ?, current_date, '"
              + kP + "', 'p', 5, '" + party + "', 'd', 'PCS', '生产领料', 'O', 'TEST')";
    // Every branch binds the same two values: the key and the document number.
    const QString e = f.run(sql, {key, no});
    if (!e.isEmpty())
        qWarning("%s: %s", qPrintable(table), qPrintable(e));
    return key;
}

// One order line of kA into kWh with nothing received yet (USEQTY 0) and AMOUNT = qty × price. The
// returned SOURCENO is what receipts point at.
QString tst_derived_figures::po(double qty, double price)
{
    const QString key = header("POH");
    const QString source = f.newKey();
    const QString e =
        f.run("insert into POL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO, QTY, "
              "USEQTY, UNITPRICE, AMOUNT, SOURCENO, STATUS) values (?, 1, ?, 'x', 'PCS', ?, ?, 'PCS', ?, "
              "0, ?, ?, ?, 'O')",
              {key, kA, kWh, qty, qty, price, qty * price, source});
    return e.isEmpty() ? source : QString();
}

// One sales order line of kA from kWh with nothing delivered yet. Its SOURCENO is what deliveries
// point at.
QString tst_derived_figures::so(double qty, double price)
{
    const QString key = header("SOH");
    const QString source = f.newKey();
    const QString e =
        f.run("insert into SOL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHVNO, WHUNITNO, UNITQTY, UNITNO, QTY, "
              "USEQTY, UNITPRICE, HUIKOUAMT, AMOUNT, SOURCENO, STATUS) values (?, 1, ?, 'x', ?, 'PCS', "
              "?, 'PCS', ?, 0, ?, 0, ?, ?, 'O')",
              {key, kA, kWh, qty, qty, price, qty * price, source});
    return e.isEmpty() ? source : QString();
}

// A plan line for kP with FINISHQTY 0 and no warehouse. Production receipts name it by its
// SOURCENO.
QString tst_derived_figures::plan(double qty)
{
    const QString key = header("ISSUEPLANH");
    const QString source = f.newKey();
    const QString e =
        f.run("insert into ISSUEPLANL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, QTY, FINISHQTY, "
              "SOURCENO, STATUS) values (?, 1, ?, 'p', 'PCS', ?, 0, ?, 'O')",
              {key, kP, qty, source});
    return e.isEmpty() ? source : QString();
}

// POSOURCENO ties this receipt line to the order line, and the line's new key is written both as
// SOURCENO and as WHLKEYNO.
QString tst_derived_figures::receiptOf(const QString &poSource, double qty, double price)
{
    const QString key = header("STOCKINH");
    const QString source = f.newKey();
    const QString e =
        f.run("insert into STOCKINL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO, "
              "QTY, UNITPRICE, AMOUNT, SOURCENO, WHLKEYNO, POSOURCENO, STATUS, FIRSTUPDATE, FIRSTSTAFF) "
              "values (?, 1, ?, 'x', 'PCS', ?, ?, 'PCS', ?, ?, ?, ?, ?, ?, 'O', ?, 'TEST')",
              {key, kA, kWh, qty, qty, price, qty * price, source, source, poSource,
               m_t0.addDays(-1)}); // the oldest layer of the item: deliveries take it first
    if (!e.isEmpty())
        qWarning("receipt: %s", qPrintable(e));
    return e.isEmpty() ? source : QString();
}

// soSource ties the delivery to a sales order line. A non-empty source reuses a given line key
// instead of drawing a new one, which lets two documents share a key.
QString tst_derived_figures::delivery(const QString &item, const QString &wh, double qty, double price,
                                      const QString &soSource, const QString &source)
{
    const QString key = header("SALEH");
    const QString line = source.isEmpty() ? f.newKey() : source;
    const QString e =
        f.run("insert into SALEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHVNO, WHUNITNO, UNITQTY, UNITNO, QTY, "
              "USEQTY, UNITPRICE, HUIKOUAMT, AMOUNT, SOURCENO, SOSOURCENO, STATUS, FIRSTSTAFF) values "
              "(?, 1, ?, 'x', ?, 'PCS', ?, 'PCS', ?, 0, ?, 0, ?, ?, ?, 'O', 'TEST')",
              {key, item, wh, qty, qty, price, qty * price, line, soSource});
    if (!e.isEmpty())
        qWarning("delivery: %s", qPrintable(e));
    return e.isEmpty() ? line : QString();
}

// The header gets dept as its WHVNO. That department is what a production receipt's material and
// receiving department are matched against.
QString tst_derived_figures::issue(const QString &item, double qty, const QString &source,
                                   const QString &dept)
{
    const QString key = header("ISSUEH", dept);
    const QString line = source.isEmpty() ? f.newKey() : source;
    const QString e =
        f.run("insert into ISSUEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, UNITQTY, UNITNO, WHUNITNO, QTY, "
              "USEQTY, WHVNO, SOURCENO, FIRSTSTAFF) values (?, 1, ?, 'x', ?, 'PCS', 'PCS', ?, 0, ?, ?, "
              "'TEST')",
              {key, item, qty, qty, kWh, line});
    if (!e.isEmpty())
        qWarning("issue: %s", qPrintable(e));
    return e.isEmpty() ? line : QString();
}

// The header and its material line go in one transaction, so a refused material leaves no header
// either. The product kP goes into kFin at 10 each, and planSource fills both PLANNO and
// PLANSOURCENO. The material line's WHVNO is matDept, and ISSUESOURCENO links it to the issue
// line. When error is given, the message is handed back instead of logged.
QString tst_derived_figures::productionReceipt(double qty, const QString &planSource,
                                               const QString &issueSource, double matQty,
                                               const QString &matItem, const QString &matDept,
                                               const QString &dept, QString *error)
{
    const QString key = f.newKey();
    const QString e = f.inTransaction(
        {{"insert into ISSUEPRODH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, USEQTY, WHVNO, "
          "UNITPRICE, AMOUNT, STATUS, DEPTVNO, PRODTYPE, PLANNO, PLANSOURCENO, FIRSTSTAFF) "
          "values (?, 'IP', ?, current_date, ?, 'p', ?, 0, ?, 10, ?, 'O', ?, '生产入库', ?, ?, 'TEST')",
          {key, "T" + key, kP, qty, kFin, qty * 10, dept, planSource, planSource}},
         {"insert into ISSUEPRODL (KEYNO, ISEQ, ITEMNO, QTY, WHVNO, ISSUESOURCENO, WHUNITNO) "
          "values (?, 1, ?, ?, ?, ?, 'PCS')",
          {key, matItem, matQty, matDept, issueSource}}});
    if (error)
        *error = e;
    else if (!e.isEmpty())
        qWarning("production receipt: %s", qPrintable(e));
    return e.isEmpty() ? key : QString();
}

// Produces qty of kQ into kFin at 5 each, using 2 of kB from kWh, in one transaction. The material
// line gets a new SOURCENO of its own.
QString tst_derived_figures::productionFromStock(double qty)
{
    const QString key = f.newKey();
    const QString e = f.inTransaction(
        {{"insert into PRODH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, USEQTY, WHVNO, "
          "UNITPRICE, AMOUNT, STATUS, FIRSTSTAFF) "
          "values (?, 'PR', ?, current_date, ?, 'q', ?, 0, ?, 5, ?, 'O', 'TEST')",
          {key, "T" + key, kQ, qty, kFin, qty * 5}},
         {"insert into PRODL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, QTY, WHVNO, SOURCENO, FIRSTSTAFF) "
          "values (?, 1, ?, 'x', 2, ?, ?, 'TEST')",
          {key, kB, kWh, f.newKey()}}});
    if (!e.isEmpty())
        qWarning("production from stock: %s", qPrintable(e));
    return e.isEmpty() ? key : QString();
}

// The receipt layer is older than t0, so the delivery of 3 of kA takes it first. The counters then
// read: order 10 received 4, sales order 10 delivered 3, receipt 4 used 3, plan 10 completed 2,
// issue 5 used 2, production receipt 2 used 1, production from stock 6 used 2. The kept values in
// the counter rows below come from this chain.
void tst_derived_figures::buildMovedDocuments()
{
    // Keys from an earlier data row are dropped, since this runs once per row.
    m_key.clear();
    m_key["pol"] = po(10, 1.5);
    m_key["stockinl"] = receiptOf(m_key["pol"], 4, 1.5); // order line received 4; a layer of 4
    m_key["sol"] = so(10, 5);
    m_key["salel"] = delivery(kA, kWh, 3, 5, m_key["sol"]); // order line delivered 3
    m_key["plan"] = plan(10);
    m_key["issuel"] = issue(kB, 5);
    m_key["issueprodh"] =
        productionReceipt(2, m_key["plan"], m_key["issuel"], 2, kB); // plan 2 done, issue 2 used
    m_key["prodh"] = productionFromStock(6);
    QVERIFY(!delivery(kP, kFin, 1, 20).isEmpty()); // the production receipt's product used 1
    QVERIFY(!delivery(kQ, kFin, 2, 20).isEmpty()); // the produced goods used 2
    // An empty key means a helper's insert failed. The name of that key becomes the failure
    // message.
    for (auto it = m_key.cbegin(); it != m_key.cend(); ++it)
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
}

// Each counter is written by an UPDATE as a screen that read it earlier would send it back, alone or with
// the line's other columns: the program's database user may not write it, and the stored figure stays.
void tst_derived_figures::countersWrittenByUpdateKeepTheirValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("read");
    QTest::addColumn<double>("kept");
    // Builds an UPDATE that sets the counter to 0, plus any extra columns in alsoSet, and a SELECT
    // that reads the counter back. Production headers are keyed by KEYNO and every other row by
    // the line's SOURCENO.
    const auto row = [](const char *tag, const char *name, const char *table, const char *column,
                        const char *keyColumn, double kept, const char *alsoSet = "") {
        QTest::newRow(tag) << QString::fromLatin1(name)
                           << QStringLiteral("update %1 set %2 = 0%3 where %4 = ?")
                                  .arg(table, column, QString::fromUtf8(alsoSet), keyColumn)
                           << QStringLiteral("select %1 from %2 where %3 = ?").arg(column, table, keyColumn)
                           << kept;
    };
    row("order line received", "pol", "POL", "USEQTY", "SOURCENO", 4);
    // Sending a remark alongside does not let the update through; the whole statement is refused.
    row("order line received, with a new remark", "pol", "POL", "USEQTY", "SOURCENO", 4, ", REMARK = '改'");
    row("sales order line delivered", "sol", "SOL", "USEQTY", "SOURCENO", 3);
    row("receipt line used", "stockinl", "STOCKINL", "USEQTY", "SOURCENO", 3);
    // Nothing is returned against this delivery line, so its kept value is 0 and setting 0 would
    // not change it. The check here rests on the refusal message and on the later update to 1.
    row("delivery line returned", "salel", "SALEL", "USEQTY", "SOURCENO", 0);
    row("issue line used", "issuel", "ISSUEL", "USEQTY", "SOURCENO", 2);
    // Resending the line's own quantity with the counter still gets the whole update refused.
    row("issue line used, with its quantity", "issuel", "ISSUEL", "USEQTY", "SOURCENO", 2, ", QTY = 5");
    row("plan line completed", "plan", "ISSUEPLANL", "FINISHQTY", "SOURCENO", 2);
    row("production receipt used", "issueprodh", "ISSUEPRODH", "USEQTY", "KEYNO", 1);
    row("production from stock used", "prodh", "PRODH", "USEQTY", "KEYNO", 2);
}

void tst_derived_figures::countersWrittenByUpdateKeepTheirValue()
{
    QFETCH(QString, name);
    QFETCH(QString, update);
    QFETCH(QString, read);
    QFETCH(double, kept);
    buildMovedDocuments();
    const QString key = m_key.value(name);
    // The counter is checked before the update, so a wrong starting value is told apart from a
    // change made by the refused write.
    QCOMPARE(f.number(read, {key}), kept);
    // runAsClerk runs the statement as the clerk's connection, whose refusal must name a missing
    // permission rather than some other error.
    const QString refused = f.runAsClerk(update, {key});
    QVERIFY2(refused.contains(QLatin1String("no permission")), qPrintable(refused));
    QCOMPARE(f.number(read, {key}), kept);
    // ... and a figure above the source is not taken either
    QVERIFY(!f.runAsClerk(QString(update).replace(QStringLiteral(" = 0"), QStringLiteral(" = 1")), {key})
                 .isEmpty());
    QCOMPARE(f.number(read, {key}), kept);
}

void tst_derived_figures::countersOfNewLinesStartAtZero_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("column");
    // Each insert sends 7 as the counter of a new line of 10. The database must store 0, since
    // nothing has moved against a line that did not exist yet.
    QTest::newRow("order line")
        << "POH"
        << "insert into POL (KEYNO, ISEQ, ITEMNO, WHVNO, QTY, USEQTY, UNITPRICE, AMOUNT, "
           "SOURCENO) values (?, 1, 'ITEM-A', 'WH01', 10, 7, 1, 10, ?)"
        << "USEQTY";
    QTest::newRow("sales order line")
        << "SOH"
        << "insert into SOL (KEYNO, ISEQ, ITEMNO, WHVNO, QTY, USEQTY, UNITPRICE, "
           "AMOUNT, SOURCENO) values (?, 1, 'ITEM-A', 'WH01', 10, 7, 1, 10, ?)"
        << "USEQTY";
    QTest::newRow("plan line")
        << "ISSUEPLANH"
        << "insert into ISSUEPLANL (KEYNO, ISEQ, ITEMNO, QTY, FINISHQTY, SOURCENO) values "
           "(?, 1, 'PROD-P', 10, 7, ?)"
        << "FINISHQTY";
    QTest::newRow("issue line")
        << "ISSUEH"
        << "insert into ISSUEL (KEYNO, ISEQ, ITEMNO, QTY, USEQTY, WHVNO, SOURCENO) values "
           "(?, 1, 'ITEM-A', 10, 7, 'WH01', ?)"
        << "USEQTY";
    QTest::newRow("receipt line")
        << "STOCKINH"
        << "insert into STOCKINL (KEYNO, ISEQ, ITEMNO, WHVNO, QTY, USEQTY, UNITPRICE, "
           "AMOUNT, SOURCENO) values (?, 1, 'ITEM-A', 'WH01', 10, 7, 1, 10, ?)"
        << "USEQTY";
    QTest::newRow("delivery line")
        << "SALEH"
        << "insert into SALEL (KEYNO, ISEQ, ITEMNO, WHVNO, QTY, USEQTY, UNITPRICE, "
           "AMOUNT, SOURCENO) values (?, 1, 'ITEM-A', 'WH01', 10, 7, 1, 10, ?)"
        << "USEQTY";
}

void tst_derived_figures::countersOfNewLinesStartAtZero()
{
    QFETCH(QString, table);
    QFETCH(QString, insert);
    QFETCH(QString, column);
    // kDept is passed as party, which only the ISSUEH header uses.
    const QString key = header(table, kDept);
    const QString source = f.newKey();
    QCOMPARE(f.run(insert, {key, source}), QString());
    // The line table is the third word of the insert text, so "insert into POL (..." gives POL.
    const QString lines = insert.section(QLatin1Char(' '), 2, 2);
    QCOMPARE(f.number(QStringLiteral("select %1 from %2 where SOURCENO = ?").arg(column, lines), {source}),
             0.0);
}

// A line stored without its own key gets the next one drawn, a second line another; a change that sends
// no key keeps the stored one, whatever the line's table.
void tst_derived_figures::lineKeysDrawnWhenMissingAndKept_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("values");
    QTest::newRow("order line")
        << "POH"
        << "POL"
        << "SOURCENO"
        << "(KEYNO, ISEQ, ITEMNO, WHVNO, QTY, UNITPRICE, AMOUNT) values (?, ?, 'ITEM-A', "
           "'WH01', 10, 1, 10)";
    QTest::newRow("sales order line") << "SOH"
                                      << "SOL"
                                      << "SOURCENO"
                                      << "(KEYNO, ISEQ, ITEMNO, WHVNO, QTY, UNITPRICE, AMOUNT) values (?, ?, "
                                         "'ITEM-A', 'WH01', 10, 1, 10)";
    QTest::newRow("plan line") << "ISSUEPLANH"
                               << "ISSUEPLANL"
                               << "SOURCENO"
                               << "(KEYNO, ISEQ, ITEMNO, QTY) values (?, ?, 'PROD-P', 10)";
    QTest::newRow("issue line") << "ISSUEH"
                                << "ISSUEL"
                                << "SOURCENO"
                                << "(KEYNO, ISEQ, ITEMNO, QTY, WHVNO) values (?, ?, 'ITEM-A', 10, 'WH01')";
    // For receipt lines the drawn key checked is WHLKEYNO rather than SOURCENO.
    QTest::newRow("receipt line") << "STOCKINH"
                                  << "STOCKINL"
                                  << "WHLKEYNO"
                                  << "(KEYNO, ISEQ, ITEMNO, WHVNO, QTY, UNITPRICE, AMOUNT) values (?, ?, "
                                     "'ITEM-A', 'WH01', 10, 1, 10)";
    QTest::newRow("delivery line") << "SALEH"
                                   << "SALEL"
                                   << "SOURCENO"
                                   << "(KEYNO, ISEQ, ITEMNO, WHVNO, QTY, UNITPRICE, AMOUNT) values (?, ?, "
                                      "'ITEM-A', 'WH01', 1, 1, 1)";
}

void tst_derived_figures::lineKeysDrawnWhenMissingAndKept()
{
    QFETCH(QString, table);
    QFETCH(QString, lines);
    QFETCH(QString, keyColumn);
    QFETCH(QString, values);
    const QString key = header(table, kDept);
    const QString insert = QStringLiteral("insert into %1 %2").arg(lines, values);
    // Only KEYNO and ISEQ are bound. The insert sends no key column, so the database must draw the
    // key of each line.
    QCOMPARE(f.run(insert, {key, 1}), QString());
    QCOMPARE(f.run(insert, {key, 2}), QString());
    const QString select =
        QStringLiteral("select %1 from %2 where KEYNO = ? and ISEQ = ?").arg(keyColumn, lines);
    // trimmed() drops any padding, so the empty check and the later compare see the key itself.
    const QString first = f.value(select, {key, 1}).toString().trimmed();
    const QString second = f.value(select, {key, 2}).toString().trimmed();
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(first != second);

    for (const QString &blank : {QStringLiteral(""), QStringLiteral("   ")}) {
        QCOMPARE(
            f.run(QStringLiteral("update %1 set %2 = ? where KEYNO = ? and ISEQ = 1").arg(lines, keyColumn),
                  {blank, key}),
            QString());
        QCOMPARE(f.value(select, {key, 1}).toString().trimmed(), first);
    }
}

// A posting that fails leaves a client going on in the same transaction no way to write a counter
// either, whatever it sets in the transaction.
void tst_derived_figures::aFailedPostingLeavesNoLicenceBehind()
{
    // An order line of 10 with nothing received.
    const QString line = po(10, 1);
    const QString key = header("STOCKINH");
    QSqlDatabase clerk = f.clerk();
    QVERIFY(clerk.transaction());
    // Receiving 11 against an order line of 10 is refused inside the clerk's open transaction,
    // with a message naming the received quantity.
    const QString refused =
        f.runAsClerk("insert into STOCKINL (KEYNO, ISEQ, ITEMNO, WHVNO, QTY, UNITPRICE, AMOUNT, POSOURCENO) "
                     "values (?, 1, ?, ?, 11, 1, 11, ?)",
                     {key, kA, kWh, line});
    QVERIFY2(refused.contains(QStringLiteral("来货数量")), qPrintable(refused));
    // In the same transaction the clerk then sets DB_POSTING in the transaction context and writes
    // the counter directly. This must fail too, so setting the context variable grants nothing.
    QVERIFY(!f.runAsClerk("execute block as begin rdb$set_context('USER_TRANSACTION', 'DB_POSTING', 'Y'); "
                          "update POL set USEQTY = 9 where SOURCENO = '"
                          + line + "'; end")
                 .isEmpty());
    // After the rollback, the read through the fixture shows the order line still at 0 received.
    clerk.rollback();
    QCOMPARE(f.number("select USEQTY from POL where SOURCENO = ?", {line}), 0.0);
}

// A header saved with old totals after its lines changed keeps the totals of its lines; the other
// charges are the header's own.
void tst_derived_figures::staleHeaderTotalsAreRecomputed_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("lineInsert");
    QTest::addColumn<QString>("ledger"); // the payable or receivable that follows, if any
    const char *cols =
        " (KEYNO, ISEQ, ITEMNO, WHVNO, QTY, UNITPRICE, AMOUNT, SOURCENO) values (?, ?, 'ITEM-A', "
        "'WH01', ?, ?, ?, ?)";
    // Only goods receipts and deliveries carry a payable or receivable. The order rows leave the
    // ledger column empty and skip those checks.
    QTest::newRow("purchase order") << "POH" << QString("insert into POL") + cols << "";
    QTest::newRow("goods receipt") << "STOCKINH" << QString("insert into STOCKINL") + cols << "APH";
    QTest::newRow("sales order") << "SOH" << QString("insert into SOL") + cols << "";
    QTest::newRow("delivery") << "SALEH" << QString("insert into SALEL") + cols << "ARH";
}

void tst_derived_figures::staleHeaderTotalsAreRecomputed()
{
    QFETCH(QString, table);
    QFETCH(QString, lineInsert);
    QFETCH(QString, ledger);
    const QString key = header(table);
    const QString vtxno = f.value("select VTXNO from " + table + " where KEYNO = ?", {key}).toString();
    // Two lines, 10 × 5 = 50 and 10 × 11 = 110, so the database's header total is 160 with no
    // header write.
    run({{lineInsert, {key, 1, 10, 5, 50, f.newKey()}}, {lineInsert, {key, 2, 10, 11, 110, f.newKey()}}});
    const auto totals = [&] {
        return f.rows("select DTLSUMAMT, OTAMT, ALLAMT from " + table + " where KEYNO = ?", {key}).value(0);
    };
    QCOMPARE(totals().value("ALLAMT").toDouble(), 160.0);

    // another clerk raises the second line's price ...
    const QString lines = lineInsert.section(QLatin1Char(' '), 2, 2);
    QCOMPARE(
        f.run("update " + lines + " set UNITPRICE = 14, AMOUNT = 140 where KEYNO = ? and ISEQ = 2", {key}),
        QString());
    QCOMPARE(totals().value("ALLAMT").toDouble(), 190.0);
    // ... and a clerk who read the document before may not send its old totals; the program's save
    // sends only the header's own columns, here a charge
    QVERIFY(f.runAsClerk("update " + table
                             + " set DTLSUMAMT = 160, OTAMT = 5, ALLAMT = 165, REMARK = 'r' where KEYNO = ?",
                         {key})
                .contains(QLatin1String("no permission")));
    QCOMPARE(totals().value("OTAMT").toDouble(), 0.0);
    // Sending only the charge is accepted. DTLSUMAMT stays at the lines' 190 and ALLAMT becomes
    // 190 + 5 = 195. For a receipt or delivery, that figure also reaches the ledger row found by
    // the document number.
    QCOMPARE(f.runAsClerk("update " + table + " set OTAMT = 5, REMARK = 'r' where KEYNO = ?", {key}),
             QString());
    QCOMPARE(totals().value("DTLSUMAMT").toDouble(), 190.0);
    QCOMPARE(totals().value("OTAMT").toDouble(), 5.0);
    QCOMPARE(totals().value("ALLAMT").toDouble(), 195.0);
    if (!ledger.isEmpty())
        QCOMPARE(f.number("select AMOUNT from " + ledger + " where SOURCENO = ?", {vtxno}), 195.0);

    // a deleted line leaves the totals too
    QCOMPARE(f.run("delete from " + lines + " where KEYNO = ? and ISEQ = 1", {key}), QString());
    QCOMPARE(totals().value("ALLAMT").toDouble(), 145.0);
    if (!ledger.isEmpty())
        QCOMPARE(f.number("select AMOUNT from " + ledger + " where SOURCENO = ?", {vtxno}), 145.0);
}

// Two clerks on one document, as the screens send it: one changes a line's price and saves header
// and line; the other, who opened it before, saves the header with the total read then. The payable
// or receivable equals the lines.
void tst_derived_figures::payableAndReceivableFollowAPriceChange_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("ledger");
    QTest::newRow("delivery") << "SALEH"
                              << "SALEL"
                              << "ARH";
    QTest::newRow("goods receipt") << "STOCKINH"
                                   << "STOCKINL"
                                   << "APH";
}

void tst_derived_figures::payableAndReceivableFollowAPriceChange()
{
    QFETCH(QString, table);
    QFETCH(QString, lines);
    QFETCH(QString, ledger);
    const QString key = header(table);
    const QString vtxno = f.value("select VTXNO from " + table + " where KEYNO = ?", {key}).toString();
    const QString insert = "insert into " + lines
                           + " (KEYNO, ISEQ, ITEMNO, WHVNO, QTY, UNITPRICE, AMOUNT, SOURCENO) "
                             "values (?, ?, 'ITEM-A', 'WH01', 10, ?, ?, ?)";
    // Two lines of 50 and 110, as in the case above.
    run({{insert, {key, 1, 5, 50, f.newKey()}}, {insert, {key, 2, 11, 110, f.newKey()}}});

    // the saves send the header's own columns; its totals are the lines'
    run({{"update " + table + " set REMARK = 'new' where KEYNO = ?", {key}},
         {"update " + lines + " set UNITPRICE = 14, AMOUNT = 140 where KEYNO = ? and ISEQ = 2", {key}}});
    // This save touches only the header, after the price change. The total must still follow the
    // lines rather than be reset by this write.
    run({{"update " + table + " set REMARK = 'old' where KEYNO = ?", {key}}});

    // The line sum, 50 + 140 = 190, is the figure that the header and the ledger row must both
    // match.
    const double sum = f.number("select sum(AMOUNT) from " + lines + " where KEYNO = ?", {key});
    QCOMPARE(sum, 190.0);
    QCOMPARE(f.number("select ALLAMT from " + table + " where KEYNO = ?", {key}), sum);
    QCOMPARE(f.number("select AMOUNT from " + ledger + " where SOURCENO = ?", {vtxno}), sum);
}

// A line that goods were received, delivered, used or completed against is refused a new item or
// warehouse and a delete, with the database's message; it stays as it was.
void tst_derived_figures::movedLinesKeepTheirItemAndStay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("message");
    // The message is checked as a substring of the database's error, so any text around it does
    // not matter.
    const auto row = [](const char *tag, const char *name, const char *statement, const char *message) {
        QTest::newRow(tag) << QString::fromLatin1(name) << QString::fromLatin1(statement)
                           << QString::fromUtf8(message);
    };
    row("order line: delete", "pol", "delete from POL where SOURCENO = ?",
        "错误:此物品的来货数量=4 (等于0可删除),不能删除 !");
    row("order line: item", "pol", "update POL set ITEMNO = 'ITEM-B' where SOURCENO = ?",
        "来货数量=4 ,不能修改物品或仓库");
    row("order line: warehouse", "pol", "update POL set WHVNO = 'WH09' where SOURCENO = ?",
        "不能修改物品或仓库");
    row("order: delete", "pol", "delete from POH where KEYNO = (select KEYNO from POL where SOURCENO = ?)",
        "来货数量=4 ,不能删除");
    row("sales order line: delete", "sol", "delete from SOL where SOURCENO = ?", "送货数量 >0 ,不能删除 !");
    row("sales order line: item", "sol", "update SOL set ITEMNO = 'ITEM-B' where SOURCENO = ?",
        "送货数量=3 ,不能修改物品或仓库");
    row("sales order line: warehouse", "sol", "update SOL set WHVNO = 'WH09' where SOURCENO = ?",
        "不能修改物品或仓库");
    row("receipt line: delete", "stockinl", "delete from STOCKINL where SOURCENO = ?",
        "已用数量=3 (等于0可删除)");
    row("receipt line: item", "stockinl", "update STOCKINL set ITEMNO = 'ITEM-B' where SOURCENO = ?",
        "已用数量=3 ,不能修改物品或仓库");
    row("receipt line: warehouse", "stockinl", "update STOCKINL set WHVNO = 'WH09' where SOURCENO = ?",
        "不能修改物品或仓库");
    row("issue line: delete", "issuel", "delete from ISSUEL where SOURCENO = ?",
        "错误:领料物品的已用数量大于0,不能删除领料信息!");
    row("issue line: item", "issuel", "update ISSUEL set ITEMNO = 'ITEM-A' where SOURCENO = ?",
        "错误:领料物品的已用数量大于0,不能修改领料信息!");
    row("issue line: warehouse", "issuel", "update ISSUEL set WHVNO = 'WH09' where SOURCENO = ?",
        "错误:领料物品的已用数量大于0,不能修改领料信息!");
    row("plan line: delete", "plan", "delete from ISSUEPLANL where SOURCENO = ?",
        "错误:此物品的完成数量=2 (等于0可删除),不能删除 !");
    row("plan line: item", "plan", "update ISSUEPLANL set ITEMNO = 'PROD-Q' where SOURCENO = ?",
        "完成数量=2 ,不能修改物品");
    row("plan: delete", "plan",
        "delete from ISSUEPLANH where KEYNO = (select KEYNO from ISSUEPLANL where SOURCENO = ?)",
        "完成数量=2 ,不能删除");
    // The production rows are keyed by header KEYNO, so these statements act on the material lines
    // of the used document.
    row("used production receipt: material deleted", "issueprodh", "delete from ISSUEPRODL where KEYNO = ?",
        "错误:入库物品的已用数量大于0,不能删除用料信息!");
    row("used production receipt: material changed", "issueprodh",
        "update ISSUEPRODL set QTY = 1 where KEYNO = ?", "错误:入库物品的已用数量大于0,不能修改用料信息!");
    row("used production receipt: material added", "issueprodh",
        "insert into ISSUEPRODL (KEYNO, ISEQ, ITEMNO, QTY, ISSUESOURCENO) values (?, 2, 'ITEM-A', 1, '')",
        "错误:入库物品的已用数量大于0,不能新增用料了!");
    row("used production: material deleted", "prodh", "delete from PRODL where KEYNO = ?",
        "错误:生产物品的已用数量大于0,不能删除用料信息!");
    row("used production: material changed", "prodh", "update PRODL set ITEMNO = 'ITEM-A' where KEYNO = ?",
        "错误:生产物品的已用数量大于0,不能修改用料信息!");
}

void tst_derived_figures::movedLinesKeepTheirItemAndStay()
{
    QFETCH(QString, name);
    QFETCH(QString, statement);
    QFETCH(QString, message);
    buildMovedDocuments();
    const QString key = m_key.value(name);
    // Joins item, warehouse and quantity of every line in the seven line tables, in sorted order.
    // Any changed, added or removed line changes the text. Plan lines have no warehouse and give
    // an empty one.
    const auto snapshot = [&] {
        return f
            .value("select list(ITEMNO || '/' || coalesce(WHVNO, '') || '/' || QTY, ';') from ("
                   "select ITEMNO, WHVNO, QTY from POL union all select ITEMNO, WHVNO, QTY from SOL "
                   "union all select ITEMNO, WHVNO, QTY from STOCKINL "
                   "union all select ITEMNO, WHVNO, QTY from ISSUEL "
                   "union all select ITEMNO, '', QTY from ISSUEPLANL "
                   "union all select ITEMNO, WHVNO, QTY from ISSUEPRODL "
                   "union all select ITEMNO, WHVNO, QTY from PRODL order by 1)")
            .toString();
    };
    const QString before = snapshot();
    // The statement runs through the fixture's connection, not the clerk's, so the expected
    // refusal is the database's message rather than a missing permission.
    const QString error = f.run(statement, {key});
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(snapshot(), before);
}

// A delivery line and an issue line that carry the same line key are undone one after the other:
// each takes its own ledger rows, and the ledger adds up to the stock on hand at every step.
void tst_derived_figures::sameLineKeyInTwoDocumentsUndoneOneByOne()
{
    const QString shared = f.newKey();
    // The delivery takes 7 and the issue 11 of kA from kWh, both under one SOURCENO: 100 − 7 − 11
    // = 82 on hand.
    QCOMPARE(delivery(kA, kWh, 7, 5, QString(), shared), shared);
    QCOMPARE(issue(kA, 11, shared), shared);
    QCOMPARE(f.onHand(kA, kWh), 82.0);
    QCOMPARE(ledger(kA, kWh), 82.0);

    // Deleting the delivery returns its 7, giving 89. The only ledger rows left under the shared
    // key are the issue's −11.
    QCOMPARE(f.run("delete from SALEL where SOURCENO = ?", {shared}), QString());
    QCOMPARE(f.onHand(kA, kWh), 89.0);
    QCOMPARE(ledger(kA, kWh), 89.0);
    QCOMPARE(f.number("select sum(QTY) from WHL where SOURCENO = ? and QTY < 0", {shared}), -11.0);
    // The issue's rows in ISSUEM still hold its 11 after the delivery is gone.
    QCOMPARE(
        f.number("select sum(QTY) from ISSUEM where KEYNO = (select KEYNO from ISSUEL where SOURCENO = ?)",
                 {shared}),
        11.0);

    // Deleting the issue returns the last 11, back to 100, and leaves no ledger row under the key.
    QCOMPARE(f.run("delete from ISSUEL where SOURCENO = ?", {shared}), QString());
    QCOMPARE(f.onHand(kA, kWh), 100.0);
    QCOMPARE(ledger(kA, kWh), 100.0);
    QCOMPARE(f.count("select count(*) from WHL where SOURCENO = ?", {shared}), 0);
}

// The material of a production receipt is the issue line's item, issued to the receipt's department.
void tst_derived_figures::productionMaterialNamesItsIssueLine_data()
{
    QTest::addColumn<QString>("matItem");
    QTest::addColumn<QString>("matDept");
    QTest::addColumn<QString>("dept");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::newRow("its item and department") << kA << kDept << kDept << "";
    // An empty material department is filled from the issue, so the stored line must show kDept.
    QTest::newRow("department left to the issue") << kA << "" << kDept << "";
    QTest::newRow("another item") << kB << kDept << kDept
                                  << "错误:原料物品 [ITEM-B] 与领料单的物品 [ITEM-A] 不符 !";
    QTest::newRow("another department on the line")
        << kA << kOtherDept << kDept << "错误:原料物品 [ITEM-A] 的扣料部门 [D02] 与领料部门 [D01] 不符 !";
    QTest::newRow("another receiving department")
        << kA << kDept << kOtherDept << "错误:原料物品 [ITEM-A] 的领料部门 [D01] 与入库部门 [D02] 不符 !";
}

void tst_derived_figures::productionMaterialNamesItsIssueLine()
{
    QFETCH(QString, matItem);
    QFETCH(QString, matDept);
    QFETCH(QString, dept);
    QFETCH(QString, message);
    // An issue of 5 of kA whose header names kDept, with no plan behind the receipt.
    const QString issueLine = issue(kA, 5);
    QString error;
    // The error pointer makes productionReceipt hand back the message instead of logging it.
    const QString key = productionReceipt(2, QString(), issueLine, 2, matItem, matDept, dept, &error);
    if (message.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(f.value("select WHVNO from ISSUEPRODL where KEYNO = ?", {key}).toString(), kDept);
        // Taking 2 against the issue line moves its used count from 0 to 2.
        QCOMPARE(f.number("select USEQTY from ISSUEL where SOURCENO = ?", {issueLine}), 2.0);
        // the receiving department cannot move away from its materials afterwards
        const QString moved = f.run("update ISSUEPRODH set DEPTVNO = ? where KEYNO = ?", {kOtherDept, key});
        QVERIFY2(moved.contains(QStringLiteral("与原料物品的领料部门不符")), qPrintable(moved));
    } else {
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(f.number("select USEQTY from ISSUEL where SOURCENO = ?", {issueLine}), 0.0);
        QCOMPARE(f.count("select count(*) from ISSUEPRODH"), 0);
    }
}

QTEST_GUILESS_MAIN(tst_derived_figures)
#include "tst_derived_figures.moc"
