// The special-proxy forms through their screen against the server: one form per committee member on a
// page of its own with every tag merged, resolutions (3) and (4) per case from its first two members,
// the creditor titles by the kind of creditor, the HCB and case filters, and stored numbers or dates that
// cannot be printed, which leave their place empty instead of stopping the run.

#include "support/raised_message.h"
#include "support/screen_fixture.h"
#include "trustee/committee_rows.h"

#include "dataaccess/routines/ini_file.h"
#include "framework/list_parameters.h"
#include "framework/report_output.h"
#include "trustee/letter_sp.h"
#include "support/pdf_text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The text with every run of blanks and line ends made one blank, so that a sentence the page wraps
// still reads as one.
QString flat(const QString &text)
{
    // Compiled once for every call. The class holds space, tab, carriage return and line feed but
    // not form feed, so a page break never becomes a blank.
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\n]+"));
    return QString(text).replace(blanks, QStringLiteral(" "));
}

// Only the opening of resolution (3). The tests append the member names and a semicolon, as in
// kThree + "ALPHA FINANCE LIMITED and BETA TAM;", and compare the whole line.
const QString kThree = QStringLiteral("(3) that there should be a creditors' committee in this bankruptcy "
                                      "comprising ");
// The whole of resolution (4). A case with two or more members expects it verbatim in TITEM4 on
// every form, while a one-member case expects TITEM4 to be empty.
const QString kFour = QStringLiteral("(4) that the remuneration of the joint and several trustees shall be "
                                     "fixed by the creditors' committee.");

} // namespace

// Qt Test runs the private slots in declaration order, between initTestCase and cleanupTestCase.
// All of them share the session, the rows that initTestCase inserts and the preview handler that
// writes each run to sp.pdf.
class tst_letter_sp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoMemberCase_eachFormNamesBothOwnNameFirst();
    void oneMemberCase_leavesThreeAndFourEmpty();
    void sameNameMembers_stillGetTwoForms();
    void threeMemberCase_laterMembersNameTheFirstTwo();
    void titles_followTheKindOfCreditor_data();
    void titles_followTheKindOfCreditor();
    void filters_data();
    void filters();
    void blankNumbers_areRefused();
    void savedDefaults_reachTheHiddenCourtFilter();
    void unreadableHcbNo_warnsOnceAndStillPrints();

private:
    // Runs the form for the HCB and case numbers; the PDF's text with blanks made single (empty without
    // pdftotext).
    QString run(const QString &hcb, const QString &caseNo, const QString &courtList = QString());
    // The named column of the form's memory table at a zero-based row. Reading it moves that
    // table's current record.
    QString field(int row, const char *name) const;
    // The named column of every record in table order, which is the order the forms are printed
    // in.
    QStringList column(const char *name) const;

    // The running screen session. Its database takes the test rows, and its boxes record every
    // message box a run raises.
    ScreenSession m_s;
    QTemporaryDir m_dir;
    // Kept alive after RunReport so that field and column can still read its memory table. Each
    // run replaces it with a fresh form.
    std::unique_ptr<Tfrm_letter_sp> m_report;
    // Set only by the preview handler, so an empty path after a run means no report was previewed.
    QString m_pdf;
    int m_pages = 0;
};

void tst_letter_sp::initTestCase()
{
    // A failure here aborts every test, since none of them can work without the session.
    QVERIFY(m_s.start());
    // Takes the place of the preview window. Each run writes its pages to the same sp.pdf in the
    // temporary directory and records the page count, so page numbers can be checked without a
    // screen.
    set_report_preview_handler([this](TReportPages &pages, const TReportPreviewOptions &) {
        m_pdf = m_dir.filePath(QStringLiteral("sp.pdf"));
        m_pages = pages.pageCount();
        write_report_pdf(pages, m_pdf, QStringLiteral("sp"));
    });
    // The shared committee rows. The rows below add three cases on top of them: one whose members
    // sit in slot order TSC2, TSC1, TSC3, one whose HCB number has a letter in it, and one with
    // status X.
    insert_committee_rows(m_s);
    const char *rows[] = {
        "insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, CCMEMBER1, CCMEMBER2, CCMEMBER3) "
        "values ('TSP4', 'HCB7401/2024', '74/2024', 'MAN WAI', 'O', 'TSC2', 'TSC1', 'TSC3')",
        "insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, CCMEMBER1) values "
        "('TSP5', 'HCB75A/2024', '75/2024', 'ODD CASE', 'O', 'TSC3')",
        "insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, CCMEMBER1, CCMEMBER2) values "
        "('TSP6', 'HCB7601/2024', '76/2024', 'CLOSED CASE', 'X', 'TSC1', 'TSC2')",
    };
    for (const char *sql : rows)
        m_s.exec(QString::fromUtf8(sql));
}

void tst_letter_sp::cleanupTestCase()
{
    // Cleared before the form and directory go away, so that no later preview writes through the
    // captured this.
    set_report_preview_handler(nullptr);
    m_report.reset();
    m_s.stop<Tfrm_letter_sp>();
}

QString tst_letter_sp::run(const QString &hcb, const QString &caseNo, const QString &courtList)
{
    // A new form for every run, so that typed values and the memory table of an earlier run cannot
    // leak into this one.
    m_report.reset(make_form<Tfrm_letter_sp>());
    // Defaults are loaded first, so the three values set below override any saved ones.
    m_report->LoadDefaultParams();
    m_report->EditCourtNo->setText(hcb);
    m_report->EditCaseNo->setText(caseNo);
    m_report->MemoCourtNos->setPlainText(courtList);
    // Cleared before running, so that after RunReport the PDF path, page count and message boxes
    // all belong to this run alone.
    m_pdf.clear();
    m_pages = 0;
    m_s.boxes->clear();
    m_report->RunReport();
    // An empty result lets callers check the memory table first and then QSKIP only the checks on
    // the PDF text.
    if (m_pdf.isEmpty() || !pdftotext_installed())
        return QString();
    // Raw text separates pages with form feeds. Each page is flattened on its own and the pages
    // are joined again with form feeds, so callers can still split them by page.
    QStringList pages = pdf_text(m_pdf, TPdfText::Raw).split(QLatin1Char('\f'));
    for (QString &page : pages)
        page = flat(page);
    return pages.join(QLatin1Char('\f'));
}

QString tst_letter_sp::field(int row, const char *name) const
{
    TdbOClientDataset *t = m_report->MemTable();
    // setRecNo counts from one, so row 0 is record 1.
    t->setRecNo(row + 1);
    return t->FieldByName(QLatin1String(name))->asString();
}

QStringList tst_letter_sp::column(const char *name) const
{
    QStringList out;
    for (int row = 0; row < m_report->MemTable()->RecordCount(); ++row)
        out << field(row, name);
    return out;
}

void tst_letter_sp::twoMemberCase_eachFormNamesBothOwnNameFirst()
{
    // Case 71/2024 has two members and so gives two forms. In (3), row 0 names ALPHA first and row
    // 1 names BETA first.
    const QString text = run(QString(), QStringLiteral("71/2024"));
    QCOMPARE(column("TCCM1ENGNAME"), QStringList({"ALPHA FINANCE LIMITED", "BETA TAM"}));
    QCOMPARE(column("TITEM3"), QStringList({kThree + "ALPHA FINANCE LIMITED and BETA TAM;",
                                            kThree + "BETA TAM and ALPHA FINANCE LIMITED;"}));
    QCOMPARE(column("TITEM4"), QStringList({kFour, kFour}));
    QCOMPARE(field(0, "TENGNAME"), QStringLiteral("Cheung Mei Kuen"));
    QCOMPARE(field(0, "TAPPOINTMENTDATE"), QStringLiteral("18th Jun 2024"));
    QCOMPARE(field(0, "TOFCOURTNO"), QStringLiteral("7101 of 2024"));
    QVERIFY(!m_pdf.isEmpty());
    QCOMPARE(m_pages, 2);
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // Any "<T" still in the text, in either case, would be a tag left unmerged.
    QVERIFY2(!text.contains(QStringLiteral("<T"), Qt::CaseInsensitive), qPrintable(text));
    const QStringList pages = text.split(QLatin1Char('\f'));
    QVERIFY(pages.size() >= 2);
    QVERIFY2(pages.at(0).contains(kThree + "ALPHA FINANCE LIMITED and BETA TAM;"), qPrintable(pages.at(0)));
    QVERIFY2(pages.at(1).contains(kThree + "BETA TAM and ALPHA FINANCE LIMITED;"), qPrintable(pages.at(1)));
    // The case details are shared, so they must appear on both of the first two pages.
    for (const QString &page : pages.mid(0, 2)) {
        QVERIFY(page.contains(kFour));
        QVERIFY(page.contains(QStringLiteral("BANKRUPTCY PROCEEDINGS NO. 7101 OF 2024")));
        QVERIFY(page.contains(QStringLiteral("Re: Cheung Mei Kuen")));
        QVERIFY(page.contains(QStringLiteral("held on 18th Jun 2024")));
        QVERIFY(page.contains(QStringLiteral("Your Ref.: OR/B/7101/2024")));
        QVERIFY(page.contains(QStringLiteral("Attention: Ms Officer One")));
        QVERIFY(page.contains(QStringLiteral("SPECIAL PROXY")));
    }
    // each form carries its own member's address and contact
    QVERIFY(pages.at(0).contains(QStringLiteral("We, ALPHA FINANCE LIMITED, of 1 Alpha Road 2/F Kowloon")));
    QVERIFY(pages.at(0).contains(QStringLiteral("Contact person: Ms Contact Alpha Telephone: 2111 1111")));
    QVERIFY(pages.at(1).contains(QStringLiteral("We, BETA TAM, of Flat B, 2 Beta Street Tsuen Wan")));
    // The second form must not carry the first member's address.
    QVERIFY(!pages.at(1).contains(QStringLiteral("1 Alpha Road")));
}

void tst_letter_sp::oneMemberCase_leavesThreeAndFourEmpty()
{
    // The case is found by HCB number alone. With one member there is no pair to name, so the
    // whole of (3) and (4) disappears while (1) and (2) stay.
    const QString text = run(QStringLiteral("HCB7201/2024"), QString());
    QCOMPARE(column("TCCM1ENGNAME"), QStringList{"GAMMA BANK & CO <HK>"});
    QCOMPARE(column("TITEM3"), QStringList{QString()});
    QCOMPARE(column("TITEM4"), QStringList{QString()});
    QCOMPARE(m_pages, 1);
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY2(!text.contains(QStringLiteral("(3)")) && !text.contains(QStringLiteral("(4)")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("(1) that")) && text.contains(QStringLiteral("(2) that")));
    // a name with characters HTML gives a meaning to prints as it is stored
    QVERIFY2(text.contains(QStringLiteral("We, GAMMA BANK & CO <HK>, of 3 Gamma Lane")), qPrintable(text));
    // Only "<T" is checked, because the member's own name contains "<HK>".
    QVERIFY(!text.contains(QStringLiteral("<T"), Qt::CaseInsensitive));
}

void tst_letter_sp::sameNameMembers_stillGetTwoForms()
{
    // Two members share one name and differ only by address, so the forms must be told apart by
    // member rather than by name.
    const QString text = run(QString(), QStringLiteral("73/2024"));
    QCOMPARE(column("TCCM1ENGNAME"), QStringList({"TWIN HOLDINGS LIMITED", "TWIN HOLDINGS LIMITED"}));
    QCOMPARE(column("TCCM1ADDRESS1"), QStringList({"4 East Road", "5 West Road"}));
    QCOMPARE(field(0, "TITEM3"), kThree + "TWIN HOLDINGS LIMITED and TWIN HOLDINGS LIMITED;");
    // no appointment stored: the form leaves the date empty rather than print one of 1899
    QCOMPARE(field(0, "TAPPOINTMENTDATE"), QString());
    QCOMPARE(m_pages, 2);
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QStringList pages = text.split(QLatin1Char('\f'));
    QVERIFY(pages.at(0).contains(QStringLiteral("4 East Road"))
            && !pages.at(0).contains(QStringLiteral("5 West")));
    QVERIFY(pages.at(1).contains(QStringLiteral("5 West Road")));
    // A stored empty date must not print as the zero date of 1899 anywhere in the text.
    QVERIFY(!text.contains(QStringLiteral("1899")));
}

void tst_letter_sp::threeMemberCase_laterMembersNameTheFirstTwo()
{
    // The forms follow the slot order BETA, ALPHA, GAMMA. The third member is not among the first
    // two, so its (3) names ALPHA and then BETA.
    run(QStringLiteral("HCB7401/2024"), QStringLiteral("74/2024"));
    QCOMPARE(column("TCCM1ENGNAME"),
             QStringList({"BETA TAM", "ALPHA FINANCE LIMITED", "GAMMA BANK & CO <HK>"}));
    QCOMPARE(column("TITEM3"), QStringList({kThree + "BETA TAM and ALPHA FINANCE LIMITED;",
                                            kThree + "ALPHA FINANCE LIMITED and BETA TAM;",
                                            kThree + "ALPHA FINANCE LIMITED and BETA TAM;"}));
}

// Worked case: a body with an attention puts "Legal Department" in title 1 and "Authorised
// Signatory" in title 2, while a body without one moves "Authorised Signatory" up to title 1 and
// leaves title 2 empty.
void tst_letter_sp::titles_followTheKindOfCreditor_data()
{
    QTest::addColumn<QString>("caseNo");
    QTest::addColumn<int>("row");
    // TPROXYCREDITORTITLE1..3, TCCMemberTitle, TCCMemberTitle1..3, TIOFNAME, TABOVENAME
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("body with a signer and an attention")
        << "71/2024" << 0
        << QStringList{"Mr Sign Alpha",        "ALPHA FINANCE LIMITED", "", "Authorised Signatory",
                       "Legal Department",     "Authorised Signatory",  "", "Mr Sign Alpha",
                       "ALPHA FINANCE LIMITED"};
    QTest::newRow("person") << "71/2024" << 1 << QStringList{"", "",         "BETA TAM", "Creditor", "",
                                                             "", "Creditor", "BETA TAM", "BETA TAM"};
    QTest::newRow("body without signer or attention")
        << "72/2024" << 0 << QStringList{"GAMMA BANK & CO <HK>", "", "", "",
                                         "Authorised Signatory", "", "", "GAMMA BANK & CO <HK>",
                                         "GAMMA BANK & CO <HK>"};
}

void tst_letter_sp::titles_followTheKindOfCreditor()
{
    QFETCH(QString, caseNo);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    run(QString(), caseNo);
    QStringList got;
    // The nine fields are read in the order of the expected column, so that one QCOMPARE shows
    // which title moved.
    for (const char *name :
         {"TPROXYCREDITORTITLE1", "TPROXYCREDITORTITLE2", "TPROXYCREDITORTITLE3", "TCCMemberTitle",
          "TCCMemberTitle1", "TCCMemberTitle2", "TCCMemberTitle3", "TIOFNAME", "TABOVENAME"})
        got << field(row, name);
    QCOMPARE(got, expected);
}

void tst_letter_sp::filters_data()
{
    QTest::addColumn<QString>("hcb");
    QTest::addColumn<QString>("caseNo");
    QTest::addColumn<QString>("courtList");
    QTest::addColumn<QStringList>("cases");
    // A padded, lower-case HCB number still matches. The result is one form per member, so 71/2024
    // is listed twice.
    QTest::newRow("HCB number, any case") << " hcb7101/2024 "
                                          << ""
                                          << "" << QStringList{"71/2024", "71/2024"};
    // The case number and HCB number are applied together, so a pair from different cases finds
    // nothing.
    QTest::newRow("case and HCB that do not belong together") << "HCB7101/2024"
                                                              << "72/2024"
                                                              << "" << QStringList{};
    QTest::newRow("a closed case has no forms") << ""
                                                << "76/2024"
                                                << "" << QStringList{};
    // The hidden court list is comma-separated and only narrows the result. A list that names
    // HCB7101 keeps case 71/2024, and one that leaves it out drops it.
    QTest::newRow("court list keeps its numbers only")
        << ""
        << "71/2024"
        << "HCB7201/2024,HCB7101/2024" << QStringList{"71/2024", "71/2024"};
    QTest::newRow("court list without the case") << ""
                                                 << "71/2024"
                                                 << "HCB7201/2024" << QStringList{};
    // A stray quote gives an empty result, not an error and not a wider one.
    QTest::newRow("a quote in the number finds nothing") << ""
                                                         << "71/2024'"
                                                         << "" << QStringList{};
}

void tst_letter_sp::filters()
{
    QFETCH(QString, hcb);
    QFETCH(QString, caseNo);
    QFETCH(QString, courtList);
    QFETCH(QStringList, cases);
    run(hcb, caseNo, courtList);
    QCOMPARE(column("TCASENO"), cases);
}

void tst_letter_sp::blankNumbers_areRefused()
{
    m_report.reset(make_form<Tfrm_letter_sp>());
    m_report->LoadDefaultParams();
    // Both fields start empty, so the refusal below comes from the blank input and not from a
    // saved default.
    QVERIFY(m_report->EditCourtNo->text().isEmpty() && m_report->EditCaseNo->text().isEmpty());
    QVERIFY(m_report->EditCourtNo->hasFocus() || !m_report->isVisible());
    // A case number of blanks alone counts as blank.
    m_report->EditCaseNo->setText(QStringLiteral("   "));
    m_pdf.clear();
    QCOMPARE(raised_message([&] { m_report->RunReport(); }),
             QStringLiteral("HCB No. and Case No. is blank !"));
    QVERIFY(m_pdf.isEmpty());
    m_report->EditCourtNo->setText(QStringLiteral("O'HCB"));
    // Without a case number the first argument is 'ALL', and the quote in O'HCB is doubled to
    // 'O''HCB'. letterSql builds the statement without running it.
    QVERIFY2(m_report->letterSql().endsWith(QStringLiteral("from SP_LETTER_SP('ALL','O''HCB')")),
             qPrintable(m_report->letterSql()));
}

void tst_letter_sp::savedDefaults_reachTheHiddenCourtFilter()
{
    const QString ini = default_ini_path();
    const QString section = QStringLiteral("LETTER_SP");
    ini_write(ini, section, QStringLiteral("MemoCourtNos"), QStringLiteral("HCB7401/2024,HCB75A/2024"));
    // the other hidden inputs take no part and take no default
    ini_write(ini, section, QStringLiteral("EditToCaseNo"), QStringLiteral("99/2024"));
    // The guard removes both keys on every exit, including an early return from a failed QVERIFY,
    // so that later forms load no stray defaults.
    auto forget = qScopeGuard([&] {
        ini_delete_key(ini, section, QStringLiteral("MemoCourtNos"));
        ini_delete_key(ini, section, QStringLiteral("EditToCaseNo"));
    });
    m_report.reset(make_form<Tfrm_letter_sp>());
    m_report->LoadDefaultParams();
    QVERIFY(!m_report->MemoCourtNos->isVisibleTo(m_report->PanelInputArea));
    QCOMPARE(m_report->MemoCourtNos->toPlainText(), QStringLiteral("HCB7401/2024,HCB75A/2024"));
    // EditToCaseNo is also hidden but takes no saved value.
    QCOMPARE(m_report->EditToCaseNo->text(), QString());
    m_report->EditCaseNo->setText(QStringLiteral("74/2024"));
    // Each number in the comma list is quoted on its own inside the in clause.
    QVERIFY2(m_report->letterSql().contains(QStringLiteral("ocourtno in ('HCB7401/2024','HCB75A/2024')")),
             qPrintable(m_report->letterSql()));
}

void tst_letter_sp::unreadableHcbNo_warnsOnceAndStillPrints()
{
    // HCB75A/2024 cannot be read as a number, yet the run must still finish.
    const QString text = run(QString(), QStringLiteral("75/2024"));
    QCOMPARE(m_report->MalformedNumbers(), QStringList{QStringLiteral("HCB75A/2024")});
    // Exactly one warning box is raised for the whole run, and it names the number.
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->shown().first().kind, mkWarning);
    QVERIFY(m_s.boxes->last_text().contains(QStringLiteral("HCB75A/2024")));
    // The unreadable HCB number leaves Tcourt_no empty, while "75/2024" still gives a case number
    // of 75.
    QCOMPARE(field(0, "Tcourt_no"), QString());
    QCOMPARE(field(0, "Tcase_no"), QStringLiteral("75"));
    QCOMPARE(m_pages, 1);
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // The empty number leaves "NO." directly before "OF" once the blanks are flattened.
    QVERIFY2(text.contains(QStringLiteral("BANKRUPTCY PROCEEDINGS NO. OF")), qPrintable(text));
}

// Uses a full GUI application, since the form under test is made of widgets.
QTEST_MAIN(tst_letter_sp)
#include "tst_letter_sp.moc"
