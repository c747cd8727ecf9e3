// The MPF report through its screen against the server: the columns in their order on the printed page,
// the two orders, the case-number, HCB and bank filters, and a stored case number that cannot be read,
// which is listed and warned about instead of stopping the report.

#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "framework/report_output.h"
#include "trustee/mpfrpt.h"
#include "support/pdf_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The line of text holding needle, empty when there is none.
QString line_with(const QString &text, const QString &needle)
{
    // Splits on newlines and returns the first line that contains needle.
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.contains(needle))
            return line;
    return QString();
}

// Whether every part appears in line, left to right.
bool in_order(const QString &line, const QStringList &parts)
{
    // at moves past the end of each match, so the parts must appear one after another without
    // overlapping. For example, "HCB1201/2024" is searched for only after the end of "12/2024".
    qsizetype at = 0;
    for (const QString &part : parts) {
        const qsizetype found = line.indexOf(part, at);
        if (found < 0)
            return false;
        at = found + part.size();
    }
    return true;
}

} // namespace

// Runs the MPF report screen against the server. The preview is replaced by a PDF in a temporary
// folder, and the rows are read back from the report's memory table or the PDF's text.
class tst_mpfrpt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void page_showsTheColumnsInTheirOrder();
    void orders_data();
    void orders();
    void filters_data();
    void filters();
    void emptyHcbAndBank_passAll();
    void unreadableStoredCaseNo_warnsAndTheReportStillPrints();
    void malformedTypedCaseNo_isRefusedBeforeTheQuery();

private:
    // Runs the report with the inputs; the PDF's text (empty without pdftotext).
    QString run(const QString &from, const QString &to, const QString &hcb = QString(),
                const QString &bank = QString(), int order = 0);
    // Reads ompfschemename from each row of the report's memory table, using record numbers 1 to
    // RecordCount.
    QStringList schemes() const;

    ScreenSession m_s;
    QTemporaryDir m_dir;
    std::unique_ptr<Tfrm_mpfrpt> m_report;
    // Set by the preview handler and cleared before each run, so an empty value means no report
    // reached the preview.
    QString m_pdf;
};

// Four headers are inserted. TM3 has a second line with status 'X' that no report shows. TM9
// carries 'A7/2024', which has a matching job case but cannot be read as a number.
void tst_mpfrpt::initTestCase()
{
    QVERIFY(m_s.start());
    // The preview is replaced: it writes the pages to mpf.pdf in the temporary folder and records
    // the path.
    set_report_preview_handler([this](TReportPages &pages, const TReportPreviewOptions &) {
        m_pdf = m_dir.filePath(QStringLiteral("mpf.pdf"));
        write_report_pdf(pages, m_pdf, QStringLiteral("mpf"));
    });
    const char *rows[] = {
        // the odd case number is a case of its own: an MPF header is only ever for a known case
        "insert into JOBCASE (KEYNO, CASENO, COURTNO, STATUS) values ('TJC9', 'A7/2024', 'HCBBAD/2024', 'O')",
        "insert into MPFH (KEYNO, CASENO, COURTNO, CLIENTNAME, STATUS) values ('TM1', '13/2024', "
        "'HCB1315/2024', 'WONG SIU MING', 'O')",
        "insert into MPFH (KEYNO, CASENO, COURTNO, CLIENTNAME, STATUS) values ('TM2', '12/2024', "
        "'HCB1201/2024', 'CHAN TAI MAN', 'O')",
        "insert into MPFH (KEYNO, CASENO, COURTNO, CLIENTNAME, STATUS) values ('TM3', '2/2025', "
        "'HCB0207/2025', 'LEE KA YAN', 'O')",
        "insert into MPFH (KEYNO, CASENO, COURTNO, CLIENTNAME, STATUS) values ('TM9', 'A7/2024', "
        "'HCBBAD/2024', 'ODD CLIENT', 'O')",
        "insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, SCHEMENO, YOURREF, STATUS) values (1, 'TM1', "
        "'PEAK PROVIDENT SCHEME', 'PEAK BASIC', 'PK-13', 'REF-B', 'O')",
        "insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, SCHEMENO, YOURREF, STATUS) values (2, 'TM1', "
        "'HARBOUR TRUST MPF', 'HARBOUR GROWTH', 'HT-13', 'REF-A', 'O')",
        "insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, SCHEMENO, YOURREF, STATUS) values (1, 'TM2', "
        "'HARBOUR TRUST MPF', 'HARBOUR STABLE', 'HT-12', 'REF-C', 'O')",
        "insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, SCHEMENO, YOURREF, STATUS) values (1, 'TM3', "
        "'PEAK PROVIDENT SCHEME', 'PEAK PLUS', 'PK-2', 'REF-D', 'O')",
        "insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, SCHEMENO, YOURREF, STATUS) values (2, 'TM3', "
        "'PEAK PROVIDENT SCHEME', 'GONE SCHEME', 'PK-X', 'REF-X', 'X')",
        "insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, SCHEMENO, YOURREF, STATUS) values (1, 'TM9', "
        "'HARBOUR TRUST MPF', 'ODD SCHEME', 'HT-9', 'REF-9', 'O')",
    };
    for (const char *sql : rows)
        m_s.exec(QString::fromUtf8(sql));
}

// The handler is removed before the form is destroyed and the session is stopped.
void tst_mpfrpt::cleanupTestCase()
{
    set_report_preview_handler(nullptr);
    m_report.reset();
    m_s.stop<Tfrm_mpfrpt>();
}

// Builds a new form each time and loads its defaults before the typed values are set over them.
// The message boxes are emptied so each run's warnings can be counted alone.
QString tst_mpfrpt::run(const QString &from, const QString &to, const QString &hcb, const QString &bank,
                        int order)
{
    m_report.reset(make_form<Tfrm_mpfrpt>());
    m_report->LoadDefaultParams();
    m_report->OrderCombo->setCurrentIndex(order);
    m_report->EditFromCaseNo->setText(from);
    m_report->EditToCaseNo->setText(to);
    m_report->EditCourtNo->setText(hcb);
    m_report->EditBankName->setText(bank);
    m_pdf.clear();
    m_s.boxes->clear();
    m_report->RunReport();
    // An empty result stands for both "no PDF" and "no pdftotext"; callers tell them apart by
    // checking m_pdf.
    if (m_pdf.isEmpty() || !pdftotext_installed())
        return QString();
    return pdf_text(m_pdf);
}

QStringList tst_mpfrpt::schemes() const
{
    QStringList out;
    TdbOClientDataset *rows = m_report->MemTable();
    for (int row = 1; row <= rows->RecordCount(); ++row) {
        rows->setRecNo(row);
        out << rows->FieldByName(QStringLiteral("ompfschemename"))->asString();
    }
    return out;
}

// "12/2024" with an empty To shows that one case only. The heading line is found by "HCB No.", and
// the column titles must appear in it left to right; "Scheme No ." is matched as the PDF text
// gives it.
void tst_mpfrpt::page_showsTheColumnsInTheirOrder()
{
    const QString text = run(QStringLiteral("12/2024"), QString());
    QVERIFY(!m_pdf.isEmpty());
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY2(text.contains(QStringLiteral("MPF Report")), qPrintable(text.left(400)));
    const QString heading = line_with(text, QStringLiteral("HCB No."));
    QVERIFY2(in_order(heading, {QStringLiteral("Case No."), QStringLiteral("HCB No."), QStringLiteral("Name"),
                                QStringLiteral("Bank Name"), QStringLiteral("Scheme Name"),
                                QStringLiteral("Scheme No ."), QStringLiteral("Your Ref")}),
             qPrintable(heading));
    const QString row = line_with(text, QStringLiteral("HCB1201/2024"));
    QVERIFY2(
        in_order(row, {QStringLiteral("12/2024"), QStringLiteral("HCB1201/2024"),
                       QStringLiteral("CHAN TAI MAN"), QStringLiteral("HARBOUR TRUST MPF"),
                       QStringLiteral("HARBOUR STABLE"), QStringLiteral("HT-12"), QStringLiteral("REF-C")}),
        qPrintable(row));
    // one case only: the other cases' lines are not on the page, nor the page footer
    QVERIFY(!text.contains(QStringLiteral("WONG SIU MING")));
    QVERIFY(!text.contains(QStringLiteral("Report ID:")));
}

// Order 0 compares the number before the slash, so 2/2025 comes before 12/2024 and 13/2024. Within
// 13/2024, HARBOUR TRUST MPF comes before PEAK PROVIDENT SCHEME. Order 1 puts the bank first, and
// ODD SCHEME leads the HARBOUR lines.
void tst_mpfrpt::orders_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    // the unreadable case number has no number and sorts first among equals
    QTest::newRow("case, bank, scheme")
        << 0 << QStringList{"ODD SCHEME", "PEAK PLUS", "HARBOUR STABLE", "HARBOUR GROWTH", "PEAK BASIC"};
    QTest::newRow("bank, case, scheme")
        << 1 << QStringList{"ODD SCHEME", "HARBOUR STABLE", "HARBOUR GROWTH", "PEAK PLUS", "PEAK BASIC"};
}

void tst_mpfrpt::orders()
{
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    run(QString(), QString(), QString(), QString(), order);
    QCOMPARE(schemes(), expected);
}

// "12/03" still finds 12/2024 because only the number before the slash is compared. From " 2/2025
// " to "12/2024" covers the numbers 2 to 12; compared as text, "2/2025" would sort after "12/2024"
// and the range would hold nothing. Expected lists follow order 0.
void tst_mpfrpt::filters_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("hcb");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one case") << "12/2024"
                              << ""
                              << ""
                              << "" << QStringList{"HARBOUR STABLE"};
    QTest::newRow("number before the slash only") << "12/03"
                                                  << ""
                                                  << ""
                                                  << "" << QStringList{"HARBOUR STABLE"};
    QTest::newRow("range by number, not by text") << " 2/2025 "
                                                  << "12/2024"
                                                  << ""
                                                  << "" << QStringList{"PEAK PLUS", "HARBOUR STABLE"};
    QTest::newRow("HCB number") << ""
                                << ""
                                << "HCB1315/2024"
                                << "" << QStringList{"HARBOUR GROWTH", "PEAK BASIC"};
    QTest::newRow("bank name in any case")
        << ""
        << ""
        << ""
        << "peak provident scheme" << QStringList{"PEAK PLUS", "PEAK BASIC"};
    QTest::newRow("HCB and bank together") << ""
                                           << ""
                                           << "HCB1315/2024"
                                           << "HARBOUR TRUST MPF" << QStringList{"HARBOUR GROWTH"};
    QTest::newRow("nothing matches") << "99/2024"
                                     << ""
                                     << ""
                                     << "" << QStringList{};
}

void tst_mpfrpt::filters()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, hcb);
    QFETCH(QString, bank);
    QFETCH(QStringList, expected);
    run(from, to, hcb, bank);
    QCOMPARE(schemes(), expected);
    // a case range leaves the unreadable case out without a word
    if (!from.isEmpty())
        QVERIFY(m_s.boxes->shown().isEmpty());
}

// With the defaults, the range is sent as 0 to 2147483647, the largest 32-bit int, and a blank HCB
// or bank is sent as 'ALL'. A typed HCB is trimmed and its quote doubled.
void tst_mpfrpt::emptyHcbAndBank_passAll()
{
    m_report.reset(make_form<Tfrm_mpfrpt>());
    m_report->LoadDefaultParams();
    QCOMPARE(m_report->OrderCombo->currentIndex(), 0);
    QVERIFY(m_report->EditFromCaseNo->text().isEmpty() && m_report->EditBankName->text().isEmpty());
    QVERIFY2(m_report->mpfSql().endsWith(QStringLiteral("SP_MPFRPT(0,2147483647,'ALL','ALL')")),
             qPrintable(m_report->mpfSql()));
    m_report->EditCourtNo->setText(QStringLiteral(" O'HCB "));
    QVERIFY2(m_report->mpfSql().endsWith(QStringLiteral("SP_MPFRPT(0,2147483647,'O''HCB','ALL')")),
             qPrintable(m_report->mpfSql()));
}

// The whole range lists five lines: two for TM1 and one each for TM2, TM3 and TM9. GONE SCHEME is
// left out. There is exactly one warning, and it names A7/2024, yet the PDF is still written.
void tst_mpfrpt::unreadableStoredCaseNo_warnsAndTheReportStillPrints()
{
    const QString text = run(QString(), QString());
    QCOMPARE(m_report->MemTable()->RecordCount(), 5);
    QCOMPARE(m_report->MalformedCaseNos(), QStringList{QStringLiteral("A7/2024")});
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->shown().first().kind, mkWarning);
    QVERIFY2(m_s.boxes->last_text().contains(QStringLiteral("A7/2024")), qPrintable(m_s.boxes->last_text()));
    QVERIFY(!m_pdf.isEmpty());
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(text.contains(QStringLiteral("ODD SCHEME")) && text.contains(QStringLiteral("PEAK BASIC")));
    QVERIFY(!text.contains(QStringLiteral("GONE SCHEME")));
}

// A number without a slash, one with letters, and one with a space inside are each refused. m_pdf
// stays empty, so the report never reached the preview.
void tst_mpfrpt::malformedTypedCaseNo_isRefusedBeforeTheQuery()
{
    const char *typed[] = {"12", "AB/2024", "1 2/2024"};
    for (const char *t : typed) {
        m_report.reset(make_form<Tfrm_mpfrpt>());
        m_report->LoadDefaultParams();
        m_report->EditFromCaseNo->setText(QLatin1String(t));
        m_pdf.clear();
        QCOMPARE(raised_message([&] { m_report->RunReport(); }), QStringLiteral("Case No. is Error!"));
        QVERIFY(m_pdf.isEmpty());
    }
}

QTEST_MAIN(tst_mpfrpt)
#include "tst_mpfrpt.moc"
