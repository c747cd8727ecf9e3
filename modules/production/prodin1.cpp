/*
 * Report screen for production documents and their materials. The criteria edits are read into one
 * Prodin1Filter, which builds both the grid's SQL, with one row per material line, and the SQL of
 * the per-document list. buildReports lays out pplist as a list grouped by document and then
 * builds ppReport_Prod. KWReportInitReport sets pplist's group field. The "生产报表" button refills
 * m_prodTable with the documents and prints ppReport_Prod from it.
 */
#include "modules/production/prodin1.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/kwedits.h"

#include <QLineEdit>
#include <QPushButton>

Tfrm_prodin1::Tfrm_prodin1(QWidget *parent)
    : Tfrm_zreport_screen(prodin1_definition(), parent)
{
    // The dataset of the production list, parented to the screen and filled only when that list is
    // printed.
    m_prodTable = new TdbOClientDataset(this);
    m_prodTable->setObjectName(QStringLiteral("kbmMemTable_Prod"));
    Edit_VTXNO = edit("Edit_VTXNO");
    Edit_ItemNO = edit("Edit_ItemNO");
    Edit_CName = edit("Edit_CName");
    Edit_ItemNOL = edit("Edit_ItemNOL");
    Edit_CNameL = edit("Edit_CNameL");
    btn_ProdPrint = printButton("生产报表", [this] { btn_ProdPrintClick(); });
    btn_PrintRpt = printButton("生产及原料报表", [this] { btn_PrintRptClick(); });

    criteriaRow({"生产编号", Edit_VTXNO});
    criteriaRow({"生产日期", FromBookDate, "到", ToBookDate});
    criteriaRow({"生产物品编号 , 名称", Edit_ItemNO, nullptr, Edit_CName});
    criteriaRow({"用料物品编号 , 名称", Edit_ItemNOL, nullptr, Edit_CNameL});
    criteriaStrip({btn_Query, btn_ProdPrint, btn_PrintRpt});

    // Each criterion widget is registered with the base in the order shown.
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_VTXNO, FromBookDate, ToBookDate, Edit_ItemNO,
                                                       Edit_CName, Edit_ItemNOL, Edit_CNameL})
        addCriterion(w);
}

// The list of documents with their materials: per document its own values, each behind its caption,
// and the material columns; one row per material.
void Tfrm_prodin1::buildReports()
{
    TBandReport &r = pplist;
    const double w = report_body_width(r);
    // A 24 mm header repeated for each document, holding its own values in three rows.
    TReportBand &h = report_group_header(r, QStringLiteral("vtxno"), 24);
    // Each entry is drawn as a 26 mm caption at x and its value 28 mm further right. For example,
    // qty has its caption at 92 and its value at 120 to 140, right-aligned. The y values 1, 7 and
    // 13 give the three rows.
    const struct
    {
        const char *name, *caption, *format;
        double x, y, width;
        bool right;
    } head[] = {{"vtxno", "生产编号", "", 0, 1, 30, false},
                {"bookdate", "生产日期", "", 62, 1, 25, false},
                {"itemno", "生产物品", "", 118, 1, 30, false},
                {"itemcname", "生产物品名称", "", 0, 7, 60, false},
                {"qty", "生产数量", "#,##0.00", 92, 7, 20, true},
                {"useqty", "已用数量", "#,##0.00", 140, 7, 20, true},
                {"unitprice", "生产单价", "#,##0.00", 0, 13, 20, true},
                {"amount", "生产金额", "#,##0.00", 62, 13, 20, true}};
    for (const auto &c : head) {
        h.add(TReportItemKind::Label, QStringLiteral("cap_") + QLatin1String(c.name), QRectF(c.x, c.y, 26, 5),
              QString::fromUtf8(c.caption) + QLatin1Char(':'));
        h.add(TReportItemKind::Field, QStringLiteral("head_") + QLatin1String(c.name),
              QRectF(c.x + 28, c.y, c.width, 5), QLatin1String(c.name), 9,
              (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter)
            .Format = QLatin1String(c.format);
    }
    r.Detail.HeightMm = 5.5;
    // Captions sit at 18.5 mm in the group header and values in the detail row. The name column
    // has no caption and reads as the rest of "用料物品".
    add_report_columns(h, 18.5, r.Detail, 0.25,
                       {{"用料物品", "itemnol", 10, 30},
                        {"", "itemcnamel", 42, 70},
                        {"用料数量", "qtyl", 114, 24, "#,##0.00"},
                        {"用料仓库", "whvnol", 142, 30}});
    // A rule just above the header's 24 mm bottom separates the captions from the first material
    // row.
    h.add(TReportItemKind::Line, QString(), QRectF(0, 23.8, w, 0), QString());
    // A 2 mm footer with a rule closes each document's block.
    r.Groups[0].Footer.HeightMm = 2;
    r.Groups[0].Footer.add(TReportItemKind::Line, QString(), QRectF(0, 0.5, w, 0), QString());
    // This list has no page footer and no end-of-report label.
    r.PageFooter.Visible = false;
    // The end-of-report label is hidden only if the summary has one.
    if (TReportItem *end = r.Summary.item(QStringLiteral("pplbl_endofreport")))
        end->Visible = false;
    // The production list is laid out together with pplist, so both are ready before either is
    // printed.
    buildProdReport();
}

void Tfrm_prodin1::buildProdReport()
{
    // The page setup is reset before Letter size is set, so nothing from an earlier setup carries
    // over.
    TBandReport &r = ppReport_Prod;
    r.Page = TReportPageSetup{};
    r.Page.PaperName = QStringLiteral("LETTER");
    r.Page.PaperMm = QSizeF(215.9, 279.4);
    const double w = report_body_width(r);
    r.PageHeader.HeightMm = 24;
    // The company label is left empty here and filled with the company name at print time.
    r.PageHeader.add(TReportItemKind::Label, QStringLiteral("company"), QRectF(0, 0, w, 7), QString(), 12,
                     Qt::AlignCenter);
    r.PageHeader
        .add(TReportItemKind::Label, QStringLiteral("title"), QRectF(0, 7, w, 8), QStringLiteral("生产报表"),
             14, Qt::AlignCenter)
        .Bold = true;
    r.Detail.HeightMm = 5.5;
    // Each column starts 1 mm after the previous one ends, e.g. vtxno spans 0 to 24 and bookdate
    // starts at 25. The remark column takes whatever is left of the body width after 180 mm.
    add_report_columns(r.PageHeader, 17, r.Detail, 0.25,
                       {{"生产编号", "vtxno", 0, 24},
                        {"生产日期", "bookdate", 25, 20},
                        {"生产物品", "itemno", 46, 22},
                        {"生产物品名称", "itemcname", 69, 36},
                        {"生产数量", "qty", 106, 18, "#,##0.00"},
                        {"已用数量", "useqty", 125, 18, "#,##0.00"},
                        {"生产单价", "unitprice", 144, 16, "#,##0.00"},
                        {"生产金额", "amount", 161, 18, "#,##0.00"},
                        {"备注", "remark", 180, w - 180}});
    r.PageHeader.add(TReportItemKind::Line, QString(), QRectF(0, 23, w, 0), QString());
    r.PageFooter.HeightMm = 7;
    r.PageFooter.add(TReportItemKind::PageSet, QStringLiteral("pagecount"), QRectF(0, 1, w, 5),
                     QStringLiteral("第%1页共 %2页"), 9, Qt::AlignCenter);
    r.Summary.HeightMm = 8;
    // A short rule over the amount column only, at the same x and width as that column.
    r.Summary.add(TReportItemKind::Line, QStringLiteral("amount_rule"), QRectF(161, 0.5, 18, 0), QString());
    r.Summary.add(TReportItemKind::Label, QString(), QRectF(0, 1.5, 20, 5), QStringLiteral("总条数 ="));
    r.Summary.add(TReportItemKind::Count, QString(), QRectF(20, 1.5, 20, 5), QString()).Format =
        QStringLiteral("#,##0");
    r.Summary.add(TReportItemKind::Label, QString(), QRectF(69, 1.5, 30, 5), QStringLiteral("加总"));
    // Each sum sits under its own column at the same x and width, so the totals line up with the
    // detail values.
    for (const auto &[name, field, x, width] :
         {std::tuple{"sum_qty", "qty", 106.0, 18.0}, std::tuple{"sum_useqty", "useqty", 125.0, 18.0},
          std::tuple{"sum_amount", "amount", 161.0, 18.0}})
        r.Summary
            .add(TReportItemKind::Sum, QLatin1String(name), QRectF(x, 1.5, width, 5), QLatin1String(field), 9,
                 Qt::AlignRight | Qt::AlignVCenter)
            .Format = QStringLiteral("#,##0.00");
}

Prodin1Filter Tfrm_prodin1::filter() const
{
    // The filter is read from the widgets on each call, so the grid and the production list always
    // use the current criteria.
    Prodin1Filter filter;
    filter.FromDate = FromBookDate->date();
    filter.ToDate = ToBookDate->date();
    filter.VtxNo = Edit_VTXNO->text();
    filter.ItemNo = Edit_ItemNO->text();
    filter.ItemName = Edit_CName->text();
    filter.ItemNoL = Edit_ItemNOL->text();
    filter.ItemNameL = Edit_CNameL->text();
    return filter;
}

QString Tfrm_prodin1::querySql() const
{
    return prodin1_lines_sql(filter());
}

void Tfrm_prodin1::KWReportInitReport()
{
    // The base's setup runs first; the settings below are then applied on top of it.
    Tfrm_zreport_screen::KWReportInitReport();
    showAmountItems({&pplist.Groups[0].Header, &pplist.Detail});
    pplist.Groups[0].FieldName = QStringLiteral("VTXNO");
}

void Tfrm_prodin1::btn_ProdPrintClick()
{
    // The date range is checked before anything is queried.
    checkDates();
    runBusy([this] {
        // The report is detached from its dataset while m_prodTable is refilled, and bound again
        // by printReport.
        ppReport_Prod.DataSet = nullptr;
        fillTable(m_prodTable, prodin1_documents_sql(filter()));
        ppReport_Prod.PageHeader.item(QStringLiteral("company"))->Text = rvglobal1().CompName();
        showAmountItems({&ppReport_Prod.PageHeader, &ppReport_Prod.Detail, &ppReport_Prod.Summary});
        ppReport_Prod.DateFormat = QStringLiteral("yyyy/mm/dd");
        printReport(
            ppReport_Prod, m_prodTable,
            QStringList{QStringLiteral("vtxno"), QStringLiteral("bookdate"), QStringLiteral("itemno")});
    });
}

#include "moc_prodin1.cpp"
