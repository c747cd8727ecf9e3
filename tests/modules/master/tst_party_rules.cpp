// Vendors and customers without a screen: the twins' definitions (table, prefix, messages), the record
// checks in their order, and against a real database a new code's checks (trimmed and written back, the
// characters the lists cannot search for, the prefix, a code already stored, a quote in it) and the codes
// the generators draw.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "modules/master/party_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The rule functions are called directly; newCode and drawnCodes_carryThePrefix also need the
// fixture's database, record needs none.
class tst_party_rules : public QObject
{
    Q_OBJECT
private slots:
    void definitions_twinsWithTheirOwnTableAndWords();
    void record_data();
    void record();
    void newCode_data();
    void newCode();
    void drawnCodes_carryThePrefix();
};

// Vendor and customer share one definition type and differ only in values: code field, the
// existence select ending in "=" that the code follows, prefix, generator (no8 for vendors, no1
// for customers) and captions.
void tst_party_rules::definitions_twinsWithTheirOwnTableAndWords()
{
    const TPartyDefinition &v = vendor_party();
    const TPartyDefinition &c = customer_party();
    QCOMPARE(v.Code.Field, QStringLiteral("VENDORID"));
    QCOMPARE(v.Code.ExistsSelect, QStringLiteral(" select vendorid from vendor where vendorid="));
    QCOMPARE(v.Code.Prefix, QStringLiteral("V"));
    QCOMPARE(v.Code.PrefixMessage, QStringLiteral("供应商编号必须以 V 开头!"));
    QCOMPARE(v.Generator, QStringLiteral("no8"));
    QCOMPARE(v.Caption, QStringLiteral("供应商信息"));
    QCOMPARE(c.Code.Field, QStringLiteral("CUSTID"));
    QCOMPARE(c.Code.ExistsSelect, QStringLiteral(" select custid from customer where custid="));
    QCOMPARE(c.Code.Prefix, QStringLiteral("C"));
    QCOMPARE(c.Code.ExistsMessage, QStringLiteral("客户编号已经存在,不能重复!"));
    QCOMPARE(c.Generator, QStringLiteral("no1"));
    QCOMPARE(c.NameCaption, QStringLiteral("客户名称"));
    for (const TPartyDefinition *p : {&v, &c})
        QCOMPARE(p->Code.RequiredFields, QStringList{QStringLiteral("CNAME")});
}

// Rows show that a blank code counts as missing and that the code is checked before the name.
void tst_party_rules::record_data()
{
    QTest::addColumn<bool>("vendor");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("a vendor") << true << "V001"
                              << "甲"
                              << "";
    QTest::newRow("a vendor without a code") << true << " "
                                             << "甲"
                                             << "供应商编号不能为空!";
    // With both code and name empty only the code message is raised, so the checks stop at the
    // first failure.
    QTest::newRow("a customer without a code, nor a name: the code first") << false << ""
                                                                           << ""
                                                                           << "客户编号不能为空!";
    // A name of two blanks counts as empty.
    QTest::newRow("a customer without a name") << false << "C001"
                                               << "  "
                                               << "中文名称不能为空!";
}

void tst_party_rules::record()
{
    QFETCH(bool, vendor);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    const TPartyDefinition &party = vendor ? vendor_party() : customer_party();
    // An in-memory dataset with only the code field and CNAME is enough for party_check; Append
    // puts it in insert state.
    TdbOClientDataset ds;
    ds.AddFieldDef(party.Code.Field, TFieldType::ftString, 15);
    ds.AddFieldDef(QStringLiteral("CNAME"), TFieldType::ftString, 120);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(party.Code.Field)->setAsString(code);
    ds.FieldByName(QStringLiteral("CNAME"))->setAsString(name);
    // An empty expected message means party_check raised nothing.
    QCOMPARE(raised_message([&] { party_check(ds, party); }), message);
}

// kept is the code field after the check: a code that passes is stored trimmed (" V900 " becomes
// "V900"), a refused one stays as typed, and a blank-only code ends up empty.
void tst_party_rules::newCode_data()
{
    QTest::addColumn<bool>("vendor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("message");
    const QString chars = register_code_char_message();
    QTest::newRow("a new vendor, blanks around") << true << " V900 "
                                                 << "V900"
                                                 << "";
    QTest::newRow("stored already") << true << "V001"
                                    << "V001"
                                    << "供应商编号已经存在,不能重复!";
    QTest::newRow("a customer's code for a vendor") << true << "C001"
                                                    << "C001"
                                                    << "供应商编号必须以 V 开头!";
    // The prefix comparison is case-sensitive: v900 is refused.
    QTest::newRow("the prefix in lower case") << true << "v900"
                                              << "v900"
                                              << "供应商编号必须以 V 开头!";
    QTest::newRow("a blank inside") << true << "V 9"
                                    << "V 9" << chars;
    QTest::newRow("an underscore") << false << "C_9"
                                   << "C_9" << chars;
    QTest::newRow("a percent sign") << false << "C%"
                                    << "C%" << chars;
    QTest::newRow("a quote") << false << "C'9"
                             << "C'9" << chars;
    // An empty code raises the character message here, not an empty-code message.
    QTest::newRow("empty") << false << "  "
                           << "" << chars;
    QTest::newRow("a new customer") << false << "C900"
                                    << "C900"
                                    << "";
    // CV001 carries the customer prefix and is stored in neither table; V001 existing among
    // vendors does not matter.
    QTest::newRow("a vendor's code is free for a customer") << false << "CV001"
                                                            << "CV001"
                                                            << "";
}

void tst_party_rules::newCode()
{
    QFETCH(bool, vendor);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    // A fresh fixture per row; the two inserts make V001 and C001 the stored codes the duplicate
    // rows hit.
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    TESTDB_EXEC(db, QStringLiteral("insert into VENDOR (VENDORID, CNAME) values ('V001', '甲')"));
    TESTDB_EXEC(db, QStringLiteral("insert into CUSTOMER (CUSTID, CNAME) values ('C001', '乙')"));
    const TPartyDefinition &party = vendor ? vendor_party() : customer_party();
    TdbOClientDataset ds;
    ds.AddFieldDef(party.Code.Field, TFieldType::ftString, 15);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(party.Code.Field)->setAsString(typed);
    // Only the code part of the definition is passed, so the name plays no part in these checks.
    QCOMPARE(raised_message([&] { check_new_register_code(ds, party.Code); }), message);
    // Shows what the check wrote back into the field, including the trimming.
    QCOMPARE(ds.FieldByName(party.Code.Field)->asString(), kept);
}

void tst_party_rules::drawnCodes_carryThePrefix()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    const QString v1 = new_party_code(vendor_party());
    const QString v2 = new_party_code(vendor_party());
    const QString c1 = new_party_code(customer_party());
    QVERIFY2(v1.startsWith(QLatin1Char('V')) && v1.size() > 1, qPrintable(v1));
    QVERIFY2(c1.startsWith(QLatin1Char('C')) && c1.size() > 1, qPrintable(c1));
    // Two draws from the same generator give different codes.
    QVERIFY(v1 != v2);
    // a drawn code passes the checks of a new code
    for (const QString &code : {v1, v2})
        QVERIFY2(!register_code_refused(code), qPrintable(code));
}

QTEST_GUILESS_MAIN(tst_party_rules)
#include "tst_party_rules.moc"
