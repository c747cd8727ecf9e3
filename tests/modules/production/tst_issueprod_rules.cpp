// The production receipt's rules without a screen: the line, kit and header checks in their order with
// their refusals, the tolerance at each boundary, the statements with hostile input, the running totals
// kept with the session and the amount.

#include "support/raised_message.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/document/document_session.h"
#include "modules/production/issueprod_rules.h"
#include "modules/production/product_rules.h"

#include <QLocale>
#include <QtTest>

namespace {

// Checks the production receipt's rule functions directly, with no form. Data-driven rows feed
// values into each check and compare the message that raised_message captures; an empty string
// means the call passed. Most rows spoil one field of a header or line that otherwise passes, so
// the expected message also pins down which check runs first. Other cases compare the SQL text the
// rules build and the kit rows read from a dataset. The rest cover the running totals and plan
// maximum that a TDocumentSession keeps over two datasets with no connection.
const QString kIpProduct = QStringLiteral("PROD-P");
const QString kIpProduce = QStringLiteral("生产入库");

// A receipt header that passes every check; each case spoils one field.
TIssueProdHeaderValues ip_good_header(const QDate &today)
{
    // UnitPrice, UseQty, StoredBookDate and the plan fields are not set here, so their defaults
    // must pass every check, as the "all good" row shows.
    TIssueProdHeaderValues h;
    h.BookDate = today;
    h.ItemNo = kIpProduct;
    h.WhVno = QStringLiteral("WH02");
    // Qty 10 is the figure that the UseQty and plan rows measure against: 10.0001 used is refused,
    // while 10.00009 is within the tolerance.
    h.Qty = 10;
    h.DeptVno = QStringLiteral("D01");
    h.ProdType = kIpProduce;
    return h;
}

} // namespace

class tst_issueprod_rules : public QObject
{
    Q_OBJECT
private slots:
    void receiptTypes_inTheDropDownsOrder();
    void lineCommands_data();
    void lineCommands();
    void materialLine_data();
    void materialLine();
    void issuedQuantity_data();
    void issuedQuantity();
    void kit_data();
    void kit();
    void header_data();
    void header();
    void header_monthLock_data();
    void header_monthLock();
    void amount_data();
    void amount();
    void kitShortage_namesTheFigures();
    void kitRows_becomeMaterialLines();
    void statements_quoteWhatTheClerkTyped();
    void kitStatement_quantityWithAPointAtAnyLanguage();
    void runningTotals_keptWithTheSession();
    void issuedTest_blankKeyRefusedBeforeTheDatabaseIsAsked();
    void definition_numbersAndDefaults();
};

void tst_issueprod_rules::receiptTypes_inTheDropDownsOrder()
{
    // The order is the order of the screen's drop-down: kIpProduce first, then a second type, then
    // kReworkReceipt and kOtherReceipt, the two types the kit check refuses.
    QCOMPARE(issueprod_receipt_types(),
             (QStringList{kIpProduce, QStringLiteral("外发入库"), kReworkReceipt, kOtherReceipt}));
}

void tst_issueprod_rules::lineCommands_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("dept");
    QTest::addColumn<double>("usedQty");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("newLine");     // F2
    QTest::addColumn<QString>("lineAllowed"); // F3 and what both need
    // Both commands share these refusals. The rows show the order of the checks: product,
    // department, used quantity, type.
    const QString noProduct = QStringLiteral("错误:入库的物品不能为空,请先输入入库物品 !");
    const QString noDept = QStringLiteral("错误:请先输入入库部门 !");
    const QString used = QStringLiteral("错误:入库物品的已用数量大于0,不能新增用料了!");
    const QString noType = QStringLiteral("错误:入库类型不能为空 !");
    QTest::newRow("all there") << kIpProduct << "D01" << 0.0 << kIpProduce << ""
                               << "";
    QTest::newRow("blank product first") << "  "
                                         << "" << 5.0 << "" << noProduct << noProduct;
    QTest::newRow("blank department before the used quantity")
        << kIpProduct << " " << 5.0 << "" << noDept << noDept;
    // A used quantity of 0.0001 is enough to refuse F2. F3's check is not given the used quantity,
    // so it reports the blank type instead.
    QTest::newRow("used product before the type") << kIpProduct << "D01" << 0.0001 << "" << used << noType;
    // 0.00009 is under the 0.0001 tolerance, so the product still counts as unused and both
    // commands are allowed.
    QTest::newRow("used within the tolerance") << kIpProduct << "D01" << 0.00009 << kIpProduce << ""
                                               << "";
    QTest::newRow("blank type") << kIpProduct << "D01" << 0.0 << " " << noType << noType;
}

void tst_issueprod_rules::lineCommands()
{
    QFETCH(QString, product);
    QFETCH(QString, dept);
    QFETCH(double, usedQty);
    QFETCH(QString, type);
    QFETCH(QString, newLine);
    QFETCH(QString, lineAllowed);
    // Each row runs both checks on the same input, and only the F2 check receives usedQty.
    QCOMPARE(raised_message([&] { issueprod_check_new_line(product, dept, usedQty, type); }), newLine);
    QCOMPARE(raised_message([&] { issueprod_check_line_allowed(product, dept, type); }), lineAllowed);
}

void tst_issueprod_rules::materialLine_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("message");
    const QString same = QStringLiteral("错误:原料物品不能和入库物品相同,只有 返工入库 才能相同 !");
    const QString below = QStringLiteral("错误:用料数量不能小于 0 !");
    QTest::newRow("a material") << "MAT-A" << kIpProduce << 4.0 << "";
    QTest::newRow("blank item") << " " << kIpProduce << 4.0 << "错误:物品不能为空 !";
    QTest::newRow("the product") << kIpProduct << kIpProduce << 4.0 << same;
    // Codes are compared after trimming, so " PROD-P " matches the product, and the second receipt
    // type gets no exception.
    QTest::newRow("the product with blanks") << " PROD-P " << QStringLiteral("外发入库") << 4.0 << same;
    QTest::newRow("the product, other receipt") << kIpProduct << kOtherReceipt << 4.0 << same;
    // The rework type also matches after trimming, so the padded spelling still lets the product
    // be its own material.
    QTest::newRow("the product, rework") << kIpProduct << QStringLiteral(" 返工入库 ") << 4.0 << "";
    QTest::newRow("zero records the material") << "MAT-A" << kIpProduce << 0.0 << "";
    // -0.00009 is within the tolerance and counts as zero; -0.0001 below it is refused.
    QTest::newRow("below zero within the tolerance") << "MAT-A" << kIpProduce << -0.00009 << "";
    QTest::newRow("below zero") << "MAT-A" << kIpProduce << -0.0001 << below;
    // The same-item check runs before the quantity check, so -1.0 is never reported here.
    QTest::newRow("the product and below zero: the product first")
        << kIpProduct << kIpProduce << -1.0 << same;
}

void tst_issueprod_rules::materialLine()
{
    QFETCH(QString, item);
    QFETCH(QString, type);
    QFETCH(double, qty);
    QFETCH(QString, message);
    // The braces fill the line's values in order: material, receipt product, type, quantity. Each
    // row's item is therefore compared against kIpProduct.
    QCOMPARE(raised_message([&] { issueprod_check_line({item, kIpProduct, type, qty}); }), message);
}

void tst_issueprod_rules::issuedQuantity_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("open");
    QTest::addColumn<QString>("message");
    const QString over = QStringLiteral("错误:物品用料数量不能大于可领料数量 ");
    QTest::newRow("all of it") << "L1" << 10.0 << 10.0 << "";
    QTest::newRow("over within the tolerance") << "L1" << 10.00009 << 10.0 << "";
    // The refusal appends the open quantity, with a thousands separator and only the decimals it
    // needs: 1234.5 shows as "1,234.5", 10 as "10" and 0 as "0".
    QTest::newRow("over") << "L1" << 10.0001 << 10.0 << over + "10";
    QTest::newRow("open quantity with decimals and thousands")
        << "L1" << 2000.0 << 1234.5 << over + "1,234.5";
    QTest::newRow("nothing open") << "L1" << 0.5 << 0.0 << over + "0";
    // The blank key is refused before the quantity is compared, even when nothing is asked for and
    // 5 is open.
    QTest::newRow("blank key, even for nothing") << " " << 0.0 << 5.0 << "检查库存数量出错,物品编号不能为空!";
}

void tst_issueprod_rules::issuedQuantity()
{
    QFETCH(QString, key);
    QFETCH(double, qty);
    QFETCH(double, open);
    QFETCH(QString, message);
    QCOMPARE(raised_message([&] { issueprod_check_issued_qty(key, qty, open); }), message);
}

void tst_issueprod_rules::kit_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<double>("usedQty");
    QTest::addColumn<double>("qty");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("dept");
    QTest::addColumn<QString>("message");
    // 0.0001 is the smallest quantity accepted. With no lines, the second receipt type and a
    // department, every kit check passes.
    QTest::newRow("allowed") << kIpProduct << 0.0 << 0.0001 << 0 << QStringLiteral("外发入库") << "D01"
                             << "";
    // each row fails its own check and every later one: the first in the order is what the clerk sees
    QTest::newRow("no product") << "" << 1.0 << 0.0 << 2 << ""
                                << ""
                                << "错误:入库物品不能为空,请先输入入库物品 !";
    QTest::newRow("used product") << kIpProduct << 0.0001 << 0.0 << 2 << ""
                                  << ""
                                  << "错误:入库物品的已用数量大于0,不能增加用料了!";
    // 0.00009 counts as zero, so the quantity check refuses it, although no lines exist yet.
    QTest::newRow("quantity under the tolerance") << kIpProduct << 0.0 << 0.00009 << 2 << ""
                                                  << ""
                                                  << "错误:入库数量必须大于 0 !";
    // One existing line is enough to refuse the kit, because the kit only fills an empty grid.
    QTest::newRow("lines already there") << kIpProduct << 0.0 << 5.0 << 1 << ""
                                         << ""
                                         << "错误:表格中已存在用料数据,不能用BOM表增加用料 !";
    QTest::newRow("no type") << kIpProduct << 0.0 << 5.0 << 0 << " "
                             << ""
                             << "错误:入库类型不能为空 !";
    QTest::newRow("rework") << kIpProduct << 0.0 << 5.0 << 0 << kReworkReceipt << ""
                            << "错误:返工入库不能使用此功能 !";
    QTest::newRow("other receipt") << kIpProduct << 0.0 << 5.0 << 0 << kOtherReceipt << ""
                                   << "错误:其他入库不能使用此功能 !";
    // The department is checked last. A blank one surfaces only after product, used quantity,
    // quantity, lines and type have all passed.
    QTest::newRow("no department last") << kIpProduct << 0.0 << 5.0 << 0 << kIpProduce << " "
                                        << "错误:请先输入入库部门 !";
}

void tst_issueprod_rules::kit()
{
    QFETCH(QString, product);
    QFETCH(double, usedQty);
    QFETCH(double, qty);
    QFETCH(int, lines);
    QFETCH(QString, type);
    QFETCH(QString, dept);
    QFETCH(QString, message);
    // The arguments follow the columns: product, used quantity, quantity, line count, type,
    // department.
    QCOMPARE(raised_message([&] { issueprod_check_kit(product, usedQty, qty, lines, type, dept); }), message);
}

void tst_issueprod_rules::header_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    // A fixed today keeps the date limits exact. 8000 days back is the earliest date accepted,
    // 8001 is refused, and so is a null date.
    const QDate today(2026, 5, 10);
    QTest::newRow("all good") << "" << QVariant() << "";
    QTest::newRow("no date") << "BookDate" << QVariant(QDate()) << "请输入正确的入库日期 !";
    QTest::newRow("date too far back")
        << "BookDate" << QVariant(today.addDays(-8001)) << "请输入正确的入库日期 !";
    QTest::newRow("date at the limit") << "BookDate" << QVariant(today.addDays(-8000)) << "";
    // A unit price of -0.0001 is refused; -0.00009 in the next row is within the tolerance.
    QTest::newRow("price below zero") << "UnitPrice" << QVariant(-0.0001) << "错误:入库单价不能小于 0 !";
    QTest::newRow("price below zero within the tolerance") << "UnitPrice" << QVariant(-0.00009) << "";
    QTest::newRow("blank product") << "ItemNo" << QVariant(" ") << "错误:入库物品不能为空 !";
    QTest::newRow("blank warehouse") << "WhVno" << QVariant(" ") << "错误:存放仓库不能为空 !";
    // A header quantity of zero is stored, unlike the kit, which needs more than zero.
    QTest::newRow("quantity zero is stored") << "Qty" << QVariant(0.0) << "";
    QTest::newRow("quantity below zero") << "Qty" << QVariant(-0.0001) << "错误:入库数量不能小于 0 !";
    QTest::newRow("used more than received")
        << "UseQty" << QVariant(10.0001) << "错误:入库数量不能小于已用数量 !";
    QTest::newRow("used all of it") << "UseQty" << QVariant(10.00009) << "";
    QTest::newRow("blank department") << "DeptVno" << QVariant(" ") << "错误:入库部门不能为空 !";
    QTest::newRow("blank type") << "ProdType" << QVariant(" ") << "错误:入库类型不能为空 !";
    // the header's quantity is 10
    QTest::newRow("plan, more than its maximum")
        << "Plan" << QVariant(9.9998) << "错误:从计划中选择的数量不能改大,只能改小,最大数量=9.9998 !";
    // A maximum of 9 is still shown with two decimals, "9.00".
    QTest::newRow("plan, two decimals at least")
        << "Plan" << QVariant(9.0) << "错误:从计划中选择的数量不能改大,只能改小,最大数量=9.00 !";
    // 10 - 9.99991 = 0.00009, within the tolerance, so the quantity is accepted.
    QTest::newRow("plan, over within the tolerance") << "Plan" << QVariant(9.99991) << "";
    QTest::newRow("plan, its maximum") << "Plan" << QVariant(10.0) << "";
    // A maximum of 1234.5 is far above the quantity 10, so nothing is exceeded.
    QTest::newRow("plan, less than its maximum") << "Plan" << QVariant(1234.5) << "";
    QTest::newRow("plan without materials")
        << "PlanNoLines" << QVariant(10.0)
        << "错误:有生产计划的入库,物料不能为空,下面的表格中至少要有一条数据 !";
    // A blank plan key means no plan. PlanMaximum 0 would otherwise refuse the quantity 10, and a
    // line count would be required.
    QTest::newRow("blank plan line is no plan") << "BlankPlan" << QVariant(0.0) << "";
}

void tst_issueprod_rules::header()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    const QDate today(2026, 5, 10);
    TIssueProdHeaderValues h = ip_good_header(today);
    // Only the named field is spoiled. Any field starting with "Plan" switches on a plan line with
    // the row's value as its maximum.
    if (field == QLatin1String("BookDate"))
        h.BookDate = value.toDate();
    else if (field == QLatin1String("UnitPrice"))
        h.UnitPrice = value.toDouble();
    else if (field == QLatin1String("ItemNo"))
        h.ItemNo = value.toString();
    else if (field == QLatin1String("WhVno"))
        h.WhVno = value.toString();
    else if (field == QLatin1String("Qty"))
        h.Qty = value.toDouble();
    else if (field == QLatin1String("UseQty"))
        h.UseQty = value.toDouble();
    else if (field == QLatin1String("DeptVno"))
        h.DeptVno = value.toString();
    else if (field == QLatin1String("ProdType"))
        h.ProdType = value.toString();
    else if (field.startsWith(QLatin1String("Plan"))) {
        h.PlanSourceNo = QStringLiteral("PL1");
        h.PlanMaximum = value.toDouble();
        // PlanNoLines empties the grid, and a receipt with a plan must keep at least one material
        // line.
        h.LineCount = field == QLatin1String("PlanNoLines") ? 0 : 1;
    } else if (field == QLatin1String("BlankPlan")) {
        h.PlanSourceNo = QStringLiteral("  ");
        h.PlanMaximum = 0; // without a plan line nothing caps the quantity, and no lines are needed
    }
    // The month callback records that it was reached and answers false, which leaves the month
    // open. Rows with no field refusal therefore pass.
    bool asked = false;
    QCOMPARE(raised_message([&] {
                 issueprod_check_header(h, today, [&](const QDate &) {
                     asked = true;
                     return false;
                 });
             }),
             message);
    // the month is asked only once every field passed
    QCOMPARE(asked, message.isEmpty());
}

void tst_issueprod_rules::header_monthLock_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<bool>("refused");
    // business months: after the 20th a day belongs to the next month; 2026-04 is locked
    QTest::newRow("new, open month") << QDate(2026, 5, 10) << QDate() << false;
    QTest::newRow("new, locked month") << QDate(2026, 4, 10) << QDate() << true;
    // 21 March falls after the 20th, so its business month is 202604, which is locked.
    QTest::newRow("new, 21 March is April") << QDate(2026, 3, 21) << QDate() << true;
    QTest::newRow("new, 20 April is April") << QDate(2026, 4, 20) << QDate() << true;
    // 21 April already belongs to 202605, which is open, while 20 April in the row above is still
    // April.
    QTest::newRow("new, 21 April is May") << QDate(2026, 4, 21) << QDate() << false;
    // The stored date 1 April lies in locked April, so editing that receipt is refused even though
    // the new date is in an open month.
    QTest::newRow("stored in a locked month, moved out") << QDate(2026, 5, 10) << QDate(2026, 4, 1) << true;
    // Moving a stored open-month receipt onto 1 April is refused because of the new date.
    QTest::newRow("stored in an open month, moved in") << QDate(2026, 4, 1) << QDate(2026, 5, 10) << true;
    QTest::newRow("stored and kept in an open month") << QDate(2026, 5, 12) << QDate(2026, 5, 1) << false;
}

void tst_issueprod_rules::header_monthLock()
{
    QFETCH(QDate, date);
    QFETCH(QDate, stored);
    QFETCH(bool, refused);
    TIssueProdHeaderValues h = ip_good_header(QDate(2026, 5, 10));
    h.BookDate = date;
    h.StoredBookDate = stored;
    // Only business month 202604 answers locked.
    const auto locked = [](const QDate &d) { return business_month_text(d) == QLatin1String("202604"); };
    // Every refused row expects the message built for 10 April, including the 21 March and 1 April
    // cases.
    QCOMPARE(raised_message([&] { issueprod_check_header(h, QDate(2026, 5, 10), locked); }),
             refused ? month_locked_message(QDate(2026, 4, 10)) : QString());
}

void tst_issueprod_rules::amount_data()
{
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("amount");
    QTest::newRow("no price") << 10.0 << 0.0 << 0.0;
    // 3 × 0.3333 = 0.9999 rounds to 1.00, and 7 × 1.4286 = 10.0002 rounds to 10.00.
    QTest::newRow("to the cent, down") << 3.0 << 0.3333 << 1.0;
    QTest::newRow("to the cent, up") << 7.0 << 1.4286 << 10.0;
    // 1 × 2.345 rounds half up to 2.35.
    QTest::newRow("half a cent goes up") << 1.0 << 2.345 << 2.35;
    QTest::newRow("no quantity") << 0.0 << 2.5 << 0.0;
    // 2.5 × 3.3 = 8.25 needs no rounding at all.
    QTest::newRow("decimal quantity") << 2.5 << 3.3 << 8.25;
}

void tst_issueprod_rules::amount()
{
    QFETCH(double, qty);
    QFETCH(double, price);
    QFETCH(double, amount);
    QCOMPARE(production_amount(qty, price), amount);
}

void tst_issueprod_rules::kitShortage_namesTheFigures()
{
    // Whole figures appear without decimals: need 5, available 3.
    QCOMPARE(issueprod_kit_shortage_message(QStringLiteral("MAT-B"), 5, QStringLiteral("D01"), 3),
             QStringLiteral(
                 "原料编号 [MAT-B] 需求数量(5) > 领料中部门编号 [D01] 的可用数量(3),请领料后再做入库 !"));
    // Need 12345.67891 is shown to four decimals with a thousands separator as 12,345.6789.
    // Available 0.00004 rounds to 0.
    QCOMPARE(issueprod_kit_shortage_message(QStringLiteral("M"), 12345.67891, QStringLiteral("D"), 0.00004),
             QStringLiteral(
                 "原料编号 [M] 需求数量(12,345.6789) > 领料中部门编号 [D] 的可用数量(0),请领料后再做入库 !"));
}

void tst_issueprod_rules::kitRows_becomeMaterialLines()
{
    // The procedure's answer as the server sends it: padded codes, a material the issues cover and one
    // they do not.
    TdbOClientDataset answer;
    // A dataset with no fields and no rows gives an empty kit.
    QVERIFY(issueprod_kit_rows(answer).isEmpty()); // no answer at all: no kit
    for (const char *name : {"OHAVEERROR", "OITEMNO", "OCNAME", "OGUIGE", "OWHVNO", "OSOURCENO", "OUNITVNO"})
        answer.AddFieldDef(QString::fromLatin1(name), TFieldType::ftString, 60);
    for (const char *name : {"ONEEDQTY", "OISSUEQTY"})
        answer.AddFieldDef(QString::fromLatin1(name), TFieldType::ftFloat, 0);
    answer.CreateDataSet();
    // Values follow the field definitions: seven strings, then the need and issue quantities. Row
    // one is padded and has no error; row two flags an error with a padded "Y ".
    const QList<QVariantList> sent = {{"N", "MAT-A ", "材料A", "10x20", "D01 ", "IS-L1 ", "PCS ", 2.5, 2.5},
                                      {"Y ", "MAT-B", "材料B", "", "D01", "", "KG", 5.0, 3.0}};
    for (const QVariantList &row : sent) {
        answer.Append();
        for (int c = 0; c < row.size(); ++c)
            answer.Field(c)->setValue(row.at(c));
        answer.Post();
    }
    // Each dataset row becomes one kit row, read with trimming, so "MAT-A ", "IS-L1 ", "D01 " and
    // "PCS " come back bare.
    const QList<TIssueProdKitRow> rows = issueprod_kit_rows(answer);
    QCOMPARE(rows.size(), 2);
    QVERIFY(!rows.at(0).HaveError);
    QVERIFY(rows.at(1).HaveError);
    QCOMPARE(rows.at(0).ItemNo, QStringLiteral("MAT-A"));
    QCOMPARE(rows.at(0).SourceNo, QStringLiteral("IS-L1"));
    QCOMPARE(rows.at(0).WhVno, QStringLiteral("D01"));
    QCOMPARE(rows.at(0).UnitNo, QStringLiteral("PCS"));
    // Need 5 against 3 issued is the shortage row that the server marked with an error.
    QCOMPARE(rows.at(1).NeedQty, 5.0);
    QCOMPARE(rows.at(1).IssueQty, 3.0);

    // The covered material as a line of the receipt, under the line key drawn for it.
    TdbOClientDataset lines;
    lines.AddFieldDef(QStringLiteral("ISEQ"), TFieldType::ftInteger, 0);
    for (const char *name : {"KEYNO", "ISSUESOURCENO", "ITEMNO", "ITEMCNAME", "GUIGE", "WHVNO", "WHUNITNO",
                             "REMARK", "SOURCENO"})
        lines.AddFieldDef(QString::fromLatin1(name), TFieldType::ftString, 60);
    lines.AddFieldDef(QStringLiteral("QTY"), TFieldType::ftFloat, 0);
    lines.CreateDataSet();
    // K1 is the receipt key, 3 the line sequence and G9 the value stored in SOURCENO. The
    // remaining fields come from the kit row.
    issueprod_append_kit_line(lines, QStringLiteral("K1"), 3, rows.at(0), QStringLiteral("G9"));
    QCOMPARE(lines.RecordCount(), 1);
    // The appended record must already be posted; an Insert state would still hold an unsaved
    // line.
    QCOMPARE(lines.State(), TDataSetState::dsBrowse);
    // The values follow the field definition order: ISEQ, KEYNO, ISSUESOURCENO, ITEMNO, ITEMCNAME,
    // GUIGE, WHVNO, WHUNITNO, REMARK, SOURCENO, QTY.
    const QStringList expected = {"3",   "K1",  "IS-L1", "MAT-A", "材料A", "10x20",
                                  "D01", "PCS", "",      "G9",    "2.5"};
    QStringList stored;
    for (int c = 0; c < lines.FieldCount(); ++c)
        stored << lines.Field(c)->asString();
    QCOMPARE(stored, expected);
}

void tst_issueprod_rules::statements_quoteWhatTheClerkTyped()
{
    // Each quote in a typed value is doubled, so "L'1" becomes 'L''1' and stays inside its string
    // literal.
    QCOMPARE(
        issueprod_open_issue_qty_sql(QStringLiteral("L'1")),
        QStringLiteral(" select l.qty-l.useqty as qty from issuel l inner join issueh h on l.keyno=h.keyno"
                       " where h.status<>'X' and l.sourceno='L''1' and l.qty-l.useqty>QTY_TOL()"));
    // The injected text stays inside one quoted literal once its quote is doubled.
    const QString list = issueprod_material_list_sql(QStringLiteral("D'; delete from issuel --"));
    QVERIFY2(
        list.contains(QStringLiteral(" h.whvno='D''; delete from issuel --' and l.qty-l.useqty>QTY_TOL()")),
        qPrintable(list));
    // the issue line's key is the first column: it is what a material line keeps
    QVERIFY2(list.startsWith(QStringLiteral(" select l.sourceno issuesourceno,")), qPrintable(list));
    // cancelled issues and items and used-up lines are never offered
    QVERIFY(list.contains(QStringLiteral("h.status<>'X' and  b.status<>'X'")));
    // Plan lines are offered only while their quantity less the finished quantity exceeds the
    // tolerance.
    QVERIFY(issueprod_plan_list_sql().contains(
        QStringLiteral("ph.status<>'X' and pl.qty-pl.finishqty>QTY_TOL()")));
    // The saved-line lookup quotes its key in the same way.
    QCOMPARE(issueprod_saved_line_sql(QStringLiteral("S'1")),
             QStringLiteral(" select KEYNO from IssueProdL where SOURCENO='S''1'"));
}

void tst_issueprod_rules::kitStatement_quantityWithAPointAtAnyLanguage()
{
    // French uses a decimal comma and a different group separator, so any locale-dependent
    // formatting would show up in the statements.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString sql = issueprod_kit_sql(QStringLiteral("P'1"), 2.5, QStringLiteral("D'1"));
    const QString small = issueprod_kit_sql(QStringLiteral("P"), 0.0001, QStringLiteral("D"));
    const QString large = issueprod_kit_sql(QStringLiteral("P"), 12345.6, QStringLiteral("D"));
    // The default is restored before any assertion, so a failing check cannot leave French
    // formatting for later tests.
    QLocale::setDefault(before);
    QVERIFY2(sql.endsWith(QStringLiteral(" from SP_ISSUEPRODBOM('P''1',2.5,'D''1')")), qPrintable(sql));
    // 0.0001 must appear in plain form, not in exponent notation.
    QVERIFY2(small.endsWith(QStringLiteral("SP_ISSUEPRODBOM('P',0.0001,'D')")), qPrintable(small));
    // no thousands separator either: it would split the argument
    QVERIFY2(large.endsWith(QStringLiteral("SP_ISSUEPRODBOM('P',12345.6,'D')")), qPrintable(large));
}

void tst_issueprod_rules::runningTotals_keptWithTheSession()
{
    // The datasets have no connection, so this case tests only the totals kept in the session.
    TdbOClientDataset header;
    TdbOClientDataset lines;
    TDocumentSession s(issueprod_document(), &header, &lines);
    QVERIFY(running_keys(s).isEmpty());
    QCOMPARE(running_total(s, QStringLiteral("L2")), 0.0);
    add_running_total(s, QStringLiteral("L2"), 0.1);
    add_running_total(s, QStringLiteral("L1"), 4);
    add_running_total(s, QStringLiteral("L2"), 0.2);
    // the keys in the order they first came, each sum rounded to 4 decimals (no binary tail)
    QCOMPARE(running_keys(s), (QStringList{QStringLiteral("L2"), QStringLiteral("L1")}));
    // 0.1 + 0.2 is stored as 0.3 once it is rounded to four decimals.
    QCOMPARE(running_total(s, QStringLiteral("L2")), 0.3);
    // a deleted line gives its quantity back; the key stays with its total of 0
    add_running_total(s, QStringLiteral("L1"), -4);
    QCOMPARE(running_total(s, QStringLiteral("L1")), 0.0);
    QCOMPARE(running_keys(s).size(), 2);
    add_running_total(s, QStringLiteral("L3"), 1.23456);
    // 1.23456 is kept as 1.2346, rounded at the fourth decimal.
    QCOMPARE(running_total(s, QStringLiteral("L3")), 1.2346);

    // The plan maximum starts at 0 and is kept in the session apart from the running totals.
    QCOMPARE(plan_maximum(s), 0.0);
    set_plan_maximum(s, 80);
    QCOMPARE(plan_maximum(s), 80.0);

    clear_running_totals(s);
    QVERIFY(running_keys(s).isEmpty());
    QCOMPARE(running_total(s, QStringLiteral("L2")), 0.0);
    QCOMPARE(plan_maximum(s), 80.0); // the plan line is not a running total
}

void tst_issueprod_rules::issuedTest_blankKeyRefusedBeforeTheDatabaseIsAsked()
{
    // the session's datasets have no connection: a question to the database would fail differently
    TdbOClientDataset header;
    TdbOClientDataset lines;
    TDocumentSession s(issueprod_document(), &header, &lines);
    // A key of two blanks counts as blank and is refused before any query.
    QCOMPARE(raised_message([&] { issueprod_check_issued(s, QStringLiteral("  "), 1); }),
             QStringLiteral("检查库存数量出错,物品编号不能为空!"));
    // the save's test of every running total with none kept asks nothing
    QCOMPARE(raised_message([&] { issueprod_check_issued(s, QStringLiteral("ALL"), 0); }), QString());
    // a blank key among the running totals is refused by the save as well
    add_running_total(s, QString(), 2);
    QCOMPARE(raised_message([&] { issueprod_check_issued(s, QStringLiteral("ALL"), 0); }),
             QStringLiteral("检查库存数量出错,物品编号不能为空!"));
}

void tst_issueprod_rules::definition_numbersAndDefaults()
{
    const TDocumentDefinition &d = issueprod_document();
    // The program id and the prefix IP identify the receipt's numbering.
    QCOMPARE(d.ProgramId, QStringLiteral("ISSUEPROD"));
    QCOMPARE(d.Prefix, QStringLiteral("IP"));
    QCOMPARE(d.HeaderItemField, QStringLiteral("ITEMNO"));
    // a receipt has no line amounts: nothing is summed into its header
    QVERIFY(d.LineAmountField.isEmpty() && d.LineSumField.isEmpty() && d.TotalField.isEmpty());
    // Every grid column needs a title, so the two comma lists must have the same length.
    QCOMPARE(d.GridTitles.split(QLatin1Char(',')).size(), d.GridColumns.split(QLatin1Char(',')).size());
}

QTEST_GUILESS_MAIN(tst_issueprod_rules)
#include "tst_issueprod_rules.moc"
