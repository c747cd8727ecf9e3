// The goods-receipt report on a stored receipt: the query, the printed list and receipt notes read back
// from PDF with pdftotext, the amount right, the defaults, Enter in the filters, the report centre's run
// and the preview's Excel export.

#include "support/screen_fixture.h"

#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/ini_file.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/list_parameters.h"
#include "framework/report_output.h"
#include "framework/rptsel.h"
#include "framework/report_query_rules.h"
#include "modules/all/all_forms.h"
#include "modules/purchasing/stockin1.h"
#include "modules/purchasing/receipt_report_rules.h"
#include "support/pdf_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>

namespace {

// Reports whether the Excel checks can run: the interpreter must exist at that fixed path and a
// one-line import of xlrd must exit with status 0.
bool have_xlrd()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3"))
           && QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"), QStringLiteral("import xlrd")})
                  == 0;
}

} // namespace

// Each slot runs against a fresh session from init, so receipts stored by one test are read back
// only by that same test through the report screen.
class tst_stockin1 : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void query_listsTheLinesOfValidReceipts();
    void query_refusesBadDates();
    void printList_pdfHoldsTitleReceiptQuantitiesAndPageFooters();
    void printNotes_onePerReceipt();
    void withoutAmountRight_noPricesAnywhere();
    void defaults_fromIniWithDatesAndKeywords();
    void reportCentreRun_printsNothing();
    void enterInTheFilters_queriesWithoutPrinting();
    void previewExcel_holdsOnlyTheColumnsShown();
    void rules_statementConditions();
    void export_writesTheGridShownWithoutAmountsWhenNotAllowed();

private:
    // Writes one receipt header and its lines straight into the tables and returns the document
    // number, which the tests then look for in grids and PDF text.
    QString storeReceipt(const QString &vendorName, int lines, const QDate &date,
                         const QString &status = QStringLiteral("O"));
    Tfrm_stockin1 *openReport();
    QString previewPdf();
    // The first row of the first sheet of an Excel file, read back with xlrd, and the sheet's row count;
    // empty when it cannot be read.
    QStringList excelTitles(const QString &file, int *rows = nullptr);

    // The session that starts the database and the screens, and records every message box shown.
    ScreenSession m_s;
    // Holds the previews, exports and report output for one test; a new directory is made in each
    // init.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the PDF written for the most recent preview.
    QString m_pdf;
    // Counts the previews since init; the tests compare it before and after a step to tell whether
    // anything was printed.
    int m_previews = 0;
    TReportPreviewOptions m_options; // of the last preview
    // The first item and the first vendor in the database, used for every stored line and header.
    QString m_item, m_vendor;
};

void tst_stockin1::init()
{
    QVERIFY(m_s.start());
    register_framework_forms();
    register_modules_forms();
    m_dir = std::make_unique<QTemporaryDir>();
    // Report output goes under the temporary directory, so the check for .raf files sees only what
    // this test produced.
    rvglobal1().setRptOutputPath(m_dir->filePath(QStringLiteral("out")));
    m_previews = 0;
    // Stands in for the preview window: each preview is numbered and written to its own
    // preview<N>.pdf, so an earlier file is never overwritten and m_pdf always names the last one.
    set_report_preview_handler([this](TReportPages &pages, const TReportPreviewOptions &options) {
        ++m_previews;
        m_options = options;
        m_pdf = m_dir->filePath(QStringLiteral("preview%1.pdf").arg(m_previews));
        write_report_pdf(pages, m_pdf, QStringLiteral("preview"));
    });
    m_item = m_s.scalar(QStringLiteral("select first 1 itemno from qxitem order by itemno"));
    m_vendor = m_s.scalar(QStringLiteral("select first 1 vendorid from vendor order by vendorid"));
    // Both lookups use "first 1" ordered by key, so an empty item or vendor table leaves them
    // empty and fails here, before any receipt is stored.
    QVERIFY(!m_item.isEmpty() && !m_vendor.isEmpty());
}

void tst_stockin1::cleanup()
{
    // Removed here because the handler captures this and the temporary directory.
    set_report_preview_handler(nullptr);
    m_s.stop<Tfrm_stockin1>();
}

QString tst_stockin1::storeReceipt(const QString &vendorName, int lines, const QDate &date,
                                   const QString &status)
{
    // The same generator gives the receipt key here and each line's WHLKEYNO below, so every value
    // is distinct.
    const QString key = next_key_no();
    const QString vtxno =
        m_s.scalar(QStringLiteral("select odocno from SP_GETNEWDOCNO('STOCKIN', current_timestamp, 'SI')"));
    // The header is always inserted with status O and zero totals; a different status is set
    // afterwards by the update at the end.
    m_s.exec(QStringLiteral(
                 "insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, "
                 "OTAMT, ALLAMT, PAIDAMT, REMARK, STATUS) values ('%1', 'SI', '%2', '%3', '%4', '%5', 0, 0, "
                 "0, 0, 'hdr', 'O')")
                 .arg(key, vtxno, date.toString(QStringLiteral("MM/dd/yyyy")), m_vendor, vendorName));
    // Line i holds quantity 100+i at a unit price of 12.5, so a 3-line receipt has quantities 101,
    // 102, 103 and amounts 1262.5, 1275, 1287.5; the expiry date is ten years ahead.
    for (int i = 1; i <= lines; ++i) {
        const QString whl = next_key_no();
        m_s.exec(
            QStringLiteral(
                "insert into STOCKINL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, WHCNAME, UNITQTY, "
                "UNITNO, UNITNAME, QTY, USEQTY, UNITPRICE, AMOUNT, PRODDATE, ENDDATE, SOURCENO, WHLKEYNO, "
                "REMARK, STATUS) values ('%1', %2, '%3', '测试物品%2', 'PCS', 'WH01', '原料仓', %4, "
                "'PCS', '个', %4, 0, 12.5, %5, current_date, current_date + 3650, '%6', '%6', 'L%2', 'O')")
                .arg(key)
                .arg(i)
                .arg(m_item)
                .arg(100 + i)
                .arg((100 + i) * 12.5)
                .arg(whl));
    }
    // Status O needs no update because the header already holds it.
    if (status != QLatin1String("O"))
        m_s.exec(QStringLiteral("update stockinh set status='%1' where keyno='%2'").arg(status, key));
    return vtxno;
}

Tfrm_stockin1 *tst_stockin1::openReport()
{
    auto *f = make_form<Tfrm_stockin1>();
    // Defaults are loaded before the form is shown, as the screen would be when opened normally.
    f->LoadDefaultParams();
    f->show();
    return f;
}

void tst_stockin1::query_listsTheLinesOfValidReceipts()
{
    // Four receipts: of the voided one (status X) and the one three months back, no line should
    // come out, so the query finds 3 + 2 = 5 lines.
    const QString first = storeReceipt(QStringLiteral("甲供应商"), 3, QDate::currentDate());
    storeReceipt(QStringLiteral("乙供应商"), 2, QDate::currentDate());
    storeReceipt(QStringLiteral("作废供应商"), 4, QDate::currentDate(), QStringLiteral("X"));
    storeReceipt(QStringLiteral("旧供应商"), 4, QDate::currentDate().addMonths(-3));
    Tfrm_stockin1 *f = openReport();
    // Before any query the print and export buttons are off, and receipt-note mode (CB_SelVtxno)
    // is on by default with the item filter disabled.
    QVERIFY(!f->btn_PrintRpt->isEnabled() && !f->btn_DataToExcel->isEnabled());
    QVERIFY(f->CB_SelVtxno->isChecked() && !f->Edit_ItemNO->isEnabled());
    // Moving the start to yesterday keeps today's receipts and leaves out the one dated three
    // months back.
    f->FromBookDate->setDate(QDate::currentDate().addDays(-1));
    click(f->btn_Query);
    QCOMPARE(f->table()->RecordCount(), 5);
    QCOMPARE(f->StatusBar_rpt->currentMessage(), QStringLiteral("记录数=5"));
    QVERIFY(f->btn_PrintRpt->isEnabled() && f->btn_PrintRpt2->isEnabled() && f->btn_DataToExcel->isEnabled());
    // The first record belongs to the first receipt stored, and its unit name comes from UNITNAME
    // of the line.
    QCOMPARE(f->table()->FieldByName(QStringLiteral("vtxno"))->asString(), first);
    QCOMPARE(f->table()->FieldByName(QStringLiteral("whunitname"))->asString(), QStringLiteral("个"));

    // The vendor-name filter matches a part of the name, so one character picks out the 2 lines of
    // the second receipt.
    f->Edit_VendorName->setText(QStringLiteral("乙"));
    click(f->btn_Query);
    QCOMPARE(f->table()->RecordCount(), 2);
    f->Edit_VendorName->setText(QStringLiteral("nobody"));
    click(f->btn_Query);
    QCOMPARE(f->StatusBar_rpt->currentMessage(), QStringLiteral("记录数=0"));
    // A query that finds nothing still enables the print and export buttons.
    QVERIFY(f->btn_PrintRpt->isEnabled() && f->btn_DataToExcel->isEnabled());
}

void tst_stockin1::query_refusesBadDates()
{
    Tfrm_stockin1 *f = openReport();
    const struct
    {
        int from, to;
    } cases[] = {{0, -1}, {-8001, 0}};
    for (const auto &c : cases) {
        f->FromBookDate->setDate(QDate::currentDate().addDays(c.from));
        f->ToBookDate->setDate(QDate::currentDate().addDays(c.to));
        // Cleared each round so last_text shows the message of this click only.
        m_s.boxes->clear();
        click(f->btn_Query);
        QCOMPARE(m_s.boxes->last_text(), QStringLiteral("进货日期设置不对!"));
        QVERIFY(!f->btn_PrintRpt->isEnabled());
    }
}

void tst_stockin1::printList_pdfHoldsTitleReceiptQuantitiesAndPageFooters()
{
    if (!pdftotext_installed())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // Sixty lines are enough for the list to run onto a second page, which the footer checks below
    // rely on.
    const QString vtxno = storeReceipt(QStringLiteral("长单供应商"), 60, QDate::currentDate());
    Tfrm_stockin1 *f = openReport();
    // Leaving receipt-note mode and calling its click handler switches the screen to the plain
    // list.
    f->CB_SelVtxno->setChecked(false);
    f->CB_SelVtxnoClick();
    click(f->btn_Query);
    QCOMPARE(f->table()->RecordCount(), 60);
    click(f->btn_PrintRpt);
    QCOMPARE(m_previews, 1);
    const QString text = pdf_text(m_pdf);
    QVERIFY2(text.contains(QStringLiteral("采购进货报表")), qPrintable(text.left(300)));
    QVERIFY(text.contains(vtxno));
    QVERIFY(text.contains(QStringLiteral("长单供应商")));
    // 101 and 160 are the quantities of the first and last of the 60 lines.
    QVERIFY(text.contains(QStringLiteral("101")) && text.contains(QStringLiteral("160")));
    QVERIFY(text.contains(QStringLiteral("Page 1 of 2")));
    QVERIFY(text.contains(QStringLiteral("Page 2 of 2")));
    QVERIFY(text.contains(QStringLiteral("条数 =")));
    // the sum of the quantities 101..160 and of the amounts
    QVERIFY(text.contains(QStringLiteral("7,830")));
    QVERIFY(text.contains(QStringLiteral("97,875.00")));
    QVERIFY(text.contains(QStringLiteral("总金额")));
    QVERIFY(text.contains(QStringLiteral("*** End of Report ***")));
}

void tst_stockin1::printNotes_onePerReceipt()
{
    if (!pdftotext_installed())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString a = storeReceipt(QStringLiteral("甲供应商"), 2, QDate::currentDate());
    const QString b = storeReceipt(QStringLiteral("乙供应商"), 3, QDate::currentDate());
    Tfrm_stockin1 *f = openReport();
    click(f->btn_Query);
    click(f->btn_PrintRpt2);
    // pdftotext separates pages with form feeds, so the split yields one entry per printed page.
    const QStringList pages = pdf_text(m_pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Two receipts give two notes: the first page holds only receipt a, the second receipt b with
    // its vendor.
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains(QStringLiteral("进仓单")) && pages[0].contains(a) && !pages[0].contains(b));
    QVERIFY(pages[1].contains(b) && pages[1].contains(QStringLiteral("乙供应商")));
    QVERIFY(pages[1].contains(QStringLiteral("送货日期:"))
            && pages[1].contains(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))));
    // 103.00 is the third line of receipt b, quantity 100 + 3.
    QVERIFY(pages[1].contains(QStringLiteral("103.00")) && pages[1].contains(QStringLiteral("仓管:")));

    // not in receipt-note mode the notes are refused
    f->CB_SelVtxno->setChecked(false);
    f->CB_SelVtxnoClick();
    // Pressed through the handler directly; the refusal must add no preview, so the count stays at
    // 1.
    f->btn_PrintRpt2Click();
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("此操作必须选中 打印进仓单 选项!"));
    QCOMPARE(m_previews, 1);
}

void tst_stockin1::withoutAmountRight_noPricesAnywhere()
{
    // With this function-key string the form comes up without AmountRight, as the next check
    // confirms.
    rvglobal1().setPgmFunkey(QStringLiteral("YYYYYYYYYYYN"));
    storeReceipt(QStringLiteral("甲供应商"), 2, QDate::currentDate());
    Tfrm_stockin1 *f = openReport();
    QVERIFY(!f->AmountRight);
    click(f->btn_Query);
    // The amount and price columns are absent from the grid, while the remaining-quantity column
    // stays.
    QCOMPARE(f->Grid_Master->columnOfField(QStringLiteral("amount")), -1);
    QCOMPARE(f->Grid_Master->columnOfField(QStringLiteral("unitprice")), -1);
    QVERIFY(f->Grid_Master->columnOfField(QStringLiteral("chaqty")) >= 0);
    click(f->btn_PrintRpt);
    // The grid checks above run either way; the PDF is checked only where pdftotext is present.
    if (!!pdftotext_installed()) {
        const QString text = pdf_text(m_pdf);
        QVERIFY(text.contains(QStringLiteral("条数 =")));
        QVERIFY(!text.contains(QStringLiteral("金额")));
        // 1,262.50 and 1,275.00 are the amounts of the two lines, 101 × 12.5 and 102 × 12.5.
        QVERIFY(!text.contains(QStringLiteral("1,262.50")) && !text.contains(QStringLiteral("1,275.00")));
    }
}

void tst_stockin1::defaults_fromIniWithDatesAndKeywords()
{
    const QString ini = default_ini_path();
    // Only the start date and vendor are written to the ini, so the end date must fall back to
    // today.
    ini_write(ini, QStringLiteral("STOCKIN1"), QStringLiteral("FromBookDate"), QStringLiteral("2024/03/05"));
    ini_write(ini, QStringLiteral("STOCKIN1"), QStringLiteral("Edit_VendorID"), QStringLiteral("V0"));
    std::unique_ptr<Tfrm_stockin1> f(make_form<Tfrm_stockin1>());
    // Saved to show that loading the defaults leaves the global report date format as it was.
    const QString dateFormat = rvglobal1().RptDateFormat();
    f->LoadDefaultParams();
    QCOMPARE(f->FromBookDate->date(), QDate(2024, 3, 5));
    QCOMPARE(f->ToBookDate->date(), QDate::currentDate());
    QCOMPARE(f->Edit_VendorID->text(), QStringLiteral("V0"));
    QCOMPARE(f->Edit_AddDay->value(), 0); // receipt-note mode clears the expiry filter
    QCOMPARE(rvglobal1().RptDateFormat(), dateFormat);
}

void tst_stockin1::reportCentreRun_printsNothing()
{
    // The screen prints what its query put in the grid, through its own buttons; a run of the report
    // centre (the list screen's print, Enter outside the filters) queries and prints nothing.
    storeReceipt(QStringLiteral("甲供应商"), 2, QDate::currentDate());
    // Run once to an archive file and once to the screen; neither may preview, queue a row in
    // rv_rptjob or write a .raf file.
    run_report_centre(QStringLiteral("STOCKIN1"), QString(), rdArchiveFile, true);
    run_report_centre(QStringLiteral("STOCKIN1"), QString(), rdScreen, true);
    QCOMPARE(m_previews, 0);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_rptjob")), QStringLiteral("0"));
    QVERIFY(QDir(report_output_folder()).entryList({QStringLiteral("*.raf")}, QDir::Files).isEmpty());
}

void tst_stockin1::enterInTheFilters_queriesWithoutPrinting()
{
    const QString vtxno = storeReceipt(QStringLiteral("甲供应商"), 2, QDate::currentDate());
    storeReceipt(QStringLiteral("乙供应商"), 3, QDate::currentDate());
    std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
    // The report centre builds the screen itself, and reportForm hands it back so its fields can
    // be driven.
    centre->LoadReport(QStringLiteral("STOCKIN1"), {}, QString());
    auto *f = qobject_cast<Tfrm_stockin1 *>(centre->reportForm());
    QVERIFY(f);
    centre->show();
    centre->activateWindow();
    // Key events reach the filters only when the centre's window is active.
    QVERIFY(QTest::qWaitForWindowActive(centre.get()));

    f->Edit_VTXNO->setFocus();
    QTest::keyClicks(f->Edit_VTXNO, vtxno);
    // Return in the number field runs the query for that receipt's 2 lines only and keeps the
    // centre open.
    QTest::keyClick(f->Edit_VTXNO, Qt::Key_Return);
    QCOMPARE(m_previews, 0);
    QVERIFY(f->table()->Active());
    QCOMPARE(f->table()->RecordCount(), 2);
    QCOMPARE(f->StatusBar_rpt->currentMessage(), QStringLiteral("记录数=2"));
    QVERIFY(centre->isVisible());

    // the same from a date and with the number cleared: all five lines, still nothing printed
    f->Edit_VTXNO->clear();
    f->ToBookDate->setFocus();
    // Enter on the keypad, sent to whichever widget took focus, must run the query the same way:
    // with the number cleared, both receipts give 2 + 3 = 5 lines.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QCOMPARE(f->table()->RecordCount(), 5);
    QCOMPARE(m_previews, 0);

    // Enter on a print button prints what the query found
    f->btn_PrintRpt2->setFocus();
    // Return on a focused print button does print: one preview, and no job is queued in rv_rptjob.
    QTest::keyClick(f->btn_PrintRpt2, Qt::Key_Return);
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_rptjob")), QStringLiteral("0"));
}

QStringList tst_stockin1::excelTitles(const QString &file, int *rows)
{
    QProcess py;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes python write UTF-8 whatever the locale, so the titles decode with fromUtf8 below.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    py.setProcessEnvironment(env);
    // xlrd logs to stdout unless given a logfile, so its warnings go to the null device and stdout
    // holds just two lines: the row count, then the first row joined with |.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral(
                  "import os, sys, xlrd; s = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w'), "
                  "encoding_override='gbk').sheet_by_index(0); "
                  "print(s.nrows); print('|'.join(str(v) for v in s.row_values(0)))"),
              file});
    // If python fails or prints nothing, out.value gives empty strings, so rows becomes 0 and an
    // empty list is returned.
    py.waitForFinished();
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (rows)
        *rows = out.value(0).toInt();
    const QString titles = out.value(1).trimmed();
    return titles.isEmpty() ? QStringList() : titles.split(QLatin1Char('|'));
}

void tst_stockin1::previewExcel_holdsOnlyTheColumnsShown()
{
    if (!have_xlrd())
        QSKIP("python3-xlrd is not installed");
    storeReceipt(QStringLiteral("甲供应商"), 2, QDate::currentDate());
    // Run once with the amount right (all Y) and once without (last flag N); only the amount title
    // should follow the right.
    for (const bool right : {true, false}) {
        rvglobal1().setPgmFunkey(right ? QStringLiteral("YYYYYYYYYYYY") : QStringLiteral("YYYYYYYYYYYN"));
        std::unique_ptr<Tfrm_stockin1> f(openReport());
        f->CB_SelVtxno->setChecked(false);
        f->CB_SelVtxnoClick();
        click(f->btn_Query);
        // Taken per round, since the preview count carries over from the first round into the
        // second.
        const int before = m_previews;
        click(f->btn_PrintRpt);
        QCOMPARE(m_previews, before + 1);
        const QString file = m_dir->filePath(right ? QStringLiteral("preview_with.xls")
                                                   : QStringLiteral("preview_without.xls"));
        // Exports from the options the handler captured for this preview, that is, the columns of
        // the printed list.
        write_report_excel(m_options, file);
        const QStringList titles = excelTitles(file);
        QVERIFY2(titles.contains(QStringLiteral("物品编号")) && titles.contains(QStringLiteral("进货数量")),
                 qPrintable(titles.join(QLatin1Char('|'))));
        QCOMPARE(titles.contains(QStringLiteral("金额")), right);
        // the unit price is in the rows but not in the list: it never goes out, with the right or without
        for (const QString &t : titles)
            QVERIFY2(!t.contains(QStringLiteral("price"), Qt::CaseInsensitive), qPrintable(t));
        if (!right)
            for (const QString &t : titles)
                QVERIFY2(!t.contains(QStringLiteral("amount"), Qt::CaseInsensitive), qPrintable(t));
    }
}

void tst_stockin1::rules_statementConditions()
{
    Stockin1Filter f;
    f.FromDate = QDate(2024, 1, 1);
    f.ToDate = QDate(2024, 1, 31);
    // Only the date range is set, so the SQL must hold no like clause; dates come out as
    // MM/dd/yyyy at midnight.
    const QString plain = stockin1_query_sql(f, QDate(2024, 2, 1));
    QVERIFY(plain.contains(
        QStringLiteral("h.bookdate>='01/01/2024 00:00:00' and h.bookdate<='01/31/2024 00:00:00'")));
    QVERIFY(!plain.contains(QStringLiteral(" like ")));
    // The padded number is trimmed to '%A%', and the apostrophe in the name is doubled inside the
    // literal.
    f.VtxNo = QStringLiteral(" A ");
    f.VendorName = QStringLiteral("O'Neil");
    f.OnlyExpiring = true;
    f.ExpiryDays = 30;
    const QString sql = stockin1_query_sql(f, QDate(2024, 2, 1));
    QVERIFY(sql.contains(QStringLiteral(" and h.vtxno like '%A%'")));
    QVERIFY(sql.contains(QStringLiteral(" and h.vendorcname like '%O''Neil%'")));
    // The expiry bound is the given day plus ExpiryDays: 2024-02-01 + 30 days in a leap February
    // is 03/02/2024; remaining quantity must exceed the tolerance.
    QVERIFY(
        sql.contains(QStringLiteral(" and l.enddate <='03/02/2024 00:00:00' and l.qty-l.useqty>QTY_TOL()")));
    // The name is the title, then the date and time as yyMMddhhmmss (240305140709), then the
    // suffix, with .xls.
    QCOMPARE(report_export_file_name(QStringLiteral("采购进货报表"),
                                     QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), QStringLiteral("K")),
             QStringLiteral("采购进货报表240305140709K.xls"));
}

void tst_stockin1::export_writesTheGridShownWithoutAmountsWhenNotAllowed()
{
    if (!have_xlrd())
        QSKIP("python3-xlrd is not installed");
    storeReceipt(QStringLiteral("甲供应商"), 2, QDate::currentDate());
    for (const bool right : {true, false}) {
        rvglobal1().setPgmFunkey(right ? QStringLiteral("YYYYYYYYYYYY") : QStringLiteral("YYYYYYYYYYYN"));
        std::unique_ptr<Tfrm_stockin1> f(openReport());
        // The form stays in receipt-note mode here, and the query takes the 2 lines of the one
        // receipt stored.
        click(f->btn_Query);
        QString proposed;
        const QString file =
            m_dir->filePath(right ? QStringLiteral("with.xls") : QStringLiteral("without.xls"));
        // Replaces the save dialog: records the name offered and answers with a file in the
        // temporary directory.
        Tfrm_stockin1::setSaveFileAsker([&](const QString &name) {
            proposed = name;
            return file;
        });
        f->btn_DataToExcelClick();
        Tfrm_stockin1::setSaveFileAsker(nullptr);
        // Proposed in a folder of the clerk's (the documents folder, then the one used last), never the
        // program's working directory.
        QVERIFY2(QFileInfo(proposed).isAbsolute(), qPrintable(proposed));
        QVERIFY(QFileInfo(proposed).fileName().startsWith(QStringLiteral("采购进货报表"))
                && proposed.endsWith(QStringLiteral(".xls")));
        // In the second round the folder offered is the one chosen in the first round, the
        // temporary directory.
        if (!right)
            QCOMPARE(QFileInfo(proposed).absolutePath(), QFileInfo(m_dir->path()).absoluteFilePath());
        int rows = 0;
        const QStringList titles = excelTitles(file, &rows);
        // 3 rows: the title row and the 2 receipt lines.
        QCOMPARE(rows, 3);
        // The export follows the grid's column order, beginning with number, sequence and date.
        QVERIFY(titles.join(QLatin1Char('|')).startsWith(QStringLiteral("进货编号|序号|日期")));
        QCOMPARE(titles.contains(QStringLiteral("金额")), right);
    }
}

QTEST_MAIN(tst_stockin1)
#include "tst_stockin1.moc"
