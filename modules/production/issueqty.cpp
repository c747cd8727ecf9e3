#include "modules/production/issueqty.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/date_routines.h"
#include "framework/error_guard.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/report_frame.h"
#include "modules/production/prodin1_rules.h"
#include "modules/stockin1_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString REPORT_NAME = QStringLiteral("生产库存查询");

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

Tfrm_issueqty::Tfrm_issueqty(QWidget *parent) : Tfrm_zreport1(parent)
{
    setWindowTitle(REPORT_NAME);
    m_table = new TdbOClientDataset(this);
    m_table->setObjectName(QStringLiteral("kbmMemTable"));
    // The list is printed across the page: it has many columns.
    pplist.Page.PaperMm = QSizeF(pplist.Page.PaperMm.height(), pplist.Page.PaperMm.width());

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
    FromBookDate->setDate(QDate(2000, 1, 1));
    ToBookDate->setDate(QDate::currentDate());
    Edit_ItemNO = edit(P_input, "Edit_ItemNO");
    Edit_CName = edit(P_input, "Edit_CName");
    ComBox_ISSUETYPE = new QComboBox(P_input);
    ComBox_ISSUETYPE->setObjectName(QStringLiteral("ComBox_ISSUETYPE"));
    ComBox_ISSUETYPE->addItems(issueqty_issue_types());
    Edit_WHVNOH = edit(P_input, "Edit_WHVNOH");
    Edit_VUser = edit(P_input, "Edit_VUser");
    btn_Query = new QPushButton(QStringLiteral("查询"), P_input);
    CB_ChaQty = new QCheckBox(QStringLiteral("仅显示可用数量 >0  的数据"), P_input);
    CB_ChaQty->setObjectName(QStringLiteral("CB_ChaQty"));
    CB_ChaQty->setChecked(true);
    auto label = [&](const char *text) { return new QLabel(QString::fromUtf8(text), P_input); };
    grid->addWidget(label("领料编号"), 0, 0);
    grid->addWidget(Edit_VTXNO, 0, 1);
    grid->addWidget(label("领料日期"), 1, 0);
    grid->addWidget(FromBookDate, 1, 1);
    grid->addWidget(label("到"), 1, 2);
    grid->addWidget(ToBookDate, 1, 3);
    grid->addWidget(label("物品编号 , 名称"), 2, 0);
    grid->addWidget(Edit_ItemNO, 2, 1);
    grid->addWidget(Edit_CName, 2, 3);
    grid->addWidget(label("领料类型"), 3, 0);
    grid->addWidget(ComBox_ISSUETYPE, 3, 1);
    grid->addWidget(label("部门编号"), 3, 2);
    grid->addWidget(Edit_WHVNOH, 3, 3);
    grid->addWidget(label("领料人"), 4, 0);
    grid->addWidget(Edit_VUser, 4, 1);
    grid->addWidget(btn_Query, 4, 2);
    grid->addWidget(CB_ChaQty, 4, 3);
    area->addWidget(P_input);
    Grid_Master = new TKWDBGrid(PanelInputArea);
    Grid_Master->setObjectName(QStringLiteral("Grid_Master"));
    Grid_Master->setSelectionBehavior(QAbstractItemView::SelectRows);
    area->addWidget(Grid_Master, 1);

    for (QWidget *w : std::initializer_list<QWidget *>{Edit_VTXNO, FromBookDate, ToBookDate, Edit_ItemNO, Edit_CName})
        addInput(w);
    setTabOrder(Edit_VUser, btn_Query);
    setTabOrder(btn_Query, CB_ChaQty);

    connect(btn_Query, &QPushButton::clicked, this, [this] { run_guarded([this] { btn_QueryClick(); }); });
    connect(Grid_Master, &TKWDBGrid::titleClicked, this, [this](int column) {
        if (const TDataField *f = Grid_Master->fieldAt(column); f && m_table->Active())
            m_table->SortBy(f->FieldName());
    });
}

void Tfrm_issueqty::FormCreate()
{
    Tfrm_zreport1::FormCreate();
    ds_master = m_table;
    buildListReport();
}

void Tfrm_issueqty::buildListReport()
{
    TBandReport &r = pplist;
    const double w = r.Page.PaperMm.width() - r.Page.LeftMm - r.Page.RightMm;
    const struct
    {
        const char *caption, *field, *format;
        double x, width;
        bool right;
    } columns[] = {{"领料编号", "vtxno", "", 0, 24, false},       {"日期", "bookdate", "", 25, 20, false},
                   {"物品编号", "itemno", "", 46, 22, false},     {"物品名称", "itemcname", "", 69, 40, false},
                   {"规格", "guige", "", 110, 22, false},         {"领料数量", "unitqty", "#,##0.00##", 133, 20, true},
                   {"单位编号", "unitno", "", 154, 16, false},    {"单位名称", "unitname", "", 171, 16, false},
                   {"部门编号", "whvno", "", 188, 16, false},     {"部门名称", "whcname", "", 205, 20, false},
                   {"领料类型", "issuetype", "", 226, 18, false}, {"领料人", "VUSER", "", 245, 14, false},
                   {"备注2", "remarkl", "", 260, w - 260, false}};
    r.ColumnHeader.HeightMm = 7;
    r.Detail.HeightMm = 5.5;
    for (const auto &c : columns) {
        const Qt::Alignment align = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        r.ColumnHeader.add(TReportItemKind::Label, QString(), QRectF(c.x, 0.5, c.width, 5), QString::fromUtf8(c.caption),
                           9, align)
            .Bold = true;
        r.Detail.add(TReportItemKind::Field, QLatin1String(c.field), QRectF(c.x, 0.25, c.width, 5),
                     QLatin1String(c.field), 9, align)
            .Format = QLatin1String(c.format);
    }
    r.ColumnHeader.add(TReportItemKind::Line, QString(), QRectF(0, 6.5, w, 0), QString());
    r.Summary.add(TReportItemKind::Line, QString(), QRectF(0, 0.5, w, 0), QString());
    r.Summary.add(TReportItemKind::Label, QString(), QRectF(0, 1.5, 20, 5), QStringLiteral("总条数 ="));
    r.Summary.add(TReportItemKind::Count, QString(), QRectF(20, 1.5, 20, 5), QString()).Format = QStringLiteral("#,##0");
    r.Summary.add(TReportItemKind::Sum, QStringLiteral("sum_unitqty"), QRectF(133, 1.5, 20, 5), QStringLiteral("unitqty"), 9,
                  Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00##");
    place_end_of_report(r, 7);
}

void Tfrm_issueqty::SetDefaultScreenParm(TReportParams &Params)
{
    const QDate today = QDate::currentDate();
    Params = TReportParams{QString(), month_start(today), today, QString(), QString()};
    ApplyParams(Params);
}

void Tfrm_issueqty::SetScreenParm(const TReportParams &Params)
{
    Edit_VTXNO->setText(Params.value(0).toString());
    FromBookDate->setDate(Params.value(1).toDate());
    ToBookDate->setDate(Params.value(2).toDate());
    Edit_ItemNO->setText(Params.value(3).toString());
    Edit_CName->setText(Params.value(4).toString());
    PanelRptName->setText(REPORT_NAME);
    Edit_VTXNO->setFocus();
}

void Tfrm_issueqty::btn_QueryClick()
{
    setFocus();
    if (!stockin1_dates_ok(FromBookDate->date(), ToBookDate->date(), QDate::currentDate()))
        raise_error(QStringLiteral("领料日期设置不对!"));
    IssueQtyFilter filter;
    filter.FromDate = FromBookDate->date();
    filter.ToDate = ToBookDate->date();
    filter.VtxNo = Edit_VTXNO->text();
    filter.ItemNo = Edit_ItemNO->text();
    filter.ItemName = Edit_CName->text();
    filter.DeptVno = Edit_WHVNOH->text();
    filter.VUser = Edit_VUser->text();
    if (ComBox_ISSUETYPE->currentIndex() > 0)
        filter.IssueType = ComBox_ISSUETYPE->currentText();
    filter.OnlyAvailable = CB_ChaQty->isChecked();

    BusyCursor busy;
    QWidget *panel = btn_Query->parentWidget();
    panel->setEnabled(false);
    Grid_Master->setDataSet(nullptr);
    auto restore = qScopeGuard([this, panel] {
        Grid_Master->setDataSet(m_table);
        const int rows = m_table->Active() ? m_table->RecordCount() : 0;
        StatusBar_rpt->showMessage(QStringLiteral("记录数=") + QLocale(QLocale::English).toString(rows));
        panel->setEnabled(true);
    });
    TdbOClientDataset *q = dm_master1->cds_query;
    run_remote_query(q->Connection() ? q->Connection() : dm_master1->client_connection, QStringLiteral("MetaSql"), q,
                     issueqty_query_sql(filter));
    m_table->CopyFrom(*q);
    q->Close();
    m_table->SortBy(QStringList{QStringLiteral("bookdate"), QStringLiteral("itemno"), QStringLiteral("chaqty")});
    Grid_Master->setDataSet(m_table);
    setup_grid_columns(Grid_Master, issueqty_grid_titles(), issueqty_grid_fields(), QString());
}

void Tfrm_issueqty::KWReportInitReport()
{
    Tfrm_zreport1::KWReportInitReport();
    setReportTitle(stockin1_list_title(FromBookDate->date(), ToBookDate->date(), REPORT_NAME));
}

void Tfrm_issueqty::ProcessReport()
{
    KWReport.Execute();
    btn_QueryClick();
    pplist.DataSet = m_table;
    pplist.Prepare();
    PrintReport(pplist);
}
