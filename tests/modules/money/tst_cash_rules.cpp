// The cash accounts' rules without a window or a server: the pending totals per account, the cash
// movement's balance, and the cash checks in their order.

#include "support/raised_message.h"

#include "modules/money/cash_rules.h"

#include <QtTest>

#include <cmath>

// Tests the cash accounts' rules directly, with no window or server. TAccountTally keeps one
// pending sum per account: Record replaces the sum, and Lower drops the account once the rest
// falls within the tolerance. cash_balance_after returns the new balance or raises a formatted
// refusal, and the check functions raise their first failing message. raised_message turns
// whatever is raised into its text, empty when nothing is raised, so each case compares a single
// string.
class tst_cash_rules : public QObject
{
    Q_OBJECT
private slots:
    void tally_keepsNumbersPerAccount();
    void cashBalance_data();
    void cashBalance();
    void cashChecks_inTheirOrder();
};

void tst_cash_rules::tally_keepsNumbersPerAccount()
{
    TAccountTally t;
    t.Record(QStringLiteral("A"), 500);
    t.Record(QStringLiteral("B"), 0.00005);
    t.Record(QStringLiteral("A"), 123456789.123456); // replaced, kept whole: no rounding through text
    QCOMPARE(t.Accounts(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(t.Sum(QStringLiteral("A")), 123456789.123456);
    QCOMPARE(t.Sum(QStringLiteral("B")), 0.00005);
    QCOMPARE(t.Sum(QStringLiteral("C")), 0.0);

    // lowering leaves a rest above the tolerance, or removes the account
    t.Lower(QStringLiteral("A"), 123456789.123456 - 0.0001);
    QVERIFY(t.Accounts().contains(QStringLiteral("A")));
    // A rest near 0.0001 is compared within 1e-7, because subtracting from 123456789.123456 in
    // doubles is not exact.
    QVERIFY(std::abs(t.Sum(QStringLiteral("A")) - 0.0001) < 1e-7);
    t.Lower(QStringLiteral("A"), 0.000001); // rest 0.000099 is within the tolerance
    QVERIFY(!t.Accounts().contains(QStringLiteral("A")));
    t.Lower(QStringLiteral("C"), 5); // an account not listed stays unlisted
    QCOMPARE(t.Accounts(), QStringList{QStringLiteral("B")});
    QCOMPARE(t.Totals().size(), 1);
}

void tst_cash_rules::cashBalance_data()
{
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("after");
    QTest::addColumn<QString>("message");
    QTest::newRow("into an empty account") << 0.0 << 500.0 << 500.0 << "";
    QTest::newRow("all out") << 100.0 << -100.0 << 0.0 << "";
    // Going 0.00009 below zero stays within the tolerance and is accepted; the next rows go beyond
    // it, are refused, and their after value of 0 is never checked.
    QTest::newRow("within tolerance below zero") << 100.0 << -100.00009 << -0.00009 << "";
    QTest::newRow("beyond") << 100.0 << -100.01 << 0.0
                            << "错误:结余金额不能小于0,您最多可输入的发生金额= -100.00  !";
    QTest::newRow("beyond, in thousands")
        << 1234.5 << -5000.0 << 0.0 << "错误:结余金额不能小于0,您最多可输入的发生金额= -1,234.50  !";
}

void tst_cash_rules::cashBalance()
{
    QFETCH(double, balance);
    QFETCH(double, amount);
    QFETCH(double, after);
    QFETCH(QString, message);
    double result = 0;
    QCOMPARE(raised_message([&] { result = cash_balance_after(balance, amount); }), message);
    // Compared only when nothing was raised, since a refusal leaves result at its starting 0.
    if (message.isEmpty())
        QVERIFY(std::abs(result - after) < 1e-9);
}

void tst_cash_rules::cashChecks_inTheirOrder()
{
    const QDate today(2026, 12, 14);
    // 8001 days back is refused while the 8000 used below passes, so the date limit lies between
    // them.
    const QDate old = today.addDays(-8001);
    // Between these two strings, only the twelfth character decides whether the clerk has the
    // amount right.
    QCOMPARE(raised_message([&] { cash_check_rights(QStringLiteral("YYYYYYYYYYYN")); }),
             QStringLiteral("您没有权限,此模块一定要有 操作金额 的权限的人员才能打开!"));
    QCOMPARE(raised_message([&] { cash_check_rights(QStringLiteral("NNNNNNNNNNNY")); }), QString());

    QCOMPARE(raised_message([&] { cash_check_line(old, today, QString()); }),
             QStringLiteral("错误:请输入正确的发生日期 !"));
    QCOMPARE(raised_message([&] { cash_check_line(today.addDays(-8000), today, QStringLiteral(" ")); }),
             QStringLiteral("错误:经手人不能为空 !"));
    QCOMPARE(raised_message([&] { cash_check_line(today, today, QStringLiteral("王")); }), QString());

    // Each call puts right the fault before it, showing the header checks run date, account
    // number, manager, then balance; text of only spaces counts as empty.
    QCOMPARE(raised_message([&] { cash_check_header(old, today, QString(), QString(), -1); }),
             QStringLiteral("请输入正确的开户日期 !"));
    QCOMPARE(raised_message([&] { cash_check_header(today, today, QStringLiteral("  "), QString(), -1); }),
             QStringLiteral("帐号不能为空!"));
    QCOMPARE(raised_message([&] { cash_check_header(today, today, QStringLiteral("A"), QString(), -1); }),
             QStringLiteral("管理人不能为空!"));
    QCOMPARE(raised_message(
                 [&] { cash_check_header(today, today, QStringLiteral("A"), QStringLiteral("K"), -0.0001); }),
             QStringLiteral("账户余额不能小于0!"));
    QCOMPARE(
        raised_message([&] { cash_check_header(today, today, QStringLiteral("A"), QStringLiteral("K"), 0); }),
        QString());
    // The apostrophe is doubled inside the quoted value, and the record's own keyno is excluded
    // from the match.
    QCOMPARE(cash_account_exists_sql(QStringLiteral("K1"), QStringLiteral("O'Neil")),
             QStringLiteral(" select keyno from cashh where keyno<>'K1' and ACCNO='O''Neil'"));
}

QTEST_GUILESS_MAIN(tst_cash_rules)
#include "tst_cash_rules.moc"
