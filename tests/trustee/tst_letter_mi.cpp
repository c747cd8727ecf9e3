// The missing-income letter through its screen against the server: one page per case with the Chinese
// texts as they are printed, the half-years each letter asks for, the due date and the HCB number's parts,
// and a typed case number that cannot be read.

#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "framework/report_output.h"
#include "trustee/letter_mi.h"
#include "support/pdf_text.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {} // namespace

// Drives the missing-income letter form end to end against a server session. Each run builds a
// fresh form, sets the case range, order and dates, calls RunReport, and reads the cases back from
// the form's memory table. A preview handler installed in initTestCase counts the pages and writes
// them to a PDF in a temporary folder, and the text test reads that PDF with pdftotext. Four
// JOBCASE rows, one of them closed, are seeded once for all tests. The last test adds a case dated
// near the calendar's end and calls the stored procedures directly.
class tst_letter_mi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void letters_onePagePerCaseWithTheTextsExactly();
    void periods_data();
    void periods();
    void dueDate_data();
    void dueDate();
    void aboutLine_data();
    void aboutLine();
    void orders_data();
    void orders();
    void malformedTypedCaseNo_isRefusedBeforeTheQuery();
    void boDateAtTheEndOfTheCalendar_givesNoLetterAndStopsNothing();

private:
    // Runs the letter for a case range with the due date; the cases in the memory table's order.
    QStringList run(const QString &from, const QString &to, const QDate &due, int order = 0);
    // Reads one field from a row counted from zero. It moves the table's current record to row +
    // 1, because record numbers are one-based.
    QString value(int row, const char *field) const;

    ScreenSession m_s;
    QTemporaryDir m_dir;
    // Replaced on each run, so no screen state carries from one run to the next.
    std::unique_ptr<Tfrm_letter_mi> m_report;
    // Stays empty until the preview handler writes a PDF, so it shows whether anything was
    // printed.
    QString m_pdf;
    int m_pages = 0;
};

void tst_letter_mi::initTestCase()
{
    QVERIFY(m_s.start());
    // The handler records the page count and writes the pages to letter.pdf in the temporary
    // folder. Each run overwrites the same file.
    set_report_preview_handler([this](TReportPages &pages, const TReportPreviewOptions &) {
        m_pages = pages.pageCount();
        m_pdf = m_dir.filePath(QStringLiteral("letter.pdf"));
        write_report_pdf(pages, m_pdf, QStringLiteral("letter"));
    });
    // TL1 has a prefixed HCB number with a leading zero and three address lines. TL2's court
    // number has no slash. TL3's has no letters but does have a leading zero. TL9 is closed with
    // STATUS 'X'.
    const char *rows[] = {
        "insert into JOBCASE (KEYNO, COURTNO, CASENO, LONGCASENO, CLIENTNAME, STATUS, BOOKDATE, ADDRESS1, "
        "ADDRESS2, ADDRESS3) values ('TL1', 'HCB0102/2021', '5/2021', 'TR/BK/5/2021', 'CHAN TAI MAN', 'O', "
        "'2021-01-15', 'Flat A, 3/F', '8 Harbour Road', 'Wan Chai')",
        "insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE, ADDRESS1) values ('TL2', "
        "'HCB77', '6/2021', 'lee SIU-LING', 'O', '2021-03-01', '1 Garden Road')",
        "insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) values ('TL3', "
        "'0207/2025', '7/2020', 'HO WING KEI', 'O', '2020-02-10')",
        "insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) values ('TL9', "
        "'HCB0999/2021', '9/2021', 'CLOSED CASE', 'X', '2021-01-01')",
    };
    for (const char *sql : rows)
        m_s.exec(QString::fromUtf8(sql));
}

void tst_letter_mi::cleanupTestCase()
{
    // The handler captures this, so it is cleared before the test object goes away.
    set_report_preview_handler(nullptr);
    m_report.reset();
    m_s.stop<Tfrm_letter_mi>();
}

QStringList tst_letter_mi::run(const QString &from, const QString &to, const QDate &due, int order)
{
    // LoadDefaultParams runs before the fields are set, so the values set below are the ones the
    // run uses.
    m_report.reset(make_form<Tfrm_letter_mi>());
    m_report->LoadDefaultParams();
    m_report->OrderCombo->setCurrentIndex(order);
    m_report->EditFromCaseNo->setText(from);
    m_report->EditToCaseNo->setText(to);
    m_report->DueDate->setDate(due);
    m_report->LetterDate->setDate(QDate(2024, 5, 7));
    // Cleared before each run, so a run that prints nothing leaves m_pdf empty and m_pages at
    // zero.
    m_pdf.clear();
    m_pages = 0;
    m_s.boxes->clear();
    m_report->RunReport();
    QStringList cases;
    // The memory table's row order is the letters' order, which the order combo decides.
    for (int row = 0; row < m_report->MemTable()->RecordCount(); ++row)
        cases << value(row, "ocaseno");
    return cases;
}

QString tst_letter_mi::value(int row, const char *field) const
{
    TdbOClientDataset *t = m_report->MemTable();
    t->setRecNo(row + 1);
    return t->FieldByName(QLatin1String(field))->asString();
}

void tst_letter_mi::letters_onePagePerCaseWithTheTextsExactly()
{
    // 5/2021 and 6/2021 fall in the range. TL3 is 7/2020, and the range compares only the number
    // before the slash, so 7 lies outside 5 to 6.
    QCOMPARE(run(QStringLiteral("5/2021"), QStringLiteral("6/2021"), QDate(2022, 12, 31)),
             (QStringList{QStringLiteral("5/2021"), QStringLiteral("6/2021")}));
    QVERIFY(!m_pdf.isEmpty());
    QCOMPARE(m_pages, 2);
    // The page texts need pdftotext. Without it, the count checks above still run and the rest is
    // skipped.
    if (!pdftotext_installed())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // pdftotext separates pages with form feeds.
    const QStringList pages = pdf_text(m_pdf, TPdfText::Raw).split(QLatin1Char('\f'));
    QVERIFY2(pages.size() >= 2, qPrintable(pages.join(QStringLiteral("\n----\n"))));
    const QString first = pages.at(0), second = pages.at(1);
    // A BO date of 15 January 2021 and a due date of 31 December 2022 give three half-years: 15
    // Jan to 14 Jul 2021, 15 Jul 2021 to 14 Jan 2022, and 15 Jan to 14 Jul 2022. The fourth would
    // end on 14 Jan 2023, after the due date. The name is printed in title case.
    const QStringList expectedFirst = {
        QStringLiteral("破產受託人"),
        QStringLiteral("致破產人︰"),
        QStringLiteral("破產人: Chan Tai Man"),
        QStringLiteral("Flat A, 3/F"),
        QStringLiteral("Wan Chai"),
        QStringLiteral("檔案編號：TR/BK/5/2021"),
        QStringLiteral("日期︰2024年5月7日"),
        QStringLiteral("關於︰破產案 2021 年 第 102 宗"),
        QStringLiteral("根據受託人的記錄，閣下尚有未提交的薪金證明(糧單或銀行出糧紀錄)，現特此"),
        QStringLiteral("通知閣下於此信件發出日期的14天內提交有關薪金證明(傳真號碼：2866 3301)。"),
        QStringLiteral("閣下需要提交以下期間之薪金證明："),
        QStringLiteral("第1年"),
        QStringLiteral("2021年1月15日至2021年7月14日"),
        QStringLiteral("2021年7月15日至2022年1月14日"),
        QStringLiteral("第2年"),
        QStringLiteral("2022年1月15日至2022年7月14日"),
        QStringLiteral("若閣下於較早前已提交，亦請再次提交，以避免誤會。"),
        QStringLiteral("如欲查詢詳情或有任何疑問，請即致電 2866 3300與Miss Cheung聯絡。"),
        QStringLiteral("個別及共同受託人"),
        QStringLiteral("此信件由電腦編印，故並無簽署"),
    };
    for (const QString &text : expectedFirst)
        QVERIFY2(first.contains(text), qPrintable(text + QStringLiteral(" not in:\n") + first));
    // the half-year not ended by the due date is not asked for, nor a third year
    QVERIFY(!first.contains(QStringLiteral("2022年7月15日至")));
    QVERIFY(!first.contains(QStringLiteral("第3年")));
    // each case on its own page
    QVERIFY(!first.contains(QStringLiteral("Lee Siu-ling")));
    // TL2's BO date of 1 March 2021 gives a first half-year that ends on 31 August, the day before
    // the same date six months on.
    QVERIFY2(second.contains(QStringLiteral("破產人: Lee Siu-ling")), qPrintable(second));
    QVERIFY(!second.contains(QStringLiteral("Chan Tai Man")));
    QVERIFY(second.contains(QStringLiteral("2021年3月1日至2021年8月31日")));
    // page footer and summary are not printed
    QVERIFY(!first.contains(QStringLiteral("Report ID"))
            && !second.contains(QStringLiteral("End of Report")));
}

void tst_letter_mi::periods_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<int>("tenor");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("nextLine");
    QTest::addColumn<QString>("lastYear");
    // the half-years since the order of 15 January 2021 that have ended by the due date
    QTest::newRow("none ended yet") << QDate(2021, 7, 13) << 0 << ""
                                    << ""
                                    << "";
    // A half-year counts once the due date reaches its last day. Due 14 July 2021 gives one
    // half-year, while 13 July gives none.
    QTest::newRow("the first ends on the due date")
        << QDate(2021, 7, 14) << 1 << "2021年1月15日至2021年7月14日"
        << ""
        << "第1年";
    // Year n holds half-years 2n-1 and 2n, so the third half-year falls under year 2.
    QTest::newRow("three") << QDate(2022, 12, 31) << 3 << "2022年1月15日至2022年7月14日"
                           << ""
                           << "第2年";
    // Due 1 January 2030 would give seventeen ended half-years. Ten, that is five years, is the
    // most kept, and the last of those runs to 14 January 2026.
    QTest::newRow("five years at most") << QDate(2030, 1, 1) << 10 << "2025年7月15日至2026年1月14日"
                                        << ""
                                        << "第5年";
}

void tst_letter_mi::periods()
{
    QFETCH(QDate, due);
    QFETCH(int, tenor);
    QFETCH(QString, lastLine);
    QFETCH(QString, lastYear);
    const QStringList cases = run(QStringLiteral("5/2021"), QString(), due);
    // With no half-year ended, the case gives no row at all, rather than a row with tenor 0.
    if (tenor == 0) {
        QCOMPARE(cases, QStringList{});
        return;
    }
    QCOMPARE(cases, QStringList{QStringLiteral("5/2021")});
    QCOMPARE(value(0, "otenor").toInt(), tenor);
    // odateline1 to odateline10 hold the half-year lines. The field after the last filled one is
    // empty, except at ten, where there is no eleventh field to check.
    QCOMPARE(value(0, qPrintable(QStringLiteral("odateline%1").arg(tenor))), lastLine);
    if (tenor < 10)
        QCOMPARE(value(0, qPrintable(QStringLiteral("odateline%1").arg(tenor + 1))), QString());
    // oyearN heads half-years 2N-1 and 2N, so the heading for the tenor is oyear((tenor + 1) / 2).
    // Tenor 3 gives oyear2.
    QCOMPARE(value(0, qPrintable(QStringLiteral("oyear%1").arg((tenor + 1) / 2))), lastYear);
    // The confirmed flag is 'Y' only when all ten half-years are asked for.
    QCOMPARE(value(0, "oconfirmedflag"), tenor == 10 ? QStringLiteral("Y") : QStringLiteral("N"));
    // The BO date is given year first, with slashes.
    QCOMPARE(value(0, "obodate"), QStringLiteral("2021/01/15"));
}

void tst_letter_mi::dueDate_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QString>("printed");
    // Computed when the test runs, so this row is always one year back.
    const QDate lastYear = QDate::currentDate().addYears(-1);
    // 1900-01-01 is the screens' empty date, and it prints no due date.
    QTest::newRow("the empty date of 1900") << QDate(1900, 1, 1) << "";
    QTest::newRow("last year") << lastYear << lastYear.toString(QStringLiteral("yyyy/MM/dd"));
}

void tst_letter_mi::dueDate()
{
    QFETCH(QDate, due);
    QFETCH(QString, printed);
    QCOMPARE(run(QStringLiteral("5/2021"), QString(), due), QStringList{QStringLiteral("5/2021")});
    // With the empty date, no due date is printed and half-years are counted up to today. From
    // January 2021, at least seven half-years have ended by any day after mid-2024.
    QCOMPARE(value(0, "oduedate"), printed);
    // the empty due date asks for the half-years ended by today
    if (printed.isEmpty())
        QVERIFY(value(0, "otenor").toInt() >= 7);
}

void tst_letter_mi::aboutLine_data()
{
    QTest::addColumn<QString>("caseNo");
    QTest::addColumn<QString>("about");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("number");
    // Letters and leading zeros are dropped from TL1's HCB0102/2021, giving year 2021 and number
    // 102.
    QTest::newRow("prefix and slash") << "5/2021"
                                      << "關於︰破產案 2021 年 第 102 宗 "
                                      << "2021"
                                      << "102";
    // TL2's HCB77 has no slash, so year and number are both empty and the line keeps its spaces.
    QTest::newRow("no slash") << "6/2021"
                              << "關於︰破產案  年 第  宗 "
                              << ""
                              << "";
    // TL3's 0207/2025 has no letters in front. The year comes from the HCB number, not from the
    // case number 7/2020.
    QTest::newRow("leading zeros") << "7/2020"
                                   << "關於︰破產案 2025 年 第 207 宗 "
                                   << "2025"
                                   << "207";
}

void tst_letter_mi::aboutLine()
{
    QFETCH(QString, caseNo);
    QFETCH(QString, about);
    QFETCH(QString, year);
    QFETCH(QString, number);
    QCOMPARE(run(caseNo, QString(), QDate(2023, 1, 1)), QStringList{caseNo});
    QCOMPARE(value(0, "Tabout"), about);
    QCOMPARE(value(0, "Tcourt_year"), year);
    QCOMPARE(value(0, "Tcourt_no"), number);
}

void tst_letter_mi::orders_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    // Order 0 sorts by BO date, so TL3's 2020 date comes first.
    QTest::newRow("BO date first") << 0 << QStringList{"7/2020", "5/2021", "6/2021"};
    // Order 2 adds no ORDER BY, so the test sorts the case numbers as text before comparing.
    QTest::newRow("unordered keeps every case") << 2 << QStringList{"5/2021", "6/2021", "7/2020"};
}

void tst_letter_mi::orders()
{
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    // The range 5 to 7 is taken by number whatever the year, so 7/2020 falls inside it.
    QStringList cases = run(QStringLiteral("5/2021"), QStringLiteral("7/2020"), QDate(2023, 1, 1), order);
    if (order == 2)
        cases.sort();
    // TL9 is in every empty range, but the closed case is never listed, in any order.
    QCOMPARE(cases, expected);
    // the closed case never gets a letter
    QVERIFY(!run(QString(), QString(), QDate(2023, 1, 1), order).contains(QStringLiteral("9/2021")));
}

void tst_letter_mi::malformedTypedCaseNo_isRefusedBeforeTheQuery()
{
    // The three inputs have no slash, letters before the slash, and a blank inside the number.
    // Each is refused with the message raised and no PDF written.
    const char *typed[] = {"12", "AB/2024", "1 2/2024"};
    for (const char *t : typed) {
        m_report.reset(make_form<Tfrm_letter_mi>());
        m_report->LoadDefaultParams();
        m_report->EditFromCaseNo->setText(QLatin1String(t));
        m_pdf.clear();
        QCOMPARE(raised_message([&] { m_report->RunReport(); }), QStringLiteral("Case No. Error !"));
        QVERIFY(m_pdf.isEmpty());
    }
}

void tst_letter_mi::boDateAtTheEndOfTheCalendar_givesNoLetterAndStopsNothing()
{
    // A BO date typed far ahead: its half-years would end after the last date the database holds.
    m_s.exec(
        QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) values "
                       "('TL8', 'HCB0888/2021', '8/2021', 'FAR AHEAD', 'O', '9999-11-01')"));
    // This LETTERREC row ties TL8's court number to batch BATCH88, so the batch procedure
    // SP_LETTER_MI_1 meets the case too.
    m_s.exec(QStringLiteral("insert into LETTERREC (KEYNO, COURTNO, ISTEMPDATAFLAG, LETTERTYPE) values "
                            "('TLR8', 'HCB0888/2021', 'BATCH88', 'MI')"));
    struct Case
    {
        const char *sql;
        QString listed;
    };
    // Each statement is run directly. The range 8 to 8 and the batch give an empty list. The range
    // 5 to 8 lists the three open cases, sorted so the list's order is fixed.
    const Case cases[] = {
        {"select list(trim(OCASENO), ',') from SP_LETTER_MI(8, 8, 'ALL', '', '', '2030/01/01')", QString()},
        // the other cases of a range with it are listed as ever
        {"select list(trim(OCASENO), ',') from (select OCASENO from SP_LETTER_MI(5, 8, 'ALL', '', '', "
         "'2030/01/01') order by OCASENO)",
         QStringLiteral("5/2021,6/2021,7/2020")},
        {"select list(trim(OCASENO), ',') from SP_LETTER_MI_1('BATCH88', 'MI', '2030/01/01')", QString()},
    };
    for (const Case &c : cases) {
        QString listed, error;
        // A database error arrives as AppError, and its message is kept so the comparison shows it
        // instead of the test stopping.
        try {
            listed = m_s.scalar(QString::fromLatin1(c.sql));
        } catch (const AppError &e) {
            error = e.message();
        }
        QCOMPARE(error, QString());
        QCOMPARE(listed, c.listed);
    }
}

QTEST_MAIN(tst_letter_mi)
#include "tst_letter_mi.moc"
