/*
 * Tests that sales deliveries written to the database are posted there: stock is consumed, order
 * lines are counted and receivables are kept, and changes that would undo that posting are
 * refused. Before every test, init() opens the fixture and receives two stock layers of the same
 * item. Each test then writes deliveries through deliver() or plain statements and reads the
 * resulting rows back through the fixture's query helpers. A refusal comes back as the database's
 * error text, and the tests match only a fragment of that text.
 */
#include <QtTest>

#include "posting_fixture.h"

// Sales deliveries post themselves in the database: stock leaves the oldest receipt layers first
// (SALEM rows, negative ledger rows, used quantities of layers and receipt lines), the sales-order
// line counts what was delivered and each delivery has its receivable (ARH). Rows are stored as the
// delivery screen stores them: the header first, then its lines, in one transaction.
namespace {

// Every delivery, order line and stock query in this file uses this one item, warehouse and
// customer, so the on-hand figures concern only this pair.
const QString kSaleItem = QStringLiteral("SALE01");
const QString kSaleWh = QStringLiteral("WH02");
const QString kCust = QStringLiteral("C000001");

// One delivery line. When soSource is empty, the line is stored without a sales-order document
// number and counts against no order line.
struct Line
{
    double qty = 0;
    double price = 0;
    QString soSource;
};

// Filled in by deliver(). ARH rows find a delivery by vtxno through their SOURCENO, and WHL rows
// find each line through the matching entry of sources.
struct Delivery
{
    QString key, vtxno;
    QStringList sources; // SOURCENO of each line
};

} // namespace

class tst_sale_posting : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test. The two receipts share an item and warehouse but are a minute apart,
    // which makes m_first the older layer that sales must consume first.
    void init()
    {
        QVERIFY(f.open());
        // deliveryTakesOldestLayersFirst expects this date, three days back, as the BOOKDATE of
        // the layer rows.
        const QDateTime t0(QDate::currentDate().addDays(-3), QTime(9, 0));
        m_first = f.receive(kSaleItem, kSaleWh, 10, 5, t0, "V0001");
        m_second = f.receive(kSaleItem, kSaleWh, 10, 6, t0.addSecs(60), "V0002");
        // receive() gives the layer key, which later shows up as WHMKEYNO in SALEM. An empty key
        // means the receipt failed.
        QVERIFY(!m_first.isEmpty() && !m_second.isEmpty());
    }
    // Tests such as shortageRefusesTheLine count whole tables and expect zero, so each test must
    // start with no deliveries of its own.
    void cleanup() { f.close(); }

    void deliveryTakesOldestLayersFirst();
    void shortageRefusesTheLine_data();
    void shortageRefusesTheLine();
    void deletingALineGivesItBack();
    void salesOrderLineCountsDeliveries();
    void cancellingAndRestoring();
    void soldLayersHoldTheirReceipt_data();
    void soldLayersHoldTheirReceipt();
    void secondConnectionSellingTheLastUnits();
    void receivableFollowsAndPaymentsHold();
    void orderPickerRows();

private:
    // Returns an empty string on success, otherwise the error text. A default-constructed db is
    // invalid and selects the fixture's own connection.
    QString deliver(const QList<Line> &lines, Delivery *d, QSqlDatabase db = {});
    QString addOrderLine(double qty, double price);
    // Reads the delivered quantity the database keeps on the order line identified by soSource.
    double delivered(const QString &soSource)
    {
        return f.number("select USEQTY from SOL where SOURCENO = ?", {soSource});
    }

    PostingFixture f;
    QString m_first, m_second; // layers 10 @ 5 (older) and 10 @ 6
};

QString tst_sale_posting::deliver(const QList<Line> &lines, Delivery *d, QSqlDatabase db)
{
    // An invalid QSqlDatabase here means the caller gave no connection.
    if (!db.isValid())
        db = f.db();
    // Each call takes a new key and document number. A refused delivery therefore leaves values in
    // d that exist nowhere in the database.
    d->key = f.newKey();
    d->vtxno = f.newDocNo("SALE", "SO");
    // Each line amount is rounded to cents before it is summed. For example, 15 × 9.5 gives
    // 1425000 cents... more exactly 142.5 × 100 = 14250, which becomes 142.5 again. ARH must later
    // show this same figure.
    double total = 0;
    for (const Line &l : lines)
        total += qRound64(l.qty * l.price * 100) / 100.0;
    // If the transaction cannot start, the error text is returned and nothing is written.
    if (!db.transaction())
        return db.lastError().text();
    // The header goes in first, inside the same transaction as its lines. A refused line therefore
    // also removes the header when the transaction rolls back.
    QString e = PostingFixture::runOn(
        db,
        "insert into SALEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, DTLSUMAMT, OTAMT, ALLAMT, "
        "PAIDAMT, REMARK, STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF) values (?, 'SO', ?, "
        "current_date, ?, '测试客户', ?, 0, ?, 0, '', 'O', current_timestamp, 'TEST', current_timestamp, "
        "'TEST')",
        {d->key, d->vtxno, kCust, total, total});
    d->sources.clear();
    // The loop stops at the first error. The line's key is appended to sources even when its own
    // insert failed.
    for (int i = 0; i < lines.size() && e.isEmpty(); ++i) {
        const Line &l = lines[i];
        const QString src = f.newKey();
        // USEQTY starts at 0, and QTY and UNITQTY are equal because one unit is used. A line
        // linked to an order carries that order line's SOURCENO as SOSOURCENO.
        e = PostingFixture::runOn(
            db,
            "insert into SALEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHVNO, WHUNITNO, UNITQTY, UNITNO, QTY, "
            "USEQTY, "
            "UNITPRICE, HUIKOUAMT, AMOUNT, SOURCENO, SOVTXNO, SOSOURCENO, STATUS, FIRSTUPDATE, FIRSTSTAFF, "
            "LASTUPDATE, LASTSTAFF) values (?, ?, ?, 'x', ?, 'PCS', ?, 'PCS', ?, 0, ?, 0, ?, ?, ?, ?, 'O', "
            "current_timestamp, 'TEST', current_timestamp, 'TEST')",
            {d->key, i + 1, kSaleItem, kSaleWh, l.qty, l.qty, l.price,
             qRound64(l.qty * l.price * 100) / 100.0, src,
             l.soSource.isEmpty() ? QString() : QStringLiteral("SD1"), l.soSource});
        d->sources << src;
    }
    // Rolling back on the first failure keeps partial deliveries out, which the refusal tests
    // depend on.
    if (!e.isEmpty()) {
        db.rollback();
        return e;
    }
    // An error raised at commit is also returned as text.
    return db.commit() ? QString() : db.lastError().text();
}

// Stores one order, booked yesterday, with one open line. It returns that line's SOURCENO for use
// as Line::soSource, or an empty string if either insert failed. Unlike deliver(), the amounts
// here are not rounded; for example, 10 × 9 gives 90.
QString tst_sale_posting::addOrderLine(double qty, double price)
{
    const QString key = f.newKey();
    const QString source = f.newKey();
    const QString e = f.inTransaction(
        {{"insert into SOH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, DTLSUMAMT, OTAMT, ALLAMT, "
          "STATUS) values (?, 'SD', ?, current_date - 1, ?, 'c', ?, 0, ?, 'O')",
          {key, f.newDocNo("SO", "SD"), kCust, qty * price, qty * price}},
         {"insert into SOL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, GUIGE, WHVNO, WHUNITNO, UNITQTY, UNITNO, QTY, "
          "USEQTY, UNITPRICE, HUIKOUAMT, AMOUNT, HETONGNO, YWUSER, SOURCENO, STATUS) values (?, 1, ?, "
          "'测试物品', "
          "'G1', ?, 'PCS', ?, 'PCS', ?, 0, ?, 0, ?, 'HT1', '张三', ?, 'O')",
          {key, kSaleItem, kSaleWh, qty, qty, price, qty * price, source}}});
    return e.isEmpty() ? source : QString();
}

// 15 out of layers 10 @ 5 and 10 @ 6: the older layer goes first and whole, the newer gives 5.
void tst_sale_posting::deliveryTakesOldestLayersFirst()
{
    Delivery d;
    // A single line of 15 at 9.5 gives an amount of 142.5, which is checked against ARH below.
    QString e = deliver({{15, 9.5}}, &d);
    QVERIFY2(e.isEmpty(), qPrintable(e));

    const QList<QSqlRecord> takes =
        f.rows("select VSEQ, QTY, UNITPRICE, VENDORID, BOOKDATE, WHVNO, WHMKEYNO, USEQTY from SALEM "
               "where KEYNO = ? and ISEQ = 1 order by VSEQ",
               {d.key});
    // Fifteen units do not fit in the first layer of 10, so the take splits into two rows in VSEQ
    // order.
    QCOMPARE(takes.size(), 2);
    QCOMPARE(takes[0].value("QTY").toDouble(), 10.0);
    QCOMPARE(takes[0].value("UNITPRICE").toDouble(), 5.0);
    QCOMPARE(takes[0].value("VENDORID").toString(), QStringLiteral("V0001"));
    QCOMPARE(takes[0].value("BOOKDATE").toDate(), QDate::currentDate().addDays(-3));
    QCOMPARE(takes[0].value("WHMKEYNO").toString(), m_first);
    QCOMPARE(takes[1].value("VSEQ").toInt(), 2);
    QCOMPARE(takes[1].value("QTY").toDouble(), 5.0);
    QCOMPARE(takes[1].value("UNITPRICE").toDouble(), 6.0);
    QCOMPARE(takes[1].value("VENDORID").toString(), QStringLiteral("V0002"));
    QCOMPARE(takes[1].value("WHMKEYNO").toString(), m_second);
    QCOMPARE(takes[1].value("WHVNO").toString(), kSaleWh);

    // On hand is now 20 − 15 = 5. The newer layer has 5 used, and CHAQTY shows the 5 it still
    // holds.
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 5.0);
    QCOMPARE(f.layerUsed(m_first), 10.0);
    QCOMPARE(f.layerUsed(m_second), 5.0);
    QCOMPARE(f.number("select CHAQTY from WHM where KEYNO = ?", {m_second}), 5.0);
    // The receipt lines behind the layers count what was sold from them as well.
    QCOMPARE(f.number("select USEQTY from STOCKINL where WHLKEYNO = ?", {m_first}), 10.0);
    QCOMPARE(f.number("select USEQTY from STOCKINL where WHLKEYNO = ?", {m_second}), 5.0);

    // One negative ledger row per take, naming the layer, the customer and the delivery.
    const QList<QSqlRecord> ledger =
        f.rows("select QTY, UNITPRICE, KSSOURCENO, VENDORCUSTID, REMARK, PREFIXID from WHL "
               "where SOURCENO = ? order by QTY",
               {d.sources[0]});
    // Ordering by QTY puts the −10 row, from the older layer, first.
    QCOMPARE(ledger.size(), 2);
    QCOMPARE(ledger[0].value("QTY").toDouble(), -10.0);
    QCOMPARE(ledger[0].value("KSSOURCENO").toString(), m_first);
    QCOMPARE(ledger[1].value("QTY").toDouble(), -5.0);
    QCOMPARE(ledger[1].value("UNITPRICE").toDouble(), 6.0);
    QCOMPARE(ledger[1].value("VENDORCUSTID").toString(), kCust);
    QCOMPARE(ledger[1].value("REMARK").toString(), d.vtxno);
    QCOMPARE(ledger[1].value("PREFIXID").toString(), QStringLiteral("SO"));

    // The receivable is found by the delivery's document number, not by its key.
    const QList<QSqlRecord> ar =
        f.rows("select VTXNO, CUSTID, AMOUNT, PAIDAMT, STATUS from ARH where SOURCENO = ?", {d.vtxno});
    QCOMPARE(ar.size(), 1);
    QVERIFY2(d.vtxno.startsWith("SO"), qPrintable(d.vtxno));
    QVERIFY(ar[0].value("VTXNO").toString().startsWith("AR"));
    QCOMPARE(ar[0].value("CUSTID").toString(), kCust);
    QCOMPARE(ar[0].value("AMOUNT").toDouble(), 142.5);
    QCOMPARE(ar[0].value("STATUS").toString(), QStringLiteral("O"));

    // The next delivery starts on what is left of the newer layer.
    Delivery d2;
    e = deliver({{5, 9.5}}, &d2);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 0.0);
    // Once both layers are used up, neither is open any more.
    QCOMPARE(f.count("select count(*) from WHM where ITEMNO = ? and ISOPEN = 1", {kSaleItem}), 0);
}

void tst_sale_posting::shortageRefusesTheLine_data()
{
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<QString>("message");
    // Asking for 20.5 against 20 on hand is refused, and the message carries the 20.
    QTest::newRow("one line beyond stock") << QList<double>{20.5} << "不能大于库存数量20";
    // Within one delivery, the second line is checked against the 5 left after the first line took
    // 15.
    QTest::newRow("second line beyond what is left") << QList<double>{15, 6} << "不能大于库存数量5";
    QTest::newRow("quantity 0") << QList<double>{0} << "出货数量必须大于 0";
}

// A refused line leaves no half delivery: no header, no consumption, no receivable, stock as it was.
void tst_sale_posting::shortageRefusesTheLine()
{
    QFETCH(QList<double>, quantities);
    QFETCH(QString, message);
    QList<Line> lines;
    // Price 1 and no order link. Only the quantities matter here.
    for (double q : quantities)
        lines << Line{q, 1.0, {}};
    Delivery d;
    const QString e = deliver(lines, &d);
    // contains() is used because the database wraps the message in more error text.
    QVERIFY2(e.contains(message), qPrintable(e));
    QCOMPARE(f.count("select count(*) from SALEH"), 0);
    QCOMPARE(f.count("select count(*) from SALEM"), 0);
    QCOMPARE(f.count("select count(*) from ARH"), 0);
    // Receipts only write positive WHL rows, so a negative row could only come from the refused
    // delivery.
    QCOMPARE(f.count("select count(*) from WHL where QTY < 0"), 0);
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 20.0);
    QCOMPARE(f.layerUsed(m_first) + f.layerUsed(m_second), 0.0);
}

// With 10 left: 6 goes out, 5 more is refused with the figure on hand; deleting the 6 lets the 5 go.
void tst_sale_posting::deletingALineGivesItBack()
{
    Delivery d0, d1, d2;
    // d0 takes the whole older layer and d1 takes 6 of the newer one. That leaves 4, and the
    // refusal of 5 carries that 4.
    QCOMPARE(deliver({{10, 1}}, &d0), QString());
    QCOMPARE(deliver({{6, 1}}, &d1), QString());
    QString e = deliver({{5, 1}}, &d2);
    QVERIFY2(e.contains(QStringLiteral("不能大于库存数量4")), qPrintable(e));

    // The header update and the line delete are committed together or not at all.
    e = f.inTransaction({{"update SALEH set LASTSTAFF = 'TEST' where KEYNO = ?", {d1.key}},
                         {"delete from SALEL where KEYNO = ? and ISEQ = 1", {d1.key}}});
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // The 6 go back to the newer layer: on hand returns to 10 and its used count to 0.
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 10.0);
    QCOMPARE(f.layerUsed(m_second), 0.0);
    QCOMPARE(f.count("select count(*) from SALEM where KEYNO = ?", {d1.key}), 0);
    QCOMPARE(f.count("select count(*) from WHL where SOURCENO = ?", {d1.sources[0]}), 0);
    // With its only line gone, d1's receivable amount reads 0.
    QCOMPARE(f.number("select AMOUNT from ARH where SOURCENO = ?", {d1.vtxno}), 0.0);

    // Reusing d2 is fine because deliver() gives it a new key and document number.
    e = deliver({{5, 1}}, &d2);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 5.0);
}

void tst_sale_posting::salesOrderLineCountsDeliveries()
{
    const QString so = addOrderLine(10, 9);
    QVERIFY(!so.isEmpty());
    Delivery d;
    QCOMPARE(deliver({{4, 9, so}}, &d), QString());
    QCOMPARE(delivered(so), 4.0);

    // Beyond what was ordered: refused, nothing of it stays.
    Delivery over;
    // Another 7 on top of the 4 delivered would make 11 against 10 ordered. The refusal quotes the
    // ordered 10.
    QString e = deliver({{7, 9, so}}, &over);
    QVERIFY2(e.contains(QStringLiteral("不能大于订单数量 10")), qPrintable(e));
    QCOMPARE(delivered(so), 4.0);
    // 20 − 4 = 16, so the refused line consumed no stock.
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 16.0);

    // The order line cannot go below what was delivered, nor be deleted.
    e = f.run("update SOL set QTY = 3.9999, UNITQTY = 3.9999 where SOURCENO = ?", {so});
    QVERIFY2(e.contains(QStringLiteral("不能小于送货数量 4")), qPrintable(e));
    QCOMPARE(f.run("update SOL set QTY = 4, UNITQTY = 4 where SOURCENO = ?", {so}), QString());
    e = f.run("delete from SOL where SOURCENO = ?", {so});
    QVERIFY2(e.contains(QStringLiteral("送货数量 >0 ,不能删除 !")), qPrintable(e));

    // A changed price posts nothing; deleting the delivery line opens the order line again.
    QCOMPARE(f.run("update SALEL set UNITPRICE = 10, AMOUNT = 40 where KEYNO = ?", {d.key}), QString());
    QCOMPARE(delivered(so), 4.0);
    QCOMPARE(f.count("select count(*) from SALEM where KEYNO = ?", {d.key}), 1);
    // Removing the delivery line sets the order line's delivered count back to 0, which lets the
    // order line be deleted.
    QCOMPARE(f.run("delete from SALEL where KEYNO = ?", {d.key}), QString());
    QCOMPARE(delivered(so), 0.0);
    QCOMPARE(f.run("delete from SOL where SOURCENO = ?", {so}), QString());
}

// Cancelling gives everything back; restoring takes it again, first in, first out.
void tst_sale_posting::cancellingAndRestoring()
{
    const QString so = addOrderLine(15, 9.5);
    Delivery d;
    QCOMPARE(deliver({{15, 9.5, so}}, &d), QString());
    const QString setStatus =
        "update SALEH set status = ?, lastupdate = current_timestamp, laststaff = 'TEST' "
        "where keyno = ?";

    // Cancelling releases everything: stock, layer and receipt-line counts, takes, negative ledger
    // rows and the order count. The receivable is kept, but with status X.
    QCOMPARE(f.run(setStatus, {"X", d.key}), QString());
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 20.0);
    QCOMPARE(f.layerUsed(m_first) + f.layerUsed(m_second), 0.0);
    QCOMPARE(f.number("select USEQTY from STOCKINL where WHLKEYNO = ?", {m_first}), 0.0);
    QCOMPARE(f.count("select count(*) from SALEM"), 0);
    QCOMPARE(f.count("select count(*) from WHL where QTY < 0"), 0);
    QCOMPARE(delivered(so), 0.0);
    QCOMPARE(f.value("select STATUS from ARH where SOURCENO = ?", {d.vtxno}).toString(), QStringLiteral("X"));

    // Restoring posts again with the same 10 + 5 split and reopens the same receivable.
    QCOMPARE(f.run(setStatus, {"O", d.key}), QString());
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 5.0);
    QCOMPARE(f.layerUsed(m_first), 10.0);
    QCOMPARE(f.layerUsed(m_second), 5.0);
    QCOMPARE(f.count("select count(*) from SALEM where KEYNO = ?", {d.key}), 2);
    QCOMPARE(delivered(so), 15.0);
    QCOMPARE(f.count("select count(*) from ARH where SOURCENO = ?", {d.vtxno}), 1);
    QCOMPARE(f.value("select STATUS from ARH where SOURCENO = ?", {d.vtxno}).toString(), QStringLiteral("O"));

    // Restoring while the stock went elsewhere is refused and leaves the delivery cancelled.
    QCOMPARE(f.run(setStatus, {"X", d.key}), QString());
    Delivery other;
    QCOMPARE(deliver({{10, 1}}, &other), QString());
    const QString e = f.run(setStatus, {"O", d.key});
    QVERIFY2(e.contains(QStringLiteral("不能大于库存数量10")), qPrintable(e));
    QCOMPARE(f.value("select STATUS from SALEH where KEYNO = ?", {d.key}).toString(), QStringLiteral("X"));
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 10.0);
}

void tst_sale_posting::soldLayersHoldTheirReceipt_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("message");
    // After 15 are sold, the first layer's receipt line has all 10 used, so deleting it is refused
    // with that count.
    QTest::newRow("delete the receipt line sold from") << "delete from STOCKINL where WHLKEYNO = ?"
                                                       << "first"
                                                       << "已用数量=10";
    // The newer receipt line has 5 used, so 4.9 is below it and 5 is allowed.
    QTest::newRow("lower it below what was sold")
        << "update STOCKINL set QTY = 4.9, UNITQTY = 4.9 where WHLKEYNO = ?"
        << "second"
        << "不能小于已用数量 5";
    // An empty message means the statement must succeed. Stock is then 10 + 5 received less 15
    // sold, which is 0.
    QTest::newRow("lower it to what was sold")
        << "update STOCKINL set QTY = 5, UNITQTY = 5 where WHLKEYNO = ?"
        << "second"
        << "";
}

void tst_sale_posting::soldLayersHoldTheirReceipt()
{
    QFETCH(QString, statement);
    QFETCH(QString, layer);
    QFETCH(QString, message);
    Delivery d;
    QCOMPARE(deliver({{15, 1}}, &d), QString());
    // The data rows name the layer as text because the keys only exist after init().
    const QString key = layer == "first" ? m_first : m_second;
    const QString e = f.run(statement, {key});
    if (message.isEmpty()) {
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QCOMPARE(f.onHand(kSaleItem, kSaleWh), 0.0);
        return;
    }
    QVERIFY2(e.contains(message), qPrintable(e));
    // After a refusal, the layer row is still there and on-hand stock is still 5.
    QCOMPARE(f.count("select count(*) from WHM where KEYNO = ?", {key}), 1);
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 5.0);
}

// Two workstations sell the last units at the same moment: the one that stores second is refused by
// the database and stores nothing, whether it waited for the first or read the stock before it.
void tst_sale_posting::secondConnectionSellingTheLastUnits()
{
    // A second, separately opened connection stands in for the other workstation. Its transaction
    // is independent of the fixture's.
    QSqlDatabase other = f.database().connection("other");
    QVERIFY(other.isOpen());
    Delivery first;
    // 15 of the 20 are sold first, leaving 5 for both sides to compete for.
    QCOMPARE(deliver({{15, 1}}, &first), QString());

    QVERIFY(other.transaction());
    // the other workstation has read the stock on hand before the first one stores
    QSqlQuery peek(other);
    QVERIFY(peek.exec(QStringLiteral("select QTY from SP_GETWHQTY('%1', '%2')").arg(kSaleItem, kSaleWh)));
    QVERIFY(peek.next());
    QCOMPARE(peek.value(0).toDouble(), 5.0);
    // finish() releases the result set, but other's transaction stays open.
    peek.finish();

    Delivery mine;
    // The fixture's connection sells the last 5 and commits while other's transaction is still
    // running.
    QCOMPARE(deliver({{5, 1}}, &mine), QString());
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 0.0);

    const QString key = f.newKey();
    // Either insert may be the one that fails. The line is tried only if the header was accepted.
    QString e = PostingFixture::runOn(
        other,
        "insert into SALEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, ALLAMT, STATUS) values (?, 'SO', ?, "
        "current_date, ?, 5, 'O')",
        {key, f.newDocNo("SALE", "SO"), kCust});
    if (e.isEmpty())
        e = PostingFixture::runOn(other,
                                  "insert into SALEL (KEYNO, ISEQ, ITEMNO, WHVNO, QTY, UNITPRICE, SOURCENO) "
                                  "values (?, 1, ?, ?, 5, 1, ?)",
                                  {key, kSaleItem, kSaleWh, f.newKey()});
    QVERIFY2(!e.isEmpty(), "the second sale of the last units was accepted");
    // Rolling back discards whatever other managed to write before the refusal.
    other.rollback();

    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 0.0);
    QCOMPARE(f.count("select count(*) from SALEH where KEYNO = ?", {key}), 0);
    // 15 + 5 from the two accepted deliveries. Nothing from other was taken.
    QCOMPARE(f.number("select sum(QTY) from SALEM"), 20.0);
    QCOMPARE(f.layerUsed(m_first) + f.layerUsed(m_second), 20.0);
}

void tst_sale_posting::receivableFollowsAndPaymentsHold()
{
    Delivery d;
    // Two units at 10 give a line amount of 20.
    QCOMPARE(deliver({{2, 10}}, &d), QString());
    // Changing the customer, the charge and the date on the header must carry over to the
    // receivable. The receivable amount follows ALLAMT (25), not the line sum.
    QString e = f.run("update SALEH set CUSTID = 'C000002', CUSTCNAME = 'c2', OTAMT = 5, ALLAMT = 25, "
                      "BOOKDATE = current_date - 1 where KEYNO = ?",
                      {d.key});
    QVERIFY2(e.isEmpty(), qPrintable(e));
    QList<QSqlRecord> ar = f.rows("select CUSTID, AMOUNT, BOOKDATE from ARH where SOURCENO = ?", {d.vtxno});
    QCOMPARE(ar.size(), 1);
    QCOMPARE(ar[0].value("CUSTID").toString(), QStringLiteral("C000002"));
    QCOMPARE(ar[0].value("AMOUNT").toDouble(), 25.0);
    QCOMPARE(ar[0].value("BOOKDATE").toDate(), QDate::currentDate().addDays(-1));
    QCOMPARE(f.value("select VENDORCUSTID from WHL where SOURCENO = ?", {d.sources[0]}).toString(),
             QStringLiteral("C000002"));

    // A CASHH account is stored first, and the payment below names it as FROMACCNO.
    QCOMPARE(f.run("insert into CASHH (KEYNO, ACCNO, ACCGLR, STATUS) values ('BANK', 'BANK', 'g', 'O')"),
             QString());
    // Records a payment of 20 against this delivery's receivable, found by document number.
    QCOMPARE(f.run("insert into ARL (KEYNO, ISEQ, FROMACCNO, PAIDAMT, STATUS) select KEYNO, 1, 'BANK', 20, "
                   "'O' from ARH where SOURCENO = ?",
                   {d.vtxno}),
             QString());
    e = f.run("update SALEH set STATUS = 'X' where KEYNO = ?", {d.key});
    QVERIFY2(e.contains(QStringLiteral("应收帐已收金额=20")) && e.contains(QStringLiteral("不能作废")),
             qPrintable(e));
    // a lower price takes the total (its line plus the charge of 5) below what was received
    e = f.run("update SALEL set UNITPRICE = 7, AMOUNT = 14 where KEYNO = ?", {d.key});
    QVERIFY2(e.contains(QStringLiteral("不能小于应收帐已收金额 20")), qPrintable(e));
    e = f.run("delete from SALEH where KEYNO = ?", {d.key});
    QVERIFY2(e.contains(QStringLiteral("不能删除")), qPrintable(e));
    // None of the three refused changes touched the stock: 20 − 2 = 18.
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 18.0);

    // Once the payment is removed, deleting the header also removes its lines and the receivable,
    // and the stock returns.
    QCOMPARE(f.run("delete from ARL where KEYNO = (select KEYNO from ARH where SOURCENO = ?)", {d.vtxno}),
             QString());
    QCOMPARE(f.run("delete from SALEH where KEYNO = ?", {d.key}), QString());
    QCOMPARE(f.count("select count(*) from ARH where SOURCENO = ?", {d.vtxno}), 0);
    QCOMPARE(f.count("select count(*) from SALEL where KEYNO = ?", {d.key}), 0);
    QCOMPARE(f.onHand(kSaleItem, kSaleWh), 20.0);
}

// The picker's rows: open lines of the customer's valid orders with the stock that can serve them.
void tst_sale_posting::orderPickerRows()
{
    const QString so = addOrderLine(25, 9);
    Delivery d;
    // 25 ordered and 4 delivered leave 21 open. On hand is 20 − 4 = 16.
    QCOMPARE(deliver({{4, 9, so}}, &d), QString());
    const QString sql =
        "select ovtxno, oitemno, oitemcname, oguige, oqty, ouseqty, oqtycha, owhhqty, "
        "oenableqty, owhunitno, ounitprice, owhvno, ohetongno, ososourceno, oywuser, owhhkeyno "
        "from sp_selso(?)";
    QList<QSqlRecord> r = f.rows(sql, {kCust});
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value("oitemno").toString(), kSaleItem);
    QCOMPARE(r[0].value("oqty").toDouble(), 25.0);
    QCOMPARE(r[0].value("ouseqty").toDouble(), 4.0);
    QCOMPARE(r[0].value("oqtycha").toDouble(), 21.0);
    QCOMPARE(r[0].value("owhhqty").toDouble(), 16.0);
    QCOMPARE(r[0].value("oenableqty").toDouble(), 16.0);
    QCOMPARE(r[0].value("owhvno").toString(), kSaleWh);
    // The row also names the stock record of this item and warehouse.
    QCOMPARE(
        r[0].value("owhhkeyno").toString(),
        f.value("select KEYNO from WHH where ITEMNO = ? and WHVNO = ?", {kSaleItem, kSaleWh}).toString());
    QCOMPARE(r[0].value("ososourceno").toString(), so);
    QCOMPARE(r[0].value("ounitprice").toDouble(), 9.0);
    QCOMPARE(r[0].value("ohetongno").toString(), QStringLiteral("HT1"));
    // A customer with no orders gets no rows.
    QCOMPARE(f.rows(sql, {QStringLiteral("C999999")}).size(), 0);

    // Delivered in full, the line is no longer offered.
    QCOMPARE(f.run("update SOL set QTY = 4, UNITQTY = 4 where SOURCENO = ?", {so}), QString());
    QCOMPARE(f.rows(sql, {kCust}).size(), 0);
}

// Runs the tests without a GUI application object. The moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_sale_posting)
#include "tst_sale_posting.moc"
