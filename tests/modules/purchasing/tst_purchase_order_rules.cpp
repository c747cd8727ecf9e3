/*
 * Checks the purchase-order rule functions without a database or a screen. It covers
 * po_check_line, both for the order in which it refuses a bad line and for the stock quantity and
 * amount it writes back into a good one, po_check_line_delete together with po_line_has_receipts,
 * and po_check_header. Every call is wrapped in raised_message, so each data row compares the
 * message raised with the expected text, an empty string standing for no refusal. A fixed today
 * and a small unit-factor function are passed in, so the outcome depends neither on the clock nor
 * on unit tables.
 */
#include "dataaccess/routines/app_error.h"
#include "modules/purchasing/purchase_order_rules.h"
#include "support/raised_message.h"

#include <QtTest>

namespace {

// Passed to every check as the current date, so date rules such as "not before today" give the
// same result whichever day the test runs.
const QDate kToday(2026, 5, 15);

// Units: "PCS" is the stock unit, a "BOX" holds 12, "BAD" converts to nothing.
double test_factor(const QString &unit, const QString &stockUnit)
{
    if (unit == stockUnit)
        return 1;
    if (unit == QLatin1String("BOX"))
        return 12;
    // Every other unit, including BAD, yields 0, which po_check_line must refuse as a stock
    // quantity that is not above zero.
    return 0;
}

TPoLineValues good_line()
{
    // A line that passes every rule: due tomorrow, 10 PCS at 5 in a PCS stock unit, so the factor
    // is 1, Qty becomes 10 and Amount 50.
    TPoLineValues line;
    line.ItemNo = QStringLiteral("I0001");
    line.ProdDate = kToday.addDays(1);
    line.UnitQty = 10;
    line.UnitNo = QStringLiteral("PCS");
    line.WhUnitNo = QStringLiteral("PCS");
    line.UnitPrice = 5;
    return line;
}

} // namespace

class tst_purchase_order_rules : public QObject
{
    Q_OBJECT
private slots:
    void checkLine_refusesInOrder_data();
    void checkLine_refusesInOrder();
    void checkLine_computesQuantityAndAmount_data();
    void checkLine_computesQuantityAndAmount();
    void deleteLine_receivedQuantity_data();
    void deleteLine_receivedQuantity();
    void checkHeader_data();
    void checkHeader();
};

void tst_purchase_order_rules::checkLine_refusesInOrder_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    // Each row breaks one rule and also every later one, so the first message wins.
    QTest::newRow("no item") << "item"
                             << "错误:物品信息不能为空 !";
    // Yesterday is refused while today itself is accepted, as the arrives-today row of the
    // quantity test shows.
    QTest::newRow("date yesterday") << "date"
                                    << "错误:预计来货日期不能小于今天 !";
    QTest::newRow("zero quantity") << "qty"
                                   << "错误:订单数量必须大于 0 !";
    // 0.00009 is not zero but is still refused with the same message, so the quantity is not
    // simply compared with 0.
    QTest::newRow("tiny quantity") << "tinyqty"
                                   << "错误:订单数量必须大于 0 !";
    QTest::newRow("no unit") << "unit"
                             << "错误:订单单位或库存单位不能为空 !";
    QTest::newRow("no stock unit") << "stockunit"
                                   << "错误:订单单位或库存单位不能为空 !";
    // The line keeps both units, but BAD converts to 0, so only the converted stock quantity is
    // wrong.
    QTest::newRow("unit converts to zero") << "factor"
                                           << "错误:转换成库存单位的数量(订单数量)必须大于 0 !";
    QTest::newRow("below received")
        << "received"
        << "错误:转换成库存单位的数量(订单数量)不能小于来货数量,可能是单位转换设置不正确 !";
    QTest::newRow("negative price") << "price"
                                    << "错误:单价不能小于 0 !";
}

void tst_purchase_order_rules::checkLine_refusesInOrder()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    TPoLineValues line = good_line();
    // The rules in the order po_check_line is expected to test them; a row applies its own break
    // and then every later one, so only the earliest message can be the answer.
    const QStringList order{"item", "date", "qty", "unit", "factor", "received", "price"};
    // The two variant rows break the same rules as qty and unit, so they start at those steps and
    // differ only inside them.
    QString step = change == QLatin1String("tinyqty")     ? QStringLiteral("qty")
                   : change == QLatin1String("stockunit") ? QStringLiteral("unit")
                                                          : change;
    for (int i = order.indexOf(step); i < order.size(); ++i) {
        const QString &c = order.at(i);
        if (c == QLatin1String("item"))
            line.ItemNo = QStringLiteral("  ");
        else if (c == QLatin1String("date"))
            line.ProdDate = kToday.addDays(-1);
        else if (c == QLatin1String("qty"))
            line.UnitQty = change == QLatin1String("tinyqty") ? 0.00009 : 0;
        else if (c == QLatin1String("unit")) {
            if (change == QLatin1String("stockunit"))
                line.WhUnitNo.clear();
            else
                line.UnitNo.clear();
        } else if (c == QLatin1String("factor")) {
            // Once the unit step has emptied one unit, BAD is not set, so the unit rows keep the
            // empty-unit message instead of gaining a unit that converts to nothing.
            if (!line.UnitNo.isEmpty() && !line.WhUnitNo.isEmpty())
                line.UnitNo = QStringLiteral("BAD");
        } else if (c == QLatin1String("received")) {
            // Twelve times the quantity plus one stays above the converted quantity even for a BOX
            // line; for the received row, UnitQty 10 and factor 1 give Qty 10 against UseQty 121.
            line.UseQty = line.UnitQty * 12 + 1;
        } else if (c == QLatin1String("price"))
            line.UnitPrice = -0.01;
    }
    // The lambda lets raised_message observe whatever po_check_line raises for the prepared line,
    // with kToday and test_factor as its date and unit conversion.
    QCOMPARE(raised_message([&] { po_check_line(line, kToday, test_factor); }), message);
}

void tst_purchase_order_rules::checkLine_computesQuantityAndAmount_data()
{
    QTest::addColumn<double>("unitQty");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("useQty");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("prodDays");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("amount");
    // Qty is UnitQty times the unit factor, and Amount is Qty times UnitPrice, rounded to two
    // places: for boxes, 2 × 12 = 24 pieces and 24 × 0.333 = 7.992, giving 7.99.
    QTest::newRow("plain") << 10.0 << "PCS" << 0.0 << 5.0 << 1 << 10.0 << 50.0;
    QTest::newRow("arrives today") << 3.0 << "PCS" << 0.0 << 2.5 << 0 << 3.0 << 7.5;
    QTest::newRow("boxes to pieces") << 2.0 << "BOX" << 0.0 << 0.333 << 5 << 24.0 << 7.99;
    QTest::newRow("free of charge") << 4.0 << "PCS" << 0.0 << 0.0 << 1 << 4.0 << 0.0;
    QTest::newRow("equal to received") << 7.0 << "PCS" << 7.0 << 1.0 << 1 << 7.0 << 7.0;
    // A received quantity 0.00004 above the order quantity still passes, so the comparison allows
    // a small tolerance.
    QTest::newRow("below received within tolerance") << 7.0 << "PCS" << 7.00004 << 1.0 << 1 << 7.0 << 7.0;
    // 2.345 rounds up to 2.35, away from zero at the half.
    QTest::newRow("price rounds half away") << 1.0 << "PCS" << 0.0 << 2.345 << 1 << 1.0 << 2.35;
}

void tst_purchase_order_rules::checkLine_computesQuantityAndAmount()
{
    QFETCH(double, unitQty);
    QFETCH(QString, unit);
    QFETCH(double, useQty);
    QFETCH(double, price);
    QFETCH(int, prodDays);
    QFETCH(double, qty);
    QFETCH(double, amount);
    TPoLineValues line = good_line();
    line.UnitQty = unitQty;
    line.UnitNo = unit;
    line.UseQty = useQty;
    line.UnitPrice = price;
    line.ProdDate = kToday.addDays(prodDays);
    // No message may be raised; only then are the computed fields worth comparing.
    QCOMPARE(raised_message([&] { po_check_line(line, kToday, test_factor); }), QString());
    // po_check_line writes Qty and Amount back into the line it was given, which is why the line
    // is passed by reference.
    QCOMPARE(line.Qty, qty);
    QCOMPARE(line.Amount, amount);
}

void tst_purchase_order_rules::deleteLine_receivedQuantity_data()
{
    QTest::addColumn<double>("useQty");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing received") << 0.0 << QString();
    QTest::newRow("within tolerance") << 0.00005 << QString();
    // The quantity in the message keeps its four places, and the thousands row shows a group
    // separator in it.
    QTest::newRow("above tolerance") << 0.0002 << "错误:此物品的来货数量=0.0002 (等于0可删除),不能删除 !";
    QTest::newRow("thousands") << 1234.5 << "错误:此物品的来货数量=1,234.5 (等于0可删除),不能删除 !";
}

void tst_purchase_order_rules::deleteLine_receivedQuantity()
{
    QFETCH(double, useQty);
    QFETCH(QString, message);
    QCOMPARE(raised_message([&] { po_check_line_delete(useQty); }), message);
    // A line counts as having receipts exactly when its deletion is refused, so 0.00005 counts as
    // nothing received.
    QCOMPARE(po_line_has_receipts(useQty), !message.isEmpty());
}

void tst_purchase_order_rules::checkHeader_data()
{
    QTest::addColumn<int>("bookDays");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("all");
    QTest::addColumn<QString>("message");
    QTest::newRow("fine") << 0 << "V1" << 0.0 << 57.5 << QString();
    // A booking date 8000 days back is still accepted and one day more is refused; the limit holds
    // for days, not months.
    QTest::newRow("8000 days back") << -8000 << "V1" << 0.0 << 0.0 << QString();
    QTest::newRow("8001 days back") << -8001 << "V1" << 0.0 << 0.0 << "请输入正确的下单日期 !";
    QTest::newRow("no vendor") << 0 << " " << 0.0 << 0.0 << "错误:供应商不能为空 !";
    // The amount paid may exceed the total by a tolerance: 10.00009 against 10 passes, while 10.01
    // is refused.
    QTest::newRow("paid within tolerance") << 0 << "V1" << 10.00009 << 10.0 << QString();
    QTest::newRow("paid above total") << 0 << "V1" << 10.01 << 10.0 << "错误:已付金额不能大于总金额 !";
}

void tst_purchase_order_rules::checkHeader()
{
    QFETCH(int, bookDays);
    QFETCH(QString, vendor);
    QFETCH(double, paid);
    QFETCH(double, all);
    QFETCH(QString, message);
    QCOMPARE(raised_message([&] {
                 // The booking date is given relative to kToday; the text argument is a field
                 // label handed to the check.
                 po_check_header(kToday.addDays(bookDays), kToday, QStringLiteral("下单日期"), vendor, paid,
                                 all);
             }),
             message);
}

// The rules need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_purchase_order_rules)
#include "tst_purchase_order_rules.moc"
