// The quantities a production receipt and a production from stock accept, line and header alike: 0 is
// taken (a material line that uses nothing, a product of nothing), a quantity below 0 is refused.

#include "support/raised_message.h"

#include "modules/production/issueprod_rules.h"
#include "modules/production/prodin_rules.h"

#include <QtTest>

class tst_product_qty_rules : public QObject
{
    Q_OBJECT
private slots:
    void quantities_data();
    void quantities();
};

namespace {

// Names which of the four checks a row runs. It is stored as int in the data table and cast back
// in quantities().
enum class QtyCheck { ReceiptLine, ReceiptHeader, ProductionLine, ProductionHeader };

QString qty_refusal(QtyCheck which, double qty)
{
    const QDate today = QDate::currentDate();
    // Every month reads as open, so the header checks never stop at a lock.
    const auto open = [](const QDate &) { return false; };
    // Apart from qty, the values pass their checks, so only the quantity can cause a refusal. An
    // empty string means it was accepted.
    return raised_message([&] {
        switch (which) {
        case QtyCheck::ReceiptLine:
            // The receipt line's values are material, product, type and quantity, in that order.
            issueprod_check_line(
                {QStringLiteral("MAT-A"), QStringLiteral("PROD-P"), QStringLiteral("生产入库"), qty});
            break;
        case QtyCheck::ReceiptHeader: {
            TIssueProdHeaderValues h;
            h.BookDate = today;
            h.ItemNo = QStringLiteral("PROD-P");
            h.WhVno = QStringLiteral("WH02");
            h.Qty = qty;
            h.DeptVno = QStringLiteral("D01");
            h.ProdType = QStringLiteral("生产入库");
            issueprod_check_header(h, today, open);
            break;
        }
        case QtyCheck::ProductionLine:
            prodin_check_line({QStringLiteral("MAT-A"), QStringLiteral("料"), QStringLiteral("WH01"),
                               QStringLiteral("PROD-P"), qty});
            break;
        case QtyCheck::ProductionHeader: {
            TProdinHeaderValues h;
            h.BookDate = today;
            h.ItemNo = QStringLiteral("PROD-P");
            h.ItemCName = QStringLiteral("产品");
            h.WhVno = QStringLiteral("WH02");
            h.Qty = qty;
            h.LineCount = 1;
            prodin_check_header(h, today, open);
            break;
        }
        }
    });
}

} // namespace

void tst_product_qty_rules::quantities_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("message");
    const struct
    {
        const char *name;
        QtyCheck which;
        const char *below;
    } checks[] = {
        {"receipt line", QtyCheck::ReceiptLine, "错误:用料数量不能小于 0 !"},
        {"receipt", QtyCheck::ReceiptHeader, "错误:入库数量不能小于 0 !"},
        {"production line", QtyCheck::ProductionLine, "错误:用料数量不能小于 0 !"},
        {"production", QtyCheck::ProductionHeader, "错误:生产数量不能小于 0 !"},
    };
    // Four rows for each check: 0, -0.00009 and 1 are accepted, and -0.0001 gets that check's own
    // refusal. That makes 16 rows, named like "receipt line of 0".
    for (const auto &c : checks) {
        QTest::addRow("%s of 0", c.name) << int(c.which) << 0.0 << QString();
        QTest::addRow("%s within the tolerance below 0", c.name) << int(c.which) << -0.00009 << QString();
        QTest::addRow("%s of 1", c.name) << int(c.which) << 1.0 << QString();
        // The message is a UTF-8 literal, so it is read with fromUtf8.
        QTest::addRow("%s below 0", c.name) << int(c.which) << -0.0001 << QString::fromUtf8(c.below);
    }
}

void tst_product_qty_rules::quantities()
{
    QFETCH(int, which);
    QFETCH(double, qty);
    QFETCH(QString, message);
    QCOMPARE(qty_refusal(QtyCheck(which), qty), message);
}

QTEST_GUILESS_MAIN(tst_product_qty_rules)
#include "tst_product_qty_rules.moc"
