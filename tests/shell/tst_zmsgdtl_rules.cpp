// The message search's condition run on a real database: each field asked alone and together, the whole
// last day, text contained whatever its case and with a quote, and the status.

#include "support/testdb.h"

#include "shell/zmsgdtl_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

Q_DECLARE_METATYPE(MessageSearch)

class tst_zmsgdtl_rules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void condition_data();
    void condition();

private:
    TestDatabase m_db;
};

void tst_zmsgdtl_rules::initTestCase()
{
    QVERIFY(m_db.isValid());
    QSqlDatabase db = m_db.connection();
    // Clearing the table first makes the expected key lists exact, whatever an earlier run left
    // behind.
    TESTDB_EXEC(db, QStringLiteral("delete from RV_USERMSG"));
    // The rows are set around the date edge. M1 at 18:00 on 31 March falls inside "up to 31
    // March", and M3 at midnight on 1 April falls outside it. M1's doubled quote stores O'Brien,
    // while M2 has no quote, so a search for o'brien matches M1 only.
    const char *rows[] = {
        "('M1', 'U', '2025-03-31 18:00:00', 'QA1', 'QA2', 'Call O''Brien today', 'phoned')",
        "('M2', 'R', '2025-03-10 09:00:00', 'QA2', 'QA1', 'Call OBrien today', null)",
        "('M3', 'U', '2025-04-01 00:00:00', 'QA2', 'QA3', 'Stock count', 'Done')",
    };
    for (const char *row : rows)
        TESTDB_EXEC(db, QStringLiteral("insert into RV_USERMSG (KEYNO, STATUS, SENDDATE, SENDFROMUSERID, "
                                       "SENDTOUSERID, MSG, USERACTION) values ")
                            + QLatin1String(row));
}

void tst_zmsgdtl_rules::condition_data()
{
    // Q_DECLARE_METATYPE above is what lets a whole MessageSearch travel in a data column.
    QTest::addColumn<MessageSearch>("search");
    QTest::addColumn<QString>("keys");
    // An empty search must still give a condition that runs, since condition() always appends it
    // after "where".
    QTest::newRow("nothing asked") << MessageSearch{} << "M1,M2,M3";
    // M1 at 18:00 on the 31st is included, so the to-date covers its whole day; M3 on 1 April is
    // not included.
    QTest::newRow("up to a day: the whole day")
        << MessageSearch{QDate(), QDate(2025, 3, 31), {}, {}, {}, {}, 0} << "M1,M2";
    QTest::newRow("from a day on") << MessageSearch{QDate(2025, 3, 31), QDate(), {}, {}, {}, {}, 0}
                                   << "M1,M3";
    QTest::newRow("sender") << MessageSearch{{}, {}, "QA2", {}, {}, {}, 0} << "M2,M3";
    QTest::newRow("receiver") << MessageSearch{{}, {}, {}, "QA1", {}, {}, 0} << "M2";
    QTest::newRow("text with a quote, any case") << MessageSearch{{}, {}, {}, {}, "o'brien", {}, 0} << "M1";
    QTest::newRow("action contained") << MessageSearch{{}, {}, {}, {}, {}, "DON", 0} << "M3";
    // Status is the int field, set from MessageSearch's enum: M1 and M3 are stored as U and M2 as
    // R.
    QTest::newRow("unread") << MessageSearch{{}, {}, {}, {}, {}, {}, MessageSearch::Unread} << "M1,M3";
    QTest::newRow("read") << MessageSearch{{}, {}, {}, {}, {}, {}, MessageSearch::Read} << "M2";
    // Only M1 fits all of these: March, sender QA1, receiver QA2, text containing "call" in any
    // case, action containing "phone", and status unread.
    QTest::newRow("everything together")
        << MessageSearch{QDate(2025, 3, 1), QDate(2025, 3, 31),   "QA1", "QA2", "call",
                         "phone",           MessageSearch::Unread}
        << "M1";
    // The quotes stay part of the sender's value, so the query still runs and matches nothing; an
    // empty join compares as "".
    QTest::newRow("a sender that is a statement")
        << MessageSearch{{}, {}, "x' or '1'='1", {}, {}, {}, 0} << "";
}

void tst_zmsgdtl_rules::condition()
{
    QFETCH(MessageSearch, search);
    QFETCH(QString, keys);
    QSqlQuery q(m_db.connection());
    // Ordering by KEYNO lets the joined key list be compared as a plain string.
    const QString sql = QStringLiteral("select KEYNO from RV_USERMSG where ")
                        + message_search_condition(search) + QStringLiteral(" order by KEYNO");
    // On failure the message carries the full SQL and the driver's error, so a bad condition shows
    // exactly what was sent.
    QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
    QStringList seen;
    while (q.next())
        seen << q.value(0).toString().trimmed();
    QCOMPARE(seen.join(QLatin1Char(',')), keys);
}

QTEST_GUILESS_MAIN(tst_zmsgdtl_rules)
#include "tst_zmsgdtl_rules.moc"
