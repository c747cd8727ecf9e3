/*
 * The goods-receipt report screen. The constructor lays out the filter edits and buttons, and
 * querySql gathers them into a Stockin1Filter for the statement. buildReports prepares two band
 * reports over the same result, both grouped by receipt number: the receipt list pplist and the
 * receipt note ppReport2. The 打印进仓单 box switches note mode: ticking it clears and greys the line
 * filters, and btn_PrintRpt2 is enabled only after a query run with the box ticked. The screen
 * opens with the box ticked.
 */
#include "modules/purchasing/stockin1.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "framework/kwedits.h"
#include "framework/report_frame.h"
#include "modules/purchasing/receipt_report_rules.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

void set_filter_enabled(QWidget *control, bool enabled)
{
    control->setEnabled(enabled);
    // disabled filters look grey, enabled ones white, as the clerk expects of an edit he may use
    control->setStyleSheet(enabled ? QString() : QStringLiteral("background-color: #d4d0c8;"));
}

} // namespace

Tfrm_stockin1::Tfrm_stockin1(QWidget *parent)
    : Tfrm_zreport_screen(stockin1_definition(), parent)
{
    Edit_VTXNO = edit("Edit_VTXNO");
    Edit_ItemNO = edit("Edit_ItemNO");
    Edit_CName = edit("Edit_CName");
    Edit_VendorID = edit("Edit_VendorID");
    Edit_VendorName = edit("Edit_VendorName");
    Edit_WHvNo = edit("Edit_WHvNo");
    Edit_PICI = edit("Edit_PICI");
    Edit_BUYUSER = edit("Edit_BUYUSER");
    cb_EndDate = control("cb_EndDate", new QCheckBox(QStringLiteral("仅显示"), P_input));
    Edit_AddDay = control("Edit_AddDay", new QSpinBox(P_input));
    // Days ahead for the expiry filter; 0 keeps lines ending no later than the start of today.
    Edit_AddDay->setRange(0, 10000);
    CB_SelVtxno = control("CB_SelVtxno", new QCheckBox(QStringLiteral("打印进仓单"), P_input));
    CB_NewPage = control("CB_NewPage", new QCheckBox(QStringLiteral("分页打印"), P_input));
    // Both the list and the note take their per-receipt page break from this box at print time, so
    // by default each receipt starts a new page.
    CB_NewPage->setChecked(true);
    btn_PrintRpt = printButton("打印", [this] { btn_PrintRptClick(); });
    exportButton();
    btn_PrintRpt2 = printButton("进仓单", [this] { btn_PrintRpt2Click(); });

    criteriaRow({"进货日期", FromBookDate, "到", ToBookDate, "进货编号", Edit_VTXNO});
    criteriaRow({"物品编号 , 名称", Edit_ItemNO, nullptr, Edit_CName, "供应商编号 , 名称", Edit_VendorID,
                 Edit_VendorName});
    criteriaRow({"仓库编号", Edit_WHvNo, "批次", Edit_PICI, "采购人", Edit_BUYUSER});
    criteriaStrip({cb_EndDate, Edit_AddDay, "天内就过期的数据（可用数量大于0）！    "});
    criteriaStrip({CB_SelVtxno, CB_NewPage, btn_Query, btn_PrintRpt, btn_DataToExcel, btn_PrintRpt2});

    // the report parameters 1 to 8
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_VTXNO, FromBookDate, ToBookDate, Edit_ItemNO,
                                                       Edit_CName, Edit_VendorID, Edit_VendorName})
        addCriterion(w);
    addCriterion(Edit_AddDay, 90);

    // clicked fires only on a click by the clerk, not on setChecked, which is why SetScreenParm
    // calls CB_SelVtxnoClick itself.
    connect(CB_SelVtxno, &QCheckBox::clicked, this, [this] { CB_SelVtxnoClick(); });
}

// The list: per receipt its header values and column titles, its lines, the count and sums.
void Tfrm_stockin1::buildReports()
{
    TBandReport &r = pplist;
    // A 21 mm group header per receipt number holds two rows of header values, a rule at 13.5, the
    // column titles at 14.5 and a rule below them at 20.
    TReportBand &h = report_group_header(r, QStringLiteral("vtxno"), 21);
    const double w = report_body_width(r);
    h.add(TReportItemKind::Label, QString(), QRectF(0, 1, 20, 5), QStringLiteral("进货编号:"));
    h.add(TReportItemKind::Field, QString(), QRectF(20, 1, 30, 5), QStringLiteral("vtxno")).Bold = true;
    h.add(TReportItemKind::Label, QString(), QRectF(52, 1, 12, 5), QStringLiteral("日期:"));
    h.add(TReportItemKind::Field, QString(), QRectF(64, 1, 24, 5), QStringLiteral("bookdate"));
    h.add(TReportItemKind::Label, QString(), QRectF(90, 1, 22, 5), QStringLiteral("供应商编号:"));
    h.add(TReportItemKind::Field, QString(), QRectF(112, 1, 28, 5), QStringLiteral("vendorid"));
    h.add(TReportItemKind::Label, QString(), QRectF(0, 6, 22, 5), QStringLiteral("供应商名称:"));
    h.add(TReportItemKind::Field, QString(), QRectF(22, 6, 68, 5), QStringLiteral("vendorcname"));
    h.add(TReportItemKind::Label, QString(), QRectF(92, 6, 12, 5), QStringLiteral("备注:"));
    // The remark runs from 104 to the right edge of the body, whatever the page width.
    h.add(TReportItemKind::Field, QString(), QRectF(104, 6, w - 104, 5), QStringLiteral("remark"));
    h.add(TReportItemKind::Line, QString(), QRectF(0, 13.5, w, 0), QString());

    // the column titles head each receipt
    constexpr double titleY = 14.5;
    r.Detail.HeightMm = 5.5;
    // Each entry gives title, field, x, width and an optional format. The last column is w - 173
    // wide so it ends at the body's right edge.
    add_report_columns(h, titleY, r.Detail, 0.25,
                       {{"物品编号", "itemno", 0, 24},
                        {"物品名称", "itemcname", 25, 45},
                        {"进货数量", "unitqty", 71, 20, "#,##0.####"},
                        {"单位", "unitname", 92, 12},
                        {"金额", "amount", 105, 22, "#,##0.00"},
                        {"规格", "guige", 129, 20},
                        {"存放仓库", "whcname", 150, 22},
                        {"采购人", "buyuser", 173, w - 173}});
    h.add(TReportItemKind::Line, QString(), QRectF(0, titleY + 5.5, w, 0), QString());

    // The footer counts the receipt's lines and sums unitqty and amount at the same x and width as
    // their columns (71/20 and 105/22), so each total sits under its column.
    TReportBand &f = r.Groups[0].Footer;
    f.HeightMm = 8;
    f.add(TReportItemKind::Line, QString(), QRectF(0, 0.5, w, 0), QString());
    f.add(TReportItemKind::Label, QString(), QRectF(25, 1.5, 14, 5), QStringLiteral("条数 ="));
    f.add(TReportItemKind::Count, QStringLiteral("count"), QRectF(39, 1.5, 20, 5), QString());
    f.add(TReportItemKind::Sum, QStringLiteral("sum_unitqty"), QRectF(71, 1.5, 20, 5),
          QStringLiteral("unitqty"), 9, Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.####");
    f.add(TReportItemKind::Sum, QStringLiteral("sum_amount"), QRectF(105, 1.5, 22, 5),
          QStringLiteral("amount"), 9, Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00");

    // The grand total of amount sits under the amount column, with its caption just to the left,
    // from 80 to 104.
    r.Summary
        .add(TReportItemKind::Label, QStringLiteral("amount_caption"), QRectF(80, 1, 24, 5),
             QStringLiteral("总金额"))
        .Bold = true;
    r.Summary
        .add(TReportItemKind::Sum, QStringLiteral("total_amount"), QRectF(105, 1, 22, 5),
             QStringLiteral("amount"), 9, Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00");
    place_end_of_report(r, 7);
    buildNoteReport();
}

void Tfrm_stockin1::buildNoteReport()
{
    TBandReport &r = ppReport2;
    // The note starts from a default page setup and shows no page header, page footer or summary,
    // so its pages hold only the receipt groups.
    r.Page = TReportPageSetup{};
    const double w = report_body_width(r);
    r.PageHeader.HeightMm = 0;
    r.PageHeader.Visible = false;
    r.PageFooter.Visible = false;
    r.Summary.Visible = false;
    // A 30 mm header holds the company line (emptied on each print), the title, a
    // vendor/number/date row at 17, the column titles at 24 and a rule at 29.5.
    TReportBand &h = report_group_header(r, QStringLiteral("vtxno"), 30);
    h.add(TReportItemKind::Label, QStringLiteral("company"), QRectF(0, 0, w, 7), QString(), 12,
          Qt::AlignCenter);
    h.add(TReportItemKind::Label, QStringLiteral("title"), QRectF(0, 7, w, 9), QStringLiteral("进仓单"), 16,
          Qt::AlignCenter)
        .Bold = true;
    h.add(TReportItemKind::Label, QString(), QRectF(0, 17, 12, 5), QStringLiteral("单位:"));
    h.add(TReportItemKind::Field, QString(), QRectF(12, 17, 80, 5), QStringLiteral("vendorcname"));
    h.add(TReportItemKind::Field, QString(), QRectF(95, 17, 35, 5), QStringLiteral("vtxno"));
    h.add(TReportItemKind::Label, QString(), QRectF(132, 17, 20, 5), QStringLiteral("送货日期:"));
    h.add(TReportItemKind::Field, QString(), QRectF(152, 17, 30, 5), QStringLiteral("bookdate")).Format =
        QStringLiteral("yyyy/mm/dd");
    r.Detail.HeightMm = 6;
    // Unlike the list, the note shows qty with the stock unit name (whunitname) rather than
    // unitqty and unitname, and it has no price or amount column.
    add_report_columns(h, 24, r.Detail, 0.5,
                       {{"物品编号", "itemno", 0, 28},
                        {"物品名称", "itemcname", 29, 55},
                        {"规格", "guige", 85, 25},
                        {"单位", "whunitname", 111, 15},
                        {"数量", "qty", 127, 22, "#,##0.00"},
                        {"备注", "remarkl", 151, w - 151}});
    h.add(TReportItemKind::Line, QString(), QRectF(0, 29.5, w, 0), QString());
    TReportBand &f = r.Groups[0].Footer;
    f.HeightMm = 16;
    f.add(TReportItemKind::Line, QString(), QRectF(0, 0.5, w, 0), QString());
    const char *signatures[] = {"审批:", "财务:", "进仓人:", "仓管:"};
    // Four signature labels, each a quarter of the width: at w = 180 they start at 0, 45, 90 and
    // 135.
    for (int i = 0; i < 4; ++i)
        f.add(TReportItemKind::Label, QString(), QRectF(i * w / 4, 2, w / 4, 5),
              QString::fromUtf8(signatures[i]));
    f.add(TReportItemKind::Label, QString(), QRectF(0, 9, w, 5),
          QStringLiteral("①存根(白)  ②提货(红)  ③记账(黄)"), 9, Qt::AlignCenter);
}

void Tfrm_stockin1::SetScreenParm(const TReportParams &Params)
{
    Tfrm_zreport_screen::SetScreenParm(Params);
    // Ticking after the base call means CB_SelVtxnoClick empties the line filters even if the
    // parameters filled them.
    CB_SelVtxno->setChecked(true);
    CB_SelVtxnoClick();
}

void Tfrm_stockin1::CB_SelVtxnoClick()
{
    // The note may only be printed from a result queried in note mode, so any change of the box
    // disables it until afterQuery runs again.
    btn_PrintRpt2->setEnabled(false);
    const bool noteMode = CB_SelVtxno->isChecked();
    if (noteMode) {
        // Note mode empties the line filters and turns off the expiry filter. Only dates, receipt
        // number and vendor then pick rows, so each note lists every line of its receipt.
        for (QLineEdit *e : {Edit_ItemNO, Edit_CName, Edit_WHvNo, Edit_PICI, Edit_BUYUSER})
            e->clear();
        cb_EndDate->setChecked(false);
        Edit_AddDay->setValue(0);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_ItemNO, Edit_CName, Edit_WHvNo, Edit_PICI,
                                                       Edit_BUYUSER, cb_EndDate, Edit_AddDay})
        set_filter_enabled(w, !noteMode);
}

QString Tfrm_stockin1::querySql() const
{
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
    // Today is read on each query, so the expiry cut-off moves with the date.
    return stockin1_query_sql(filter, QDate::currentDate());
}

void Tfrm_stockin1::afterQuery()
{
    // This enables the note button only when the result was queried with the box ticked.
    btn_PrintRpt2->setEnabled(CB_SelVtxno->isChecked());
}

void Tfrm_stockin1::Grid_MasterTitleClick(const QString &fieldName)
{
    // Without an open result there is nothing to sort, and the direction does not flip.
    if (!table()->Active())
        return;
    // descending as stored, ascending without regard to letter case
    if (m_sortDescending)
        table()->SortBy(fieldName, Qt::DescendingOrder);
    else
        table()->SortBy(fieldName, Qt::AscendingOrder, Qt::CaseInsensitive);
    // Clicks alternate descending and ascending, starting with descending. The direction is shared
    // by all columns, so a new column's first click takes whichever direction is next.
    m_sortDescending = !m_sortDescending;
}

void Tfrm_stockin1::KWReportInitReport()
{
    Tfrm_zreport_screen::KWReportInitReport();
    // This applies only to the list's header, detail, footer and summary bands; the note has no
    // price or amount column.
    showAmountItems({&pplist.Groups[0].Header, &pplist.Detail, &pplist.Groups[0].Footer, &pplist.Summary});
}

void Tfrm_stockin1::btn_PrintRptClick()
{
    // The workstation's paper is applied to the list only; the note keeps the default page setup
    // from buildNoteReport.
    applyWorkstationPaper(pplist);
    pplist.Groups[0].NewPage = CB_NewPage->isChecked();
    Tfrm_zreport_screen::btn_PrintRptClick();
}

void Tfrm_stockin1::btn_PrintRpt2Click()
{
    // The button is disabled outside note mode, but this guard still refuses when the box is
    // clear.
    if (!CB_SelVtxno->isChecked()) {
        show_message_kind(QStringLiteral("此操作必须选中 打印进仓单 选项!"), mkWarning);
        return;
    }
    runBusy([this] {
        TReportBand &header = ppReport2.Groups[0].Header;
        // The company line is emptied and the title reset on every print, so text set on these
        // items elsewhere does not carry over.
        header.item(QStringLiteral("company"))->Text.clear();
        header.item(QStringLiteral("title"))->Text = QStringLiteral("进仓单");
        ppReport2.Groups[0].NewPage = CB_NewPage->isChecked();
        ppReport2.DateFormat = QStringLiteral("yyyy/mm/dd");
        ppReport2.PrintTime = QDateTime::currentDateTime();
        // Sorting by vtxno first keeps each receipt's lines together for the vtxno group, in line
        // order within it.
        printReport(ppReport2, table(),
                    QStringList{QStringLiteral("vtxno"), QStringLiteral("iseq"), QStringLiteral("itemno")},
                    false);
    });
}

#include "moc_stockin1.cpp"
