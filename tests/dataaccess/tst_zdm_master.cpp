/*
 * Checks Tzdm_master, the data module that holds one client dataset for each table and scratch
 * definition. Without a database, the tests read the port it takes from an ini file, the closed
 * and wired state its datasets start in, and the SELECT each dataset builds from its filter and
 * order. On the test database of DataModuleFixture, they check the defaults of new rows, keys
 * locked once a row is stored, refusals raised by Post, the protection of SUPERVISOR, the
 * numbering of log and schedule rows, and the audit columns. Rows are begun with start_row.
 * Refusals are caught as text with raised_message, and the tests then check the dataset's state
 * and the table directly.
 */
#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/dataset_defs.h"
#include "dataaccess/routines/message_box.h"

#include "data_module_fixture.h"

#include <QSqlQuery>
#include <QtTest>

class tst_zdm_master : public QObject
{
    Q_OBJECT

private slots:
    void port_text_data();
    void port_text();
    void datasets_start_closed_and_wired();
    void select_sql_data();
    void select_sql();
    void every_table_dataset_opens_on_the_database();
    void new_row_defaults_data();
    void new_row_defaults();
    void keys_writable_only_while_inserting_data();
    void keys_writable_only_while_inserting();
    void refusals_data();
    void refusals();
    void supervisor_cannot_be_deleted();
    void equal_user_must_be_valid();
    void duplicate_prefix_refused_only_on_insert();
    void syslog_numbering();
    void schedule_line_numbers();
    void audit_columns_on_insert_and_edit();

private:
    // Counts rows straight on the fixture's connection, past the datasets. Gives -1 when the query
    // returns no row.
    static int table_rows(DataModuleFixture &f, const QString &table)
    {
        QSqlQuery q(f.db.connection());
        q.exec(QStringLiteral("select count(*) from ") + table);
        return q.next() ? q.value(0).toInt() : -1;
    }
};

void tst_zdm_master::port_text_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("text");
    // No file, no key, an empty value and 6666 all give "5001"; 9999 gives "8001"; and any other
    // value, 8001 included, gives "60".
    QTest::newRow("no file") << QString() << "5001 - ZORevirize";
    QTest::newRow("no key") << "[SYS]\nOTHER=1\n"
                            << "5001 - ZORevirize";
    QTest::newRow("empty") << "[SYS]\nSRVPORT=\n"
                           << "5001 - ZORevirize";
    // " 6666 " gives "5001" rather than the "60" of an unknown value, so the blanks around it do
    // not stop it being read as 6666.
    QTest::newRow("6666 with blanks") << "[SYS]\nSRVPORT= 6666 \n"
                                      << "5001 - ZORevirize";
    // The section and key are found in lower case too, so their names are matched without regard
    // to case.
    QTest::newRow("9999") << "[sys]\nsrvport=9999\n"
                          << "8001 - ZORevirize";
    QTest::newRow("8001 is not a choice") << "[SYS]\nSRVPORT=8001\n"
                                          << "60 - ZORevirize";
}

void tst_zdm_master::port_text()
{
    QFETCH(QString, ini);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath("qxclientinfo.ini");
    // A null ini means no file is written at all, which is a different case from a file with an
    // empty value.
    if (!ini.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini.toUtf8());
    }
    Tzdm_master module(nullptr, path);
    QCOMPARE(module.PortText(), text);
    // Building the module sets the global zdm_master to point at it.
    QCOMPARE(zdm_master, &module);
}

void tst_zdm_master::datasets_start_closed_and_wired()
{
    QTemporaryDir dir;
    Tzdm_master module(nullptr, dir.filePath("none.ini"));
    // With no ini file, the client connection's Port is "2000".
    QCOMPARE(module.client_connection->Port, QStringLiteral("2000"));
    // There is exactly one dataset for each table definition and each scratch definition.
    QCOMPARE(module.datasets().size(), zdm_master_table_defs().size() + zdm_master_scratch_defs().size());
    for (TdbOClientDataset *ds : module.datasets()) {
        QVERIFY2(!ds->Active(), qPrintable(ds->objectName()));
        // Every dataset starts with the filter "1=2", which matches no row, so opening it
        // unchanged brings nothing back.
        QCOMPARE(ds->Filter(), QStringLiteral("1=2"));
        QCOMPARE(ds->FunctionCode(), QStringLiteral("MetaSql"));
        QVERIFY(!ds->CachedUpdates());
        QVERIFY(ds->OnDataDone);
        QCOMPARE(ds->Connection(), module.client_connection);
        // work datasets send nothing when a row is posted
        QCOMPARE(ds->RemoteUpdate(), !ds->ServerTableName().isEmpty());
    }
    QCOMPARE(module.cds_user->ServerTableName(), QStringLiteral("RV_USR"));
    // The user dataset has no FLOOR field, although it maps to RV_USR.
    QVERIFY(!module.cds_user->FindField("FLOOR"));
    QVERIFY(module.cds_query3 && module.cds_LookupDetailList);
}

void tst_zdm_master::select_sql_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("sql");
    // The closed filter "1=2" goes into the where clause as it stands, and the columns are listed
    // by name.
    QTest::newRow("closed module filter")
        << "cds_cur"
        << "1=2"
        << ""
        << "select CURRENCYID,DESCRIPTION,FIRSTUPDATE,FIRSTSTAFF,LASTUPDATE,LASTSTAFF from RV_CUR where 1=2";
    // The filter follows "where" and the order follows "order by", both copied as given.
    QTest::newRow("filter and order")
        << "cds_rate"
        << "CURRENCYID='USD'"
        << "REFDATE desc"
        << "select CURRENCYID,REFDATE,RATE from RV_RATE where CURRENCYID='USD' order by REFDATE desc";
    // A filter of blanks only leaves out the where clause entirely, while the order is still
    // added.
    QTest::newRow("blank filter") << "cds_parameter"
                                  << "  "
                                  << "KEY2ID"
                                  << "select KEY1ID,KEY2ID,PVALUE from RV_PARAMETER order by KEY2ID";
}

void tst_zdm_master::select_sql()
{
    QFETCH(QString, dataset);
    QFETCH(QString, filter);
    QFETCH(QString, order);
    QFETCH(QString, sql);
    QTemporaryDir dir;
    Tzdm_master module(nullptr, dir.filePath("none.ini"));
    TdbOClientDataset *ds = module.dataset(dataset);
    QVERIFY(ds);
    ds->setFilter(filter);
    ds->setOrderBy(order);
    QCOMPARE(ds->BuildSelectSQL(), sql);
}

void tst_zdm_master::every_table_dataset_opens_on_the_database()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    for (const TableDatasetDef &def : zdm_master_table_defs()) {
        TdbOClientDataset *ds = f.zdm->dataset(def.name);
        // The empty filter replaces the closed "1=2", so each dataset reads its whole table.
        ds->setFilter(QString());
        ds->Open();
        QVERIFY2(ds->Active(), def.name);
        // The number of fields must equal the number of columns named in the dataset's layout.
        QCOMPARE(ds->FieldCount(), layout_column_names(def.layout).size());
    }
    f.zdm->cds_user->Close();
    f.zdm->cds_user->setFilter("USERID='SUPERVISOR'");
    f.zdm->cds_user->Open();
    // The fixture database holds one SUPERVISOR, and its LEVELNO is 99.
    QCOMPARE(f.zdm->cds_user->RecordCount(), 1);
    QCOMPARE(f.zdm->cds_user->FieldByName("LEVELNO")->asInteger(), 99);
}

void tst_zdm_master::new_row_defaults_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("cds_pgm") << "cds_pgm" << QVariantMap{{"ISREPORT", "N"}};
    QTest::newRow("cds_user") << "cds_user"
                              << QVariantMap{{"LEVELNO", 0},
                                             {"FAILLOGINCOUNT", 0},
                                             {"SUCCESSLOGINCOUNT", 0},
                                             {"LOADALLRECORDOVERRIDE", "N"},
                                             {"USERTYPENO", "0"},
                                             {"AUTOCALCULATEOVERRIDE", "N"},
                                             {"AUTODISPLAYOVERRIDE", "N"},
                                             {"STATUS", "O"}};
    // A new document row starts with numbering on: sequence pattern yymmdd9999, prefixes on, and
    // an increment of 1.
    QTest::newRow("cds_doc") << "cds_doc" << QVariantMap{{"TYPEID", "A"},         {"SEQMETHOD", "yymmdd9999"},
                                                         {"USECOPREFIX", "Y"},    {"USEPREFIX", "Y"},
                                                         {"SYSTEMGENERATE", "Y"}, {"CHECKPERIOD", "Y"},
                                                         {"DOCINCREMENT", 1}};
    QTest::newRow("cds_remark") << "cds_remark" << QVariantMap{{"CONTENTWIDTH", 600}};
    // ISSUEDATE defaults to today at midnight, compared here in text form.
    QTest::newRow("cds_syslog") << "cds_syslog"
                                << QVariantMap{{"ISSUEDATE",
                                                QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00"},
                                               {"STATUS", "O"}};
    // The sender and the owner default to DataModuleFixture::user, the user the fixture signs in
    // as.
    QTest::newRow("cds_usermsg") << "cds_usermsg"
                                 << QVariantMap{{"SENDFROMUSERID", DataModuleFixture::user}, {"STATUS", "U"}};
    QTest::newRow("cds_schheader") << "cds_schheader"
                                   << QVariantMap{{"RUNTYPE", "0"},
                                                  {"OWNERID", DataModuleFixture::user},
                                                  {"STATUS", "O"}};
}

void tst_zdm_master::new_row_defaults()
{
    QFETCH(QString, dataset);
    QFETCH(QVariantMap, expected);
    DataModuleFixture f;
    QVERIFY(f.ready());
    TdbOClientDataset *ds = f.zdm->dataset(dataset);
    // Starting a row with no values leaves only the defaults the dataset sets itself.
    start_row(ds, {});
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const TDataField *field = ds->FieldByName(it.key());
        QVERIFY2(!field->isNull(), qPrintable(it.key()));
        // Values are compared as text, so 0 and "0" both match. A field left null fails the check
        // above instead.
        QCOMPARE(field->asString(), it.value().toString());
    }
}

void tst_zdm_master::keys_writable_only_while_inserting_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QStringList>("locked");
    QTest::newRow("program") << "cds_pgm" << QVariantMap{{"PROGRAMID", "TSTPGM"}, {"DESCRIPTION", "x"}}
                             << QStringList{"PROGRAMID"};
    QTest::newRow("currency") << "cds_cur" << QVariantMap{{"CURRENCYID", "EUR"}} << QStringList{"CURRENCYID"};
    QTest::newRow("period") << "cds_period"
                            << QVariantMap{{"TRANYEAR", "199901"},
                                           {"ACCOUNTYEAR", 1999},
                                           {"ACCOUNTPERIOD", 1}}
                            << QStringList{"TRANYEAR", "ACCOUNTYEAR", "ACCOUNTPERIOD"};
    QTest::newRow("remark") << "cds_remark" << QVariantMap{{"REMARKID", "R1"}} << QStringList{"REMARKID"};
    QTest::newRow("sequence")
        << "cds_seq" << QVariantMap{{"TYPEID", "A"}, {"PREFIXID", "QQ"}, {"YEARNO", 26}, {"MONTHNO", 1}}
        << QStringList{"TYPEID", "PREFIXID", "YEARNO", "MONTHNO"};
    QTest::newRow("message") << "cds_usermsg" << QVariantMap{{"MSG", "hello"}, {"SENDTOUSERID", "ADMIN"}}
                             << QStringList{"MSG", "SENDTOUSERID"};
}

void tst_zdm_master::keys_writable_only_while_inserting()
{
    QFETCH(QString, dataset);
    QFETCH(QVariantMap, row);
    QFETCH(QStringList, locked);
    DataModuleFixture f;
    QVERIFY(f.ready());
    TdbOClientDataset *ds = f.zdm->dataset(dataset);
    // The row is posted first, so the later Edit works on a stored row.
    start_row(ds, row);
    ds->Post();
    ds->Edit();
    for (const QString &column : locked) {
        QVERIFY2(ds->FieldByName(column)->ReadOnly(), qPrintable(column));
        // Writing a locked key must raise a message rather than change it silently.
        QVERIFY(!raised_message([&] { ds->FieldByName(column)->setValue(row.value(column)); }).isEmpty());
    }
    ds->Cancel();
    // Append makes the same columns writable again, because a new row needs its key.
    ds->Append();
    for (const QString &column : locked)
        QVERIFY2(!ds->FieldByName(column)->ReadOnly(), qPrintable(column));
    ds->Cancel();
}

void tst_zdm_master::refusals_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("setup"); // a statement run first on the database
    const QVariantMap company{{"NAME", "N"}, {"ADDRESS1", "A"}, {"PHONE", "P"}, {"FAX", "F"}};
    // without returns a copy of the map with one key dropped, so each company row misses exactly
    // one required field.
    auto without = [](QVariantMap m, const char *key) {
        m.remove(key);
        return m;
    };
    QTest::newRow("company name") << "cds_company" << without(company, "NAME")
                                  << "Error: Name cannot be blank!" << QString();
    QTest::newRow("company address") << "cds_company" << without(company, "ADDRESS1")
                                     << "Error: Address cannot be blank!" << QString();
    QTest::newRow("company phone") << "cds_company" << without(company, "PHONE")
                                   << "Error: Phone No. cannot be blank!" << QString();
    QTest::newRow("company fax") << "cds_company" << without(company, "FAX")
                                 << "Error: Fax No. cannot be blank!" << QString();
    // The setup stores TSTPGM first, so the new row's key is already taken.
    QTest::newRow("program exists") << "cds_pgm" << QVariantMap{{"PROGRAMID", "TSTPGM"}}
                                    << "Input Field: 'PROGRAMID' value already exists, try again!"
                                    << "insert into RV_PGM (PROGRAMID, DESCRIPTION) values ('TSTPGM', 'x')";
    // ADMIN is already among the fixture's users.
    QTest::newRow("user exists") << "cds_user" << QVariantMap{{"USERID", "ADMIN"}}
                                 << "Input Field: 'USERID' value already exists, try again!" << QString();
    QTest::newRow("equal user unknown")
        << "cds_user" << QVariantMap{{"USERID", "NEW1"}, {"EQUALUSERID", "NOBODY"}}
        << "Input Field: 'EQUALUSERID' value not found, try again!" << QString();
    QTest::newRow("currency exists") << "cds_cur" << QVariantMap{{"CURRENCYID", "USD"}}
                                     << "Input Field: 'CURRENCYID' value already exists, try again!"
                                     << QString();
    // The example "NX26121300000001" has 16 characters, one more than the maximum of 15.
    QTest::newRow("doc example too long")
        << "cds_doc" << QVariantMap{{"DOCID", "NEWDOC"}, {"PREFIXID", "NX"}, {"EXAMPLE", "NX26121300000001"}}
        << "Error: Doc No. Length too long, Max=15!" << QString();
    // The fixture already has a document using the prefix PO, so a new document with that prefix
    // is refused as a duplicate.
    QTest::newRow("doc prefix pair taken")
        << "cds_doc" << QVariantMap{{"DOCID", "NEWDOC"}, {"PREFIXID", "PO"}} << "Error: Duplicate Record!"
        << QString();
    // The fixture already holds a period for the current month, keyed as yyyyMM.
    QTest::newRow("period exists") << "cds_period"
                                   << QVariantMap{{"TRANYEAR", QDate::currentDate().toString("yyyyMM")}}
                                   << "Input Field: 'TRANYEAR' value already exists, try again!" << QString();
    const QVariantMap log{{"PROJECTID", "P"}, {"PROGRAMID", "PO"}, {"ISSUEBY", "A"}, {"FOLLOWBY", "B"}};
    QTest::newRow("log project") << "cds_syslog" << without(log, "PROJECTID")
                                 << "Error: Project ID cannot be blank!" << QString();
    QTest::newRow("log program") << "cds_syslog" << without(log, "PROGRAMID")
                                 << "Error: Program ID cannot be blank!" << QString();
    QTest::newRow("log issue by") << "cds_syslog" << without(log, "ISSUEBY")
                                  << "Error: Isssue by cannot be blank!" << QString();
    QTest::newRow("log follow by") << "cds_syslog" << without(log, "FOLLOWBY")
                                   << "Error: Follow by cannot be blank!" << QString();
    const QVariantMap line{{"PROGRAMID", "PO"}, {"DESCRIPTION", "d"}, {"PARM7", "x"}};
    // A program ID of blanks only counts as blank.
    QTest::newRow("schedule program blank")
        << "cds_schdetail" << QVariantMap{{"PROGRAMID", "  "}, {"DESCRIPTION", "d"}}
        << "Program ID Cannot not be blank!" << QString();
    QTest::newRow("schedule description blank")
        << "cds_schdetail" << QVariantMap{{"PROGRAMID", "PO"}, {"DESCRIPTION", " "}}
        << "Description Cannot not be blank!" << QString();
    // A parameter of blanks only counts as not set, so this row has no parameter.
    QTest::newRow("schedule without parameter")
        << "cds_schdetail" << QVariantMap{{"PROGRAMID", "PO"}, {"DESCRIPTION", "d"}, {"PARM3", "  "}}
        << "At least 1 parameter should be set!" << QString();
}

void tst_zdm_master::refusals()
{
    QFETCH(QString, dataset);
    QFETCH(QVariantMap, row);
    QFETCH(QString, message);
    QFETCH(QString, setup);
    DataModuleFixture f;
    QVERIFY(f.ready());
    if (!setup.isEmpty())
        TESTDB_EXEC(f.db.connection(), setup);
    TdbOClientDataset *ds = f.zdm->dataset(dataset);
    // The rows are counted before the attempt, so the check at the end shows that the refused Post
    // wrote nothing.
    const int rows_before = table_rows(f, ds->ServerTableName());
    start_row(ds, row);
    // The refusal is caught as its message text, which must match exactly.
    QCOMPARE(raised_message([&] { ds->Post(); }), message);
    // the row stays being inserted with what was typed
    QCOMPARE(ds->State(), TDataSetState::dsInsert);
    for (auto it = row.begin(); it != row.end(); ++it)
        QCOMPARE(ds->FieldByName(it.key())->asString(), it.value().toString());
    ds->Cancel();
    QCOMPARE(table_rows(f, ds->ServerTableName()), rows_before); // nothing reached the table
}

void tst_zdm_master::supervisor_cannot_be_deleted()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    TdbOClientDataset *ds = f.zdm->cds_user;
    ds->setFilter("USERID in ('SUPERVISOR','ADMIN')");
    // Ordered descending, SUPERVISOR sorts before ADMIN and is the current row after Open.
    ds->setOrderBy("USERID desc");
    ds->Open();
    QCOMPARE(ds->FieldByName("USERID")->asString(), QStringLiteral("SUPERVISOR"));
    QCOMPARE(raised_message([&] { ds->Delete(); }), QStringLiteral("SUPERVISOR cannot be deleted!"));
    // The refused delete leaves both rows in the dataset.
    QCOMPARE(ds->RecordCount(), 2);
    ds->Last();
    QCOMPARE(ds->FieldByName("USERID")->asString(), QStringLiteral("ADMIN"));
    // Deleting ADMIN is not refused.
    ds->Delete();
    QSqlQuery q(f.db.connection());
    QVERIFY(q.exec("select USERID from RV_USR where USERID in ('SUPERVISOR','ADMIN') order by USERID"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("SUPERVISOR"));
    // Only SUPERVISOR is left in the table: the refusal kept it, and the ADMIN delete reached the
    // database.
    QVERIFY(!q.next());
}

void tst_zdm_master::equal_user_must_be_valid()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    // GONE exists in RV_USR but with STATUS 'X', and it is still refused below, so being stored is
    // not enough for an equal user.
    TESTDB_EXEC(f.db.connection(), "insert into RV_USR (USERID, STATUS) values ('GONE', 'X')");
    TdbOClientDataset *ds = f.zdm->cds_user;
    start_row(ds, {{"USERID", "NEW1"}, {"EQUALUSERID", "GONE"}});
    QCOMPARE(raised_message([&] { ds->Post(); }),
             QStringLiteral("Input Field: 'EQUALUSERID' value not found, try again!"));
    // After the refusal the row is still being inserted, so correcting the field and posting again
    // stores it.
    ds->FieldByName("EQUALUSERID")->setValue("ADMIN");
    ds->Post();
    QCOMPARE(ds->State(), TDataSetState::dsBrowse);
}

void tst_zdm_master::duplicate_prefix_refused_only_on_insert()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    TdbOClientDataset *ds = f.zdm->cds_doc;
    ds->setFilter("DOCID='PO'");
    ds->Open();
    ds->Edit();
    ds->FieldByName("DESCRIPTION")->setValue("changed");
    ds->Post(); // its own pair is no duplicate when editing
    QSqlQuery q(f.db.connection());
    // The edit is read back from the table to show that it reached the database.
    QVERIFY(q.exec("select DESCRIPTION from RV_DOC where DOCID='PO'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("changed"));
}

void tst_zdm_master::syslog_numbering()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    // Records every message box shown while it exists, so the test can see that posting showed
    // none.
    MessageBoxAnswerer boxes;
    TdbOClientDataset *ds = f.zdm->cds_syslog;
    const QVariantMap log{{"PROJECTID", "P"}, {"PROGRAMID", "PO"}, {"ISSUEBY", "A"}, {"FOLLOWBY", "B"}};
    start_row(ds, log);
    ds->Post();
    const QString drawn = ds->FieldByName("KEYNO")->asString();
    // The drawn number starts with "Z" and then today's two-digit year, month and day.
    QVERIFY(drawn.startsWith("Z" + QDate::currentDate().toString("yyMMdd")));
    // the rule shows nothing; the screen shows the new number once the row is stored
    QVERIFY(boxes.shown().isEmpty());
    // take_syslog_notice hands over the notice once and clears it, so a second call gives an empty
    // text.
    QCOMPARE(f.zdm->take_syslog_notice(), "New Log No.: " + drawn);
    QCOMPARE(f.zdm->take_syslog_notice(), QString());

    // a typed number is kept, but must be new
    ds->Append();
    for (auto it = log.begin(); it != log.end(); ++it)
        ds->FieldByName(it.key())->setValue(it.value());
    // A typed KEYNO is kept in place of a drawn one.
    ds->FieldByName("KEYNO")->setValue("MYLOG1");
    ds->Post();
    QCOMPARE(ds->FieldByName("KEYNO")->asString(), QStringLiteral("MYLOG1"));
    ds->Append();
    for (auto it = log.begin(); it != log.end(); ++it)
        ds->FieldByName(it.key())->setValue(it.value());
    // Reusing the number drawn above is refused as a duplicate, and the row stays being inserted.
    ds->FieldByName("KEYNO")->setValue(drawn);
    QCOMPARE(raised_message([&] { ds->Post(); }),
             QStringLiteral("Input Field: 'KEYNO' value already exists, try again!"));
    QCOMPARE(ds->State(), TDataSetState::dsInsert);
    // a refused row announces no number
    QCOMPARE(f.zdm->take_syslog_notice(), QString());
}

void tst_zdm_master::schedule_line_numbers()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    // The header is posted first, so its KEYNO is drawn and can be copied into the lines.
    start_row(f.zdm->cds_schheader, {{"SCHEDULEID", "S1"}});
    f.zdm->cds_schheader->Post();
    const QString key = f.zdm->cds_schheader->FieldByName("KEYNO")->asString();
    QVERIFY(!key.isEmpty());

    TdbOClientDataset *lines = f.zdm->cds_schdetail;
    // The closed filter opens the lines with none loaded, so numbering starts from an empty set.
    lines->setFilter("1=2");
    lines->Open();
    lines->Append();
    // A new line takes the header's KEYNO and starts at SEQNO 1 when there are no lines.
    QCOMPARE(lines->FieldByName("KEYNO")->asString(), key);
    QCOMPARE(lines->FieldByName("SEQNO")->asFloat(), 1.0);
    lines->FieldByName("SEQNO")->setValue(7);
    lines->FieldByName("PROGRAMID")->setValue("PO");
    lines->FieldByName("DESCRIPTION")->setValue("d");
    // Setting PARM20 satisfies the rule that at least one parameter must be set, so the Post goes
    // through.
    lines->FieldByName("PARM20")->setValue("x");
    lines->Post();
    lines->First();
    lines->Append();
    // After a line numbered 7, the next line gets 8: one more than the highest number, not one
    // more than the count (which would give 2). It still gets 8 although the cursor was moved to
    // the first line.
    QCOMPARE(lines->FieldByName("SEQNO")->asFloat(), 8.0);
    lines->Cancel();
}

void tst_zdm_master::audit_columns_on_insert_and_edit()
{
    DataModuleFixture f;
    QVERIFY(f.ready());
    TdbOClientDataset *ds = f.zdm->cds_cur;
    start_row(ds, {{"CURRENCYID", "EUR"}, {"DESCRIPTION", "Euro"}});
    // Five seconds of slack, so a clock tick between here and the Post cannot fail the check.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    ds->Post();
    QCOMPARE(ds->FieldByName("FIRSTSTAFF")->asString(), QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(ds->FieldByName("LASTSTAFF")->asString(), QString::fromLatin1(DataModuleFixture::user));
    const QDateTime first = ds->FieldByName("FIRSTUPDATE")->asDateTime();
    QVERIFY(first >= before);
    // On insert, LASTUPDATE is set to the same moment as FIRSTUPDATE.
    QCOMPARE(ds->FieldByName("LASTUPDATE")->asDateTime(), first);

    // FIRSTSTAFF is changed straight in the table, so the check below shows that an edit keeps the
    // stored value and does not write it again.
    TESTDB_EXEC(f.db.connection(), "update RV_CUR set FIRSTSTAFF='OLDUSER' where CURRENCYID='EUR'");
    ds->setFilter("CURRENCYID='EUR'");
    ds->Open();
    // The short wait lets LASTUPDATE come out later than FIRSTUPDATE.
    QTest::qWait(20);
    // A different user code makes it visible who LASTSTAFF records for the edit.
    rvglobal1().setUserCode("EDITOR");
    ds->Edit();
    ds->FieldByName("DESCRIPTION")->setValue("Euro 2");
    ds->Post();
    QSqlQuery q(f.db.connection());
    QVERIFY(
        q.exec("select FIRSTSTAFF, LASTSTAFF, FIRSTUPDATE, LASTUPDATE from RV_CUR where CURRENCYID='EUR'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("OLDUSER"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("EDITOR"));
    // The edit wrote the new user to LASTSTAFF and a later time to LASTUPDATE, and left FIRSTSTAFF
    // alone.
    QVERIFY(q.value(3).toDateTime() > q.value(2).toDateTime());
}

QTEST_GUILESS_MAIN(tst_zdm_master)
#include "tst_zdm_master.moc"
