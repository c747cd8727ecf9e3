#include "modules/stock/whquery.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/rights.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/display_format.h"
#include "framework/error_guard.h"
#include "framework/grid_footer.h"
#include "framework/kwdbgrid.h"
#include "framework/report_output.h"
#include "framework/upper_case_input.h"
#include "framework/widget_helpers.h"
#include "modules/stock/stock_query_rules.h"
#include "modules/stock/stock_tables.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Used both to load ds_WHH and to re-sort it before printing. This keeps one item's rows adjacent,
// as the itemno groups and groupAveragePrice need.
const QStringList ONHAND_SORT{QStringLiteral("itemno"), QStringLiteral("whvno"), QStringLiteral("cname")};

QLineEdit *named_edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// A detail page: the selected on-hand row in "库存总表数据" above the page's grid and its footer.
QWidget *detail_page(QWidget *parent, const char *name, TKWDBGrid *&grid, const char *gridName,
                     TKWGridFooter *&footer, QLineEdit *&itemNo, QLineEdit *&cname, QLineEdit *&qty)
{
    // The grid, footer and three edits are returned through the reference parameters, so the
    // caller's member pointers are set by this call.
    auto *page = new QWidget(parent);
    page->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("库存总表数据"), page);
    auto *row = new QHBoxLayout(box);
    itemNo = named_edit(box, "Edit_ItemNo");
    cname = named_edit(box, "Edit_CName");
    qty = named_edit(box, "Edit_Qty");
    for (QLineEdit *e : {itemNo, cname, qty})
        e->setReadOnly(true);
    row->addWidget(new QLabel(QStringLiteral("物品"), box));
    row->addWidget(itemNo);
    row->addWidget(cname, 2);
    row->addWidget(new QLabel(QStringLiteral("总表数量"), box));
    row->addWidget(qty);
    layout->addWidget(box);
    grid = new TKWDBGrid(page);
    grid->setObjectName(QLatin1String(gridName));
    layout->addWidget(grid, 1);
    // The footer is created for this grid, and the page code fills it by field name.
    footer = new TKWGridFooter(grid, page);
    layout->addWidget(footer);
    return page;
}

double column_sum(const TdbOClientDataset *table, const QString &field)
{
    double sum = 0;
    const TDataField *f = table->Active() ? table->FindField(field) : nullptr;
    if (!f)
        return 0;
    for (int r = 0; r < table->RecordCount(); ++r)
        sum += table->FieldValue(r, f->Index()).toDouble();
    return sum;
}

// EmptyDataSet is called only on an active table. A table never loaded is left as it is.
void empty_table(TdbOClientDataset *table)
{
    if (table->Active())
        table->EmptyDataSet();
}

} // namespace

// Lays out the search row and the three tabs, creates the three datasets owned by the form, and
// routes every button and tab signal through guarded.
Tfrm_whquery::Tfrm_whquery(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("查询仓库数据"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);

    auto *search = new QWidget(body);
    search->setObjectName(QStringLiteral("P_Search"));
    auto *row = new QHBoxLayout(search);
    EditItemNo = upper_case_input(named_edit(search, "EditItemNo"));
    EditItemNo->setToolTip(QStringLiteral("请输入物品编号"));
    EditCName = named_edit(search, "EditCName");
    EditCName->setToolTip(QStringLiteral("请输入物品中文名称"));
    Edit_WHvNo = upper_case_input(named_edit(search, "Edit_WHvNo"));
    Edit_WHvNo->setToolTip(QStringLiteral("请输入存放位置编号"));
    cb_hadqty = new QCheckBox(QStringLiteral("只显示库存数量>0"), search);
    cb_hadqty->setObjectName(QStringLiteral("cb_hadqty"));
    btn_Query = new QPushButton(QStringLiteral("查询"), search);
    btn_Query->setObjectName(QStringLiteral("btn_Query"));
    btn_PrintRpt = new QPushButton(QStringLiteral("打印"), search);
    btn_PrintRpt->setObjectName(QStringLiteral("btn_PrintRpt"));
    // Stays disabled until the first query has loaded ds_WHH.
    btn_PrintRpt->setEnabled(false);
    cb_ListRpt = new QCheckBox(QStringLiteral("汇总报表"), search);
    cb_ListRpt->setObjectName(QStringLiteral("cb_ListRpt"));
    row->addWidget(new QLabel(QStringLiteral("物品编号 , 名称"), search));
    row->addWidget(EditItemNo);
    row->addWidget(EditCName, 2);
    row->addWidget(new QLabel(QStringLiteral("仓库编号"), search));
    row->addWidget(Edit_WHvNo);
    row->addWidget(cb_hadqty);
    row->addWidget(btn_Query);
    row->addWidget(btn_PrintRpt);
    row->addWidget(cb_ListRpt);
    layout->addWidget(search);

    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    Tab_whh = new QWidget(PageControl1);
    Tab_whh->setObjectName(QStringLiteral("Tab_whh"));
    auto *whhLayout = new QVBoxLayout(Tab_whh);
    Grid_whh = new TKWDBGrid(Tab_whh);
    Grid_whh->setObjectName(QStringLiteral("Grid_whh"));
    whhLayout->addWidget(Grid_whh);
    Tab_whl = detail_page(PageControl1, "Tab_whl", grid_whl, "grid_whl", footer_whl, Edit_whlItemNo,
                          Edit_whlCName, Edit_whlQty);
    Tab_whm = detail_page(PageControl1, "Tab_whm", grid_WHM, "grid_WHM", footer_WHM, Edit_whmItemNo,
                          Edit_whmCName, Edit_whmQty);
    PageControl1->addTab(Tab_whh, QStringLiteral("库存总表"));
    PageControl1->addTab(Tab_whl, QStringLiteral("库存明细"));
    PageControl1->addTab(Tab_whm, QStringLiteral("存货分析"));
    layout->addWidget(PageControl1, 1);
    setClientBody(body);

    ds_WHH = new TdbOClientDataset(this);
    ds_WHH->setObjectName(QStringLiteral("ds_WHH"));
    ds_WHL = new TdbOClientDataset(this);
    ds_WHL->setObjectName(QStringLiteral("ds_WHL"));
    ds_WHM = new TdbOClientDataset(this);
    ds_WHM->setObjectName(QStringLiteral("ds_WHM"));

    connect(btn_Query, &QPushButton::clicked, this, guarded(this, [this] { btn_QueryClick(); }));
    connect(btn_PrintRpt, &QPushButton::clicked, this, guarded(this, [this] { btn_PrintRptClick(); }));
    // Each tab change goes through pageChanged, which can refuse it. Programmatic switches
    // elsewhere block this signal so that they load nothing.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            guarded(this, [this](int index) { pageChanged(index); }));
    resize(900, 600);
}

void Tfrm_whquery::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    close_or_confirm_key(this, key, shift, btn_Query);
}

void Tfrm_whquery::FormCreate()
{
    enableKeyPreview();
    Tfrm_zform::FormCreate();
    const QString rights = rvglobal1().PgmFunkey();
    // The right flags are read once per form creation. Both the grid columns and the print-time
    // visibility depend on them.
    AmountRight = has_right_flag(rights, 12);
    DetailRight = has_right_flag(rights, 2);
    PrintRight = has_right_flag(rights, 3);
    setup_grid_columns(Grid_whh, whquery_onhand_titles(AmountRight), whquery_onhand_fields(AmountRight),
                       QStringLiteral("itemno"));
    setup_grid_columns(grid_whl, whquery_ledger_titles(AmountRight), whquery_ledger_fields(AmountRight),
                       QStringLiteral("LASTUPDATE"));
    setup_grid_columns(grid_WHM, whquery_layer_titles(AmountRight), whquery_layer_fields(AmountRight),
                       QStringLiteral("firstupdate"));
    // The reports are built once here. Only their item visibility and data are set again at each
    // print.
    buildDetailedReport();
    buildSummaryReport();
    // Blocking signals keeps pageChanged from running while m_page is still 0.
    const QSignalBlocker blocker(PageControl1);
    PageControl1->setCurrentIndex(0);
}

void Tfrm_whquery::btn_QueryClick()
{
    setFocus();
    // Clearing the cache keys makes the next show of a detail tab reload it, even for the same
    // item and warehouse.
    m_whlItem.clear();
    m_whlWh.clear();
    m_whmItem.clear();
    m_whmWh.clear();
    // a search without rows must not leave the last item's ledger and layers on the detail pages
    empty_table(ds_WHL);
    empty_table(ds_WHM);
    footer_whl->clear();
    footer_WHM->clear();
    load_stock_table(
        ds_WHH, Grid_whh,
        whquery_sql(EditItemNo->text(), EditCName->text(), Edit_WHvNo->text(), cb_hadqty->isChecked()),
        ONHAND_SORT);
    {
        // The switch back to the first tab is made with signals blocked, and m_page is set by
        // hand, so no detail loads and no rights message appears.
        const QSignalBlocker blocker(PageControl1);
        PageControl1->setCurrentIndex(0);
        m_page = 0;
    }
    SetStatusText(PanelMsg, stock_record_count_text(ds_WHH->RecordCount()));
    btn_PrintRpt->setEnabled(true);
}

bool Tfrm_whquery::PageControl1Changing(int newIndex)
{
    // The first tab is always allowed. The detail tabs need right 2.
    if (newIndex == 0 || DetailRight)
        return true;
    show_message_kind(QStringLiteral("你没有权限查看明细数据 ! "), mkInformation);
    return false;
}

void Tfrm_whquery::pageChanged(int index)
{
    // A repeated signal for the tab already shown does nothing.
    if (index == m_page)
        return;
    // On refusal, the tab returns to m_page with signals blocked so that the revert does not come
    // back here. m_page is left unchanged.
    if (!PageControl1Changing(index)) {
        const QSignalBlocker blocker(PageControl1);
        PageControl1->setCurrentIndex(m_page);
        return;
    }
    m_page = index;
    if (index == 1)
        Tab_whlShow();
    else if (index == 2)
        Tab_whmShow();
    // Called after the load so that the status shows the count of the table just loaded.
    PageControl1Change();
}

void Tfrm_whquery::PageControl1Change()
{
    // Tab 1 counts ds_WHL, tab 2 counts ds_WHM and anything else counts ds_WHH. An inactive table
    // counts 0.
    const TdbOClientDataset *shown = m_page == 1 ? ds_WHL : m_page == 2 ? ds_WHM : ds_WHH;
    SetStatusText(PanelMsg, stock_record_count_text(shown->Active() ? shown->RecordCount() : 0));
}

// Reads the current record of ds_WHH. Both strings stay empty when the table is inactive or has no
// rows.
void Tfrm_whquery::selectedPair(QString &itemNo, QString &whVNo) const
{
    itemNo.clear();
    whVNo.clear();
    if (!ds_WHH->Active() || ds_WHH->IsEmpty())
        return;
    itemNo = ds_WHH->FieldByName(QStringLiteral("ItemNo"))->asString();
    whVNo = ds_WHH->FieldByName(QStringLiteral("WHvNo"))->asString();
}

void Tfrm_whquery::showSelectedRow(QLineEdit *itemNo, QLineEdit *cname, QLineEdit *qty) const
{
    const bool row = ds_WHH->Active() && !ds_WHH->IsEmpty();
    itemNo->setText(row ? ds_WHH->FieldByName(QStringLiteral("ItemNo"))->asString() : QString());
    cname->setText(row ? ds_WHH->FieldByName(QStringLiteral("CName"))->asString() : QString());
    qty->setText(row ? format_float(QStringLiteral("#,##0.00##"),
                                    ds_WHH->FieldByName(QStringLiteral("qty"))->asFloat())
                     : QString());
}

void Tfrm_whquery::Tab_whlShow()
{
    showSelectedRow(Edit_whlItemNo, Edit_whlCName, Edit_whlQty);
    QString item, wh;
    selectedPair(item, wh);
    // The tab reloads when either part of the selected pair is non-empty and differs from the
    // cached one. With A/W1 cached and row A/W2 selected, the warehouse differs and the ledger
    // reloads. With A/W1 selected again, nothing reloads.
    if (!((!item.isEmpty() && item != m_whlItem) || (!wh.isEmpty() && wh != m_whlWh)))
        return;
    load_stock_table(ds_WHL, grid_whl, whquery_ledger_sql(item, wh),
                     {QStringLiteral("lastupdate"), QStringLiteral("bookdate"), QStringLiteral("prefixid"),
                      QStringLiteral("qty")});
    // newest first
    ds_WHL->SortBy({QStringLiteral("lastupdate"), QStringLiteral("bookdate"), QStringLiteral("prefixid"),
                    QStringLiteral("qty")},
                   Qt::DescendingOrder);
    // Moves to the first record, which is the newest after the descending sort.
    ds_WHL->First();
    footer_whl->clear();
    footer_whl->setFooter(QStringLiteral("qty"),
                          whquery_footer_text(column_sum(ds_WHL, QStringLiteral("qty"))));
    // The cache keys are stored only after the load, so a failed load leaves the old keys and a
    // later show retries.
    m_whlItem = item;
    m_whlWh = wh;
}

void Tfrm_whquery::Tab_whmShow()
{
    showSelectedRow(Edit_whmItemNo, Edit_whmCName, Edit_whmQty);
    QString item, wh;
    selectedPair(item, wh);
    if (!((!item.isEmpty() && item != m_whmItem) || (!wh.isEmpty() && wh != m_whmWh)))
        return;
    // the oldest layer first, the order in which stock is taken
    load_stock_table(ds_WHM, grid_WHM, whquery_layers_sql(item, wh),
                     {QStringLiteral("firstupdate"), QStringLiteral("bookdate"), QStringLiteral("chaqty")});
    footer_WHM->clear();
    // Each of the three layer columns gets its own sum in the footer.
    for (const char *field : {"inqty", "useqty", "chaqty"})
        footer_WHM->setFooter(QLatin1String(field),
                              whquery_footer_text(column_sum(ds_WHM, QLatin1String(field))));
    m_whmItem = item;
    m_whmWh = wh;
}

// Walks back from row while itemno equals that row's value, summing qty and allamt. The result is
// the group's average only if one item's rows are contiguous and row is the group's last, which
// ONHAND_SORT at print ensures. For example, rows A(10, 100) and A(30, 500) with row 1 pass 600
// and 40 to stock_average_price_text.
QString Tfrm_whquery::groupAveragePrice(int row, const QString &zeroText) const
{
    const TDataField *item = ds_WHH->FindField(QStringLiteral("itemno"));
    const TDataField *qty = ds_WHH->FindField(QStringLiteral("qty"));
    const TDataField *amount = ds_WHH->FindField(QStringLiteral("allamt"));
    // A missing column or an out-of-range row gives zeroText without any summing.
    if (!item || !qty || !amount || row < 0 || row >= ds_WHH->RecordCount())
        return zeroText;
    const QVariant key = ds_WHH->FieldValue(row, item->Index());
    double sumQty = 0, sumAmount = 0;
    for (int r = row; r >= 0 && ds_WHH->FieldValue(r, item->Index()) == key; --r) {
        sumQty += ds_WHH->FieldValue(r, qty->Index()).toDouble();
        sumAmount += ds_WHH->FieldValue(r, amount->Index()).toDouble();
    }
    return stock_average_price_text(sumAmount, sumQty, zeroText);
}

void Tfrm_whquery::buildDetailedReport()
{
    TBandReport &r = ppReport1;
    stock_report_frame(r, QStringLiteral("库  存  报  表"), 18);
    // The usable width is the paper width minus both margins. Right-hand items stretch to it.
    const double w = r.Page.PaperMm.width() - r.Page.LeftMm - r.Page.RightMm;
    TReportGroup group;
    group.FieldName = QStringLiteral("itemno");
    // Replaces any existing groups with a single group on itemno.
    r.Groups = {group};
    TReportBand &h = r.Groups[0].Header;
    h.HeightMm = 20;
    auto label = [](TReportBand &band, const QString &name, double x, double y, double width,
                    const QString &text, bool right = false) -> TReportItem & {
        return band.add(TReportItemKind::Label, name, QRectF(x, y, width, 5), text, 9,
                        (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    };
    auto field = [](TReportBand &band, const QString &name, double x, double y, double width,
                    const QString &column, const QString &format = QString()) -> TReportItem & {
        TReportItem &it = band.add(TReportItemKind::Field, name, QRectF(x, y, width, 5), column, 9,
                                   (format.isEmpty() ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        it.Format = format;
        return it;
    };
    label(h, QString(), 0, 1, 18, QStringLiteral("物品编号:"));
    field(h, QString(), 18, 1, 32, QStringLiteral("itemno")).Bold = true;
    label(h, QString(), 52, 1, 18, QStringLiteral("中文名称:"));
    field(h, QString(), 70, 1, 60, QStringLiteral("cname"));
    label(h, QString(), 132, 1, 18, QStringLiteral("单件重量:"));
    field(h, QString(), 150, 1, 24, QStringLiteral("weight"), QStringLiteral("#,##0.00"));
    label(h, QString(), 0, 6, 18, QStringLiteral("英文名称:"));
    field(h, QString(), 18, 6, 80, QStringLiteral("ename"));
    label(h, QString(), 100, 6, 12, QStringLiteral("规格:"));
    field(h, QString(), 112, 6, w - 112, QStringLiteral("guige"));
    // The cap_amount and cap_unitprice names matter, because printing hides items whose names
    // contain amount or unitprice.
    const struct
    {
        const char *caption, *name;
        double x, width;
        bool right;
    } titles[] = {{"仓库编号", "cap_whvno", 0, 22, false},
                  {"仓库名称", "cap_whcname", 23, 40, false},
                  {"库存数量", "cap_qty", 64, 26, true},
                  {"单位编号", "cap_unitvno", 92, 18, false},
                  {"单位名称", "cap_unitcname", 111, 20, false},
                  {"库存金额", "cap_amount", 132, 28, true},
                  {"平均单价", "cap_unitprice", 162, w - 162, true}};
    for (const auto &t : titles)
        label(h, QLatin1String(t.name), t.x, 13, t.width, QString::fromUtf8(t.caption), t.right).Bold = true;
    h.add(TReportItemKind::Line, QString(), QRectF(0, 19, w, 0), QString());

    r.Detail.HeightMm = 5.5;
    field(r.Detail, QString(), 0, 0.25, 22, QStringLiteral("whvno"));
    field(r.Detail, QString(), 23, 0.25, 40, QStringLiteral("whcname"));
    field(r.Detail, QString(), 64, 0.25, 26, QStringLiteral("Qty"), QStringLiteral("#,##0.00##"));
    field(r.Detail, QString(), 92, 0.25, 18, QStringLiteral("unitvno"));
    field(r.Detail, QString(), 111, 0.25, 20, QStringLiteral("unitcname"));
    // These two fields are named so that the name check at print can hide them. The unnamed fields
    // always print.
    field(r.Detail, QStringLiteral("amount"), 132, 0.25, 28, QStringLiteral("allamt"),
          QStringLiteral("#,##0.00"));
    field(r.Detail, QStringLiteral("unitprice"), 162, 0.25, w - 162, QStringLiteral("avgprice"),
          QStringLiteral("#,##0.00##"));

    TReportBand &f = r.Groups[0].Footer;
    f.HeightMm = 9;
    // line_qty contains neither amount nor unitprice, so it stays visible without the amount
    // right, while line_amount is hidden.
    f.add(TReportItemKind::Line, QStringLiteral("line_qty"), QRectF(64, 0.5, 26, 0), QString());
    f.add(TReportItemKind::Line, QStringLiteral("line_amount"), QRectF(132, 0.5, w - 132, 0), QString());
    label(f, QString(), 0, 1.5, 12, QStringLiteral("条数="));
    f.add(TReportItemKind::Count, QStringLiteral("count"), QRectF(12, 1.5, 20, 5), QString()).Format =
        QStringLiteral("#,##0");
    f.add(TReportItemKind::Sum, QStringLiteral("sum_qty"), QRectF(64, 1.5, 26, 5), QStringLiteral("Qty"), 9,
          Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00##");
    f.add(TReportItemKind::Sum, QStringLiteral("sum_amount"), QRectF(132, 1.5, 28, 5),
          QStringLiteral("allamt"), 9, Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00");
    label(f, QStringLiteral("pplbl_avgPrice"), 162, 1.5, w - 162, QString(), true);
    // Before each item footer prints, the label gets the average price of the group ending at row,
    // with "0.0000" passed as zeroText.
    f.BeforePrint = [this](TReportBand &band, int row) {
        band.item(QStringLiteral("pplbl_avgPrice"))->Text = groupAveragePrice(row, QStringLiteral("0.0000"));
    };

    // The summary prints the total count for all users. The total amount and its caption are named
    // so that they hide without right 12.
    r.Summary.HeightMm = 9;
    r.Summary.add(TReportItemKind::Line, QString(), QRectF(0, 0.5, w, 0), QString());
    label(r.Summary, QString(), 0, 1.5, 20, QStringLiteral("总条数 ="));
    r.Summary.add(TReportItemKind::Count, QString(), QRectF(20, 1.5, 20, 5), QString());
    label(r.Summary, QStringLiteral("amount_caption"), 110, 1.5, 20, QStringLiteral("总金额")).Bold = true;
    r.Summary
        .add(TReportItemKind::Sum, QStringLiteral("total_amount"), QRectF(132, 1.5, 28, 5),
             QStringLiteral("allamt"), 9, Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00");
}

void Tfrm_whquery::buildSummaryReport()
{
    TBandReport &r = ppReport_ListRpt;
    // Builds the summary report: only one line per item prints, with the item's sums.
    stock_report_frame(r, QStringLiteral("库  存  汇  总  报  表"), 25);
    const double w = r.Page.PaperMm.width() - r.Page.LeftMm - r.Page.RightMm;
    const struct
    {
        const char *caption, *name;
        double x, width;
        bool right;
    } titles[] = {{"物品编号", "cap_itemno", 0, 24, false},
                  {"中文名称", "cap_cname", 25, 50, false},
                  {"规格", "cap_guige", 76, 26, false},
                  {"库存数量", "cap_qty", 103, 24, true},
                  {"单位名称", "cap_unitcname", 128, 14, false},
                  {"库存金额", "cap_amount", 143, 26, true},
                  {"平均单价", "cap_unitprice", 170, w - 170, true}};
    for (const auto &t : titles)
        r.PageHeader
            .add(TReportItemKind::Label, QLatin1String(t.name), QRectF(t.x, 18, t.width, 5),
                 QString::fromUtf8(t.caption), 9,
                 (t.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter)
            .Bold = true;
    r.PageHeader.add(TReportItemKind::Line, QString(), QRectF(0, 24, w, 0), QString());
    TReportGroup group;
    group.FieldName = QStringLiteral("itemno");
    r.Groups = {group};
    // With the detail band hidden, each item prints only its footer line.
    r.Detail.Visible = false;
    TReportBand &f = r.Groups[0].Footer;
    f.HeightMm = 5.5;
    auto field = [&f](const QString &name, double x, double width, const QString &column) {
        f.add(TReportItemKind::Field, name, QRectF(x, 0.25, width, 5), column);
    };
    field(QString(), 0, 24, QStringLiteral("itemno"));
    field(QString(), 25, 50, QStringLiteral("cname"));
    field(QString(), 76, 26, QStringLiteral("guige"));
    field(QString(), 128, 14, QStringLiteral("unitcname"));
    f.add(TReportItemKind::Sum, QStringLiteral("sum_qty"), QRectF(103, 0.25, 24, 5), QStringLiteral("Qty"), 9,
          Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00##");
    f.add(TReportItemKind::Sum, QStringLiteral("sum_amount"), QRectF(143, 0.25, 26, 5),
          QStringLiteral("allamt"), 9, Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00");
    f.add(TReportItemKind::Label, QStringLiteral("pplbl_avgPriceList"), QRectF(170, 0.25, w - 170, 5),
          QString(), 9, Qt::AlignRight | Qt::AlignVCenter);
    // Same average as the detailed report, but with "0.00" passed as zeroText.
    f.BeforePrint = [this](TReportBand &band, int row) {
        band.item(QStringLiteral("pplbl_avgPriceList"))->Text =
            groupAveragePrice(row, QStringLiteral("0.00"));
    };
    r.Summary.HeightMm = 8;
    r.Summary.add(TReportItemKind::Line, QStringLiteral("line_amount"), QRectF(0, 0.5, w, 0), QString());
    r.Summary
        .add(TReportItemKind::Label, QStringLiteral("amount_caption"), QRectF(120, 1.5, 20, 5),
             QStringLiteral("总金额"))
        .Bold = true;
    r.Summary
        .add(TReportItemKind::Sum, QStringLiteral("total_amount"), QRectF(143, 1.5, 26, 5),
             QStringLiteral("allamt"), 9, Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00");
}

void Tfrm_whquery::btn_PrintRptClick()
{
    if (!PrintRight)
        raise_error(QStringLiteral("你没有打印权限 !"));
    // The check box chooses the summary report over the detailed one.
    TBandReport &report = cb_ListRpt->isChecked() ? ppReport_ListRpt : ppReport1;
    stock_report_init(report);
    // prices and amounts only with the right, in every band
    TReportBand *bands[] = {&report.PageHeader, &report.Groups[0].Header, &report.Detail,
                            &report.Groups[0].Footer, &report.Summary};
    // Each print sets Visible to AmountRight on every matching item, so the hiding follows the
    // current right in both directions.
    for (TReportBand *band : bands)
        for (TReportItem &it : band->Items)
            if (it.Name.contains(QLatin1String("amount")) || it.Name.contains(QLatin1String("unitprice"))
                || it.Name.startsWith(QLatin1String("pplbl_avgPrice")))
                it.Visible = AmountRight;
    // a title click may have re-sorted the rows: the groups need them by item and warehouse
    ds_WHH->SortBy(ONHAND_SORT);
    report.DataSet = ds_WHH;
    // The document name is the text of the page-header item named pplbl_title.
    report.DocumentName = report.PageHeader.item(QStringLiteral("pplbl_title"))->Text;
    report.Prepare();
    TReportPreviewOptions options;
    options.Caption = OriginalCaption(); // the title, without the company and the server
    show_report_preview(report, options, this);
}

#include "moc_whquery.cpp"
