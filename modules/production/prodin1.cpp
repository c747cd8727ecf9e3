#include "modules/production/prodin1.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/rights.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/report_frame.h"
#include "modules/production/prodin1_rules.h"
#include "modules/stockin1_rules.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString REPORT_NAME = QStringLiteral("生产入库及原料报表");
const QString kDateRefused = QStringLiteral("生产日期设置不对!");

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

bool is_amount_item(const TReportItem &it)
{
    return it.Name.contains(QLatin1String("amount")) || it.Name.contains(QLatin1String("unitprice"));
}

} // namespace

Tfrm_prodin1::Tfrm_prodin1(QWidget *parent) : Tfrm_zreport1(parent)
{
    setWindowTitle(REPORT_NAME);
    m_table = new TdbOClientDataset(this);
    m_table->setObjectName(QStringLiteral("kbmMemTable"));
    m_prodTable = new TdbOClientDataset(this);
    m_prodTable->setObjectName(QStringLiteral("kbmMemTable_Prod"));

    auto *area = new QVBoxLayout(PanelInputArea);
    area->setContentsMargins(0, 0, 0, 0);
    auto *P_input = new QWidget(PanelInputArea);
    P_input->setObjectName(QStringLiteral("P_input"));
    auto *grid = new QGridLayout(P_input);
    Edit_VTXNO = edit(P_input, "Edit_VTXNO");
    FromBookDate = new TKWDateEdit(P_input);
    FromBookDate->setObjectName(QStringLiteral("FromBookDate"));
    ToBookDate = new TKWDateEdit(P_input);
    ToBookDate->setObjectName(QStringLiteral("ToBookDate"));
    Edit_ItemNO = edit(P_input, "Edit_ItemNO");
    Edit_CName = edit(P_input, "Edit_CName");
    Edit_ItemNOL = edit(P_input, "Edit_ItemNOL");
    Edit_CNameL = edit(P_input, "Edit_CNameL");
    btn_Query = new QPushButton(QStringLiteral("查询"), P_input);
    btn_ProdPrint = new QPushButton(QStringLiteral("生产报表"), P_input);
    btn_PrintRpt = new QPushButton(QStringLiteral("生产及原料报表"), P_input);
    auto label = [&](const char *text) { return new QLabel(QString::fromUtf8(text), P_input); };
    grid->addWidget(label("生产编号"), 0, 0);
    grid->addWidget(Edit_VTXNO, 0, 1);
    grid->addWidget(label("生产日期"), 1, 0);
    grid->addWidget(FromBookDate, 1, 1);
    grid->addWidget(label("到"), 1, 2);
    grid->addWidget(ToBookDate, 1, 3);
    grid->addWidget(label("生产物品编号 , 名称"), 2, 0);
    grid->addWidget(Edit_ItemNO, 2, 1);
    grid->addWidget(Edit_CName, 2, 3);
    grid->addWidget(label("用料物品编号 , 名称"), 3, 0);
    grid->addWidget(Edit_ItemNOL, 3, 1);
    grid->addWidget(Edit_CNameL, 3, 3);
    auto *buttons = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btn_Query, btn_ProdPrint, btn_PrintRpt})
        buttons->addWidget(w);
    buttons->addStretch();
    grid->addLayout(buttons, 4, 0, 1, 4);
    area->addWidget(P_input);
    Grid_Master = new TKWDBGrid(PanelInputArea);
    Grid_Master->setObjectName(QStringLiteral("Grid_Master"));
    Grid_Master->setSelectionBehavior(QAbstractItemView::SelectRows);
    area->addWidget(Grid_Master, 1);

    for (QWidget *w : std::initializer_list<QWidget *>{Edit_VTXNO, FromBookDate, ToBookDate, Edit_ItemNO, Edit_CName,
                                                        Edit_ItemNOL, Edit_CNameL})
        addInput(w);

    btn_ProdPrint->setEnabled(false);
    btn_PrintRpt->setEnabled(false);
    connect(btn_Query, &QPushButton::clicked, this, [this] { run_guarded([this] { btn_QueryClick(); }); });
    connect(btn_ProdPrint, &QPushButton::clicked, this, [this] { run_guarded([this] { btn_ProdPrintClick(); }); });
    connect(btn_PrintRpt, &QPushButton::clicked, this, [this] { run_guarded([this] { btn_PrintRptClick(); }); });
    connect(Grid_Master, &TKWDBGrid::titleClicked, this, [this](int column) {
        if (const TDataField *f = Grid_Master->fieldAt(column); f && m_table->Active())
            m_table->SortBy(f->FieldName());
    });
}

void Tfrm_prodin1::FormCreate()
{
    Tfrm_zreport1::FormCreate();
    ds_master = m_table;
    buildListReport();
    buildProdReport();
}

void Tfrm_prodin1::buildListReport()
{
    TBandReport &r = pplist;
    const double w = r.Page.PaperMm.width() - r.Page.LeftMm - r.Page.RightMm;
    TReportGroup group;
    group.FieldName = QStringLiteral("vtxno");
    TReportBand &h = group.Header;
    h.HeightMm = 24;
    const struct
    {
        const char *name, *caption, *field, *format;
        double x, y, width;
        bool right;
    } head[] = {{"vtxno", "生产编号", "vtxno", "", 0, 1, 30, false},
                {"bookdate", "生产日期", "bookdate", "", 62, 1, 25, false},
                {"itemno", "生产物品", "itemno", "", 118, 1, 30, false},
                {"itemcname", "生产物品名称", "itemcname", "", 0, 7, 60, false},
                {"qty", "生产数量", "qty", "#,##0.00", 92, 7, 20, true},
                {"useqty", "已用数量", "useqty", "#,##0.00", 140, 7, 20, true},
                {"unitprice", "生产单价", "unitprice", "#,##0.00", 0, 13, 20, true},
                {"amount", "生产金额", "amount", "#,##0.00", 62, 13, 20, true}};
    for (const auto &c : head) {
        h.add(TReportItemKind::Label, QStringLiteral("cap_") + QLatin1String(c.name), QRectF(c.x, c.y, 26, 5),
              QString::fromUtf8(c.caption) + QLatin1Char(':'));
        h.add(TReportItemKind::Field, QStringLiteral("head_") + QLatin1String(c.name), QRectF(c.x + 28, c.y, c.width, 5),
              QLatin1String(c.field), 9, (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter)
            .Format = QLatin1String(c.format);
    }
    const struct
    {
        const char *caption, *field, *format;
        double x, width;
        bool right;
    } columns[] = {{"用料物品", "itemnol", "", 10, 30, false},
                   {"", "itemcnamel", "", 42, 70, false},
                   {"用料数量", "qtyl", "#,##0.00", 114, 24, true},
                   {"用料仓库", "whvnol", "", 142, 30, false}};
    TReportBand &d = r.Detail;
    d.HeightMm = 5.5;
    for (const auto &c : columns) {
        const Qt::Alignment align = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        if (*c.caption)
            h.add(TReportItemKind::Label, QString(), QRectF(c.x, 18.5, c.width, 5), QString::fromUtf8(c.caption), 9,
                  align)
                .Bold = true;
        d.add(TReportItemKind::Field, QLatin1String(c.field), QRectF(c.x, 0.25, c.width, 5), QLatin1String(c.field), 9,
              align)
            .Format = QLatin1String(c.format);
    }
    h.add(TReportItemKind::Line, QString(), QRectF(0, 23.8, w, 0), QString());
    group.Footer.HeightMm = 2;
    group.Footer.add(TReportItemKind::Line, QString(), QRectF(0, 0.5, w, 0), QString());
    r.Groups = {group};
    // This list has no page footer and no end-of-report label.
    r.PageFooter.Visible = false;
    if (TReportItem *end = r.Summary.item(QStringLiteral("pplbl_endofreport")))
        end->Visible = false;
}

void Tfrm_prodin1::buildProdReport()
{
    TBandReport &r = ppReport_Prod;
    r.Page = TReportPageSetup{};
    r.Page.PaperName = QStringLiteral("LETTER");
    r.Page.PaperMm = QSizeF(215.9, 279.4);
    const double w = r.Page.PaperMm.width() - r.Page.LeftMm - r.Page.RightMm;
    r.PageHeader.HeightMm = 24;
    r.PageHeader.add(TReportItemKind::Label, QStringLiteral("company"), QRectF(0, 0, w, 7), QString(), 12,
                     Qt::AlignCenter);
    r.PageHeader.add(TReportItemKind::Label, QStringLiteral("title"), QRectF(0, 7, w, 8), QStringLiteral("生产报表"), 14,
                     Qt::AlignCenter)
        .Bold = true;
    const struct
    {
        const char *name, *caption, *field, *format;
        double x, width;
        bool right;
    } columns[] = {{"vtxno", "生产编号", "vtxno", "", 0, 24, false},
                   {"bookdate", "生产日期", "bookdate", "", 25, 20, false},
                   {"itemno", "生产物品", "itemno", "", 46, 22, false},
                   {"itemcname", "生产物品名称", "itemcname", "", 69, 36, false},
                   {"qty", "生产数量", "qty", "#,##0.00", 106, 18, true},
                   {"useqty", "已用数量", "useqty", "#,##0.00", 125, 18, true},
                   {"unitprice", "生产单价", "unitprice", "#,##0.00", 144, 16, true},
                   {"amount", "生产金额", "amount", "#,##0.00", 161, 18, true},
                   {"remark", "备注", "remark", "", 180, w - 180, false}};
    r.Detail.HeightMm = 5.5;
    for (const auto &c : columns) {
        const Qt::Alignment align = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        r.PageHeader.add(TReportItemKind::Label, QStringLiteral("cap_") + QLatin1String(c.name), QRectF(c.x, 17, c.width, 5),
                         QString::fromUtf8(c.caption), 9, align)
            .Bold = true;
        r.Detail.add(TReportItemKind::Field, QLatin1String(c.name), QRectF(c.x, 0.25, c.width, 5), QLatin1String(c.field),
                     9, align)
            .Format = QLatin1String(c.format);
    }
    r.PageHeader.add(TReportItemKind::Line, QString(), QRectF(0, 23, w, 0), QString());
    r.PageFooter.HeightMm = 7;
    r.PageFooter.add(TReportItemKind::PageSet, QString(), QRectF(0, 1, w, 5), QString(), 9, Qt::AlignCenter);
    r.Summary.HeightMm = 8;
    r.Summary.add(TReportItemKind::Line, QStringLiteral("amount_rule"), QRectF(161, 0.5, 18, 0), QString());
    r.Summary.add(TReportItemKind::Label, QString(), QRectF(0, 1.5, 20, 5), QStringLiteral("总条数 ="));
    r.Summary.add(TReportItemKind::Count, QString(), QRectF(20, 1.5, 20, 5), QString()).Format = QStringLiteral("#,##0");
    r.Summary.add(TReportItemKind::Label, QString(), QRectF(69, 1.5, 30, 5), QStringLiteral("加总"));
    for (const auto &[name, field, x, width] : {std::tuple{"sum_qty", "qty", 106.0, 18.0},
                                                 std::tuple{"sum_useqty", "useqty", 125.0, 18.0},
                                                 std::tuple{"sum_amount", "amount", 161.0, 18.0}})
        r.Summary.add(TReportItemKind::Sum, QLatin1String(name), QRectF(x, 1.5, width, 5), QLatin1String(field), 9,
                      Qt::AlignRight | Qt::AlignVCenter)
            .Format = QStringLiteral("#,##0.00");
}

void Tfrm_prodin1::SetDefaultScreenParm(TReportParams &Params)
{
    const QDate today = QDate::currentDate();
    Params = TReportParams{QString(), month_start(today), today, QString(), QString(), QString(), QString()};
    ApplyParams(Params);
}

void Tfrm_prodin1::SetScreenParm(const TReportParams &Params)
{
    AmountRight = has_right_flag(rvglobal1().PgmFunkey(), 12);
    Edit_VTXNO->setText(Params.value(0).toString());
    FromBookDate->setDate(Params.value(1).toDate());
    ToBookDate->setDate(Params.value(2).toDate());
    Edit_ItemNO->setText(Params.value(3).toString());
    Edit_CName->setText(Params.value(4).toString());
    Edit_ItemNOL->setText(Params.value(5).toString());
    Edit_CNameL->setText(Params.value(6).toString());
    PanelRptName->setText(REPORT_NAME);
    Edit_VTXNO->setFocus();
}

void Tfrm_prodin1::checkDates() const
{
    if (!stockin1_dates_ok(FromBookDate->date(), ToBookDate->date(), QDate::currentDate()))
        raise_error(kDateRefused);
}

namespace {

Prodin1Filter filter_of(const Tfrm_prodin1 &f)
{
    Prodin1Filter filter;
    filter.FromDate = f.FromBookDate->date();
    filter.ToDate = f.ToBookDate->date();
    filter.VtxNo = f.Edit_VTXNO->text();
    filter.ItemNo = f.Edit_ItemNO->text();
    filter.ItemName = f.Edit_CName->text();
    filter.ItemNoL = f.Edit_ItemNOL->text();
    filter.ItemNameL = f.Edit_CNameL->text();
    return filter;
}

// The rows of sql into table, through the data module's work query.
void fill_table(TdbOClientDataset *table, const QString &sql)
{
    TdbOClientDataset *q = dm_master1->cds_query;
    run_remote_query(q->Connection() ? q->Connection() : dm_master1->client_connection, QStringLiteral("MetaSql"), q,
                     sql);
    table->CopyFrom(*q);
    q->Close();
}

} // namespace

void Tfrm_prodin1::btn_QueryClick()
{
    setFocus();
    checkDates();
    BusyCursor busy;
    QWidget *panel = btn_Query->parentWidget();
    panel->setEnabled(false);
    Grid_Master->setDataSet(nullptr);
    // whatever the request does, the screen comes back with the rows there are
    auto restore = qScopeGuard([this, panel] {
        Grid_Master->setDataSet(m_table);
        const int rows = m_table->Active() ? m_table->RecordCount() : 0;
        StatusBar_rpt->showMessage(QStringLiteral("记录数=") + QLocale(QLocale::English).toString(rows));
        panel->setEnabled(true);
    });
    fill_table(m_table, prodin1_lines_sql(filter_of(*this)));
    m_table->SortBy(QStringList{QStringLiteral("vtxno"), QStringLiteral("bookdate"), QStringLiteral("itemno"),
                                QStringLiteral("itemnoL")});
    Grid_Master->setDataSet(m_table);
    setup_grid_columns(Grid_Master, prodin1_grid_titles(AmountRight), prodin1_grid_fields(AmountRight), QString());
    btn_ProdPrint->setEnabled(true);
    btn_PrintRpt->setEnabled(true);
}

void Tfrm_prodin1::KWReportInitReport()
{
    Tfrm_zreport1::KWReportInitReport();
    setReportTitle(stockin1_list_title(FromBookDate->date(), ToBookDate->date(), REPORT_NAME));
    for (TReportBand *band : {&pplist.Groups[0].Header, &pplist.Detail})
        for (TReportItem &it : band->Items)
            if (is_amount_item(it))
                it.Visible = AmountRight;
    pplist.Groups[0].FieldName = QStringLiteral("VTXNO");
}

void Tfrm_prodin1::btn_PrintRptClick()
{
    m_table->SortBy(QStringList{QStringLiteral("vtxno"), QStringLiteral("bookdate"), QStringLiteral("itemno"),
                                QStringLiteral("itemnoL")});
    KWReportInitReport();
    pplist.DataSet = m_table;
    pplist.Prepare();
    PrintReport(pplist);
}

void Tfrm_prodin1::btn_ProdPrintClick()
{
    checkDates();
    BusyCursor busy;
    QWidget *panel = btn_Query->parentWidget();
    panel->setEnabled(false);
    ppReport_Prod.DataSet = nullptr;
    auto restore = qScopeGuard([panel] { panel->setEnabled(true); });
    fill_table(m_prodTable, prodin1_documents_sql(filter_of(*this)));
    m_prodTable->SortBy(QStringList{QStringLiteral("vtxno"), QStringLiteral("bookdate"), QStringLiteral("itemno")});
    ppReport_Prod.DataSet = m_prodTable;
    ppReport_Prod.PageHeader.item(QStringLiteral("company"))->Text = rvglobal1().CompName();
    for (TReportBand *band : {&ppReport_Prod.PageHeader, &ppReport_Prod.Detail, &ppReport_Prod.Summary})
        for (TReportItem &it : band->Items)
            if (is_amount_item(it))
                it.Visible = AmountRight;
    ppReport_Prod.DateFormat = QStringLiteral("yyyy/mm/dd");
    ppReport_Prod.Prepare();
    PrintReport(ppReport_Prod, true);
}

void Tfrm_prodin1::ProcessReport()
{
    KWReport.Execute();
    btn_QueryClick();
    btn_PrintRptClick();
}
