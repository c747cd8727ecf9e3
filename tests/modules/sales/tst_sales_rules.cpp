/*
 * Tests TSaleStockTally, which sums quantities per item-and-warehouse key, and the sales rules
 * that check such a tally against stock on hand and build statements from clerk texts. The stock
 * check runs on a stub lookup that records what it is asked. Refusals are read as AppError
 * messages through refusal, and an empty message means the input passed.
 */
#include "dataaccess/routines/app_error.h"
#include "modules/sales/sales_rules.h"

#include <QtTest>

// The stock tally of a delivery and its tests against the stock on hand, and the statements that carry
// the clerk's texts to the server.
class tst_sales_rules : public QObject
{
    Q_OBJECT
private slots:
    void tally_sumsPerItemAndWarehouse();
    void stockCheck_data();
    void stockCheck();
    void statementsQuoteTheirTexts();
};

namespace {

// Returns the message of an AppError thrown by work, or an empty string when none is thrown.
QString refusal(const std::function<void()> &work)
{
    try {
        work();
    } catch (const AppError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

void tst_sales_rules::tally_sumsPerItemAndWarehouse()
{
    TSaleStockTally t;
    // Key joins item and warehouse with ';&', the separator whose absence the stock check refuses.
    const QString a = TSaleStockTally::Key(QStringLiteral("I1"), QStringLiteral("WH01"));
    const QString b = TSaleStockTally::Key(QStringLiteral("I1"), QStringLiteral("WH02"));
    QCOMPARE(a, QStringLiteral("I1;&WH01"));
    t.Add(a, 6);
    t.Add(b, 0.12345);
    t.Add(a, 1.5);
    // Keys keep the order of first addition, and adding to a listed key sums into it, so a's 6 +
    // 1.5 gives 7.5.
    QCOMPARE(t.Keys, (QStringList{a, b}));
    // Qtys holds each sum as text with at most four decimals, so 0.12345 is kept as 0.1235.
    QCOMPARE(t.Qtys, (QStringList{QStringLiteral("7.5"), QStringLiteral("0.1235")}));
    QCOMPARE(t.Sum(a), 7.5);
    // A key that is not listed sums to 0 instead of failing.
    QCOMPARE(t.Sum(QStringLiteral("I9;&WH01")), 0.0);

    t.Remove(a, 1.5);
    QCOMPARE(t.Qtys.first(), QStringLiteral("6"));
    t.Remove(QStringLiteral("I9;&WH01"), 3); // not listed: nothing
    // a sum left within the tolerance removes its key
    t.Remove(a, 5.99995);
    QCOMPARE(t.Keys, QStringList{b});
}

void tst_sales_rules::stockCheck_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("message");
    const QString shortI1 = QStringLiteral("错误:物品编号[ I1 ]出货数量不能大于库存数量1,000.5");
    const QString badKey = QStringLiteral("检查库存数量出错,物品编号或仓库编号不能为空!");
    QTest::newRow("within") << QStringLiteral("I1;&WH01") << 1000.5 << QString();
    QTest::newRow("within the tolerance") << QStringLiteral("I1;&WH01") << 1000.50009 << QString();
    QTest::newRow("above") << QStringLiteral("I1;&WH01") << 1000.6 << shortI1;
    QTest::newRow("empty key") << QString() << 1.0 << badKey;
    QTest::newRow("no separator") << QStringLiteral("I1WH01") << 1.0 << badKey;
    // ALL: every entry in order, the first failing one named
    QTest::newRow("all") << QStringLiteral("ALL") << 0.0 << QStringLiteral("错误:物品编号[ I2 ]出货数量不能大于库存数量3");
}

void tst_sales_rules::stockCheck()
{
    QFETCH(QString, key);
    QFETCH(double, quantity);
    QFETCH(QString, message);
    // I1 has enough for its tally of 2, I2 has 3 against 4, and I3 has 0 against 1.
    const QHash<QString, double> stock = {{QStringLiteral("I1/WH01"), 1000.5}, {QStringLiteral("I2/WH02"), 3},
                                          {QStringLiteral("I3/WH01"), 0}};
    QStringList asked;
    const TOnHand onHand = [&](const QString &item, const QString &wh) {
        asked << item + QLatin1Char('/') + wh;
        return stock.value(item + QLatin1Char('/') + wh);
    };
    TSaleStockTally tally;
    tally.Add(QStringLiteral("I1;&WH01"), 2);
    tally.Add(QStringLiteral("I2;&WH02"), 4);
    tally.Add(QStringLiteral("I3;&WH01"), 1);
    QCOMPARE(refusal([&] { sale_check_stock(key, quantity, tally, onHand); }), message);
    // ALL stops at I2, its first shortage, so I3 is never asked for.
    if (key == QLatin1String("ALL"))
        QCOMPARE(asked, (QStringList{QStringLiteral("I1/WH01"), QStringLiteral("I2/WH02")}));
}

void tst_sales_rules::statementsQuoteTheirTexts()
{
    const QString evil = QStringLiteral("C1' or '1'='1");
    QVERIFY(sale_open_so_lines_sql(evil).endsWith(QStringLiteral("sp_selso('C1'' or ''1''=''1')")));
    // Each text placed in a statement has its single quotes doubled.
    QVERIFY(sale_on_hand_sql(QStringLiteral("I'1"), QStringLiteral("W")).endsWith(
        QStringLiteral("SP_GETWHQTY('I''1','W')")));
    TSaleStockTally tally;
    tally.Add(TSaleStockTally::Key(QStringLiteral("I'1"), QStringLiteral("W")), 1);
    tally.Add(TSaleStockTally::Key(QStringLiteral("I2"), QStringLiteral("W'2")), 1);
    // One union-all branch per tally key, numbered from 0 in Keys order through i, so each
    // returned qty can be matched to its key.
    QCOMPARE(sale_on_hand_all_sql(tally),
             QStringLiteral("select cast(0 as integer) i, qty from SP_GETWHQTY('I''1','W') union all "
                            "select cast(1 as integer) i, qty from SP_GETWHQTY('I2','W''2')"));
    // A key without its separator is left to the per-key test, which refuses it.
    tally.Keys << QStringLiteral("broken");
    QVERIFY(sale_on_hand_all_sql(tally).isEmpty());
    // Both document-number checks quote the typed number.
    QVERIFY(sale_number_exists_sql(QStringLiteral("K"), QStringLiteral("SO'1")).endsWith(
        QStringLiteral("VTXNO='SO''1'")));
    QVERIFY(so_number_exists_sql(QStringLiteral("K"), QStringLiteral("SD'1")).endsWith(
        QStringLiteral("VTXNO='SD''1'")));
    QVERIFY(sale_stored_line_sql(QStringLiteral("S'1")).endsWith(QStringLiteral("SOURCENO='S''1'")));
    QVERIFY(sale_deduction_sql(QStringLiteral("K'1"), 3).endsWith(QStringLiteral("keyno='K''1' and iseq=3")));
}

QTEST_GUILESS_MAIN(tst_sales_rules)
#include "tst_sales_rules.moc"
