/*
 * Checks the rules for bringing open purchase-order lines into a goods receipt, without a screen.
 * A TStockinImportRow is checked by stockin_check_import_row, and stockin_append_imported_line
 * appends it as a posted row to a receipt-line dataset and returns its amount. A last test looks
 * at how the vendor condition and the open-lines statement are written.
 */
#include "dataaccess/client/dbo_client_dataset.h"
#include "modules/purchasing/open_po_lines_rules.h"
#include "support/raised_message.h"

#include <QtTest>

namespace {

const QDate kImportToday(2026, 5, 15);

} // namespace

class tst_open_po_lines_rules : public QObject
{
    Q_OBJECT
private slots:
    void importRow_checks_data();
    void importRow_checks();
    void importedLine_takesTheOpenQuantityAndLinks();
    void statements_quoteTheirValues();
};

// As with receipt lines, each row also breaks the next rule, so the order item, warehouse, open
// quantity, unit, price is checked; an empty message means the row passes.
void tst_open_po_lines_rules::importRow_checks_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("fine") << ""
                          << "";
    QTest::newRow("no item") << "item"
                             << "错误:物品信息不能为空 !";
    QTest::newRow("item without warehouse") << "wh"
                                            << "错误:仓库编号不能为空 !";
    QTest::newRow("nothing open") << "qty"
                                  << "错误:进货数量必须大于 0 !";
    QTest::newRow("no unit") << "unit"
                             << "错误:进货单位或库存单位不能为空 !";
    QTest::newRow("negative price") << "price"
                                    << "错误:进货单价不能小于 0 !";
}

void tst_open_po_lines_rules::importRow_checks()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    TStockinImportRow row;
    row.ItemNo = QStringLiteral("I1");
    row.WhVno = QStringLiteral("WH01");
    row.WhUnitNo = QStringLiteral("PCS");
    // OpenQty is what the imported line takes as its quantity; 0.00009 is refused as nothing open.
    row.OpenQty = 3;
    row.UnitPrice = 2;
    if (change == "item")
        row.ItemNo.clear(), row.WhVno.clear();
    else if (change == "wh")
        row.WhVno.clear(), row.OpenQty = 0;
    else if (change == "qty")
        row.OpenQty = 0.00009, row.WhUnitNo.clear();
    else if (change == "unit")
        row.WhUnitNo.clear(), row.UnitPrice = -1;
    else if (change == "price")
        row.UnitPrice = -0.01;
    QCOMPARE(raised_message([&] { stockin_check_import_row(row); }), message);
}

void tst_open_po_lines_rules::importedLine_takesTheOpenQuantityAndLinks()
{
    TdbOClientDataset lines;
    // The layout string gives each field its name, type and size before CreateDataSet builds the
    // empty dataset the line is appended to.
    lines.setFieldLayout(QStringLiteral(
        "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;GUIGE;ftString;60;"
        "WHUNITNO;ftString;15;WHVNO;ftString;15;WHCNAME;ftString;60;PICI;ftString;60;UNITQTY;ftFloat;0;"
        "UNITNO;ftString;15;UNITNAME;ftString;60;QTY;ftFloat;0;USEQTY;ftFloat;0;UNITPRICE;ftFloat;0;"
        "AMOUNT;ftFloat;0;PRODDATE;ftDateTime;0;ENDDATE;ftDateTime;0;BUYUSER;ftString;40;"
        "SOURCENO;ftString;15;WHLKEYNO;ftString;15;REMARK;ftString;120;POVTXNO;ftString;15;"
        "POSOURCENO;ftString;15"));
    lines.CreateDataSet();
    TStockinImportRow row;
    row.PoVtxNo = QStringLiteral("PO0001");
    row.ItemNo = QStringLiteral("I1");
    row.ItemCName = QStringLiteral("螺丝");
    row.WhUnitNo = QStringLiteral("PCS");
    row.UnitCName = QStringLiteral("个");
    row.WhVno = QStringLiteral("WH01");
    row.WhCName = QStringLiteral("原料仓");
    row.SourceNo = QStringLiteral("S77");
    row.BuyUser = QStringLiteral("Amy");
    row.OpenQty = 3;
    row.UnitPrice = 0.3333;

    // K1 and 4 become KEYNO and ISEQ, and L9 fills both WHLKEYNO and SOURCENO, while the order
    // line's own SourceNo goes to POSOURCENO.
    const double amount =
        stockin_append_imported_line(lines, QStringLiteral("K1"), 4, row, kImportToday, QStringLiteral("L9"));
    // 3 at 0.3333 is 0.9999, which rounds to 1 at the cent, both returned and stored.
    QCOMPARE(amount, 1.0);
    QCOMPARE(lines.RecordCount(), 1);
    // dsBrowse means the appended row was posted, not left open for editing.
    QCOMPARE(lines.State(), TDataSetState::dsBrowse);
    const auto v = [&](const char *f) { return lines.FieldByName(QString::fromLatin1(f))->value(); };
    QCOMPARE(v("ISEQ").toInt(), 4);
    QCOMPARE(v("KEYNO").toString(), QStringLiteral("K1"));
    QCOMPARE(v("UNITQTY").toDouble(), 3.0);
    QCOMPARE(v("QTY").toDouble(), 3.0);
    QCOMPARE(v("USEQTY").toDouble(), 0.0);
    // The line is taken in the stock unit, so UNITNO and UNITNAME come from WhUnitNo and
    // UnitCName, and QTY equals UNITQTY with nothing used yet.
    QCOMPARE(v("UNITNO").toString(), QStringLiteral("PCS"));
    QCOMPARE(v("UNITNAME").toString(), QStringLiteral("个"));
    QCOMPARE(v("WHLKEYNO").toString(), QStringLiteral("L9"));
    QCOMPARE(v("SOURCENO").toString(), QStringLiteral("L9"));
    QCOMPARE(v("POVTXNO").toString(), QStringLiteral("PO0001"));
    QCOMPARE(v("POSOURCENO").toString(), QStringLiteral("S77"));
    // The dates follow kImportToday: made today, expiring 3650 days later.
    QCOMPARE(v("PRODDATE").toDateTime().date(), kImportToday);
    QCOMPARE(v("ENDDATE").toDateTime().date(), kImportToday.addDays(3650));
    QCOMPARE(v("AMOUNT").toDouble(), 1.0);
}

void tst_open_po_lines_rules::statements_quoteTheirValues()
{
    // The apostrophe in the vendor id is doubled inside the quoted literal.
    QCOMPARE(stockin_vendor_condition(QStringLiteral("O'B")), QStringLiteral("and h.vendorid='O''B'"));
    // Only order lines whose qty less useqty exceeds QTY_TOL() are offered.
    QVERIFY(stockin_open_po_lines_sql().contains(QLatin1String("l.qty-l.useqty>QTY_TOL()")));
}

QTEST_GUILESS_MAIN(tst_open_po_lines_rules)
#include "tst_open_po_lines_rules.moc"
