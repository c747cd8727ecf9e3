/*
 * Builds a stock warning screen listing items whose quantity lies outside their set minimum or
 * maximum. FormCreate builds the report first, then loads the rows sorted by sortflag and itemno
 * into the grid, sets the columns and enables printing. btn_PrintRptClick resets the report, binds
 * it to the loaded dataset and previews it. The "知道了" button and the form's key handling close the
 * screen.
 */
#include "modules/stock/whwarning.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/error_guard.h"
#include "framework/kwdbgrid.h"
#include "framework/report_output.h"
#include "framework/widget_helpers.h"
#include "modules/stock/stock_query_rules.h"
#include "modules/stock/stock_tables.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_whwarning::Tfrm_whwarning(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("库存预警"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    auto *notice = new QLabel(
        QStringLiteral("仓库中下列物品的库存数量小于设置的最小库存或大于设置的最大库存,请尽快处理！"), body);
    notice->setObjectName(QStringLiteral("lbl_notice"));
    notice->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(notice);
    Grid_Master = new TKWDBGrid(body);
    Grid_Master->setObjectName(QStringLiteral("Grid_Master"));
    layout->addWidget(Grid_Master, 1);
    auto *buttons = new QHBoxLayout;
    btn_PrintRpt = new QPushButton(QStringLiteral("打印"), body);
    btn_PrintRpt->setObjectName(QStringLiteral("btn_PrintRpt"));
    // Stays disabled until FormCreate has loaded the warning rows.
    btn_PrintRpt->setEnabled(false);
    btn_Close = new QPushButton(QStringLiteral("知道了"), body);
    btn_Close->setObjectName(QStringLiteral("btn_Close"));
    btn_Close->setToolTip(QStringLiteral("关闭此界面"));
    buttons->addStretch();
    buttons->addWidget(btn_PrintRpt);
    buttons->addWidget(btn_Close);
    layout->addLayout(buttons);
    setClientBody(body);
    ds_warning = new TdbOClientDataset(this);
    ds_warning->setObjectName(QStringLiteral("ds_warning"));
    connect(btn_PrintRpt, &QPushButton::clicked, this, guarded(this, [this] { btn_PrintRptClick(); }));
    connect(btn_Close, &QPushButton::clicked, this, guarded(this, [this] { btn_CloseClick(); }));
    resize(800, 500);
}

void Tfrm_whwarning::FormCreate()
{
    enableKeyPreview();
    Tfrm_zform::FormCreate();
    buildReport();
    // The data is loaded once, when the form is created. There is no query button, so new data
    // needs the form to be opened again.
    load_stock_table(ds_warning, Grid_Master, whwarning_sql(),
                     {QStringLiteral("sortflag"), QStringLiteral("itemno")});
    // Each field entry may carry a width after a colon. The numeric columns are listed without
    // one.
    setup_grid_columns(
        Grid_Master,
        QStringLiteral(
            "物品编号,物品名称,库存数量,最小库存,最大库存,相差数量,单位名称,备注,单位编号,英文名称"),
        QStringLiteral(
            "itemno:70,cname:120,qty,minqty,maxqty,chaqty,unitcname:70,remark:120,unitvno:70,ename:70"),
        QStringLiteral("sortflag"));
    // The status shows the row count of the loaded table.
    SetStatusText(PanelMsg, stock_record_count_text(ds_warning->RecordCount()));
    btn_PrintRpt->setEnabled(true);
}

void Tfrm_whwarning::buildReport()
{
    TBandReport &r = ppReport1;
    stock_report_frame(r, QStringLiteral("库存预警报表"), 25);
    const double w = r.Page.PaperMm.width() - r.Page.LeftMm - r.Page.RightMm;
    const struct
    {
        const char *caption, *field;
        double x, width;
        bool number;
    } columns[] = {{"物品编号", "itemno", 0, 22, false},  {"物品名称", "cname", 23, 46, false},
                   {"库存数量", "Qty", 70, 20, true},     {"最小库存", "minQty", 91, 20, true},
                   {"最大库存", "MaxQty", 112, 20, true}, {"相差数量", "chaQty", 133, 20, true},
                   {"单位", "unitcname", 155, 12, false}, {"备注", "remark", 168, w - 168, false}};
    r.Detail.HeightMm = 5.5;
    // Each column adds its page-header caption and its detail field at the same x and width, so
    // they line up. Numeric columns are right-aligned and formatted, and the remark column runs to
    // the body's right edge.
    for (const auto &c : columns) {
        const Qt::Alignment align = (c.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        r.PageHeader
            .add(TReportItemKind::Label, QString(), QRectF(c.x, 18, c.width, 5), QString::fromUtf8(c.caption),
                 9, align)
            .Bold = true;
        r.Detail
            .add(TReportItemKind::Field, QString(), QRectF(c.x, 0.25, c.width, 5), QLatin1String(c.field), 9,
                 align)
            .Format = c.number ? QStringLiteral("#,##0.00##") : QString();
    }
    r.PageHeader.add(TReportItemKind::Line, QString(), QRectF(0, 24, w, 0), QString());
    r.Summary.HeightMm = 8;
    r.Summary.add(TReportItemKind::Line, QString(), QRectF(0, 0.5, w, 0), QString());
    r.Summary.add(TReportItemKind::Label, QString(), QRectF(0, 1.5, 20, 5), QStringLiteral("总条数 ="));
    r.Summary.add(TReportItemKind::Count, QString(), QRectF(20, 1.5, 20, 5), QString());
}

void Tfrm_whwarning::btn_PrintRptClick()
{
    // The report is reset and bound to ds_warning before each preview.
    stock_report_init(ppReport1);
    ppReport1.DataSet = ds_warning;
    ppReport1.DocumentName = QStringLiteral("库存预警报表");
    ppReport1.Prepare();
    TReportPreviewOptions options;
    options.Caption = OriginalCaption(); // the title, without the company and the server
    show_report_preview(ppReport1, options, this);
}

void Tfrm_whwarning::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // btn_Close is passed as the button that close_or_confirm_key works with.
    close_or_confirm_key(this, key, shift, btn_Close);
}

void Tfrm_whwarning::btn_CloseClick()
{
    close();
}

#include "moc_whwarning.cpp"
