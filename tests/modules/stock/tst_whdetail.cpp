// The item in/out detail report on movements posted by the triggers: exact and part filters, the date
// limits, the amount right, the printed report read back from PDF (a page per item on request) and the
// English captions.

#include "stock_posting.h"

#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/report_output.h"
#include "modules/all/all_forms.h"
#include "modules/stock/whdetail.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>

// All postings are in DW1. DTA1 has a receipt 400 days back plus today's receipt and delivery,
// while DTA12 and DTB have one receipt each today.
class tst_whdetail : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void query_exactOrPartOfTheItem();
    void query_datesBackTo9000Days();
    void amountRight_priceColumn();
    void print_movementsOfTheRangePerItem();
    void english_captionsTextsAndReport();

private:
    // Opens a shown screen with LoadDefaultParams applied, which sets the range from the first of
    // this month to today.
    Tfrm_whdetail *openReport();

    ScreenSession m_s;
    std::unique_ptr<StockPosting> m_post;
    std::unique_ptr<PreviewCapture> m_preview;
};

void tst_whdetail::init()
{
    QVERIFY(m_s.start());
    register_modules_forms();
    m_post = std::make_unique<StockPosting>(m_s);
    m_preview = std::make_unique<PreviewCapture>();
    m_post->warehouse(QStringLiteral("DW1"), QStringLiteral("明细仓"));
    m_post->item(QStringLiteral("DTA1"), QStringLiteral("明细一"));
    m_post->item(QStringLiteral("DTA12"), QStringLiteral("明细十二"));
    m_post->item(QStringLiteral("DTB"), QStringLiteral("明细乙"));
    const QDate today = QDate::currentDate();
    // 400 days back lies outside the default range but inside the 9000-day limit, so it gives DTA1
    // a third movement only in the long-range query.
    m_post->receive(QStringLiteral("DTA1"), QStringLiteral("DW1"), 30, 4.25,
                    QDateTime(today.addDays(-400), QTime(9, 0)));
    m_post->receive(QStringLiteral("DTA1"), QStringLiteral("DW1"), 11, 4.25, QDateTime(today, QTime(9, 0)));
    m_post->receive(QStringLiteral("DTA12"), QStringLiteral("DW1"), 12, 3, QDateTime(today, QTime(9, 5)));
    m_post->receive(QStringLiteral("DTB"), QStringLiteral("DW1"), 13, 2, QDateTime(today, QTime(9, 10)));
    m_post->deliver(QStringLiteral("DTA1"), QStringLiteral("DW1"), 7, 9, today);
}

void tst_whdetail::cleanup()
{
    m_preview.reset();
    m_post.reset();
    // The language is global in dm_master1 and the English test sets it to E, so it is put back to
    // C before the next slot. The null check skips this when dm_master1 is gone.
    if (dm_master1)
        dm_master1->LanguageID = QStringLiteral("C");
    m_s.stop<Tfrm_whdetail>();
}

Tfrm_whdetail *tst_whdetail::openReport()
{
    auto *f = make_form<Tfrm_whdetail>();
    f->LoadDefaultParams();
    f->show();
    return f;
}

void tst_whdetail::query_exactOrPartOfTheItem()
{
    Tfrm_whdetail *f = openReport();
    // The default start is the day after the previous month's last day, i.e. the first of this
    // month.
    QCOMPARE(f->FromBookDate->date(), prev_month_end(QDate::currentDate()).addDays(1));
    QCOMPARE(f->ToBookDate->date(), QDate::currentDate());
    QVERIFY(!f->btn_PrintRpt->isEnabled());
    const struct
    {
        const char *code;
        bool exact;
        QStringList items;
    } cases[] = {{"DTA1", true, {"DTA1"}},
                 {"DTA1", false, {"DTA1", "DTA12"}},
                 {"DT", false, {"DTA1", "DTA12", "DTB"}}};
    for (const auto &c : cases) {
        f->Edit_ItemNO->setText(QLatin1String(c.code));
        f->cb_JingQueFind->setChecked(c.exact);
        click(f->btn_Query);
        QStringList items;
        // Item numbers are collected once each, in the order the table lists them, because an item
        // may have several movements.
        for (f->table()->First(); !f->table()->Eof(); f->table()->Next())
            if (!items.contains(f->table()->FieldByName(QStringLiteral("oitemno"))->asString()))
                items << f->table()->FieldByName(QStringLiteral("oitemno"))->asString();
        QCOMPARE(items, c.items);
    }
    // the receipt of 400 days ago is outside this month; DTA1 has today's receipt and the delivery
    f->Edit_ItemNO->setText(QStringLiteral("DTA1"));
    f->cb_JingQueFind->setChecked(true);
    click(f->btn_Query);
    // The two rows are today's receipt of 11 and delivery of 7.
    QCOMPARE(f->table()->RecordCount(), 2);
    QCOMPARE(f->StatusBar_rpt->currentMessage(), QStringLiteral("记录数=2"));
    QVERIFY(f->btn_PrintRpt->isEnabled());
    // by name, exactly
    f->Edit_ItemNO->clear();
    // The item code was cleared, so only the name filter applies, with exact match still on. DTB's
    // single receipt comes back.
    f->Edit_CName->setText(QStringLiteral("明细乙"));
    click(f->btn_Query);
    QCOMPARE(f->table()->RecordCount(), 1);
}

void tst_whdetail::query_datesBackTo9000Days()
{
    Tfrm_whdetail *f = openReport();
    f->Edit_ItemNO->setText(QStringLiteral("DTA1"));
    f->cb_JingQueFind->setChecked(true);
    // 9000 days back is accepted with no message, and the 400-day-old receipt adds a third DTA1
    // row.
    f->FromBookDate->setDate(QDate::currentDate().addDays(-9000));
    m_s.boxes->clear();
    click(f->btn_Query);
    QCOMPARE(m_s.boxes->last_text(), QString());
    QCOMPARE(f->table()->RecordCount(), 3);
    // One day further back brings the date error. So does a start after the end, checked below.
    f->FromBookDate->setDate(QDate::currentDate().addDays(-9001));
    click(f->btn_Query);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("日期设置不对!"));
    f->FromBookDate->setDate(QDate::currentDate());
    f->ToBookDate->setDate(QDate::currentDate().addDays(-1));
    // The boxes are cleared so that the error read next comes from this click.
    m_s.boxes->clear();
    click(f->btn_Query);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("日期设置不对!"));
}

void tst_whdetail::amountRight_priceColumn()
{
    for (const bool right : {true, false}) {
        // Twelve flags are set and only the last differs. With Y, the price column is in the grid
        // and the price appears in print.
        rvglobal1().setPgmFunkey(right ? QStringLiteral("YYYYYYYYYYYY") : QStringLiteral("YYYYYYYYYYYN"));
        // The flag is set before the form is made, and each pass gets its own form.
        std::unique_ptr<Tfrm_whdetail> f(openReport());
        click(f->btn_Query);
        QCOMPARE(f->Grid_Master->columnOfField(QStringLiteral("ounitprice")) >= 0, right);
        click(f->btn_PrintRpt);
        if (have_pdftotext()) {
            const QString text = m_preview->text();
            QCOMPARE(text.contains(QStringLiteral("单价")), right);
            // 4.25 is DTA1's receipt price, so it must appear in print exactly when the right is
            // given.
            QCOMPARE(text.contains(QStringLiteral("4.25")), right);
        }
    }
}

void tst_whdetail::print_movementsOfTheRangePerItem()
{
    if (!have_pdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Tfrm_whdetail *f = openReport();
    f->Edit_ItemNO->setText(QStringLiteral("DT"));
    click(f->btn_Query);
    // The part code DT gives today's four movements.
    QCOMPARE(f->table()->RecordCount(), 4);
    // The start date is captured as "yyyy/MM/dd" before the editor is changed below.
    const QString from = f->FromBookDate->date().toString(QStringLiteral("yyyy/MM/dd"));
    // the title keeps the dates of the query even when the editors changed since
    f->FromBookDate->setDate(QDate(2001, 1, 1));
    f->CB_NewPage->setChecked(false);
    click(f->btn_PrintRpt);
    QString text = m_preview->text();
    QVERIFY2(text.contains(QStringLiteral("从") + from + QStringLiteral(" 到 ")
                           + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))
                           + QStringLiteral(" 物料进出库明细报表")),
             qPrintable(text));
    // There is one group heading per item: DTA1, DTA12 and DTB.
    QCOMPARE(text.count(QStringLiteral("物品编号:")), 3);
    QVERIFY(text.contains(QStringLiteral("明细十二")) && text.contains(QStringLiteral("DW1")));
    QVERIFY(text.contains(QStringLiteral("采购入库 SI")) && text.contains(QStringLiteral("销售出货 SO")));
    // The delivery prints as a negative quantity, -7.00, alongside the receipt's 11.00.
    QVERIFY(text.contains(QStringLiteral("-7.00")) && text.contains(QStringLiteral("11.00")));
    // DTA1's group: 11 in, 7 out
    QVERIFY(text.contains(QStringLiteral("4.00")));
    // pdftotext separates pages with form feeds. Without new-page printing, everything fits on one
    // page.
    QCOMPARE(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), 1);
    f->CB_NewPage->setChecked(true);
    click(f->btn_PrintRpt);
    text = m_preview->text();
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // With a new page per item there are three pages in item order, DTA1 first and DTB last.
    QCOMPARE(pages.size(), 3);
    QVERIFY(pages[0].contains(QStringLiteral("DTA1")) && !pages[0].contains(QStringLiteral("DTB")));
    QVERIFY(pages[2].contains(QStringLiteral("DTB")));
}

void tst_whdetail::english_captionsTextsAndReport()
{
    // The language is set before the form opens, so its captions are built in English.
    dm_master1->LanguageID = QStringLiteral("E");
    Tfrm_whdetail *f = openReport();
    QVERIFY(f->english());
    QCOMPARE(f->btn_Query->text(), QStringLiteral("Query"));
    QCOMPARE(f->cb_JingQueFind->text(), QStringLiteral("Nicety Find"));
    QCOMPARE(f->CB_NewPage->text(), QStringLiteral("Paging Print"));
    f->Edit_ItemNO->setText(QStringLiteral("DTB"));
    click(f->btn_Query);
    QCOMPARE(f->StatusBar_rpt->currentMessage(), QStringLiteral("Records=1"));
    QCOMPARE(f->Grid_Master->columnTitle(f->Grid_Master->columnOfField(QStringLiteral("oitemno"))),
             QStringLiteral("Item No."));
    // The remark on DTB's movement begins with the English receipt text.
    QVERIFY(f->table()
                ->FieldByName(QStringLiteral("oremark"))
                ->asString()
                .startsWith(QStringLiteral("Goods Receipt")));
    // An end date the day before the start gives the English date error.
    f->ToBookDate->setDate(f->FromBookDate->date().addDays(-1));
    m_s.boxes->clear();
    click(f->btn_Query);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Error: Date had error!"));
    // The range is restored and the query rerun, so the print has rows.
    f->ToBookDate->setDate(QDate::currentDate());
    click(f->btn_Query);
    click(f->btn_PrintRpt);
    if (have_pdftotext()) {
        const QString text = m_preview->text();
        QVERIFY2(text.contains(QStringLiteral("Item In/Out Warehouse Detail Report")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral(" From")) && text.contains(QStringLiteral("Item No.:")));
        // The Chinese item label must not appear anywhere in the English print.
        QVERIFY(text.contains(QStringLiteral("Quantity")) && !text.contains(QStringLiteral("物品编号")));
    }
}

QTEST_MAIN(tst_whdetail)
#include "tst_whdetail.moc"
