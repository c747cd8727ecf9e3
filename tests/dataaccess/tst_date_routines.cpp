/*
 * Table-driven checks of the date and text helpers: month starts and ends, adding months with the
 * day clamped, fiscal month ranges and periods, keywords that expand to date, number or boolean
 * values, padded numbers, written-out dates and the conversion of system date formats to Qt's.
 * Every routine is given fixed dates, so no result depends on today's date. fiscal_period_to_month
 * is the one routine that also reads global state, the fiscal start month of the TRVglobal
 * installed through install_rvglobal1.
 */
#include <QtTest>

#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/rvglobal.h"

class tst_date_routines : public QObject
{
    Q_OBJECT
private slots:
    void monthEnds_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDate>("prevEnd");
        QTest::addColumn<QDate>("nextEnd");
        // In a leap year February ends on the 29th, and the previous and next month ends are the
        // last days of January and March, not the date moved by one month.
        QTest::newRow("leap feb") << QDate(2004, 2, 10) << QDate(2004, 2, 1) << QDate(2004, 2, 29)
                                  << QDate(2004, 1, 31) << QDate(2004, 3, 31);
        QTest::newRow("december") << QDate(2004, 12, 31) << QDate(2004, 12, 1) << QDate(2004, 12, 31)
                                  << QDate(2004, 11, 30) << QDate(2005, 1, 31);
        QTest::newRow("november") << QDate(2005, 11, 5) << QDate(2005, 11, 1) << QDate(2005, 11, 30)
                                  << QDate(2005, 10, 31) << QDate(2005, 12, 31);
        // From January the previous month end falls in the year before.
        QTest::newRow("january") << QDate(2005, 1, 1) << QDate(2005, 1, 1) << QDate(2005, 1, 31)
                                 << QDate(2004, 12, 31) << QDate(2005, 2, 28);
    }
    void monthEnds()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QDate, prevEnd);
        QFETCH(QDate, nextEnd);
        QCOMPARE(month_start(date), start);
        QCOMPARE(month_end(date), end);
        QCOMPARE(prev_month_end(date), prevEnd);
        QCOMPARE(next_month_end(date), nextEnd);
    }

    void addMonths_data()
    {
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("result");
        // The day is clamped to the target month's length: 31 January plus one month gives 28
        // February, and 31 March minus one in a leap year gives 29 February.
        QTest::newRow("31 jan +1") << 1 << QDate(2005, 1, 31) << QDate(2005, 2, 28);
        QTest::newRow("31 mar -1 leap") << -1 << QDate(2004, 3, 31) << QDate(2004, 2, 29);
        QTest::newRow("across year") << 2 << QDate(2004, 12, 15) << QDate(2005, 2, 15);
        // Minus 13 months goes back a year and a month, from January to December two years
        // earlier.
        QTest::newRow("back 13") << -13 << QDate(2005, 1, 10) << QDate(2003, 12, 10);
    }
    void addMonths()
    {
        QFETCH(int, months);
        QFETCH(QDate, date);
        QFETCH(QDate, result);
        QCOMPARE(add_months(months, date), result);
    }

    void fiscalMonthRange_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // A fiscal month runs from the 21st of the month before to the 20th of the month itself,
        // so January's starts on 21 December of the year before.
        QTest::newRow("january") << 2005 << 1 << QDate(2004, 12, 21) << QDate(2005, 1, 20);
        QTest::newRow("march leap") << 2004 << 3 << QDate(2004, 2, 21) << QDate(2004, 3, 20);
        QTest::newRow("december") << 2005 << 12 << QDate(2005, 11, 21) << QDate(2005, 12, 20);
        // Months outside 1 to 12 give one fixed date for both start and end instead of a range.
        QTest::newRow("month 13") << 2005 << 13 << QDate(1980, 1, 1) << QDate(1980, 1, 1);
        QTest::newRow("month 0") << 2005 << 0 << QDate(1980, 1, 1) << QDate(1980, 1, 1);
    }
    void fiscalMonthRange()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QDate e;
        // The start is the return value and the end comes back through e.
        QCOMPARE(fiscal_month_range(year, month, e), start);
        QCOMPARE(e, end);
    }

    void fiscalPeriodToMonth_data()
    {
        QTest::addColumn<int>("fiscalMon");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        // With a fiscal year starting in April, period 1 is April of the given year, period 9
        // reaches December and period 10 rolls into January of the next year.
        QTest::newRow("april p1") << 4 << 1 << 2005 << 4;
        QTest::newRow("april p9") << 4 << 9 << 2005 << 12;
        QTest::newRow("april p10") << 4 << 10 << 2006 << 1;
        // With a January start the periods are the calendar months.
        QTest::newRow("january p12") << 1 << 12 << 2005 << 12;
    }
    void fiscalPeriodToMonth()
    {
        QFETCH(int, fiscalMon);
        QFETCH(int, period);
        QFETCH(int, year);
        QFETCH(int, month);
        TRVglobal g;
        g.setCompFiscalMon(fiscalMon);
        // The global points at the local g, so it is cleared again before the compares, which
        // return early on failure and would leave it pointing at a destroyed object.
        install_rvglobal1(&g);
        int y = 0, m = 0;
        fiscal_period_to_month(2005, period, y, m);
        install_rvglobal1(nullptr);
        QCOMPARE(y, year);
        QCOMPARE(m, month);
    }

    void dateKeywords_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QDate>("base");
        QTest::addColumn<QVariant>("value");
        const QDate mar15(2004, 3, 15);
        // From 15 March in a leap year the previous month ends on 29 February.
        QTest::newRow("ENDPREVMONDATE") << "ENDPREVMONDATE" << mar15 << QVariant(QDate(2004, 2, 29));
        QTest::newRow("BEGPREVMONDATE") << "BEGPREVMONDATE" << mar15 << QVariant(QDate(2004, 2, 1));
        QTest::newRow("BEGCURMONDATE") << "BEGCURMONDATE" << mar15 << QVariant(QDate(2004, 3, 1));
        QTest::newRow("ENDCURMONDATE") << "ENDCURMONDATE" << mar15 << QVariant(QDate(2004, 3, 31));
        QTest::newRow("BEGNEXTMONDATE") << "BEGNEXTMONDATE" << mar15 << QVariant(QDate(2004, 4, 1));
        QTest::newRow("ENDNEXTMONDATE") << "ENDNEXTMONDATE" << mar15 << QVariant(QDate(2004, 4, 30));
        QTest::newRow("CURDATE") << "CURDATE" << mar15 << QVariant(mar15);
        // Like add_months, the keyword clamps the day: 31 January gives 28 February.
        QTest::newRow("NEXTMONDATE 31 jan")
            << "NEXTMONDATE" << QDate(2005, 1, 31) << QVariant(QDate(2005, 2, 28));
        QTest::newRow("PREVMONDATE") << "PREVMONDATE" << mar15 << QVariant(QDate(2004, 2, 15));
        // Two months back from 30 April clamps to 29 February in a leap year.
        QTest::newRow("PREV2MONDATE") << "PREV2MONDATE" << QDate(2004, 4, 30) << QVariant(QDate(2004, 2, 29));
        QTest::newRow("NEXTDATE") << "NEXTDATE" << QDate(2004, 2, 29) << QVariant(QDate(2004, 3, 1));
        QTest::newRow("PREVDATE") << "PREVDATE" << QDate(2005, 1, 1) << QVariant(QDate(2004, 12, 31));
        QTest::newRow("CURMON") << "CURMON" << mar15 << QVariant(3);
        // NEXTMON and PREVMON wrap round: December gives 1 and January gives 12.
        QTest::newRow("NEXTMON dec") << "NEXTMON" << QDate(2004, 12, 5) << QVariant(1);
        QTest::newRow("PREVMON jan") << "PREVMON" << QDate(2005, 1, 5) << QVariant(12);
        QTest::newRow("CURYEAR") << "CURYEAR" << mar15 << QVariant(2004);
        QTest::newRow("NEXTYEAR") << "NEXTYEAR" << mar15 << QVariant(2005);
        QTest::newRow("PREVYEAR") << "PREVYEAR" << mar15 << QVariant(2003);
        // SELECT and UNSELECT expand to booleans, not text.
        QTest::newRow("SELECT") << "SELECT" << mar15 << QVariant(true);
        QTest::newRow("UNSELECT") << "UNSELECT" << mar15 << QVariant(false);
        // Keywords match only in capitals; any other text, including an empty string, comes back
        // unchanged as a string.
        QTest::newRow("small letters stay text") << "curdate" << mar15 << QVariant(QStringLiteral("curdate"));
        QTest::newRow("other text") << "A001" << mar15 << QVariant(QStringLiteral("A001"));
        QTest::newRow("empty") << "" << mar15 << QVariant(QString());
    }
    void dateKeywords()
    {
        QFETCH(QString, keyword);
        QFETCH(QDate, base);
        QFETCH(QVariant, value);
        const QVariant v = expand_date_keyword(keyword, base);
        // The type is compared first, so a value that merely converts to the expected one still
        // fails.
        QCOMPARE(v.metaType(), value.metaType());
        QCOMPARE(v, value);
    }

    void paddedNumbers_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("spaced");
        QTest::addColumn<QString>("zeroed");
        // Padding is on the left with spaces and never cuts a wider value, so 2005 at width 2
        // stays "2005"; blanks_to_zeros then turns those spaces into zeros.
        QTest::newRow("month") << 5 << 2 << " 5"
                               << "05";
        QTest::newRow("exact") << 12 << 2 << "12"
                               << "12";
        QTest::newRow("wider value") << 2005 << 2 << "2005"
                                     << "2005";
        QTest::newRow("four") << 7 << 4 << "   7"
                              << "0007";
    }
    void paddedNumbers()
    {
        QFETCH(int, value);
        QFETCH(int, width);
        QFETCH(QString, spaced);
        QFETCH(QString, zeroed);
        QCOMPARE(int_to_str_width(value, width), spaced);
        QCOMPARE(blanks_to_zeros(int_to_str_width(value, width)), zeroed);
    }

    void dateTexts()
    {
        const QDate d(2003, 5, 7);
        // The Chinese text pads month and day to two digits.
        QCOMPARE(chinese_date_text(d), QStringLiteral("2003年05月07日"));
        // The day takes its ordinal suffix; June shows as "Jun", as month_name(6) also gives,
        // while May is written whole.
        QCOMPARE(english_date_text(d), QStringLiteral("7th May 2003"));
        // The traditional Chinese text comes back as bytes rather than a QString, with month and
        // day unpadded.
        QCOMPARE(trad_chinese_date_text(d), QByteArray("2003\xA6\x7E"
                                                       "5\xA4\xEB"
                                                       "7\xA4\xE9"));
        QCOMPARE(english_date_text(QDate(2004, 6, 21)), QStringLiteral("21st Jun 2004"));
    }

    void monthNames_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << 1 << "January";
        QTest::newRow("6") << 6 << "Jun";
        QTest::newRow("9") << 9 << "September";
        QTest::newRow("12") << 12 << "December";
        // Month numbers outside 1 to 12 give "ZZZ" instead of failing.
        QTest::newRow("0") << 0 << "ZZZ";
        QTest::newRow("13") << 13 << "ZZZ";
    }
    void monthNames()
    {
        QFETCH(int, month);
        QFETCH(QString, name);
        QCOMPARE(month_name(month), name);
    }

    void ordinalSuffix_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("suffix");
        // 11, 12 and 13 take "th" while 21 to 23 take the usual endings; 111 takes "st" and 0
        // takes "th".
        const QList<QPair<int, const char *>> cases{{1, "st"},  {2, "nd"},  {3, "rd"},   {4, "th"},
                                                    {11, "th"}, {12, "th"}, {13, "th"},  {21, "st"},
                                                    {22, "nd"}, {23, "rd"}, {111, "st"}, {0, "th"}};
        for (const auto &c : cases)
            QTest::newRow(QByteArray::number(c.first)) << c.first << QString::fromLatin1(c.second);
    }
    void ordinalSuffix()
    {
        QFETCH(int, number);
        QFETCH(QString, suffix);
        QCOMPARE(ordinal_suffix(number), suffix);
    }

    void rightChars()
    {
        // The last n characters are kept; a shorter string comes back whole, and 0 gives an empty
        // string.
        QCOMPARE(right_chars(QStringLiteral("ABCDEFGHIJ"), 7), QStringLiteral("DEFGHIJ"));
        QCOMPARE(right_chars(QStringLiteral("ABC"), 7), QStringLiteral("ABC"));
        QCOMPARE(right_chars(QStringLiteral("ABC"), 0), QString());
    }

    void qtDateFormat_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("text"); // 7 May 2003 14:05:09
        QTest::newRow("report default") << "yyyy/mm/dd"
                                        << "2003/05/07";
        QTest::newRow("sql literal") << "mm/dd/yyyy hh:nn:ss"
                                     << "05/07/2003 14:05:09";
        QTest::newRow("mm after hour is minutes") << "yyyy/mm/dd hh:mm:ss"
                                                  << "2003/05/07 14:05:09";
        // Single letters map to unpadded day and month and "yy" to a two-digit year.
        QTest::newRow("short") << "d/m/yy"
                               << "7/5/03";
        // Quoted text in the system format is carried over as literal characters.
        QTest::newRow("literal text") << "yyyy\"年\"mm\"月\""
                                      << "2003年05月";
    }
    void qtDateFormat()
    {
        QFETCH(QString, system);
        QFETCH(QString, text);
        const QDateTime t(QDate(2003, 5, 7), QTime(14, 5, 9));
        QCOMPARE(t.toString(qt_date_format(system)), text);
    }
};

QTEST_GUILESS_MAIN(tst_date_routines)
#include "tst_date_routines.moc"
