// The production and issue reports' rules without a screen: each grid's titles and fields in step (the
// price and amount columns only with the amounts right), the issue-type choices, the statements with
// every filter typed with a quote, each one run on a real database copy, and each report's definition
// naming in its grids and sorts only columns its statement returns.

#include "support/testdb.h"

#include "modules/production/production_reports_rules.h"

#include "support/grid_columns.h"
#include "support/statement_columns.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

class tst_production_reports_rules : public QObject
{
    Q_OBJECT
private slots:
    void grids_titlesAndFieldsInStep_data();
    void grids_titlesAndFieldsInStep();
    void issueTypes_everyTypeFirst();
    void issueStatement_typeAndAvailability();
    void statements_runOnTheDatabase();
    void definitions_nameColumnsOfTheirStatement_data();
    void definitions_nameColumnsOfTheirStatement();
};

// Lets a data row carry a report definition.
Q_DECLARE_METATYPE(TReportScreenDef)

void tst_production_reports_rules::grids_titlesAndFieldsInStep_data()
{
    // Each row gives one grid's titles and fields, a field, and the title expected at its
    // position. An empty title means the field is not in that grid, as unitprice is when amounts
    // are left out.
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::newRow("production: price")
        << prodin1_grid_titles(true) << prodin1_grid_fields(true) << "unitprice"
        << "生产单价";
    QTest::newRow("production: amount") << prodin1_grid_titles(true) << prodin1_grid_fields(true) << "amount"
                                        << "金额";
    QTest::newRow("production: material's warehouse")
        << prodin1_grid_titles(true) << prodin1_grid_fields(true) << "whvnol"
        << "用料物品仓库";
    QTest::newRow("production, no amounts: no price")
        << prodin1_grid_titles(false) << prodin1_grid_fields(false) << "unitprice"
        << "";
    QTest::newRow("production, no amounts: material")
        << prodin1_grid_titles(false) << prodin1_grid_fields(false) << "itemnol"
        << "用料编号";
    QTest::newRow("production, no amounts: last remark")
        << prodin1_grid_titles(false) << prodin1_grid_fields(false) << "remarkl"
        << "备注2";
    QTest::newRow("issues: issued in its unit")
        << issueqty_grid_titles() << issueqty_grid_fields() << "unitqty"
        << "领料数量";
    QTest::newRow("issues: in the stock unit") << issueqty_grid_titles() << issueqty_grid_fields() << "qty"
                                               << "转换数量";
    QTest::newRow("issues: what is left") << issueqty_grid_titles() << issueqty_grid_fields() << "chaqty"
                                          << "可用数量";
    QTest::newRow("issues: department") << issueqty_grid_titles() << issueqty_grid_fields() << "whvno"
                                        << "领料部门";
}

void tst_production_reports_rules::grids_titlesAndFieldsInStep()
{
    QFETCH(QString, titles);
    QFETCH(QString, fields);
    QFETCH(QString, field);
    QFETCH(QString, title);
    // Equal counts keep each title at the position of its field.
    QCOMPARE(titles.split(QLatin1Char(',')).size(), fields.split(QLatin1Char(',')).size());
    QCOMPARE(grid_title_of(titles, fields, field), title);
}

void tst_production_reports_rules::issueTypes_everyTypeFirst()
{
    const QStringList types = issueqty_issue_types();
    // Seven choices: the "every type" entry first, then the six issue types in the order shown.
    QCOMPARE(types.size(), 7);
    QCOMPARE(types.first(), QStringLiteral("所有类型"));
    QCOMPARE(types.mid(1), (QStringList{QStringLiteral("生产领料"), QStringLiteral("生产补料"),
                                        QStringLiteral("外发领料"), QStringLiteral("外发补料"),
                                        QStringLiteral("返工领料"), QStringLiteral("其他领料")}));
}

void tst_production_reports_rules::issueStatement_typeAndAvailability()
{
    IssueQtyFilter f;
    f.FromDate = QDate(2026, 1, 1);
    f.ToDate = QDate(2026, 1, 31);
    // With only the dates set, the statement has no issue-type condition and ends with the
    // condition that something is left to use.
    const QString every = issueqty_query_sql(f);
    QVERIFY2(!every.contains(QLatin1String("h.issuetype=")), qPrintable(every));
    QVERIFY(every.endsWith(QStringLiteral(" and l.qty-l.useqty>QTY_TOL()")));
    // The type is trimmed and its quote doubled: " 生产'领料 " ends the statement as '生产''领料'. Turning
    // OnlyAvailable off drops the tolerance condition.
    f.IssueType = QStringLiteral(" 生产'领料 ");
    f.OnlyAvailable = false;
    const QString one = issueqty_query_sql(f);
    QVERIFY2(one.endsWith(QStringLiteral(" and h.issuetype='生产''领料'")), qPrintable(one));
    QVERIFY(!one.contains(QLatin1String("QTY_TOL()")));
    // A type of blanks alone adds no condition.
    f.IssueType = QStringLiteral("  ");
    QVERIFY(!issueqty_query_sql(f).contains(QLatin1String("h.issuetype=")));
}

void tst_production_reports_rules::statements_runOnTheDatabase()
{
    TestDatabase copy;
    QVERIFY(copy.isValid());
    QSqlDatabase db = copy.connection();
    // Every text filter gets the same hostile text. Each statement must still run, and must find
    // nothing.
    const QString hostile = QStringLiteral("x' or '1'='1");
    Prodin1Filter p;
    p.FromDate = QDate(2026, 1, 1);
    p.ToDate = QDate(2026, 1, 31);
    p.VtxNo = p.ItemNo = p.ItemName = p.ItemNoL = p.ItemNameL = hostile;
    // Left at its defaults, this filter checks the unfiltered statement too.
    Prodin1Filter open;
    IssueQtyFilter i;
    i.FromDate = QDate(2026, 1, 1);
    i.ToDate = QDate(2026, 1, 31);
    i.VtxNo = i.ItemNo = i.ItemName = i.DeptVno = i.VUser = i.IssueType = hostile;
    const QStringList statements = {prodin1_lines_sql(p),    prodin1_documents_sql(p),
                                    prodin1_lines_sql(open), prodin1_documents_sql(open),
                                    issueqty_query_sql(i),   issueqty_query_sql(IssueQtyFilter())};
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
        QVERIFY2(!q.next(), qPrintable(sql)); // a fresh database holds no documents
    }
}

void tst_production_reports_rules::definitions_nameColumnsOfTheirStatement_data()
{
    QTest::addColumn<TReportScreenDef>("definition");
    QTest::addColumn<QString>("sql");
    // The unfiltered statements give the column names each definition is checked against.
    QTest::newRow("production") << prodin1_definition() << prodin1_lines_sql(Prodin1Filter());
    QTest::newRow("issues") << issueqty_definition() << issueqty_query_sql(IssueQtyFilter());
}

// The screen fills its grid and sorts its table by these names: one the statement does not return is an
// empty column or a sort that fails when the clerk queries.
void tst_production_reports_rules::definitions_nameColumnsOfTheirStatement()
{
    // A definition must name its report and carry a message for refused dates.
    QFETCH(TReportScreenDef, definition);
    QFETCH(QString, sql);
    QVERIFY(!definition.ReportName.isEmpty());
    QVERIFY(!definition.DateRefused.isEmpty());
    // The fault is empty when every column the definition names is returned by the statement;
    // otherwise it is printed as the failure.
    const QString fault = statement_named_columns_fault(report_named_columns(definition), sql);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Runs without a GUI application; the moc include serves the Q_OBJECT class declared here.
QTEST_GUILESS_MAIN(tst_production_reports_rules)
#include "tst_production_reports_rules.moc"
