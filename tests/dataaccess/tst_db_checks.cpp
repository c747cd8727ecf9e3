/*
 * Runs the data-module lookup routines against the test database through a DataModuleFixture: a
 * user's rights, exchange rates, whether a value is in use, unit conversion factors, whether
 * tables, procedures and UDFs exist, and the program version check. init builds a new fixture for
 * each test, and cleanup destroys it and clears the application version that the version tests
 * set. MessageBoxAnswerer records any message box, which lets tests prove the routines report
 * through return values and out-parameters instead of dialogs. The last test checks that the
 * routines leave the data modules' shared query datasets as the caller left them.
 */
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/server_clock.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/routines/message_box.h"

#include "data_module_fixture.h"

#include <QtTest>

class tst_db_checks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rights_of_a_user();
    void exchange_rates_data();
    void exchange_rates();
    void value_in_use_data();
    void value_in_use();
    void conversion_factors();
    void database_objects_data();
    void database_objects();
    void exe_version_data();
    void exe_version();
    void exe_version_unreadable();
    void routines_leaveTheSharedDatasetsAlone();

private:
    // Rebuilt in init for each test and reset in cleanup.
    std::unique_ptr<DataModuleFixture> f;
};

void tst_db_checks::init()
{
    f = std::make_unique<DataModuleFixture>();
    QVERIFY(f->ready());
}

void tst_db_checks::cleanup()
{
    f.reset();
    // The version tests set the application version; clearing it keeps it out of later tests.
    QCoreApplication::setApplicationVersion(QString());
}

void tst_db_checks::rights_of_a_user()
{
    QSqlDatabase db = f->db.connection();
    // The program names three functions, and CLERK's security row gives the flags Y, N, Y, Y.
    TESTDB_EXEC(db, "insert into RV_PGM (PROGRAMID, DESCRIPTION, FUNCTION1, FUNCTION2, FUNCTION3) "
                    "values ('TSTPGM', 'Test', 'Help', 'New', 'Edit')");
    TESTDB_EXEC(db, "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('CLERK', 'c', 1, 'O')");
    TESTDB_EXEC(db, "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4) "
                    "values ('CLERK', 'TSTPGM', 'Y', 'N', 'Y', 'Y')");
    QString auth, list;
    user_function_rights("TSTPGM", "CLERK", 1, auth, list);
    // auth comes back 12 characters long and begins with the user's flags in order, while list
    // begins with the program's function names joined by commas.
    QCOMPARE(auth.size(), 12);
    QVERIFY(auth.startsWith("YNY"));
    QVERIFY(list.startsWith("Help,New,Edit"));
    QVERIFY(!user_display_programs("CLERK").isEmpty());
}

void tst_db_checks::exchange_rates_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<double>("rate");
    // Only the 7.3 USD rate is inserted here, so the first USD rate and the HKD rate come from
    // rows already in the test database.
    QTest::newRow("first rate") << "USD" << QDate(2020, 1, 1) << 7.1;
    QTest::newRow("newer rate on its day") << "USD" << QDate(2024, 5, 1) << 7.3;
    QTest::newRow("other currency") << "HKD" << QDate(2024, 5, 1) << 0.91;
}

void tst_db_checks::exchange_rates()
{
    QFETCH(QString, currency);
    QFETCH(QDate, date);
    QFETCH(double, rate);
    TESTDB_EXEC(f->db.connection(),
                "insert into RV_RATE (CURRENCYID, REFDATE, RATE) values ('USD', '2024-05-01', 7.3)");
    QCOMPARE(exchange_rate(currency, date), rate);
}

void tst_db_checks::value_in_use_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("used");
    // Table and column names match in any case, while the value is compared as given.
    QTest::newRow("used, names in any case") << "Rv_Cur"
                                             << "CurrencyId"
                                             << "USD" << true;
    QTest::newRow("not used") << "RV_CUR"
                              << "CURRENCYID"
                              << "EUR" << false;
    // A quote inside the value must not break the query; it finds no row instead of failing.
    QTest::newRow("quote in the value") << "RV_CUR"
                                        << "CURRENCYID"
                                        << "U'D" << false;
}

void tst_db_checks::value_in_use()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, used);
    QCOMPARE(::value_in_use(table, column, value), used);
}

void tst_db_checks::conversion_factors()
{
    // the same unit needs no database at all
    f->zdm->client_connection->Port = QString::number(DataModuleFixture::free_port());
    QCOMPARE(conversion_factor("PCS", "PCS"), 1.0);
    f->zdm->client_connection->Port = f->m1->client_connection->Port;

    TESTDB_EXEC(f->db.connection(),
                "insert into UNITTRAN (KEYNO, ZHQTY, ZHUNITVNO, JBQTY, JBUNITVNO, STATUS) "
                "values ('U1', 1, 'BOX', 12, 'PCS', 'O')");
    // The UNITTRAN row says 1 BOX equals 12 PCS, giving a factor of 12.
    QCOMPARE(conversion_factor("BOX", "PCS"), 12.0);
}

void tst_db_checks::database_objects_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("message");
    QTest::newRow("table") << 0 << "RV_USR" << true << "";
    QTest::newRow("table missing") << 0 << "NO_TABLE" << false << "Table: NO_TABLE is missing!";
    // Names are compared as given: "rv_usr" is missing though RV_USR exists, and the same holds
    // for "genkeyno".
    QTest::newRow("table in small letters") << 0 << "rv_usr" << false << "Table: rv_usr is missing!";
    QTest::newRow("procedure") << 1 << "GENKEYNO" << true << "";
    QTest::newRow("procedure in small letters")
        << 1 << "genkeyno" << false << "Stored Procedure: genkeyno is missing!";
    QTest::newRow("udf missing") << 2 << "NO_UDF" << false << "UDF: NO_UDF is missing!";
}

void tst_db_checks::database_objects()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(QString, message);
    MessageBoxAnswerer boxes;
    // Indexed by the kind column, so its order must match 0, 1 and 2 in the data rows.
    const DbObjectKind kinds[] = {DbObjectKind::Table, DbObjectKind::Procedure, DbObjectKind::Udf};
    QCOMPARE(db_object_exists(kinds[kind], name), exists);
    switch (kind) {
    case 0:
        QCOMPARE(table_exists(name), exists);
        break;
    case 1:
        QCOMPARE(procedure_exists(name), exists);
        break;
    default:
        QCOMPARE(udf_exists(name), exists);
    }
    // the check itself never talks to the user; the screen shows the message
    QVERIFY(boxes.shown().isEmpty());
    if (!exists)
        QCOMPARE(db_object_missing_message(kinds[kind], name), message);
}

void tst_db_checks::exe_version_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("accepted");
    // The company version set through rvglobal1 is compared and the SETUP column is ignored, even
    // though it holds another version.
    QTest::newRow("company version matches") << "1.0.0.5"
                                             << "1.0.0.5"
                                             << "9.9.9.9" << true;
    QTest::newRow("company version differs") << "1.0.0.6"
                                             << "1.0.0.5"
                                             << "1.0.0.6" << false;
    // With no company version, the version read from the SETUP column is the one compared.
    QTest::newRow("setup version when none given") << "1.0.0.6"
                                                   << ""
                                                   << "1.0.0.6" << true;
    QTest::newRow("equal numbers") << "1.10.0.0"
                                   << "2.0.0.0"
                                   << "" << true;
    QTest::newRow("unreadable expected version") << "1.0.0.1"
                                                 << ""
                                                 << "x.y" << false;
}

void tst_db_checks::exe_version()
{
    QFETCH(QString, program);
    QFETCH(QString, company);
    QFETCH(QString, setup);
    QFETCH(bool, accepted);
    TESTDB_EXEC(f->db.connection(), "update SETUP set VERSIONNO = '" + setup + "'");
    QCoreApplication::setApplicationVersion(program);
    rvglobal1().setCompVersionNo(company);
    // "E" selects the English messages; the unreadable test uses "C" and gets them in Chinese.
    f->m1->LanguageID = "E";
    MessageBoxAnswerer boxes;
    QString text;
    QString requestError;
    QString versionError;
    const QString result =
        check_exe_version(f->m1->client_connection, "VERSIONNO", text, &requestError, &versionError);
    // The result equals text: "Version: <program> on ..." when accepted, "ERROR" when refused,
    // with versionError naming the expected version.
    QCOMPARE(result, text);
    QVERIFY(boxes.shown().isEmpty());
    QVERIFY(requestError.isEmpty());
    if (accepted) {
        QVERIFY2(text.startsWith("Version: " + program + " on "), qPrintable(text));
        QVERIFY(versionError.isEmpty());
    } else {
        QCOMPARE(text, QStringLiteral("ERROR"));
        const QString expected = company.isEmpty() ? setup : company;
        QCOMPARE(versionError, "Exe Version Error: pls. get Version " + expected + " from Administrator!");
    }
}

void tst_db_checks::exe_version_unreadable()
{
    // the setup column cannot be read: the request error comes first, then the version error in Chinese
    QCoreApplication::setApplicationVersion("1.0.0.1");
    // With no company version the check must read the SETUP column, which here does not exist, so
    // the request fails.
    rvglobal1().setCompVersionNo(QString());
    f->m1->LanguageID = "C";
    QString text;
    QString requestError;
    QString versionError;
    QCOMPARE(
        check_exe_version(f->m1->client_connection, "NO_SUCH_COLUMN", text, &requestError, &versionError),
        QStringLiteral("ERROR"));
    QVERIFY2(requestError.startsWith("Error: 400, Msg: ") && requestError.contains("NO_SUCH_COLUMN"),
             qPrintable(requestError));
    // No expected version could be read, so nothing stands after the colon in the message.
    QCOMPARE(versionError, QStringLiteral("版本错误:请到管理员处获得版本: 的程序!"));
}

void tst_db_checks::routines_leaveTheSharedDatasetsAlone()
{
    // A caller reading rows of the data modules' work datasets keeps them across the shared routines.
    QSqlDatabase db = f->db.connection();
    TESTDB_EXEC(db, "insert into RV_PGM (PROGRAMID, DESCRIPTION) values ('TSTPGM', 'Test')");
    // The three query datasets of zdm and m1's query dataset are each loaded with the one TSTPGM
    // row before the routines run.
    TdbOClientDataset *const shared[] = {f->zdm->cds_query1, f->zdm->cds_query2, f->zdm->cds_query3,
                                         f->m1->cds_query};
    for (TdbOClientDataset *ds : shared) {
        run_remote_query(f->zdm->client_connection, "MetaSql", ds,
                         "select PROGRAMID from RV_PGM where PROGRAMID = 'TSTPGM'");
        QCOMPARE(ds->RecordCount(), 1);
    }
    QString auth, list, text;
    user_function_rights("TSTPGM", "TESTER", 1, auth, list);
    user_display_programs("TESTER");
    exchange_rate("USD", QDate::currentDate());
    ::value_in_use("RV_CUR", "CURRENCYID", "USD");
    conversion_factor("BOX", "PCS");
    table_exists("RV_USR");
    procedure_exists("GENKEYNO");
    QVERIFY(!next_key_no().isEmpty());
    document_prefixes("PO");
    is_month_locked(QDate::currentDate());
    QVERIFY(server_timestamp().isValid());
    rvglobal1().setCompVersionNo(QString());
    // Called here without the optional error out-parameters.
    check_exe_version(f->m1->client_connection, "VERSIONNO", text);
    for (TdbOClientDataset *ds : shared) {
        // Each dataset must still be open with its single row, so the routines may not reuse or
        // close them.
        QVERIFY2(ds->Active() && ds->RecordCount() == 1, qPrintable(ds->objectName()));
        QCOMPARE(ds->FieldByName("PROGRAMID")->asString(), QStringLiteral("TSTPGM"));
    }
}

QTEST_GUILESS_MAIN(tst_db_checks)
#include "tst_db_checks.moc"
