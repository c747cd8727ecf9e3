// The list parameters every database carries, judged by what a clerk sees: the line grid under a
// document list shows titles over the line table's own columns, never the bare field names.

#include "dataaccess/data_module_fixture.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/routines/text_lists.h"
#include "framework/kwdbgrid.h"
#include "framework/list_parameters_rules.h"

#include <QSqlQuery>
#include <QtTest>

class tst_list_parameters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fx.reset(); }
    void lineGridsAreTitled_data();
    void lineGridsAreTitled();
    void orderListLineTitles();

private:
    // The line grid a list builds for a program, over an empty read of its line table.
    void buildLineGrid(const QString &program, TKWDBGrid &grid, TdbOClientDataset &lines);

    std::unique_ptr<DataModuleFixture> m_fx;
};

void tst_list_parameters::initTestCase()
{
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
}

void tst_list_parameters::buildLineGrid(const QString &program, TKWDBGrid &grid, TdbOClientDataset &lines)
{
    TdbOClientConnection *connection = m_fx->m1->client_connection;
    const ListParameters params = load_list_parameters(connection, m_fx->m1->cds_MasterList, program);
    const QString table = params.value(QStringLiteral("DETAILTABLE"));
    QVERIFY2(!table.isEmpty(), qPrintable(program));
    QString select = params.value(QStringLiteral("DETAILSELECTCOL"));
    if (select.isEmpty())
        select = QStringLiteral("*");
    run_remote_query(connection, QStringLiteral("MetaSql"), &lines,
                     QStringLiteral("select ") + select + QStringLiteral(" from ") + table
                         + QStringLiteral(" where 1=2"));
    QVERIFY(lines.Active());
    grid.setDataSet(&lines);
    setup_grid_columns(&grid, params.value(QStringLiteral("DETAILGRIDCOL")),
                       params.value(QStringLiteral("DETAILVIEWCOL")),
                       params.value(QStringLiteral("DETAILORDERBY")));
}

void tst_list_parameters::lineGridsAreTitled_data()
{
    QTest::addColumn<QString>("program");
    QSqlQuery q(m_fx->db.connection());
    QVERIFY(q.exec(QStringLiteral("select distinct KEY1ID from RV_PARAMETER where KEY2ID = 'DETAILTABLE' "
                                  "and PVALUE <> '' order by KEY1ID")));
    int programs = 0;
    while (q.next()) {
        const QString program = q.value(0).toString().trimmed();
        QTest::newRow(qPrintable(program)) << program;
        ++programs;
    }
    // the catalogue has document lists with lines: an empty table here would make the check vacuous
    QVERIFY(programs > 0);
}

void tst_list_parameters::lineGridsAreTitled()
{
    QFETCH(QString, program);
    TdbOClientDataset lines;
    TKWDBGrid grid;
    buildLineGrid(program, grid, lines);
    QVERIFY2(!grid.columns().isEmpty(), "the line grid shows every field under its name");
    for (const TKWGridColumn &column : grid.columns()) {
        const int at = grid.columnOfField(column.FieldName);
        QVERIFY2(at >= 0,
                 qPrintable(column.FieldName + QStringLiteral(" is not a column of the line table")));
        if (!column.Visible)
            continue;
        const QString title = grid.columnTitle(at);
        // (an English screen may title RATE "Rate"; the bare name is what a grid without titles shows)
        QVERIFY2(!title.isEmpty() && title != column.FieldName.toUpper(),
                 qPrintable(column.FieldName + QStringLiteral(" shows its field name")));
    }
}

void tst_list_parameters::orderListLineTitles()
{
    TdbOClientDataset lines;
    TKWDBGrid grid;
    buildLineGrid(QStringLiteral("PO"), grid, lines);
    QStringList titles;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            titles << grid.columnTitle(c);
    QCOMPARE(titles.mid(0, 6),
             QStringList({QStringLiteral("序号"), QStringLiteral("物品编号"), QStringLiteral("物品名称"),
                          QStringLiteral("规格"), QStringLiteral("批次"), QStringLiteral("订单数量")}));
    // the line's key and the prices (shown only with their right, on the document) are not in the list
    for (const char *field : {"KEYNO", "UNITPRICE", "AMOUNT"})
        QCOMPARE(grid.columnOfField(QLatin1String(field)), -1);
}

QTEST_MAIN(tst_list_parameters)
#include "tst_list_parameters.moc"
