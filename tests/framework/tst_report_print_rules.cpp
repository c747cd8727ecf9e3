// What the report bases read and run, against a real database: the sender a letter names (his floor's
// telephone and fax, nothing for a user without a floor), the company's particulars, and the statement a
// report runs once printed (none for an empty one).

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "framework/report_print_rules.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

// Runs the print-rule functions against the fixture's database. One fixture, built in
// initTestCase, serves all three tests, so rows one test inserts are still there for the next.
class tst_report_print_rules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fx.reset(); }
    void letterSender();
    void company();
    void afterPrint();

private:
    // Owns the database fixture. cleanupTestCase resets it, so its connection is dropped before
    // the test object is destroyed.
    std::unique_ptr<DataModuleFixture> m_fx;
};

void tst_report_print_rules::initTestCase()
{
    m_fx = std::make_unique<DataModuleFixture>();
    // If the fixture is not ready, initTestCase fails and QtTest runs none of the other tests.
    QVERIFY(m_fx->ready());
}

void tst_report_print_rules::letterSender()
{
    QSqlDatabase db = m_fx->db.connection();
    // The quote in this user id makes letter_sender look up an id that contains a quote. The SQL
    // below doubles the quote to match the same id.
    QVERIFY(m_fx->addUser(QStringLiteral("TL'FL"), QStringLiteral("x"), 1));
    // This user is given no FLOOR, so the lookup further down is expected to return all three
    // fields empty, the name included.
    QVERIFY(m_fx->addUser(QStringLiteral("TLNOFL"), QStringLiteral("x"), 1));
    TESTDB_EXEC(db,
                QStringLiteral("update RV_USR set NAME = 'Ann Lee', FLOOR = 'F7' where USERID = 'TL''FL'"));
    // The floor row is found through FLOOR 'F7', the value just set on the first user.
    TESTDB_EXEC(db, QStringLiteral(
                        "insert into FLOORINFO (ISEQ, FLOOR, TEL, FAX) values (1, 'F7', '555-1', '555-2')"));
    const TLetterSender sender = letter_sender(QStringLiteral("TL'FL"));
    QCOMPARE(sender.staffName, QStringLiteral("Ann Lee"));
    QCOMPARE(sender.floorTel, QStringLiteral("555-1"));
    QCOMPARE(sender.floorFax, QStringLiteral("555-2"));
    const TLetterSender nobody = letter_sender(QStringLiteral("TLNOFL"));
    QVERIFY(nobody.staffName.isEmpty() && nobody.floorTel.isEmpty() && nobody.floorFax.isEmpty());
}

void tst_report_print_rules::company()
{
    QSqlDatabase db = m_fx->db.connection();
    // Emptying RV_RCO first makes the no-row case certain: company_contact then returns an empty
    // name and does not raise.
    TESTDB_EXEC(db, QStringLiteral("delete from RV_RCO"));
    QCOMPARE(company_contact().name, QString());
    TESTDB_EXEC(db, QStringLiteral("insert into RV_RCO (NAME, ADDRESS1, ADDRESS2, PHONE, FAX, EMAIL) values "
                                   "('Wolan Ltd', 'Street 1', 'Town', '1', '2', 'a@example.com')"));
    const TCompanyContact c = company_contact();
    // Comparing the six fields as two lists shows every mismatch in one failure message, in column
    // order.
    QCOMPARE((QStringList{c.name, c.address1, c.address2, c.phone, c.fax, c.email}),
             (QStringList{"Wolan Ltd", "Street 1", "Town", "1", "2", "a@example.com"}));
}

void tst_report_print_rules::afterPrint()
{
    QSqlDatabase db = m_fx->db.connection();
    // The table is made by the test itself, so the statement run later has a known row to change.
    TESTDB_EXEC(db, QStringLiteral("create table TLPRINTED (DOCNO varchar(10), PRINTED varchar(1))"));
    TESTDB_EXEC(db, QStringLiteral("grant select, update on TLPRINTED to WOLAN"));
    TESTDB_EXEC(db, QStringLiteral("insert into TLPRINTED values ('D1', 'N')"));
    // A statement of blanks only is expected to do nothing and raise nothing; raised_message
    // returns an empty string when no error is raised.
    QString message = raised_message([] { run_after_print_statement(QStringLiteral("  ")); });
    QVERIFY2(message.isEmpty(), qPrintable(message));
    message = raised_message([] {
        run_after_print_statement(QStringLiteral("update TLPRINTED set PRINTED = 'Y' where DOCNO = 'D1'"));
    });
    QVERIFY2(message.isEmpty(), qPrintable(message));
    // The update is read back through the fixture's own connection, which shows the after-print
    // statement took effect in the database.
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("select PRINTED from TLPRINTED")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Y"));
    // a statement the database refuses is not passed over
    message = raised_message([] { run_after_print_statement(QStringLiteral("update TLNOTABLE set X = 1")); });
    QVERIFY(!message.isEmpty());
}

QTEST_GUILESS_MAIN(tst_report_print_rules)
#include "tst_report_print_rules.moc"
