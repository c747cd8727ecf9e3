// The voucher's rules that need no server: the types and who must name a pay-to, the description list,
// the balance of a line's amount against its case, the duplicate case and the payment number.

#include "support/raised_message.h"

#include "dataaccess/routines/app_error.h"
#include "trustee/othertran_rules.h"

#include <QtTest>

// Checks the voucher rules that need no database by calling each one directly and catching any
// raised message with raised_message, where an empty message means the input was accepted. The
// slots cover the fifteen voucher types and which of them need a pay-to, the description list for
// the single miscellaneous type, the amount-against-balance check, the duplicate-case and
// zero-amount checks, and the payment number built from a key. Data-driven slots pair a _data
// table with a slot that fetches the same columns by name.
class tst_othertran_rules : public QObject
{
    Q_OBJECT
private slots:
    void types_payToExactlyForTheDividendTypes();
    void description_listOnlyForMiscellaneous();
    void balance_data();
    void balance();
    void duplicateCase_comparedInStoredForm();
    void paymentNo_fitsOrIsRefused_data();
    void paymentNo_fitsOrIsRefused();
};

void tst_othertran_rules::types_payToExactlyForTheDividendTypes()
{
    const QStringList types = othertran_types();
    // The list has a fixed order, pinned here by its size and by its first entry, its eighth entry
    // (index 7) and its last entry.
    QCOMPARE(types.size(), 15);
    QCOMPARE(types.first(), QStringLiteral("1st Dividend Paid"));
    QCOMPARE(types.at(7), QStringLiteral("Actual Miscellaneous"));
    QCOMPARE(types.last(), QStringLiteral("Balance from Official Receiver"));
    QStringList needing;
    for (const QString &t : types)
        if (othertran_needs_pay_to(t))
            needing << t;
    // Exactly the seven dividend-paid types, in list order, need a pay-to, so a type name
    // containing "Dividend" is not enough on its own.
    QCOMPARE(needing,
             (QStringList{"1st Dividend Paid", "2nd Dividend Paid", "3rd Dividend Paid", "4th Dividend Paid",
                          "5th Dividend Paid", "6th Dividend Paid", "Other Dividend Paid"}));
    // an income is not a payment
    QVERIFY(!othertran_needs_pay_to(QStringLiteral("Actual Dividend Income (1%)")));
}

void tst_othertran_rules::description_listOnlyForMiscellaneous()
{
    QCOMPARE(othertran_misc_descriptions(), (QStringList{"Test01", "Test02", "Test03"}));
    // Only "Actual Miscellaneous" gives a description list; every other type compares false.
    for (const QString &t : othertran_types())
        QCOMPARE(othertran_description_is_list(t), t == QLatin1String("Actual Miscellaneous"));
}

void tst_othertran_rules::balance_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString over = QStringLiteral("Error: Amount is greater than Balance Avaliable amount !");
    const QString under = QStringLiteral("Error: Amount+Acc Amt is less than 0 !");
    // Both limits passed below are 100. A cent over on the positive side is refused with the first
    // message, and a cent below -100 is refused with the second.
    QTest::newRow("the whole balance") << 100.0 << QString();
    QTest::newRow("a cent over") << 100.01 << over;
    QTest::newRow("credit of everything received") << -100.0 << QString();
    QTest::newRow("credit a cent beyond") << -100.01 << under;
    // 100.000000001 passes, so an excess far below a cent is not treated as over the balance.
    QTest::newRow("float noise above the balance") << 100.000000001 << QString();
    QTest::newRow("part of it") << 0.01 << QString();
}

void tst_othertran_rules::balance()
{
    QFETCH(double, amount);
    QFETCH(QString, message);
    // The amount under test comes first and both other arguments are 100, so each sign of amount
    // meets a limit of 100.
    QCOMPARE(raised_message([&] { othertran_check_balance(amount, 100.0, 100.0); }), message);
}

void tst_othertran_rules::duplicateCase_comparedInStoredForm()
{
    const QString taken = QStringLiteral("Error: Case No. is exist in detail !");
    // "12 / 2024" in the list matches "12/2024", so listed numbers are compared with the spaces
    // around the slash dropped. "2/2024" below does not match, so the match is on the whole value,
    // and an empty list accepts anything.
    QCOMPARE(raised_message([] {
                 othertran_check_case_not_listed("12/2024", {"13/2024", "12 / 2024"});
             }),
             taken);
    QCOMPARE(raised_message([] {
                 othertran_check_case_not_listed("12/2024", {"13/2024", "2/2024"});
             }),
             QString());
    QCOMPARE(raised_message([] { othertran_check_case_not_listed("12/2024", {}); }), QString());
    // amounts: an amount that rounds to no cent is zero
    QCOMPARE(raised_message([] { othertran_check_amount_not_zero(0.004); }), QStringLiteral("Amount zero!"));
    // Both ±0.004 round to 0.00 and are refused, while 0.005 reaches a cent and passes.
    QCOMPARE(raised_message([] { othertran_check_amount_not_zero(-0.004); }), QStringLiteral("Amount zero!"));
    QCOMPARE(raised_message([] { othertran_check_amount_not_zero(0.005); }), QString());
}

void tst_othertran_rules::paymentNo_fitsOrIsRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("number"); // empty: refused
    // The number is "ST" plus the key and must fit in 15 characters, so a 13-character key fits
    // exactly.
    QTest::newRow("a 13-character key") << "1234567890123"
                                        << "ST1234567890123";
    QTest::newRow("a short key") << "42"
                                 << "ST42";
    // A 14-character key sheds one leading zero to fit; the next row drops its single leading zero
    // the same way.
    QTest::newRow("a padded 14-character key gives way") << "00000000000015"
                                                         << "ST0000000000015";
    QTest::newRow("padding gives way no further than needed") << "01234567890123"
                                                              << "ST1234567890123";
    // With no leading zero to shed, the 16-character result is refused rather than cut short.
    QTest::newRow("a 14-digit number is not cut") << "12345678901234"
                                                  << "";
    QTest::newRow("no key") << ""
                            << "";
}

void tst_othertran_rules::paymentNo_fitsOrIsRefused()
{
    QFETCH(QString, key);
    QFETCH(QString, number);
    QString made;
    const QString message = raised_message([&] { made = othertran_payment_no(key); });
    if (number.isEmpty()) {
        // On a refusal, the failure text shows whatever number was made.
        QVERIFY2(!message.isEmpty(), qPrintable(made));
    } else {
        QCOMPARE(message, QString());
        QCOMPARE(made, number);
    }
}

QTEST_GUILESS_MAIN(tst_othertran_rules)
#include "tst_othertran_rules.moc"
