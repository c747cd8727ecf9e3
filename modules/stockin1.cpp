/*
 * Runs the purchase-receipt report: a filter panel, a query copied into an in-memory table shown
 * in a grid, two printed layouts and an export to Excel. SetScreenParm loads the eight report
 * parameters into the filters, and a query builds a Stockin1Filter, runs it through dm_master1's
 * shared dataset and copies the rows into m_table. The list report groups rows by receipt number
 * with counts and sums, while the warehouse-entry note prints one page block per receipt with
 * signature lines; both read m_table after re-sorting it. ProcessReport runs the query for one
 * receipt key and then prints whichever layout the note check box selects. AmountRight decides
 * whether amount columns appear in the grid and the list.
 */
#include "modules/stockin1.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/rights.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/small_helpers.h"
#include "framework/error_guard.h"
#include "framework/exports.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/report_frame.h"
#include "modules/stockin1_rules.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPageSize>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QUrl>

namespace {

const QString REPORT_NAME = QStringLiteral("采购进货报表");
// When set, replaces the save dialog in the export and stops the exported file being opened
// afterwards; it is empty by default and shared by all instances.
Tfrm_stockin1::SaveFileAsker g_saveFileAsker;

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

void set_filter_enabled(QWidget *control, bool enabled)
{
    control->setEnabled(enabled);
    // disabled filters look grey, enabled ones white, as the clerk expects of an edit he may use
    control->setStyleSheet(enabled ? QString() : QStringLiteral("background-color: #d4d0c8;"));
}

// Matches the trimmed name case-insensitively, so " letter " gives Letter; any unknown name falls
// back to A4.
QSizeF paper_size_mm(const QString &name)
{
    static const struct
    {
        const char *name;
        QPageSize::PageSizeId id;
    } sizes[] = {{"A3", QPageSize::A3}, {"A4", QPageSize::A4}, {"A5", QPageSize::A5},
                 {"B5", QPageSize::B5}, {"LETTER", QPageSize::Letter}, {"LEGAL", QPageSize::Legal}};
    for (const auto &s : sizes)
        if (name.trimmed().compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return QPageSize(s.id).size(QPageSize::Millimeter);
    return QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
}

} // namespace

void Tfrm_stockin1::setSaveFileAsker(SaveFileAsker asker)
{
    g_saveFileAsker = std::move(asker);
}

Tfrm_stockin1::Tfrm_stockin1(QWidget *parent) : Tfrm_zreport1(parent)
{
    setWindowTitle(REPORT_NAME);
    // Holds the rows after each query, since the shared query dataset is closed once copied; the
    // grid and both reports read only this table.
    m_table = new TdbOClientDataset(this);
    m_table->setObjectName(QStringLiteral("kbmMemTable"));

    auto *area = new QVBoxLayout(PanelInputArea);
    area->setContentsMargins(0, 0, 0, 0);
    auto *P_input = new QWidget(PanelInputArea);
    P_input->setObjectName(QStringLiteral("P_input"));
    auto *grid = new QGridLayout(P_input);
    FromBookDate = new TKWDateEdit(P_input);
    FromBookDate->setObjectName(QStringLiteral("FromBookDate"));
    ToBookDate = new TKWDateEdit(P_input);
    ToBookDate->setObjectName(QStringLiteral("ToBookDate"));
    Edit_VTXNO = edit(P_input, "Edit_VTXNO");
    Edit_ItemNO = edit(P_input, "Edit_ItemNO");
    Edit_CName = edit(P_input, "Edit_CName");
    Edit_VendorID = edit(P_input, "Edit_VendorID");
    Edit_VendorName = edit(P_input, "Edit_VendorName");
    Edit_WHvNo = edit(P_input, "Edit_WHvNo");
    Edit_PICI = edit(P_input, "Edit_PICI");
    Edit_BUYUSER = edit(P_input, "Edit_BUYUSER");
    cb_EndDate = new QCheckBox(QStringLiteral("仅显示"), P_input);
    cb_EndDate->setObjectName(QStringLiteral("cb_EndDate"));
    Edit_AddDay = new QSpinBox(P_input);
    Edit_AddDay->setObjectName(QStringLiteral("Edit_AddDay"));
    Edit_AddDay->setRange(0, 10000);
    CB_SelVtxno = new QCheckBox(QStringLiteral("打印进仓单"), P_input);
    CB_SelVtxno->setObjectName(QStringLiteral("CB_SelVtxno"));
    CB_NewPage = new QCheckBox(QStringLiteral("分页打印"), P_input);
    CB_NewPage->setObjectName(QStringLiteral("CB_NewPage"));
    // By default each receipt starts a new page in both reports.
    CB_NewPage->setChecked(true);
    btn_Query = new QPushButton(QStringLiteral("查询"), P_input);
    btn_PrintRpt = new QPushButton(QStringLiteral("打印"), P_input);
    btn_DataToExcel = new QPushButton(QStringLiteral("导出到Excel"), P_input);
    btn_PrintRpt2 = new QPushButton(QStringLiteral("进仓单"), P_input);

    auto label = [&](const char *text) { return new QLabel(QString::fromUtf8(text), P_input); };
    grid->addWidget(label("进货日期"), 0, 0);
    grid->addWidget(FromBookDate, 0, 1);
    grid->addWidget(label("到"), 0, 2);
    grid->addWidget(ToBookDate, 0, 3);
    grid->addWidget(label("进货编号"), 0, 4);
    grid->addWidget(Edit_VTXNO, 0, 5);
    grid->addWidget(label("物品编号 , 名称"), 1, 0);
    grid->addWidget(Edit_ItemNO, 1, 1);
    grid->addWidget(Edit_CName, 1, 3);
    grid->addWidget(label("供应商编号 , 名称"), 1, 4);
    grid->addWidget(Edit_VendorID, 1, 5);
    grid->addWidget(Edit_VendorName, 1, 6);
    grid->addWidget(label("仓库编号"), 2, 0);
    grid->addWidget(Edit_WHvNo, 2, 1);
    grid->addWidget(label("批次"), 2, 2);
    grid->addWidget(Edit_PICI, 2, 3);
    grid->addWidget(label("采购人"), 2, 4);
    grid->addWidget(Edit_BUYUSER, 2, 5);
    auto *expiry = new QHBoxLayout;
    expiry->addWidget(cb_EndDate);
    expiry->addWidget(Edit_AddDay);
    expiry->addWidget(label("天内就过期的数据（可用数量大于0）！    "));
    expiry->addStretch();
    grid->addLayout(expiry, 3, 0, 1, 5);
    auto *buttons = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{CB_SelVtxno, CB_NewPage, btn_Query, btn_PrintRpt,
                                                        btn_DataToExcel, btn_PrintRpt2})
        buttons->addWidget(w);
    buttons->addStretch();
    grid->addLayout(buttons, 4, 0, 1, 7);
    area->addWidget(P_input);
    Grid_Master = new TKWDBGrid(PanelInputArea);
    Grid_Master->setObjectName(QStringLiteral("Grid_Master"));
    Grid_Master->setSelectionBehavior(QAbstractItemView::SelectRows);
    area->addWidget(Grid_Master, 1);

    // the report parameters 1 to 8 in tab order
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_VTXNO, FromBookDate, ToBookDate, Edit_ItemNO, Edit_CName,
                                                        Edit_VendorID, Edit_VendorName, Edit_AddDay})
        addInput(w);

    // Print and export stay off until a query has filled the table.
    btn_PrintRpt->setEnabled(false);
    btn_DataToExcel->setEnabled(false);
    btn_PrintRpt2->setEnabled(false);

    connect(btn_Query, &QPushButton::clicked, this, [this] { run_guarded([this] { btn_QueryClick(); }); });
    connect(btn_PrintRpt, &QPushButton::clicked, this, [this] { run_guarded([this] { btn_PrintRptClick(); }); });
    connect(btn_PrintRpt2, &QPushButton::clicked, this, [this] { run_guarded([this] { btn_PrintRpt2Click(); }); });
    connect(btn_DataToExcel, &QPushButton::clicked, this,
            [this] { run_guarded([this] { btn_DataToExcelClick(); }); });
    connect(CB_SelVtxno, &QCheckBox::clicked, this, [this] { CB_SelVtxnoClick(); });
    connect(Grid_Master, &TKWDBGrid::titleClicked, this, [this](int column) {
        // A title over a column without a field does nothing.
        if (const TDataField *f = Grid_Master->fieldAt(column))
            run_guarded([&] { Grid_MasterTitleClick(f->FieldName()); });
    });
}

void Tfrm_stockin1::FormCreate()
{
    Tfrm_zreport1::FormCreate();
    // The report base reaches the rows through ds_master, which is this screen's own table.
    ds_master = m_table;
    buildListReport();
    buildNoteReport();
}

void Tfrm_stockin1::buildListReport()
{
    TBandReport &r = pplist;
    // Printable width is paper width minus both side margins; with a 210 mm page and 10 mm margins
    // it is 190 mm, and the last column, starting at 173, gets 17 mm.
    const double w = r.Page.PaperMm.width() - r.Page.LeftMm - r.Page.RightMm;
    TReportGroup group;
    group.FieldName = QStringLiteral("vtxno");
    TReportBand &h = group.Header;
    h.HeightMm = 21;
    h.add(TReportItemKind::Label, QString(), QRectF(0, 1, 20, 5), QStringLiteral("进货编号:"));
    h.add(TReportItemKind::Field, QString(), QRectF(20, 1, 30, 5), QStringLiteral("vtxno")).Bold = true;
    h.add(TReportItemKind::Label, QString(), QRectF(52, 1, 12, 5), QStringLiteral("日期:"));
    h.add(TReportItemKind::Field, QString(), QRectF(64, 1, 24, 5), QStringLiteral("bookdate"));
    h.add(TReportItemKind::Label, QString(), QRectF(90, 1, 22, 5), QStringLiteral("供应商编号:"));
    h.add(TReportItemKind::Field, QString(), QRectF(112, 1, 28, 5), QStringLiteral("vendorid"));
    h.add(TReportItemKind::Label, QString(), QRectF(0, 6, 22, 5), QStringLiteral("供应商名称:"));
    h.add(TReportItemKind::Field, QString(), QRectF(22, 6, 68, 5), QStringLiteral("vendorcname"));
    h.add(TReportItemKind::Label, QString(), QRectF(92, 6, 12, 5), QStringLiteral("备注:"));
    h.add(TReportItemKind::Field, QString(), QRectF(104, 6, w - 104, 5), QStringLiteral("remark"));
    h.add(TReportItemKind::Line, QString(), QRectF(0, 13.5, w, 0), QString());

    // the column titles head each receipt
    TReportBand &col = group.Header;
    constexpr double titleY = 14.5;
    const struct
    {
        const char *title, *field, *format;
        double x, width;
        bool right;
    } columns[] = {{"物品编号", "itemno", "", 0, 24, false},         {"物品名称", "itemcname", "", 25, 45, false},
                   {"进货数量", "unitqty", "#,##0.####", 71, 20, true}, {"单位", "unitname", "", 92, 12, false},
                   {"金额", "amount", "#,##0.00", 105, 22, true},       {"规格", "guige", "", 129, 20, false},
                   {"存放仓库", "whcname", "", 150, 22, false},         {"采购人", "buyuser", "", 173, w - 173, false}};
    TReportBand &d = r.Detail;
    d.HeightMm = 5.5;
    for (const auto &c : columns) {
        const Qt::Alignment align = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        // Items are named after their fields so KWReportInitReport can find the amount items by
        // name: title_amount, amount, sum_amount and total_amount.
        col.add(TReportItemKind::Label, QStringLiteral("title_") + QLatin1String(c.field), QRectF(c.x, titleY, c.width, 5),
                QString::fromUtf8(c.title), 9, align)
            .Bold = true;
        d.add(TReportItemKind::Field, QLatin1String(c.field), QRectF(c.x, 0.25, c.width, 5), QLatin1String(c.field), 9,
              align)
            .Format = QLatin1String(c.format);
    }
    col.add(TReportItemKind::Line, QString(), QRectF(0, titleY + 5.5, w, 0), QString());

    TReportBand &f = group.Footer;
    f.HeightMm = 8;
    f.add(TReportItemKind::Line, QString(), QRectF(0, 0.5, w, 0), QString());
    f.add(TReportItemKind::Label, QString(), QRectF(25, 1.5, 14, 5), QStringLiteral("条数 ="));
    // Counts the lines of each receipt in its footer.
    f.add(TReportItemKind::Count, QStringLiteral("count"), QRectF(39, 1.5, 20, 5), QString());
    f.add(TReportItemKind::Sum, QStringLiteral("sum_unitqty"), QRectF(71, 1.5, 20, 5), QStringLiteral("unitqty"), 9,
          Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.####");
    f.add(TReportItemKind::Sum, QStringLiteral("sum_amount"), QRectF(105, 1.5, 22, 5), QStringLiteral("amount"), 9,
          Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00");
    // One group on vtxno; later code reaches it as Groups[0].
    r.Groups = {group};

    r.Summary.add(TReportItemKind::Label, QStringLiteral("total_caption"), QRectF(80, 1, 24, 5),
                  QStringLiteral("总金额"))
        .Bold = true;
    r.Summary.add(TReportItemKind::Sum, QStringLiteral("total_amount"), QRectF(105, 1, 22, 5), QStringLiteral("amount"),
                  9, Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00");
    place_end_of_report(r, 7);
}

void Tfrm_stockin1::buildNoteReport()
{
    TBandReport &r = ppReport2;
    // The note resets to the default page and applyPaperSetup is never applied to it, so custom
    // paper settings affect only the list.
    r.Page = TReportPageSetup{};
    const double w = r.Page.PaperMm.width() - r.Page.LeftMm - r.Page.RightMm;
    r.PageHeader.HeightMm = 0;
    r.PageHeader.Visible = false;
    r.PageFooter.Visible = false;
    r.Summary.Visible = false;
    TReportGroup group;
    group.FieldName = QStringLiteral("vtxno");
    TReportBand &h = group.Header;
    h.HeightMm = 30;
    // Its text is cleared before each note is printed.
    h.add(TReportItemKind::Label, QStringLiteral("company"), QRectF(0, 0, w, 7), QString(), 12, Qt::AlignCenter);
    h.add(TReportItemKind::Label, QStringLiteral("title"), QRectF(0, 7, w, 9), QStringLiteral("进仓单"), 16,
          Qt::AlignCenter)
        .Bold = true;
    h.add(TReportItemKind::Label, QString(), QRectF(0, 17, 12, 5), QStringLiteral("单位:"));
    h.add(TReportItemKind::Field, QString(), QRectF(12, 17, 80, 5), QStringLiteral("vendorcname"));
    h.add(TReportItemKind::Field, QString(), QRectF(95, 17, 35, 5), QStringLiteral("vtxno"));
    h.add(TReportItemKind::Label, QString(), QRectF(132, 17, 20, 5), QStringLiteral("送货日期:"));
    h.add(TReportItemKind::Field, QString(), QRectF(152, 17, 30, 5), QStringLiteral("bookdate")).Format =
        QStringLiteral("yyyy/mm/dd");
    const struct
    {
        const char *title, *field, *format;
        double x, width;
        bool right;
    } columns[] = {{"物品编号", "itemno", "", 0, 28, false},   {"物品名称", "itemcname", "", 29, 55, false},
                   {"规格", "guige", "", 85, 25, false},       {"单位", "whunitname", "", 111, 15, false},
                   {"数量", "qty", "#,##0.00", 127, 22, true}, {"备注", "remarkl", "", 151, w - 151, false}};
    // Titles share the group header under the receipt fields, at 24 mm, with the line at 29.5
    // inside the 30 mm band.
    TReportBand &d = group.Header;
    TReportBand &detail = r.Detail;
    detail.HeightMm = 6;
    for (const auto &c : columns) {
        const Qt::Alignment align = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        d.add(TReportItemKind::Label, QString(), QRectF(c.x, 24, c.width, 5), QString::fromUtf8(c.title), 9, align)
            .Bold = true;
        detail.add(TReportItemKind::Field, QLatin1String(c.field), QRectF(c.x, 0.5, c.width, 5), QLatin1String(c.field),
                   9, align)
            .Format = QLatin1String(c.format);
    }
    d.add(TReportItemKind::Line, QString(), QRectF(0, 29.5, w, 0), QString());
    TReportBand &f = group.Footer;
    f.HeightMm = 16;
    f.add(TReportItemKind::Line, QString(), QRectF(0, 0.5, w, 0), QString());
    const char *signatures[] = {"审批:", "财务:", "进仓人:", "仓管:"};
    // Four equal quarters of the width: with w at 190 mm each signature gets 47.5 mm, starting at
    // 0, 47.5, 95 and 142.5.
    for (int i = 0; i < 4; ++i)
        f.add(TReportItemKind::Label, QString(), QRectF(i * w / 4, 2, w / 4, 5), QString::fromUtf8(signatures[i]));
    f.add(TReportItemKind::Label, QString(), QRectF(0, 9, w, 5), QStringLiteral("①存根(白)  ②提货(红)  ③记账(黄)"), 9,
          Qt::AlignCenter);
    r.Groups = {group};
}

void Tfrm_stockin1::SetDefaultScreenParm(TReportParams &Params)
{
    const QDate today = QDate::currentDate();
    // Defaults: no receipt number, from month_start(today) to today, empty item and vendor filters
    // and 90 days, in the same order as the inputs.
    Params = TReportParams{QString(), month_start(today), today, QString(), QString(), QString(), QString(), 90};
    ApplyParams(Params);
}

void Tfrm_stockin1::SetScreenParm(const TReportParams &Params)
{
    // Read again on each parameter load from the program's function keys; it decides the grid
    // columns and the visibility of amounts in the list.
    AmountRight = has_right_flag(rvglobal1().PgmFunkey(), 12);
    Edit_VTXNO->setText(Params.value(0).toString());
    FromBookDate->setDate(Params.value(1).toDate());
    ToBookDate->setDate(Params.value(2).toDate());
    Edit_ItemNO->setText(Params.value(3).toString());
    Edit_CName->setText(Params.value(4).toString());
    Edit_VendorID->setText(Params.value(5).toString());
    Edit_VendorName->setText(Params.value(6).toString());
    Edit_AddDay->setValue(Params.value(7).toInt());
    PanelRptName->setText(REPORT_NAME);
    Edit_VTXNO->setFocus();
    // Starts in note mode, so the item number and name just loaded from parameters 3 and 4 are
    // cleared again and their edits disabled.
    CB_SelVtxno->setChecked(true);
    CB_SelVtxnoClick();
}

void Tfrm_stockin1::CB_SelVtxnoClick()
{
    // Any toggle disables note printing; only a query run while note mode is checked enables it
    // again.
    btn_PrintRpt2->setEnabled(false);
    const bool noteMode = CB_SelVtxno->isChecked();
    if (noteMode) {
        // In note mode the item, warehouse, batch, buyer and expiry filters are emptied, so the
        // query selects by receipt number, dates and vendor only.
        for (QLineEdit *e : {Edit_ItemNO, Edit_CName, Edit_WHvNo, Edit_PICI, Edit_BUYUSER})
            e->clear();
        cb_EndDate->setChecked(false);
        Edit_AddDay->setValue(0);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_ItemNO, Edit_CName, Edit_WHvNo, Edit_PICI, Edit_BUYUSER,
                                                        cb_EndDate, Edit_AddDay})
        set_filter_enabled(w, !noteMode);
}

void Tfrm_stockin1::runQuery(const QString &receiptKey)
{
    setFocus();
    const QDate today = QDate::currentDate();
    // A bad range raises before any request is sent or the screen is disabled.
    if (!stockin1_dates_ok(FromBookDate->date(), ToBookDate->date(), today))
        raise_error(QStringLiteral("进货日期设置不对!"));
    Stockin1Filter filter;
    filter.FromDate = FromBookDate->date();
    filter.ToDate = ToBookDate->date();
    filter.VtxNo = Edit_VTXNO->text();
    filter.ItemNo = Edit_ItemNO->text();
    filter.ItemName = Edit_CName->text();
    filter.VendorID = Edit_VendorID->text();
    filter.VendorName = Edit_VendorName->text();
    filter.WhVNo = Edit_WHvNo->text();
    filter.Pici = Edit_PICI->text();
    filter.BuyUser = Edit_BUYUSER->text();
    filter.OnlyExpiring = cb_EndDate->isChecked();
    filter.ExpiryDays = Edit_AddDay->value();
    // Empty when started from the query button; ProcessReport passes its key value.
    filter.ReceiptKey = receiptKey;

    BusyCursor busy;
    QWidget *panel = btn_Query->parentWidget();
    panel->setEnabled(false);
    // The grid is detached while the table is refilled.
    Grid_Master->setDataSet(nullptr);
    // whatever the request does, the screen comes back with the rows there are
    struct Restore
    {
        Tfrm_stockin1 *f;
        QWidget *panel;
        // Runs on a normal return and also when the date check or the request throws: it
        // reattaches the grid, shows the count (0 when the table is not active, English grouping
        // such as 1,234) and re-enables the panel and export.
        ~Restore()
        {
            f->Grid_Master->setDataSet(f->m_table);
            const int rows = f->m_table->Active() ? f->m_table->RecordCount() : 0;
            f->StatusBar_rpt->showMessage(QStringLiteral("记录数=") + QLocale(QLocale::English).toString(rows));
            panel->setEnabled(true);
            f->btn_DataToExcel->setEnabled(true);
        }
    } restore{this, panel};
    TdbOClientDataset *q = dm_master1->cds_query;
    // Uses the query dataset's own connection when it has one, otherwise the client connection.
    run_remote_query(q->Connection() ? q->Connection() : dm_master1->client_connection, QStringLiteral("MetaSql"), q,
                     stockin1_query_sql(filter, today));
    // Copied first, then the shared dataset is closed, so later code depends only on m_table.
    m_table->CopyFrom(*q);
    q->Close();
    m_table->SortBy(QStringList{QStringLiteral("vtxno"), QStringLiteral("iseq"), QStringLiteral("bookdate"),
                                QStringLiteral("itemno"), QStringLiteral("vendorid")});
    Grid_Master->setDataSet(m_table);
    // The column set follows AmountRight, so amounts appear in the grid only with that right.
    setup_grid_columns(Grid_Master, stockin1_grid_titles(AmountRight), stockin1_grid_fields(AmountRight), QString());
    btn_PrintRpt->setEnabled(true);
    // Note printing is offered only when note mode was on at query time.
    btn_PrintRpt2->setEnabled(CB_SelVtxno->isChecked());
}

void Tfrm_stockin1::btn_QueryClick()
{
    runQuery(QString());
}

void Tfrm_stockin1::Grid_MasterTitleClick(const QString &fieldName)
{
    if (!m_table->Active())
        return;
    // One flag alternates for all columns: the first click sorts ascending, the next descending,
    // even if it is on another column.
    m_table->SortBy(fieldName, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_sortDescending = !m_sortDescending;
}

void Tfrm_stockin1::applyPaperSetup(TBandReport &report)
{
    // Without dm_master1 or its custom paper flag the list keeps the page it was built with.
    if (!dm_master1 || !dm_master1->UseCustomPaper)
        return;
    report.Page.PaperName = dm_master1->PaperName;
    // "CUSTOM" takes the stored width and height; other names go through paper_size_mm, with A4
    // for unknown ones.
    report.Page.PaperMm = report.Page.PaperName.trimmed().toUpper() == QLatin1String("CUSTOM")
                              ? QSizeF(dm_master1->PaperWidth, dm_master1->PaperHeight)
                              : paper_size_mm(report.Page.PaperName);
    report.Page.TopMm = dm_master1->MarginTop;
    report.Page.BottomMm = dm_master1->MarginBottom;
    report.Page.LeftMm = dm_master1->MarginLeft;
    report.Page.RightMm = dm_master1->MarginRight;
}

void Tfrm_stockin1::KWReportInitReport()
{
    Tfrm_zreport1::KWReportInitReport();
    setReportTitle(stockin1_list_title(FromBookDate->date(), ToBookDate->date(), REPORT_NAME));
    // Hides each amount item when AmountRight is off: names containing "amount" catch the title,
    // detail, footer sum and grand total, and the caption is named explicitly.
    for (TReportBand *band : {&pplist.Groups[0].Header, &pplist.Detail, &pplist.Groups[0].Footer, &pplist.Summary})
        for (TReportItem &it : band->Items)
            if (it.Name.contains(QLatin1String("amount")) || it.Name == QLatin1String("total_caption"))
                it.Visible = AmountRight;
}

void Tfrm_stockin1::btn_PrintRptClick()
{
    // Sorting by receipt and item makes each vtxno group continuous; the grid shows this order
    // afterwards too.
    m_table->SortBy(QStringList{QStringLiteral("vtxno"), QStringLiteral("itemno")});
    applyPaperSetup(pplist);
    KWReportInitReport();
    pplist.Groups[0].NewPage = CB_NewPage->isChecked();
    pplist.DataSet = m_table;
    pplist.Prepare();
    PrintReport(pplist);
}

void Tfrm_stockin1::btn_PrintRpt2Click()
{
    // Checked here as well because the button stays clickable after a query made in note mode even
    // if the box is cleared later.
    if (!CB_SelVtxno->isChecked()) {
        show_message_kind(QStringLiteral("此操作必须选中 打印进仓单 选项!"), mkWarning);
        return;
    }
    BusyCursor busy;
    QWidget *panel = btn_Query->parentWidget();
    panel->setEnabled(false);
    // The panel is re-enabled on any exit, including a failing print.
    struct Restore
    {
        QWidget *panel;
        ~Restore() { panel->setEnabled(true); }
    } restore{panel};
    // Orders each note's lines by receipt, then line sequence, then item.
    m_table->SortBy(QStringList{QStringLiteral("vtxno"), QStringLiteral("iseq"), QStringLiteral("itemno")});
    TReportBand &header = ppReport2.Groups[0].Header;
    header.item(QStringLiteral("company"))->Text.clear();
    header.item(QStringLiteral("title"))->Text = QStringLiteral("进仓单");
    ppReport2.Groups[0].NewPage = CB_NewPage->isChecked();
    ppReport2.DataSet = m_table;
    ppReport2.DateFormat = QStringLiteral("yyyy/mm/dd");
    ppReport2.PrintTime = QDateTime::currentDateTime();
    ppReport2.Prepare();
    PrintReport(ppReport2, false);
}

void Tfrm_stockin1::ProcessReport()
{
    KWReport.Execute();
    // After the report dialog, the query is narrowed to the trimmed key value and the layout
    // chosen by the note check box is printed at once.
    runQuery(KeyValue.trimmed());
    if (CB_SelVtxno->isChecked())
        btn_PrintRpt2Click();
    else
        btn_PrintRptClick();
}

void Tfrm_stockin1::btn_DataToExcelClick()
{
    // The proposed name combines the report name, the current time and a random letter.
    const QString proposed = stockin1_export_file_name(REPORT_NAME, QDateTime::currentDateTime(), random_letter());
    QString name = g_saveFileAsker ? g_saveFileAsker(proposed)
                                   : QFileDialog::getSaveFileName(this, QString(), proposed,
                                                                  QStringLiteral("Excel File (*.xls)"));
    name = name.trimmed();
    if (name.isEmpty())
        return;
    // A name that does not exist yet is fine; an existing file still open elsewhere raises instead
    // of being overwritten.
    if (QFileInfo::exists(name) && file_in_use(name))
        raise_error(QStringLiteral("错误:文件(") + name + QStringLiteral(") 正在使用中,请输入其他的文件名!"));
    GlobalExports.ExportGridToExcel(name, true, Grid_Master);
    // The exported file is opened in its default program only when the normal dialog was used.
    if (!g_saveFileAsker)
        QDesktopServices::openUrl(QUrl::fromLocalFile(name));
}
