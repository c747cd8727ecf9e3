#include "dataaccess/dm/dataset_defs.h"

#include "support/table_layout.h"
#include "support/testdb.h"

#include <QtTest>

// Every table dataset's layout and key must match the database built from db/ (the documents' own
// tables are checked with their definitions, in tst_document_tables).
class tst_dataset_defs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_matches_table_data();
    void layout_matches_table();
    void names_are_unique();

private:
    TableSchema m_schema;
    TestDatabase m_db;
};

void tst_dataset_defs::initTestCase()
{
    QVERIFY(m_db.isValid());
    QVERIFY(m_schema.read(m_db.connection()));
}

void tst_dataset_defs::layout_matches_table_data()
{
    QTest::addColumn<QString>("name");
    for (const QList<TableDatasetDef> *defs :
         {&zdm_master_table_defs(), &dm_master1_table_defs(), &dm_masterac_table_defs()})
        for (const TableDatasetDef &def : *defs)
            QTest::newRow(def.name) << QString::fromLatin1(def.name);
}

void tst_dataset_defs::layout_matches_table()
{
    QFETCH(QString, name);
    const TableDatasetDef *def = find_table_dataset_def(name);
    QVERIFY(def);
    // two datasets read part of their table: the other-transaction types as the voucher's picker lists
    // them, and the users without FLOOR and SHOWWHWARNING
    const bool partial = name == "cds_othertrantype1" || name == "cds_user";
    m_schema.check(*def, partial);
}

void tst_dataset_defs::names_are_unique()
{
    for (const QList<TableDatasetDef> *defs :
         {&zdm_master_table_defs(), &dm_master1_table_defs(), &dm_masterac_table_defs()}) {
        QSet<QString> seen;
        for (const TableDatasetDef &def : *defs) {
            QVERIFY2(!seen.contains(def.name), def.name);
            seen.insert(def.name);
        }
    }
}

QTEST_GUILESS_MAIN(tst_dataset_defs)
#include "tst_dataset_defs.moc"
