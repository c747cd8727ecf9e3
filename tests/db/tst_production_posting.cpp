/*
 * Tests the database's own posting of production documents. Stock layers come from the fixture's
 * receive, bills are written straight into BOMH/BOML, and the issue and production receipt helpers
 * insert a header and its lines in one transaction through the fixture. Each test then reads
 * on-hand stock, the consumption tables (ISSUEM, PRODM), the used quantities and the stock
 * movement rows (WHM, WHL). init opens the fixture and cleanup closes it around every test
 * function and every data row. Helpers return the new document key, or an empty string with the
 * database message when the posting is refused.
 */
#include <QtTest>

#include "posting_fixture.h"

// Production posts itself in the database: material issues take stock first in, first out into
// ISSUEM; production receipts book the product in as a new layer, use the issued lines and complete
// the plan line; production from stock books the product in and its materials out (PRODM). The kit
// procedures expand one level of a product's bill of materials.
namespace {

// Item numbers, the raw and finished warehouses, and the department that receives issues;
// production receipt lines also name this department as their warehouse.
const QString kMatA = QStringLiteral("MAT-A");
const QString kMatB = QStringLiteral("MAT-B");
const QString kMatC = QStringLiteral("MAT-C");
const QString kProduct = QStringLiteral("PROD-P");
const QString kRaw = QStringLiteral("WH01");
const QString kFinishedWh = QStringLiteral("WH02");
const QString kWorkshop = QStringLiteral("D01");

// One line of an issue or of a receipt's material use. For an issue, source is a WHH key (the
// stock row); for a production receipt it is an ISSUEL SOURCENO (the issue line).
struct Take
{
    QString item;
    double qty = 0;
    QString source; // the stock row or issue line it comes from
};

} // namespace

class tst_production_posting : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(f.open());
        // Stock layers are stamped at m_t0 plus their minute offset, so a smaller offset makes an
        // older layer; the first in, first out checks depend on this order.
        m_t0 = QDateTime(QDate::currentDate().addDays(-5), QTime(8, 0));
    }
    void cleanup() { f.close(); }

    void kitIssueFromTheBill_data();
    void kitIssueFromTheBill();
    void issueLinesAreGuarded();
    void productionReceiptAgainstAPlan();
    void productionReceiptRefusals_data();
    void productionReceiptRefusals();
    void productionFromStock();
    void zeroQuantities_postNothingWrong_data();
    void zeroQuantities_postNothingWrong();
    void oneBillPerProduct();
    void documentNumbersAreUnique_data();
    void documentNumbersAreUnique();

private:
    // Receives qty at price into wh as one layer; an empty key from the fixture fails the check.
    void stock(const QString &item, const QString &wh, double qty, double price, int minutes = 0)
    {
        QVERIFY(!f.receive(item, wh, qty, price, m_t0.addSecs(60 * minutes)).isEmpty());
    }
    void bill(const QString &product, const QList<QPair<QString, double>> &components);
    // A material issue of the given lines to the department; returns its key (empty on refusal,
    // with the message in *error).
    QString issue(const QList<Take> &lines, QString *error = nullptr, double productQty = 5);
    QString productionReceipt(double qty, const QString &planSource, const QList<Take> &materials,
                              QString *error = nullptr);

    PostingFixture f;
    QDateTime m_t0;
};

// Writes one BOMH header and one BOML row per component, with LINENO and SEQNO both counting 1, 2,
// …; REQUIREQTY is the component quantity per one product, e.g. {{A, 2}, {B, 1}} means 2 A and 1 B
// per P.
void tst_production_posting::bill(const QString &product, const QList<QPair<QString, double>> &components)
{
    const QString key = f.newKey();
    QList<QPair<QString, QVariantList>> sql{
        {"insert into BOMH (KEYNO, PRODUCTNO, PRODUCTCNAME, WHUNITNO, VERNO, EFFECTIVEDATE, VPAUSE, STATUS) "
         "values (?, ?, '产品', 'PCS', 1, current_date, 'N', 'O')",
         {key, product}}};
    int seq = 0;
    for (const auto &c : components) {
        ++seq;
        sql.append({"insert into BOML (KEYNO, LINENO, SEQNO, ITEMNO, ITEMCNAME, GUIGE, REQUIREQTY, WHUNITNO, "
                    "STATUS) "
                    "values (?, ?, ?, ?, ?, 'G', ?, 'PCS', 'O')",
                    {key, seq, seq, c.first, "料" + c.first, c.second}});
    }
    // The header and all lines go in one transaction, so a refusal leaves no partial bill.
    const QString e = f.inTransaction(sql);
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

// The ISSUEH header is for productQty of kProduct to kWorkshop and is booked the day before
// current_date, while production receipts use current_date.
QString tst_production_posting::issue(const QList<Take> &lines, QString *error, double productQty)
{
    const QString key = f.newKey();
    QList<QPair<QString, QVariantList>> sql{
        {"insert into ISSUEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, WHVNO, WHCNAME, "
         "WHUNITNO, "
         "ISSUETYPE, STATUS, FIRSTSTAFF) values (?, 'IS', ?, current_date - 1, ?, '产品', ?, ?, '生产一线', "
         "'PCS', "
         "'生产领料', 'O', 'TEST')",
         {key, f.newDocNo("ISSUE", "IS"), kProduct, productQty, kWorkshop}}};
    int seq = 0;
    for (const Take &t : lines) {
        ++seq;
        // The line's warehouse is read from the stock row it draws on; when source finds no WHH
        // row (e.g. it is empty), kRaw is used.
        const QString wh = f.value("select WHVNO from WHH where KEYNO = ?", {t.source}).toString();
        // Each line starts with USEQTY 0 and gets a fresh SOURCENO key; production receipt lines
        // refer to that key through ISSUESOURCENO, and their use raises USEQTY.
        sql.append(
            {"insert into ISSUEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, UNITQTY, UNITNO, WHUNITNO, QTY, USEQTY, "
             "WHVNO, WHHKEYNO, SOURCENO, FIRSTSTAFF) values (?, ?, ?, 'x', ?, 'PCS', 'PCS', ?, 0, ?, ?, ?, "
             "'TEST')",
             {key, seq, t.item, t.qty, t.qty, wh.isEmpty() ? kRaw : wh, t.source, f.newKey()}});
    }
    const QString e = f.inTransaction(sql);
    // With an error pointer the caller gets the message to check; without one a refusal is only
    // logged, and the empty return still shows it.
    if (error)
        *error = e;
    else if (!e.isEmpty())
        qWarning("issue: %s", qPrintable(e));
    return e.isEmpty() ? key : QString();
}

QString tst_production_posting::productionReceipt(double qty, const QString &planSource,
                                                  const QList<Take> &materials, QString *error)
{
    // The ISSUEPRODH header receives qty of kProduct into kFinishedWh at unit price 12, so 80
    // gives AMOUNT 960; PLANNO and PLANSOURCENO both carry planSource, which is empty when the
    // receipt is not against a plan.
    const QString key = f.newKey();
    QList<QPair<QString, QVariantList>> sql{
        {"insert into ISSUEPRODH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, USEQTY, WHVNO, "
         "UNITPRICE, AMOUNT, STATUS, DEPTVNO, PRODTYPE, PLANNO, PLANSOURCENO, FIRSTSTAFF) values (?, 'IP', "
         "?, "
         "current_date, ?, '产品', ?, 0, ?, 12, ?, 'O', ?, '生产入库', ?, ?, 'TEST')",
         {key, f.newDocNo("ISSUEPROD", "IP"), kProduct, qty, kFinishedWh, qty * 12, kWorkshop, planSource,
          planSource}}};
    int seq = 0;
    // Each material line uses t.qty from issue line t.source, with kWorkshop as its warehouse;
    // ISEQ counts 1, 2, ….
    for (const Take &t : materials)
        sql.append({"insert into ISSUEPRODL (KEYNO, ISEQ, ITEMNO, QTY, WHVNO, ISSUESOURCENO, WHUNITNO) "
                    "values (?, ?, ?, ?, ?, ?, 'PCS')",
                    {key, ++seq, t.item, t.qty, kWorkshop, t.source}});
    const QString e = f.inTransaction(sql);
    if (error)
        *error = e;
    else if (!e.isEmpty())
        qWarning("production receipt: %s", qPrintable(e));
    return e.isEmpty() ? key : QString();
}

void tst_production_posting::kitIssueFromTheBill_data()
{
    QTest::addColumn<double>("stockB");
    QTest::addColumn<bool>("shortB");
    // The kit needs 5 B: 10 on hand covers it, 3 leaves it short.
    QTest::newRow("stock covers the kit") << 10.0 << false;
    QTest::newRow("B short") << 3.0 << true;
}

// P = 2 A + 1 B; a kit for 5 P is A 10 and B 5 from the stock rows that hold them.
void tst_production_posting::kitIssueFromTheBill()
{
    QFETCH(double, stockB);
    QFETCH(bool, shortB);
    // A gets two layers, 60 at 1.0 and then 40 at 1.5; B gets one layer of stockB at 2.0.
    stock(kMatA, kRaw, 60, 1.0, 0);
    stock(kMatA, kRaw, 40, 1.5, 1);
    stock(kMatB, kRaw, stockB, 2.0, 2);
    bill(kProduct, {{kMatA, 2}, {kMatB, 1}});

    // SP_ISSUEBOM(P, 5) gives one row per bill line, in bill order, with need = REQUIREQTY × 5: A
    // 2 × 5 = 10, B 1 × 5 = 5.
    const QList<QSqlRecord> kit = f.rows(
        "select ohaveerror, oitemno, ocname, oneedqty, oissueqty, owhvno, osourceno, ounitvno, owhcname "
        "from SP_ISSUEBOM(?, 5)",
        {kProduct});
    QCOMPARE(kit.size(), 2);
    QCOMPARE(kit[0].value("oitemno").toString(), kMatA);
    QCOMPARE(kit[0].value("ohaveerror").toString(), QStringLiteral("N"));
    QCOMPARE(kit[0].value("oissueqty").toDouble(), 10.0);
    QCOMPARE(kit[0].value("owhvno").toString(), kRaw);
    QCOMPARE(kit[0].value("owhcname").toString(), QStringLiteral("原料仓"));
    // The A row must name the WHH key that the lookup for A in kRaw returns.
    QCOMPARE(kit[0].value("osourceno").toString(),
             f.value("select KEYNO from WHH where ITEMNO = ? and WHVNO = ?", {kMatA, kRaw}).toString());
    QCOMPARE(kit[1].value("oitemno").toString(), kMatB);
    QCOMPARE(kit[1].value("oneedqty").toDouble(), 5.0);
    // When short, the row is flagged Y and the issue quantity is capped at what is on hand: 3
    // instead of 5.
    QCOMPARE(kit[1].value("ohaveerror").toString(), shortB ? QStringLiteral("Y") : QStringLiteral("N"));
    QCOMPARE(kit[1].value("oissueqty").toDouble(), shortB ? 3.0 : 5.0);
    // A product with no bill yields no rows, not an error.
    QCOMPARE(f.rows("select * from SP_ISSUEBOM('NO-BILL', 5)").size(), 0);
    // A short kit is not posted; only the covered case goes on to the issue.
    if (shortB)
        return;

    QList<Take> lines;
    for (const QSqlRecord &r : kit)
        lines << Take{r.value("oitemno").toString(), r.value("oissueqty").toDouble(),
                      r.value("osourceno").toString()};
    const QString key = issue(lines);
    QVERIFY(!key.isEmpty());
    // 100 − 10 = 90 of A remain and 10 − 5 = 5 of B.
    QCOMPARE(f.onHand(kMatA, kRaw), 90.0);
    QCOMPARE(f.onHand(kMatB, kRaw), 5.0);
    // ISSUEM holds the first in, first out takes per issue line. A's 10 fits inside the older 60
    // layer, so each line has one take: 2 rows.
    const QList<QSqlRecord> takes =
        f.rows("select ISEQ, QTY, UNITPRICE from ISSUEM where KEYNO = ? order by ISEQ, VSEQ", {key});
    QCOMPARE(takes.size(), 2);
    QCOMPARE(takes[0].value("QTY").toDouble(), 10.0);
    QCOMPARE(takes[0].value("UNITPRICE").toDouble(), 1.0); // the older layer of A
    QCOMPARE(takes[1].value("QTY").toDouble(), 5.0);
    // The outgoing WHL row for A names the receiving department in VENDORCUSTID.
    QCOMPARE(f.value("select VENDORCUSTID from WHL where QTY < 0 and ITEMNO = ?", {kMatA}).toString(),
             kWorkshop);
}

// Beyond stock and quantity 0 are refused; a used issue line cannot be deleted nor its issue
// cancelled; cancelling an unused issue gives the stock back.
void tst_production_posting::issueLinesAreGuarded()
{
    stock(kMatA, kRaw, 20, 1.0);
    const QString row = f.value("select KEYNO from WHH where ITEMNO = ?", {kMatA}).toString();
    QString e;
    // 20.5 against 20 on hand is refused, and the message carries the on-hand figure.
    QVERIFY(issue({{kMatA, 20.5, row}}, &e).isEmpty());
    QVERIFY2(e.contains(QStringLiteral("不能大于库存数量20")), qPrintable(e));
    QVERIFY(issue({{kMatA, 0, row}}, &e).isEmpty());
    QVERIFY2(e.contains(QStringLiteral("领料数量必须大于 0")), qPrintable(e));
    // No ISSUEH row survives either refusal, so a refused line also undoes the header written in
    // the same transaction.
    QCOMPARE(f.count("select count(*) from ISSUEH"), 0);

    const QString key = issue({{kMatA, 8, row}});
    QVERIFY(!key.isEmpty());
    const QString line = f.value("select SOURCENO from ISSUEL where KEYNO = ?", {key}).toString();
    // Cancelling (STATUS X) an unused issue returns its 8 and deletes its ISSUEM takes; reopening
    // (O) takes the 8 again, leaving 12.
    QCOMPARE(f.run("update ISSUEH set STATUS = 'X' where KEYNO = ?", {key}), QString());
    QCOMPARE(f.onHand(kMatA, kRaw), 20.0);
    QCOMPARE(f.count("select count(*) from ISSUEM"), 0);
    QCOMPARE(f.run("update ISSUEH set STATUS = 'O' where KEYNO = ?", {key}), QString());
    QCOMPARE(f.onHand(kMatA, kRaw), 12.0);

    // A receipt using 3 from the line sets its USEQTY to 3; after that the line cannot be deleted
    // and the issue cannot be cancelled, and the message names the used 3.
    QVERIFY(!productionReceipt(1, {}, {{kMatA, 3, line}}).isEmpty());
    QCOMPARE(f.number("select USEQTY from ISSUEL where SOURCENO = ?", {line}), 3.0);
    e = f.run("delete from ISSUEL where SOURCENO = ?", {line});
    QVERIFY2(e.contains(QStringLiteral("已用数量大于0,不能删除")), qPrintable(e));
    e = f.run("update ISSUEH set STATUS = 'X' where KEYNO = ?", {key});
    QVERIFY2(e.contains(QStringLiteral("已用数量=3")), qPrintable(e));
    // Both refusals leave the stock where it was.
    QCOMPARE(f.onHand(kMatA, kRaw), 12.0);
}

// A plan line of 100 received as 80 with the kit taken from the department's issues.
void tst_production_posting::productionReceiptAgainstAPlan()
{
    stock(kMatA, kRaw, 200, 1.0);
    stock(kMatB, kRaw, 100, 2.0, 1);
    bill(kProduct, {{kMatA, 2}, {kMatB, 1}});
    // planLine becomes the plan line's SOURCENO; the receipt refers to it, and its FINISHQTY
    // tracks what has been received.
    const QString planKey = f.newKey();
    const QString planLine = f.newKey();
    QCOMPARE(
        f.inTransaction({{"insert into ISSUEPLANH (KEYNO, PREFIXID, VTXNO, BOOKDATE, STATUS) values "
                          "(?, 'IO', ?, current_date, 'O')",
                          {planKey, f.newDocNo("ISSUEPLAN", "IO")}},
                         {"insert into ISSUEPLANL (KEYNO, ISEQ, ITEMNO, WHUNITNO, QTY, FINISHQTY, SOURCENO) "
                          "values (?, 1, ?, 'PCS', 100, 0, ?)",
                          {planKey, kProduct, planLine}}}),
        QString());
    // two issues to the department: 60 P worth, then 40 P worth
    QList<Take> kit;
    // Kits for 60 then 40 products take A 120 + 80 and B 60 + 40, which is all 200 A and 100 B in
    // stock.
    for (double n : {60.0, 40.0}) {
        kit.clear();
        for (const QSqlRecord &r :
             f.rows("select oitemno, oissueqty, osourceno from SP_ISSUEBOM(?, ?)", {kProduct, n}))
            kit << Take{r.value(0).toString(), r.value(1).toDouble(), r.value(2).toString()};
        QVERIFY(!issue(kit, nullptr, n).isEmpty());
    }
    QCOMPARE(f.onHand(kMatA, kRaw), 0.0);

    // SP_ISSUEPRODBOM(P, 80, D01) spreads the need (A 2 × 80 = 160, B 80) over the department's
    // issue lines in issue order, giving one row per line drawn on.
    const QList<QSqlRecord> mats = f.rows("select ohaveerror, oitemno, oneedqty, oissueqty, owhvno, "
                                          "osourceno, ounitvno from SP_ISSUEPRODBOM(?, 80, ?)",
                                          {kProduct, kWorkshop});
    // A: 160 = 120 from the first issue + 40 from the second; B: 80 = 60 + 20
    QCOMPARE(mats.size(), 4);
    QCOMPARE(mats[0].value("oitemno").toString(), kMatA);
    QCOMPARE(mats[0].value("oissueqty").toDouble(), 120.0);
    QCOMPARE(mats[1].value("oissueqty").toDouble(), 40.0);
    QCOMPARE(mats[1].value("oneedqty").toDouble(), 160.0);
    QCOMPARE(mats[3].value("oitemno").toString(), kMatB);
    QCOMPARE(mats[3].value("oissueqty").toDouble(), 20.0);
    QCOMPARE(mats[0].value("owhvno").toString(), kWorkshop);
    for (const QSqlRecord &r : mats)
        QCOMPARE(r.value("ohaveerror").toString(), QStringLiteral("N"));
    const QList<QSqlRecord> tooMuch =
        f.rows("select ohaveerror, oissueqty from SP_ISSUEPRODBOM(?, 101, ?)", {kProduct, kWorkshop});
    // 101 products need 202 A and 101 B against 200 and 100 issued. Then there is one row per
    // material, flagged Y, holding all that was issued: 200 of A.
    QCOMPARE(tooMuch.size(), 2);
    QCOMPARE(tooMuch[0].value(0).toString(), QStringLiteral("Y"));
    QCOMPARE(tooMuch[0].value(1).toDouble(), 200.0);

    QList<Take> used;
    for (const QSqlRecord &r : mats)
        used << Take{r.value("oitemno").toString(), r.value("oissueqty").toDouble(),
                     r.value("osourceno").toString()};
    // Receiving 80 against the plan completes 80 of the plan line, uses 160 A and 80 B on the
    // issue lines, and books 80 into the finished warehouse. The WHM row for this is keyed by the
    // receipt key, with ORIGIN ISSUEPROD.
    const QString receipt = productionReceipt(80, planLine, used);
    QVERIFY(!receipt.isEmpty());
    QCOMPARE(f.number("select FINISHQTY from ISSUEPLANL where SOURCENO = ?", {planLine}), 80.0);
    QCOMPARE(f.number("select sum(USEQTY) from ISSUEL where ITEMNO = ?", {kMatA}), 160.0);
    QCOMPARE(f.number("select sum(USEQTY) from ISSUEL where ITEMNO = ?", {kMatB}), 80.0);
    QCOMPARE(f.onHand(kProduct, kFinishedWh), 80.0);
    QCOMPARE(f.number("select INQTY from WHM where KEYNO = ?", {receipt}), 80.0);
    QCOMPARE(f.value("select ORIGIN from WHM where KEYNO = ?", {receipt}).toString(),
             QStringLiteral("ISSUEPROD"));

    // 20.5 more than the plan's open 20: refused with the maximum, nothing stays.
    QString e;
    // No materials are given, so the refusal comes from the plan check alone.
    QVERIFY(productionReceipt(20.5, planLine, {}, &e).isEmpty());
    QVERIFY2(e.contains(QStringLiteral("最大数量=20")), qPrintable(e));
    QCOMPARE(f.onHand(kProduct, kFinishedWh), 80.0);

    // The product is sold from: the receipt shows it used and can no longer be cancelled.
    const QString sale = f.newKey();
    // Selling 30 of P from the finished warehouse is what marks 30 of the receipt as used.
    QCOMPARE(f.inTransaction(
                 {{"insert into SALEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, ALLAMT, STATUS) "
                   "values (?, 'SO', ?, current_date, 'C1', 0, 'O')",
                   {sale, f.newDocNo("SALE", "SO")}},
                  {"insert into SALEL (KEYNO, ISEQ, ITEMNO, WHVNO, QTY, UNITPRICE) values (?, 1, ?, ?, "
                   "30, 0)",
                   {sale, kProduct, kFinishedWh}}}),
             QString());
    QCOMPARE(f.number("select USEQTY from ISSUEPRODH where KEYNO = ?", {receipt}), 30.0);
    // With 30 used, the receipt cannot be cancelled, nor can its quantity drop below 30.
    e = f.run("update ISSUEPRODH set STATUS = 'X' where KEYNO = ?", {receipt});
    QVERIFY2(e.contains(QStringLiteral("已用数量=30")), qPrintable(e));
    e = f.run("update ISSUEPRODH set QTY = 29 where KEYNO = ?", {receipt});
    QVERIFY2(e.contains(QStringLiteral("入库数量不能小于已用数量")), qPrintable(e));
    // a save that sends back the used quantity it read earlier does not put it back
    QCOMPARE(f.run("update ISSUEPRODH set USEQTY = 0, REMARK = 'x' where KEYNO = ?", {receipt}), QString());
    QCOMPARE(f.number("select USEQTY from ISSUEPRODH where KEYNO = ?", {receipt}), 30.0);

    // Once the sale is gone, cancelling gives everything back.
    QCOMPARE(f.run("delete from SALEH where KEYNO = ?", {sale}), QString());
    QCOMPARE(f.run("update ISSUEPRODH set STATUS = 'X' where KEYNO = ?", {receipt}), QString());
    QCOMPARE(f.number("select FINISHQTY from ISSUEPLANL where SOURCENO = ?", {planLine}), 0.0);
    QCOMPARE(f.number("select sum(USEQTY) from ISSUEL"), 0.0);
    QCOMPARE(f.onHand(kProduct, kFinishedWh), 0.0);
}

void tst_production_posting::productionReceiptRefusals_data()
{
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("materialQty");
    QTest::addColumn<QString>("message");
    // Each row should be refused with its message: a negative product quantity, a negative
    // material quantity, or 8.5 taken from an issue line that holds 8.
    QTest::newRow("quantity below 0") << -1.0 << 1.0 << "入库数量不能小于 0";
    QTest::newRow("material below 0") << 5.0 << -1.0 << "用料数量不能小于 0";
    QTest::newRow("material beyond the issue line") << 5.0 << 8.5 << "不能大于可领料数量 8";
}

void tst_production_posting::productionReceiptRefusals()
{
    QFETCH(double, qty);
    QFETCH(double, materialQty);
    QFETCH(QString, message);
    // All 8 go out in one issue, so ISSUEL has exactly one row, which the unfiltered lookup below
    // relies on.
    stock(kMatA, kRaw, 8, 1.0);
    QVERIFY(!issue({{kMatA, 8, f.value("select KEYNO from WHH where ITEMNO = ?", {kMatA}).toString()}})
                 .isEmpty());
    const QString line = f.value("select SOURCENO from ISSUEL").toString();
    QString e;
    QVERIFY(productionReceipt(qty, {}, {{kMatA, materialQty, line}}, &e).isEmpty());
    QVERIFY2(e.contains(message), qPrintable(e));
    // After a refusal no header survives, the issue line is unused and no product was booked in.
    QCOMPARE(f.count("select count(*) from ISSUEPRODH"), 0);
    QCOMPARE(f.number("select USEQTY from ISSUEL"), 0.0);
    QCOMPARE(f.onHand(kProduct, kFinishedWh), 0.0);
}

// Three materials out first in, first out, the product in; cancelling gives all of it back.
void tst_production_posting::productionFromStock()
{
    // A has 4 at 1.0 then 10 at 1.5; B has 5 at 2.0; C is held in the finished warehouse, 7 at
    // 3.0.
    stock(kMatA, kRaw, 4, 1.0, 0);
    stock(kMatA, kRaw, 10, 1.5, 1);
    stock(kMatB, kRaw, 5, 2.0, 2);
    stock(kMatC, kFinishedWh, 7, 3.0, 3);
    const QString key = f.newKey();
    // Writes a PRODH header and PRODL lines under the same key on every call. C lines take
    // kFinishedWh and the others kRaw. The key can be reused because a refused call leaves nothing
    // behind.
    const auto store = [&](double productQty, const QList<QPair<QString, double>> &mats) {
        QList<QPair<QString, QVariantList>> sql{
            {"insert into PRODH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, USEQTY, WHVNO, "
             "UNITPRICE, "
             "AMOUNT, STATUS, FIRSTSTAFF) values (?, 'PR', ?, current_date, ?, '产品', ?, 0, ?, 0, 0, 'O', "
             "'TEST')",
             {key, f.newDocNo("PRODIN", "PR"), kProduct, productQty, kFinishedWh}}};
        int seq = 0;
        for (const auto &m : mats)
            sql.append(
                {"insert into PRODL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, QTY, WHVNO) values (?, ?, ?, 'x', ?, ?)",
                 {key, ++seq, m.first, m.second, m.first == kMatC ? kFinishedWh : kRaw}});
        return f.inTransaction(sql);
    };
    QString e = store(-1, {{kMatA, 1}});
    QVERIFY2(e.contains(QStringLiteral("生产数量不能小于 0")), qPrintable(e));
    // B 5.5 against 5 on hand refuses the whole document, A's line included.
    e = store(10, {{kMatA, 6}, {kMatB, 5.5}});
    QVERIFY2(e.contains(QStringLiteral("不能大于库存数量5")), qPrintable(e));
    QCOMPARE(f.count("select count(*) from PRODH"), 0);

    // A's 6 is taken 4 from the older layer at 1.0 and 2 from the newer at 1.5, leaving 8; B drops
    // to 0 and C to 5.
    e = store(10, {{kMatA, 6}, {kMatB, 5}, {kMatC, 2}});
    QVERIFY2(e.isEmpty(), qPrintable(e));
    QCOMPARE(f.onHand(kProduct, kFinishedWh), 10.0);
    QCOMPARE(f.onHand(kMatA, kRaw), 8.0);
    QCOMPARE(f.onHand(kMatB, kRaw), 0.0);
    QCOMPARE(f.onHand(kMatC, kFinishedWh), 5.0);
    const QList<QSqlRecord> takes =
        f.rows("select ISEQ, VSEQ, QTY, UNITPRICE from PRODM where KEYNO = ? order by ISEQ, VSEQ", {key});
    QCOMPARE(takes.size(), 4); // A from two layers, B and C from one each
    QCOMPARE(takes[0].value("QTY").toDouble(), 4.0);
    QCOMPARE(takes[0].value("UNITPRICE").toDouble(), 1.0);
    QCOMPARE(takes[1].value("QTY").toDouble(), 2.0);
    QCOMPARE(takes[1].value("UNITPRICE").toDouble(), 1.5);
    // The product's stock movement is the WHM row keyed by the PRODH key, with ORIGIN PRODIN.
    QCOMPARE(f.value("select ORIGIN from WHM where KEYNO = ?", {key}).toString(), QStringLiteral("PRODIN"));

    // Cancelling reverses everything (product out, A back to 14, PRODM emptied); reopening posts
    // again, and deleting reverses once more.
    QCOMPARE(f.run("update PRODH set STATUS = 'X' where KEYNO = ?", {key}), QString());
    QCOMPARE(f.onHand(kProduct, kFinishedWh), 0.0);
    QCOMPARE(f.onHand(kMatA, kRaw), 14.0);
    QCOMPARE(f.onHand(kMatB, kRaw), 5.0);
    QCOMPARE(f.count("select count(*) from PRODM"), 0);
    QCOMPARE(f.run("update PRODH set STATUS = 'O' where KEYNO = ?", {key}), QString());
    QCOMPARE(f.onHand(kProduct, kFinishedWh), 10.0);
    QCOMPARE(f.onHand(kMatB, kRaw), 0.0);
    QCOMPARE(f.run("delete from PRODH where KEYNO = ?", {key}), QString());
    QCOMPARE(f.onHand(kProduct, kFinishedWh), 0.0);
    QCOMPARE(f.onHand(kMatA, kRaw), 14.0);
}

void tst_production_posting::zeroQuantities_postNothingWrong_data()
{
    // The two columns hold the product quantity and the one material quantity; each is 0 in its
    // own rows.
    QTest::addColumn<bool>("fromStock"); // production from stock, else a production receipt
    QTest::addColumn<double>("productQty");
    QTest::addColumn<double>("materialQty");
    QTest::newRow("receipt of 0") << false << 0.0 << 2.0;
    QTest::newRow("receipt with a material of 0") << false << 5.0 << 0.0;
    QTest::newRow("production of 0") << true << 0.0 << 2.0;
    QTest::newRow("production with a material of 0") << true << 5.0 << 0.0;
}

// A product or material quantity of 0 is stored and moves exactly nothing: the product keeps a layer of 0
// that a later quantity raises, a material of 0 takes nothing from stock or from its issue line, and
// cancelling gives back what was taken.
void tst_production_posting::zeroQuantities_postNothingWrong()
{
    QFETCH(bool, fromStock);
    QFETCH(double, productQty);
    QFETCH(double, materialQty);
    stock(kMatA, kRaw, 8, 1.0);
    const QString stockRow = f.value("select KEYNO from WHH where ITEMNO = ?", {kMatA}).toString();
    QString key, e;
    QString header;
    // Production from stock: one PRODH header and one PRODL line for A from kRaw.
    if (fromStock) {
        header = QStringLiteral("PRODH");
        key = f.newKey();
        e = f.inTransaction(
            {{"insert into PRODH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, USEQTY, WHVNO, "
              "UNITPRICE, "
              "AMOUNT, STATUS, FIRSTSTAFF) values (?, 'PR', ?, current_date, ?, '产品', ?, 0, ?, 0, 0, 'O', "
              "'TEST')",
              {key, f.newDocNo("PRODIN", "PR"), kProduct, productQty, kFinishedWh}},
             {"insert into PRODL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, QTY, WHVNO) values (?, 1, ?, 'x', ?, ?)",
              {key, kMatA, materialQty, kRaw}}});
    } else {
        // Production receipt: all 8 of A are issued first, then the receipt uses materialQty from
        // that single issue line.
        header = QStringLiteral("ISSUEPRODH");
        QVERIFY(!issue({{kMatA, 8, stockRow}}).isEmpty());
        key = productionReceipt(
            productQty, {}, {{kMatA, materialQty, f.value("select SOURCENO from ISSUEL").toString()}}, &e);
    }
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // what the material took: from stock (production from stock) or from its issue line (receipt)
    const auto materialTaken = [&] {
        return fromStock ? 8.0 - f.onHand(kMatA, kRaw) : f.number("select USEQTY from ISSUEL");
    };
    QCOMPARE(f.onHand(kProduct, kFinishedWh), productQty);
    QCOMPARE(materialTaken(), materialQty);
    // Even a product quantity of 0 leaves WHL and WHM figures equal to it, 0 here.
    QCOMPARE(f.number("select sum(QTY) from WHL where ITEMNO = ?", {kProduct}), productQty);
    QCOMPARE(f.number("select INQTY from WHM where KEYNO = ?", {key}), productQty);
    // A PRODM take exists only when the material quantity is above 0.
    if (fromStock)
        QCOMPARE(f.count(QStringLiteral("select count(*) from PRODM where KEYNO = '%1'").arg(key)),
                 materialQty > 0 ? 1 : 0);

    // the quantity changed afterwards moves the stock by the difference, down to 0 again
    for (double qty : {3.0, 0.0}) {
        // The table name is spliced in so one loop serves PRODH and ISSUEPRODH. Setting QTY to 3
        // and then to 0 must move the product's stock to 3 and then back to 0.
        QCOMPARE(f.run(QStringLiteral("update %1 set QTY = ? where KEYNO = ?").arg(header), {qty, key}),
                 QString());
        QCOMPARE(f.onHand(kProduct, kFinishedWh), qty);
        QCOMPARE(f.number("select sum(QTY) from WHL where ITEMNO = ?", {kProduct}), qty);
    }
    // Cancelling removes the WHM row for the key and returns any material taken.
    QCOMPARE(f.run(QStringLiteral("update %1 set STATUS = 'X' where KEYNO = ?").arg(header), {key}),
             QString());
    QCOMPARE(f.onHand(kProduct, kFinishedWh), 0.0);
    QCOMPARE(materialTaken(), 0.0);
    QCOMPARE(f.count(QStringLiteral("select count(*) from WHM where KEYNO = '%1'").arg(key)), 0);
}

void tst_production_posting::oneBillPerProduct()
{
    // A second BOMH for the same product is refused by UX_BOMH_PRODUCTNO; a BOML repeating an item
    // already in the bill is refused by UX_BOML_ITEM.
    bill(kProduct, {{kMatA, 2}});
    QString e =
        f.run("insert into BOMH (KEYNO, PRODUCTNO, STATUS) values (?, ?, 'O')", {f.newKey(), kProduct});
    QVERIFY2(e.contains(QStringLiteral("UX_BOMH_PRODUCTNO")), qPrintable(e));
    const QString key = f.value("select KEYNO from BOMH where PRODUCTNO = ?", {kProduct}).toString();
    e = f.run("insert into BOML (KEYNO, LINENO, SEQNO, ITEMNO, REQUIREQTY) values (?, 9, 9, ?, 1)",
              {key, kMatA});
    QVERIFY2(e.contains(QStringLiteral("UX_BOML_ITEM")), qPrintable(e));
}

void tst_production_posting::documentNumbersAreUnique_data()
{
    QTest::addColumn<QString>("insert");
    // Every row inserts a header with VTXNO N1; some use STATUS X, so the number must stay unique
    // at that status too.
    QTest::newRow("sales order") << "insert into SOH (KEYNO, VTXNO, STATUS) values (?, 'N1', 'O')";
    QTest::newRow("delivery") << "insert into SALEH (KEYNO, VTXNO, STATUS) values (?, 'N1', 'X')";
    QTest::newRow("plan") << "insert into ISSUEPLANH (KEYNO, VTXNO, STATUS) values (?, 'N1', 'O')";
    QTest::newRow("issue") << "insert into ISSUEH (KEYNO, VTXNO, STATUS) values (?, 'N1', 'O')";
    QTest::newRow("production receipt") << "insert into ISSUEPRODH (KEYNO, VTXNO, ITEMNO, QTY, WHVNO, "
                                           "STATUS) values (?, 'N1', 'P', 1, 'W', 'X')";
    QTest::newRow("production from stock")
        << "insert into PRODH (KEYNO, VTXNO, ITEMNO, QTY, WHVNO, STATUS) values (?, 'N1', 'P', 1, 'W', 'X')";
}

void tst_production_posting::documentNumbersAreUnique()
{
    QFETCH(QString, insert);
    // The first insert must succeed; a second one with a new key but the same number must fail on
    // a UX_ index.
    QCOMPARE(f.run(insert, {f.newKey()}), QString());
    const QString e = f.run(insert, {f.newKey()});
    QVERIFY2(e.contains(QStringLiteral("UX_")), qPrintable(e));
}

// Runs without a GUI application; no widgets are involved.
QTEST_GUILESS_MAIN(tst_production_posting)
#include "tst_production_posting.moc"
