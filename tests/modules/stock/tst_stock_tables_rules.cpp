// The stock screens' table load without a window: the rows of a statement copied into a memory table,
// sorted and on its first row, a reload replacing what the table held, and a statement the server refuses
// raising with the table keeping its rows.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "modules/stock/stock_tables_rules.h"

#include <QtTest>

class tst_stock_tables_rules : public QObject
{
    Q_OBJECT
private slots:
    void rowsSortedReloadedAndKeptOnFailure();
};

void tst_stock_tables_rules::rowsSortedReloadedAndKeptOnFailure()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    const struct
    {
        const char *key, *item, *wh;
        double qty;
    } stock[] = {{"TT1", "TTB", "WH02", 3}, {"TT2", "TTA", "WH02", 1}, {"TT3", "TTB", "WH01", 2}};
    for (const auto &s : stock)
        TESTDB_EXEC(
            db, QStringLiteral("insert into whh (KEYNO, ITEMNO, WHVNO, QTY) values ('%1', '%2', '%3', %4)")
                    .arg(QLatin1String(s.key), QLatin1String(s.item), QLatin1String(s.wh))
                    .arg(s.qty));
    const auto rows = [](TdbOClientDataset &table) {
        QStringList out;
        const int current = table.RecNo();
        for (table.First(); !table.Eof(); table.Next())
            out << table.FieldByName(QStringLiteral("ITEMNO"))->asString().trimmed() + QLatin1Char('/')
                       + table.FieldByName(QStringLiteral("WHVNO"))->asString().trimmed();
        table.setRecNo(current);
        return out;
    };

    TdbOClientDataset table;
    const QString all = QStringLiteral("select itemno, whvno, qty from whh where itemno starting with 'TT'");
    QCOMPARE(raised_message([&] {
                 load_stock_rows(table, all, {QStringLiteral("ITEMNO"), QStringLiteral("WHVNO")});
             }),
             QString());
    QCOMPARE(table.RecNo(), 1);
    QCOMPARE(rows(table), (QStringList{"TTA/WH02", "TTB/WH01", "TTB/WH02"}));

    // a reload replaces the rows, in the order asked for
    table.Last();
    load_stock_rows(table, all + QStringLiteral(" and itemno='TTB'"), {QStringLiteral("WHVNO")});
    QCOMPARE(table.RecNo(), 1);
    QCOMPARE(rows(table), (QStringList{"TTB/WH01", "TTB/WH02"}));

    QVERIFY(!raised_message([&] {
                 load_stock_rows(table, QStringLiteral("select nothing from no_such_table"), {});
             }).isEmpty());
    QCOMPARE(rows(table), (QStringList{"TTB/WH01", "TTB/WH02"}));
}

QTEST_GUILESS_MAIN(tst_stock_tables_rules)
#include "tst_stock_tables_rules.moc"
