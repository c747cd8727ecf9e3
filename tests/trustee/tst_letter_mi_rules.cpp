// The missing-income letters' rules without a screen: the dates and texts a letter prints, the case range
// and its refusal, the statements with hostile input (each one run on a real database copy, so that a
// quote or a column name that is wrong shows), and the workbook rows of the ticked letters.

#include "support/raised_message.h"
#include "support/testdb.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/routine_dataset.h"
#include "trustee/letter_mi_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Tests the missing-income letters' rules, the SQL texts they build, and the batch screen's
// database calls. Most slots are table-driven: a _data slot lists inputs and expected results, and
// the matching slot calls one rule and compares. The statement builders are compared as exact
// strings, and statements_runOnTheDatabase then runs them on a TestDatabase copy, where a wrong
// quote or column fails. mi_sheet_rows is fed an in-memory dataset. The last slot calls the batch
// functions in order on a DataModuleFixture: load due cases, record ticked ones, list, redate,
// read a batch back, and delete.
class tst_letter_mi_rules : public QObject
{
    Q_OBJECT
private slots:
    void dateText_data();
    void dateText();
    void dueDateText_data();
    void dueDateText();
    void aboutLine_data();
    void aboutLine();
    void letterTexts();
    void caseRange_data();
    void caseRange();
    void letterStatement_ordersAndQuotes_data();
    void letterStatement_ordersAndQuotes();
    void otherStatements_quoteWhatTheClerkTyped();
    void recordedStatement_wholeRangeListsEveryCase();
    void statements_runOnTheDatabase();
    void sheet_headingsAndTheTickedRows();
    void batchScreen_loadsRecordsRedatesAndDeletes();
};

void tst_letter_mi_rules::dateText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // A null value and a null date both print as empty text.
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("a null date") << QVariant(QDate()) << "";
    QTest::newRow("a date") << QVariant(QDate(2024, 5, 7)) << "2024/05/07";
    // Only the date part is printed, so 23:59 on 31 December stays 2024/12/31.
    QTest::newRow("a time of day is dropped")
        << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59))) << "2024/12/31";
    // mi_date_text prints 1900-01-01 as it stands. Only the due-date rule treats it as empty.
    QTest::newRow("the empty date of the screens") << QVariant(QDate(1900, 1, 1)) << "1900/01/01";
}

void tst_letter_mi_rules::dateText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(mi_date_text(value), text);
}

void tst_letter_mi_rules::dueDateText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // A fixed today keeps the fifty-year edge the same on every run.
    const QDate today(2024, 6, 30);
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("the empty date of the screens") << QVariant(QDate(1900, 1, 1)) << "";
    // 18250 days back, that is fifty years of 365 days, is the oldest due date printed. 18251 days
    // back gives empty text.
    QTest::newRow("fifty years back, the oldest printed")
        << QVariant(today.addDays(-18250)) << today.addDays(-18250).toString("yyyy/MM/dd");
    QTest::newRow("a day older") << QVariant(today.addDays(-18251)) << "";
    QTest::newRow("last year") << QVariant(QDate(2023, 6, 30)) << "2023/06/30";
    // A date after today is printed as it is.
    QTest::newRow("ahead") << QVariant(QDate(2030, 1, 2)) << "2030/01/02";
}

void tst_letter_mi_rules::dueDateText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(mi_due_date_text(value, QDate(2024, 6, 30)), text);
}

void tst_letter_mi_rules::aboutLine_data()
{
    QTest::addColumn<QString>("hcbNo");
    QTest::addColumn<QString>("about");
    // The letters before the number are dropped and the number is read as an integer, so
    // HCB1201/2024 gives 1201 and 2024.
    QTest::newRow("court letters, number and year") << "HCB1201/2024"
                                                    << "關於︰破產案 2024 年 第 1201 宗 ";
    QTest::newRow("leading zeros") << "HCB0102/2021"
                                   << "關於︰破產案 2021 年 第 102 宗 ";
    QTest::newRow("no letters") << "77/2020"
                                << "關於︰破產案 2020 年 第 77 宗 ";
    // both parts or neither
    QTest::newRow("no year") << "HCB1201/"
                             << "關於︰破產案  年 第  宗 ";
    QTest::newRow("no slash") << "HCB1201"
                              << "關於︰破產案  年 第  宗 ";
    QTest::newRow("empty") << ""
                           << "關於︰破產案  年 第  宗 ";
}

void tst_letter_mi_rules::aboutLine()
{
    QFETCH(QString, hcbNo);
    QFETCH(QString, about);
    // parse_court_number splits the HCB number, and mi_about_line only places the two parts into
    // the line.
    QCOMPARE(mi_about_line(parse_court_number(hcbNo)), about);
}

void tst_letter_mi_rules::letterTexts()
{
    // Month and day are printed without leading zeros.
    QCOMPARE(mi_letter_date_line(QDate(2024, 5, 7)), QStringLiteral("日期︰2024年5月7日"));
    QCOMPARE(mi_letter_date_line(QDate(2024, 12, 25)), QStringLiteral("日期︰2024年12月25日"));
    QCOMPARE(mi_paragraph2(QStringLiteral("2345 6789")),
             QStringLiteral("通知閣下於此信件發出日期的14天內提交有關薪金證明(傳真號碼：2345 6789)。"));
    QCOMPARE(mi_paragraph5(QStringLiteral("2345 0000"), QStringLiteral("陳先生")),
             QStringLiteral("如欲查詢詳情或有任何疑問，請即致電 2345 0000與陳先生聯絡。"));
    // The year is trimmed and given its suffix. A blank year gives empty text, not the suffix
    // alone.
    QCOMPARE(mi_year_text(QStringLiteral(" 2021 ")), QStringLiteral("2021年"));
    QCOMPARE(mi_year_text(QStringLiteral("  ")), QString());
    QCOMPARE(mi_court_or_all(QStringLiteral(" HCB1/2024 ")), QStringLiteral("HCB1/2024"));
    // A blank court number means every court and is passed as ALL.
    QCOMPARE(mi_court_or_all(QStringLiteral("  ")), QStringLiteral("ALL"));
}

void tst_letter_mi_rules::caseRange_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("fromNo");
    QTest::addColumn<QString>("toNo");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral("Case No. Error !");
    // With both ends empty, the range runs from 0 to the largest int.
    QTest::newRow("every case") << ""
                                << ""
                                << "0"
                                << "2147483647"
                                << "";
    // An empty upper end takes the lower end's number, so exactly one case is chosen.
    QTest::newRow("one case") << "5/2021"
                              << ""
                              << "5"
                              << "5"
                              << "";
    // Only the number before the slash is kept, so 5/2021 to 7/2020 becomes 5 to 7.
    QTest::newRow("a range, by number whatever the year") << "5/2021"
                                                          << "7/2020"
                                                          << "5"
                                                          << "7"
                                                          << "";
    // Blanks are trimmed and leading zeros dropped, so " 012/2020" gives 12.
    QTest::newRow("blanks and leading zeros") << " 05/2021 "
                                              << " 012/2020"
                                              << "5"
                                              << "12"
                                              << "";
    // An empty lower end starts from 0.
    QTest::newRow("up to a case") << ""
                                  << "9/2021"
                                  << "0"
                                  << "9"
                                  << "";
    // Each refused input raises "Case No. Error !", and the outputs are then not checked.
    QTest::newRow("no slash") << "12"
                              << ""
                              << ""
                              << "" << refused;
    QTest::newRow("letters") << "AB/2024"
                             << ""
                             << ""
                             << "" << refused;
    QTest::newRow("a blank inside") << "1 2/2024"
                                    << ""
                                    << ""
                                    << "" << refused;
    // The upper end's number part cannot be read as a number, so it is refused like any other bad
    // input.
    QTest::newRow("a statement in the upper end") << "5/2021"
                                                  << "7) or (1=1/2021"
                                                  << ""
                                                  << "" << refused;
}

void tst_letter_mi_rules::caseRange()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, fromNo);
    QFETCH(QString, toNo);
    QFETCH(QString, message);
    QString f;
    QString t;
    // raised_message returns the text raised by the call, and an empty string when it returns
    // normally.
    QCOMPARE(raised_message([&] { mi_report_case_range(from, to, f, t); }), message);
    if (message.isEmpty()) {
        QCOMPARE(f, fromNo);
        QCOMPARE(t, toNo);
    }
}

void tst_letter_mi_rules::letterStatement_ordersAndQuotes_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("tail");
    // Orders 0 and 1 add an ORDER BY with different leading columns. Order 2 adds nothing.
    QTest::newRow("BO date first") << 0 << " order by obodate,ocase_no,oduedate ";
    QTest::newRow("due date first") << 1 << " order by oduedate,obodate,ocase_no ";
    QTest::newRow("unordered") << 2 << "";
}

void tst_letter_mi_rules::letterStatement_ordersAndQuotes()
{
    QFETCH(int, order);
    QFETCH(QString, tail);
    // The court number's quote is doubled. The BO dates are written yyyy/MM/dd with the null one
    // as empty text, and the due date is written MM/dd/yyyy.
    const QString sql = mi_letter_sql(QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("H'1"),
                                      QDate(2021, 1, 15), QDate(), QDate(2024, 6, 30), order);
    // the BO dates as year first, an empty one as empty text; the due date as the database's date
    QCOMPARE(sql, mi_letter_columns()
                      + QStringLiteral(" from SP_LETTER_MI(5,7,'H''1','2021/01/15','','06/30/2024')") + tail);
}

void tst_letter_mi_rules::otherStatements_quoteWhatTheClerkTyped()
{
    // The batch key and the letter type each have their quote doubled, and batch letters are
    // ordered by case number first.
    QCOMPARE(mi_batch_letter_sql(QStringLiteral("B'1"), QStringLiteral("M'I"), QDate(2024, 6, 30)),
             mi_letter_columns()
                 + QStringLiteral(
                     "from SP_LETTER_MI_1('B''1','M''I','06/30/2024') order by ocase_no,obodate,oduedate "));
    // the batch screen leaves out the cases already reminded: the seventh argument
    QCOMPARE(mi_due_sql(QStringLiteral("0"), QStringLiteral("2147483647"), QString(), QDate(2021, 1, 15),
                        QDate(2021, 2, 1), QDate(2024, 6, 30)),
             QStringLiteral(" select obodate,ocaseno,ohcbno,oename  from SP_LETTER_MI(0,2147483647,'ALL',"
                            "'01/15/2021','02/01/2021','06/30/2024',1)"));
    // The new issue date is written MM/dd/yyyy, so 29 February 2024 becomes '02/29/2024'. The
    // key's quote is doubled.
    QCOMPARE(mi_change_date_sql(QStringLiteral("K'1"), QDate(2024, 2, 29)),
             QStringLiteral(" update letterrec l set l.issuedate='02/29/2024' where l.keyno='K''1'"));
    // The key with a quote and SQL text stays one literal value, with its quote doubled.
    QCOMPARE(mi_delete_sql(QStringLiteral("K' or 1=1 --")),
             QStringLiteral(" delete from letterrec where keyno='K'' or 1=1 --'"));
    // Issue dates run from the first day up to, but not including, the day after the last one, so
    // any time on 31 January counts. The court number is trimmed and its quote doubled.
    const QString recorded = mi_recorded_sql(QStringLiteral("5"), QStringLiteral("5"),
                                             QStringLiteral(" H'1 "), QDate(2024, 1, 1), QDate(2024, 1, 31));
    // a letter issued late on the last day still counts for it
    QVERIFY2(recorded.contains(QStringLiteral(" and l.issuedate>='01/01/2024' and l.issuedate<'02/01/2024'")),
             qPrintable(recorded));
    QVERIFY2(recorded.endsWith(QStringLiteral(" and l.courtno='H''1'")), qPrintable(recorded));
    QVERIFY2(recorded.contains(QStringLiteral(">=5 and ")), qPrintable(recorded));
}

void tst_letter_mi_rules::recordedStatement_wholeRangeListsEveryCase()
{
    // 0 to 2147483647 is the whole range, so no SP_LETTER_MI_CASE_NUMBER condition is added. An
    // empty court adds no court condition either.
    const QString whole = mi_recorded_sql(QStringLiteral("0"), QStringLiteral("2147483647"), QString(),
                                          QDate(2024, 1, 1), QDate(2024, 12, 31));
    // no condition on the case number: a case whose number cannot be read is listed too
    QVERIFY2(!whole.contains(QStringLiteral("SP_LETTER_MI_CASE_NUMBER")), qPrintable(whole));
    QVERIFY(!whole.contains(QStringLiteral(" and l.courtno=")));
    // Only rows with ISTEMPDATAFLAG 'N' are listed. Batch rows carry their batch key in that
    // column, as the last test shows.
    QVERIFY(whole.contains(QStringLiteral("l.istempdataflag='N'")));
    // from 0 but not to the end is a range
    QVERIFY(mi_recorded_sql(QStringLiteral("0"), QStringLiteral("9"), QString(), QDate(2024, 1, 1),
                            QDate(2024, 12, 31))
                .contains(QStringLiteral("SP_LETTER_MI_CASE_NUMBER")));
}

void tst_letter_mi_rules::statements_runOnTheDatabase()
{
    TestDatabase copy;
    QVERIFY(copy.isValid());
    QSqlDatabase db = copy.connection();
    QVERIFY(db.isOpen());
    // The seeded row has quotes in both key and court number and an issue time of 18:30 on 31
    // January.
    TESTDB_EXEC(
        db, QStringLiteral("insert into LETTERREC (KEYNO, COURTNO, ISTEMPDATAFLAG, LETTERTYPE, ISSUEDATE) "
                           "values ('K''1', 'H''1', 'N', 'MI', '2024-01-31 18:30:00')"));
    const QString hostile = QStringLiteral("H'1");
    const QStringList statements = {
        mi_letter_sql(QStringLiteral("0"), QStringLiteral("2147483647"), hostile, QDate(2021, 1, 15), QDate(),
                      QDate(2024, 6, 30), 0),
        mi_batch_letter_sql(QStringLiteral("B'1"), QStringLiteral("MI"), QDate(2024, 6, 30)),
        mi_due_sql(QStringLiteral("1"), QStringLiteral("9"), hostile, QDate(2021, 1, 15), QDate(2021, 2, 1),
                   QDate(2024, 6, 30)),
        mi_recorded_sql(QStringLiteral("1"), QStringLiteral("9"), hostile, QDate(2024, 1, 1),
                        QDate(2024, 1, 31)),
    };
    // Each statement only has to run. On failure, the message shows the statement and the
    // database's error.
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
    }
    // the letter's date changed and the letter deleted by a key with a quote in it
    const auto count = [&db](const QString &sql) {
        QSqlQuery q(db);
        // A failed query gives -1, so it can never pass for a count.
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    };
    TESTDB_EXEC(db, mi_change_date_sql(QStringLiteral("K'1"), QDate(2024, 2, 29)));
    QCOMPARE(count(QStringLiteral("select count(*) from letterrec where keyno='K''1' and "
                                  "cast(issuedate as date)='2024-02-29'")),
             1);
    // Deleting by the key with SQL text appended removes nothing, and the seeded row is still
    // counted once.
    TESTDB_EXEC(db, mi_delete_sql(QStringLiteral("K' or 1=1 --")));
    QCOMPARE(count(QStringLiteral("select count(*) from letterrec where keyno='K''1'")), 1);
    TESTDB_EXEC(db, mi_delete_sql(QStringLiteral("K'1")));
    QCOMPARE(count(QStringLiteral("select count(*) from letterrec where keyno='K''1'")), 0);
}

void tst_letter_mi_rules::sheet_headingsAndTheTickedRows()
{
    // The headings are compared exactly, including the blank at the end of the BO date heading.
    QCOMPARE(mi_sheet_headings(), (QStringList{QStringLiteral("Case No."), QStringLiteral("Case Year"),
                                               QStringLiteral("HCB No."), QStringLiteral("English Name"),
                                               QStringLiteral("BO Date "), QStringLiteral("Issue Date")}));
    // One column for each heading.
    QCOMPARE(mi_sheet_columns().size(), mi_sheet_headings().size());

    // An in-memory dataset holding the fields mi_sheet_rows reads: the tick flag, case and court
    // numbers, the name, and the two dates.
    TdbOClientDataset letters;
    letters.AddFieldDef(QStringLiteral("oeditflag"), TFieldType::ftString, 1);
    letters.AddFieldDef(QStringLiteral("oCaseNO"), TFieldType::ftString, 15);
    letters.AddFieldDef(QStringLiteral("oCOURTNO"), TFieldType::ftString, 15);
    letters.AddFieldDef(QStringLiteral("oENGNAME"), TFieldType::ftString, 60);
    letters.AddFieldDef(QStringLiteral("oBoDATE"), TFieldType::ftDate);
    letters.AddFieldDef(QStringLiteral("oissuedate"), TFieldType::ftDateTime);
    letters.CreateDataSet();
    const auto add = [&letters](const char *ticked, const QString &caseNo, const QString &court,
                                const QString &name, const QVariant &bo, const QVariant &issued) {
        letters.Append();
        letters.FieldByName(QStringLiteral("oeditflag"))->setAsString(QLatin1String(ticked));
        letters.FieldByName(QStringLiteral("oCaseNO"))->setAsString(caseNo);
        letters.FieldByName(QStringLiteral("oCOURTNO"))->setAsString(court);
        letters.FieldByName(QStringLiteral("oENGNAME"))->setAsString(name);
        letters.FieldByName(QStringLiteral("oBoDATE"))->setValue(bo);
        letters.FieldByName(QStringLiteral("oissuedate"))->setValue(issued);
        letters.Post();
    };
    // Three rows: one ticked with padding, one unticked, and one ticked with an unreadable case
    // number and nothing else.
    add("Y", QStringLiteral(" 05/2021"), QStringLiteral("0102/2021 "), QStringLiteral(" CHAN TAI MAN "),
        QDate(2021, 1, 15), QDateTime(QDate(2024, 1, 31), QTime(18, 30)));
    add("N", QStringLiteral("6/2021"), QStringLiteral("HCB1/2021"), QStringLiteral("NOT TICKED"),
        QDate(2021, 2, 1), QDateTime(QDate(2024, 2, 1), QTime()));
    add("Y", QStringLiteral("AB"), QString(), QString(), QVariant(), QVariant());
    const QList<QVariantList> rows = mi_sheet_rows(letters);
    // Only the 'Y' rows become sheet rows, so the unticked row is left out.
    QCOMPARE(rows.size(), 2);
    // the case number as two whole numbers; the HCB number kept as text with its leading zero
    QCOMPARE(rows.at(0).at(0), QVariant(5));
    // " 05/2021" becomes the numbers 5 and 2021.
    QCOMPARE(rows.at(0).at(1), QVariant(2021));
    QCOMPARE(rows.at(0).at(2), QVariant(QStringLiteral("0102/2021")));
    QCOMPARE(rows.at(0).at(3), QVariant(QStringLiteral("CHAN TAI MAN")));
    QCOMPARE(rows.at(0).at(4).toDate(), QDate(2021, 1, 15));
    // Only the date of the issue time is compared.
    QCOMPARE(rows.at(0).at(5).toDate(), QDate(2024, 1, 31));
    // a case number that cannot be read and dates never set give empty cells
    QVERIFY(rows.at(1).at(0).isNull() && rows.at(1).at(1).isNull());
    QVERIFY(rows.at(1).at(4).isNull() && rows.at(1).at(5).isNull());
    // The empty court number gives an empty string, not a null cell.
    QCOMPARE(rows.at(1).at(2), QVariant(QString()));
}

// The batch screen's reads and writes against the server: the cases due of a range, only the ticked ones
// recorded, the recorded letters listed, a letter redated unless another workstation deleted it, the
// letters of a print batch read back, and the ticked letters deleted by their keys only.
void tst_letter_mi_rules::batchScreen_loadsRecordsRedatesAndDeletes()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    // only these cases are due: the demo cases are closed for the test
    TESTDB_EXEC(db, QStringLiteral("update JOBCASE set STATUS = 'X' where KEYNO starting with 'JC'"));
    // Two open cases with BO dates long past, so both are due by today.
    TESTDB_EXEC(
        db, QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) "
                           "values ('TB1', 'HCB0301/2019', '301/2019', 'CHAN TAI MAN', 'O', '2019-03-01')"));
    TESTDB_EXEC(
        db, QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) "
                           "values ('TB2', 'HCB0302/2020', '302/2020', 'LEE SIU LING', 'O', '2020-06-10')"));
    // Today is read once, so every call below uses the same day.
    const QDate today = QDate::currentDate();
    // Reads one field from every row, trimmed and sorted, so the checks do not depend on row
    // order. An inactive dataset gives an empty list.
    const auto column = [](TdbOClientDataset &rows, const char *field) {
        QStringList out;
        for (rows.First(); rows.Active() && !rows.Eof(); rows.Next())
            out << rows.FieldByName(QLatin1String(field))->asString().trimmed();
        out.sort();
        return out;
    };
    // Returns the first column of the first row, or the database error in angle brackets, so a
    // failing query shows up in the comparison.
    const auto scalar = [&db](const QString &sql) {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0).toString().trimmed()
                                       : QStringLiteral("<%1>").arg(q.lastError().text());
    };

    {
        RoutineDataset due;
        // Empty case numbers and court mean every case, and the two new cases are the only open
        // ones.
        load_mi_due_cases(due, QString(), QString(), QString(), QDate(2000, 1, 1), today, today);
        QCOMPARE(column(due, "ohcbno"), (QStringList{"HCB0301/2019", "HCB0302/2020"}));
        // The range 302/2020 to 302/2020 keeps TB2 alone.
        load_mi_due_cases(due, QStringLiteral("302/2020"), QStringLiteral("302/2020"), QString(),
                          QDate(2000, 1, 1), today, today);
        QCOMPARE(column(due, "ohcbno"), QStringList{"HCB0302/2020"});
        // This function refuses "B3/2021" with its own message, which differs from the letter
        // rules' "Case No. Error !".
        QCOMPARE(raised_message([&] {
                     load_mi_due_cases(due, QStringLiteral("B3/2021"), QString(), QString(),
                                       QDate(2000, 1, 1), today, today);
                 }),
                 QStringLiteral("Case No. is Error!"));
    }

    // A hand-built due list whose tick flag is a boolean. Only ticked rows are recorded.
    TdbOClientDataset due;
    due.AddFieldDef(QStringLiteral("oCOURTNO"), TFieldType::ftString, 15);
    due.AddFieldDef(QStringLiteral("oeditflag"), TFieldType::ftBoolean);
    due.AddFieldDef(QStringLiteral("olettertype"), TFieldType::ftString, 15);
    due.CreateDataSet();
    const auto tick = [&due](const QString &courtNo, bool ticked) {
        due.Append();
        due.FieldByName(QStringLiteral("oCOURTNO"))->setValue(courtNo);
        due.FieldByName(QStringLiteral("oeditflag"))->setValue(ticked);
        due.FieldByName(QStringLiteral("olettertype"))->setValue(QStringLiteral("MI"));
        due.Post();
    };
    tick(QStringLiteral("HCB0301/2019"), true);
    tick(QStringLiteral("HCB0302/2020"), false);
    // Returns how many letters were recorded: one of the two rows is ticked, and it is written
    // with ISTEMPDATAFLAG 'N' and issue date 1 March 2024.
    QCOMPARE(record_mi_letters(due, QStringLiteral("N"), QDate(2024, 3, 1)), 1);
    QCOMPARE(scalar(QStringLiteral("select list(courtno || '=' || istempdataflag || '=' || "
                                   "cast(cast(issuedate as date) as varchar(10))) from letterrec")),
             QStringLiteral("HCB0301/2019=N=2024-03-01"));

    RoutineDataset letters;
    // Lists only the letters issued on 1 March 2024.
    load_mi_recorded_letters(letters, QString(), QString(), QString(), QDate(2024, 3, 1), QDate(2024, 3, 1));
    QCOMPARE(column(letters, "courtno"), QStringList{"HCB0301/2019"});
    // The list holds one letter, so its key is the first value.
    const QString key = column(letters, "keyno").value(0);
    QVERIFY(!key.isEmpty());
    // Returns true when the row exists and its date is changed.
    QVERIFY(redate_mi_letter(key, QDate(2024, 4, 2)));
    QCOMPARE(
        scalar(QStringLiteral("select cast(issuedate as date) from letterrec where keyno='%1'").arg(key)),
        QStringLiteral("2024-04-02"));
    // The row is deleted behind the screen, so redating it afterwards returns false.
    TESTDB_EXEC(db, QStringLiteral("delete from letterrec where keyno='%1'").arg(key));
    QVERIFY(!redate_mi_letter(key, QDate(2024, 4, 3)));

    // a print batch: its cases recorded under its key and read back as letters
    QCOMPARE(record_mi_letters(due, QStringLiteral("BATCH1"), today), 1);
    RoutineDataset batch;
    // The batch request reads back BATCH1's letters by key, letter type and due date.
    TMiLetterRequest request;
    request.Batch = true;
    request.BatchKey = QStringLiteral("BATCH1");
    request.LetterType = QStringLiteral("MI");
    request.DueDate = today;
    load_mi_letters(batch, request);
    QCOMPARE(column(batch, "ocaseno"), QStringList{"301/2019"});

    // Ticks the last row as well, so the next recording writes two letters.
    due.Last();
    due.Edit();
    due.FieldByName(QStringLiteral("oeditflag"))->setValue(true);
    due.Post();
    QCOMPARE(record_mi_letters(due, QStringLiteral("N"), QDate(2024, 5, 1)), 2);
    load_mi_recorded_letters(letters, QString(), QString(), QString(), QDate(2024, 5, 1), QDate(2024, 5, 1));
    QStringList keys = column(letters, "keyno");
    QCOMPARE(keys.size(), 2);
    // A key with a quote and SQL text appended matches nothing, so both letters remain.
    delete_mi_letters({keys.first() + QStringLiteral("' or 1=1 --")});
    QCOMPARE(scalar(QStringLiteral("select count(*) from letterrec where istempdataflag='N'")),
             QStringLiteral("2"));
    // Deleting by the real keys removes both, while the BATCH1 row stays.
    delete_mi_letters(keys);
    QCOMPARE(scalar(QStringLiteral("select count(*) from letterrec where istempdataflag='N'")),
             QStringLiteral("0"));
    // the batch's rows are not the list's
    QCOMPARE(scalar(QStringLiteral("select count(*) from letterrec")), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(tst_letter_mi_rules)
#include "tst_letter_mi_rules.moc"
