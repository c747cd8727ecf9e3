/*
 * Checks the master data module Tdm_master1: its values right after construction, that each
 * declared table dataset opens on the fixture's database with the columns its layout names, that
 * posts stamp rows or refuse bad ones while keeping the row in insert, and that a document table
 * gets its dataset made on the first request. Each database test builds its own DataModuleFixture
 * and checks ready() before it uses f.m1.
 */
#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/dataset_defs.h"
#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/document/document_definition.h"

#include "data_module_fixture.h"

#include <QSqlQuery>
#include <QtTest>

class tst_dm_master1 : public QObject
{
    Q_OBJECT

private slots:
    void creation_values();
    void every_table_dataset_opens_on_the_database();
    void stamped_on_insert_and_edit_data();
    void stamped_on_insert_and_edit();
    void bank_name_required();
    void letter_type_needs_template();
    void document_table_made_once_on_request();
};

void tst_dm_master1::creation_values()
{
    // The module is built here without the fixture, so only the values set at construction are
    // checked.
    Tdm_master1 module;
    QCOMPARE(module.LanguageID, QStringLiteral("C"));
    QVERIFY(module.UseCustomPaper);
    QCOMPARE(module.PaperName, QStringLiteral("A4"));
    QCOMPARE(module.PaperWidth, 210.0f);
    QCOMPARE(module.PaperHeight, 297.0f);
    QCOMPARE(module.MarginTop, 10.0f);
    QCOMPARE(module.MarginBottom, 7.0f);
    QCOMPARE(module.MarginLeft, 5.0f);
    QCOMPARE(module.MarginRight, 4.0f);
    QCOMPARE(module.MenuTabIndex, 0);
    QCOMPARE(module.RandomCounter, 0);
    QCOMPARE(module.client_connection->Port, QStringLiteral("2106"));
    // the module's settings component is the session's
    QCOMPARE(&rvglobal1(), module.RVglobal1);
    // The module holds exactly one dataset per table definition plus one per scratch definition.
    QCOMPARE(module.datasets().size(), dm_master1_table_defs().size() + dm_master1_scratch_defs().size());
    // Every dataset starts closed with the filter "1=2", so an open made before a real filter is
    // set returns no rows.
    for (TdbOClientDataset *ds : module.datasets()) {
        QVERIFY(!ds->Active());
        QCOMPARE(ds->Filter(), QStringLiteral("1=2"));
        QVERIFY(ds->OnDataDone);
    }
    // Only some datasets are the TKWClientDataset subclass: cds_rtf and cds_work5 are, cds_qxitem
    // is a plain dataset.
    QVERIFY(qobject_cast<TKWClientDataset *>(module.cds_rtf));
    QVERIFY(qobject_cast<TKWClientDataset *>(module.cds_work5));
    QVERIFY(!qobject_cast<TKWClientDataset *>(module.cds_qxitem));
    // The filter goes into the generated select as its where clause, between the table name and
    // the order by.
    QCOMPARE(module.cds_othertrantype1->BuildSelectSQL(),
             QStringLiteral("select VID,VDESC from OTHERTRANTYPE where 1=2 order by VDESC"));
    QCOMPARE(module.cds_reservingamount->OrderBy(), QStringLiteral("SEQNO"));
}

void tst_dm_master1::every_table_dataset_opens_on_the_database()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    // Each definition's dataset is looked up by its name and opened, and its field count must
    // match the number of column names in its layout.
    for (const TableDatasetDef &def : dm_master1_table_defs()) {
        TdbOClientDataset *ds = f.m1->dataset(def.name);
        ds->Open();
        QVERIFY2(ds->Active(), def.name);
        QCOMPARE(ds->FieldCount(), layout_column_names(def.layout).size());
    }
}

// Each row gives a dataset name, the values of a new row and a field to change, which
// check_stamped_on_insert_and_edit uses for the insert step and then the edit step.
void tst_dm_master1::stamped_on_insert_and_edit_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("edit");
    // (the documents' own tables: tst_document_tables)
    QTest::newRow("register stamp") << "cds_vendor" << QVariantMap{{"VENDORID", "V1"}} << "CNAME";
    QTest::newRow("plain stamp") << "cds_sproxyfile" << QVariantMap{{"FILENO", "F1"}} << "FILEPATHNAME";
    QTest::newRow("bank") << "cds_mpfbank" << QVariantMap{{"BANKNAME", "B1"}} << "CONTACT";
}

void tst_dm_master1::stamped_on_insert_and_edit()
{
    QFETCH(QString, dataset);
    QFETCH(QVariantMap, row);
    QFETCH(QString, edit);
    DataModuleFixture f;
    QVERIFY(f.ready());
    TdbOClientDataset *ds = f.m1->dataset(dataset);
    check_stamped_on_insert_and_edit(f, ds, row, edit);
}

void tst_dm_master1::bank_name_required()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    TdbOClientDataset *ds = f.m1->cds_mpfbank;
    start_row(ds, {{"CONTACT", "c"}});
    // A post without BANKNAME is refused, but the dataset stays in insert and the CONTACT typed so
    // far is kept, so the row can be corrected and posted again.
    QCOMPARE(raised_message([&] { ds->Post(); }), QStringLiteral("Bank Name empty !"));
    QCOMPARE(ds->State(), TDataSetState::dsInsert);
    QCOMPARE(ds->FieldByName("CONTACT")->asString(), QStringLiteral("c"));
}

void tst_dm_master1::letter_type_needs_template()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    TdbOClientDataset *ds = f.m1->cds_lettertype;
    start_row(ds, {{"LETTERTYPEID", "L1"}, {"RTFID", "NOPE"}});
    // RTFID must name a row of RV_RTF: an unknown value and an empty value are refused with the
    // same message.
    QCOMPARE(raised_message([&] { ds->Post(); }),
             QStringLiteral("Input Field: 'RTFID' value not found, try again!"));
    QCOMPARE(ds->State(), TDataSetState::dsInsert);
    ds->FieldByName("RTFID")->setValue("");
    QCOMPARE(raised_message([&] { ds->Post(); }),
             QStringLiteral("Input Field: 'RTFID' value not found, try again!"));

    // Once the template row exists, the same row posts, goes back to browse and is stored with the
    // fixture's user as LASTSTAFF.
    TESTDB_EXEC(f.db.connection(), "insert into RV_RTF (RTFID, DESCRIPTION) values ('T1', 'template')");
    ds->FieldByName("RTFID")->setValue("T1");
    ds->Post();
    QCOMPARE(ds->State(), TDataSetState::dsBrowse);
    QCOMPARE(row_of(f, "select LASTSTAFF from LETTERTYPEM where LETTERTYPEID='L1'").value(0).toString(),
             QString::fromLatin1(DataModuleFixture::user));
}

void tst_dm_master1::document_table_made_once_on_request()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    const qsizetype before = f.m1->datasets().size();
    TDocumentTable table;
    // The dataset name, the server table, a layout of name;type;size triples, and a second list of
    // name;type pairs.
    table.Dataset = {"cds_doctest", "qxtypel",
                     "KEYNO;ftString;15;VNO;ftString;15;CNAME;ftString;60;STATUS;ftString;1;"
                     "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                     "LASTSTAFF;ftString;10",
                     "KEYNO;ftString;VNO;ftString;"};
    // The module has no dataset of that name before the first request.
    QVERIFY(!f.m1->dataset("cds_doctest"));
    TdbOClientDataset *ds = document_dataset(table);
    QVERIFY(ds);
    // made once, kept with the module's own datasets and wired as they are
    QCOMPARE(document_dataset(table), ds);
    QCOMPARE(f.m1->datasets().size(), before + 1);
    // Lookup by name ignores case: "CDS_DOCTEST" finds the dataset made as "cds_doctest".
    QCOMPARE(f.m1->dataset("CDS_DOCTEST"), ds);
    QCOMPARE(ds->parent(), f.m1.get());
    QVERIFY(!qobject_cast<TKWClientDataset *>(ds));
    QCOMPARE(ds->Connection(), f.m1->client_connection);
    QCOMPARE(ds->ServerTableName(), QStringLiteral("qxtypel"));
    QCOMPARE(ds->Filter(), QStringLiteral("1=2"));
    QCOMPARE(ds->FunctionCode(), QStringLiteral("MetaSql"));
    QVERIFY(!ds->CachedUpdates());
    QVERIFY(ds->RemoteUpdate());
    QVERIFY(ds->OnDataDone);
    QVERIFY(ds->BeforePost);

    // a table declared without a dataset is refused
    QCOMPARE(raised_message([] { document_dataset(TDocumentTable()); }),
             QStringLiteral("A document table without a dataset was asked for"));
}

QTEST_GUILESS_MAIN(tst_dm_master1)
#include "tst_dm_master1.moc"
