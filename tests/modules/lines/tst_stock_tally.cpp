#include "dataaccess/data_module_fixture.h"
#include "support/raised_message.h"

#include "modules/lines/stock_tally.h"

#include <QSqlQuery>
#include <QtTest>

// The stock taken by the lines added since a document opened, its tests against the stock on hand and the
// queries that ask the database for it.
class tst_stock_tally : public QObject
{
    Q_OBJECT
private slots:
    void sumsPerItemAndWarehouse();
    void stockCheck_data();
    void stockCheck();
    void everyKeyInOrder();
    void onHandQueriesQuoteTheirTexts();
    void onHandQueriesHoldABoundedNumberOfKeys();
    void onHandOfALongTallyFromTheDatabase();
};

namespace {

// On-hand quantities by "item/warehouse", with the questions asked in their order.
struct Stock
{
    QHash<QString, double> qty;
    QStringList asked;
    TOnHand fn()
    {
        return [this](const QString &item, const QString &wh) {
            asked << item + QLatin1Char('/') + wh;
            return qty.value(item + QLatin1Char('/') + wh);
        };
    }
};

} // namespace

void tst_stock_tally::sumsPerItemAndWarehouse()
{
    TStockTally t;
    const QString a = TStockTally::Key(QStringLiteral("I1"), QStringLiteral("WH01"));
    const QString b = TStockTally::Key(QStringLiteral("I1"), QStringLiteral("WH02"));
    QCOMPARE(a, QStringLiteral("I1;&WH01"));
    t.Add(a, 6);
    t.Add(b, 0.12345);
    t.Add(a, 1.5);
    QCOMPARE(t.Keys, (QStringList{a, b}));
    QCOMPARE(t.Qtys, (QStringList{QStringLiteral("7.5"), QStringLiteral("0.1235")}));
    QCOMPARE(t.Sum(a), 7.5);
    QCOMPARE(t.Sum(QStringLiteral("I9;&WH01")), 0.0);

    t.Remove(a, 1.5);
    QCOMPARE(t.Qtys.first(), QStringLiteral("6"));
    t.Remove(QStringLiteral("I9;&WH01"), 3); // not listed: nothing
    QCOMPARE(t.Keys.size(), 2);
    // a sum left within the tolerance removes its key
    t.Remove(a, 5.99995);
    QCOMPARE(t.Keys, QStringList{b});
    QCOMPARE(t.Qtys.size(), 1);
    t.Clear();
    QVERIFY(t.Keys.isEmpty() && t.Qtys.isEmpty());
}

void tst_stock_tally::stockCheck_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("message");
    const QString badKey = QStringLiteral("检查库存数量出错,物品编号或仓库编号不能为空!");
    QTest::newRow("within") << QStringLiteral("I1;&WH01") << 1000.5 << QString();
    QTest::newRow("within the tolerance") << QStringLiteral("I1;&WH01") << 1000.50009 << QString();
    QTest::newRow("above, the stock named with separators")
        << QStringLiteral("I1;&WH01") << 1000.6
        << QStringLiteral("错误:物品编号[ I1 ]出货数量不能大于库存数量1,000.5");
    QTest::newRow("nothing in stock") << QStringLiteral("I3;&WH01") << 0.0002
                                      << QStringLiteral("错误:物品编号[ I3 ]出货数量不能大于库存数量0");
    QTest::newRow("empty key") << QString() << 1.0 << badKey;
    QTest::newRow("no separator") << QStringLiteral("I1WH01") << 1.0 << badKey;
    // the warehouse is read after the first separator only
    QTest::newRow("separator in the warehouse") << QStringLiteral("I2;&W;&2") << 3.0 << QString();
}

void tst_stock_tally::stockCheck()
{
    QFETCH(QString, key);
    QFETCH(double, quantity);
    QFETCH(QString, message);
    Stock stock;
    stock.qty = {{QStringLiteral("I1/WH01"), 1000.5}, {QStringLiteral("I2/W;&2"), 3}};
    QCOMPARE(raised_message([&] { check_stock(key, quantity, QStringLiteral("出货数量"), stock.fn()); }),
             message);
}

void tst_stock_tally::everyKeyInOrder()
{
    Stock stock;
    TStockTally tally;
    QCOMPARE(raised_message([&] { check_tally_stock(tally, QStringLiteral("领料数量"), stock.fn()); }),
             QString());
    QVERIFY(stock.asked.isEmpty()); // nothing added: nothing asked
    stock.qty = {
        {QStringLiteral("X1/WH01"), 5}, {QStringLiteral("X2/WH01"), 1}, {QStringLiteral("X3/WH01"), 1}};
    tally.Add(TStockTally::Key(QStringLiteral("X1"), QStringLiteral("WH01")), 5);
    tally.Add(TStockTally::Key(QStringLiteral("X2"), QStringLiteral("WH01")), 2);
    tally.Add(TStockTally::Key(QStringLiteral("X3"), QStringLiteral("WH01")), 3);
    QCOMPARE(raised_message([&] { check_tally_stock(tally, QStringLiteral("领料数量"), stock.fn()); }),
             QStringLiteral("错误:物品编号[ X2 ]领料数量不能大于库存数量1"));
    // the first failure ends the test: X3 is not asked
    QCOMPARE(stock.asked, (QStringList{QStringLiteral("X1/WH01"), QStringLiteral("X2/WH01")}));
}

void tst_stock_tally::onHandQueriesQuoteTheirTexts()
{
    QCOMPARE(on_hand_sql(QStringLiteral("I'1"), QStringLiteral("W")),
             QStringLiteral("select qty from SP_GETWHQTY('I''1','W')"));
    TStockTally tally;
    QVERIFY(on_hand_all_sql(tally).isEmpty());
    tally.Add(TStockTally::Key(QStringLiteral("I'1"), QStringLiteral("W")), 1);
    tally.Add(TStockTally::Key(QStringLiteral("I2"), QStringLiteral("W'2")), 1);
    QCOMPARE(
        on_hand_all_sql(tally),
        QStringList{QStringLiteral("select cast(0 as integer) i, qty from SP_GETWHQTY('I''1','W') union all "
                                   "select cast(1 as integer) i, qty from SP_GETWHQTY('I2','W''2')")});
    // A key without its separator is left to the per-key test, which refuses it.
    tally.Keys << QStringLiteral("broken");
    QVERIFY(on_hand_all_sql(tally).isEmpty());
}

// A document of many items is asked in several queries, every key in exactly one of them.
void tst_stock_tally::onHandQueriesHoldABoundedNumberOfKeys()
{
    TStockTally tally;
    const int keys = 2 * kOnHandKeysPerQuery + 50;
    for (int i = 0; i < keys; ++i)
        tally.Add(TStockTally::Key(QStringLiteral("I%1").arg(i), QStringLiteral("W")), 1);
    const QStringList statements = on_hand_all_sql(tally);
    QCOMPARE(statements.size(), 3);
    int asked = 0;
    for (int q = 0; q < statements.size(); ++q) {
        const int calls = int(statements.at(q).count(QStringLiteral("SP_GETWHQTY(")));
        QVERIFY(calls <= kOnHandKeysPerQuery);
        QVERIFY2(statements.at(q).startsWith(QStringLiteral("select cast(%1 as integer) i,").arg(asked)),
                 qPrintable(statements.at(q).left(60)));
        asked += calls;
    }
    QCOMPARE(asked, keys);
    QVERIFY(statements.last().endsWith(QStringLiteral("SP_GETWHQTY('I%1','W')").arg(keys - 1)));
}

// More item/warehouse pairs than the database takes procedure calls in one statement: every on-hand figure
// comes back from the batched answers.
void tst_stock_tally::onHandOfALongTallyFromTheDatabase()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase owner = fx.db.connection();
    const QList<QPair<int, double>> held = {{0, 5}, {137, 7.5}, {299, 9}};
    for (const auto &[i, qty] : held)
        TESTDB_EXEC(
            owner,
            QStringLiteral("insert into whh (KEYNO, ITEMNO, WHVNO, QTY) values ('TL%1', 'TL%1', 'WH01', %2)")
                .arg(i, 3, 10, QLatin1Char('0'))
                .arg(qty));
    TStockTally tally;
    for (int i = 0; i < 300; ++i)
        tally.Add(
            TStockTally::Key(QStringLiteral("TL%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("WH01")),
            1);

    TOnHand onHand;
    QCOMPARE(raised_message([&] { onHand = tally_on_hand(tally); }), QString());
    // the figures were read with the batches: stock moved since is not asked again
    TESTDB_EXEC(owner, QStringLiteral("delete from whh where itemno starting with 'TL'"));
    for (const auto &[i, qty] : held)
        QCOMPARE(onHand(QStringLiteral("TL%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("WH01")), qty);
    QCOMPARE(onHand(QStringLiteral("TL001"), QStringLiteral("WH01")), 0.0);
    QCOMPARE(raised_message([&] { check_tally_stock(tally, QStringLiteral("领料数量"), onHand); }),
             QStringLiteral("错误:物品编号[ TL001 ]领料数量不能大于库存数量0"));
}

QTEST_GUILESS_MAIN(tst_stock_tally)
#include "tst_stock_tally.moc"
