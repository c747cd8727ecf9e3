// Case numbers as clerks type them: the stored form and the parts the trustee reports order by.

#include "trustee/case_number_rules.h"

#include <QtTest>

// Checks the two parsers of case numbers: parse_case_number for the form clerks type, and
// parse_court_number for the court's form with letters in front.
class tst_case_number_rules : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void courtNumber_data();
    void courtNumber();
};

// A case number is trimmed, including blanks around the slash, and upper-cased. It is valid only
// with digits before the first slash. Its year is the leading digits after that slash, 0 when
// there are none, and a missing or odd year still counts as valid. Leading zeros stay in the text
// but not in the number, e.g. "007/2023" gives 7.
void tst_case_number_rules::parse_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("year");
    QTest::newRow("as stored") << "12/2024"
                               << "12/2024" << true << 12 << 2024;
    QTest::newRow("blanks around") << "  12 / 2024 "
                                   << "12/2024" << true << 12 << 2024;
    QTest::newRow("lower case suffix") << "7/2023a"
                                       << "7/2023A" << true << 7 << 2023;
    QTest::newRow("leading zeros") << "007/2023"
                                   << "007/2023" << true << 7 << 2023;
    QTest::newRow("no year") << "15/"
                             << "15/" << true << 15 << 0;
    QTest::newRow("year not a number") << "15/ab"
                                       << "15/AB" << true << 15 << 0;
    QTest::newRow("second slash stays in the year part") << "3/2024/1"
                                                         << "3/2024/1" << true << 3 << 2024;
    QTest::newRow("no slash") << "122024"
                              << "122024" << false << 0 << 0;
    QTest::newRow("nothing before the slash") << "/2024"
                                              << "/2024" << false << 0 << 0;
    QTest::newRow("letters before the slash") << "HCB12/2024"
                                              << "HCB12/2024" << false << 0 << 0;
    QTest::newRow("sign before the number") << "+12/2024"
                                            << "+12/2024" << false << 0 << 0;
    QTest::newRow("empty") << "   "
                           << "" << false << 0 << 0;
}

void tst_case_number_rules::parse()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, number);
    QFETCH(int, year);
    const TCaseNumber parsed = parse_case_number(typed);
    // normalized_case_no and the parser's Text must give the same stored form.
    QCOMPARE(normalized_case_no(typed), text);
    QCOMPARE(parsed.Text, text);
    QCOMPARE(parsed.Valid, valid);
    QCOMPARE(parsed.Number, number);
    QCOMPARE(parsed.Year, year);
}

// Unlike a case number, a court number may start with letters and blanks, e.g. " HCB 0012/2020"
// gives 12 and 2020. Letters after the digits, or no slash at all, make it invalid.
void tst_case_number_rules::courtNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("year");
    QTest::newRow("the court's letters") << "HCB1201/2024" << true << 1201 << 2024;
    QTest::newRow("letters, a blank and zeros") << " HCB 0012/2020" << true << 12 << 2020;
    QTest::newRow("digits only") << "7/2023" << true << 7 << 2023;
    QTest::newRow("no slash") << "HCB1201" << false << 0 << 0;
    QTest::newRow("letters after the number") << "12A/2024" << false << 0 << 0;
}

void tst_case_number_rules::courtNumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(int, number);
    QFETCH(int, year);
    const TCaseNumber parsed = parse_court_number(typed);
    QCOMPARE(parsed.Valid, valid);
    QCOMPARE(parsed.Number, number);
    QCOMPARE(parsed.Year, year);
}

// The parsers need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_case_number_rules)
#include "tst_case_number_rules.moc"
