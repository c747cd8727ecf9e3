#include <QtTest>

#include "support/testdb.h"
#include "table_catalogue.h"

// The business tables' layouts are checked with the datasets and document definitions that read them
// (dataaccess/tst_dataset_defs, scenarios/tst_document_tables); here those no dataset reads.
static const std::initializer_list<TableLayout> businessTables = {
    {"QXTYPE", "KEYNO", "KEYNO:S15 CVTYPE:S50"},
};

class tst_business_tables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_db.isValid()); }

    void layout_data() { table_catalogue::addRows(businessTables); }
    void layout() { CHECK_TABLE_LAYOUT(m_db.connection()); }

    // The stock tables are the database's own; the screens only rely on these columns being there.
    void stockTablesHaveReadColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("needed");
        const auto row = [](const char *table, const char *cols) {
            QTest::newRow(table) << QString::fromLatin1(table) << table_catalogue::split(cols);
        };
        row("WHH", "KEYNO ITEMNO WHVNO QTY");
        row("WHL", "BOOKDATE ITEMNO PREFIXID VENDORCUSTID QTY UNITPRICE WHVNO SOURCENO KSSOURCENO REMARK "
                   "FIRSTUPDATE FIRSTSTAFF LASTUPDATE LASTSTAFF");
        row("WHM", "BOOKDATE ITEMNO WHVNO INQTY USEQTY CHAQTY VENDORID UNITPRICE FIRSTUPDATE");
        row("SALEM", "KEYNO ISEQ VSEQ BOOKDATE VENDORID QTY USEQTY WHVNO UNITPRICE");
        row("ISSUEM", "KEYNO ISEQ VSEQ BOOKDATE VENDORID QTY USEQTY WHVNO UNITPRICE");
        row("PRODM", "KEYNO ISEQ VSEQ BOOKDATE VENDORID QTY WHVNO UNITPRICE");
    }
    void stockTablesHaveReadColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, needed);
        QStringList actual, notNull;
        QString error;
        QVERIFY2(table_catalogue::readColumns(m_db.connection(), table, &actual, &notNull, &error),
                 qPrintable(error));
        QStringList names;
        for (const QString &c : std::as_const(actual))
            names << c.section(QLatin1Char(':'), 0, 0);
        for (const QString &n : std::as_const(needed))
            QVERIFY2(names.contains(n),
                     qPrintable(table + QLatin1Char('.') + n + QStringLiteral(" missing")));
    }

    // Stock on hand is one row per item and warehouse; a second row would count the stock twice.
    void onHandRowIsUniquePerItemAndWarehouse()
    {
        TestDatabase t;
        QSqlDatabase db = t.connection();
        TESTDB_EXEC(db, "insert into WHH (KEYNO, ITEMNO, WHVNO, QTY) values ('1', 'A001', 'W1', 5)");
        TESTDB_EXEC(db, "insert into WHH (KEYNO, ITEMNO, WHVNO, QTY) values ('2', 'A001', 'W2', 5)");
        QSqlQuery q(db);
        QVERIFY(!q.exec("insert into WHH (KEYNO, ITEMNO, WHVNO, QTY) values ('3', 'A001', 'W1', 1)"));
        QVERIFY(q.exec("select sum(QTY) from WHH where ITEMNO = 'A001'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 10.0);
    }

private:
    TestDatabase m_db;
};

QTEST_GUILESS_MAIN(tst_business_tables)
#include "tst_business_tables.moc"
