/*
 * Checks the stock screens' stored procedures and the program catalogue against stock posted by
 * the documents' own triggers: goods receipts through the fixture's receive call, and sales
 * deliveries written by the deliver helper. Each test gets its data from init, which opens the
 * fixture and adds warehouse SQ1 and items SQA and SQB with no minimum or maximum, and cleanup
 * closes the fixture afterwards. Deliveries take stock from the oldest layer first, and every
 * expected quantity and value below is traced through that order. Queries match on patterns or on
 * item numbers starting 'SQ', so other rows in the database do not change the counts.
 */
#include <QtTest>

#include "posting_fixture.h"

// The stock screens' procedures on stock that the documents' own triggers posted: receipts (layers in)
// and deliveries (first in, first out) inserted as the screens store them.
namespace {

// SQ1 gets a name row in init, while SQ2 is only used as a warehouse code on receipts and
// deliveries.
const QString kQueryWh1 = QStringLiteral("SQ1");
const QString kQueryWh2 = QStringLiteral("SQ2");
// Used as the customer on every delivery; the tests read its name back from CUSTOMER, so this
// customer must already exist in the database.
const QString kQueryCustomer = QStringLiteral("C000001");

} // namespace

// Each private slot is one test case, run between init and cleanup; whquery_patternsAndFlag runs
// once per row of its _data table.
class tst_stock_query : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { f.close(); }

    void whquery_sumsAndValueOfWhatIsLeft();
    void whquery_patternsAndFlag_data();
    void whquery_patternsAndFlag();
    void whquery_walksOnlyTheMatchingItemsThroughIndexes();
    void vendorCustomer_namesEachPartyOnce();
    void whwarning_belowMinimumAndAboveMaximum();
    void whdetail_movementsOfTheRangeInBothLanguages();
    void inwhmonth_receiptsAndSalesPerBusinessMonthAndVendor();
    void programs_inTheCatalogueAndTheirMenus();

private:
    void item(const QString &no, const QString &name, double minQty, double maxQty);
    QString deliver(const QString &item, const QString &wh, double qty, double price, const QDate &date);

    // Opened in init and closed in cleanup; every helper and test goes through it for SQL, keys
    // and document numbers.
    PostingFixture f;
};

// Every item gets unit PCS and weight 1.5, which the stock query later reports. Only the minimum
// and maximum vary, and those feed the stock warning.
void tst_stock_query::item(const QString &no, const QString &name, double minQty, double maxQty)
{
    // The test requires an empty result string from run for the insert to count as done.
    QCOMPARE(f.run("insert into QXITEM (ITEMNO, CNAME, ENAME, GUIGE, UNITVNO, UNITCNAME, WEIGHT, MINWHQTY, "
                   "MAXWHQTY, "
                   "STATUS) values (?, ?, 'e', 'g', 'PCS', '个', 1.5, ?, ?, 'O')",
                   {no, name, minQty, maxQty}),
             QString());
}

// Writes a sales header and one sales line in a single transaction, so the triggers post the
// delivery against the oldest stock layers. It returns the transaction's result string, which
// callers require to be empty.
QString tst_stock_query::deliver(const QString &itemNo, const QString &wh, double qty, double price,
                                 const QDate &date)
{
    const QString key = f.newKey();
    // Rounds to cents through an integer, e.g. 15 × 9 = 135 → 13500 → 135.00, and the same amount
    // goes to the header total and the line.
    const double amount = qRound64(qty * price * 100) / 100.0;
    // Quantity is written both as unit quantity and as base quantity in the same unit PCS, and
    // SOURCENO gets a fresh key of its own.
    return f.inTransaction({{"insert into SALEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, "
                             "DTLSUMAMT, OTAMT, ALLAMT, PAIDAMT, "
                             "STATUS, FIRSTSTAFF) values (?, 'SO', ?, ?, ?, 'c', ?, 0, ?, 0, 'O', 'TEST')",
                             {key, f.newDocNo("SALE", "SO"), date, kQueryCustomer, amount, amount}},
                            {"insert into SALEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHVNO, WHUNITNO, UNITQTY, "
                             "UNITNO, QTY, USEQTY, UNITPRICE, "
                             "HUIKOUAMT, AMOUNT, SOURCENO, STATUS) values (?, 1, ?, 'x', ?, 'PCS', ?, 'PCS', "
                             "?, 0, ?, 0, ?, ?, 'O')",
                             {key, itemNo, wh, qty, qty, price, amount, f.newKey()}}});
}

void tst_stock_query::init()
{
    // The fixture must be open before any insert below.
    QVERIFY(f.open());
    // Gives SQ1 the warehouse name that the query and detail tests compare against.
    QCOMPARE(
        f.run("insert into QXTYPEL (KEYNO, VNO, CNAME, STATUS) values ('60000000000306', ?, '一号仓', 'O')",
              {kQueryWh1}),
        QString());
    item(QStringLiteral("SQA"), QStringLiteral("查询甲"), 0, 0);
    item(QStringLiteral("SQB"), QStringLiteral("查询乙"), 0, 0);
}

// 10 @ 5 and 10 @ 6 in, 15 out: 5 are left of the newer layer, worth 30; the average price is 6.
void tst_stock_query::whquery_sumsAndValueOfWhatIsLeft()
{
    const QDateTime t0(QDate::currentDate().addDays(-5), QTime(9, 0));
    QVERIFY(!f.receive("SQA", kQueryWh1, 10, 5, t0, "V00000001").isEmpty());
    QVERIFY(!f.receive("SQA", kQueryWh1, 10, 6, t0.addSecs(60), "V00000002").isEmpty());
    // A second warehouse with one layer of 4 @ 2.5, which the delivery below does not touch.
    QVERIFY(!f.receive("SQA", kQueryWh2, 4, 2.5, t0, "V00000001").isEmpty());
    QCOMPARE(deliver("SQA", kQueryWh1, 15, 9, QDate::currentDate()), QString());

    // With flag 'Y' and open name and warehouse patterns, one row per warehouse holding SQA;
    // ordering by whvno puts SQ1 first.
    const QList<QSqlRecord> rows =
        f.rows("select itemno, whvno, whcname, qty, allamt, avgprice, cname, unitcname, weight from "
               "SP_WHQUERY('%SQA%', '%%', '%%', 'Y') order by whvno");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("whvno").toString(), kQueryWh1);
    QCOMPARE(rows[0].value("whcname").toString(), QStringLiteral("一号仓"));
    QCOMPARE(rows[0].value("qty").toDouble(), 5.0);
    QCOMPARE(rows[0].value("allamt").toDouble(), 30.0);
    QCOMPARE(rows[0].value("avgprice").toDouble(), 6.0);
    QCOMPARE(rows[0].value("cname").toString(), QStringLiteral("查询甲"));
    QCOMPARE(rows[0].value("weight").toDouble(), 1.5);
    // SQ2 untouched: 4 × 2.5 = 10, and 10 / 4 gives the average price 2.5.
    QCOMPARE(rows[1].value("allamt").toDouble(), 10.0);
    QCOMPARE(rows[1].value("avgprice").toDouble(), 2.5);

    // everything delivered: nothing left, value and average price 0
    QCOMPARE(deliver("SQA", kQueryWh2, 4, 9, QDate::currentDate()), QString());
    // The warehouse pattern is bound as a parameter here rather than written into the SQL text.
    const QList<QSqlRecord> empty = f.rows(
        "select qty, allamt, avgprice from SP_WHQUERY('%SQA%', '%%', ?, 'Y')", {QStringLiteral("%SQ2%")});
    // Flag 'Y' still returns the warehouse row whose stock went to zero, and it reports the
    // average price as 0 instead of dividing by zero.
    QCOMPARE(empty.size(), 1);
    QCOMPARE(empty[0].value("qty").toDouble(), 0.0);
    QCOMPARE(empty[0].value("allamt").toDouble(), 0.0);
    QCOMPARE(empty[0].value("avgprice").toDouble(), 0.0);
}

// Each row gives item pattern, name pattern, warehouse pattern and zero-row flag, plus the
// expected item/warehouse pairs against the stock set up in whquery_patternsAndFlag.
void tst_stock_query::whquery_patternsAndFlag_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("wh");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("expected"); // item/warehouse
    QTest::newRow("all, zero rows too") << "%%"
                                        << "%%"
                                        << "%SQ%"
                                        << "Y" << QStringList{"SQA/SQ1", "SQB/SQ1"};
    // SQB sits at zero after its delivery, so flag 'N' leaves it out.
    QTest::newRow("only above zero") << "%%"
                                     << "%%"
                                     << "%SQ%"
                                     << "N" << QStringList{"SQA/SQ1"};
    QTest::newRow("by name part") << "%%"
                                  << "%乙%"
                                  << "%%"
                                  << "Y" << QStringList{"SQB/SQ1"};
    QTest::newRow("by code part") << "%QA%"
                                  << "%%"
                                  << "%%"
                                  << "Y" << QStringList{"SQA/SQ1"};
    QTest::newRow("no such warehouse") << "%%"
                                       << "%%"
                                       << "%NOWH%"
                                       << "Y" << QStringList{};
}

void tst_stock_query::whquery_patternsAndFlag()
{
    QFETCH(QString, item);
    QFETCH(QString, name);
    QFETCH(QString, wh);
    QFETCH(QString, flag);
    QFETCH(QStringList, expected);
    // SQA keeps 3 in SQ1, and SQB receives 2 and delivers 2, leaving one item above zero and one
    // at zero.
    const QDateTime t0(QDate::currentDate().addDays(-2), QTime(8, 0));
    QVERIFY(!f.receive("SQA", kQueryWh1, 3, 1, t0).isEmpty());
    QVERIFY(!f.receive("SQB", kQueryWh1, 2, 1, t0).isEmpty());
    QCOMPARE(deliver("SQB", kQueryWh1, 2, 1, QDate::currentDate()), QString());
    QStringList got;
    // Restricting to items starting 'SQ' keeps stock from other data out of the comparison.
    for (const QSqlRecord &r :
         f.rows("select itemno, whvno from SP_WHQUERY(?, ?, ?, ?) where itemno starting 'SQ' "
                "order by itemno, whvno",
                {item, name, wh, flag}))
        got << r.value(0).toString() + QLatin1Char('/') + r.value(1).toString();
    QCOMPARE(got, expected);
}

// A query for one item reads that item's on-hand and layer rows, not the whole stock: the reads of the
// stock tables stay the same whatever else is in stock.
void tst_stock_query::whquery_walksOnlyTheMatchingItemsThroughIndexes()
{
    const QDateTime t0(QDate::currentDate().addDays(-2), QTime(8, 0));
    QVERIFY(!f.receive("SQA", kQueryWh1, 3, 1, t0).isEmpty());
    // Forty extra SQB layers, one second apart, so that a full scan would show up clearly in the
    // counters.
    for (int i = 0; i < 40; ++i)
        QVERIFY(!f.receive("SQB", kQueryWh1, 1, 1, t0.addSecs(i)).isEmpty());
    // Reads Firebird's monitoring tables for one table; stat group 1 is the attachment-level
    // figures, so the numbers grow with this connection's reads.
    auto indexedReads = [this](const QString &table) {
        return f.number(
            "select coalesce(sum(r.MON$RECORD_IDX_READS), 0) from MON$TABLE_STATS t join MON$RECORD_STATS r "
            "on r.MON$STAT_ID = t.MON$RECORD_STAT_ID where t.MON$TABLE_NAME = ? and t.MON$STAT_GROUP = 1",
            {table});
    };
    auto seqReads = [this](const QString &table) {
        return f.number(
            "select coalesce(sum(r.MON$RECORD_SEQ_READS), 0) from MON$TABLE_STATS t join MON$RECORD_STATS r "
            "on r.MON$STAT_ID = t.MON$RECORD_STAT_ID where t.MON$TABLE_NAME = ? and t.MON$STAT_GROUP = 1",
            {table});
    };
    // Baselines are taken before the query so that only the query's own reads are compared.
    const double whmSeq = seqReads("WHM"), whlSeq = seqReads("WHL"), whmIdx = indexedReads("WHM");
    QCOMPARE(f.rows("select itemno from SP_WHQUERY('%SQA%', '%%', '%%', 'Y')").size(), 1);
    QCOMPARE(seqReads("WHM"), whmSeq); // the layers only through their index
    QCOMPARE(seqReads("WHL"), whlSeq); // the ledger not at all
    // SQA has a single layer, so a handful of index reads must do whatever else is in stock.
    QVERIFY(indexedReads("WHM") - whmIdx < 10);
    // the counters do move: every item reads every layer, a plain count reads the table through
    const double allIdx = indexedReads("WHM");
    QCOMPARE(f.rows("select itemno from SP_WHQUERY('%%', '%%', '%%', 'Y') where itemno starting 'SQ'").size(),
             2);
    // All items walk all layers: 1 SQA layer plus 40 SQB layers gives at least 41 index reads.
    QVERIFY(indexedReads("WHM") - allIdx >= 41);
    // A plain count reads the table sequentially, which must raise the sequential counter above
    // the baseline.
    QVERIFY(f.count("select count(*) from WHM") >= 41);
    QVERIFY(seqReads("WHM") > whmSeq);
}

void tst_stock_query::vendorCustomer_namesEachPartyOnce()
{
    // The same id is used as both a vendor and a customer.
    QCOMPARE(f.run("insert into VENDOR (VENDORID, CNAME, STATUS) values ('DUP1', '两用厂商', 'O')"),
             QString());
    QCOMPARE(f.run("insert into CUSTOMER (CUSTID, CNAME, STATUS) values ('DUP1', '两用客户', 'O')"),
             QString());
    // The shared id yields one row, not one per table.
    QCOMPARE(f.count("select count(*) from SP_VENDORCUSTOMER('ALL') where ovendorcustid = 'DUP1'"), 1);
    QCOMPARE(f.value("select ocname from SP_VENDORCUSTOMER('ALL') where ovendorcustid = ?", {kQueryCustomer})
                 .toString(),
             f.value("select cname from CUSTOMER where custid = ?", {kQueryCustomer}).toString());
    // Vendors plus customers minus one holds only when DUP1 is the single id found in both tables.
    QCOMPARE(f.count("select count(*) from SP_VENDORCUSTOMER('ALL')"),
             f.count("select count(*) from VENDOR") + f.count("select count(*) from CUSTOMER") - 1);
}

// Expected results: SQLOW totals 9 across both warehouses, below its minimum 10, so the shortfall
// is 1 with flag A. SQHIGH holds 8 over its maximum 5, so the excess is 3 with flag B. SQOK's 20
// lies within 2..50.
void tst_stock_query::whwarning_belowMinimumAndAboveMaximum()
{
    item(QStringLiteral("SQLOW"), QStringLiteral("少"), 10, 100);
    item(QStringLiteral("SQHIGH"), QStringLiteral("多"), 1, 5);
    item(QStringLiteral("SQOK"), QStringLiteral("够"), 2, 50);
    // SQNONE is set to status X before the query and must not be listed.
    item(QStringLiteral("SQNONE"), QStringLiteral("无"), 3, 0);
    // Its stored quantity equals its minimum 4 and it is not listed, so only strictly less counts
    // as below. A maximum of 0 raises no above-maximum warning.
    item(QStringLiteral("SQEDGE"), QStringLiteral("刚好"), 4, 0);
    const QDateTime t0(QDate::currentDate().addDays(-1), QTime(8, 0));
    QVERIFY(!f.receive("SQLOW", kQueryWh1, 4, 1, t0).isEmpty());
    QVERIFY(!f.receive("SQLOW", kQueryWh2, 5, 1, t0).isEmpty()); // 9 in two warehouses: still below 10
    QVERIFY(!f.receive("SQHIGH", kQueryWh1, 8, 1, t0).isEmpty());
    QVERIFY(!f.receive("SQOK", kQueryWh1, 20, 1, t0).isEmpty());
    QVERIFY(!f.receive("SQEDGE", kQueryWh1, 3.99995, 1, t0).isEmpty()); // stored as 4.0000 (4 decimals)
    QCOMPARE(f.run("update QXITEM set STATUS = 'X' where ITEMNO = 'SQNONE'"), QString());
    // Added after all receipts with no stock at all: it shows up with quantity 0 and a shortfall
    // of 3, its whole minimum.
    item(QStringLiteral("SQNEVER"), QStringLiteral("未进"), 3, 0);

    QStringList got;
    // Columns 0, 1, 4 and 5 (item, quantity, difference and flag) make up the compared text,
    // sorted so that A rows come before B rows.
    for (const QSqlRecord &r :
         f.rows("select itemno, qty, minqty, maxqty, chaqty, sortflag, remark from SP_WHWARNING "
                "where itemno starting 'SQ' order by sortflag, itemno"))
        got << QStringLiteral("%1 %2 %3 %4")
                   .arg(r.value(0).toString(), r.value(1).toString(), r.value(4).toString(),
                        r.value(5).toString());
    QCOMPARE(got, (QStringList{"SQLOW 9 1 A", "SQNEVER 0 3 A", "SQHIGH 8 3 B"}));
    QCOMPARE(f.value("select first 1 itemno from SP_WHWARNING where itemno starting 'SQ'").isNull(), false);
}

void tst_stock_query::whdetail_movementsOfTheRangeInBothLanguages()
{
    const QDate today = QDate::currentDate();
    // This receipt lies 40 days back, before the range queried below.
    QVERIFY(!f.receive("SQA", kQueryWh1, 10, 5, QDateTime(today.addDays(-40), QTime(8, 0)), "V00000001")
                 .isEmpty());
    QVERIFY(!f.receive("SQA", kQueryWh1, 7, 5, QDateTime(today.addDays(-3), QTime(15, 30)), "V00000001")
                 .isEmpty());
    // Delivers 12 against layers 10 and 7: the oldest layer gives all 10 and the newer one gives
    // 2.
    QCOMPARE(deliver("SQA", kQueryWh1, 12, 9, today), QString());
    const QString vendorName = f.value("select cname from VENDOR where vendorid = 'V00000001'").toString();
    const QString custName =
        f.value("select cname from CUSTOMER where custid = ?", {kQueryCustomer}).toString();

    // The last procedure parameter picks the language of the remark text, C or E; ordering by date
    // then quantity puts the receipt first and the delivery parts after it, -10 before -2.
    const QString sql = QStringLiteral("select oitemno, oprefixid, ovendorcustid, ovendorcustcname, oqty, "
                                       "ounitprice, oremark, owhvno, owhcname, "
                                       "ounitvno, oitemcname from SP_WHDETAIL('ALL', ?, ?, ?) where oitemno "
                                       "= 'SQA' order by obookdate, oqty");
    // The range runs from midnight three days back to midnight today; the receipt at 15:30 and
    // today's delivery both fall inside it.
    const QList<QSqlRecord> rows =
        f.rows(sql, {QDateTime(today.addDays(-3), QTime()), QDateTime(today, QTime()), "C"});
    // the receipt of 40 days ago is outside; the delivery took 10 of the old layer and 2 of the new one
    QCOMPARE(rows.size(), 3);
    // The receipt row names the vendor and carries the positive quantity 7.
    QCOMPARE(rows[0].value("oprefixid").toString(), QStringLiteral("SI"));
    QCOMPARE(rows[0].value("oqty").toDouble(), 7.0);
    QCOMPARE(rows[0].value("ovendorcustcname").toString(), vendorName);
    QVERIFY2(rows[0].value("oremark").toString().startsWith(QStringLiteral("采购入库 SI")),
             qPrintable(rows[0].value("oremark").toString()));
    QCOMPARE(rows[0].value("owhcname").toString(), QStringLiteral("一号仓"));
    QCOMPARE(rows[0].value("oitemcname").toString(), QStringLiteral("查询甲"));
    double out = 0;
    // Each part of the delivery becomes its own row with a negative quantity and the customer's
    // name.
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(rows[i].value("oprefixid").toString(), QStringLiteral("SO"));
        QCOMPARE(rows[i].value("ovendorcustcname").toString(), custName);
        out += rows[i].value("oqty").toDouble();
    }
    QCOMPARE(out, -12.0);
    const QList<QSqlRecord> english =
        f.rows(sql, {QDateTime(today.addDays(-3), QTime()), QDateTime(today, QTime()), "E"});
    // With E, the same rows carry English remarks: row 0 is the receipt and row 1 a delivery part.
    QVERIFY(english.value(0).value("oremark").toString().startsWith(QStringLiteral("Goods Receipt SI")));
    QVERIFY(english.value(1).value("oremark").toString().startsWith(QStringLiteral("Sales Delivery SO")));
    // a range that ends the day before the receipt sees nothing of it
    QCOMPARE(f.rows(sql, {QDateTime(today.addDays(-10), QTime()), QDateTime(today.addDays(-4), QTime()), "C"})
                 .size(),
             0);
}

void tst_stock_query::inwhmonth_receiptsAndSalesPerBusinessMonthAndVendor()
{
    // 20 December belongs to December, 21 December to January of the next year
    const QDate dec20(2025, 12, 20), dec21(2025, 12, 21), jan20(2026, 1, 20);
    // A business month runs from the 21st to the 20th and is labelled by the month it ends in.
    // This receipt, on the 20th, falls in the month before the queried range.
    QVERIFY(!f.receive("SQA", kQueryWh1, 10, 5, QDateTime(dec20, QTime(10, 0)), "V00000001").isEmpty());
    // The first day of the queried business month: V00000002 receives 10 × 6 = 60.
    QVERIFY(!f.receive("SQA", kQueryWh1, 10, 6, QDateTime(dec21, QTime(10, 0)), "V00000002").isEmpty());
    // The last day of the range: another 4 × 10 = 40 from V00000002, for 100 received in total.
    QVERIFY(!f.receive("SQB", kQueryWh1, 4, 10, QDateTime(jan20, QTime(18, 0)), "V00000002").isEmpty());
    // 15 sold at 9 on 20 January: 10 from V00000001's layer, 5 from V00000002's
    QCOMPARE(deliver("SQA", kQueryWh1, 15, 9, jan20), QString());

    // Sales are split by the vendor of the layer they came from, valued at the sale price: 10 × 9
    // = 90 for V00000001 and 5 × 9 = 45 for V00000002. V00000001 received nothing in this month.
    QStringList got;
    for (const QSqlRecord &r :
         f.rows("select odates, ovendorid, oin_amt, oout_amt from sp_inwhmonth('12/21/2025', "
                "'01/20/2026', '%%', '%%') order by odates, ovendorid"))
        got << QStringLiteral("%1 %2 %3 %4")
                   .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                        r.value(3).toString());
    QCOMPARE(got, (QStringList{"2026.01 V00000001 0 90", "2026.01 V00000002 100 45"}));
    // The previous business month holds only V00000001's receipt on the 20th.
    QCOMPARE(f.rows("select * from sp_inwhmonth('11/21/2025', '12/20/2025', '%V00000001%', '%%')").size(), 1);
    QCOMPARE(f.rows("select * from sp_inwhmonth('12/21/2025', '01/20/2026', '%V00000002%', '%%')").size(), 1);
    // A customer pattern that matches nobody gives no rows.
    QCOMPARE(f.rows("select * from sp_inwhmonth('12/21/2025', '01/20/2026', '%%', '%nobody%')").size(), 0);
}

// Every database offers the stock programs in the warehouse and help menus, with the rights the screens
// read (2 detail, 3 print, 12 amounts of the stock query) and the detail report run in the report centre.
void tst_stock_query::programs_inTheCatalogueAndTheirMenus()
{
    // Each entry gives a program id, the menu it must sit under and its report flag.
    const struct
    {
        const char *program, *parentMenu, *isReport;
    } programs[] = {{"WHQUERY", "200", "N"},
                    {"WHWARNING", "200", "N"},
                    {"WHDETAIL", "200", "Y"},
                    {"INWHMONTH", "200", "N"},
                    {"FASTRPTDGN", "900", "N"}};
    for (const auto &p : programs) {
        // Looks up the program's parent menu in the menu table and its report flag in the program
        // catalogue.
        QCOMPARE(
            f.value("select PARENTMENUID from RV_MENUOPTION where PROGRAMID = ?", {p.program}).toString(),
            QLatin1String(p.parentMenu));
        QCOMPARE(f.value("select ISREPORT from RV_PGM where PROGRAMID = ?", {p.program}).toString(),
                 QLatin1String(p.isReport));
    }
    // These labels are the stock query's detail, print and amount rights named in the comment
    // above.
    QCOMPARE(f.value("select FUNCTION2 || ',' || FUNCTION3 || ',' || FUNCTION12 from RV_PGM where PROGRAMID "
                     "= 'WHQUERY'")
                 .toString(),
             QStringLiteral("Detail,Print,Price"));
    // Exactly two rows under menu ids 200 and 900 carry no program.
    QCOMPARE(f.count("select count(*) from RV_MENUOPTION where MENUID in (200, 900) and PROGRAMID is null"),
             2);
}

QTEST_GUILESS_MAIN(tst_stock_query)
#include "tst_stock_query.moc"
