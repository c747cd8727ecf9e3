// Production from stock without a screen: the key of an item in a warehouse, the line, stock and header
// checks in their order with their refusals and the tolerance at each boundary, and the statements with
// hostile input.

#include "support/raised_message.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/document/document_session.h"
#include "modules/production/product_rules.h"
#include "modules/production/prodin_rules.h"

#include <QtTest>

namespace {

// The product of the good header and of every line check. A row that writes it with a leading
// blank shows the comparison trims.
const QString kPiProduct = QStringLiteral("PROD-P");

// A header that passes every check; each case spoils one field.
TProdinHeaderValues pi_good_header(const QDate &today)
{
    // UnitPrice, UseQty and StoredBookDate keep their defaults. Qty 10 is what the UseQty rows are
    // measured against.
    TProdinHeaderValues h;
    h.BookDate = today;
    h.ItemNo = kPiProduct;
    h.ItemCName = QStringLiteral("产品P");
    h.WhVno = QStringLiteral("WH02");
    h.Qty = 10;
    h.LineCount = 1;
    return h;
}

} // namespace

// QtTest runs each slot once for every row added by the _data slot of the same name.
class tst_prodin_rules : public QObject
{
    Q_OBJECT
private slots:
    void stockKey_itemAndWarehouseKeptApart();
    void lineCommands_data();
    void lineCommands();
    void materialLine_data();
    void materialLine();
    void stockQuantity_data();
    void stockQuantity();
    void header_data();
    void header();
    void header_lockedMonthAfterTheFields();
    void statements_quoteWhatTheClerkTyped();
    void stockTest_blankItemRefusedBeforeTheDatabaseIsAsked();
    void definition_numbersTheDocument();
};

void tst_prodin_rules::stockKey_itemAndWarehouseKeptApart()
{
    // an item code ending as another starts cannot make two keys one
    QVERIFY(prodin_stock_key(QStringLiteral("A"), QStringLiteral("BC"))
            != prodin_stock_key(QStringLiteral("AB"), QStringLiteral("C")));
    // what the clerk's blanks change is nothing
    QCOMPARE(prodin_stock_key(QStringLiteral(" MAT-A "), QStringLiteral("WH01 ")),
             prodin_stock_key(QStringLiteral("MAT-A"), QStringLiteral("WH01")));
    // One item in two warehouses gives two keys.
    QVERIFY(prodin_stock_key(QStringLiteral("MAT-A"), QStringLiteral("WH01"))
            != prodin_stock_key(QStringLiteral("MAT-A"), QStringLiteral("WH02")));
    // The key begins with the trimmed item code.
    QVERIFY(prodin_stock_key(QStringLiteral("MAT-A"), QStringLiteral("WH01"))
                .startsWith(QStringLiteral("MAT-A")));
}

// The three message columns are what the new-line, edit and delete checks raise; an empty one
// means no refusal. A used quantity of 0.00009 counts as nothing used and 0.0001 as used, so the
// tolerance boundary lies between them.
void tst_prodin_rules::lineCommands_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<double>("usedQty");
    QTest::addColumn<QString>("newLine");
    QTest::addColumn<QString>("editLine");
    QTest::addColumn<QString>("deleteLine");
    const QString noProduct = QStringLiteral("错误:生产的物品不能为空,请先输入生产物品 !");
    const QString usedNew = QStringLiteral("错误:生产物品的已用数量大于0,不能新增用料了!");
    const QString usedDelete = QStringLiteral("错误:生产物品的已用数量大于0,不能删除用料信息!");
    QTest::newRow("nothing used") << kPiProduct << 0.0 << ""
                                  << ""
                                  << "";
    QTest::newRow("used within the tolerance") << kPiProduct << 0.00009 << ""
                                               << ""
                                               << "";
    QTest::newRow("used") << kPiProduct << 0.0001 << usedNew << "" << usedDelete;
    // A blank product stops the new-line and edit checks before the used quantity is looked at.
    // The delete check takes only the quantity, so 3.0 still refuses there.
    QTest::newRow("no product before the used quantity")
        << "  " << 3.0 << noProduct << noProduct << usedDelete;
}

void tst_prodin_rules::lineCommands()
{
    QFETCH(QString, product);
    QFETCH(double, usedQty);
    QFETCH(QString, newLine);
    QFETCH(QString, editLine);
    QFETCH(QString, deleteLine);
    // Each check runs on its own. raised_message gives the raised text, and an empty string when
    // the call returned.
    QCOMPARE(raised_message([&] { prodin_check_new_line(product, usedQty); }), newLine);
    QCOMPARE(raised_message([&] { prodin_check_line_allowed(product); }), editLine);
    QCOMPARE(raised_message([&] { prodin_check_delete_line(usedQty); }), deleteLine);
}

// The rows fix the order of the line checks. A blank item or a blank name gets one message. Next
// comes the product after trimming, then quantity below zero, and the warehouse last. The row with
// no warehouse and -1 gets the quantity refusal.
void tst_prodin_rules::materialLine_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("wh");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("message");
    const QString noItem = QStringLiteral("错误:物品不能为空 !");
    const QString same = QStringLiteral("错误:原料物品不能和生产物品相同 !");
    const QString below = QStringLiteral("错误:用料数量不能小于 0 !");
    const QString noWh = QStringLiteral("错误:仓库编号不能为空 !");
    QTest::newRow("a material") << "MAT-A"
                                << "原料A"
                                << "WH01" << 6.0 << "";
    QTest::newRow("blank item") << " "
                                << "原料A"
                                << "WH01" << 6.0 << noItem;
    QTest::newRow("item without its name") << "MAT-A"
                                           << " "
                                           << "WH01" << 6.0 << noItem;
    QTest::newRow("the product") << " PROD-P"
                                 << "产品P"
                                 << "WH02" << 6.0 << same;
    QTest::newRow("zero takes nothing") << "MAT-A"
                                        << "原料A"
                                        << "WH01" << 0.0 << "";
    QTest::newRow("below zero within the tolerance") << "MAT-A"
                                                     << "原料A"
                                                     << "WH01" << -0.00009 << "";
    QTest::newRow("below zero") << "MAT-A"
                                << "原料A"
                                << "WH01" << -0.0001 << below;
    QTest::newRow("below zero before the warehouse") << "MAT-A"
                                                     << "原料A"
                                                     << "" << -1.0 << below;
    QTest::newRow("blank warehouse") << "MAT-A"
                                     << "原料A"
                                     << " " << 1.0 << noWh;
}

void tst_prodin_rules::materialLine()
{
    QFETCH(QString, item);
    QFETCH(QString, name);
    QFETCH(QString, wh);
    QFETCH(double, qty);
    QFETCH(QString, message);
    // The braces fill item, name, warehouse, product and quantity in that order.
    QCOMPARE(raised_message([&] { prodin_check_line({item, name, wh, kPiProduct, qty}); }), message);
}

// The quantity may pass the stock by less than 0.0001. The refusal quotes the item as typed, quote
// included. The stock is printed with separators and only the decimals it has: 14 shows as 14,
// 2345.25 as 2,345.25. A blank item is refused even for quantity 0.
void tst_prodin_rules::stockQuantity_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("message");
    QTest::newRow("all of it") << "MAT-A" << 14.0 << 14.0 << "";
    QTest::newRow("over within the tolerance") << "MAT-A" << 14.00009 << 14.0 << "";
    QTest::newRow("over") << "MAT-A" << 14.0001 << 14.0 << "错误:物品编号[ MAT-A ]用料数量不能大于库存数量14";
    QTest::newRow("no stock row") << "MAT'B" << 1.0 << 0.0
                                  << "错误:物品编号[ MAT'B ]用料数量不能大于库存数量0";
    QTest::newRow("stock with decimals")
        << "MAT-A" << 3000.0 << 2345.25 << "错误:物品编号[ MAT-A ]用料数量不能大于库存数量2,345.25";
    QTest::newRow("no item, even for nothing") << "" << 0.0 << 5.0 << "检查库存数量出错,物品编号不能为空!";
}

void tst_prodin_rules::stockQuantity()
{
    QFETCH(QString, item);
    QFETCH(double, qty);
    QFETCH(double, stock);
    QFETCH(QString, message);
    QCOMPARE(raised_message([&] { prodin_check_stock_qty(item, qty, stock); }), message);
}

// Each row names the one field it spoils and carries the new value in a QVariant. An empty field,
// as in "all good", changes nothing. Quantity and price of 0 pass. With Qty 10, a UseQty of
// 10.00009 passes and 10.0001 is refused.
void tst_prodin_rules::header_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    const QDate today(2026, 5, 10);
    QTest::newRow("all good") << "" << QVariant() << "";
    QTest::newRow("no date") << "BookDate" << QVariant(QDate()) << "请输入正确的生产日期 !";
    // 8001 days back from today is refused by the same message as a missing date.
    QTest::newRow("date too far back")
        << "BookDate" << QVariant(today.addDays(-8001)) << "请输入正确的生产日期 !";
    QTest::newRow("price below zero") << "UnitPrice" << QVariant(-0.0001) << "错误:生产单价不能小于 0 !";
    QTest::newRow("no price") << "UnitPrice" << QVariant(0.0) << "";
    QTest::newRow("blank product") << "ItemNo" << QVariant(" ") << "错误:生产的物品不能为空 !";
    QTest::newRow("product without its name") << "ItemCName" << QVariant(" ") << "错误:生产的物品不能为空 !";
    QTest::newRow("blank warehouse") << "WhVno" << QVariant(" ") << "错误:生产物品的仓库不能为空 !";
    QTest::newRow("quantity zero is stored") << "Qty" << QVariant(0.0) << "";
    QTest::newRow("quantity below zero") << "Qty" << QVariant(-0.0001) << "错误:生产数量不能小于 0 !";
    QTest::newRow("used more than produced")
        << "UseQty" << QVariant(10.0001) << "错误:生产数量不能小于已用数量 !";
    QTest::newRow("used all of it") << "UseQty" << QVariant(10.00009) << "";
    QTest::newRow("no materials") << "LineCount" << QVariant(0)
                                  << "错误:生产物料不能为空,下面的表格中至少要有一条数据 !";
}

void tst_prodin_rules::header()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    // A fixed today makes the too-far-back row give the same result on any run.
    const QDate today(2026, 5, 10);
    TProdinHeaderValues h = pi_good_header(today);
    if (field == QLatin1String("BookDate"))
        h.BookDate = value.toDate();
    else if (field == QLatin1String("UnitPrice"))
        h.UnitPrice = value.toDouble();
    else if (field == QLatin1String("ItemNo"))
        h.ItemNo = value.toString();
    else if (field == QLatin1String("ItemCName"))
        h.ItemCName = value.toString();
    else if (field == QLatin1String("WhVno"))
        h.WhVno = value.toString();
    else if (field == QLatin1String("Qty"))
        h.Qty = value.toDouble();
    else if (field == QLatin1String("UseQty"))
        h.UseQty = value.toDouble();
    else if (field == QLatin1String("LineCount"))
        h.LineCount = value.toInt();
    // Counts how often the month-lock callback is asked. The callback answers false, meaning the
    // month is open.
    int asked = 0;
    QCOMPARE(raised_message([&] {
                 prodin_check_header(h, today, [&](const QDate &) {
                     ++asked;
                     return false;
                 });
             }),
             message);
    // The lock is asked only when every field passed. So a row with a message never reaches the
    // lock, and one without must reach it.
    QCOMPARE(asked > 0, message.isEmpty());
}

void tst_prodin_rules::header_lockedMonthAfterTheFields()
{
    const QDate today(2026, 5, 10);
    // Every month is locked here.
    const auto locked = [](const QDate &) { return true; };
    TProdinHeaderValues h = pi_good_header(today);
    QCOMPARE(raised_message([&] { prodin_check_header(h, today, locked); }), month_locked_message(today));
    // With no lines, the field refusal wins over the locked month, so the fields are checked
    // first.
    h.LineCount = 0;
    QCOMPARE(raised_message([&] { prodin_check_header(h, today, locked); }),
             QStringLiteral("错误:生产物料不能为空,下面的表格中至少要有一条数据 !"));
    // a stored document moved out of a locked month is refused for the month it leaves
    h = pi_good_header(today);
    // Only month 3 is locked. The new book date's month is open, but the stored date's month is
    // not, and that month is the one named in the refusal.
    h.StoredBookDate = QDate(2026, 3, 1);
    QCOMPARE(
        raised_message([&] { prodin_check_header(h, today, [](const QDate &d) { return d.month() == 3; }); }),
        month_locked_message(QDate(2026, 3, 1)));
}

void tst_prodin_rules::statements_quoteWhatTheClerkTyped()
{
    // Every single quote is doubled, so the typed text stays inside its literal. MAT'A becomes
    // 'MAT''A'.
    QCOMPARE(prodin_stock_sql(QStringLiteral("MAT'A"), QStringLiteral("W' or '1'='1")),
             QStringLiteral("select qty from whh where itemno='MAT''A' and whvno='W'' or ''1''=''1'"));
    QCOMPARE(prodin_saved_line_sql(QStringLiteral("S'1")),
             QStringLiteral(" select KEYNO from ProdL where SOURCENO='S''1'"));
    // the stock list: rows above zero with their own warehouse, the quantity to 4 decimals
    const QString list = prodin_stock_list_sql();
    // The failure message prints the whole statement.
    QVERIFY2(list.contains(QStringLiteral("h.whvno,round(h.qty,4) qty")), qPrintable(list));
    QVERIFY2(list.contains(QStringLiteral("h.qty>QTY_TOL()")), qPrintable(list));
    // Product rows with status 'X' are left out.
    QVERIFY(prodin_product_list_sql().contains(QStringLiteral("b.status<>'X'")));
}

void tst_prodin_rules::stockTest_blankItemRefusedBeforeTheDatabaseIsAsked()
{
    TdbOClientDataset header;
    TdbOClientDataset lines;
    // The session is built on two empty datasets with no database. The blank-item case must be
    // refused without one.
    TDocumentSession s(prodin_document(), &header, &lines);
    QCOMPARE(raised_message([&] {
                 // The blank item is trimmed away inside the key, and the check refuses it.
                 prodin_check_stock(s, prodin_stock_key(QStringLiteral(" "), QStringLiteral("WH01")), 1);
             }),
             QStringLiteral("检查库存数量出错,物品编号不能为空!"));
    // "ALL" with no running totals has nothing to walk, so nothing is raised.
    QCOMPARE(raised_message([&] { prodin_check_stock(s, QStringLiteral("ALL"), 0); }), QString());
    // the running totals the save tests are the session's, kept by item and warehouse
    add_running_total(s, prodin_stock_key(QString(), QStringLiteral("WH01")), 2);
    QCOMPARE(raised_message([&] { prodin_check_stock(s, QStringLiteral("ALL"), 0); }),
             QStringLiteral("检查库存数量出错,物品编号不能为空!"));
}

void tst_prodin_rules::definition_numbersTheDocument()
{
    const TDocumentDefinition &d = prodin_document();
    QCOMPARE(d.ProgramId, QStringLiteral("PRODIN"));
    QCOMPARE(d.Prefix, QStringLiteral("PR"));
    // Titles and columns are comma lists of equal length, so every column has a title.
    QCOMPARE(d.GridTitles.split(QLatin1Char(',')).size(), d.GridColumns.split(QLatin1Char(',')).size());
}

// Runs without a GUI application. The moc include is needed because the Q_OBJECT class is declared
// in this file.
QTEST_GUILESS_MAIN(tst_prodin_rules)
#include "tst_prodin_rules.moc"
