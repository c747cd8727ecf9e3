// The goods receipt's rules without a screen: a line's and a header's checks, a used line's refusals, and
// the receipt's report and the order picker it imports from naming in their grids and sorts only columns
// their statements return on a real database copy.

#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/month_lock.h"
#include "modules/purchasing/goods_receipt_rules.h"
#include "modules/purchasing/open_po_lines_rules.h"
#include "modules/purchasing/receipt_report_rules.h"
#include "support/raised_message.h"
#include "support/statement_columns.h"

#include <QtTest>

namespace {

// A fixed "today" handed to every check, so the date rules give the same answers on any day the
// tests run; day() counts from it.
const QDate kReceiptToday(2026, 5, 15);

// Units: "PCS" is the stock unit, a "BOX" holds 12, "BAD" converts to nothing.
double receipt_test_factor(const QString &unit, const QString &stockUnit)
{
    // The same unit is checked first, so a stock unit of BOX would still give a factor of 1; with
    // PCS as the stock unit, 2.5 BOX converts to 30.
    if (unit == stockUnit)
        return 1;
    if (unit == QLatin1String("BOX"))
        return 12;
    // Any other unit gets 0, which the "factor" row uses to make the converted quantity zero.
    return 0;
}

// Builds a moment that many days from kReceiptToday at the given hour, e.g. day(0, 21) is the
// test's today at 21:00 and day(3650) is 3650 days on at midnight.
QDateTime day(int offset, int hour = 0)
{
    return QDateTime(kReceiptToday.addDays(offset), QTime(hour, 0));
}

// A line that passes stockin_check_line: made today, expiring 3650 days on, 10 PCS at 5 in WH01,
// not imported and nothing used; each checkLine row changes only the fields its key names.
TStockinLineValues good_receipt_line()
{
    TStockinLineValues line;
    line.ItemNo = QStringLiteral("I0001");
    line.WhVno = QStringLiteral("WH01");
    line.ProdDate = day(0);
    line.EndDate = day(3650);
    line.UnitQty = 10;
    line.UnitNo = QStringLiteral("PCS");
    line.WhUnitNo = QStringLiteral("PCS");
    line.UnitPrice = 5;
    return line;
}

// The refusal for a locked month; the two constants below append the month and its days, e.g.
// business month 202605 runs from 2026/04/21 to 2026/05/20 and so holds kReceiptToday.
const QString kLocked = QStringLiteral("该日期的月份数据已被锁定,不能进行新增和修改操作,\n\r"
                                       "如确需改动请先到 系统->会计期间 解锁该月份! ");
// The refusal names the business month to unlock, with its days.
const QString kLockedMay = kLocked + QStringLiteral("\n锁定的月份: 202605 (2026/04/21 - 2026/05/20)");
// March's refusal, expected by the stored-date rows, whose callback locks only 202603.
const QString kLockedMarch = kLocked + QStringLiteral("\n锁定的月份: 202603 (2026/02/21 - 2026/03/20)");

} // namespace

// Each slot ending in _data fills a table whose columns the slot of the same name reads with
// QFETCH, once per row.
class tst_goods_receipt_rules : public QObject
{
    Q_OBJECT
private slots:
    void checkLine_data();
    void checkLine();
    void checkLine_computesQuantityAndAmount_data();
    void checkLine_computesQuantityAndAmount();
    void deleteLine_anyUsedQuantityRefuses_data();
    void deleteLine_anyUsedQuantityRefuses();
    void checkHeader_data();
    void checkHeader();
    void checkHeader_storedDate_data();
    void checkHeader_storedDate();
    void definitions_nameColumnsOfTheirStatement_data();
    void definitions_nameColumnsOfTheirStatement();
};

// An empty message means stockin_check_line must raise nothing for that row.
void tst_goods_receipt_rules::checkLine_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    // Each row breaks one rule (and, where it can, every later one too, so the first message must win).
    QTest::newRow("no item") << "item"
                             << "错误:物品信息不能为空 !";
    QTest::newRow("no warehouse") << "wh"
                                  << "错误:仓库编号不能为空 !";
    // Production date boundary: today passes, even at 21:00, while tomorrow is refused.
    QTest::newRow("produced today") << "prod0"
                                    << "";
    QTest::newRow("produced late today") << "prod0late"
                                         << "";
    QTest::newRow("produced tomorrow") << "prod1"
                                       << "错误:生产日期不能大于今天 !";
    QTest::newRow("produced yesterday") << "prod-1"
                                        << "";
    // Expiry must fall after today: tomorrow passes, while today, 23:00 today and a null date are
    // all refused.
    QTest::newRow("expires tomorrow") << "end1"
                                      << "";
    QTest::newRow("expires today") << "end0"
                                   << "错误:有效期至(日期)应大于今天 !";
    QTest::newRow("expires late today") << "end0late"
                                        << "错误:有效期至(日期)应大于今天 !";
    QTest::newRow("no expiry") << "endnull"
                               << "错误:有效期至(日期)应大于今天 !";
    QTest::newRow("zero quantity") << "qty"
                                   << "错误:进货数量必须大于 0 !";
    // 0.00009 is refused just as zero is, although it is above 0.
    QTest::newRow("tiny quantity") << "tinyqty"
                                   << "错误:进货数量必须大于 0 !";
    QTest::newRow("no unit") << "unit"
                             << "错误:进货单位或库存单位不能为空 !";
    QTest::newRow("no stock unit") << "stockunit"
                                   << "错误:进货单位或库存单位不能为空 !";
    QTest::newRow("unit converts to zero") << "factor"
                                           << "错误:转换成库存单位的数量(进货数量)必须大于 0 !";
    // The line converts to 10 PCS; a used quantity of 10.0002 exceeds it and is refused, while
    // 10.00004 is let through.
    QTest::newRow("below used")
        << "used"
        << "错误:转换成库存单位的数量(进货数量)不能小于已用数量,可能是单位转换设置不正确 !";
    QTest::newRow("used within tolerance") << "usedtol"
                                           << "";
    QTest::newRow("negative price") << "price"
                                    << "错误:进货单价不能小于 0 !";
    // An imported line may only be lowered: 1234.6 over a limit of 1234.5 is refused, and the
    // limit is shown grouped with two decimals.
    QTest::newRow("imported raised") << "raised"
                                     << "错误:从订单中导入的数量不能改大,只能改小,最大数量=1,234.50 !";
    QTest::newRow("imported lowered") << "lowered"
                                      << "";
    QTest::newRow("imported kept") << "kept"
                                   << "";
    // Without PoSourceNo an ImportMaxQty of 1 does not stop a quantity of 99.
    QTest::newRow("typed line has no limit") << "typed"
                                             << "";
}

void tst_goods_receipt_rules::checkLine()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    TStockinLineValues line = good_receipt_line();
    // Rows that break several rules show the order in which the checks run: item, warehouse,
    // production date, expiry, quantity, units, then conversion and used quantity, then price and
    // last the import limit; e.g. "end0" also zeroes the quantity, yet the expiry message is
    // expected.
    if (change == "item") {
        line.ItemNo = QStringLiteral("  ");
        line.WhVno.clear();
        line.EndDate = day(0);
    } else if (change == "wh") {
        line.WhVno.clear();
        line.ProdDate = day(1);
        line.UnitQty = 0;
    } else if (change == "prod0") {
        line.ProdDate = day(0);
    } else if (change == "prod0late") {
        line.ProdDate = day(0, 21); // 0.875 of a day
    } else if (change == "prod1") {
        line.ProdDate = day(1);
        line.EndDate = day(0);
    } else if (change == "prod-1") {
        line.ProdDate = day(-1);
    } else if (change == "end1") {
        line.EndDate = day(1);
    } else if (change == "end0") {
        line.EndDate = day(0);
        line.UnitQty = 0;
    } else if (change == "end0late") {
        line.EndDate = day(0, 23);
    } else if (change == "endnull") {
        line.EndDate = QDateTime();
    } else if (change == "qty") {
        line.UnitQty = 0;
        line.UnitNo.clear();
    } else if (change == "tinyqty") {
        line.UnitQty = 0.00009;
    } else if (change == "unit") {
        line.UnitNo.clear();
        line.UnitPrice = -1;
    } else if (change == "stockunit") {
        line.WhUnitNo.clear();
    } else if (change == "factor") {
        line.UnitNo = QStringLiteral("BAD");
        line.UnitPrice = -1;
    } else if (change == "used") {
        line.UseQty = 10.0002;
        line.UnitPrice = -1;
    } else if (change == "usedtol") {
        line.UseQty = 10.00004; // the difference rounds to 0
    } else if (change == "price") {
        line.UnitPrice = -0.001;
        line.PoSourceNo = QStringLiteral("S1");
        line.ImportMaxQty = 1;
    } else if (change == "raised") {
        line.UnitQty = 1234.6;
        line.PoSourceNo = QStringLiteral("S1");
        line.ImportMaxQty = 1234.5;
    } else if (change == "lowered") {
        line.UnitQty = 8;
        line.PoSourceNo = QStringLiteral("S1");
        line.ImportMaxQty = 10;
    } else if (change == "kept") {
        line.UnitQty = 10.00004; // rounds to the limit
        line.PoSourceNo = QStringLiteral("S1");
        line.ImportMaxQty = 10;
    } else if (change == "typed") {
        line.UnitQty = 99;
        line.ImportMaxQty = 1;
    }
    // raised_message runs the call and returns the text it raised, or an empty string when the
    // line passes, as the rows with no message show.
    QCOMPARE(raised_message([&] { stockin_check_line(line, kReceiptToday, receipt_test_factor); }), message);
}

// Besides checking, stockin_check_line writes Qty as the stock quantity to 4 places and Amount as
// Qty times price to the cent: 2.5 BOX is 30 PCS, worth 30 at price 1, and 3 at 0.3333 gives
// 0.9999, stored as 1.
void tst_goods_receipt_rules::checkLine_computesQuantityAndAmount_data()
{
    QTest::addColumn<double>("unitQty");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("amount");
    QTest::newRow("same unit") << 10.0 << "PCS" << 5.0 << 10.0 << 50.0;
    QTest::newRow("boxes") << 2.5 << "BOX" << 1.0 << 30.0 << 30.0;
    QTest::newRow("quantity to 4 places") << 1.23456 << "PCS" << 1.0 << 1.2346 << 1.23;
    QTest::newRow("amount to the cent") << 3.0 << "PCS" << 0.3333 << 3.0 << 1.0;
    QTest::newRow("free") << 7.0 << "PCS" << 0.0 << 7.0 << 0.0;
}

void tst_goods_receipt_rules::checkLine_computesQuantityAndAmount()
{
    QFETCH(double, unitQty);
    QFETCH(QString, unit);
    QFETCH(double, price);
    QFETCH(double, qty);
    QFETCH(double, amount);
    TStockinLineValues line = good_receipt_line();
    line.UnitQty = unitQty;
    line.UnitNo = unit;
    line.UnitPrice = price;
    // Every row passes the checks, so the call returns normally and leaves the computed fields in
    // line.
    stockin_check_line(line, kReceiptToday, receipt_test_factor);
    QCOMPARE(line.Qty, qty);
    QCOMPARE(line.Amount, amount);
}

// The message shows the used quantity grouped and to at most 4 places without trailing zeros:
// 0.00005 as 0.0001, 1234.5 as 1,234.5.
void tst_goods_receipt_rules::deleteLine_anyUsedQuantityRefuses_data()
{
    QTest::addColumn<double>("used");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing used") << 0.0 << "";
    // below the tolerance that the purchase order forgives, still refused here
    QTest::newRow("a trace used") << 0.00005 << "错误:此物品的已用数量=0.0001 (等于0可删除),不能删除 !";
    QTest::newRow("used") << 1234.5 << "错误:此物品的已用数量=1,234.5 (等于0可删除),不能删除 !";
}

void tst_goods_receipt_rules::deleteLine_anyUsedQuantityRefuses()
{
    QFETCH(double, used);
    QFETCH(QString, message);
    QCOMPARE(raised_message([&] { stockin_check_line_delete(used); }), message);
}

// bookOffset counts days from kReceiptToday, paid is weighed against a total of 100, locked is
// what the month-lock callback answers and lockAsked is whether it was called at all.
void tst_goods_receipt_rules::checkHeader_data()
{
    QTest::addColumn<int>("bookOffset");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<double>("paid");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("lockAsked");
    QTest::newRow("fine") << 0 << "V1" << false << 0.0 << "" << true;
    // The book date may lie up to 8000 days back; one day more is refused, ahead of the blank
    // vendor, locked month and overpayment that the same row also carries.
    QTest::newRow("8000 days back") << -8000 << "V1" << false << 0.0 << "" << true;
    QTest::newRow("8001 days back") << -8001 << "" << true << 500.0 << "请输入正确的进货日期 !" << false;
    // A vendor of one space counts as blank.
    QTest::newRow("no vendor") << 0 << " " << true << 500.0 << "错误:供应商不能为空 !" << false;
    // The lock is checked before the payment: this row also pays 500 against 100, yet the lock
    // refusal is expected, naming May because kReceiptToday falls in business month 202605.
    QTest::newRow("locked month") << 0 << "V1" << true << 500.0 << kLockedMay << true;
    // Paying 100.0002 against 100 is refused, while 100.00005 passes.
    QTest::newRow("overpaid") << 0 << "V1" << false << 100.0002 << "错误:已付金额不能大于总金额 !" << true;
    QTest::newRow("paid within tolerance") << 0 << "V1" << false << 100.00005 << "" << true;
}

void tst_goods_receipt_rules::checkHeader()
{
    QFETCH(int, bookOffset);
    QFETCH(QString, vendor);
    QFETCH(bool, locked);
    QFETCH(double, paid);
    QFETCH(QString, message);
    QFETCH(bool, lockAsked);
    QDate asked;
    // The callback records the date it was asked about; asked stays an invalid QDate when the
    // check never calls it, which is what a lockAsked of false expects.
    const auto monthLocked = [&](const QDate &d) {
        asked = d;
        return locked;
    };
    const QDate bookDate = kReceiptToday.addDays(bookOffset);
    QCOMPARE(raised_message([&] {
                 // The stored date is an invalid QDate here, so only the book date is weighed.
                 stockin_check_header(bookDate, QDate(), kReceiptToday, vendor, paid, 100.0, monthLocked);
             }),
             message);
    // the lock is asked about the receipt's own date, and only after the date and vendor passed
    QCOMPARE(asked.isValid(), lockAsked);
    if (lockAsked)
        QCOMPARE(asked, bookDate);
}

// A stored receipt is judged by its stored month as well as its new one: moving its date out of a locked
// month changes it as much as any other change. Business months end on the 20th.
void tst_goods_receipt_rules::checkHeader_storedDate_data()
{
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<QDate>("bookDate");
    QTest::addColumn<QString>("message");
    QTest::newRow("re-dated out of the locked month")
        << QDate(2026, 3, 10) << QDate(2026, 4, 10) << kLockedMarch;
    QTest::newRow("re-dated into the locked month")
        << QDate(2026, 4, 10) << QDate(2026, 3, 10) << kLockedMarch;
    // 2026-02-25 is after the 20th, so it belongs to business month 202603 and the March refusal
    // is expected.
    QTest::newRow("stored on the 25th, in the next month")
        << QDate(2026, 2, 25) << QDate(2026, 4, 10) << kLockedMarch;
    QTest::newRow("moved within open months") << QDate(2026, 4, 5) << QDate(2026, 5, 10) << "";
    // The 20th still closes February's business month, so this stored date falls outside the lock.
    QTest::newRow("stored on the 20th, still its own month")
        << QDate(2026, 2, 20) << QDate(2026, 4, 10) << "";
    // Without a stored date only the new April date is judged, and April is open.
    QTest::newRow("a new receipt") << QDate() << QDate(2026, 4, 10) << "";
}

void tst_goods_receipt_rules::checkHeader_storedDate()
{
    QFETCH(QDate, stored);
    QFETCH(QDate, bookDate);
    QFETCH(QString, message);
    // Only business month 202603, 2026/02/21 to 2026/03/20 as kLockedMarch shows, reports locked.
    const auto marchLocked = [](const QDate &d) { return business_month_text(d) == QLatin1String("202603"); };
    QCOMPARE(raised_message([&] {
                 stockin_check_header(bookDate, stored, QDate(2026, 5, 15), "V1", 0, 100.0, marchLocked);
             }),
             message);
}

// Each row pairs what a definition names, the report's columns or the picker's sort, titles and
// fields, with the statement that feeds it.
void tst_goods_receipt_rules::definitions_nameColumnsOfTheirStatement_data()
{
    QTest::addColumn<TNamedColumns>("named");
    QTest::addColumn<QString>("sql");
    QTest::newRow("goods-receipt report")
        << report_named_columns(stockin1_definition()) << stockin1_query_sql(Stockin1Filter(), kReceiptToday);
    QTest::newRow("order picker") << picker_named_columns(stockin_open_po_lines_sort(),
                                                          stockin_open_po_lines_grid_titles(),
                                                          stockin_open_po_lines_grid_fields())
                                  << stockin_open_po_lines_sql();
}

void tst_goods_receipt_rules::definitions_nameColumnsOfTheirStatement()
{
    QFETCH(TNamedColumns, named);
    QFETCH(QString, sql);
    // statement_named_columns_fault gives an empty string when it finds nothing wrong, otherwise
    // text that QVERIFY2 prints with the failure.
    const QString fault = statement_named_columns_fault(named, sql);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// QTEST_GUILESS_MAIN runs these checks under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(tst_goods_receipt_rules)
#include "tst_goods_receipt_rules.moc"
