// The stock query and the stock warning on stock posted by receipts and deliveries through the
// database's triggers: sums and average prices, the lazily loaded ledger and receipt layers with their
// footers, the three rights, both printed reports read back from PDF, and the warning list.

#include "stock_posting.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/grid_footer.h"
#include "framework/kwdbgrid.h"
#include "framework/report_output.h"
#include "modules/all/all_forms.h"
#include "modules/stock/stock_query_rules.h"
#include "modules/stock/stock_tables.h"
#include "modules/stock/whquery.h"
#include "modules/stock/whwarning.h"
#include "support/raised_message.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

// Each test slot runs between init and cleanup, so every test starts from a fresh screen session
// holding only the two warehouses and two items made in init plus whatever the test posts itself.
class tst_whquery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void query_sumsAveragePricesAndTheStockFlag();
    void detailPages_loadOnceForEachRowWithFooters();
    void detailPages_clearedBySearchWithoutRows();
    void rights_pagesPrintAndAmounts();
    void print_detailedAndSummaryReports();
    void print_groupsSurviveATitleClick();
    void averagePrice_zeroWithinTheTolerance();
    void rules_statementsQuoteEveryText();
    void warning_listsItemsOutsideTheirLimitsAndPrints();

private:
    // Builds and shows the query screen with the item pattern typed but the search not yet run;
    // callers click btn_Query themselves.
    Tfrm_whquery *openQuery(const QString &itemPattern);
    void postStandardStock();

    // The session every test runs in; the posting helper is built on it and must be released
    // before it stops.
    ScreenSession m_s;
    std::unique_ptr<StockPosting> m_post;
    std::unique_ptr<PreviewCapture> m_preview;
    // Keys returned by the two SW1 receipts of STKA in postStandardStock.
    QString m_layer1, m_layer2;
};

// The session must start before the posting helper is built on it, and the two warehouses and
// items exist before any test posts stock against them.
void tst_whquery::init()
{
    QVERIFY(m_s.start());
    register_modules_forms();
    m_post = std::make_unique<StockPosting>(m_s);
    m_preview = std::make_unique<PreviewCapture>();
    m_post->warehouse(QStringLiteral("SW1"), QStringLiteral("一号仓"));
    m_post->warehouse(QStringLiteral("SW2"), QStringLiteral("二号仓"));
    m_post->item(QStringLiteral("STKA"), QStringLiteral("甲料"));
    m_post->item(QStringLiteral("STKB"), QStringLiteral("乙料"));
}

// Teardown runs in the reverse order of init, so the preview capture and the posting helper go
// before the session they depend on stops.
void tst_whquery::cleanup()
{
    m_preview.reset();
    m_post.reset();
    m_s.stop<Tfrm_whquery>();
}

// STKA: 10 @ 5 and 10 @ 6 into SW1, 15 delivered (5 @ 6 left), 4 @ 2.5 into SW2; STKB: 2 in and out.
void tst_whquery::postStandardStock()
{
    // Receipts are stamped a minute apart from five days back, so their order is fixed and the
    // oldest layer is the 10 @ 5 one.
    const QDateTime t0(QDate::currentDate().addDays(-5), QTime(9, 0));
    m_layer1 = m_post->receive(QStringLiteral("STKA"), QStringLiteral("SW1"), 10, 5, t0);
    m_layer2 = m_post->receive(QStringLiteral("STKA"), QStringLiteral("SW1"), 10, 6, t0.addSecs(60),
                               QStringLiteral("V00000002"));
    m_post->receive(QStringLiteral("STKA"), QStringLiteral("SW2"), 4, 2.5, t0.addSecs(120));
    m_post->receive(QStringLiteral("STKB"), QStringLiteral("SW1"), 2, 1, t0.addSecs(180));
    // The 15 delivered from SW1 take all 10 of the first layer and 5 of the second, leaving 5 @ 6
    // worth 30 on hand.
    m_post->deliver(QStringLiteral("STKA"), QStringLiteral("SW1"), 15, 9, QDate::currentDate());
    m_post->deliver(QStringLiteral("STKB"), QStringLiteral("SW1"), 2, 3, QDate::currentDate());
}

Tfrm_whquery *tst_whquery::openQuery(const QString &itemPattern)
{
    auto *f = make_form<Tfrm_whquery>();
    f->show();
    f->EditItemNo->setText(itemPattern);
    return f;
}

void tst_whquery::query_sumsAveragePricesAndTheStockFlag()
{
    postStandardStock();
    Tfrm_whquery *f = openQuery(QStringLiteral("STK"));
    // Printing stays disabled until a search has filled the result set.
    QVERIFY(!f->btn_PrintRpt->isEnabled());
    click(f->btn_Query);
    // The pattern STK matches three item and warehouse pairs: STKA/SW1, STKA/SW2 and STKB/SW1.
    QCOMPARE(f->ds_WHH->RecordCount(), 3);
    QCOMPARE(f->statusText(Tfrm_zform::PanelMsg), QStringLiteral("记录数=3"));
    QVERIFY(f->btn_PrintRpt->isEnabled());
    // sorted on item and warehouse
    QStringList rows;
    for (f->ds_WHH->First(); !f->ds_WHH->Eof(); f->ds_WHH->Next())
        rows << QStringLiteral("%1/%2 %3 %4 %5")
                    .arg(f->ds_WHH->FieldByName("itemno")->asString(),
                         f->ds_WHH->FieldByName("whvno")->asString())
                    .arg(f->ds_WHH->FieldByName("qty")->asFloat())
                    .arg(f->ds_WHH->FieldByName("allamt")->asFloat())
                    .arg(f->ds_WHH->FieldByName("avgprice")->asFloat());
    // STKA/SW1 holds 5 worth 30, so its average is 30 / 5 = 6; STKB was received and delivered in
    // full and is still listed with zeros.
    QCOMPARE(rows, (QStringList{"STKA/SW1 5 30 6", "STKA/SW2 4 10 2.5", "STKB/SW1 0 0 0"}));
    QVERIFY(f->Grid_whh->columnOfField(QStringLiteral("allamt")) >= 0);
    QVERIFY(f->Grid_whh->isTitleHighlighted(f->Grid_whh->columnOfField(QStringLiteral("itemno"))));

    // With the stock flag set, rows without stock drop out, so STKB/SW1 goes and 2 rows remain.
    f->cb_hadqty->setChecked(true);
    click(f->btn_Query);
    QCOMPARE(f->ds_WHH->RecordCount(), 2);
    f->EditItemNo->clear();
    // The name part 乙 matches only STKB; the stock flag is cleared again so its zero row comes
    // back.
    f->EditCName->setText(QStringLiteral("乙"));
    f->cb_hadqty->setChecked(false);
    click(f->btn_Query);
    QCOMPARE(f->ds_WHH->RecordCount(), 1);
    f->EditCName->clear();
    // Only STKA was received into SW2, so the warehouse filter leaves one row, and its warehouse
    // name is read from the warehouse record.
    f->Edit_WHvNo->setText(QStringLiteral("SW2"));
    click(f->btn_Query);
    QCOMPARE(f->ds_WHH->RecordCount(), 1);
    QCOMPARE(f->ds_WHH->FieldByName("whcname")->asString(), QStringLiteral("二号仓"));
}

void tst_whquery::detailPages_loadOnceForEachRowWithFooters()
{
    postStandardStock();
    // a layer with 0.00005 left counts as used up (the database keeps 4 decimals); one with 0.0001 left
    // is still there
    const QDateTime t1(QDate::currentDate().addDays(-1), QTime(9, 0));
    // Two extra one-piece layers; the updates below leave 1 - 0.99995 = 0.00005 on the first and 1
    // - 0.9999 = 0.0001 on the second.
    const QString crumb = m_post->receive(QStringLiteral("STKA"), QStringLiteral("SW1"), 1, 1, t1);
    const QString tiny = m_post->receive(QStringLiteral("STKA"), QStringLiteral("SW1"), 1, 1, t1.addSecs(1));
    QCOMPARE(m_s.owner(QStringLiteral("update WHM set USEQTY = 0.99995 where KEYNO = '%1'").arg(crumb)),
             QString());
    QCOMPARE(m_s.owner(QStringLiteral("update WHM set USEQTY = 0.9999 where KEYNO = '%1'").arg(tiny)),
             QString());
    Tfrm_whquery *f = openQuery(QStringLiteral("STKA"));
    click(f->btn_Query);
    QVERIFY(
        f->ds_WHH->Locate(QStringLiteral("itemno;whvno"), {QStringLiteral("STKA"), QStringLiteral("SW1")}));

    // Opening the ledger page loads the movements of the row selected on the first page.
    f->PageControl1->setCurrentIndex(1);
    QCOMPARE(f->PageControl1->currentIndex(), 1);
    // two receipts of 10, two of 1, two takes of the delivery (10 and 5): signed sum 7
    QCOMPARE(f->ds_WHL->RecordCount(), 6);
    // 10 + 10 + 1 + 1 - 10 - 5 = 7.
    QCOMPARE(f->footer_whl->footer(QStringLiteral("qty")), QStringLiteral("7.00"));
    QCOMPARE(f->statusText(Tfrm_zform::PanelMsg), QStringLiteral("记录数=6"));
    // The ledger page's header edits show the item of the selected row.
    QCOMPARE(f->Edit_whlItemNo->text(), QStringLiteral("STKA"));
    QCOMPARE(f->Edit_whlCName->text(), QStringLiteral("甲料"));
    // newest movement first
    QVERIFY(
        f->ds_WHL->FieldByName("lastupdate")->asDateTime()
        >= f->ds_WHL->FieldValue(f->ds_WHL->RecordCount() - 1, f->ds_WHL->FieldByName("lastupdate")->Index())
               .toDateTime());
    QVERIFY(!f->ds_WHL->FieldByName("ocname")->asString().isEmpty());

    // The receipt-layer page keeps only layers above the tolerance, so the 0.00005 crumb is left
    // out.
    f->PageControl1->setCurrentIndex(2);
    // the oldest open layer first: 5 left of the second, then the 0.0001 crumb
    QCOMPARE(f->ds_WHM->RecordCount(), 2);
    QCOMPARE(f->ds_WHM->FieldByName("chaqty")->asFloat(), 5.0);
    QCOMPARE(f->ds_WHM->FieldByName("vendorcname")->asString(),
             m_s.scalar(QStringLiteral("select cname from vendor where vendorid='V00000002'")));
    // The 10 of the second layer plus the 1 of the 0.0001 layer.
    QCOMPARE(f->footer_WHM->footer(QStringLiteral("inqty")), QStringLiteral("11.00"));
    QCOMPARE(f->footer_WHM->footer(QStringLiteral("useqty")), QStringLiteral("6.00")); // 5 + 0.9999
    QCOMPARE(f->footer_WHM->footer(QStringLiteral("chaqty")), QStringLiteral("5.00")); // 5 + 0.0001

    // back and forth with the same row selected: nothing is reloaded
    m_post->receive(QStringLiteral("STKA"), QStringLiteral("SW1"), 3, 7, t1.addSecs(5));
    // A receipt of 3 was posted after the ledger loaded; flipping pages with the same row still
    // shows 6 rows, so the ledger was not queried again.
    f->PageControl1->setCurrentIndex(0);
    f->PageControl1->setCurrentIndex(1);
    QCOMPARE(f->ds_WHL->RecordCount(), 6);
    // another warehouse of the same item: its own ledger
    f->PageControl1->setCurrentIndex(0);
    QVERIFY(
        f->ds_WHH->Locate(QStringLiteral("itemno;whvno"), {QStringLiteral("STKA"), QStringLiteral("SW2")}));
    f->PageControl1->setCurrentIndex(1);
    // SW2 holds only the single receipt of 4.
    QCOMPARE(f->ds_WHL->RecordCount(), 1);
    QCOMPARE(f->footer_whl->footer(QStringLiteral("qty")), QStringLiteral("4.00"));
    // a new search forgets what was loaded
    click(f->btn_Query);
    // A new search returns the screen to the first page and drops the loaded ledger and layers.
    QCOMPARE(f->PageControl1->currentIndex(), 0);
    QVERIFY(
        f->ds_WHH->Locate(QStringLiteral("itemno;whvno"), {QStringLiteral("STKA"), QStringLiteral("SW1")}));
    f->PageControl1->setCurrentIndex(1);
    // Loaded afresh, the ledger now includes the later receipt of 3.
    QCOMPARE(f->ds_WHL->RecordCount(), 7);
}

// After a search finds nothing, both detail pages show empty data sets, blank footers and blank
// header edits instead of the previous row's details.
void tst_whquery::detailPages_clearedBySearchWithoutRows()
{
    postStandardStock();
    Tfrm_whquery *f = openQuery(QStringLiteral("STKA"));
    click(f->btn_Query);
    f->PageControl1->setCurrentIndex(1);
    f->PageControl1->setCurrentIndex(2);
    QVERIFY(f->ds_WHL->RecordCount() > 0 && f->ds_WHM->RecordCount() > 0);
    f->EditItemNo->setText(QStringLiteral("NOSUCHITEM"));
    click(f->btn_Query);
    QCOMPARE(f->ds_WHH->RecordCount(), 0);
    QCOMPARE(f->statusText(Tfrm_zform::PanelMsg), QStringLiteral("记录数=0"));
    f->PageControl1->setCurrentIndex(1);
    QCOMPARE(f->ds_WHL->RecordCount(), 0);
    QCOMPARE(f->footer_whl->footer(QStringLiteral("qty")), QString());
    QCOMPARE(f->Edit_whlItemNo->text(), QString());
    f->PageControl1->setCurrentIndex(2);
    QCOMPARE(f->ds_WHM->RecordCount(), 0);
    QCOMPARE(f->footer_WHM->footer(QStringLiteral("chaqty")), QString());
}

void tst_whquery::rights_pagesPrintAndAmounts()
{
    postStandardStock();
    // right 2 (detail) and 12 (amounts) missing, 3 (print) there
    rvglobal1().setPgmFunkey(QStringLiteral("YNYYYYYYYYYN"));
    Tfrm_whquery *f = openQuery(QStringLiteral("STK"));
    // The rights string above maps to these three flags.
    QVERIFY(!f->DetailRight && f->PrintRight && !f->AmountRight);
    click(f->btn_Query);
    // Boxes are cleared so last_text can only be the refusal raised by the page switch.
    m_s.boxes->clear();
    f->PageControl1->setCurrentIndex(1);
    // Without the detail right the page switch is undone and the ledger is never loaded.
    QCOMPARE(f->PageControl1->currentIndex(), 0);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("你没有权限查看明细数据 ! "));
    QCOMPARE(f->ds_WHL->Active() && f->ds_WHL->RecordCount() > 0, false);
    // Without the amounts right no grid shows amount or price columns.
    for (TKWDBGrid *grid : {f->Grid_whh, f->grid_whl, f->grid_WHM})
        for (const char *field : {"allamt", "avgprice", "unitprice"})
            QCOMPARE(grid->columnOfField(QLatin1String(field)), -1);
    // The detailed and summary reports are both printed; 30.00 and 6.00 are STKA/SW1's amount and
    // average, which must not appear.
    for (const bool summary : {false, true}) {
        f->cb_ListRpt->setChecked(summary);
        click(f->btn_PrintRpt);
        if (have_pdftotext()) {
            const QString text = m_preview->text();
            QVERIFY2(text.contains(QStringLiteral("STKA")), qPrintable(text));
            for (const char *hidden : {"库存金额", "平均单价", "总金额", "30.00", "6.00"})
                QVERIFY2(!text.contains(QString::fromUtf8(hidden)), hidden);
        }
    }

    // without right 3 printing is refused
    rvglobal1().setPgmFunkey(QStringLiteral("YYNYYYYYYYYY"));
    Tfrm_whquery *g = openQuery(QStringLiteral("STK"));
    click(g->btn_Query);
    // The preview count is kept so the refused print can be shown to open no preview.
    const int previews = m_preview->count;
    // raised_message returns the text of the message raised while the click handler runs.
    QCOMPARE(raised_message([&] { g->btn_PrintRptClick(); }), QStringLiteral("你没有打印权限 !"));
    QCOMPARE(m_preview->count, previews);
    // with right 2 the pages open
    g->PageControl1->setCurrentIndex(2);
    QCOMPARE(g->PageControl1->currentIndex(), 2);
    QVERIFY(g->grid_WHM->columnOfField(QStringLiteral("unitprice")) >= 0);
}

void tst_whquery::print_detailedAndSummaryReports()
{
    if (!have_pdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    postStandardStock();
    rvglobal1().setCompName(QStringLiteral("测试公司"));
    // captioned with the company and the server, as a clerk's screen is
    const QString alias = rvglobal1().CompAliasName(), server = rvglobal1().ServerIp();
    rvglobal1().setCompAliasName(QStringLiteral("沃岚演示"));
    rvglobal1().setServerIp(rvglobal1().ServerLocal());
    Tfrm_whquery *f = openQuery(QStringLiteral("STK"));
    rvglobal1().setCompAliasName(alias);
    rvglobal1().setServerIp(server);
    QVERIFY2(f->windowTitle().contains(QLatin1String("IP:")), qPrintable(f->windowTitle()));
    click(f->btn_Query);
    click(f->btn_PrintRpt);
    QCOMPARE(m_preview->count, 1);
    // the preview's title, which its exports name their files by, is the screen's own
    QCOMPARE(m_preview->caption, QStringLiteral("查询仓库数据"));
    QString text = m_preview->text();
    QString packed = QString(text).remove(QLatin1Char(' '));
    QVERIFY2(packed.contains(QStringLiteral("库存报表")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("测试公司")));
    // One group header per item: STKA and STKB.
    QCOMPARE(text.count(QStringLiteral("物品编号:")), 2);
    QVERIFY(text.contains(QStringLiteral("一号仓")) && text.contains(QStringLiteral("二号仓")));
    // STKA: 9 on hand worth 40 (30 + 10), 4.4444 a piece; STKB nothing, "0.0000"
    QVERIFY2(packed.contains(QStringLiteral("条数=2")), qPrintable(text));
    // STKA holds 5 + 4 = 9 worth 30 + 10 = 40, and 40 / 9 gives 4.4444 at four decimals.
    QVERIFY(text.contains(QStringLiteral("40.00")) && text.contains(QStringLiteral("4.4444")));
    // STKB's zero average is printed with four decimals in the detailed report.
    QVERIFY(text.contains(QStringLiteral("0.0000")));
    QVERIFY(packed.contains(QStringLiteral("总条数=3")) && text.contains(QStringLiteral("总金额")));
    QVERIFY(text.contains(QStringLiteral("打印日期时间:")) && packed.contains(QStringLiteral("第1页共1页")));

    f->cb_ListRpt->setChecked(true);
    click(f->btn_PrintRpt);
    text = m_preview->text();
    packed = QString(text).remove(QLatin1Char(' '));
    QVERIFY2(packed.contains(QStringLiteral("库存汇总报表")), qPrintable(text));
    // one line per item, no warehouse lines
    QVERIFY(!text.contains(QStringLiteral("一号仓")));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Returns the first text line naming the item, or an empty string if none does.
    auto lineOf = [&lines](const QString &item) {
        for (const QString &l : lines)
            if (l.contains(item))
                return l;
        return QString();
    };
    QVERIFY2(lineOf(QStringLiteral("STKA")).contains(QStringLiteral("40.00")), qPrintable(text));
    QVERIFY(lineOf(QStringLiteral("STKA")).contains(QStringLiteral("4.4444")));
    // In the summary report STKB's zero average is printed as 0.00, never 0.0000.
    QVERIFY(lineOf(QStringLiteral("STKB")).trimmed().endsWith(QStringLiteral("0.00")));
    QVERIFY(!lineOf(QStringLiteral("STKB")).contains(QStringLiteral("0.0000")));
}

void tst_whquery::print_groupsSurviveATitleClick()
{
    if (!have_pdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    postStandardStock();
    Tfrm_whquery *f = openQuery(QStringLiteral("STK"));
    click(f->btn_Query);
    // sorted by warehouse alone the item STKA would be split around STKB
    f->Grid_whh->SortByTitle(QStringLiteral("whvno"));
    f->Grid_whh->SortByTitle(QStringLiteral("whvno"));
    click(f->btn_PrintRpt);
    QCOMPARE(m_preview->text().count(QStringLiteral("物品编号:")), 2);
}

void tst_whquery::averagePrice_zeroWithinTheTolerance()
{
    // Each case is amount, quantity, the text used for a zero average, and the expected text.
    const struct
    {
        double amount, qty;
        const char *zero, *expected;
    } cases[] = {{40, 9, "0.0000", "4.4444"},     {12, 1e-7, "0.0000", "0.0000"},
                 {12, -1e-7, "0.00", "0.00"},     {0, 0, "0.00", "0.00"},
                 {1234.5, 1, "0.00", "1,234.50"}, {1, 0.1 + 0.2 - 0.3, "0.00", "0.00"}};
    // A quantity of 1e-7 or -1e-7, or the leftover of 0.1 + 0.2 - 0.3, falls within the tolerance
    // and yields the zero text; 40 / 9 gives 4.4444 and 1234.5 / 1 gives 1,234.50.
    for (const auto &c : cases)
        QCOMPARE(stock_average_price_text(c.amount, c.qty, QLatin1String(c.zero)), QLatin1String(c.expected));
}

void tst_whquery::rules_statementsQuoteEveryText()
{
    // The item text is trimmed, its quote doubled and wrapped in %; empty filters become '%%', and
    // the flag true is passed as 'N'.
    QCOMPARE(
        whquery_sql(QStringLiteral(" O'K "), QString(), QStringLiteral("W"), true),
        QStringLiteral(
            " select itemno,cname,whvno,whcname,qty,unitvno,unitcname,weight,ename,avgprice,allamt,guige "
            "from SP_WHQUERY('%O''K%','%%','%W%','N')"));
    QVERIFY(
        whquery_sql(QString(), QString(), QString(), false).endsWith(QStringLiteral("'%%','%%','%%','Y')")));
    // Ledger and layer statements double the quote in the item number the same way, and the layer
    // statement keeps only rows above the tolerance.
    QVERIFY(whquery_ledger_sql(QStringLiteral("A'1"), QStringLiteral("W1"))
                .endsWith(QStringLiteral("where l.itemno='A''1' and l.whvno='W1'")));
    QVERIFY(whquery_layers_sql(QStringLiteral("A'1"), QStringLiteral("W1"))
                .endsWith(QStringLiteral("where m.itemno='A''1' and m.whvno='W1' and m.chaqty>QTY_TOL()")));
    // Dates are written as month/day/year at midnight; mode E filters on the item number with its
    // quote doubled.
    const QString detail = whdetail_sql(QDate(2024, 1, 2), QDate(2024, 2, 3), QStringLiteral("E"),
                                        QStringLiteral("X'"), QString(), true);
    QVERIFY2(detail.contains(QStringLiteral(
                 "SP_WHDETAIL('ALL','01/02/2024 00:00:00','02/03/2024 00:00:00','E') where 1=1 "
                 " and oitemno='X'''")),
             qPrintable(detail));
    // Mode C filters on the item name with a like pattern.
    QVERIFY(whdetail_sql(QDate(2024, 1, 2), QDate(2024, 2, 3), QStringLiteral("C"), QString(),
                         QStringLiteral("钢"), false)
                .endsWith(QStringLiteral(" and oitemcname like '%钢%'")));
}

void tst_whquery::warning_listsItemsOutsideTheirLimitsAndPrints()
{
    // STKLOW receives 4 against a limit of 10 and STKHIGH 8 against a limit of 5, so both fall
    // outside their limits.
    m_post->item(QStringLiteral("STKLOW"), QStringLiteral("少料"), 10, 0);
    m_post->item(QStringLiteral("STKHIGH"), QStringLiteral("多料"), 0, 5);
    m_post->receive(QStringLiteral("STKLOW"), QStringLiteral("SW1"), 4, 1,
                    QDateTime::currentDateTime().addDays(-1));
    m_post->receive(QStringLiteral("STKHIGH"), QStringLiteral("SW1"), 8, 1,
                    QDateTime::currentDateTime().addDays(-1));
    std::unique_ptr<Tfrm_whwarning> f(make_form<Tfrm_whwarning>());
    f->show();
    QVERIFY(f->btn_PrintRpt->isEnabled());
    QVERIFY(f->ds_warning->Locate(QStringLiteral("itemno"), QStringLiteral("STKLOW")));
    // The shortfall is 10 - 4 = 6.
    QCOMPARE(f->ds_warning->FieldByName("chaqty")->asFloat(), 6.0);
    const QString lowFlag = f->ds_warning->FieldByName("sortflag")->asString();
    QVERIFY(f->ds_warning->Locate(QStringLiteral("itemno"), QStringLiteral("STKHIGH")));
    // The excess is 8 - 5 = 3; its sort group must come after the shortfall's.
    QCOMPARE(f->ds_warning->FieldByName("chaqty")->asFloat(), 3.0);
    QVERIFY(lowFlag < f->ds_warning->FieldByName("sortflag")->asString());
    // ordered by group, then item
    f->ds_warning->First();
    QString previous;
    // Each row's group followed by its item number must never be smaller than the row before.
    for (; !f->ds_warning->Eof(); f->ds_warning->Next()) {
        const QString key = f->ds_warning->FieldByName("sortflag")->asString()
                            + f->ds_warning->FieldByName("itemno")->asString();
        QVERIFY(previous <= key);
        previous = key;
    }
    // The status bar shows the same count text the rules produce for the list's size.
    QCOMPARE(f->statusText(Tfrm_zform::PanelMsg), stock_record_count_text(f->ds_warning->RecordCount()));
    click(f->btn_PrintRpt);
    QCOMPARE(m_preview->count, 1);
    if (have_pdftotext()) {
        const QString text = m_preview->text();
        QVERIFY2(text.contains(QStringLiteral("库存预警报表")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("STKLOW")) && text.contains(QStringLiteral("少料")));
        // The report carries the limit 10.00 and the shortfall 6.00 of STKLOW.
        QVERIFY(text.contains(QStringLiteral("10.00")) && text.contains(QStringLiteral("6.00")));
    }
    // Closing hides the screen.
    click(f->btn_Close);
    QVERIFY(!f->isVisible());
}

QTEST_MAIN(tst_whquery)
#include "tst_whquery.moc"
