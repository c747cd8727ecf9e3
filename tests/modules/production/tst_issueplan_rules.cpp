// The production plan's rules without a screen: the line checks in their order with the tolerance and
// the completed quantity, the refusal of deleting a line of which something was completed, the date, and
// the plan's definition on the production documents' shape.

#include "support/raised_message.h"

#include "dataaccess/document/document_definition.h"
#include "modules/production/issueplan_rules.h"
#include "modules/production/production_document_rules.h"

#include <QtTest>

class tst_issueplan_rules : public QObject
{
    Q_OBJECT
private slots:
    void line_data();
    void line();
    void deleteLine_data();
    void deleteLine();
    void date_data();
    void date();
    void productionDocument_hasNoSums();
};

void tst_issueplan_rules::line_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("finished");
    QTest::addColumn<QString>("message");
    // Two rows share this message: with both quantity and unit blank, the quantity check still
    // answers first, so it runs before the unit check.
    const QString noQty = QStringLiteral("错误:计划数量必须大于 0 !");
    const QString belowFinished = QStringLiteral("错误:计划数量不能小于完成数量 !");
    // Each row gives item, unit, planned quantity, finished quantity and the expected message; an
    // empty message means the line is accepted.
    QTest::newRow("a plan line") << "PP"
                                 << "PCS" << 100.0 << 0.0 << "";
    QTest::newRow("blank item") << " "
                                << "PCS" << 100.0 << 0.0 << "错误:物品信息不能为空 !";
    QTest::newRow("no quantity before the unit") << "PP"
                                                 << "" << 0.0 << 0.0 << noQty;
    // The tolerance boundary: 0.00009 is refused like zero, and 0.0001 on the next row passes, so
    // a planned quantity under 0.0001 counts as none.
    QTest::newRow("under the tolerance") << "PP"
                                         << "PCS" << 0.00009 << 0.0 << noQty;
    QTest::newRow("the smallest quantity") << "PP"
                                           << "PCS" << 0.0001 << 0.0 << "";
    QTest::newRow("blank unit") << "PP"
                                << " " << 1.0 << 0.0 << "错误:单位不能为空 !";
    // A plan equal to what was finished is accepted; only falling below it is refused.
    QTest::newRow("all of it finished") << "PP"
                                        << "PCS" << 80.0 << 80.0 << "";
    // 80 - 79.9998 = 0.0002 is above the 0.0001 tolerance, so this line is refused as below the
    // finished quantity.
    QTest::newRow("below what was finished") << "PP"
                                             << "PCS" << 79.9998 << 80.0 << belowFinished;
    // the finished quantity summed by the database may carry a binary tail: it alone refuses nothing
    QTest::newRow("a binary tail") << "PP"
                                   << "PCS" << 0.3 << 0.1 + 0.2 << "";
}

void tst_issueplan_rules::line()
{
    QFETCH(QString, item);
    QFETCH(QString, unit);
    QFETCH(double, qty);
    QFETCH(double, finished);
    QFETCH(QString, message);
    // raised_message runs the check and returns what it raised; an empty string means it raised
    // nothing. The brace list fills the line in the order item, unit, quantity, finished.
    QCOMPARE(raised_message([&] { issueplan_check_line({item, unit, qty, finished}); }), message);
}

void tst_issueplan_rules::deleteLine_data()
{
    QTest::addColumn<double>("finished");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing finished") << 0.0 << false << "";
    // The same 0.0001 tolerance: 0.00009 finished still counts as nothing completed, so the line
    // may be deleted.
    QTest::newRow("within the tolerance") << 0.00009 << false << "";
    QTest::newRow("a little finished")
        << 0.0001 << true << "错误:此物品的完成数量=0.0001 (等于0可删除),不能删除 !";
    // The message formats the finished quantity with a thousands separator and no trailing zeros,
    // so 1234.5 reads 1,234.5.
    QTest::newRow("thousands") << 1234.5 << true << "错误:此物品的完成数量=1,234.5 (等于0可删除),不能删除 !";
}

void tst_issueplan_rules::deleteLine()
{
    QFETCH(double, finished);
    QFETCH(bool, completed);
    QFETCH(QString, message);
    // The predicate and the delete check get the same value, so the refusal agrees with what
    // counts as completed.
    QCOMPARE(issueplan_line_completed(finished), completed);
    QCOMPARE(raised_message([&] { issueplan_check_line_delete(finished); }), message);
}

void tst_issueplan_rules::date_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("message");
    // The day passed as today is fixed, so the rows do not depend on the clock the test runs
    // under.
    const QDate today(2026, 5, 10);
    QTest::newRow("today") << today << "";
    QTest::newRow("ahead") << today.addYears(1) << "";
    // The oldest accepted date is 8000 days back; one day more is refused.
    QTest::newRow("at the oldest") << today.addDays(-8000) << "";
    QTest::newRow("older") << today.addDays(-8001) << "请输入正确的计划日期 !";
    // A null date gets the same refusal as a date that is too old.
    QTest::newRow("none") << QDate() << "请输入正确的计划日期 !";
}

void tst_issueplan_rules::date()
{
    QFETCH(QDate, date);
    QFETCH(QString, message);
    QCOMPARE(
        raised_message([&] { issueplan_check_header(date, QDate(2026, 5, 10), QStringLiteral("计划日期")); }),
        message);
}

void tst_issueplan_rules::productionDocument_hasNoSums()
{
    // A production document built from a program id and a prefix has item lines and no amount, sum
    // or total field.
    const TDocumentDefinition d = production_document(QStringLiteral("X"), QStringLiteral("XX"));
    QCOMPARE(d.ProgramId, QStringLiteral("X"));
    QCOMPARE(d.Prefix, QStringLiteral("XX"));
    QVERIFY(d.LineKind == TDocumentDefinition::TLineKind::ItemLines);
    QVERIFY(d.LineAmountField.isEmpty() && d.LineSumField.isEmpty() && d.OtherAmountField.isEmpty()
            && d.TotalField.isEmpty());
    const TDocumentDefinition &plan = issueplan_document();
    QCOMPARE(plan.ProgramId, QStringLiteral("ISSUEPLAN"));
    QCOMPARE(plan.Prefix, QStringLiteral("IO"));
    // Each grid column needs a title, so the comma-separated title and column lists must have the
    // same count.
    QCOMPARE(plan.GridTitles.split(QLatin1Char(',')).size(), plan.GridColumns.split(QLatin1Char(',')).size());
}

QTEST_GUILESS_MAIN(tst_issueplan_rules)
#include "tst_issueplan_rules.moc"
