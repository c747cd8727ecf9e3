#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/dataset_defs.h"
#include "dataaccess/client/kw_client_dataset.h"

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
    void cash_line_keeps_the_creation_time_its_screen_gave();
    void bank_name_required();
    void letter_type_needs_template();
    void voucher_line_starts_without_cheque();

private:
    static void start_row(TdbOClientDataset *ds, const QVariantMap &values)
    {
        ds->setFilter(QStringLiteral("1=2"));
        ds->Open();
        ds->Append();
        for (auto it = values.begin(); it != values.end(); ++it)
            ds->FieldByName(it.key())->setValue(it.value());
    }
    static QVariantList row_of(DataModuleFixture &f, const QString &sql)
    {
        QSqlQuery q(f.db.connection());
        QVariantList out;
        if (q.exec(sql) && q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i);
        return out;
    }
};

void tst_dm_master1::creation_values()
{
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
    QCOMPARE(module.datasets().size(), dm_master1_table_defs().size() + dm_master1_scratch_defs().size());
    for (TdbOClientDataset *ds : module.datasets()) {
        QVERIFY(!ds->Active());
        QCOMPARE(ds->Filter(), QStringLiteral("1=2"));
        QVERIFY(ds->OnDataDone);
    }
    QVERIFY(qobject_cast<TKWClientDataset *>(module.cds_rtf));
    QVERIFY(qobject_cast<TKWClientDataset *>(module.cds_work5));
    QVERIFY(!qobject_cast<TKWClientDataset *>(module.cds_qxitem));
    QCOMPARE(module.cds_othertrantype1->BuildSelectSQL(),
             QStringLiteral("select VID,VDESC from OTHERTRANTYPE where 1=2 order by VDESC"));
    QCOMPARE(module.cds_reservingamount->OrderBy(), QStringLiteral("SEQNO"));
}

void tst_dm_master1::every_table_dataset_opens_on_the_database()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    for (const TableDatasetDef &def : dm_master1_table_defs()) {
        TdbOClientDataset *ds = f.m1->dataset(def.name);
        ds->Open();
        QVERIFY2(ds->Active(), def.name);
        QCOMPARE(ds->FieldCount(), layout_column_names(def.layout).size());
    }
}

void tst_dm_master1::stamped_on_insert_and_edit_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("edit");
    QTest::newRow("document stamp") << "cds_poh" << QVariantMap{{"KEYNO", "K1"}, {"VTXNO", "PO1"}}
                                    << "REMARK";
    QTest::newRow("document line") << "cds_pol" << QVariantMap{{"KEYNO", "K1"}, {"ISEQ", 1}} << "REMARK";
    QTest::newRow("register stamp") << "cds_vendor" << QVariantMap{{"VENDORID", "V1"}} << "CNAME";
    QTest::newRow("basic codes") << "cds_qxtypel" << QVariantMap{{"KEYNO", "K1"}, {"VNO", "001"}} << "CNAME";
    // an MPF header is for a known case (one of the template's)
    QTest::newRow("trustee header") << "cds_mpfh"
                                    << QVariantMap{{"KEYNO", "K1"},
                                                   {"CASENO", "12/2024"},
                                                   {"COURTNO", "HCB1201/2024"}}
                                    << "CLIENTNAME";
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
    start_row(ds, row);
    ds->Post();
    const QString table = ds->ServerTableName();
    const QString where =
        QStringLiteral(" where %1=%2").arg(row.firstKey(), "'" + row.first().toString() + "'");
    QVariantList stored =
        row_of(f, "select FIRSTSTAFF, LASTSTAFF, FIRSTUPDATE, LASTUPDATE from " + table + where);
    QCOMPARE(stored.size(), 4);
    QCOMPARE(stored[0].toString(), QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(stored[1].toString(), QString::fromLatin1(DataModuleFixture::user));
    QVERIFY(stored[2].toDateTime().isValid());
    QCOMPARE(stored[3].toDateTime(), stored[2].toDateTime());

    QTest::qWait(20);
    rvglobal1().setUserCode("EDITOR");
    ds->Edit();
    ds->FieldByName(edit)->setValue("changed");
    ds->Post();
    stored = row_of(f, "select FIRSTSTAFF, LASTSTAFF, FIRSTUPDATE, LASTUPDATE from " + table + where);
    QCOMPARE(stored[0].toString(), QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(stored[1].toString(), QStringLiteral("EDITOR"));
    QVERIFY(stored[3].toDateTime() > stored[2].toDateTime());
}

void tst_dm_master1::cash_line_keeps_the_creation_time_its_screen_gave()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    // a movement belongs to a stored account
    TESTDB_EXEC(f.db.connection(),
                "insert into CASHH (KEYNO, ACCNO, ACCGLR, STATUS) values ('C1', 'A1', 'g', 'O')");
    TdbOClientDataset *ds = f.m1->cds_cashl;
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

void tst_dm_master1::bank_name_required()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    TdbOClientDataset *ds = f.m1->cds_mpfbank;
    start_row(ds, {{"CONTACT", "c"}});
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
    QCOMPARE(raised_message([&] { ds->Post(); }),
             QStringLiteral("Input Field: 'RTFID' value not found, try again!"));
    QCOMPARE(ds->State(), TDataSetState::dsInsert);
    ds->FieldByName("RTFID")->setValue("");
    QCOMPARE(raised_message([&] { ds->Post(); }),
             QStringLiteral("Input Field: 'RTFID' value not found, try again!"));

    TESTDB_EXEC(f.db.connection(), "insert into RV_RTF (RTFID, DESCRIPTION) values ('T1', 'template')");
    ds->FieldByName("RTFID")->setValue("T1");
    ds->Post();
    QCOMPARE(ds->State(), TDataSetState::dsBrowse);
    QCOMPARE(row_of(f, "select LASTSTAFF from LETTERTYPEM where LETTERTYPEID='L1'").value(0).toString(),
             QString::fromLatin1(DataModuleFixture::user));
}

void tst_dm_master1::voucher_line_starts_without_cheque()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    start_row(f.m1->cds_othertranl, {});
    const TDataField *cheque = f.m1->cds_othertranl->FieldByName("CHEQUENO");
    QVERIFY(!cheque->isNull());
    QCOMPARE(cheque->asString(), QString());
}

QTEST_GUILESS_MAIN(tst_dm_master1)
#include "tst_dm_master1.moc"
