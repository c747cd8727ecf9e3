// The other-transaction list through its screen against the server: the lines of a month with their count
// and sum on the printed page, the bank-type, HCB, case and cheque filters, the dates of the header, the
// defaults, and a stored case number that cannot be read, which is listed and warned about instead of
// stopping the report.

#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "framework/report_output.h"
#include "trustee/othertran1.h"
#include "support/pdf_text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Values typed into the list's filter edits. bankType is the id of the radio button to check. In
// the data, 1 and 2 each select one bank, 3 the other banks plus lines without a case bank, and 0
// all banks; the defaults test finds 0 checked and ALL passed to the query.
struct Filter
{
    QString fromCase, toCase, hcb, fromCheque, toCheque;
    int bankType = 0;
};

} // namespace

// Registered as a metatype so that Filter can be a QTest data column.
Q_DECLARE_METATYPE(Filter)

class tst_othertran1 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void month_listedWithCountAndSum();
    void filters_data();
    void filters();
    void defaults_takeTheMonthAndTheCaseOpenedWith();
    void unreadableStoredCaseNo_warnsAndTheReportStillPrints();
    void malformedTypedCaseNo_isRefusedBeforeTheQuery();
    void missingBookDate_printsEmpty();

private:
    QString run(const Filter &filter);
    double sum() const;

    ScreenSession m_s;
    // The PDF goes into this temporary directory, which is removed with the test object.
    QTemporaryDir m_dir;
    // The report form is kept between run and the checks, so its MemTable and pages can be read
    // after it runs.
    std::unique_ptr<Tfrm_othertran1> m_report;
    // Set by the preview handler and cleared before each run. An empty path therefore means the
    // last run printed nothing.
    QString m_pdf;
};

void tst_othertran1::initTestCase()
{
    QVERIFY(m_s.start());
    // Instead of opening a preview, the report pages are written to a PDF that the tests read back
    // as text.
    set_report_preview_handler([this](TReportPages &pages, const TReportPreviewOptions &) {
        m_pdf = m_dir.filePath(QStringLiteral("othertran.pdf"));
        write_report_pdf(pages, m_pdf, QStringLiteral("othertran"));
    });
    // Three vouchers fall in the month that run sets, one falls in the next month and one has
    // status X. One voucher is booked at a time of day on the month's last day and is still
    // listed, so the end date covers that whole day. The job-case updates give each of the three
    // cases its own bank and account number.
    const char *rows[] = {
        "update JOBCASE set CLIENTBANKID = 'HSBC', CLIENTBANKACCNO = 'HS-001' where KEYNO = "
        "'JC0000000000001'",
        "update JOBCASE set CLIENTBANKID = 'SCB', CLIENTBANKACCNO = 'SC-002' where KEYNO = 'JC0000000000002'",
        "update JOBCASE set CLIENTBANKID = 'BOC', CLIENTBANKACCNO = 'BC-003' where KEYNO = 'JC0000000000003'",
        "insert into OTHERTRANH (KEYNO, TRANNO, BOOKDATE, REMARK, STATUS) values ('TO1', 'OT-0001', "
        "'2026-03-05', 'First voucher', 'O')",
        "insert into OTHERTRANH (KEYNO, TRANNO, BOOKDATE, REMARK, STATUS) values ('TO2', 'OT-0002', "
        "'2026-03-03', 'Header Remark', 'O')",
        "insert into OTHERTRANH (KEYNO, TRANNO, BOOKDATE, REMARK, STATUS) values ('TO3', 'OT-0003', "
        "'2026-03-31 17:30:00', 'Odd one', 'O')",
        "insert into OTHERTRANH (KEYNO, TRANNO, BOOKDATE, REMARK, STATUS) values ('TO4', 'OT-0004', "
        "'2026-04-01', 'Next month', 'O')",
        "insert into OTHERTRANH (KEYNO, TRANNO, BOOKDATE, REMARK, STATUS) values ('TO5', 'OT-0005', "
        "'2026-03-06', 'Cancelled', 'X')",
        "insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, CLIENTNAME, AMOUNT, CHEQUENO, REMARK, "
        "JOBCASEKEYNO) "
        "values ('TO1', 1, '12/2024', 'HCB1201/2024', 'CHAN TAI MAN', 1000.5, 'CHQ001', 'Refund A', "
        "'JC0000000000001')",
        "insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, CLIENTNAME, AMOUNT, CHEQUENO, REMARK, "
        "JOBCASEKEYNO) "
        "values ('TO1', 2, '13/2024', 'HCB1315/2024', 'WONG SIU MING', 250.25, 'CHQ002', 'Fee B', "
        "'JC0000000000002')",
        "insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, CLIENTNAME, AMOUNT, CHEQUENO, REMARK, "
        "JOBCASEKEYNO) "
        "values ('TO2', 1, '2/2025', 'HCB0207/2025', 'LEE KA YAN', 2000, 'CHQ003', '', 'JC0000000000003')",
        // the odd case number is a case of its own: a voucher line only ever names a known case
        "insert into JOBCASE (KEYNO, CASENO, COURTNO, STATUS) values ('TJC9', 'Z9/2024', 'HCBZ9/2024', 'O')",
        "insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, CLIENTNAME, AMOUNT, CHEQUENO, REMARK) "
        "values ('TO3', 1, 'Z9/2024', 'HCBZ9/2024', 'ODD CLIENT', 99.99, 'CHQ004', 'Odd line')",
        "insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, CLIENTNAME, AMOUNT, CHEQUENO, REMARK, "
        "JOBCASEKEYNO) "
        "values ('TO4', 1, '12/2024', 'HCB1201/2024', 'CHAN TAI MAN', 500, 'CHQ005', 'April', "
        "'JC0000000000001')",
        "insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, CLIENTNAME, AMOUNT, CHEQUENO, REMARK, "
        "JOBCASEKEYNO) "
        "values ('TO5', 1, '12/2024', 'HCB1201/2024', 'CHAN TAI MAN', 700, 'CHQ006', 'Gone', "
        "'JC0000000000001')",
    };
    // Each statement runs on its own. A failure would surface from exec before any test runs.
    for (const char *sql : rows)
        m_s.exec(QString::fromUtf8(sql));
}

void tst_othertran1::cleanupTestCase()
{
    // The handler is cleared first, so nothing writes a PDF while the report form and session are
    // torn down.
    set_report_preview_handler(nullptr);
    m_report.reset();
    m_s.stop<Tfrm_othertran1>();
}

QString tst_othertran1::run(const Filter &filter)
{
    // A new form each run, so no filter or row from an earlier run remains. The defaults load
    // first, and the fixed month then overrides their dates.
    m_report.reset(make_form<Tfrm_othertran1>());
    m_report->LoadDefaultParams();
    m_report->FromDate->setDate(QDate(2026, 3, 1));
    m_report->ToDate->setDate(QDate(2026, 3, 31));
    m_report->EditFromCaseNo->setText(filter.fromCase);
    m_report->EditToCaseNo->setText(filter.toCase);
    m_report->EditFromNo->setText(filter.hcb);
    m_report->EditFromCheque->setText(filter.fromCheque);
    m_report->EditToCheque->setText(filter.toCheque);
    // Checks the radio button whose id the filter names.
    m_report->RadioBankTypeButtons->button(filter.bankType)->setChecked(true);
    m_pdf.clear();
    m_s.boxes->clear();
    m_report->RunReport();
    // Text is empty when no PDF was written or pdftotext is missing. Callers still check the
    // dataset in either case.
    if (m_pdf.isEmpty() || !pdftotext_installed())
        return QString();
    return pdf_text(m_pdf);
}

double tst_othertran1::sum() const
{
    double total = 0;
    TdbOClientDataset *rows = m_report->MemTable();
    // Records are numbered from 1 for setRecNo, so the loop runs from 1 to RecordCount inclusive.
    for (int row = 1; row <= rows->RecordCount(); ++row) {
        rows->setRecNo(row);
        total += rows->FieldByName(QStringLiteral("Tamt"))->asFloat();
    }
    return total;
}

void tst_othertran1::month_listedWithCountAndSum()
{
    const QString text = run(Filter{});
    TdbOClientDataset *rows = m_report->MemTable();
    QStringList seen;
    for (int row = 1; row <= rows->RecordCount(); ++row) {
        rows->setRecNo(row);
        seen << rows->FieldByName(QStringLiteral("Ttranno"))->asString() + QLatin1Char(' ')
                    + rows->FieldByName(QStringLiteral("Tcaseno"))->asString() + QLatin1Char(' ')
                    + rows->FieldByName(QStringLiteral("Tbanktype"))->asString() + QLatin1Char(' ')
                    + rows->FieldByName(QStringLiteral("Tdescription"))->asString();
    }
    // by date, voucher and case; the next month's and the cancelled voucher are not listed; a line
    // without a remark shows its voucher's
    QCOMPARE(seen, (QStringList{QStringLiteral("OT-0002 2/2025 OTHER Header Remark"),
                                QStringLiteral("OT-0001 12/2024 HSBC Refund A"),
                                QStringLiteral("OT-0001 13/2024 SCB Fee B"),
                                QStringLiteral("OT-0003 Z9/2024 OTHER Odd line")}));
    // Row 3 is 13/2024, split into number 13 and year 2024. Its estate account is the bank account
    // number set on its job case.
    rows->setRecNo(3);
    QCOMPARE(rows->FieldByName(QStringLiteral("Tcase_no"))->asInteger(), 13);
    QCOMPARE(rows->FieldByName(QStringLiteral("Tcase_year"))->asInteger(), 2024);
    QCOMPARE(rows->FieldByName(QStringLiteral("Testateaccount"))->asString(), QStringLiteral("SC-002"));
    QVERIFY(!m_pdf.isEmpty());
    // The skip comes after the dataset checks, so those still run without pdftotext.
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY2(text.contains(QStringLiteral("Other Transaction List")), qPrintable(text.left(400)));
    QVERIFY2(text.contains(QStringLiteral(" 1/3/2026 To 31/3/2026")), qPrintable(text.left(600)));
    // The four listed lines sum to 2000+1000.50+250.25+99.99=3350.74.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("No\\. of records =\\s+4\\s+3,350\\.74"))),
             qPrintable(text));
    QVERIFY2(
        text.contains(QRegularExpression(QStringLiteral("OT-0001\\s+2026/03/05\\s+HCB1201/2024\\s+12/2024\\s+"
                                                        "CHAN TAI MAN\\s+Refund A\\s+HSBC\\s+HS-001\\s+"
                                                        "1,000\\.50\\s+CHQ001"))),
        qPrintable(text));
}

void tst_othertran1::filters_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("total");
    // The odd case Z9/2024 has no job case, so it falls with the other banks: bank 3 gives
    // 2000+99.99=2099.99.
    QTest::newRow("HSBC") << Filter{{}, {}, {}, {}, {}, 1} << 1 << 1000.5;
    QTest::newRow("SCB") << Filter{{}, {}, {}, {}, {}, 2} << 1 << 250.25;
    QTest::newRow("other banks and none") << Filter{{}, {}, {}, {}, {}, 3} << 2 << 2099.99;
    QTest::newRow("one case") << Filter{QStringLiteral("12/2024"), {}, {}, {}, {}, 0} << 1 << 1000.5;
    // The range compares case numbers, not years. From 2 to 12 takes 2/2025 and 12/2024
    // (2000+1000.5=3000.5) and leaves out 13/2024.
    QTest::newRow("case range by number")
        << Filter{QStringLiteral("2/2025"), QStringLiteral("12/2024"), {}, {}, {}, 0} << 2 << 3000.5;
    QTest::newRow("HCB number") << Filter{{}, {}, QStringLiteral("HCB1315/2024"), {}, {}, 0} << 1 << 250.25;
    // CHQ002 to CHQ003 gives 250.25+2000=2250.25.
    QTest::newRow("cheque range") << Filter{{}, {}, {}, QStringLiteral("CHQ002"), QStringLiteral("CHQ003"), 0}
                                  << 2 << 2250.25;
    // CHQ004 is the highest cheque in the month, so this row gives only its line.
    QTest::newRow("one cheque") << Filter{{}, {}, {}, QStringLiteral("CHQ004"), {}, 0} << 1 << 99.99;
    // Case 12/2024 is on bank 1, so asking for bank 2 leaves nothing.
    QTest::newRow("case and bank disagree")
        << Filter{QStringLiteral("12/2024"), {}, {}, {}, {}, 2} << 0 << 0.0;
}

void tst_othertran1::filters()
{
    QFETCH(Filter, filter);
    QFETCH(int, count);
    QFETCH(double, total);
    run(filter);
    QCOMPARE(m_report->MemTable()->RecordCount(), count);
    // Half a cent of tolerance, since the sum is built from doubles.
    QVERIFY2(qAbs(sum() - total) < 0.005, qPrintable(QString::number(sum(), 'f', 2)));
}

void tst_othertran1::defaults_takeTheMonthAndTheCaseOpenedWith()
{
    m_report.reset(make_form<Tfrm_othertran1>());
    // Set before loading the defaults, so the case the screen was opened with fills both ends of
    // the case range.
    m_report->KeyValue = QStringLiteral("12/2024");
    m_report->LoadDefaultParams();
    const QDate today = QDate::currentDate();
    QCOMPARE(m_report->FromDate->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(m_report->ToDate->date(), today);
    QCOMPARE(m_report->EditFromCaseNo->text(), QStringLiteral("12/2024"));
    QCOMPARE(m_report->EditToCaseNo->text(), QStringLiteral("12/2024"));
    // The HCB number is a single entry: only its from edit is in use.
    QVERIFY(m_report->EditToNo->isHidden());
    QCOMPARE(m_report->RadioBankTypeButtons->checkedId(), 0);
    // "ALL " is passed without its blank; empty HCB and cheque ranges are open above
    const QString sql = m_report->otherTranSql();
    // Both ends of the case range are passed as the number 12, and the empty HCB number is passed
    // as an empty string.
    QVERIFY2(sql.contains(QStringLiteral("SP_OTHERTRAN1(12,12,'',")), qPrintable(sql));
    QVERIFY2(sql.contains(QStringLiteral(",'ALL','',")), qPrintable(sql));
    QVERIFY2(sql.contains(QStringLiteral("'") + today.toString(QStringLiteral("yyyy/MM/dd"))
                          + QStringLiteral("'")),
             qPrintable(sql));
}

void tst_othertran1::unreadableStoredCaseNo_warnsAndTheReportStillPrints()
{
    const QString text = run(Filter{});
    // The unreadable case number does not stop the report: all four lines are listed.
    QCOMPARE(m_report->MemTable()->RecordCount(), 4);
    QCOMPARE(m_report->MalformedCaseNos(), QStringList{QStringLiteral("Z9/2024")});
    // Exactly one warning box is shown, and it names the case number that could not be read.
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->shown().first().kind, mkWarning);
    QVERIFY2(m_s.boxes->last_text().contains(QStringLiteral("Z9/2024")), qPrintable(m_s.boxes->last_text()));
    TdbOClientDataset *rows = m_report->MemTable();
    rows->setRecNo(4);
    QCOMPARE(rows->FieldByName(QStringLiteral("Tcaseno"))->asString(), QStringLiteral("Z9/2024"));
    // Z9/2024 gives no number before the slash, so its split number is left null rather than set
    // to 0.
    QVERIFY(rows->FieldByName(QStringLiteral("Tcase_no"))->isNull());
    QVERIFY(!m_pdf.isEmpty());
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(text.contains(QStringLiteral("ODD CLIENT")));
}

void tst_othertran1::malformedTypedCaseNo_isRefusedBeforeTheQuery()
{
    // Each pair contains a case number with no number before the slash or with no slash at all.
    // Every pair must be refused with the same message before any query or PDF.
    const char *typed[][2] = {{"12", ""}, {"12/2024", "X/2024"}, {"", "/2024"}};
    for (const auto &t : typed) {
        m_report.reset(make_form<Tfrm_othertran1>());
        m_report->LoadDefaultParams();
        m_report->EditFromCaseNo->setText(QLatin1String(t[0]));
        m_report->EditToCaseNo->setText(QLatin1String(t[1]));
        m_pdf.clear();
        QCOMPARE(raised_message([&] { m_report->RunReport(); }), QStringLiteral("Case No. is Error!"));
        QVERIFY(m_pdf.isEmpty());
    }
}

void tst_othertran1::missingBookDate_printsEmpty()
{
    // Case 12/2024 alone gives one row in the month. The row appended below has a transaction
    // number but no book date.
    run(Filter{QStringLiteral("12/2024"), {}, {}, {}, {}, 0});
    TdbOClientDataset *rows = m_report->MemTable();
    rows->Append();
    rows->FieldByName(QStringLiteral("Ttranno"))->setValue(QStringLiteral("OT-NODATE"));
    rows->Post();
    TReportItem *date = m_report->pplist.Detail.item(QStringLiteral("TBookDate"));
    QVERIFY(date);
    // Row 0 prints its book date as yyyy/MM/dd. The appended row prints an empty text, not a
    // default date.
    QCOMPARE(m_report->pplist.itemText(*date, 0, 0, 0), QStringLiteral("2026/03/05"));
    QCOMPARE(m_report->pplist.itemText(*date, 1, 0, 0), QString());
}

QTEST_MAIN(tst_othertran1)
#include "tst_othertran1.moc"
