#include <QtTest>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

#include "support/testdb.h"

// Goods receipts post themselves in the database: stock on hand (WHH), the ledger (WHL), receipt
// layers (WHM), the received quantity of the order line and the receipt's payable (APH). Rows are
// stored the way the receipt screen stores them: the header first, then its lines, in one
// transaction; a line's WHLKEYNO and SOURCENO are one key drawn by the screen.
namespace {

const QString kItem = QStringLiteral("TST001");
const QString kWh1 = QStringLiteral("WH01");
const QString kWh2 = QStringLiteral("WH02");
const QString kVendor = QStringLiteral("V0001");

struct LineSpec
{
    double qty = 0;
    double price = 0;
    QString poSource; // SOURCENO of the order line, empty for a typed line
    QString wh = kWh1;
};

struct Receipt
{
    QString key;
    QString vtxno;
    QStringList lineKeys; // WHLKEYNO (= SOURCENO) of each line
};

struct Payable
{
    int rows = 0;
    QString key, vtxno, status, vendor;
    double amount = -1, paid = -1;
    QDate bookdate;
};

// The database's own text of a failed statement (the message the screen shows).
QString errorOf(const QSqlQuery &q)
{
    return q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
}

} // namespace

class tst_stock_posting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void receivingAnOrderInFull_data();
    void receivingAnOrderInFull();
    void changingAReceivedQuantity_data();
    void changingAReceivedQuantity();
    void changingWarehouseOrPrice_data();
    void changingWarehouseOrPrice();
    void deletingALine_data();
    void deletingALine();
    void cancellingAndRestoring();
    void cancellingIsRefused_data();
    void cancellingIsRefused();
    void payableFollowsTheReceipt();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void deletingAReceipt_data();
    void deletingAReceipt();
    void secondReceiptOfAnOpenOrderLine();

private:
    // Runs one statement; empty on success, else the database's message.
    QString run(const QString &sql, const QVariantList &binds = {});
    QVariant value(const QString &sql, const QVariantList &binds = {});
    QString newKey() { return value("select TKEYNO from GENKEYNO('genno')").toString(); }
    // Another document takes the quantity out of stock, first in, first out.
    QString take(double qty)
    {
        return run("execute procedure CONSUME('SALEM', ?, 1, ?, ?, ?, current_date, 'SO', 'C1', ?, 'SO1', "
                   "'TEST')",
                   {newKey(), kItem, kWh1, qty, newKey()});
    }

    QString addOrderLine(double qty, double price);
    QString insertHeader(const Receipt &r, double total);
    QString insertLine(Receipt &r, const LineSpec &l, const QString &headerKey = {});
    // Header then lines in one transaction; with totalAfterLines the header goes in with a zero
    // total that is stored again after the lines.
    QString receive(const QList<LineSpec> &lines, Receipt *r, bool totalAfterLines = false);
    QString inTransaction(const QStringList &sqls, const QList<QVariantList> &binds);

    double poReceived(const QString &poSource)
    {
        return value("select USEQTY from POL where SOURCENO = ?", {poSource}).toDouble();
    }
    QVariant onHand(const QString &wh = kWh1)
    {
        return value("select QTY from WHH where ITEMNO = ? and WHVNO = ?", {kItem, wh});
    }
    int count(const QString &sql, const QVariantList &binds = {}) { return value(sql, binds).toInt(); }
    QSqlRecord row(const QString &sql, const QVariantList &binds);
    Payable payable(const QString &receiptNo);

    std::unique_ptr<TestDatabase> m_t;
    QSqlDatabase m_db;
};

void tst_stock_posting::init()
{
    m_t = std::make_unique<TestDatabase>();
    QVERIFY(m_t->isValid());
    m_db = m_t->connection();
    QVERIFY(m_db.isOpen());
}

void tst_stock_posting::cleanup()
{
    m_db = QSqlDatabase();
    m_t.reset();
}

QString tst_stock_posting::run(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        return errorOf(q);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return errorOf(q);
    return {};
}

QVariant tst_stock_posting::value(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(errorOf(q)));
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

QSqlRecord tst_stock_posting::row(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec() || !q.next())
        return {};
    return q.record();
}

Payable tst_stock_posting::payable(const QString &receiptNo)
{
    Payable p;
    QSqlQuery q(m_db);
    q.prepare("select KEYNO, VTXNO, STATUS, VENDORID, AMOUNT, PAIDAMT, BOOKDATE from APH where SOURCENO = ?");
    q.addBindValue(receiptNo);
    if (!q.exec())
        return p;
    while (q.next()) {
        ++p.rows;
        p.key = q.value(0).toString();
        p.vtxno = q.value(1).toString();
        p.status = q.value(2).toString();
        p.vendor = q.value(3).toString();
        p.amount = q.value(4).toDouble();
        p.paid = q.value(5).toDouble();
        p.bookdate = q.value(6).toDate();
    }
    return p;
}

QString tst_stock_posting::addOrderLine(double qty, double price)
{
    const QString key = newKey();
    const QString source = newKey();
    QString e =
        run("insert into POH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, "
            "OTAMT, ALLAMT, PAIDAMT, STATUS) values (?, 'PO', ?, current_date, ?, '测试供应商', ?, 0, ?, "
            "0, 'O')",
            {key, "PO" + key.right(10), kVendor, qty * price, qty * price});
    if (e.isEmpty())
        e = run("insert into POL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO, QTY, "
                "USEQTY, UNITPRICE, AMOUNT, SOURCENO, STATUS) values (?, 1, ?, '测试物品', 'PCS', ?, ?, "
                "'PCS', ?, 0, ?, ?, ?, 'O')",
                {key, kItem, kWh1, qty, qty, price, qty * price, source});
    return e.isEmpty() ? source : QString();
}

QString tst_stock_posting::insertHeader(const Receipt &r, double total)
{
    return run("insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, "
               "OTAMT, ALLAMT, PAIDAMT, REMARK, STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF) "
               "values (?, 'SI', ?, ?, ?, '测试供应商', ?, 0, ?, 0, '', 'O', current_timestamp, 'TEST', "
               "current_timestamp, 'TEST')",
               {r.key, r.vtxno, QDateTime(QDate::currentDate(), QTime(0, 0)), kVendor, total, total});
}

QString tst_stock_posting::insertLine(Receipt &r, const LineSpec &l, const QString &headerKey)
{
    const QString whlKey = newKey();
    const int iseq = int(r.lineKeys.size()) + 1;
    const QString e = run(
        "insert into STOCKINL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, WHCNAME, UNITQTY, UNITNO, "
        "QTY, USEQTY, UNITPRICE, AMOUNT, PRODDATE, ENDDATE, SOURCENO, WHLKEYNO, STATUS, FIRSTUPDATE, "
        "FIRSTSTAFF, LASTUPDATE, LASTSTAFF, POVTXNO, POSOURCENO) values (?, ?, ?, '测试物品', 'PCS', ?, "
        "'原料仓', ?, 'PCS', ?, 0, ?, ?, current_date, current_date + 3650, ?, ?, 'O', current_timestamp, "
        "'TEST', current_timestamp, 'TEST', ?, ?)",
        {headerKey.isEmpty() ? r.key : headerKey, iseq, kItem, l.wh, l.qty, l.qty, l.price,
         qRound64(l.qty * l.price * 100) / 100.0, whlKey, whlKey, l.poSource.isEmpty() ? QString() : "PO1",
         l.poSource});
    if (e.isEmpty())
        r.lineKeys << whlKey;
    return e;
}

QString tst_stock_posting::receive(const QList<LineSpec> &lines, Receipt *r, bool totalAfterLines)
{
    r->key = newKey();
    r->vtxno = value("select odocno from SP_GETNEWDOCNO('STOCKIN', current_timestamp, 'SI')").toString();
    double total = 0;
    for (const LineSpec &l : lines)
        total += qRound64(l.qty * l.price * 100) / 100.0;

    if (!m_db.transaction())
        return m_db.lastError().text();
    QString e = insertHeader(*r, totalAfterLines ? 0.0 : total);
    for (const LineSpec &l : lines)
        if (e.isEmpty())
            e = insertLine(*r, l);
    if (e.isEmpty() && totalAfterLines)
        e = run("update STOCKINH set DTLSUMAMT = ?, ALLAMT = ?, LASTUPDATE = current_timestamp "
                "where KEYNO = ?",
                {total, total, r->key});
    if (!e.isEmpty()) {
        m_db.rollback();
        return e;
    }
    return m_db.commit() ? QString() : m_db.lastError().text();
}

// The screen's save of a changed document: each statement in turn, all or nothing.
QString tst_stock_posting::inTransaction(const QStringList &sqls, const QList<QVariantList> &binds)
{
    if (!m_db.transaction())
        return m_db.lastError().text();
    for (int i = 0; i < sqls.size(); ++i) {
        const QString e = run(sqls[i], binds.value(i));
        if (!e.isEmpty()) {
            m_db.rollback();
            return e;
        }
    }
    return m_db.commit() ? QString() : m_db.lastError().text();
}

void tst_stock_posting::receivingAnOrderInFull_data()
{
    QTest::addColumn<bool>("totalAfterLines");
    QTest::newRow("total stored with the header") << false;
    QTest::newRow("total stored again after the lines") << true;
}

void tst_stock_posting::receivingAnOrderInFull()
{
    QFETCH(bool, totalAfterLines);
    const QString po = addOrderLine(10, 2.5);
    QVERIFY(!po.isEmpty());
    Receipt r;
    const QString e = receive({{10, 2.5, po}}, &r, totalAfterLines);
    QVERIFY2(e.isEmpty(), qPrintable(e));

    QCOMPARE(poReceived(po), 10.0);
    QCOMPARE(onHand().toDouble(), 10.0);
    QCOMPARE(count("select count(*) from WHH where ITEMNO = ?", {kItem}), 1);

    QCOMPARE(count("select count(*) from WHM where ITEMNO = ?", {kItem}), 1);
    const QSqlRecord layer = row("select * from WHM where KEYNO = ?", {r.lineKeys[0]});
    QVERIFY(!layer.isEmpty());
    QCOMPARE(layer.value("INQTY").toDouble(), 10.0);
    QCOMPARE(layer.value("USEQTY").toDouble(), 0.0);
    QCOMPARE(layer.value("CHAQTY").toDouble(), 10.0);
    QCOMPARE(layer.value("UNITPRICE").toDouble(), 2.5);
    QCOMPARE(layer.value("VENDORID").toString(), kVendor);
    QCOMPARE(layer.value("WHVNO").toString(), kWh1);
    QCOMPARE(layer.value("BOOKDATE").toDate(), QDate::currentDate());

    QCOMPARE(count("select count(*) from WHL where ITEMNO = ?", {kItem}), 1);
    const QSqlRecord ledger = row("select * from WHL where ITEMNO = ?", {kItem});
    QCOMPARE(ledger.value("QTY").toDouble(), 10.0);
    QCOMPARE(ledger.value("PREFIXID").toString(), QStringLiteral("SI"));
    QCOMPARE(ledger.value("VENDORCUSTID").toString(), kVendor);
    QCOMPARE(ledger.value("SOURCENO").toString(), r.lineKeys[0]);
    QCOMPARE(ledger.value("REMARK").toString(), r.vtxno);

    QCOMPARE(value("select USEQTY from STOCKINL where KEYNO = ?", {r.key}).toDouble(), 0.0);

    const Payable p = payable(r.vtxno);
    QCOMPARE(p.rows, 1);
    QVERIFY2(r.vtxno.startsWith("SI"), qPrintable(r.vtxno));
    QVERIFY2(p.vtxno.startsWith("AP"), qPrintable(p.vtxno));
    QCOMPARE(p.amount, 25.0);
    QCOMPARE(p.paid, 0.0);
    QCOMPARE(p.status, QStringLiteral("O"));
    QCOMPARE(p.vendor, kVendor);
    QCOMPARE(count("select count(*) from APH where SOURCENO starting with 'SI'"), 1);
}

void tst_stock_posting::changingAReceivedQuantity_data()
{
    QTest::addColumn<double>("used");
    QTest::addColumn<double>("newQty");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("lowered, nothing used") << 0.0 << 8.0 << QString();
    QTest::newRow("lowered, 3 used") << 3.0 << 8.0 << QString();
    QTest::newRow("lowered to the used quantity") << 3.0 << 3.0 << QString();
    QTest::newRow("lowered below the used quantity") << 3.0 << 2.9999 << "不能小于已用数量";
    QTest::newRow("raised above the order line") << 0.0 << 10.0001 << "来货数量 10.0001 不能大于订单数量 10";
}

// The screen sends back the USEQTY it read (0 here); the used quantity is the layer's all the same.
void tst_stock_posting::changingAReceivedQuantity()
{
    QFETCH(double, used);
    QFETCH(double, newQty);
    QFETCH(QString, refusal);
    const bool refused = !refusal.isEmpty();
    const QString po = addOrderLine(10, 2.5);
    Receipt r;
    QString e = receive({{10, 2.5, po}}, &r);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    const QString layerKey = r.lineKeys[0];
    if (used > 0) {
        e = take(used);
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QCOMPARE(value("select USEQTY from STOCKINL where KEYNO = ?", {r.key}).toDouble(), used);
    }

    const double amount = newQty * 2.5;
    e = inTransaction({"update STOCKINH set LASTSTAFF = 'TEST' where KEYNO = ?",
                       "update STOCKINL set UNITQTY = ?, QTY = ?, USEQTY = 0, AMOUNT = ?, LASTSTAFF = 'TEST' "
                       "where KEYNO = ? and ISEQ = 1"},
                      {{r.key}, {newQty, newQty, amount, r.key}});
    QCOMPARE(!e.isEmpty(), refused);
    if (refused)
        QVERIFY2(e.contains(refusal), qPrintable(e));

    const double expected = refused ? 10.0 : newQty;
    QCOMPARE(value("select QTY from STOCKINL where KEYNO = ?", {r.key}).toDouble(), expected);
    QCOMPARE(value("select USEQTY from STOCKINL where KEYNO = ?", {r.key}).toDouble(), used);
    const QSqlRecord layer = row("select * from WHM where KEYNO = ?", {layerKey});
    QCOMPARE(layer.value("INQTY").toDouble(), expected);
    QCOMPARE(layer.value("USEQTY").toDouble(), used);
    QCOMPARE(layer.value("CHAQTY").toDouble(), expected - used);
    QCOMPARE(value("select QTY from WHL where KEYNO = ?", {layerKey}).toDouble(), expected);
    QCOMPARE(onHand().toDouble(), expected - used);
    QCOMPARE(poReceived(po), expected);
    QCOMPARE(payable(r.vtxno).amount, expected * 2.5);
}

void tst_stock_posting::changingWarehouseOrPrice_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("newValue");
    QTest::addColumn<double>("used");
    QTest::addColumn<bool>("refused");
    QTest::newRow("warehouse, nothing used") << "WHVNO" << QVariant(kWh2) << 0.0 << false;
    QTest::newRow("warehouse, partly used") << "WHVNO" << QVariant(kWh2) << 1.0 << true;
    QTest::newRow("price, nothing used") << "UNITPRICE" << QVariant(3.0) << 0.0 << false;
    QTest::newRow("price, partly used") << "UNITPRICE" << QVariant(3.0) << 1.0 << true;
}

void tst_stock_posting::changingWarehouseOrPrice()
{
    QFETCH(QString, column);
    QFETCH(QVariant, newValue);
    QFETCH(double, used);
    QFETCH(bool, refused);
    const QString po = addOrderLine(10, 2.5);
    Receipt r;
    QString e = receive({{10, 2.5, po}}, &r);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    const QString layerKey = r.lineKeys[0];
    if (used > 0)
        QCOMPARE(run("update WHM set USEQTY = ? where KEYNO = ?", {used, layerKey}), QString());

    e = run("update STOCKINL set " + column + " = ? where KEYNO = ?", {newValue, r.key});
    QCOMPARE(!e.isEmpty(), refused);
    if (refused)
        QVERIFY2(e.contains(QStringLiteral("已用数量")), qPrintable(e));

    const QSqlRecord layer = row("select * from WHM where KEYNO = ?", {layerKey});
    QVERIFY(!layer.isEmpty());
    QCOMPARE(layer.value("USEQTY").toDouble(), used);
    QCOMPARE(poReceived(po), 10.0);
    if (column == "WHVNO") {
        const bool moved = !refused;
        QCOMPARE(layer.value("WHVNO").toString(), moved ? kWh2 : kWh1);
        QCOMPARE(value("select WHVNO from WHL where KEYNO = ?", {layerKey}).toString(), moved ? kWh2 : kWh1);
        QCOMPARE(onHand(kWh1).toDouble(), moved ? 0.0 : 10.0);
        QCOMPARE(onHand(kWh2).toDouble(), moved ? 10.0 : 0.0);
    } else {
        const double price = refused ? 2.5 : 3.0;
        QCOMPARE(layer.value("UNITPRICE").toDouble(), price);
        QCOMPARE(value("select UNITPRICE from WHL where KEYNO = ?", {layerKey}).toDouble(), price);
        QCOMPARE(onHand().toDouble(), 10.0);
    }
}

void tst_stock_posting::deletingALine_data()
{
    QTest::addColumn<double>("used");
    QTest::addColumn<bool>("refused");
    QTest::newRow("nothing used") << 0.0 << false;
    QTest::newRow("0.0002 used") << 0.0002 << true;
}

void tst_stock_posting::deletingALine()
{
    QFETCH(double, used);
    QFETCH(bool, refused);
    const QString po = addOrderLine(10, 2.5);
    Receipt r;
    QString e = receive({{10, 2.5, po}}, &r);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    const QString layerKey = r.lineKeys[0];
    if (used > 0)
        QCOMPARE(run("update WHM set USEQTY = ? where KEYNO = ?", {used, layerKey}), QString());

    e = inTransaction({"update STOCKINH set LASTSTAFF = 'TEST' where KEYNO = ?",
                       "delete from STOCKINL where KEYNO = ? and ISEQ = 1"},
                      {{r.key}, {r.key}});
    QCOMPARE(!e.isEmpty(), refused);
    if (refused) {
        QVERIFY2(e.contains(QStringLiteral("已用数量=0.0002")), qPrintable(e));
        QCOMPARE(count("select count(*) from STOCKINL where KEYNO = ?", {r.key}), 1);
        QCOMPARE(poReceived(po), 10.0);
        QCOMPARE(onHand().toDouble(), 10.0);
        QCOMPARE(count("select count(*) from WHM where KEYNO = ?", {layerKey}), 1);
        QCOMPARE(payable(r.vtxno).amount, 25.0);
        return;
    }
    // The order is open again for 10 and the stock is gone.
    QCOMPARE(value("select QTY - USEQTY from POL where SOURCENO = ?", {po}).toDouble(), 10.0);
    QCOMPARE(onHand().toDouble(), 0.0);
    QCOMPARE(count("select count(*) from WHM where KEYNO = ?", {layerKey}), 0);
    QCOMPARE(count("select count(*) from WHL where KEYNO = ?", {layerKey}), 0);
    QCOMPARE(payable(r.vtxno).amount, 0.0);
}

// Cancelling takes the receipt out of stock and off the order; restoring brings it back, and the
// restored layer keeps its place in the first-in, first-out order before a later receipt's layer.
void tst_stock_posting::cancellingAndRestoring()
{
    const QString po = addOrderLine(10, 2.5);
    Receipt a, b;
    QString e = receive({{10, 2.5, po}}, &a);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    QTest::qWait(20); // b's lines are entered later than a's
    e = receive({{4, 1.0, QString()}}, &b);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    const QString payableKey = payable(a.vtxno).key;
    const QString fifo = "select first 1 KEYNO from WHM where ITEMNO = ? and WHVNO = ? "
                         "and CHAQTY > 0.0000999 order by FIRSTUPDATE, BOOKDATE, KEYNO";

    // The list's status change statement.
    const QString setStatus = "update STOCKINH set status = ? ,lastupdate = current_timestamp "
                              ",laststaff = 'TEST' where keyno = ?";
    e = run(setStatus, {"X", a.key});
    QVERIFY2(e.isEmpty(), qPrintable(e));
    QCOMPARE(poReceived(po), 0.0);
    QCOMPARE(onHand().toDouble(), 4.0);
    QCOMPARE(count("select count(*) from WHM where KEYNO = ?", {a.lineKeys[0]}), 0);
    QCOMPARE(count("select count(*) from WHL where KEYNO = ?", {a.lineKeys[0]}), 0);
    Payable p = payable(a.vtxno);
    QCOMPARE(p.rows, 1);
    QCOMPARE(p.status, QStringLiteral("X"));
    QCOMPARE(value(fifo, {kItem, kWh1}).toString(), b.lineKeys[0]);
    QCOMPARE(payable(b.vtxno).status, QStringLiteral("O"));

    e = run(setStatus, {"O", a.key});
    QVERIFY2(e.isEmpty(), qPrintable(e));
    QCOMPARE(poReceived(po), 10.0);
    QCOMPARE(onHand().toDouble(), 14.0);
    QCOMPARE(value("select INQTY from WHM where KEYNO = ?", {a.lineKeys[0]}).toDouble(), 10.0);
    QCOMPARE(value("select QTY from WHL where KEYNO = ?", {a.lineKeys[0]}).toDouble(), 10.0);
    p = payable(a.vtxno);
    QCOMPARE(p.rows, 1);
    QCOMPARE(p.key, payableKey);
    QCOMPARE(p.status, QStringLiteral("O"));
    QCOMPARE(p.amount, 25.0);
    QCOMPARE(value(fifo, {kItem, kWh1}).toString(), a.lineKeys[0]);
}

void tst_stock_posting::cancellingIsRefused_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // payments come out of the account BANK, which holds 100
    QTest::newRow("payable paid in two payments")
        << "insert into APL (KEYNO, ISEQ, BOOKDATE, FROMACCNO, PAIDAMT, SOURCENO, STATUS) select KEYNO, s.n, "
           "current_date, 'BANK', s.n, 'P' || s.n, 'O' from APH, (select 2 n from rdb$database union all "
           "select 3 from rdb$database) s where SOURCENO = :vtxno"
        << "已付金额=5";
    QTest::newRow("payment line stored")
        << "insert into APL (KEYNO, ISEQ, BOOKDATE, FROMACCNO, PAIDAMT, SOURCENO, STATUS) select KEYNO, 1, "
           "current_date, 'BANK', 5, 'P1', 'O' from APH where SOURCENO = :vtxno"
        << "已付金额=5";
    QTest::newRow("stock partly used") << "update WHM set USEQTY = 1 where KEYNO = :layer"
                                       << "已用数量=1";
}

void tst_stock_posting::cancellingIsRefused()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    const QString po = addOrderLine(10, 2.5);
    Receipt r;
    QString e = receive({{10, 2.5, po}}, &r);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    setup.replace(":vtxno", "'" + r.vtxno + "'").replace(":layer", "'" + r.lineKeys[0] + "'");
    QCOMPARE(run("insert into CASHH (KEYNO, ACCNO, ACCGLR, STATUS) values ('BANK', 'BANK', 'g', 'O')"),
             QString());
    QCOMPARE(run("insert into CASHL (KEYNO, ISEQ, AMOUNT, VUSENAME) values ('BANK', 1, 100, 'u')"),
             QString());
    QCOMPARE(run(setup), QString());

    e = run("update STOCKINH set status = 'X' where keyno = ?", {r.key});
    QVERIFY(!e.isEmpty());
    QVERIFY2(e.contains(message) && e.contains(QStringLiteral("不能作废")), qPrintable(e));
    QCOMPARE(value("select STATUS from STOCKINH where KEYNO = ?", {r.key}).toString(), QStringLiteral("O"));
    QCOMPARE(poReceived(po), 10.0);
    QCOMPARE(onHand().toDouble(), 10.0);
    QCOMPARE(count("select count(*) from WHM where KEYNO = ?", {r.lineKeys[0]}), 1);
    QCOMPARE(payable(r.vtxno).status, QStringLiteral("O"));
}

// The payable takes the receipt's total, vendor and date whenever the header is stored again, and the
// posted stock rows take its vendor and date; a total below what was already paid is refused.
void tst_stock_posting::payableFollowsTheReceipt()
{
    Receipt r;
    QString e = receive({{10, 2.5, QString()}}, &r);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    e = run("update STOCKINH set VENDORID = 'V0002', BOOKDATE = ?, OTAMT = 5, ALLAMT = 30 where KEYNO = ?",
            {QDateTime(yesterday, QTime(0, 0)), r.key});
    QVERIFY2(e.isEmpty(), qPrintable(e));
    Payable p = payable(r.vtxno);
    QCOMPARE(p.rows, 1);
    QCOMPARE(p.amount, 30.0);
    QCOMPARE(p.vendor, QStringLiteral("V0002"));
    QCOMPARE(p.bookdate, yesterday);
    const QSqlRecord layer = row("select * from WHM where KEYNO = ?", {r.lineKeys[0]});
    QCOMPARE(layer.value("VENDORID").toString(), QStringLiteral("V0002"));
    QCOMPARE(layer.value("BOOKDATE").toDate(), yesterday);
    QCOMPARE(value("select VENDORCUSTID from WHL where KEYNO = ?", {r.lineKeys[0]}).toString(),
             QStringLiteral("V0002"));

    QCOMPARE(run("insert into CASHH (KEYNO, ACCNO, ACCGLR, STATUS) values ('BANK', 'BANK', 'g', 'O')"),
             QString());
    QCOMPARE(run("insert into CASHL (KEYNO, ISEQ, AMOUNT, VUSENAME) values ('BANK', 1, 100, 'u')"),
             QString());
    QCOMPARE(run("insert into APL (KEYNO, ISEQ, FROMACCNO, PAIDAMT, STATUS) select KEYNO, 1, 'BANK', 28, 'O' "
                 "from APH where SOURCENO = ?",
                 {r.vtxno}),
             QString());
    e = run("update STOCKINH set OTAMT = 0, ALLAMT = 25 where KEYNO = ?", {r.key});
    QVERIFY2(e.contains(QStringLiteral("不能小于应付帐已付金额 28")), qPrintable(e));
    QCOMPARE(payable(r.vtxno).amount, 30.0);
    QCOMPARE(value("select ALLAMT from STOCKINH where KEYNO = ?", {r.key}).toDouble(), 30.0);
}

void tst_stock_posting::failureLeavesNothing_data()
{
    QTest::addColumn<double>("secondQty");
    QTest::addColumn<bool>("unknownReceipt");
    QTest::addColumn<QString>("message");
    QTest::newRow("line without quantity") << 0.0 << false << "进货数量必须大于 0";
    QTest::newRow("line of a receipt not stored") << 1.0 << true << "表头不存在";
}

// A refused statement inside the save's transaction rolls back the header and lines stored before it,
// and with them every posting they made.
void tst_stock_posting::failureLeavesNothing()
{
    QFETCH(double, secondQty);
    QFETCH(bool, unknownReceipt);
    QFETCH(QString, message);
    const QString po = addOrderLine(10, 2.5);
    Receipt r;
    r.key = newKey();
    r.vtxno = value("select odocno from SP_GETNEWDOCNO('STOCKIN', current_timestamp, 'SI')").toString();

    QVERIFY(m_db.transaction());
    QString e = insertHeader(r, 25);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    e = insertLine(r, {10, 2.5, po});
    QVERIFY2(e.isEmpty(), qPrintable(e));
    QCOMPARE(onHand().toDouble(), 10.0); // posted within the transaction
    e = insertLine(r, {secondQty, 1.0, QString()},
                   unknownReceipt ? QStringLiteral("NOSUCHRECEIPT") : QString());
    QVERIFY2(e.contains(message), qPrintable(e));
    QVERIFY(m_db.rollback());

    QCOMPARE(count("select count(*) from STOCKINH where KEYNO = ?", {r.key}), 0);
    QCOMPARE(count("select count(*) from STOCKINL"), 0);
    QCOMPARE(payable(r.vtxno).rows, 0);
    QVERIFY(!onHand().isValid());
    QCOMPARE(count("select count(*) from WHM"), 0);
    QCOMPARE(count("select count(*) from WHL"), 0);
    QCOMPARE(poReceived(po), 0.0);
}

void tst_stock_posting::deletingAReceipt_data()
{
    QTest::addColumn<bool>("linesFirst");
    QTest::newRow("lines, then the header (the list's delete)") << true;
    QTest::newRow("the header alone") << false;
}

void tst_stock_posting::deletingAReceipt()
{
    QFETCH(bool, linesFirst);
    const QString po = addOrderLine(10, 2.5);
    Receipt r;
    QString e = receive({{6, 2.5, po}, {4, 2.5, po}}, &r);
    QVERIFY2(e.isEmpty(), qPrintable(e));
    QCOMPARE(poReceived(po), 10.0);

    if (linesFirst)
        QCOMPARE(run("delete from stockinl where keyno = ?", {r.key}), QString());
    QCOMPARE(run("delete from stockinh where keyno = ?", {r.key}), QString());

    QCOMPARE(count("select count(*) from STOCKINL where KEYNO = ?", {r.key}), 0);
    QCOMPARE(poReceived(po), 0.0);
    QCOMPARE(onHand().toDouble(), 0.0);
    QCOMPARE(count("select count(*) from WHM"), 0);
    QCOMPARE(count("select count(*) from WHL"), 0);
    QCOMPARE(payable(r.vtxno).rows, 0);
}

// Two receipts imported the same open order line before either was saved: the second one to be stored
// would receive the order twice, so the database refuses it and none of it stays.
void tst_stock_posting::secondReceiptOfAnOpenOrderLine()
{
    const QString po = addOrderLine(10, 2.5);
    Receipt first, second;
    QCOMPARE(receive({{6, 2.5, po}}, &first), QString());
    const QString e = receive({{4, 2.5, po}, {0.0002, 2.5, po}}, &second);
    QVERIFY2(e.contains(QStringLiteral("来货数量 10.0002 不能大于订单数量 10")), qPrintable(e));
    QCOMPARE(count("select count(*) from STOCKINH where KEYNO = ?", {second.key}), 0);
    QCOMPARE(payable(second.vtxno).rows, 0);
    QCOMPARE(poReceived(po), 6.0);
    QCOMPARE(onHand().toDouble(), 6.0);
    QCOMPARE(count("select count(*) from WHM"), 1);

    // Nor can the order line be lowered below what it received.
    const QString lowered = run("update POL set QTY = 5.9999 where SOURCENO = ?", {po});
    QVERIFY2(lowered.contains(QStringLiteral("订单数量 5.9999 不能小于来货数量 6")), qPrintable(lowered));
    QCOMPARE(run("update POL set QTY = 6 where SOURCENO = ?", {po}), QString());
}

QTEST_GUILESS_MAIN(tst_stock_posting)
#include "tst_stock_posting.moc"
