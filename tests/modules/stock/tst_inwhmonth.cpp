// The monthly receipts report: business months from the 21st, the vendor filters, printing and export
// only with rows, the missing template's message, and the shipped template printed with its period and
// user read back from PDF.

#include "stock_posting.h"

#include "dataaccess/dm/dm_master1.h"
#include "framework/kwdbgrid.h"
#include "framework/report_output.h"
#include "framework/report_template.h"
#include "modules/all/all_forms.h"
#include "modules/stock/inwhmonth.h"
#include "modules/stock/stock_query_rules.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>

namespace {

// Builds the shipped template folder from the WOLAN_SOURCE_DIR environment variable, so the
// printing test depends on that variable pointing at the source tree root.
QString shipped_templates()
{
    return qEnvironmentVariable("WOLAN_SOURCE_DIR") + QStringLiteral("/modules/stock/rptfiles");
}

} // namespace

// Each slot gets a fresh session and the postings made in init. cleanup tears them down
// afterwards.
class tst_inwhmonth : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void create_listsAndCaption();
    void query_monthFrom21stAndVendorFilters();
    void noRows_noPrintNoExport();
    void print_missingTemplateNamesItsPath();
    void print_shippedTemplateWithPeriodAndUser();
    void rules_statementAndPeriodText();

private:
    // Opens a shown report screen left on the given period. The month list holds "01" to "12" in
    // order, so month 1 is index 0.
    Tfrm_inwhmonth *openReport(int year, int month);

    ScreenSession m_s;
    std::unique_ptr<StockPosting> m_post;
    std::unique_ptr<PreviewCapture> m_preview;
    // Set in init to one less than the current year.
    int m_year = 0;
};

void tst_inwhmonth::init()
{
    QVERIFY(m_s.start());
    register_modules_forms();
    m_post = std::make_unique<StockPosting>(m_s);
    m_preview = std::make_unique<PreviewCapture>();
    // Last year is used so that business month 01 (21 December two years back to 20 January) lies
    // wholly in the past. The year list, which spans 20 years back to 2 ahead, also contains it.
    m_year = QDate::currentDate().year() - 1;
    m_post->item(QStringLiteral("MWA"), QStringLiteral("月料"));
    // month 01 of m_year: 21 December of the year before to 20 January
    m_post->receive(QStringLiteral("MWA"), QStringLiteral("MW1"), 10, 5,
                    QDateTime(QDate(m_year - 1, 12, 20), QTime(17, 0)));
    // 21 December 08:00 is the first receipt inside month 01. The 20 December receipt above
    // belongs to the previous business month.
    m_post->receive(QStringLiteral("MWA"), QStringLiteral("MW1"), 10, 6,
                    QDateTime(QDate(m_year - 1, 12, 21), QTime(8, 0)), QStringLiteral("V00000002"));
    // 20 January 18:00 still counts for month 01, so the period end covers the whole last day.
    // V00000002's receipts in the month total 10×6 + 4×10 = 100.
    m_post->receive(QStringLiteral("MWA"), QStringLiteral("MW1"), 4, 10,
                    QDateTime(QDate(m_year, 1, 20), QTime(18, 0)), QStringLiteral("V00000002"));
    // 21 January opens month 02, so this receipt must not show in the January rows.
    m_post->receive(QStringLiteral("MWA"), QStringLiteral("MW1"), 3, 7,
                    QDateTime(QDate(m_year, 1, 21), QTime(8, 0)), QStringLiteral("V00000002"));
    // 15 sold on 20 January: 10 from V00000001's layer at 9 (90), 5 from V00000002's (45)
    m_post->deliver(QStringLiteral("MWA"), QStringLiteral("MW1"), 15, 9, QDate(m_year, 1, 20));
}

void tst_inwhmonth::cleanup()
{
    // StockPosting is built on m_s, so it and the preview capture are released before the session
    // stops.
    m_preview.reset();
    m_post.reset();
    m_s.stop<Tfrm_inwhmonth>();
}

Tfrm_inwhmonth *tst_inwhmonth::openReport(int year, int month)
{
    auto *f = make_form<Tfrm_inwhmonth>();
    f->show();
    f->CBox_Year->setCurrentText(QString::number(year));
    f->CBox_Month->setCurrentIndex(month - 1);
    return f;
}

void tst_inwhmonth::create_listsAndCaption()
{
    std::unique_ptr<Tfrm_inwhmonth> f(make_form<Tfrm_inwhmonth>());
    const QDate today = QDate::currentDate();
    // The 23 entries are the years from 20 before the current one to 2 after, inclusive: 20 + 1 +
    // 2.
    QCOMPARE(f->CBox_Year->count(), 23);
    QCOMPARE(f->CBox_Year->itemText(0), QString::number(today.year() - 20));
    QCOMPARE(f->CBox_Year->itemText(22), QString::number(today.year() + 2));
    QCOMPARE(f->CBox_Year->currentText(), QString::number(today.year()));
    QCOMPARE(f->CBox_Month->count(), 12);
    // Month texts are zero-padded to two digits, e.g. May shows as "05".
    QCOMPARE(f->CBox_Month->currentText(), QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
    QVERIFY(f->windowTitle().contains(QStringLiteral("入仓按月分类报表")));
    // Before any query has run, print and export start disabled.
    QVERIFY(!f->btn_PrintRpt->isEnabled() && !f->btn_Export->isEnabled());
}

void tst_inwhmonth::query_monthFrom21stAndVendorFilters()
{
    Tfrm_inwhmonth *f = openReport(m_year, 1);
    click(f->btn_Query);
    QStringList rows;
    // Each row becomes "period vendor in out". asFloat passed through QString::arg prints 0, 90
    // and 100 without decimals.
    for (f->FastRptMaster->First(); !f->FastRptMaster->Eof(); f->FastRptMaster->Next())
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(f->FastRptMaster->FieldByName(QStringLiteral("odates"))->asString(),
                         f->FastRptMaster->FieldByName(QStringLiteral("ovendorid"))->asString())
                    .arg(f->FastRptMaster->FieldByName(QStringLiteral("oin_amt"))->asFloat())
                    .arg(f->FastRptMaster->FieldByName(QStringLiteral("oout_amt"))->asFloat());
    const QString month = QStringLiteral("%1.01").arg(m_year);
    // The report has one row per vendor. V00000001 has no receipt in the month but the sale drew
    // on its layer, so in is 0 and out is 90; V00000002 has in 100 and out 45.
    QCOMPARE(rows, (QStringList{month + QStringLiteral(" V00000001 0 90"),
                                month + QStringLiteral(" V00000002 100 45")}));
    // PeriodText keeps the queried period as "yyyy.MM", and the report's vbedate value is derived
    // from it.
    QCOMPARE(f->PeriodText, month);
    QCOMPARE(f->StatusBar_rpt->currentMessage(), QStringLiteral("记录数=2"));
    QVERIFY(f->btn_PrintRpt->isEnabled() && f->btn_Export->isEnabled());
    QCOMPARE(f->Grid_Master->columnTitle(f->Grid_Master->columnOfField(QStringLiteral("oin_amt"))),
             QStringLiteral("总进货金额"));

    // The vendor id is matched as a part, so "00002" narrows the result to V00000002.
    f->Edit_VendorID->setText(QStringLiteral("00002"));
    click(f->btn_Query);
    QCOMPARE(f->FastRptMaster->RecordCount(), 1);
    f->Edit_VendorID->clear();
    // The first two characters of V00000001's stored name serve as a partial name filter. The id
    // filter was cleared first, so only the name narrows the query.
    f->Edit_VendorName->setText(
        m_s.scalar(QStringLiteral("select cname from vendor where vendorid='V00000001'")).left(2));
    click(f->btn_Query);
    QCOMPARE(f->FastRptMaster->RecordCount(), 1);
    QCOMPARE(f->FastRptMaster->FieldByName(QStringLiteral("ovendorid"))->asString(),
             QStringLiteral("V00000001"));
}

void tst_inwhmonth::noRows_noPrintNoExport()
{
    Tfrm_inwhmonth *f = openReport(m_year, 1);
    click(f->btn_Query);
    QVERIFY(f->btn_PrintRpt->isEnabled());
    // Index 5 is month 06, where nothing was posted. The requery must switch the buttons off again
    // after the first query switched them on.
    f->CBox_Month->setCurrentIndex(5);
    click(f->btn_Query);
    QCOMPARE(f->FastRptMaster->RecordCount(), 0);
    QCOMPARE(f->StatusBar_rpt->currentMessage(), QStringLiteral("记录数=0"));
    QVERIFY(!f->btn_PrintRpt->isEnabled() && !f->btn_Export->isEnabled());
}

void tst_inwhmonth::print_missingTemplateNamesItsPath()
{
    Tfrm_inwhmonth *f = openReport(m_year, 1);
    // This folder does not exist. The message must name the full native path of INWHMONTH.fr3
    // inside it, and nothing may reach the preview.
    f->setTemplateFolder(m_preview->dir.filePath(QStringLiteral("none")));
    click(f->btn_Query);
    // Clearing the captured boxes makes last_text come from the print click alone.
    m_s.boxes->clear();
    click(f->btn_PrintRpt);
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("错误:找不到报表文件 (")
                 + QDir::toNativeSeparators(m_preview->dir.filePath(QStringLiteral("none/INWHMONTH.fr3")))
                 + QStringLiteral(")! "));
    QCOMPARE(m_preview->count, 0);
    // without its own folder the screen looks beside the program
    Tfrm_inwhmonth *g = openReport(m_year, 1);
    // g never had setTemplateFolder called, so its path must equal the default
    // report_template_path for INWHMONTH.
    QCOMPARE(g->templatePath(), report_template_path(QStringLiteral("INWHMONTH")));
}

void tst_inwhmonth::print_shippedTemplateWithPeriodAndUser()
{
    // The user name is set before the form opens and is expected in the printed text.
    dm_master1->UserName = QStringLiteral("王会计");
    Tfrm_inwhmonth *f = openReport(m_year, 1);
    f->setTemplateFolder(shipped_templates());
    click(f->btn_Query);
    click(f->btn_PrintRpt);
    // The preview count is checked before the skip, so a run without pdftotext still verifies that
    // one output was produced.
    QCOMPARE(m_preview->count, 1);
    if (!have_pdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString text = m_preview->text();
    QVERIFY2(text.contains(QStringLiteral("入仓按月分类报表")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("%1年12月21日至%2年01月20日").arg(m_year - 1).arg(m_year)));
    QVERIFY(text.contains(QStringLiteral("王会计")));
    QVERIFY(text.contains(QStringLiteral("V00000002")) && text.contains(QStringLiteral("100.00")));
    QVERIFY(text.contains(QStringLiteral("135.00"))); // the sales total
    // The bracketed placeholder must have been replaced, not printed as it stands.
    QVERIFY(!text.contains(QStringLiteral("[VBEDATE]")));
}

void tst_inwhmonth::rules_statementAndPeriodText()
{
    // " V1 " is trimmed and wrapped in % wildcards, and an empty name becomes '%%'. Dates are
    // MM/dd/yyyy, with January starting on 21 December of the year before.
    const QString sql = inwhmonth_sql(2024, 1, QStringLiteral(" V1 "), QString());
    QVERIFY2(sql.contains(QStringLiteral("sp_inwhmonth('12/21/2023','01/20/2024','%V1%','%%')")),
             qPrintable(sql));
    // A quote in the filter is doubled, so O'K stays a single literal.
    QVERIFY(inwhmonth_sql(2024, 3, QStringLiteral("O'K"), QString())
                .contains(QStringLiteral("'02/21/2024','03/20/2024','%O''K%'")));
    QCOMPARE(inwhmonth_period_text(QStringLiteral("2013.05")),
             QStringLiteral("2013年04月21日至2013年05月20日"));
    // Month 13 gives an empty string rather than rolling into the next year.
    QCOMPARE(inwhmonth_period_text(QStringLiteral("2013.13")), QString());
    std::unique_ptr<Tfrm_inwhmonth> f(make_form<Tfrm_inwhmonth>());
    f->PeriodText = QStringLiteral("2013.05");
    // The name is asked for in lower case, while the template's placeholder is upper case. The
    // value comes from PeriodText set just above, with no query run.
    QCOMPARE(f->frxReport_masterGetValue(QStringLiteral("vbedate")),
             QStringLiteral("2013年04月21日至2013年05月20日"));
    // Names other than vbedate give a null QString, not merely an empty one.
    QVERIFY(f->frxReport_masterGetValue(QStringLiteral("OTHER")).isNull());
}

QTEST_MAIN(tst_inwhmonth)
#include "tst_inwhmonth.moc"
