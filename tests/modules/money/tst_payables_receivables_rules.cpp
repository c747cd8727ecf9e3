// The payables' and receivables' rules without a window or a server: the balance tests and their
// messages, the proposal of a payment, the checks in their order, the rows another document wrote.

#include "support/raised_message.h"

#include "modules/money/payables_receivables_rules.h"

#include <QtTest>

class tst_payables_receivables_rules : public QObject
{
    Q_OBJECT
private slots:
    void accountTest_data();
    void accountTest();
    void pending_testsEveryAccount_accountNamedAllIsAnAccount();
    void proposal_data();
    void proposal();
    void lineChecks_inTheirOrder_perKind();
    void linePaid_testedOnceSomethingIsOwed_data();
    void linePaid_testedOnceSomethingIsOwed();
    void headerChecks_inTheirOrder_perKind();
    void generatedRows_areRefusedWithTheirDocument();
};

void tst_payables_receivables_rules::accountTest_data()
{
    QTest::addColumn<bool>("payable");
    QTest::addColumn<QString>("account");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("message");

    QTest::newRow("payment within") << true << "A" << 500.0 << 500.0 << "";
    QTest::newRow("payment within tolerance") << true << "A" << 500.00009 << 500.0 << "";
    QTest::newRow("payment beyond") << true << "A" << 500.0001 << 500.0
                                    << "错误:付款账户[ A ]付款金额不能大于可用余额500";
    QTest::newRow("payment, balance in thousands")
        << true << "BANK 1" << 2000.0 << 1234.5678
        << "错误:付款账户[ BANK 1 ]付款金额不能大于可用余额1,234.5678";
    QTest::newRow("receipt deleted beyond")
        << false << "A" << 300.0 << 100.0 << "错误:收款账户[ A ]删除收款金额不能大于可用余额100";
    QTest::newRow("no account") << true << " " << 1.0 << 100.0 << "检查帐户可用余额出错,帐户编号不能为空!";
}

void tst_payables_receivables_rules::accountTest()
{
    QFETCH(bool, payable);
    QFETCH(QString, account);
    QFETCH(double, amount);
    QFETCH(double, balance);
    QFETCH(QString, message);
    // Both kinds go through the same check function and differ only in the wording of their
    // messages.
    const TMoneyKind &kind = payable ? payable_kind() : receivable_kind();
    QStringList asked;
    // The stub returns the row's balance for any account and records each account asked for, so
    // the test can tell whether a balance was read at all.
    const TAccountBalance read = [&](const QString &a) {
        asked << a;
        return balance;
    };
    // raised_message runs the check and gives back the text it raised, so an empty expectation
    // means the check let the amount through.
    QCOMPARE(raised_message([&] { money_check_account(kind, account, amount, read); }), message);
    // an empty account is refused before anything is read
    QCOMPARE(asked.isEmpty(), account.trimmed().isEmpty());
}

// The tally holds 100 for "ALL" and 50 for "B" and is tested account by account against each one's
// own balance. Here the balances are read in the order recorded, "ALL" then "B".
void tst_payables_receivables_rules::pending_testsEveryAccount_accountNamedAllIsAnAccount()
{
    TAccountTally t;
    t.Record(QStringLiteral("ALL"), 100);
    t.Record(QStringLiteral("B"), 50);
    QHash<QString, double> balances{{QStringLiteral("ALL"), 100}, {QStringLiteral("B"), 40}};
    QStringList asked;
    const TAccountBalance read = [&](const QString &a) {
        asked << a;
        return balances.value(a);
    };
    // "ALL" is an account like any other, tested against its own balance
    QCOMPARE(raised_message([&] { money_check_pending(payable_kind(), t, read); }),
             QStringLiteral("错误:付款账户[ B ]付款金额不能大于可用余额40"));
    // Both accounts are read even though only "B" failed, and "ALL" is read first.
    QCOMPARE(asked, (QStringList{QStringLiteral("ALL"), QStringLiteral("B")}));
    // With B covered and ALL's balance one below its tally of 100, the refusal moves to ALL. This
    // shows a tally exactly equal to its balance passes.
    balances[QStringLiteral("B")] = 50;
    balances[QStringLiteral("ALL")] = 99;
    QCOMPARE(raised_message([&] { money_check_pending(payable_kind(), t, read); }),
             QStringLiteral("错误:付款账户[ ALL ]付款金额不能大于可用余额99"));
    balances[QStringLiteral("ALL")] = 100;
    QCOMPARE(raised_message([&] { money_check_pending(payable_kind(), t, read); }), QString());
    // a single payment from "ALL" is tested alone
    QCOMPARE(raised_message([&] { money_check_account(payable_kind(), QStringLiteral("ALL"), 101, read); }),
             QStringLiteral("错误:付款账户[ ALL ]付款金额不能大于可用余额100"));
}

// The proposal is the smaller of the balance and what is still owed (amount minus paid). For
// example, balance 500, amount 800 and paid 600 leave 200 owed, which is below 500, so 200 is
// proposed. When everything is paid, 0 is proposed.
void tst_payables_receivables_rules::proposal_data()
{
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("proposed");
    QTest::newRow("balance smaller") << 500.0 << 800.0 << 0.0 << 500.0;
    QTest::newRow("owed smaller") << 500.0 << 300.0 << 0.0 << 300.0;
    QTest::newRow("owed after earlier payments") << 500.0 << 800.0 << 600.0 << 200.0;
    QTest::newRow("nothing owed") << 500.0 << 800.0 << 800.0 << 0.0;
}

void tst_payables_receivables_rules::proposal()
{
    QFETCH(double, balance);
    QFETCH(double, amount);
    QFETCH(double, paid);
    QFETCH(double, proposed);
    QCOMPARE(money_proposed_amount(balance, amount, paid), proposed);
}

// The line check stops at its first failure in a fixed order: date, account, handler, amount. Each
// case corrects one more field than the one before, so the next message comes up. The handler
// message is the same for both kinds; the date, account and amount messages use each kind's own
// wording.
void tst_payables_receivables_rules::lineChecks_inTheirOrder_perKind()
{
    const QDate today(2026, 12, 14);
    // 8001 days back is refused here. The header cases accept 8000 days back, so the limit lies
    // between the two.
    const QDate old = today.addDays(-8001);
    struct Case
    {
        bool payable;
        QDate date;
        QString account, handler;
        double amount;
        const char *message;
    };
    // The amount tolerance is the same as for balances: -0.0001 is refused as below zero, while
    // -0.00009 passes.
    const Case cases[] = {
        {true, old, QString(), QString(), -1, "错误:请输入正确的付款日期 !"},
        {true, today, QString(), QString(), -1, "错误:付款账户不能为空 !"},
        {true, today, QStringLiteral("A"), QString(), -1, "错误:经手人不能为空 !"},
        {true, today, QStringLiteral("A"), QStringLiteral("王"), -0.0001, "错误:付款金额不能小于 0 !"},
        {true, today, QStringLiteral("A"), QStringLiteral("王"), -0.00009, ""},
        {false, old, QString(), QString(), -1, "错误:请输入正确的收款日期 !"},
        {false, today, QString(), QString(), -1, "错误:收款账户不能为空 !"},
        {false, today, QStringLiteral("A"), QString(), -1, "错误:经手人不能为空 !"},
        {false, today, QStringLiteral("A"), QStringLiteral("王"), -1, "错误:收款金额不能小于 0 !"},
    };
    for (const Case &c : cases) {
        const TMoneyKind &kind = c.payable ? payable_kind() : receivable_kind();
        QCOMPARE(
            raised_message([&] { money_check_line(kind, c.date, today, c.account, c.handler, c.amount); }),
            QString::fromUtf8(c.message));
    }
}

// The line check refuses a paid sum above a nonzero amount. With an amount of 0 the line is
// accepted, and only the header check at save refuses it. A paid sum of 800.00009 against 800
// passes both checks.
void tst_payables_receivables_rules::linePaid_testedOnceSomethingIsOwed_data()
{
    QTest::addColumn<bool>("payable");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("paid");
    QTest::addColumn<QString>("atLine");
    QTest::addColumn<QString>("atSave");
    const QString overpaid = QStringLiteral("错误:已付金额不能大于应付金额 !");
    const QString overReceived = QStringLiteral("错误:实收金额不能大于应收金额 !");
    // the payment typed before the amount: the line is taken, the save refuses until the amount is typed
    QTest::newRow("payable, amount 0") << true << 0.0 << 100.0 << "" << overpaid;
    QTest::newRow("payable, below the amount") << true << 800.0 << 100.0 << ""
                                               << "";
    QTest::newRow("payable, the amount within the tolerance") << true << 800.0 << 800.00009 << ""
                                                              << "";
    QTest::newRow("payable, above the amount") << true << 50.0 << 100.0 << overpaid << overpaid;
    QTest::newRow("receivable, amount 0") << false << 0.0 << 100.0 << "" << overReceived;
    QTest::newRow("receivable, below the amount") << false << 800.0 << 100.0 << ""
                                                  << "";
    QTest::newRow("receivable, above the amount") << false << 50.0 << 100.0 << overReceived << overReceived;
}

void tst_payables_receivables_rules::linePaid_testedOnceSomethingIsOwed()
{
    QFETCH(bool, payable);
    QFETCH(double, amount);
    QFETCH(double, paid);
    QFETCH(QString, atLine);
    QFETCH(QString, atSave);
    const TMoneyKind &kind = payable ? payable_kind() : receivable_kind();
    const QDate today(2026, 12, 14);
    QCOMPARE(raised_message([&] { money_check_line_paid(kind, amount, paid); }), atLine);
    // Passing the same day as both date and today keeps the date check quiet, so only the amount
    // and paid rules decide the header result.
    QCOMPARE(raised_message([&] { money_check_header(kind, today, today, amount, paid); }), atSave);
}

// The date is checked before the amounts: the first case has a negative amount and an overpayment,
// yet it gets only the date message. The last case, 8000 days back with zero amounts, passes.
void tst_payables_receivables_rules::headerChecks_inTheirOrder_perKind()
{
    const QDate today(2026, 12, 14);
    struct Case
    {
        bool payable;
        QDate date;
        double amount, paid;
        const char *message;
    };
    const Case cases[] = {
        {true, today.addDays(-8001), -1, 5, "错误:请输入正确的做帐日期 !"},
        {true, today, 800, 800.0001, "错误:已付金额不能大于应付金额 !"},
        {true, today, 800, 800.00009, ""},
        {true, today, -0.0001, -0.0001, "错误:应付金额不能小于0 !"},
        {false, today, 800, 800.0001, "错误:实收金额不能大于应收金额 !"},
        {false, today, -1, -2, "错误:应收金额不能小于0 !"},
        {false, today.addDays(-8000), 0, 0, ""},
    };
    for (const Case &c : cases) {
        const TMoneyKind &kind = c.payable ? payable_kind() : receivable_kind();
        QCOMPARE(raised_message([&] { money_check_header(kind, c.date, today, c.amount, c.paid); }),
                 QString::fromUtf8(c.message));
    }
}

// The document number decides whether a row was written by another document. An SI number counts
// for payables and an SO number for receivables; the other kind's number and an empty one do not
// count.
void tst_payables_receivables_rules::generatedRows_areRefusedWithTheirDocument()
{
    QVERIFY(money_generated(payable_kind(), QStringLiteral("SI2612140001")));
    QVERIFY(!money_generated(payable_kind(), QStringLiteral("SO2612140001")));
    QVERIFY(!money_generated(payable_kind(), QString()));
    QVERIFY(money_generated(receivable_kind(), QStringLiteral("SO2612140001")));
    QCOMPARE(
        raised_message([] { money_check_not_generated(payable_kind(), QStringLiteral("SI2612140001")); }),
        QStringLiteral("错误:此应付帐由进货单 [ SI2612140001 ] 产生,不能单独删除或作废 !"));
    // The trailing space in the number is still recognised, and the message shows the number
    // trimmed.
    QCOMPARE(
        raised_message([] { money_check_not_generated(receivable_kind(), QStringLiteral("SO2612140001 ")); }),
        QStringLiteral("错误:此应收帐由出货单 [ SO2612140001 ] 产生,不能单独删除或作废 !"));
    QCOMPARE(
        raised_message([] { money_check_not_generated(receivable_kind(), QStringLiteral("SI2612140001")); }),
        QString());
}

// Only the rule functions run here, so no widget application is needed.
QTEST_GUILESS_MAIN(tst_payables_receivables_rules)
#include "tst_payables_receivables_rules.moc"
