/*
 * Helpers shared by the stock screens. load_stock_table wraps load_stock_rows, detaching the grid
 * during the reload. stock_report_frame lays out a report's page, header and footer, and
 * stock_report_init fills in run-time values. The frame must come before init, because init finds
 * the company label by its name "pplbl_company".
 */
#include "modules/stock/stock_tables.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/kwdbgrid.h"
#include "framework/report_engine.h"
#include "framework/report_paper.h"
#include "modules/stock/stock_tables_rules.h"

#include <QLocale>
#include <QScopeGuard>

void load_stock_table(TdbOClientDataset *table, TKWDBGrid *grid, const QString &sql,
                      const QStringList &sortFields)
{
    if (grid)
        grid->setDataSet(nullptr);
    // The guard runs on every exit, including a raised error, and rebinds only an open table.
    auto rebind = qScopeGuard([&] {
        if (grid && table->Active())
            grid->setDataSet(table);
    });
    load_stock_rows(*table, sql, sortFields);
}

QString stock_record_count_text(int rows)
{
    // The English locale gives comma grouping: 12345 gives "记录数=12,345".
    return QStringLiteral("记录数=") + QLocale(QLocale::English).toString(rows);
}

void stock_report_frame(TBandReport &report, const QString &title, double headerHeightMm)
{
    // The page starts from defaults, so settings from an earlier frame are dropped.
    report.Page = TReportPageSetup{};
    report.Page.TopMm = 6;
    report.Page.BottomMm = 6;
    report.Page.LeftMm = 8;
    report.Page.RightMm = 6;
    // w is the printable width; the header labels and the footer line span all of it.
    const double w = report.Page.PaperMm.width() - report.Page.LeftMm - report.Page.RightMm;
    report.PageHeader.HeightMm = headerHeightMm;
    report.PageHeader.add(TReportItemKind::Label, QStringLiteral("pplbl_company"), QRectF(0, 0, w, 7),
                          QString(), 12, Qt::AlignCenter);
    report.PageHeader
        .add(TReportItemKind::Label, QStringLiteral("pplbl_title"), QRectF(0, 7, w, 9), title, 16,
             Qt::AlignCenter)
        .Bold = true;
    report.PageFooter.HeightMm = 8;
    report.PageFooter.add(TReportItemKind::Line, QString(), QRectF(0, 1, w, 0), QString());
    report.PageFooter.add(TReportItemKind::Label, QString(), QRectF(0, 2, 26, 5),
                          QStringLiteral("打印日期时间: "));
    report.PageFooter.add(TReportItemKind::PrintTime, QStringLiteral("pp_printtime"), QRectF(26, 2, 50, 5),
                          QString());
    // The page label is 50 mm wide and sits at the right end of the footer.
    report.PageFooter.add(TReportItemKind::PageSet, QStringLiteral("pp_pages"), QRectF(w - 50, 2, 50, 5),
                          QStringLiteral("第%1页共 %2页"), 9, Qt::AlignRight | Qt::AlignVCenter);
}

void stock_report_init(TBandReport &report)
{
    if (TReportItem *company = report.PageHeader.item(QStringLiteral("pplbl_company")))
        company->Text = rvglobal1().CompName();
    // An empty report date format falls back to "yyyy/mm/dd".
    report.DateFormat =
        rvglobal1().RptDateFormat().isEmpty() ? QStringLiteral("yyyy/mm/dd") : rvglobal1().RptDateFormat();
    apply_workstation_paper(report.Page);
}
