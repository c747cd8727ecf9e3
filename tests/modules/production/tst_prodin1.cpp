// The production report on stored production documents: one grid row per material, the last day of the
// range counting whatever the time, the material filters, both printed forms read back from PDF, the
// amount right, the date refusal and a run from the report centre.

#include "tst_prodin_fixture.h"

#include "dataaccess/routines/rvglobal.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/report_output.h"
#include "framework/rptsel.h"
#include "modules/all/all_forms.h"
#include "modules/production/prodin1.h"
#include "modules/production/production_reports_rules.h"
#include "support/pdf_text.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>

namespace {

// The PDF tests skip when this returns false; the amount-right test still checks its grid and then
// returns early.
bool have_pdftotext()
{
    return !!pdftotext_installed();
}

} // namespace

// The test class checks the production report screen against documents written directly into PRODH
// and PRODL, reading its previews back from PDF.
class tst_prodin1 : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void query_oneRowPerMaterial_lastDayWhateverTheTime();
    void printList_oneProductRowAndItsThreeMaterials();
    void productionReport_oneRowPerDocument_materialFilterNarrows();
    void footers_productionReportCountsPagesTheListHasNone();
    void withoutAmountRight_noPricesAnywhere();
    void badDates_refused();
    void reportCentreRun_printsNothing();
    void statement_rangeAndFilters();

private:
    // A production document of product from (material, qty) lines, dated at the given time.
    QString storeProduction(const QString &product, const QList<QPair<QString, double>> &materials,
                            const QDateTime &date, const QString &status = QStringLiteral("O"));
    Tfrm_prodin1 *openReport();

    ScreenSession m_s;
    std::unique_ptr<ProdinRows> m_rows;
    // Temporary folder that holds both the report output path and every preview PDF; it is
    // recreated in each init.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the latest preview, overwritten by the handler each time a preview is made.
    QString m_pdf;
    int m_previews = 0;
    // Document numbers of today's and yesterday's stored documents, used to count their
    // appearances in the grid and the PDFs.
    QString m_today, m_yesterday;
};

void tst_prodin1::init()
{
    QVERIFY(m_s.start());
    register_framework_forms();
    register_modules_forms();
    m_dir = std::make_unique<QTemporaryDir>();
    rvglobal1().setRptOutputPath(m_dir->filePath(QStringLiteral("out")));
    m_previews = 0;
    // Each preview is written to a new numbered PDF, so m_pdf always names the latest one and
    // m_previews counts how many were made.
    set_report_preview_handler([this](TReportPages &pages, const TReportPreviewOptions &) {
        ++m_previews;
        m_pdf = m_dir->filePath(QStringLiteral("preview%1.pdf").arg(m_previews));
        write_report_pdf(pages, m_pdf, QStringLiteral("preview"));
    });
    m_rows = std::make_unique<ProdinRows>(m_s);
    m_rows->item(QStringLiteral("PROD-P"), QStringLiteral("产品P"), QStringLiteral("WH02"));
    m_rows->item(QStringLiteral("PROD-Q"), QStringLiteral("产品Q"), QStringLiteral("WH02"));
    const QDateTime t0(QDate::currentDate().addDays(-10), QTime(8, 0));
    // Each material gets 100 at 2.0 in WH01, ten days back. Its name takes the fifth character of
    // the code, so "MAT-A" gives 原料A.
    for (const char *m : {"MAT-A", "MAT-B", "MAT-C"}) {
        m_rows->item(QLatin1String(m), QStringLiteral("原料") + QLatin1Char(m[4]), QStringLiteral("WH01"));
        m_rows->receive(QLatin1String(m), QStringLiteral("WH01"), 100, 2.0, t0);
    }
    // today late in the evening, and yesterday
    m_today = storeProduction(QStringLiteral("PROD-P"), {{"MAT-A", 6}, {"MAT-B", 5}, {"MAT-C", 2}},
                              QDateTime(QDate::currentDate(), QTime(23, 30)));
    m_yesterday = storeProduction(QStringLiteral("PROD-Q"), {{"MAT-A", 1}},
                                  QDateTime(QDate::currentDate().addDays(-1), QTime(10, 0)));
    // A third document dated today with status X. The query counts of 4 and the sum of 250 leave
    // it out.
    storeProduction(QStringLiteral("PROD-Q"), {{"MAT-C", 1}}, QDateTime(QDate::currentDate(), QTime(9, 0)),
                    QStringLiteral("X"));
}

void tst_prodin1::cleanup()
{
    set_report_preview_handler(nullptr);
    m_rows.reset();
    m_s.stop<Tfrm_prodin1>();
}

// Writes a header with QTY 10, UNITPRICE 12.5, AMOUNT 125 and status O, taking the name from
// qxitem. Lines are numbered from 1, all in WH01. Any other status is set afterwards, and the
// function returns the document number.
QString tst_prodin1::storeProduction(const QString &product, const QList<QPair<QString, double>> &materials,
                                     const QDateTime &date, const QString &status)
{
    const QString k = m_rows->key();
    const QString number = m_rows->docNo(QStringLiteral("PRODIN"), QStringLiteral("PR"));
    m_s.exec(
        QStringLiteral(
            "insert into PRODH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, USEQTY, WHVNO, "
            "UNITPRICE, AMOUNT, REMARK, STATUS, FIRSTSTAFF) select '%1', 'PR', '%2', '%3', itemno, cname, "
            "10, 0, 'WH02', 12.5, 125, 'hdr', 'O', 'TEST' from qxitem where itemno='%4'")
            .arg(k, number, date.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")), product));
    int seq = 0;
    for (const auto &[item, qty] : materials)
        m_s.exec(
            QStringLiteral(
                "insert into PRODL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, QTY, WHVNO, REMARK) select '%1', %2, "
                "itemno, cname, %3, 'WH01', 'L' from qxitem where itemno='%4'")
                .arg(k)
                .arg(++seq)
                .arg(qty)
                .arg(item));
    if (status != QLatin1String("O"))
        m_s.exec(QStringLiteral("update prodh set status='%1' where keyno='%2'").arg(status, k));
    return number;
}

Tfrm_prodin1 *tst_prodin1::openReport()
{
    // The from-date is set to yesterday so that both stored documents fall inside the range.
    auto *f = make_form<Tfrm_prodin1>();
    f->LoadDefaultParams();
    f->FromBookDate->setDate(QDate::currentDate().addDays(-1));
    f->show();
    return f;
}

void tst_prodin1::query_oneRowPerMaterial_lastDayWhateverTheTime()
{
    Tfrm_prodin1 *f = openReport();
    // Both print buttons stay disabled until a query has run.
    QVERIFY(!f->btn_ProdPrint->isEnabled() && !f->btn_PrintRpt->isEnabled());
    click(f->btn_Query);
    QCOMPARE(f->table()->RecordCount(),
             4); // three materials of today's document at 23:30, one of yesterday's
    QCOMPARE(f->StatusBar_rpt->currentMessage(), QStringLiteral("记录数=4"));
    QVERIFY(f->btn_ProdPrint->isEnabled() && f->btn_PrintRpt->isEnabled());
    QCOMPARE(f->table()->FieldByName(QStringLiteral("vtxno"))->asString(), m_today); // sorted by number

    f->Edit_ItemNOL->setText(QStringLiteral("MAT-B"));
    click(f->btn_Query);
    QCOMPARE(f->table()->RecordCount(), 1);
    QCOMPARE(f->table()->FieldByName(QStringLiteral("vtxno"))->asString(), m_today);
    f->Edit_ItemNOL->clear();
    // A to-date of yesterday drops today's three rows and leaves yesterday's single row.
    f->ToBookDate->setDate(QDate::currentDate().addDays(-1));
    click(f->btn_Query);
    QCOMPARE(f->table()->RecordCount(), 1);
}

void tst_prodin1::printList_oneProductRowAndItsThreeMaterials()
{
    if (!have_pdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Tfrm_prodin1 *f = openReport();
    f->Edit_VTXNO->setText(m_today);
    click(f->btn_Query);
    // Filtering by today's number keeps only its three material rows.
    QCOMPARE(f->table()->RecordCount(), 3);
    click(f->btn_PrintRpt);
    QCOMPARE(m_previews, 1);
    const QString text = pdf_text(m_pdf);
    QVERIFY2(text.contains(QStringLiteral("生产入库及原料报表")), qPrintable(text.left(400)));
    QCOMPARE(text.count(m_today), 1);
    QCOMPARE(text.count(QStringLiteral("产品P")), 1); // the product once, in its document's header
    for (const char *m : {"原料A", "原料B", "原料C"})
        QCOMPARE(text.count(QString::fromUtf8(m)), 1);
    QVERIFY(text.contains(QStringLiteral("用料物品")) && text.contains(QStringLiteral("生产金额")));
    QVERIFY(text.contains(QStringLiteral("125.00")));
    QVERIFY(!text.contains(QStringLiteral("*** End of Report ***")));
}

void tst_prodin1::productionReport_oneRowPerDocument_materialFilterNarrows()
{
    if (!have_pdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    rvglobal1().setCompName(QStringLiteral("测试公司"));
    Tfrm_prodin1 *f = openReport();
    click(f->btn_Query);
    click(f->btn_ProdPrint);
    QString text = pdf_text(m_pdf);
    QVERIFY2(text.contains(QStringLiteral("生产报表")) && text.contains(QStringLiteral("测试公司")),
             qPrintable(text.left(400)));
    QCOMPARE(text.count(m_today), 1);
    QCOMPARE(text.count(m_yesterday), 1);
    QVERIFY(text.contains(QStringLiteral("总条数 =")));
    // 125 + 125 gives 250; the status-X document adds nothing.
    QVERIFY(text.contains(QStringLiteral("250.00"))); // the two documents' amounts summed

    f->Edit_ItemNOL->setText(QStringLiteral("MAT-B"));
    click(f->btn_ProdPrint);
    text = pdf_text(m_pdf);
    QCOMPARE(text.count(m_today), 1);
    QCOMPARE(text.count(m_yesterday), 0);
    // Each print made exactly one preview.
    QCOMPARE(m_previews, 2);
}

void tst_prodin1::footers_productionReportCountsPagesTheListHasNone()
{
    if (!have_pdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Tfrm_prodin1 *f = openReport();
    click(f->btn_Query);
    click(f->btn_ProdPrint);
    QString text = pdf_text(m_pdf);
    // Only the production report prints a page footer; the list form has neither kind.
    QVERIFY2(text.contains(QStringLiteral("第1页共 1页")), qPrintable(text.right(300)));
    QVERIFY(!text.contains(QStringLiteral("Page 1 of")));
    click(f->btn_PrintRpt);
    text = pdf_text(m_pdf);
    QVERIFY(text.contains(QStringLiteral("原料A")));
    QVERIFY(!text.contains(QStringLiteral("Page 1 of")) && !text.contains(QStringLiteral("第1页")));
}

void tst_prodin1::withoutAmountRight_noPricesAnywhere()
{
    // With amount right off, the grid drops amount and unitprice but keeps the material quantity,
    // and neither print shows any money.
    rvglobal1().setPgmFunkey(QStringLiteral("YYYYYYYYYYYN"));
    Tfrm_prodin1 *f = openReport();
    QVERIFY(!f->AmountRight);
    click(f->btn_Query);
    QCOMPARE(f->Grid_Master->columnOfField(QStringLiteral("amount")), -1);
    QCOMPARE(f->Grid_Master->columnOfField(QStringLiteral("unitprice")), -1);
    QVERIFY(f->Grid_Master->columnOfField(QStringLiteral("qtyl")) >= 0);
    if (!have_pdftotext())
        return;
    click(f->btn_PrintRpt);
    QString text = pdf_text(m_pdf);
    QVERIFY(text.contains(QStringLiteral("原料A")));
    QVERIFY(!text.contains(QStringLiteral("生产金额")) && !text.contains(QStringLiteral("125.00")));
    click(f->btn_ProdPrint);
    text = pdf_text(m_pdf);
    QVERIFY(text.contains(QStringLiteral("生产报表")));
    QVERIFY(!text.contains(QStringLiteral("生产金额")) && !text.contains(QStringLiteral("250.00")));
}

void tst_prodin1::badDates_refused()
{
    Tfrm_prodin1 *f = openReport();
    // A from-date after the to-date, and a range reaching 8001 days back, are both refused with
    // the same message, and printing stays disabled.
    for (const auto &[from, to] : {std::pair{0, -1}, std::pair{-8001, 0}}) {
        f->FromBookDate->setDate(QDate::currentDate().addDays(from));
        f->ToBookDate->setDate(QDate::currentDate().addDays(to));
        m_s.boxes->clear();
        click(f->btn_Query);
        QCOMPARE(m_s.boxes->last_text(), QStringLiteral("生产日期设置不对!"));
        QVERIFY(!f->btn_PrintRpt->isEnabled());
    }
}

void tst_prodin1::reportCentreRun_printsNothing()
{
    // the screen prints only through its own buttons, after a query
    run_report_centre(QStringLiteral("PRODIN1"), QString(), rdArchiveFile, true);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_rptjob where reportid='PRODIN1'")),
             QStringLiteral("0"));
}

// Builds the SQL without a database. January becomes a half-open range ending at 1 February 00:00,
// so 31 January counts at any hour. The quote in O'Neil is doubled, and an empty number adds no
// vtxno clause.
void tst_prodin1::statement_rangeAndFilters()
{
    Prodin1Filter f;
    f.FromDate = QDate(2024, 1, 1);
    f.ToDate = QDate(2024, 1, 31);
    f.ItemNameL = QStringLiteral("O'Neil");
    const QString sql = prodin1_documents_sql(f);
    QVERIFY2(sql.contains(
                 QStringLiteral("h.bookdate>='01/01/2024 00:00:00' and h.bookdate<'02/01/2024 00:00:00'")),
             qPrintable(sql));
    QVERIFY(sql.contains(QStringLiteral(" and l.itemcname like '%O''Neil%'")));
    QVERIFY(!sql.contains(QStringLiteral("h.vtxno like")));
}

QTEST_MAIN(tst_prodin1)
#include "tst_prodin1.moc"
