// The stock screens' rules without a window: each grid's titles and fields in step (with and without the
// amounts right, the price and amount columns titled as what they hold), the footer and average texts,
// the monthly receipts' period, every statement run on a real database copy with hostile input,
// the on-hand search deciding which rows come back, and each report's definition naming in its grids and
// sorts only columns its statement returns.

#include "support/raised_message.h"
#include "support/testdb.h"

#include "modules/stock/stock_query_rules.h"

#include "support/grid_columns.h"
#include "support/statement_columns.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Every slot runs without a window. The statement slots construct their TestDatabase inside the
// slot, once per data row.
class tst_stock_query_rules : public QObject
{
    Q_OBJECT
private slots:
    void grids_titlesAndFieldsInStep_data();
    void grids_titlesAndFieldsInStep();
    void grids_withoutTheAmountsRightNoPriceOrAmount();
    void footerAndAverage_data();
    void footerAndAverage();
    void footer();
    void periodText_data();
    void periodText();
    void monthlyReceipts_businessMonthAcrossTheYear();
    void onHandSearch_data();
    void onHandSearch();
    void statements_runOnTheDatabase();
    void definitions_nameColumnsOfTheirStatement_data();
    void definitions_nameColumnsOfTheirStatement();
};

void tst_stock_query_rules::grids_titlesAndFieldsInStep_data()
{
    // Each row gives the comma-separated title list and field list of one grid, a field name, and
    // the title expected at that field's position.
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::newRow("on hand: average price")
        << whquery_onhand_titles(true) << whquery_onhand_fields(true) << "avgprice"
        << "平均单价";
    QTest::newRow("on hand: amount") << whquery_onhand_titles(true) << whquery_onhand_fields(true) << "allamt"
                                     << "库存金额";
    QTest::newRow("on hand: quantity, no amounts")
        << whquery_onhand_titles(false) << whquery_onhand_fields(false) << "qty"
        << "库存数量";
    // ename is checked as the last column without amounts, so both lists must still line up after
    // the price and amount entries are dropped.
    QTest::newRow("on hand: last column, no amounts")
        << whquery_onhand_titles(false) << whquery_onhand_fields(false) << "ename"
        << "英文名称";
    QTest::newRow("ledger: price") << whquery_ledger_titles(true) << whquery_ledger_fields(true)
                                   << "unitprice"
                                   << "单价";
    QTest::newRow("ledger: prefix after the price")
        << whquery_ledger_titles(true) << whquery_ledger_fields(true) << "prefixid"
        << "前缀";
    // prefixid follows the price column, so it is checked with and without amounts; dropping a
    // title but keeping its field would shift it.
    QTest::newRow("ledger: prefix, no amounts")
        << whquery_ledger_titles(false) << whquery_ledger_fields(false) << "prefixid"
        << "前缀";
    QTest::newRow("ledger: party, no amounts")
        << whquery_ledger_titles(false) << whquery_ledger_fields(false) << "ocname"
        << "厂家名称";
    QTest::newRow("layers: price") << whquery_layer_titles(true) << whquery_layer_fields(true) << "unitprice"
                                   << "单价";
    QTest::newRow("layers: what is left")
        << whquery_layer_titles(false) << whquery_layer_fields(false) << "chaqty"
        << "可用数量";
    QTest::newRow("detail: price") << whdetail_grid_titles(true, false) << whdetail_grid_fields(true)
                                   << "ounitprice"
                                   << "单价";
    QTest::newRow("detail: warehouse")
        << whdetail_grid_titles(false, false) << whdetail_grid_fields(false) << "owhcname"
        << "仓库";
    // English titles come from the second flag of whdetail_grid_titles, while the field list is
    // the same as for Chinese.
    QTest::newRow("detail in English: price")
        << whdetail_grid_titles(true, true) << whdetail_grid_fields(true) << "ounitprice"
        << "Price";
    QTest::newRow("detail in English: party id")
        << whdetail_grid_titles(false, true) << whdetail_grid_fields(false) << "ovendorcustid"
        << "Vendor/Customer ID";
}

void tst_stock_query_rules::grids_titlesAndFieldsInStep()
{
    QFETCH(QString, titles);
    QFETCH(QString, fields);
    QFETCH(QString, field);
    QFETCH(QString, title);
    // The counts are compared first, so a length mismatch is reported as such before grid_title_of
    // pairs entries by position.
    QCOMPARE(titles.split(QLatin1Char(',')).size(), fields.split(QLatin1Char(',')).size());
    QCOMPARE(grid_title_of(titles, fields, field), title);
}

void tst_stock_query_rules::grids_withoutTheAmountsRightNoPriceOrAmount()
{
    const QStringList grids = {whquery_onhand_fields(false), whquery_ledger_fields(false),
                               whquery_layer_fields(false), whdetail_grid_fields(false)};
    for (const QString &fields : grids)
        for (const QString &f : fields.split(QLatin1Char(','))) {
            // A field entry may carry a suffix after ':'. Only the part before it is the name,
            // lower-cased before the check.
            const QString name = f.section(QLatin1Char(':'), 0, 0).toLower();
            QVERIFY2(!name.contains(QLatin1String("price")) && !name.contains(QLatin1String("amt")),
                     qPrintable(fields));
        }
    // Titles are searched as whole strings for the Chinese price and amount words, such as 单价,
    // which is paired with unitprice above.
    for (const QString &titles : {whquery_onhand_titles(false), whquery_ledger_titles(false),
                                  whquery_layer_titles(false), whdetail_grid_titles(false, false)})
        QVERIFY2(!titles.contains(QStringLiteral("单价")) && !titles.contains(QStringLiteral("金额")),
                 qPrintable(titles));
    // The English detail titles without the right must not contain "Price" either.
    QVERIFY(!whdetail_grid_titles(false, true).contains(QLatin1String("Price")));
}

void tst_stock_query_rules::footerAndAverage_data()
{
    // Each row gives an amount, a quantity and the expected text of amount ÷ quantity, with "-"
    // passed as the text for a zero quantity.
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("average");
    // 10 ÷ 3 = 3.33333… is cut to four decimals, while 10 ÷ 4 = 2.5 is padded to two.
    QTest::newRow("four decimals kept") << 10.0 << 3.0 << "3.3333";
    QTest::newRow("two decimals at least") << 10.0 << 4.0 << "2.50";
    // 123456 ÷ 2 = 61728 gains a thousands separator and two decimals.
    QTest::newRow("thousands") << 123456.0 << 2.0 << "61,728.00";
    QTest::newRow("stock below zero") << 10.0 << -4.0 << "-2.50";
    QTest::newRow("zero quantity") << 10.0 << 0.0 << "-";
    // In doubles, 0.1 + 0.2 − 0.3 is about 5.6e-17, not 0, yet it must count as zero. The next
    // row's 0.0002 lies above the tolerance and gives 1 ÷ 0.0002 = 5000.
    QTest::newRow("zero but for the binary tail") << 10.0 << 0.1 + 0.2 - 0.3 << "-";
    QTest::newRow("just above the tolerance") << 1.0 << 0.0002 << "5,000.00";
}

void tst_stock_query_rules::footerAndAverage()
{
    QFETCH(double, amount);
    QFETCH(double, qty);
    QFETCH(QString, average);
    QCOMPARE(stock_average_price_text(amount, qty, QStringLiteral("-")), average);
}

void tst_stock_query_rules::footer()
{
    // two decimals, no thousands separator, no sign on a sum that shows as zero
    QCOMPARE(whquery_footer_text(12345.678), QStringLiteral("12345.68"));
    QCOMPARE(whquery_footer_text(0), QStringLiteral("0.00"));
    // -0.004 rounds to 0.00, and the minus sign is dropped with it.
    QCOMPARE(whquery_footer_text(-0.004), QStringLiteral("0.00"));
    QCOMPARE(whquery_footer_text(-2.5), QStringLiteral("-2.50"));
}

void tst_stock_query_rules::periodText_data()
{
    // A period is "yyyy.M" or "yyyy.MM". The text runs from the 21st of the month before to the
    // 20th of the month.
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("text");
    QTest::newRow("a month") << "2013.05"
                             << "2013年04月21日至2013年05月20日";
    QTest::newRow("January starts in December") << "2024.01"
                                                << "2023年12月21日至2024年01月20日";
    // " 2024.3 " is trimmed, and a one-digit month is accepted.
    QTest::newRow("one digit and blanks") << " 2024.3 "
                                          << "2024年02月21日至2024年03月20日";
    // Any period that does not parse gives an empty string: months 0 and 13, a third part,
    // letters, or empty input.
    QTest::newRow("month 0") << "2024.00"
                             << "";
    QTest::newRow("month 13") << "2024.13"
                              << "";
    QTest::newRow("no month") << "2024"
                              << "";
    QTest::newRow("a day as well") << "2024.03.01"
                                   << "";
    QTest::newRow("letters") << "abcd.05"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_stock_query_rules::periodText()
{
    QFETCH(QString, period);
    QFETCH(QString, text);
    QCOMPARE(inwhmonth_period_text(period), text);
}

void tst_stock_query_rules::monthlyReceipts_businessMonthAcrossTheYear()
{
    // " V'1 " is trimmed, its quote doubled and the result wrapped in %. The statement starts with
    // a space and lists the five columns the report reads.
    QCOMPARE(inwhmonth_sql(2024, 1, QStringLiteral(" V'1 "), QStringLiteral("厂")),
             QStringLiteral(" select odates,ovendorid,ovendorcname,oin_amt,oout_amt from sp_inwhmonth("
                            "'12/21/2023','01/20/2024','%V''1%','%厂%')"));
    // December's business month stays within one year: 21 November to 20 December 2024.
    QVERIFY(inwhmonth_sql(2024, 12, QString(), QString())
                .contains(QStringLiteral("('11/21/2024','12/20/2024',")));
    // March of a leap year starts on 21 February
    QVERIFY(
        inwhmonth_sql(2024, 3, QString(), QString()).contains(QStringLiteral("('02/21/2024','03/20/2024',")));
}

void tst_stock_query_rules::onHandSearch_data()
{
    // Each row gives the item and name filters, the warehouse, the in-stock-only flag, and the
    // expected rows as "item|warehouse", sorted.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("wh");
    QTest::addColumn<bool>("onlyInStock");
    QTest::addColumn<QStringList>("found");
    // "TQ'" matches only TQ'1, so the quote is kept as text and taken as part of the code.
    QTest::newRow("a quote in the code") << "TQ'"
                                         << ""
                                         << "" << false << QStringList{"TQ'1|TW1"};
    // Blanks around the code are trimmed. With in-stock-only set, TQ2 at TW1 drops out because its
    // quantity is stored as zero.
    QTest::newRow("part of the code, in stock only") << " TQ "
                                                     << ""
                                                     << "" << true << QStringList{"TQ'1|TW1", "TQ2|TW2"};
    QTest::newRow("part of the code, every row")
        << "TQ"
        << ""
        << "" << false << QStringList{"TQ'1|TW1", "TQ2|TW1", "TQ2|TW2"};
    // 螺'丝 sits in the middle of 长螺'丝, so the name is matched anywhere in it, not only at the
    // start. The warehouse then narrows the result to TW1.
    QTest::newRow("by name and warehouse") << ""
                                           << "螺'丝"
                                           << "TW1" << false << QStringList{"TQ'1|TW1"};
    // Text shaped like a statement is taken as an item code. No item has that code, so nothing
    // comes back, and the statement must still run.
    QTest::newRow("a statement typed") << "' or 1=1 --"
                                       << ""
                                       << "" << false << QStringList{};
}

void tst_stock_query_rules::onHandSearch()
{
    QFETCH(QString, item);
    QFETCH(QString, name);
    QFETCH(QString, wh);
    QFETCH(bool, onlyInStock);
    QFETCH(QStringList, found);
    // The database is constructed inside the slot, once for each data row.
    TestDatabase copy;
    QVERIFY(copy.isValid());
    QSqlDatabase db = copy.connection();
    const struct
    {
        const char *item, *name;
    } items[] = {{"TQ''1", "长螺''丝"}, {"TQ2", "垫片"}};
    for (const auto &i : items)
        TESTDB_EXEC(db,
                    QStringLiteral("insert into QXITEM (ITEMNO, KEYNO, CNAME, UNITVNO, WHVNO, STATUS) values "
                                   "('%1', '%1', '%2', 'PCS', 'TW1', 'O')")
                        .arg(QString::fromUtf8(i.item), QString::fromUtf8(i.name)));
    // The stock is: TQ'1 with 5 at TW1, TQ2 with a near-zero row at TW1, and TQ2 with 2 at TW2.
    TESTDB_EXEC(
        db, QStringLiteral("insert into WHH (KEYNO, ITEMNO, WHVNO, QTY) values ('TQK1', 'TQ''1', 'TW1', 5)"));
    // stored to four decimals, as nothing: not in stock
    TESTDB_EXEC(
        db,
        QStringLiteral("insert into WHH (KEYNO, ITEMNO, WHVNO, QTY) values ('TQK2', 'TQ2', 'TW1', 0.00004)"));
    TESTDB_EXEC(
        db, QStringLiteral("insert into WHH (KEYNO, ITEMNO, WHVNO, QTY) values ('TQK3', 'TQ2', 'TW2', 2)"));
    QSqlQuery q(db);
    const QString sql = whquery_sql(item, name, wh, onlyInStock);
    QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
    QStringList got;
    // Column 0 holds the item number and column 2 the warehouse. Both are trimmed, and the list is
    // sorted, so the statement's own row order is not tested.
    while (q.next())
        got << q.value(0).toString().trimmed() + QLatin1Char('|') + q.value(2).toString().trimmed();
    got.sort();
    QCOMPARE(got, found);
}

void tst_stock_query_rules::statements_runOnTheDatabase()
{
    TestDatabase copy;
    QVERIFY(copy.isValid());
    QSqlDatabase db = copy.connection();
    // Every filter here gets a quote followed by a condition true for any row. Each statement must
    // run and, with the quote kept as text, match nothing.
    const QString hostile = QStringLiteral("A' or '1'='1");
    const QStringList statements = {
        whquery_ledger_sql(hostile, hostile),
        whquery_layers_sql(hostile, hostile),
        whwarning_sql(),
        whwarning_startup_sql(),
        whdetail_sql(QDate(2024, 1, 1), QDate(2024, 1, 31), QStringLiteral("C"), hostile, hostile, true),
        whdetail_sql(QDate(2024, 1, 1), QDate(2024, 1, 31), QStringLiteral("E"), hostile, hostile, false),
        inwhmonth_sql(2024, 1, hostile, hostile),
    };
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
        // A statement naming SP_WHWARNING takes no filter, so it alone may return rows on the
        // copy.
        QVERIFY2(!q.next() || sql.contains(QLatin1String("SP_WHWARNING")), qPrintable(sql));
    }
}

void tst_stock_query_rules::definitions_nameColumnsOfTheirStatement_data()
{
    // Each row pairs the columns a report definition names in its grids and sorts with the
    // statement that report runs.
    QTest::addColumn<TNamedColumns>("named");
    QTest::addColumn<QString>("sql");
    const QDate from(2024, 1, 1), to(2024, 1, 31);
    QTest::newRow("stock detail") << report_named_columns(whdetail_definition(false))
                                  << whdetail_sql(from, to, QStringLiteral("C"), QString(), QString(), false);
    QTest::newRow("stock detail, English")
        << report_named_columns(whdetail_definition(true))
        << whdetail_sql(from, to, QStringLiteral("E"), QString(), QString(), false);
    QTest::newRow("monthly receipts")
        << report_named_columns(inwhmonth_definition()) << inwhmonth_sql(2024, 1, QString(), QString());
}

void tst_stock_query_rules::definitions_nameColumnsOfTheirStatement()
{
    QFETCH(TNamedColumns, named);
    QFETCH(QString, sql);
    // An empty string means every named column is among the statement's result columns. Otherwise
    // the text describes the mismatch and is shown on failure.
    const QString fault = statement_named_columns_fault(named, sql);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(tst_stock_query_rules)
#include "tst_stock_query_rules.moc"
