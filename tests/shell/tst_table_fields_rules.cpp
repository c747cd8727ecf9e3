// The tables and fields the list-parameter editor offers, against a real database: the tables listed, a
// table's columns, and the refusal of a name that is not a plain table name.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "shell/table_fields_rules.h"

#include <QtTest>

class tst_table_fields_rules : public QObject
{
    Q_OBJECT
private slots:
    void tableColumns_refusesWhatIsNotATableName_data();
    void tableColumns_refusesWhatIsNotATableName();
    void reads();
};

void tst_table_fields_rules::tableColumns_refusesWhatIsNotATableName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a statement") << "RV_RATE where 1=1; delete from RV_RATE";
    QTest::newRow("a quote") << "RV_RATE'";
    QTest::newRow("a digit first") << "1TABLE";
    QTest::newRow("blank") << "  ";
    QTest::newRow("a dotted name") << "SYS.RV_RATE";
}

void tst_table_fields_rules::tableColumns_refusesWhatIsNotATableName()
{
    QFETCH(QString, name);
    // refused before anything is asked: no data module is needed to see it
    QCOMPARE(raised_message([&] { table_columns(name); }),
             QStringLiteral("Table Name is not valid: ") + name);
}

void tst_table_fields_rules::reads()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());

    const QStringList tables = database_table_names();
    QVERIFY(tables.contains(QStringLiteral("RV_PARAMETER")));
    QVERIFY(tables.contains(QStringLiteral("RV_RATE")));
    QStringList sorted = tables;
    sorted.sort();
    sorted.removeDuplicates();
    QCOMPARE(tables, sorted);

    // the columns in the table's order, the name as typed: trimmed and in capitals
    QList<TableColumn> columns = table_columns(QStringLiteral(" rv_rate "));
    QStringList names;
    for (const TableColumn &c : columns)
        names << c.name;
    QCOMPARE(names, (QStringList{"CURRENCYID", "REFDATE", "RATE"}));
    QVERIFY(columns.first().size > 0);
    QVERIFY(!columns.first().type.isEmpty());
}

QTEST_GUILESS_MAIN(tst_table_fields_rules)
#include "tst_table_fields_rules.moc"
