/*
 * Builds and adjusts the standard page frame of a band report. add_standard_report_frame adds
 * named items to the page header, page footer and summary, with widths taken from the printable
 * width. init_standard_report_labels and place_end_of_report later find those items by name and
 * skip any that are missing, so the frame has to be added first for them to have an effect.
 */
#include "framework/report_frame.h"

#include "dataaccess/routines/rvglobal.h"
#include "framework/report_engine.h"

#include <algorithm>

namespace {
// The end label's height is used both when the frame is added and when it is moved, so the summary
// is always its own items, a 2 mm gap and the label.
constexpr double END_LABEL_HEIGHT = 6;
}

void add_standard_report_frame(TBandReport &report, const QString &reportId, const QString &userCode)
{
    // Printable width: with the default A4 setup this is 210 - 12 - 6 = 192 mm.
    const double width = report.Page.PaperMm.width() - report.Page.LeftMm - report.Page.RightMm;
    TReportBand &header = report.PageHeader;
    header.HeightMm = 16;
    header
        .add(TReportItemKind::Label, QStringLiteral("pplbl_company"), QRectF(0, 0, width, 7),
             QStringLiteral("COMPANY NAME HERE"), 12, Qt::AlignCenter)
        .Bold = true;
    header
        .add(TReportItemKind::Label, QStringLiteral("pplbl_title"), QRectF(0, 7, width, 7), QString(), 12,
             Qt::AlignCenter)
        .Bold = true;

    TReportBand &footer = report.PageFooter;
    footer.HeightMm = 8;
    footer.add(TReportItemKind::Line, QStringLiteral("ppline_footer"), QRectF(0, 1, width, 0), QString());
    footer.add(TReportItemKind::Label, QStringLiteral("pplbl_userid"), QRectF(0, 2, 16, 5),
               QStringLiteral("User ID:"), 8);
    footer.add(TReportItemKind::Label, QStringLiteral("pplbl_rptuser"), QRectF(16, 2, 30, 5), userCode, 8);
    footer.add(TReportItemKind::PageSet, QStringLiteral("pplistCalc1"), QRectF(40, 2, 44, 5), QString(), 8,
               Qt::AlignCenter);
    footer.add(TReportItemKind::Label, QStringLiteral("pplbl_reportid"), QRectF(86, 2, 17, 5),
               QStringLiteral("Report ID:"), 8);
    footer.add(TReportItemKind::Label, QStringLiteral("pplbl_rptid"), QRectF(103, 2, 22, 5), reportId, 8);
    footer.add(TReportItemKind::Label, QStringLiteral("pplbl_printtime"), QRectF(126, 2, 19, 5),
               QStringLiteral("Print Time:"), 8);
    footer.add(TReportItemKind::PrintTime, QStringLiteral("ppdate_1"),
               QRectF(145, 2, std::max(30.0, width - 145), 5), QString(), 8,
               Qt::AlignRight | Qt::AlignVCenter);

    report.Summary.HeightMm = END_LABEL_HEIGHT + 2;
    report.Summary.add(TReportItemKind::Label, QStringLiteral("pplbl_endofreport"),
                       QRectF(0, 2, width, END_LABEL_HEIGHT), QStringLiteral("*** End of Report ***"), 9,
                       Qt::AlignCenter);
}

void init_standard_report_labels(TBandReport &report)
{
    // item returns null when a report has removed the label, and the label is then left alone.
    if (TReportItem *company = report.PageHeader.item(QStringLiteral("pplbl_company"))) {
        company->Text = rvglobal1().CompName();
        company->Visible = rvglobal1().RptPrtCoName();
    }
    // An empty system report date format falls back to "yyyy/mm/dd", and the time part is appended
    // to the same format.
    const QString dateFormat =
        rvglobal1().RptDateFormat().isEmpty() ? QStringLiteral("yyyy/mm/dd") : rvglobal1().RptDateFormat();
    report.DateFormat = dateFormat;
    report.DateTimeFormat = dateFormat + QStringLiteral(" hh:nn:ss");
}

void place_end_of_report(TBandReport &report, double heightMm)
{
    // For example, with heightMm 20 the label's top moves to 22 mm and the summary becomes 20 + 6
    // + 2 = 28 mm high.
    if (TReportItem *end = report.Summary.item(QStringLiteral("pplbl_endofreport")))
        end->RectMm.moveTop(heightMm + 2);
    report.Summary.HeightMm = heightMm + END_LABEL_HEIGHT + 2;
}
