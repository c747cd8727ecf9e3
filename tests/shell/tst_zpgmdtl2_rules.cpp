// The list-parameter editor's reads against a real database: the tables offered, the catalogue's name of
// a program and the parameters stored for it, and the field picker's columns of a table with its
// refusal of a name that is not a plain table name.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "shell/zpgmdtl2_rules.h"
#include "shell/zpgmdtl3_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class tst_zpgmdtl2_rules : public QObject
{
    Q_OBJECT
private slots:
    void tableColumns_refusesWhatIsNotATableName_data();
    void tableColumns_refusesWhatIsNotATableName();
    void reads();
};

void tst_zpgmdtl2_rules::tableColumns_refusesWhatIsNotATableName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a statement") << "RV_RATE where 1=1; delete from RV_RATE";
    QTest::newRow("a quote") << "RV_RATE'";
    QTest::newRow("a digit first") << "1TABLE";
    QTest::newRow("blank") << "  ";
    QTest::newRow("a dotted name") << "SYS.RV_RATE";
}

void tst_zpgmdtl2_rules::tableColumns_refusesWhatIsNotATableName()
{
    QFETCH(QString, name);
    // refused before anything is asked: no data module is needed to see it
    QCOMPARE(raised_message([&] { table_columns(name); }),
             QStringLiteral("Table Name is not valid: ") + name);
}

void tst_zpgmdtl2_rules::reads()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();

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

    TESTDB_EXEC(db,
                QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION) values ('ZTST''Q', ' Quoted ')"));
    QVERIFY(!catalogue_name(QStringLiteral("NOSUCH")));
    const std::optional<CatalogueName> name = catalogue_name(QStringLiteral("ZTST'Q"));
    QVERIFY(name);
    QCOMPARE(name->programId, QStringLiteral("ZTST'Q"));
    QCOMPARE(name->description, QStringLiteral("Quoted"));

    QVERIFY(stored_parameter_values(QStringLiteral("ZTST'Q")).isEmpty());
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values "
                                   "('ZTST''Q', 'formcaption', ' A caption ')"));
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values "
                                   "('ZTST''Q', 'CHILDFORM', null)"));
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values "
                                   "('OTHER', 'MASTERTABLE', 'ITEM')"));
    // keys in capitals, values as stored
    const QMap<QString, QString> expected{{QStringLiteral("FORMCAPTION"), QStringLiteral(" A caption ")},
                                          {QStringLiteral("CHILDFORM"), QString()}};
    QCOMPARE(stored_parameter_values(QStringLiteral("ZTST'Q")), expected);
}

QTEST_GUILESS_MAIN(tst_zpgmdtl2_rules)
#include "tst_zpgmdtl2_rules.moc"
