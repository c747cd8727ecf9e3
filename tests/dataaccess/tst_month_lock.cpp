/*
 * Tests the month-lock routines against a database brought up by DataModuleFixture.
 * business_month_text maps a date to its business month as "yyyyMM", and days after the 20th
 * belong to the next month. is_month_locked looks that month up in RV_PERIOD: 'Y' counts as
 * locked, while 'N' or no row counts as open. Each lock case rewrites the period's row with
 * set_period first, then asks with both a date and a date-time. A request that cannot reach the
 * server must raise rather than report an open month.
 */
#include "data_module_fixture.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/dm/month_lock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class tst_month_lock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void businessMonth_data();
    void businessMonth();
    void isMonthLocked_data();
    void isMonthLocked();
    void isMonthLocked_failedRequestDoesNotPassForOpen();

private:
    void set_period(const QString &period, const QString &locked);

    // Both are created once in initTestCase and kept for the whole run, so the answerer stays
    // installed for every test.
    std::unique_ptr<DataModuleFixture> m_fx;
    MessageBoxAnswerer *m_boxes = nullptr;
};

void tst_month_lock::initTestCase()
{
    // Installed before the fixture is built, so it already records boxes raised while the fixture
    // sets up.
    m_boxes = new MessageBoxAnswerer;
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
}

// Leaves RV_PERIOD with no row for period when locked is a null string; otherwise it leaves
// exactly one row carrying that flag.
void tst_month_lock::set_period(const QString &period, const QString &locked)
{
    QSqlDatabase db = m_fx->db.connection();
    QSqlQuery q(db);
    // a locked month is never deleted: unlocked first
    QVERIFY2(q.exec(QStringLiteral("update RV_PERIOD set ISLOCKED = 'N' where TRANYEAR = '%1'").arg(period)),
             qPrintable(q.lastError().text()));
    QVERIFY2(q.exec(QStringLiteral("delete from RV_PERIOD where TRANYEAR = '%1'").arg(period)),
             qPrintable(q.lastError().text()));
    // Only a null string means no row. An empty but non-null string would insert an empty flag.
    if (!locked.isNull()) {
        QVERIFY2(q.exec(QStringLiteral("insert into RV_PERIOD (TRANYEAR, ISLOCKED) values ('%1', '%2')")
                            .arg(period, locked)),
                 qPrintable(q.lastError().text()));
    }
    // Committed so the row is visible to is_month_locked, which asks through the fixture's client
    // connection.
    db.commit();
}

void tst_month_lock::businessMonth_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("month");
    // At the cut-over, the 20th is still March and the 21st is already April. In December the 21st
    // rolls into January of the next year, so 2026-12-21 gives 202701.
    QTest::newRow("20th stays") << QDate(2026, 3, 20) << "202603";
    QTest::newRow("21st moves on") << QDate(2026, 3, 21) << "202604";
    QTest::newRow("1st") << QDate(2026, 10, 1) << "202610";
    QTest::newRow("September 21st gives 10") << QDate(2026, 9, 21) << "202610";
    QTest::newRow("December 21st to January") << QDate(2026, 12, 21) << "202701";
    QTest::newRow("December 20th") << QDate(2026, 12, 20) << "202612";
}

void tst_month_lock::businessMonth()
{
    QFETCH(QDate, date);
    QFETCH(QString, month);
    QCOMPARE(business_month_text(date), month);
}

void tst_month_lock::isMonthLocked_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("flag"); // null: no row
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked month") << QDate(2025, 3, 20) << "202503"
                                  << "Y" << true;
    QTest::newRow("open month") << QDate(2025, 3, 20) << "202503"
                                << "N" << false;
    QTest::newRow("21st asks the next month, locked") << QDate(2025, 3, 21) << "202504"
                                                      << "Y" << true;
    QTest::newRow("21st asks the next month, open") << QDate(2025, 3, 21) << "202504"
                                                    << "N" << false;
    QTest::newRow("December 21st asks January") << QDate(2025, 12, 21) << "202601"
                                                << "Y" << true;
    // The null QString flag makes set_period delete the row without inserting one.
    QTest::newRow("no row is an open month") << QDate(2025, 5, 2) << "202505" << QString() << false;
}

void tst_month_lock::isMonthLocked()
{
    QFETCH(QDate, date);
    QFETCH(QString, period);
    QFETCH(QString, flag);
    QFETCH(bool, locked);
    set_period(period, flag);
    QCOMPARE(is_month_locked(date), locked);
    // A time late on the same day must give the same month as the bare date. For rows with 'Y',
    // the check below asks about the month two earlier: 2025-03-21 asks about 202504, and two
    // months back, 2025-01-21, asks about 202502.
    QCOMPARE(is_month_locked(QDateTime(date, QTime(23, 59))), locked);
    // the neighbouring month is unaffected by the row
    if (!flag.isNull() && flag == QLatin1String("Y"))
        QVERIFY(!is_month_locked(date.addMonths(-2)));
}

void tst_month_lock::isMonthLocked_failedRequestDoesNotPassForOpen()
{
    // A server that cannot be reached must not make a locked month look open.
    const QString port = m_fx->m1->client_connection->Port;
    // Points the client at the port from free_port, so the lookup's request cannot reach a server.
    m_fx->m1->client_connection->Port = QString::number(DataModuleFixture::free_port());
    bool raised = false;
    try {
        is_month_locked(QDate(2025, 3, 1));
    } catch (const AppError &) {
        raised = true;
    } catch (...) {
        raised = true;
    }
    // The port is restored before QVERIFY, which returns on failure and would otherwise leave
    // later tests on the wrong port.
    m_fx->m1->client_connection->Port = port;
    QVERIFY(raised);
}

QTEST_GUILESS_MAIN(tst_month_lock)
#include "tst_month_lock.moc"
