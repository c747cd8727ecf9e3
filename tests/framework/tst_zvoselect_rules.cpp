// The voucher search's condition judged by the vouchers it finds in a real database: each range alone,
// the status, all together, and a range bound with a quote that finds its voucher and nothing else.

#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/list_query_rules.h"
#include "framework/zvoselect_rules.h"

#include <QtTest>

#include <memory>

// Each data row of search() gives the seven inputs of the voucher search and the voucher numbers
// that condition must find among the four rows made in initTestCase, in VOUCHERNO order.
class tst_zvoselect_rules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fx.reset(); }
    void search_data();
    void search();

private:
    // Held for the whole test case so that TVO and its rows stay in place across every data row of
    // search(). It is reset only in cleanupTestCase.
    std::unique_ptr<DataModuleFixture> m_fx;
};

void tst_zvoselect_rules::initTestCase()
{
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
    QSqlDatabase db = m_fx->db.connection();
    TESTDB_EXEC(db,
                QStringLiteral("create table TVO (VOUCHERNO varchar(10), BOOKDATE date, BATCHNO varchar(10), "
                               "STATUS varchar(1))"));
    // The table is made through the fixture's owner connection. The grant lets the user WOLAN
    // select from it as well.
    TESTDB_EXEC(db, QStringLiteral("grant select on TVO to WOLAN"));
    // The fourth number is V'04, written with a doubled quote inside the SQL literal. The dates,
    // batches and statuses are spread so that each data row picks out a different subset.
    const char *vouchers[] = {
        "('V001', '2026-01-05', 'B1', 'O')",
        "('V002', '2026-01-20', 'B1', 'P')",
        "('V003', '2026-02-01', 'B2', 'X')",
        "('V''04', '2026-02-10', 'B2', 'O')",
    };
    for (const char *v : vouchers)
        TESTDB_EXEC(db, QStringLiteral("insert into TVO values ") + QLatin1String(v));
}

void tst_zvoselect_rules::search_data()
{
    QTest::addColumn<QStringList>("numbers"); // from, to
    QTest::addColumn<QDate>("fromDate");
    QTest::addColumn<QDate>("toDate");
    QTest::addColumn<QStringList>("batches"); // from, to
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("found");
    // Two empty strings: a range with neither bound given.
    const QStringList none{QString(), QString()};
    // The apostrophe sorts before the digits, so V'04 comes first in the expected order.
    QTest::newRow("nothing asked") << none << QDate() << QDate() << none << ""
                                   << QStringList{"V'04", "V001", "V002", "V003"};
    QTest::newRow("a number range") << QStringList{"V002", "V003"} << QDate() << QDate() << none << ""
                                    << QStringList{"V002", "V003"};
    // A from bound with an empty to bound finds that number alone, not every number from V001
    // upward.
    QTest::newRow("one number") << QStringList{"V001", ""} << QDate() << QDate() << none << ""
                                << QStringList{"V001"};
    QTest::newRow("a number with a quote")
        << QStringList{"V'04", "V'04"} << QDate() << QDate() << none << "" << QStringList{"V'04"};
    // Both bounds are inclusive: V002 is dated on the first day and V003 on the last.
    QTest::newRow("a date range, both days in")
        << none << QDate(2026, 1, 20) << QDate(2026, 2, 1) << none << "" << QStringList{"V002", "V003"};
    QTest::newRow("a batch") << none << QDate() << QDate() << QStringList{"B2", ""} << ""
                             << QStringList{"V'04", "V003"};
    QTest::newRow("open ones") << none << QDate() << QDate() << none << "O" << QStringList{"V'04", "V001"};
    // The number range keeps V001 to V003, the January dates keep V001 and V002, batch B1 keeps
    // the same two, and status P leaves V002 only.
    QTest::newRow("all together") << QStringList{"V001", "V003"} << QDate(2026, 1, 1) << QDate(2026, 1, 31)
                                  << QStringList{"B1", "B1"} << "P" << QStringList{"V002"};
}

void tst_zvoselect_rules::search()
{
    QFETCH(QStringList, numbers);
    QFETCH(QDate, fromDate);
    QFETCH(QDate, toDate);
    QFETCH(QStringList, batches);
    QFETCH(QString, status);
    QFETCH(QStringList, found);
    // The filter is appended straight after "where", so it has to be a complete condition even
    // when nothing is asked.
    const QString filter =
        voucher_search_filter({numbers[0], numbers[1], fromDate, toDate, batches[0], batches[1], status});
    TdbOClientDataset rows;
    open_list_rows(&rows, QStringLiteral("select VOUCHERNO from TVO where ") + filter
                              + QStringLiteral(" order by 1"));
    QStringList numbersFound;
    for (int r = 0; r < rows.RecordCount(); ++r)
        numbersFound << rows.FieldValue(r, 0).toString().trimmed();
    QCOMPARE(numbersFound, found);
}

// Runs without a GUI, since no widget is created.
QTEST_GUILESS_MAIN(tst_zvoselect_rules)
#include "tst_zvoselect_rules.moc"
