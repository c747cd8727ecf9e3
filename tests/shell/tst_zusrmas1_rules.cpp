// The user list's rules against a real database: the users of a range by status, each with the programs
// he may run, his own rights before those of the user he is equal to (then named as who secured them),
// and a user without any program listed once, with nothing granted.

#include "dataaccess/data_module_fixture.h"

#include "shell/zusrmas1_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class tst_zusrmas1_rules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void rows_data();
    void rows();
    void captionsAndQuotes();

private:
    std::unique_ptr<DataModuleFixture> m_fx;
};

void tst_zusrmas1_rules::initTestCase()
{
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
    QVERIFY(m_fx->addUser(QStringLiteral("ZA1"), QStringLiteral("ZA1"), 1));
    QVERIFY(m_fx->addUser(QStringLiteral("ZA2"), QStringLiteral("ZA2"), 1, QStringLiteral("X")));
    QVERIFY(m_fx->addUser(QStringLiteral("ZA3"), QStringLiteral("ZA3"), 1));
    QSqlDatabase db = m_fx->db.connection();
    TESTDB_EXEC(db, QStringLiteral("update RV_USR set EQUALUSERID='ZA1' where USERID='ZA3'"));
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION, FUNCTION1, FUNCTION2) values "
                                   "('ZTST1', 'Test one', 'Add', ' Edit ')"));
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION, FUNCTION1) values "
                                   "('ZTST2', 'Test two', 'Add')"));
    TESTDB_EXEC(db, QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2) values "
                                   "('ZA1', 'ZTST1', 'Y', 'N')"));
    TESTDB_EXEC(db, QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2) values "
                                   "('ZA3', 'ZTST2', 'Y', 'N')"));
}

void tst_zusrmas1_rules::cleanupTestCase()
{
    m_fx.reset();
}

void tst_zusrmas1_rules::rows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("rows");
    const QStringList za1{"ZA1:O:ZTST1:YNNNNNNNNNNN::Test one"};
    const QStringList za2{"ZA2:X::NNNNNNNNNNNN::"};
    const QStringList za3{"ZA3:O:ZTST1:YNNNNNNNNNNN:ZA1:Test one(Secured by: ZA1)",
                          "ZA3:O:ZTST2:YNNNNNNNNNNN::Test two"};
    QTest::newRow("in service") << "ZA1"
                                << "ZA3" << int(UserStatusChoice::Active) << za1 + za3;
    QTest::newRow("out of service") << "ZA1"
                                    << "ZA3" << int(UserStatusChoice::Inactive) << za2;
    QTest::newRow("all") << "ZA1"
                         << "ZA3" << int(UserStatusChoice::All) << za1 + za2 + za3;
    QTest::newRow("an empty to takes the from user") << " ZA3 "
                                                     << "" << int(UserStatusChoice::All) << za3;
    QTest::newRow("a range without users") << "ZB"
                                           << "ZC" << int(UserStatusChoice::All) << QStringList{};
}

void tst_zusrmas1_rules::rows()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, status);
    QFETCH(QStringList, rows);
    QStringList seen;
    for (const UserProgramRow &r : user_program_rows(from, to, static_cast<UserStatusChoice>(status)))
        seen << QStringList{r.userId, r.status, r.programId, r.functionAuth, r.securedBy, r.description}.join(
            QLatin1Char(':'));
    QCOMPARE(seen, rows);
}

void tst_zusrmas1_rules::captionsAndQuotes()
{
    const QList<UserProgramRow> rows =
        user_program_rows(QStringLiteral("ZA1"), QString(), UserStatusChoice::All);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().levelNo, 1);
    // one caption per position, trimmed, the empty ones kept in their place
    QCOMPARE(rows.first().functionCaptions.mid(0, 3), (QStringList{"Add", "Edit", ""}));
    QCOMPARE(rows.first().functionCaptions.size(), 12);
    // a quote in a bound is a value, not a piece of the statement
    QVERIFY(user_program_rows(QStringLiteral("ZA1' or '1'='1"), QString(), UserStatusChoice::All).isEmpty());
}

QTEST_GUILESS_MAIN(tst_zusrmas1_rules)
#include "tst_zusrmas1_rules.moc"
