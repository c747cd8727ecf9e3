/*
 * Drives the sales delivery rules through data-driven rows, giving them stub lookups in place of
 * the server: a stock hash, a month-lock test and a known-item test. The stubs record what they
 * are asked, so a test can check the order and count of lookups as well as the verdict. Refusals
 * arrive as AppError, which refusal turns into its message. An empty expected message means the
 * rule let the input through.
 */
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/routines/app_error.h"
#include "modules/sales/open_so_lines_rules.h"
#include "modules/sales/sales_order_delivery_rules.h"
#include "support/statement_columns.h"

#include <QtTest>

// The delivery's tests of its stock tally against the stock on hand, of its month, the statements that
// carry the clerk's texts to the server, and the order picker naming in its grid and sort only columns its
// statement returns on a real database copy.
class tst_sales_order_delivery_rules : public QObject
{
    Q_OBJECT
private slots:
    void stockCheck_data();
    void stockCheck();
    void statementsQuoteTheirTexts();
    void pickerTick_data();
    void pickerTick();
    void checkHeader_storedAndNewMonth_data();
    void checkHeader_storedAndNewMonth();
    void proposedQty_data();
    void proposedQty();
    void typedCodeWithoutStock_data();
    void typedCodeWithoutStock();
    void definitions_nameColumnsOfTheirStatement_data();
    void definitions_nameColumnsOfTheirStatement();
};

namespace {

// Runs work and returns the message of any AppError it throws, or an empty string when it returns
// normally; any other exception is not caught here and fails the test.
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

void tst_sales_order_delivery_rules::stockCheck_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("message");
    // The shortage message names the stock on hand, printed with a thousands separator, so I1's
    // 1000.5 reads 1,000.5.
    const QString shortI1 = QStringLiteral("错误:物品编号[ I1 ]出货数量不能大于库存数量1,000.5");
    const QString badKey = QStringLiteral("检查库存数量出错,物品编号或仓库编号不能为空!");
    QTest::newRow("within") << QStringLiteral("I1;&WH01") << 1000.5 << QString();
    // 1000.50009 is over the stock by 0.00009 and still passes, so the check allows a small
    // tolerance, while the 1000.6 of the next row is beyond it.
    QTest::newRow("within the tolerance") << QStringLiteral("I1;&WH01") << 1000.50009 << QString();
    QTest::newRow("above") << QStringLiteral("I1;&WH01") << 1000.6 << shortI1;
    // A key is refused when it is empty or lacks the ';&' between item and warehouse.
    QTest::newRow("empty key") << QString() << 1.0 << badKey;
    QTest::newRow("no separator") << QStringLiteral("I1WH01") << 1.0 << badKey;
    // ALL: every entry in order, the first failing one named
    QTest::newRow("all") << QStringLiteral("ALL") << 0.0
                         << QStringLiteral("错误:物品编号[ I2 ]出货数量不能大于库存数量3");
}

void tst_sales_order_delivery_rules::stockCheck()
{
    QFETCH(QString, key);
    QFETCH(double, quantity);
    QFETCH(QString, message);
    // Stock on hand keyed item/warehouse; a pair missing from the hash reads as 0 through
    // QHash::value.
    const QHash<QString, double> stock = {
        {QStringLiteral("I1/WH01"), 1000.5}, {QStringLiteral("I2/WH02"), 3}, {QStringLiteral("I3/WH01"), 0}};
    QStringList asked;
    // Stands in for the server's stock lookup and records each item/warehouse pair asked for, so
    // the ALL row can check where the scan stops.
    const TOnHand onHand = [&](const QString &item, const QString &wh) {
        asked << item + QLatin1Char('/') + wh;
        return stock.value(item + QLatin1Char('/') + wh);
    };
    // Against the stock above, I1 needs 2 of 1000.5 and passes, I2 needs 4 of 3 and fails, and I3
    // needs 1 of 0 and would fail too.
    TStockTally tally;
    tally.Add(QStringLiteral("I1;&WH01"), 2);
    tally.Add(QStringLiteral("I2;&WH02"), 4);
    tally.Add(QStringLiteral("I3;&WH01"), 1);
    QCOMPARE(refusal([&] { sale_check_stock(key, quantity, tally, onHand); }), message);
    // Only I1 and I2 are asked because ALL stops at its first shortage, I2, so I3 is never looked
    // up though it is short as well.
    if (key == QLatin1String("ALL"))
        QCOMPARE(asked, (QStringList{QStringLiteral("I1/WH01"), QStringLiteral("I2/WH02")}));
}

void tst_sales_order_delivery_rules::statementsQuoteTheirTexts()
{
    // A customer text holding single quotes, each of which must come out doubled so the literal in
    // the statement is not closed early.
    const QString evil = QStringLiteral("C1' or '1'='1");
    QVERIFY(sale_open_so_lines_sql(evil).endsWith(QStringLiteral("sp_selso('C1'' or ''1''=''1')")));
    QVERIFY(sale_stored_line_sql(QStringLiteral("S'1")).endsWith(QStringLiteral("SOURCENO='S''1'")));
    QVERIFY(sale_deduction_sql(QStringLiteral("K'1"), 3).endsWith(QStringLiteral("keyno='K''1' and iseq=3")));
}

// The order picker ticks a row only with something to send within what can be delivered; a row with
// nothing to send is refused naming its stock on hand, the column that may be off the screen.
void tst_sales_order_delivery_rules::pickerTick_data()
{
    // send is the quantity typed for this delivery, enable what the order line can still deliver,
    // and onHand the stock that the refusal shows.
    QTest::addColumn<double>("send");
    QTest::addColumn<double>("enable");
    QTest::addColumn<double>("onHand");
    QTest::addColumn<QString>("message");
    QTest::newRow("no stock") << 0.0 << 0.0 << 0.0 << "错误:本次送货数量必须大于 0 !(库存数量 = 0)";
    QTest::newRow("nothing typed, stock on hand")
        << 0.0 << 8.0 << 1234.5 << "错误:本次送货数量必须大于 0 !(库存数量 = 1,234.5)";
    // 0.00009 counts as nothing to send, and an on-hand of 10.0 prints as 10 without decimals.
    QTest::newRow("within the tolerance of 0")
        << 0.00009 << 8.0 << 10.0 << "错误:本次送货数量必须大于 0 !(库存数量 = 10)";
    QTest::newRow("beyond what can be delivered")
        << 9.0 << 8.0 << 10.0 << "错误:本次送货数量不能大于可送数量 !";
    // Sending exactly what can be delivered is accepted; only more is refused.
    QTest::newRow("within") << 8.0 << 8.0 << 10.0 << "";
}

void tst_sales_order_delivery_rules::pickerTick()
{
    QFETCH(double, send);
    QFETCH(double, enable);
    QFETCH(double, onHand);
    QFETCH(QString, message);
    QCOMPARE(refusal([&] { selso_check_tick(send, enable, onHand); }), message);
}

// A stored delivery is judged by its stored month as well as its new one: moving its date out of a
// locked month changes it as much as any other change. Business months end on the 20th.
void tst_sales_order_delivery_rules::checkHeader_storedAndNewMonth_data()
{
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<QDate>("bookDate");
    QTest::addColumn<bool>("refused");
    // A stored date on the 10th of the locked month is locked while the 10th of the next month is
    // not, so this row is refused on its stored date alone.
    QTest::newRow("re-dated out of the locked month") << QDate(2026, 3, 10) << QDate(2026, 4, 10) << true;
    // The 21st of the month before the locked one already belongs to the locked business month.
    QTest::newRow("re-dated into the locked month") << QDate(2026, 4, 10) << QDate(2026, 2, 21) << true;
    QTest::newRow("changed within the locked month") << QDate(2026, 3, 1) << QDate(2026, 3, 1) << true;
    // The 21st of the locked month starts the next business month, so neither date is locked.
    QTest::newRow("moved within open months") << QDate(2026, 3, 21) << QDate(2026, 5, 10) << false;
    // An invalid stored date marks a new delivery, judged by its book date only.
    QTest::newRow("a new delivery") << QDate() << QDate(2026, 4, 10) << false;
}

void tst_sales_order_delivery_rules::checkHeader_storedAndNewMonth()
{
    QFETCH(QDate, stored);
    QFETCH(QDate, bookDate);
    QFETCH(bool, refused);
    // Stub month lock that is true only where business_month_text gives the one locked month's
    // text; the other arguments stay fixed across rows.
    const auto marchLocked = [](const QDate &d) { return business_month_text(d) == QLatin1String("202603"); };
    const QString message = refusal(
        [&] { sale_check_header(bookDate, stored, QDate(2026, 5, 15), "C1", marchLocked, 0, 100.0); });
    // Whichever date hits the lock, the message names the same locked month, so one message built
    // from a date inside it serves every refused row.
    QCOMPARE(message, refused ? month_locked_message(QDate(2026, 3, 10)) : QString());
}

void tst_sales_order_delivery_rules::proposedQty_data()
{
    QTest::addColumn<double>("onHand");
    QTest::addColumn<double>("taken"); // by the lines confirmed in this window
    QTest::addColumn<double>("proposed");
    // The proposal is the stock on hand less what the window's lines already take, so 100 − 40
    // gives 60 in the next row.
    QTest::newRow("nothing taken: the whole row") << 100.0 << 0.0 << 100.0;
    QTest::newRow("a line holds 40") << 100.0 << 40.0 << 60.0;
    QTest::newRow("decimals") << 10.5 << 0.1234 << 10.3766;
    QTest::newRow("all taken") << 100.0 << 100.0 << 0.0;
    // 100 − 99.99995 leaves 0.00005, within the tolerance, so nothing is proposed.
    QTest::newRow("a rest within the tolerance is none") << 100.0 << 99.99995 << 0.0;
    // A negative rest such as 10 − 12 is held at 0.
    QTest::newRow("more taken than on hand: none, never below") << 10.0 << 12.0 << 0.0;
}

void tst_sales_order_delivery_rules::proposedQty()
{
    QFETCH(double, onHand);
    QFETCH(double, taken);
    QFETCH(double, proposed);
    // QCOMPARE compares doubles fuzzily, so 10.3766 matches 10.5 − 0.1234 despite binary rounding.
    QCOMPARE(sale_proposed_qty(onHand, taken), proposed);
}

void tst_sales_order_delivery_rules::typedCodeWithoutStock_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Surrounding spaces are trimmed before the code is looked up and shown in the message.
    QTest::newRow("an item without stock") << " I1 " << QStringLiteral("错误:物品编号 [ I1 ] 没有库存 !");
    // An unknown code gets no message here, leaving the refusal to the item lookup itself.
    QTest::newRow("no such item: the lookup's own refusal") << "ZZ9" << QString();
    // A blank entry gets no message either.
    QTest::newRow("nothing typed") << "  " << QString();
}

void tst_sales_order_delivery_rules::typedCodeWithoutStock()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QStringList asked;
    // Stub item lookup that knows only I1 and records each code it is asked about.
    const auto known = [&](const QString &code) {
        asked << code;
        return code == QLatin1String("I1");
    };
    QCOMPARE(sale_item_without_stock_message(typed, known), message);
    // The lookup runs at most once per typed text.
    QVERIFY(asked.size() <= 1);
    // The item statement doubles single quotes and leaves out items whose status is 'X'.
    QCOMPARE(sale_item_sql(QStringLiteral("O'1")),
             QStringLiteral(" select itemno from QXITEM where status<>'X' and itemno='O''1'"));
}

void tst_sales_order_delivery_rules::definitions_nameColumnsOfTheirStatement_data()
{
    QTest::addColumn<TNamedColumns>("named");
    QTest::addColumn<QString>("sql");
    // Builds the picker's named columns from its sort, grid titles and grid fields and pairs them
    // with the statement built for customer C1.
    QTest::newRow("order picker") << picker_named_columns(
        sale_open_so_lines_sort(), sale_open_so_lines_grid_titles(), sale_open_so_lines_grid_fields())
                                  << sale_open_so_lines_sql(QStringLiteral("C1"));
}

void tst_sales_order_delivery_rules::definitions_nameColumnsOfTheirStatement()
{
    QFETCH(TNamedColumns, named);
    QFETCH(QString, sql);
    // An empty fault means each named column is one the statement returns; otherwise the fault
    // text becomes the failure message.
    const QString fault = statement_named_columns_fault(named, sql);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(tst_sales_order_delivery_rules)
#include "tst_sales_order_delivery_rules.moc"
