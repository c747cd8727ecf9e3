/*
 * Tests the account master data module f->ac: the defaults of a new account, the checks cds_acc
 * makes when a row is posted, when the level and account number are locked, and the analysis code
 * dataset cds_acode. init builds a new fixture before every test and seeds three ACCM rows: group
 * 1000, detail 1001 under it, and group 1900 with status X. cleanup drops the fixture, so no test
 * sees another test's rows.
 */
#include "dataaccess/routines/app_error.h"

#include "data_module_fixture.h"

#include <QSqlQuery>
#include <QtTest>

class tst_dm_masterac : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void new_account_defaults();
    void refusals_data();
    void refusals();
    void type_xx_becomes_group_account();
    void detail_account_with_group_parent_is_stored();
    void level_locked_in_edit_unless_type_xx();
    void analysis_code_description();

private:
    // Opens cds_acc with the filter "1=2" so that no stored row loads, appends a row and then sets
    // each given field, so a given value replaces the default the append put there.
    void start_account(const QVariantMap &values)
    {
        TdbOClientDataset *ds = f->ac->cds_acc;
        ds->setFilter("1=2");
        ds->Open();
        ds->Append();
        for (auto it = values.begin(); it != values.end(); ++it)
            ds->FieldByName(it.key())->setValue(it.value());
    }
    // Made in init and reset in cleanup, so each test function gets its own fixture and database.
    std::unique_ptr<DataModuleFixture> f;
};

void tst_dm_masterac::init()
{
    f = std::make_unique<DataModuleFixture>();
    QVERIFY(f->ready());
    QSqlDatabase db = f->db.connection();
    TESTDB_EXEC(db, "insert into ACCM (ACCOUNTNO, DESCRIPTION, LEVELNO, STATUS, CURRENCYID) values ('1000', "
                    "'Assets', 'G', 'O', 'RMB')");
    TESTDB_EXEC(db, "insert into ACCM (ACCOUNTNO, DESCRIPTION, LEVELNO, STATUS, PARENTACCOUNT, CURRENCYID) "
                    "values ('1001', 'Cash', 'D', 'O', '1000', 'RMB')");
    TESTDB_EXEC(
        db, "insert into ACCM (ACCOUNTNO, DESCRIPTION, LEVELNO, STATUS) values ('1900', 'Old', 'G', 'X')");
}

void tst_dm_masterac::cleanup()
{
    f.reset();
}

void tst_dm_masterac::new_account_defaults()
{
    start_account({});
    TdbOClientDataset *ds = f->ac->cds_acc;
    // An empty new account gets these values from the append alone; both key fields stay writable
    // while the row is being inserted.
    QCOMPARE(ds->FieldByName("TYPEID")->asString(), QStringLiteral("AS"));
    QCOMPARE(ds->FieldByName("ENTRYSIDE")->asString(), QStringLiteral("D"));
    QCOMPARE(ds->FieldByName("LEVELNO")->asString(), QStringLiteral("D"));
    QCOMPARE(ds->FieldByName("STATUS")->asString(), QStringLiteral("O"));
    QCOMPARE(ds->FieldByName("CURRENCYID")->asString(), QStringLiteral("RMB"));
    QVERIFY(!ds->FieldByName("ACCOUNTNO")->ReadOnly());
    QVERIFY(!ds->FieldByName("LEVELNO")->ReadOnly());
}

// Each row holds the field values of a new account and the message its Post must raise; each row
// is shaped to reach one check.
void tst_dm_masterac::refusals_data()
{
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("message");
    // A description of blanks only counts as empty here.
    QTest::newRow("blank description")
        << QVariantMap{{"ACCOUNTNO", "2000"}, {"DESCRIPTION", "  "}} << "Error: Account Description empty!";
    // LEVELNO defaults to D, so a detail account without PARENTACCOUNT is refused.
    QTest::newRow("detail without parent") << QVariantMap{{"ACCOUNTNO", "2000"}, {"DESCRIPTION", "d"}}
                                           << "Parent A/C Error: Must be input for Detail A/C!";
    // 1001 exists but is a detail account, and such a parent is reported as not found.
    QTest::newRow("parent is a detail account")
        << QVariantMap{{"ACCOUNTNO", "2000"}, {"DESCRIPTION", "d"}, {"PARENTACCOUNT", "1001"}}
        << "Parent A/C Error: Not found";
    // 1900 is a group, but its status X makes it not found as well.
    QTest::newRow("parent cancelled")
        << QVariantMap{{"ACCOUNTNO", "2000"}, {"DESCRIPTION", "d"}, {"PARENTACCOUNT", "1900"}}
        << "Parent A/C Error: Not found";
    // With no ACCOUNTNO and no PARENTACCOUNT both are empty, so the parent equals the account
    // number and is refused.
    QTest::newRow("group equal to empty parent") << QVariantMap{{"DESCRIPTION", "d"}, {"LEVELNO", "G"}}
                                                 << "Parent A/C Error: cannot equal to A/C No.!";
    // The empty value replaces the RMB default, so the currency check fails.
    QTest::newRow("no currency") << QVariantMap{{"ACCOUNTNO", "2000"},
                                                {"DESCRIPTION", "d"},
                                                {"LEVELNO", "G"},
                                                {"CURRENCYID", ""}}
                                 << "Currency Code Error: Not found";
    QTest::newRow("unknown currency")
        << QVariantMap{{"ACCOUNTNO", "2000"}, {"DESCRIPTION", "d"}, {"LEVELNO", "G"}, {"CURRENCYID", "XYZ"}}
        << "Currency Code Error: Not found";
    // 1000 is seeded in init, so the same account number is refused as a duplicate.
    QTest::newRow("account exists") << QVariantMap{{"ACCOUNTNO", "1000"},
                                                   {"DESCRIPTION", "d"},
                                                   {"LEVELNO", "G"}}
                                    << "Input Field: 'ACCOUNTNO' value already exists, try again!";
}

void tst_dm_masterac::refusals()
{
    QFETCH(QVariantMap, row);
    QFETCH(QString, message);
    start_account(row);
    TdbOClientDataset *ds = f->ac->cds_acc;
    // After any refusal the row stays in insert with every value entered, and ACCM still holds
    // only the three seeded rows.
    QCOMPARE(raised_message([&] { ds->Post(); }), message);
    QCOMPARE(ds->State(), TDataSetState::dsInsert);
    for (auto it = row.begin(); it != row.end(); ++it)
        QCOMPARE(ds->FieldByName(it.key())->asString(), it.value().toString());
    QSqlQuery q(f->db.connection());
    QVERIFY(q.exec("select count(*) from ACCM"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3);
}

void tst_dm_masterac::type_xx_becomes_group_account()
{
    // TYPEID XX turns the account into a group on post, even though LEVELNO D was given; LASTSTAFF
    // gets the fixture's user.
    start_account({{"ACCOUNTNO", "3000"}, {"DESCRIPTION", "Equity"}, {"TYPEID", "XX"}, {"LEVELNO", "D"}});
    f->ac->cds_acc->Post();
    QSqlQuery q(f->db.connection());
    QVERIFY(q.exec("select LEVELNO, LASTSTAFF from ACCM where ACCOUNTNO='3000'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("G"));
    QCOMPARE(q.value(1).toString(), QString::fromLatin1(DataModuleFixture::user));
}

void tst_dm_masterac::detail_account_with_group_parent_is_stored()
{
    start_account({{"ACCOUNTNO", "1002"}, {"DESCRIPTION", "Bank"}, {"PARENTACCOUNT", "1000"}});
    f->ac->cds_acc->Post();
    QCOMPARE(f->ac->cds_acc->State(), TDataSetState::dsBrowse);
    // account_exists takes an optional extra condition: 1002 exists, but not with LevelNo 'G'.
    QVERIFY(f->ac->account_exists("1002"));
    QVERIFY(!f->ac->account_exists("1002", "LevelNo='G'"));
    QVERIFY(f->ac->currency_exists("USD"));
    // A currency code that contains a quote is reported as not existing.
    QVERIFY(!f->ac->currency_exists("O'X"));
}

// In edit, ACCOUNTNO is always read-only; LEVELNO is locked unless the stored TYPEID is XX, and
// the change only shows on the next Edit after the post.
void tst_dm_masterac::level_locked_in_edit_unless_type_xx()
{
    TdbOClientDataset *ds = f->ac->cds_acc;
    ds->setFilter("ACCOUNTNO='1001'");
    ds->Open();
    ds->Edit();
    QVERIFY(ds->FieldByName("ACCOUNTNO")->ReadOnly());
    QVERIFY(ds->FieldByName("LEVELNO")->ReadOnly());
    ds->FieldByName("TYPEID")->setValue("XX");
    ds->Post();
    ds->Edit();
    QVERIFY(ds->FieldByName("ACCOUNTNO")->ReadOnly());
    QVERIFY(!ds->FieldByName("LEVELNO")->ReadOnly());
    ds->Cancel();
}

// A new analysis code gets STATUS O; an empty DESCRIPTION is refused, but blanks pass here, unlike
// an account's description; ANO is read-only once the row is edited.
void tst_dm_masterac::analysis_code_description()
{
    TdbOClientDataset *ds = f->ac->cds_acode;
    ds->Open();
    ds->Append();
    QCOMPARE(ds->FieldByName("STATUS")->asString(), QStringLiteral("O"));
    ds->FieldByName("ANO")->setValue("A1");
    QCOMPARE(raised_message([&] { ds->Post(); }), QStringLiteral("Description cannot be blank!"));
    QCOMPARE(ds->State(), TDataSetState::dsInsert);
    ds->FieldByName("DESCRIPTION")->setValue("   "); // blanks are a description
    ds->Post();
    ds->Edit();
    QVERIFY(ds->FieldByName("ANO")->ReadOnly());
    ds->Cancel();
}

QTEST_GUILESS_MAIN(tst_dm_masterac)
#include "tst_dm_masterac.moc"
