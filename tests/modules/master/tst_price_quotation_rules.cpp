// The quotations' checks and statements without a screen.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "modules/master/price_quotation_rules.h"

#include <QtTest>

// Pure rule functions; only the last slot touches the database, through the fixture.
class tst_price_quotation_rules : public QObject
{
    Q_OBJECT
private slots:
    void saveChecks_data();
    void saveChecks();
    void itemSearch_quotesTheTexts();
    void itemSearch_readsTheItemsFound();
};

// Rows show the party is checked first, then price, then quantity, and that values below zero pass
// within a small tolerance.
void tst_price_quotation_rules::saveChecks_data()
{
    QTest::addColumn<bool>("vendor");
    QTest::addColumn<QString>("party");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("message");
    QTest::newRow("vendor missing") << true << " " << 1.0 << 1.0 << "错误:供应商不能为空 !";
    QTest::newRow("customer missing") << false << "" << 1.0 << 1.0 << "错误:客户不能为空 !";
    // Party empty with price and quantity both negative: only the party message is raised.
    QTest::newRow("party first") << true << "" << -5.0 << -5.0 << "错误:供应商不能为空 !";
    // -0.00005 is still accepted, while -0.0001 in the next row is refused.
    QTest::newRow("price just below zero passes") << true << "V1" << -0.00005 << 0.0 << "";
    QTest::newRow("price below zero") << true << "V1" << -0.0001 << 0.0 << "错误:单价不能小于 0 !";
    QTest::newRow("quantity below zero") << false << "C1" << 0.0 << -0.0001 << "错误:定额数量不能小于 0 !";
    QTest::newRow("zero") << true << "V1" << 0.0 << 0.0 << "";
}

void tst_price_quotation_rules::saveChecks()
{
    QFETCH(bool, vendor);
    QFETCH(QString, party);
    QFETCH(double, price);
    QFETCH(double, qty);
    QFETCH(QString, message);
    const TPriceQuotationKind &kind = vendor ? vendor_quotations() : customer_quotations();
    QCOMPARE(raised_message([&] { check_quotation(kind, party, price, qty); }), message);
}

void tst_price_quotation_rules::itemSearch_quotesTheTexts()
{
    // The code text is trimmed and both texts are wrapped in % for like; the quote in O'Brien is
    // doubled, and cancelled items (status X) are excluded.
    QCOMPARE(quotation_item_search_sql(QStringLiteral(" A1 "), QStringLiteral("O'Brien")),
             QStringLiteral(" select i.itemno,i.cname,i.ename,i.vdesc from qxitem i where i.status<>'X' and "
                            "i.itemno like '%A1%' and i.cname like '%O''Brien%'"));
    // The filter doubles the quote inside the item number as well.
    QCOMPARE(quotation_item_filter(QStringLiteral("I'1")), QStringLiteral("itemno='I''1'"));
}

void tst_price_quotation_rules::itemSearch_readsTheItemsFound()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    // QA1 matches both texts; QA2 matches but is cancelled; QA3 fails the name; QB1 fails the
    // code.
    for (const char *row :
         {"('QA1', 'O''Brien bolt', 'Bolt', 'M8', 'O')", "('QA2', 'O''Brien nut', '', '', 'X')",
          "('QA3', 'Plain nut', 'Nut', '', 'O')", "('QB1', 'O''Brien washer', '', '', 'O')"})
        TESTDB_EXEC(db, QStringLiteral("insert into QXITEM (ITEMNO, CNAME, ENAME, VDESC, STATUS) values ")
                            + QString::fromUtf8(row));
    // The code and the name both narrow; a cancelled item is left out; the quote reaches the database whole.
    QStringList found;
    // The blanks around " QA " are trimmed before the like pattern is built.
    for (const TQuotationItem &item : quotation_items(QStringLiteral(" QA "), QStringLiteral("O'Brien")))
        found << QStringList{item.ItemNo, item.CName, item.EName, item.VDesc}.join(QLatin1Char('|'));
    // Only QA1 comes back, with its four texts read in this order.
    QCOMPARE(found, QStringList{QStringLiteral("QA1|O'Brien bolt|Bolt|M8")});
}

QTEST_MAIN(tst_price_quotation_rules)
#include "tst_price_quotation_rules.moc"
