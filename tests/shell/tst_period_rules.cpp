// The period rules without a screen: the day boxes and the status string they make, the months of a fiscal
// year from the company's start month, the typed years and months, and against a real database the
// creation and removal of a fiscal year, all twelve months or none, and the year the creation proposes.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/message_language.h"
#include "shell/period_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The refusals as a session that speaks Chinese, the program's own language, sees them.
const QString kYearInputError = QStringLiteral("错误:会计年度输入错误 !");
// Expected when the typed year is more than ten years before the current year passed in; with 2026
// as the current year, 2016 is accepted and 2015 is refused.
const QString kBackDated = QStringLiteral("错误:会计年度不能早于今年 10 年以上 !");
const QString kInputError = QStringLiteral("错误:年月输入错误 !");
const QString kMonthError = QStringLiteral("错误:月份输入错误 !");
// Expected from both fiscal_year_months and fiscal_year_to_create when the company start month is
// outside 1 to 12; the rows try 0, 13 and -1.
const QString kNoStartMonth = QStringLiteral("错误:没有设置会计年度的起始月份 !");
const QString kYearExists = QStringLiteral("错误:该会计年度已经存在,不能新建 !");
const QString kNoYear = QStringLiteral("错误:该会计年度不存在,不能删除 !");

} // namespace

// Drives the free functions of period_rules directly. Several tests change the global company
// start month through rvglobal1(), so they rely on cleanup to put it back before the next test
// reads it.
class tst_period_rules : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void dayBoxes_data();
    void dayBoxes();
    void dayStatus_data();
    void dayStatus();
    void fiscalMonths_data();
    void fiscalMonths();
    void fiscalMonths_withoutAStartMonthRefused_data();
    void fiscalMonths_withoutAStartMonthRefused();
    void yearToCreate_data();
    void yearToCreate();
    void wholeYear_data();
    void wholeYear();
    void monthOfText_data();
    void monthOfText();
    void refusals_inAnEnglishSession_data();
    void refusals_inAnEnglishSession();
    void fiscalYear_createdWholeProposedAndRemoved();
    void periodMonthExists();

private:
    // Read once, when the test object is built and before any slot runs, so every cleanup restores
    // the start month the process began with rather than one a previous test left behind.
    int m_fiscalMonthBefore = rvglobal1().CompFiscalMon();
};

// QtTest calls this after each test function, so a start month set by one test never leaks into
// another.
void tst_period_rules::cleanup()
{
    rvglobal1().setCompFiscalMon(m_fiscalMonthBefore);
}

void tst_period_rules::dayBoxes_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<int>>("ticked");
    // The status string holds one character per day at indexes 0 to 30 and the month-end flag at
    // index 31; an empty string yields 32 open boxes.
    QTest::newRow("none") << "" << QList<int>{};
    // "C" at index 0, 29 'O' for days 1 to 29, then "CC" at indexes 30 and 31, so exactly boxes 0,
    // 30 and 31 are ticked.
    QTest::newRow("first, last day and the month end")
        << "C" + QString(29, QLatin1Char('O')) + "CC" << QList<int>{0, 30, 31};
    // Only an upper-case C counts as closed: index 0 holds 'c' and stays open, index 1 holds 'C'
    // and is ticked.
    QTest::newRow("lower case is not closed") << "cC" << QList<int>{1};
    QTest::newRow("a short string leaves the rest open") << "OOC" << QList<int>{2};
    // The string is 35 characters long, but indexes 32 to 34 lie past the 32 boxes and are
    // ignored, so nothing is ticked.
    QTest::newRow("past the month-end flag nothing is read")
        << QString(32, QLatin1Char('O')) + "CCC" << QList<int>{};
}

void tst_period_rules::dayBoxes()
{
    QFETCH(QString, status);
    QFETCH(QList<int>, ticked);
    const QList<bool> boxes = closed_day_boxes(status);
    // The result is always 32 boxes, whatever the length of the status string.
    QCOMPARE(boxes.size(), 32);
    for (int i = 0; i < 32; ++i)
        QVERIFY2(boxes.at(i) == ticked.contains(i), qPrintable(QString::number(i)));
}

void tst_period_rules::dayStatus_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("boxCount");
    QTest::addColumn<QString>("status");
    QList<int> allDays;
    for (int i = 0; i < 31; ++i)
        allDays << i;
    // Ticking days 0 to 30 plus box 31 gives 32 'C', because the month-end flag counts here only
    // when all 31 days are closed too.
    QTest::newRow("every day and the month end")
        << (allDays + QList<int>{31}) << 32 << QString(32, QLatin1Char('C'));
    QTest::newRow("every day, month end not ticked") << allDays << 32 << QString(31, QLatin1Char('C')) + "O";
    QList<int> butOne = allDays;
    butOne.removeAll(30);
    // Day 30 is left open, so index 31 comes out 'O' even though box 31 is ticked; the month end
    // needs every day closed.
    QTest::newRow("the month end needs every day closed")
        << (butOne + QList<int>{31}) << 32 << QString(30, QLatin1Char('C')) + "OO";
    // A ticked month-end box on its own gives no 'C' at all, since none of the days is closed.
    QTest::newRow("only the month end") << QList<int>{31} << 32 << QString(32, QLatin1Char('O'));
    // With three boxes and only 0 and 1 ticked, box 2 and the 29 missing days read as open, and
    // the text is still padded out to 32 characters.
    QTest::newRow("fewer boxes: the missing days open")
        << QList<int>{0, 1} << 3 << "CC" + QString(30, QLatin1Char('O'));
}

void tst_period_rules::dayStatus()
{
    QFETCH(QList<int>, ticked);
    QFETCH(int, boxCount);
    QFETCH(QString, status);
    // Boxes start unticked and only the listed indexes are set, so boxCount fixes how many entries
    // day_status_text sees.
    QList<bool> boxes(boxCount, false);
    for (int i : ticked)
        boxes[i] = true;
    const QString text = day_status_text(boxes);
    QCOMPARE(text, status);
    QCOMPARE(text.size(), 32);
}

void tst_period_rules::fiscalMonths_data()
{
    QTest::addColumn<int>("startMonth");
    QTest::addColumn<QStringList>("months");
    // Each entry is a yyyymm string, and period numbers run from 1 to 12 in the same order.
    QTest::newRow("January") << 1 << QStringList{"202601", "202602", "202603", "202604", "202605", "202606",
                                                 "202607", "202608", "202609", "202610", "202611", "202612"};
    // With an April start the year crosses into the next calendar year, so period 10 is 202701 and
    // period 12 is 202703.
    QTest::newRow("April") << 4 << QStringList{"202604", "202605", "202606", "202607", "202608", "202609",
                                               "202610", "202611", "202612", "202701", "202702", "202703"};
    QTest::newRow("December") << 12
                              << QStringList{"202612", "202701", "202702", "202703", "202704", "202705",
                                             "202706", "202707", "202708", "202709", "202710", "202711"};
}

void tst_period_rules::fiscalMonths()
{
    QFETCH(int, startMonth);
    QFETCH(QStringList, months);
    rvglobal1().setCompFiscalMon(startMonth);
    // The argument is the fiscal year, and its first month always falls in that same calendar
    // year, so the December start begins at 202612.
    const QList<FiscalMonth> got = fiscal_year_months(2026);
    QCOMPARE(got.size(), 12);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(got.at(i).tranYear, months.at(i));
        QCOMPARE(got.at(i).period, i + 1);
    }
}

void tst_period_rules::fiscalMonths_withoutAStartMonthRefused_data()
{
    QTest::addColumn<int>("startMonth");
    QTest::newRow("not set") << 0;
    QTest::newRow("past December, which would map a year late") << 13;
    QTest::newRow("below zero") << -1;
}

void tst_period_rules::fiscalMonths_withoutAStartMonthRefused()
{
    QFETCH(int, startMonth);
    rvglobal1().setCompFiscalMon(startMonth);
    // raised_message runs the lambda and returns the text of any refusal it raises; the expected
    // values show it returns an empty string when nothing is refused.
    QCOMPARE(raised_message([] { fiscal_year_months(2026); }), kNoStartMonth);
}

void tst_period_rules::yearToCreate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("startMonth");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("message");
    // Every row passes 2026 as the current year; expected year 0 means the refusal stopped the
    // assignment in the test body.
    const QString inputError = kYearInputError;
    QTest::newRow("a year") << "2030" << 1 << 2030 << "";
    QTest::newRow("blanks around") << " 2030 " << 4 << 2030 << "";
    QTest::newRow("ten years back, the oldest") << "2016" << 4 << 2016 << "";
    QTest::newRow("eleven years back") << "2015" << 4 << 0 << kBackDated;
    QTest::newRow("empty") << "" << 1 << 0 << inputError;
    QTest::newRow("a decimal") << "2030.5" << 1 << 0 << inputError;
    QTest::newRow("zero") << "0" << 1 << 0 << inputError;
    QTest::newRow("below zero") << "-2030" << 1 << 0 << inputError;
    QTest::newRow("five digits") << "10000" << 1 << 0 << inputError;
    // With a December start, fiscal year 9999 runs from 999912 to 1000011, so its last month would
    // need a five-digit year and the input is refused. From January, all twelve months stay in
    // 9999.
    QTest::newRow("December start, last month in 10000") << "9999" << 12 << 0 << inputError;
    QTest::newRow("9999 from January") << "9999" << 1 << 9999 << "";
}

void tst_period_rules::yearToCreate()
{
    QFETCH(QString, text);
    QFETCH(int, startMonth);
    QFETCH(int, year);
    QFETCH(QString, message);
    rvglobal1().setCompFiscalMon(startMonth);
    int got = 0;
    // got keeps its 0 whenever a refusal interrupts the call before the assignment completes.
    QCOMPARE(raised_message([&] { got = fiscal_year_to_create(text, 2026); }), message);
    QCOMPARE(got, year);
}

void tst_period_rules::wholeYear_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("refused");
    // The second argument of whole_year is the text it raises on refusal. Surrounding blanks are
    // trimmed, but any non-digit content is refused, including "2026.0" even though its value is a
    // whole number.
    QTest::newRow("a year") << "2026" << 2026 << false;
    QTest::newRow("blanks around") << " 2026 " << 2026 << false;
    QTest::newRow("letters") << "20a6" << 0 << true;
    QTest::newRow("empty") << "" << 0 << true;
    QTest::newRow("a decimal") << "2026.0" << 0 << true;
}

void tst_period_rules::wholeYear()
{
    QFETCH(QString, text);
    QFETCH(int, year);
    QFETCH(bool, refused);
    int got = 0;
    QCOMPARE(raised_message([&] { got = whole_year(text, QStringLiteral("Input Year Error")); }),
             refused ? QStringLiteral("Input Year Error") : QString());
    QCOMPARE(got, year);
}

void tst_period_rules::monthOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("message");
    // month_of_text splits yyyymm text into year and month. Years from 2000 to 2500 and months
    // from 1 to 12 are accepted.
    QTest::newRow("a month") << "202611" << 2026 << 11 << "";
    QTest::newRow("blanks around") << " 202601 " << 2026 << 1 << "";
    QTest::newRow("the first year") << "200001" << 2000 << 1 << "";
    QTest::newRow("the last year") << "250012" << 2500 << 12 << "";
    // On a range refusal the parsed parts are still handed back (2501 and 1 here), which the test
    // checks.
    QTest::newRow("after the last year") << "250101" << 2501 << 1 << kMonthError;
    QTest::newRow("before the first year") << "199912" << 1999 << 12 << kMonthError;
    QTest::newRow("month 0") << "202600" << 2026 << 0 << kMonthError;
    QTest::newRow("month 13") << "202613" << 2026 << 13 << kMonthError;
    // On an input error the out parameters are not checked, so these expected values are never
    // compared.
    QTest::newRow("letters in the year") << "20X611" << 0 << 0 << kInputError;
    QTest::newRow("letters in the month") << "2026ab" << 2026 << 0 << kInputError;
    QTest::newRow("no month") << "2026" << 2026 << 0 << kInputError;
    QTest::newRow("empty") << "" << 0 << 0 << kInputError;
}

void tst_period_rules::monthOfText()
{
    QFETCH(QString, text);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, message);
    int y = 0;
    int m = 0;
    QCOMPARE(raised_message([&] { month_of_text(text, y, m); }), message);
    // Only rows that are accepted or refused for range get their y and m compared.
    if (message != kInputError) {
        QCOMPARE(y, year);
        QCOMPARE(m, month);
    }
}

// A session that speaks English sees the refusals in English, a text each.
void tst_period_rules::refusals_inAnEnglishSession_data()
{
    // Each row makes exactly one of the two calls in the test refuse. The month rows therefore use
    // the valid year "2030" so that month_of_text is reached, and the year rows use a valid month.
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<int>("startMonth");
    QTest::addColumn<QString>("message");
    QTest::newRow("year input") << "20x6"
                                << "202601" << 1 << "Fiscal Year input error!";
    QTest::newRow("back dated") << "2000"
                                << "202601" << 1 << "Fiscal Year cannot back dated too long!";
    QTest::newRow("no start month") << "2030"
                                    << "202601" << 0 << "Period Start Month is not set up!";
    QTest::newRow("month input") << "2030"
                                 << "2026ab" << 1 << "Input Error";
    QTest::newRow("month 13") << "2030"
                              << "202613" << 1 << "Input Month Error";
}

void tst_period_rules::refusals_inAnEnglishSession()
{
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(int, startMonth);
    QFETCH(QString, message);
    rvglobal1().setCompFiscalMon(startMonth);
    // While this object lives, refusals come back in English; it is built after the start month is
    // set and goes out of scope at the end of the row.
    const MessageLanguage english(QStringLiteral("E"));
    int y = 0;
    int m = 0;
    // The first refusal ends the lambda, so the month text is read only when the year was
    // accepted.
    QCOMPARE(raised_message([&] {
                 fiscal_year_to_create(year, 2026);
                 month_of_text(month, y, m);
             }),
             message);
}

void tst_period_rules::fiscalYear_createdWholeProposedAndRemoved()
{
    // The fixture gives a real database connection. The years used here (2071 onward) are first
    // checked to have no periods, so existing rows cannot skew the counts.
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    // An April start makes fiscal year 2071 run from 207104 to 207203.
    rvglobal1().setCompFiscalMon(4);
    QSqlDatabase db = fx.db.connection();
    // Returns the first column of the first row, trimmed. On a failed query it returns the
    // driver's error text in angle brackets, which cannot match an expected count and so shows up
    // in the failure message.
    const auto scalar = [&db](const QString &sql) {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0).toString().trimmed()
                                       : QStringLiteral("<%1>").arg(q.lastError().text());
    };
    QCOMPARE(scalar(QStringLiteral("select count(*) from rv_period where accountyear>=2071")),
             QStringLiteral("0"));
    // With no periods from 2071 onward, the proposal is the given year itself.
    QCOMPARE(first_fiscal_year_missing(2071), 2071);

    create_fiscal_year(2071);
    // The periods are listed in period order, showing all twelve rows with their month and period
    // number.
    QCOMPARE(
        scalar(QStringLiteral("select list(tranyear || ':' || accountperiod, ',') from (select tranyear, "
                              "accountperiod from rv_period where accountyear=2071 order by accountperiod)")),
        QStringLiteral("207104:1,207105:2,207106:3,207107:4,207108:5,207109:6,207110:7,207111:8,207112:9,"
                       "207201:10,207202:11,207203:12"));
    // a new year is open: every day and its month end
    QCOMPARE(scalar(QStringLiteral("select count(*) from rv_period where accountyear=2071 and "
                                   "tradingmonthstatus='%1' and accountmonthstatus='%1'")
                        .arg(QString(32, QLatin1Char('O')))),
             QStringLiteral("12"));
    // A second creation of the same year is refused, and the count stays at 12, so no duplicate
    // months are appended.
    QCOMPARE(raised_message([] { create_fiscal_year(2071); }), kYearExists);
    QCOMPARE(scalar(QStringLiteral("select count(*) from rv_period where accountyear=2071")),
             QStringLiteral("12"));

    // the proposal is the first year from the one given without periods, a gap included
    QCOMPARE(first_fiscal_year_missing(2071), 2072);
    // Creating 2073 leaves 2072 as a gap; the proposal from 2071 is still 2072, and from 2073 it
    // moves on to 2074.
    create_fiscal_year(2073);
    QCOMPARE(first_fiscal_year_missing(2071), 2072);
    QCOMPARE(first_fiscal_year_missing(2073), 2074);

    // one month of a year already there is enough to refuse its creation, before anything is appended
    TESTDB_EXEC(db, QStringLiteral("insert into rv_period (tranyear, accountyear, accountperiod) values "
                                   "('208104', 2081, 1)"));
    // Only one period row of 2081 exists, inserted directly, yet creation is refused and the count
    // stays at 1, so no other month is added.
    QCOMPARE(raised_message([] { create_fiscal_year(2081); }), kYearExists);
    QCOMPARE(scalar(QStringLiteral("select count(*) from rv_period where accountyear=2081")),
             QStringLiteral("1"));

    // Removing 2073 deletes all of its rows; a second removal is then refused because none remain.
    remove_fiscal_year(2073);
    QCOMPARE(scalar(QStringLiteral("select count(*) from rv_period where accountyear=2073")),
             QStringLiteral("0"));
    QCOMPARE(raised_message([] { remove_fiscal_year(2073); }), kNoYear);
    // Removing 2073 leaves the twelve rows of 2071 untouched.
    QCOMPARE(scalar(QStringLiteral("select count(*) from rv_period where accountyear=2071")),
             QStringLiteral("12"));

    // a month end of a month without its period row is refused with the database's reason
    QCOMPARE(raised_message([] { run_month_end(2500, 1); }),
             QStringLiteral("Error: Period 250001 does not exist"));
}

void tst_period_rules::periodMonthExists()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    TESTDB_EXEC(db, QStringLiteral("insert into rv_period (tranyear, accountyear, accountperiod) values "
                                   "('209104', 2091, 1)"));
    // period_month_exists works through the fixture's client connection rather than the
    // QSqlDatabase used for the insert.
    TdbOClientConnection *connection = fx.zdm->client_connection;
    QVERIFY(period_month_exists(connection, QStringLiteral("209104")));
    QVERIFY(!period_month_exists(connection, QStringLiteral("209105")));
    // The quoted text is matched as one whole tranyear value, so the inserted 209104 row is not
    // found through it.
    QVERIFY(!period_month_exists(connection, QStringLiteral("209104' or '1'='1")));
}

// Runs the tests under a non-GUI application object, since no screen is involved.
QTEST_GUILESS_MAIN(tst_period_rules)
#include "tst_period_rules.moc"
