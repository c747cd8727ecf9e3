// The message list's rules against a real database: only the messages the user sent or received, the
// send days with the whole last day, the status, and the order by send date.

#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/routine_dataset.h"
#include "shell/zmsgmas1_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class tst_zmsgmas1_rules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void messages_data();
    void messages();

private:
    // The fixture is held by pointer so it is built in initTestCase and destroyed in
    // cleanupTestCase, not with the test object.
    std::unique_ptr<DataModuleFixture> m_fx;
};

void tst_zmsgmas1_rules::initTestCase()
{
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
    QSqlDatabase db = m_fx->db.connection();
    // Clearing the table first leaves these five rows as the only messages.
    TESTDB_EXEC(db, QStringLiteral("delete from RV_USERMSG"));
    // TESTER sends M1 and M4 and receives M2 and M3, while M5 passes between two other users and
    // must never appear. M4 at 23:59:59 on 28 February sits just before March, and M3 at midnight
    // on 1 April just after it.
    const char *rows[] = {
        "('M1', 'U', '2025-03-31 18:00:00', 'TESTER', 'QA2', 'late on the last day')",
        "('M2', 'R', '2025-03-10 09:00:00', 'QA2', 'TESTER', 'read one')",
        "('M3', 'U', '2025-04-01 00:00:00', 'QA2', 'TESTER', 'the next month')",
        "('M4', 'U', '2025-02-28 23:59:59', 'TESTER', 'QA3', 'the month before')",
        "('M5', 'U', '2025-03-15 12:00:00', 'QA2', 'QA3', 'between others')",
    };
    for (const char *row : rows)
        TESTDB_EXEC(db, QStringLiteral("insert into RV_USERMSG (KEYNO, STATUS, SENDDATE, SENDFROMUSERID, "
                                       "SENDTOUSERID, MSG) values ")
                            + QLatin1String(row));
}

void tst_zmsgmas1_rules::cleanupTestCase()
{
    m_fx.reset();
}

void tst_zmsgmas1_rules::messages_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("keys");
    const QDate march1(2025, 3, 1);
    const QDate march31(2025, 3, 31);
    // No dates and status 0 mean no filter beyond the user: TESTER's four messages come back in
    // send-date order, and M5 is left out.
    QTest::newRow("every message of the user, by send date") << QDate() << QDate() << 0 << "M4,M2,M1,M3";
    // M1 at 18:00 on 31 March is included, which shows the to-date covers its whole day; M3 on 1
    // April is not.
    QTest::newRow("a month: its last day whole") << march1 << march31 << 0 << "M2,M1";
    QTest::newRow("from a day on") << QDate(2025, 3, 31) << QDate() << 0 << "M1,M3";
    QTest::newRow("up to a day") << QDate() << QDate(2025, 2, 28) << 0 << "M4";
    // Status is passed as the int of UserMessageChoice's values, and 0 asks for every status.
    QTest::newRow("unread only") << march1 << march31 << int(UserMessageChoice::Unread) << "M1";
    QTest::newRow("read only") << QDate() << QDate() << int(UserMessageChoice::Read) << "M2";
    QTest::newRow("a range without messages") << QDate(2024, 1, 1) << QDate(2024, 1, 31) << 0 << "";
}

void tst_zmsgmas1_rules::messages()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, status);
    QFETCH(QString, keys);
    // The user code is set before each load so the rows are the ones TESTER sent or received.
    rvglobal1().setUserCode(QStringLiteral("TESTER"));
    UserMessageChoice choice;
    choice.from = from;
    choice.to = to;
    choice.status = status;
    RoutineDataset rows;
    load_user_messages(&rows, choice);
    QStringList seen;
    // The loop also checks Active, so a dataset that the load left closed gives an empty list
    // instead of being read.
    for (rows.First(); rows.Active() && !rows.Eof(); rows.Next())
        seen << rows.FieldByName(QStringLiteral("KEYNO"))->asString().trimmed();
    QCOMPARE(seen.join(QLatin1Char(',')), keys);
}

QTEST_GUILESS_MAIN(tst_zmsgmas1_rules)
#include "tst_zmsgmas1_rules.moc"
