#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/data_module_fixture.h"
#include "dataaccess/dm/dataset_defs.h"
#include "dataaccess/document/document_definition.h"
#include "modules/master/qxtype_rules.h"
#include "modules/money/cash_rules.h"
#include "modules/money/payables_receivables_rules.h"
#include "modules/production/bomdtl_rules.h"
#include "modules/production/issue_rules.h"
#include "modules/production/issueplan_rules.h"
#include "modules/production/issueprod_rules.h"
#include "modules/production/prodin_rules.h"
#include "modules/purchasing/purchase_documents_rules.h"
#include "modules/sales/sales_documents_rules.h"
#include "support/table_layout.h"
#include "trustee/mpf_rules.h"
#include "trustee/othertran_rules.h"

#include <QSqlQuery>
#include <QtTest>

// The documents' own tables, as their definitions declare them: each dataset matches the database, is made
// by the business data module on request and completes a row posted outside a session as the document's
// kind asks (the audit stamp of a document, the cash movement's own rule, the voucher line's defaults).
class tst_document_tables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_matches_table_data();
    void layout_matches_table();
    void names_are_unique();
    void every_document_table_opens_on_the_database();
    void stamped_on_insert_and_edit_data();
    void stamped_on_insert_and_edit();
    void cash_line_keeps_the_creation_time_its_screen_gave();
    void voucher_line_starts_without_cheque();

private:
    // Every document's header and line tables.
    static QList<const TDocumentTable *> tables()
    {
        static TSaleState saleState;
        static const TDocumentDefinition sale = sale_document(&saleState);
        QList<const TDocumentTable *> out;
        for (const TDocumentDefinition *d :
             {&qxtype_document(), &po_document(), &stockin_document(), &so_document(), &sale,
              &issueplan_document(), &issue_document(), &issueprod_document(), &prodin_document(),
              &bomdtl_document(), &cash_document(), &othertran_document(), &mpf_document()})
            out << &d->HeaderTable << &d->LineTable;
        for (const TMoneyKind *k : {&payable_kind(), &receivable_kind()})
            out << &k->Header << &k->Lines;
        return out;
    }
    static const TDocumentTable *table(const QString &name)
    {
        for (const TDocumentTable *t : tables())
            if (name.compare(QLatin1StringView(t->Dataset.name), Qt::CaseInsensitive) == 0)
                return t;
        return nullptr;
    }

    TableSchema m_schema;
    TestDatabase m_db;
};

void tst_document_tables::initTestCase()
{
    QVERIFY(m_db.isValid());
    QVERIFY(m_schema.read(m_db.connection()));
}

void tst_document_tables::layout_matches_table_data()
{
    QTest::addColumn<QString>("name");
    for (const TDocumentTable *t : tables())
        QTest::newRow(t->Dataset.name) << QString::fromLatin1(t->Dataset.name);
}

void tst_document_tables::layout_matches_table()
{
    QFETCH(QString, name);
    const TDocumentTable *t = table(name);
    QVERIFY(t);
    m_schema.check(t->Dataset);
}

void tst_document_tables::names_are_unique()
{
    // A document's dataset is found in the module by its name: it may be neither another document's nor one
    // of the modules' own.
    QSet<QString> seen;
    for (const QList<TableDatasetDef> *defs :
         {&zdm_master_table_defs(), &dm_master1_table_defs(), &dm_masterac_table_defs()})
        for (const TableDatasetDef &def : *defs)
            seen.insert(QString::fromLatin1(def.name).toLower());
    for (const ScratchDatasetDef &def : dm_master1_scratch_defs())
        seen.insert(QString::fromLatin1(def.name).toLower());
    for (const TDocumentTable *t : tables()) {
        QVERIFY(t->Dataset.name);
        const QString name = QString::fromLatin1(t->Dataset.name).toLower();
        QVERIFY2(!seen.contains(name), t->Dataset.name);
        seen.insert(name);
    }
    QCOMPARE(tables().size(), 30);
}

void tst_document_tables::every_document_table_opens_on_the_database()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    for (const TDocumentTable *t : tables()) {
        TdbOClientDataset *ds = document_dataset(*t);
        QVERIFY2(!qobject_cast<TKWClientDataset *>(ds), t->Dataset.name);
        ds->Open();
        QVERIFY2(ds->Active(), t->Dataset.name);
        QCOMPARE(ds->FieldCount(), layout_column_names(t->Dataset.layout).size());
        // every table but the voucher's lines, which keep no audit columns, is completed before a post
        QCOMPARE(bool(ds->BeforePost), t != &othertran_document().LineTable);
    }
}

void tst_document_tables::stamped_on_insert_and_edit_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("edit");
    QTest::newRow("document stamp") << "cds_poh" << QVariantMap{{"KEYNO", "K1"}, {"VTXNO", "PO1"}}
                                    << "REMARK";
    QTest::newRow("document line") << "cds_pol" << QVariantMap{{"KEYNO", "K1"}, {"ISEQ", 1}} << "REMARK";
    QTest::newRow("basic codes") << "cds_qxtypel" << QVariantMap{{"KEYNO", "K1"}, {"VNO", "001"}} << "CNAME";
    // an MPF header is for a known case (one of the template's)
    QTest::newRow("trustee header") << "cds_mpfh"
                                    << QVariantMap{{"KEYNO", "K1"},
                                                   {"CASENO", "12/2024"},
                                                   {"COURTNO", "HCB1201/2024"}}
                                    << "CLIENTNAME";
}

void tst_document_tables::stamped_on_insert_and_edit()
{
    QFETCH(QString, dataset);
    QFETCH(QVariantMap, row);
    QFETCH(QString, edit);
    DataModuleFixture f;
    QVERIFY(f.ready());
    const TDocumentTable *t = table(dataset);
    QVERIFY(t);
    TdbOClientDataset *ds = document_dataset(*t);
    check_stamped_on_insert_and_edit(f, ds, row, edit);
}

void tst_document_tables::cash_line_keeps_the_creation_time_its_screen_gave()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    // a movement belongs to a stored account
    TESTDB_EXEC(f.db.connection(),
                "insert into CASHH (KEYNO, ACCNO, ACCGLR, STATUS) values ('C1', 'A1', 'g', 'O')");
    TdbOClientDataset *ds = document_dataset(cash_document().LineTable);
    // the cash screen gives a new line its creation time when it makes it; the post keeps that time
    const QDateTime made = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    start_row(ds, {{"KEYNO", "C1"}, {"ISEQ", 1}, {"AMOUNT", 5.0}, {"FIRSTUPDATE", made}});
    ds->Post();
    QVariantList stored =
        row_of(f, "select FIRSTSTAFF, LASTSTAFF, FIRSTUPDATE, LASTUPDATE from CASHL where KEYNO='C1'");
    QCOMPARE(stored[0].toString(), QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(stored[1].toString(), QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(stored[2].toDateTime(), made);
    QVERIFY(stored[3].toDateTime() > made);
    // a line posted without one is not given the post's time either
    start_row(ds, {{"KEYNO", "C1"}, {"ISEQ", 2}, {"AMOUNT", 1.0}});
    ds->Post();
    QVERIFY(row_of(f, "select FIRSTUPDATE from CASHL where KEYNO='C1' and ISEQ=2")[0].isNull());

    // an edit only renews the two "last" columns
    QTest::qWait(20);
    rvglobal1().setUserCode("EDITOR");
    QVERIFY(ds->Locate("ISEQ", 1));
    ds->Edit();
    ds->FieldByName("REMARK")->setValue("x");
    ds->Post();
    const QVariantList edited = row_of(
        f, "select FIRSTSTAFF, LASTSTAFF, FIRSTUPDATE, LASTUPDATE from CASHL where KEYNO='C1' and ISEQ=1");
    QCOMPARE(edited[0], stored[0]);
    QCOMPARE(edited[1].toString(), QStringLiteral("EDITOR"));
    QCOMPARE(edited[2], stored[2]);
    QVERIFY(edited[3].toDateTime() > stored[3].toDateTime());
}

void tst_document_tables::voucher_line_starts_without_cheque()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    TdbOClientDataset *ds = document_dataset(othertran_document().LineTable);
    start_row(ds, {});
    const TDataField *cheque = ds->FieldByName("CHEQUENO");
    QVERIFY(!cheque->isNull());
    QCOMPARE(cheque->asString(), QString());
}

QTEST_GUILESS_MAIN(tst_document_tables)
#include "tst_document_tables.moc"
