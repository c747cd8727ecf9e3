// The rate dialog's store against a real database: one rate per currency and day, a second one refused
// by name before the table's key is reached, the rate stored as typed.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "shell/zcurrate_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class tst_zcurrate_rules : public QObject
{
    Q_OBJECT
private slots:
    void oneRatePerCurrencyAndDay();
};

void tst_zcurrate_rules::oneRatePerCurrencyAndDay()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    const auto rates = [&db] {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select CURRENCYID, REFDATE, RATE from RV_RATE where CURRENCYID in "
                                   "('USD', 'HKD') order by CURRENCYID, REFDATE")))
            return QStringList{q.lastError().text()};
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString().trimmed() + QLatin1Char(' ')
                        + q.value(1).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                        + QLatin1Char(' ') + QString::number(q.value(2).toDouble());
        return rows;
    };
    TESTDB_EXEC(db, QStringLiteral("delete from RV_RATE where CURRENCYID in ('USD', 'HKD')"));
    const QDate day(2026, 3, 14);

    QCOMPARE(raised_message([&] { store_currency_rate(QStringLiteral("USD"), day, 7.25); }), QString());
    QCOMPARE(rates(), QStringList{"USD 2026-03-14 00:00 7.25"});

    // a second rate that day is refused by name and the first one stays
    QCOMPARE(raised_message([&] { store_currency_rate(QStringLiteral("USD"), day, 7.3); }),
             QStringLiteral("The rate of USD for 2026/03/14 already exists!"));
    QCOMPARE(rates(), QStringList{"USD 2026-03-14 00:00 7.25"});

    // the next day, and another currency the same day, are rates of their own
    QCOMPARE(raised_message([&] { store_currency_rate(QStringLiteral("USD"), day.addDays(1), 7.3); }),
             QString());
    QCOMPARE(raised_message([&] { store_currency_rate(QStringLiteral("HKD"), day, 0.93); }), QString());
    QCOMPARE(rates(), (QStringList{"HKD 2026-03-14 00:00 0.93", "USD 2026-03-14 00:00 7.25",
                                   "USD 2026-03-15 00:00 7.3"}));
}

QTEST_GUILESS_MAIN(tst_zcurrate_rules)
#include "tst_zcurrate_rules.moc"
