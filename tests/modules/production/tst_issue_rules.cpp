/*
 * Unit tests for the production issue rules, run without a database. Each check is called
 * directly, and raised_message captures the text it raises; an empty string means the call passed.
 * Line checks and kit preconditions are table-driven, so each row names the one rule that should
 * fire first. The tally tests feed a Stock double whose counter shows when on-hand figures are
 * consulted. The month-lock cases pass a predicate for closed months, so the header check runs
 * against both a stored date and a saved date.
 */
#include "support/raised_message.h"

#include "modules/production/issue_rules.h"

#include <QLocale>
#include <QtTest>

namespace {

// Item number shared by the tally tests; the expected refusal text embeds it as "[ MA ]".
const QString kA = QStringLiteral("MA");

// On-hand quantities by "item;&warehouse", counting the questions asked.
struct Stock
{
    // Keyed by TStockTally::Key so lookups match the keys given to issue_add_checked; a missing
    // key reads as 0 through QHash::value.
    QHash<QString, double> qty;
    // Incremented on every lookup, so runningTotals can compare it before and after a plain Add.
    int asked = 0;
    // The lambda captures this, so the Stock must outlive every call of the returned function, and
    // later inserts into qty are seen by it.
    TOnHand fn()
    {
        return [this](const QString &item, const QString &wh) {
            ++asked;
            return qty.value(TStockTally::Key(item, wh));
        };
    }
};

// Conversion double: BOX to PCS multiplies by 12, G to KG by 0.001, and any other pair by 1. So
// 2.5 BOX becomes 30 PCS, while 0.04 G becomes 0.00004 KG, which fails the converted-quantity
// check although 0.04 itself passes the entered-quantity check.
double factor(const QString &unit, const QString &stockUnit)
{
    return unit == QLatin1String("BOX") && stockUnit == QLatin1String("PCS") ? 12.0
           : unit == QLatin1String("G") && stockUnit == QLatin1String("KG")  ? 0.001
                                                                             : 1.0;
}

} // namespace

class tst_issue_rules : public QObject
{
    Q_OBJECT
private slots:
    void lineChecks_data();
    void lineChecks();
    void runningTotals_keepOnlyWhatPasses();
    void kitPreconditions_inOrder_data();
    void kitPreconditions_inOrder();
    void kitQuery_quantityWithADecimalPoint();
    void kitShortageMessage();
    void headerChecks();
    void monthLockOfAStoredIssue_data();
    void monthLockOfAStoredIssue();
};

// Each row breaks one rule, in check order, so the expected message pins which check fires. An
// empty message means the line passes, and qty is the stock-unit quantity it must then hold.
void tst_issue_rules::lineChecks_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("wh");
    QTest::addColumn<double>("unitQty");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("qty");
    const QString none;
    QTest::newRow("no item") << ""
                             << "生产领料"
                             << "WH01" << 1.0 << "PCS"
                             << "错误:物品不能为空 !" << 0.0;
    // ProductNo is always "PP", so an item of "PP" equals the product; only the rework type (返工领料)
    // may match it, as the next row shows.
    QTest::newRow("the product") << "PP"
                                 << "生产补料"
                                 << "WH01" << 1.0 << "PCS"
                                 << "错误:物品信息不能和生产物品相同,只有 返工领料 才能相同 !" << 0.0;
    QTest::newRow("the product, rework") << "PP"
                                         << "返工领料"
                                         << "WH01" << 1.0 << "PCS" << none << 1.0;
    QTest::newRow("no warehouse") << kA << "生产领料"
                                  << "" << 1.0 << "PCS"
                                  << "错误:领料仓库不能为空 !" << 0.0;
    // 0.00009 is refused as not greater than 0.
    QTest::newRow("zero") << kA << "生产领料"
                          << "WH01" << 0.00009 << "PCS"
                          << "错误:领料数量必须大于 0 !" << 0.0;
    QTest::newRow("no unit") << kA << "生产领料"
                             << "WH01" << 1.0 << ""
                             << "错误:数量单位或库存单位不能为空 !" << 0.0;
    QTest::newRow("converts to nothing") << kA << "生产领料"
                                         << "WH01" << 0.04 << "G"
                                         << "错误:转换成库存单位的数量(领料数量)必须大于 0 !" << 0.0;
    // 2.5 BOX × 12 = 30 PCS is expected in Qty.
    QTest::newRow("boxes") << kA << "生产领料"
                           << "WH01" << 2.5 << "BOX" << none << 30.0;
}

void tst_issue_rules::lineChecks()
{
    QFETCH(QString, item);
    QFETCH(QString, type);
    QFETCH(QString, wh);
    QFETCH(double, unitQty);
    QFETCH(QString, unit);
    QFETCH(QString, message);
    QFETCH(double, qty);
    TIssueLineValues line;
    line.ItemNo = item;
    line.ProductNo = QStringLiteral("PP");
    line.IssueType = type;
    line.WhVno = wh;
    line.UnitQty = unitQty;
    line.UnitNo = unit;
    // The stock unit follows the entered unit: G pairs with KG, and everything else, the empty
    // unit included, pairs with PCS.
    line.WhUnitNo = unit == QLatin1String("G") ? QStringLiteral("KG") : QStringLiteral("PCS");
    QCOMPARE(raised_message([&] { issue_check_line(line, factor); }), message);
    // Qty is compared only for rows that pass.
    if (message.isEmpty())
        QCOMPARE(line.Qty, qty);
}

void tst_issue_rules::runningTotals_keepOnlyWhatPasses()
{
    Stock stock;
    stock.qty.insert(TStockTally::Key(kA, "WH01"), 100);
    stock.qty.insert(TStockTally::Key(kA, "WH02"), 20);
    TStockTally totals;
    const QString wh1 = TStockTally::Key(kA, "WH01");
    const QString wh2 = TStockTally::Key(kA, "WH02");
    // 60 of the 100 on hand in WH01 passes and is added.
    issue_add_checked(totals, wh1, 60, stock.fn());
    // 60 + 40.0002 exceeds 100 by 0.0002, more than the tolerance, so the line is refused with the
    // on-hand figure in the text.
    QCOMPARE(raised_message([&] { issue_add_checked(totals, wh1, 40.0002, stock.fn()); }),
             QStringLiteral("错误:物品编号[ MA ]领料数量不能大于库存数量100"));
    QCOMPARE(totals.Sum(wh1), 60.0);                      // the refused line left the total as it was
    issue_add_checked(totals, wh1, 40.00009, stock.fn()); // within the tolerance
    issue_add_checked(totals, wh2, 20, stock.fn());
    // Keys keep insertion order, one entry per key, even though wh1 was added twice.
    QCOMPARE(totals.Keys, QStringList({wh1, wh2}));
    // Qtys holds the totals as text: 60 + 40.00009 = 100.00009 is written as 100.0001, rounded to
    // four decimals.
    QCOMPARE(totals.Qtys, QStringList({QStringLiteral("100.0001"), QStringLiteral("20")}));

    // 20 − 19.99995 leaves 0.00005, which counts as nothing, so the entry is dropped.
    totals.Remove(wh2, 19.99995); // at the tolerance the key goes
    QCOMPARE(totals.Keys, QStringList({wh1}));
    totals.Remove(wh1, 0.5);
    // 100.00009 − 0.5 reads back as 99.5001, the four-decimal figure.
    QCOMPARE(totals.Sum(wh1), 99.5001);
    totals.Remove(TStockTally::Key(kA, "WH09"), 5); // not held: nothing
    QCOMPARE(totals.Keys.size(), 1);
    totals.Add(wh2, 500); // a kit line: no question asked
    const int asked = stock.asked;
    // Add sums onto an existing key without any stock lookup: 500 + 1 = 501, and the counter is
    // unchanged.
    totals.Add(wh2, 1);
    QCOMPARE(stock.asked, asked);
    QCOMPARE(totals.Sum(wh2), 501.0);
}

// Each row fixes every earlier field so only the next precondition fails: department, then type,
// then product, then quantity, then existing lines. Only 生产领料 and 外发领料 pass the type check.
void tst_issue_rules::kitPreconditions_inOrder_data()
{
    QTest::addColumn<QString>("dept");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("product");
    QTest::addColumn<double>("qty");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<QString>("message");
    QTest::newRow("no department first") << ""
                                         << "其他领料"
                                         << "" << 0.0 << true << "错误:领料部门不能为空 !";
    QTest::newRow("type before product")
        << "999"
        << "生产补料"
        << "" << 0.0 << true << "错误:只有领料类型为 生产领料 和 外发领料 才能用BOM成套领料 !";
    QTest::newRow("no product") << "999"
                                << "外发领料"
                                << "" << 0.0 << true << "错误:生产物品不能为空 !";
    // 0.00009 is refused and 0.0001 in "allowed" passes, placing the cutoff between them.
    QTest::newRow("no quantity") << "999"
                                 << "生产领料"
                                 << "PP" << 0.00009 << true << "错误:数量必须大于0才能使用该功能!";
    QTest::newRow("lines present") << "999"
                                   << "生产领料"
                                   << "PP" << 1.0 << true
                                   << "错误:表格中已存在领料数据,不能用BOM表批量领料 !";
    QTest::newRow("allowed") << "999"
                             << "外发领料"
                             << "PP" << 0.0001 << false << "";
}

void tst_issue_rules::kitPreconditions_inOrder()
{
    QFETCH(QString, dept);
    QFETCH(QString, type);
    QFETCH(QString, product);
    QFETCH(double, qty);
    QFETCH(bool, lines);
    QFETCH(QString, message);
    QCOMPARE(raised_message([&] { issue_check_kit_allowed(dept, type, product, qty, lines); }), message);
}

void tst_issue_rules::kitQuery_quantityWithADecimalPoint()
{
    // A workstation writing decimal commas must still send a number the server reads.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Under a German default locale the SQL must still use a decimal point. Here 1234.56789 is
    // written as 1234.5679, the quote in P'1 is doubled, and a whole 5 has no fraction.
    const QString sql = issue_kit_sql(QStringLiteral("P'1"), 1234.56789);
    const QString whole = issue_kit_sql(QStringLiteral("PP"), 5);
    // The locale is restored before verifying, because a failing QVERIFY returns early and would
    // leave German in place for later tests.
    QLocale::setDefault(saved);
    QVERIFY2(sql.endsWith(QStringLiteral("from SP_ISSUEBOM('P''1',1234.5679)")), qPrintable(sql));
    QVERIFY2(whole.endsWith(QStringLiteral("from SP_ISSUEBOM('PP',5)")), qPrintable(whole));
}

void tst_issue_rules::kitShortageMessage()
{
    TIssueKitRow row;
    row.HaveError = true;
    row.ItemNo = QStringLiteral("MB");
    row.WhVno = QStringLiteral("WH01");
    row.NeedQty = 1234.5;
    row.IssueQty = 3;
    // NeedQty is shown with a thousands separator (1,234.5), and IssueQty 3 without decimals.
    QCOMPARE(issue_kit_shortage_message(row),
             QStringLiteral("物料编号 [MB] 需求数量(1,234.5) > 领料仓库编号 [WH01] "
                            "中的库存数量(3),请调整库存后再做BOM批量领料 !"));
    const TIssueKitRow ok;
    const QList<TIssueKitRow> rows{ok, row, ok};
    // The result is a pointer into the list, compared by address with the error row; with no
    // HaveError row it is nullptr.
    QCOMPARE(issue_kit_first_shortage(rows), &rows.at(1));
    const QList<TIssueKitRow> covered{ok, ok};
    QCOMPARE(issue_kit_first_shortage(covered), nullptr);
}

// Date, department and type are checked before the month lock: the lock predicate is never asked
// while any of them fails.
void tst_issue_rules::headerChecks()
{
    const QDate today(2026, 12, 13);
    const QDate none;
    int asked = 0;
    const auto locked = [&](const QDate &) {
        ++asked;
        return true;
    };
    QCOMPARE(raised_message([&] {
                 // A date 8001 days before today is refused as out of range.
                 issue_check_header(today.addDays(-8001), today, "PP", "999", "生产领料", none, locked);
             }),
             QStringLiteral("请输入正确的领料日期 !"));
    QCOMPARE(raised_message([&] { issue_check_header(today, today, "PP", "", "生产领料", none, locked); }),
             QStringLiteral("错误:领料部门不能为空 !"));
    QCOMPARE(raised_message([&] { issue_check_header(today, today, "PP", "999", "", none, locked); }),
             QStringLiteral("错误:领料类型不能为空 !"));
    QCOMPARE(asked, 0);
    // With every field valid, the predicate reports the month locked, and the refusal starts with
    // the lock text.
    QVERIFY(raised_message([&] {
                issue_check_header(today, today, "PP", "999", "生产领料", none, locked);
            }).startsWith(QStringLiteral("该日期的月份数据已被锁定")));
}

// A stored issue is checked at every save: its date as saved and, when the date changed, the date it had.
void tst_issue_rules::monthLockOfAStoredIssue_data()
{
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<QDate>("saved");
    QTest::addColumn<bool>("refused");
    // The predicate below closes only month 9, so open falls in an open month and closed in a
    // closed one.
    const QDate open(2026, 11, 10), closed(2026, 9, 10);
    QTest::newRow("unchanged in an open month") << open << open << false;
    QTest::newRow("unchanged in a closed month") << closed << closed << true;
    QTest::newRow("moved into a closed month") << open << closed << true;
    // Moving out of a closed month is still refused, because the stored date is checked as well as
    // the saved one.
    QTest::newRow("moved out of a closed month") << closed << open << true;
}

void tst_issue_rules::monthLockOfAStoredIssue()
{
    QFETCH(QDate, stored);
    QFETCH(QDate, saved);
    QFETCH(bool, refused);
    const auto closedMonths = [](const QDate &d) { return d.month() == 9; };
    const QString message = raised_message([&] {
        // Today is fixed so that the date-range check does not depend on the run date.
        issue_check_header(saved, QDate(2026, 12, 13), "PP", "999", "生产领料", stored, closedMonths);
    });
    QCOMPARE(message.startsWith(QStringLiteral("该日期的月份数据已被锁定")), refused);
    // On open-month rows the message must be fully empty, so no other header check fires either.
    if (!refused)
        QCOMPARE(message, QString());
}

QTEST_MAIN(tst_issue_rules)
#include "tst_issue_rules.moc"
