// The report engine against the floor of its stack: a report of 50,000 detail rows (about 1,000 pages)
// laid out and written to PDF, against the same texts drawn at the same places straight onto a
// QPdfWriter in one loop.
//
//   bench_report [rows]
//
// Prints:
//   RATE report_pages_per_s <pages per second through the engine, layout included>
//   RATIO report_pdf <engine time / direct time>
//   PEAK_RSS_MB <peak resident memory of the process>

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/report_engine.h"
#include "framework/report_output.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// Height of one detail band in millimetres; the direct drawing also steps down the page by this
// amount per row, so the rows of both PDFs sit at the same places.
constexpr double DETAIL_MM = 5;

// Builds four columns and then appends the rows. VTXNO changes every 40 rows: for example, row 85
// gives 85/40 = 2, zero-padded to SI000002.
void fill(TdbOClientDataset &ds, int rows)
{
    ds.AddFieldDef(QStringLiteral("VTXNO"), TFieldType::ftString, 15);
    ds.AddFieldDef(QStringLiteral("ITEMNO"), TFieldType::ftString, 15);
    ds.AddFieldDef(QStringLiteral("ITEMCNAME"), TFieldType::ftString, 60);
    ds.AddFieldDef(QStringLiteral("QTY"), TFieldType::ftFloat);
    ds.CreateDataSet();
    for (int r = 0; r < rows; ++r) {
        ds.Append();
        ds.Field(0)->setValue(QStringLiteral("SI%1").arg(r / 40, 6, 10, QLatin1Char('0')));
        ds.Field(1)->setValue(QStringLiteral("IT%1").arg(r, 6, 10, QLatin1Char('0')));
        ds.Field(2)->setValue(QStringLiteral("测试物品名称 %1").arg(r));
        // The quantity grows by 1.25 per row, so row 1000 holds 1250, which prints as "1,250.00".
        ds.Field(3)->setValue(r * 1.25);
        ds.Post();
    }
}

// The report: page header, page footer with "Page n of m", and a detail row of four columns.
void build(TBandReport &r, TdbOClientDataset *ds)
{
    // The dataset is only pointed to, so ds must outlive the report's Prepare and write.
    r.DataSet = ds;
    r.PageHeader.HeightMm = 10;
    r.PageHeader.add(TReportItemKind::Label, QString(), QRectF(0, 0, 190, 8), QStringLiteral("采购进货报表"),
                     12, Qt::AlignCenter);
    r.PageFooter.HeightMm = 6;
    r.PageFooter.add(TReportItemKind::PageSet, QString(), QRectF(0, 0, 190, 5), QString(), 8,
                     Qt::AlignCenter);
    r.Detail.HeightMm = DETAIL_MM;
    r.Detail.add(TReportItemKind::Field, QString(), QRectF(0, 0, 30, 5), QStringLiteral("VTXNO"));
    r.Detail.add(TReportItemKind::Field, QString(), QRectF(32, 0, 30, 5), QStringLiteral("ITEMNO"));
    r.Detail.add(TReportItemKind::Field, QString(), QRectF(64, 0, 80, 5), QStringLiteral("ITEMCNAME"));
    // The report formats QTY with this pattern, and the direct loop draws the same figure with
    // QLocale English and two decimals.
    r.Detail
        .add(TReportItemKind::Field, QString(), QRectF(150, 0, 40, 5), QStringLiteral("QTY"), 9,
             Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00");
}

// The same texts at the same places, drawn in one loop.
void direct(TdbOClientDataset &ds, const QString &file, int pages, int perPage)
{
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    // Converts report units to device pixels: the logical DPI over 25.4 gives pixels per
    // millimetre, and dividing by REPORT_UNITS_PER_MM gives pixels per unit.
    const double s = writer.logicalDpiX() / 25.4 / REPORT_UNITS_PER_MM;
    const QFont title = report_font(QString(), 12), body = report_font(QString(), 9),
                small = report_font(QString(), 8);
    // Takes millimetres to report units, and the painter's scale then takes those units to pixels.
    auto rect = [](double x, double y, double w, double h) {
        return QRectF(x * REPORT_UNITS_PER_MM, y * REPORT_UNITS_PER_MM, w * REPORT_UNITS_PER_MM,
                      h * REPORT_UNITS_PER_MM);
    };
    int row = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        // The save and restore around scale keep the scaling from compounding from page to page.
        p.save();
        p.scale(s, s);
        p.setFont(title);
        // Every item sits 12 mm right of and below its band position: ITEMNO at band x 32 is drawn
        // at 44 here.
        p.drawText(rect(12, 12, 190, 8), Qt::AlignCenter, QStringLiteral("采购进货报表"));
        p.setFont(body);
        // The first detail row starts at 22 mm, that is, the 12 mm offset plus the 10 mm page
        // header.
        double y = 22;
        // row carries over from page to page, so each page continues where the last one stopped.
        // The last page stops early when the dataset runs out.
        for (int i = 0; i < perPage && row < ds.RecordCount(); ++i, ++row, y += DETAIL_MM) {
            p.drawText(rect(12, y, 30, 5), Qt::AlignLeft | Qt::AlignVCenter,
                       ds.FieldValue(row, 0).toString());
            p.drawText(rect(44, y, 30, 5), Qt::AlignLeft | Qt::AlignVCenter,
                       ds.FieldValue(row, 1).toString());
            p.drawText(rect(76, y, 80, 5), Qt::AlignLeft | Qt::AlignVCenter,
                       ds.FieldValue(row, 2).toString());
            p.drawText(rect(162, y, 40, 5), Qt::AlignRight | Qt::AlignVCenter,
                       QLocale(QLocale::English).toString(ds.FieldValue(row, 3).toDouble(), 'f', 2));
        }
        p.setFont(small);
        // The footer needs the total page count up front; it comes from the engine's run.
        p.drawText(rect(12, 285, 190, 5), Qt::AlignCenter,
                   QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages));
        p.restore();
    }
}

double peak_rss_mb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is used unless the caller has already chosen one, so no display is
    // needed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 50000;
    TdbOClientDataset ds;
    fill(ds, rows);
    QTemporaryDir dir;

    // The engine's time covers building the report, Prepare and writing the PDF, so layout is
    // counted.
    QElapsedTimer t;
    t.start();
    TBandReport report;
    build(report, &ds);
    report.Prepare();
    write_report_pdf(report, dir.filePath(QStringLiteral("engine.pdf")), QStringLiteral("bench"));
    // Both times are clamped to at least 1 ms, which keeps the rate and the ratio finite.
    const double engineMs = std::max<qint64>(1, t.elapsed());
    const int pages = report.pageCount();
    // Rows per page is a ceiling division: 50,000 rows on 1,000 pages gives 50, and 50,001 rows
    // gives 51.
    const int perPage = (rows + pages - 1) / pages;

    t.restart();
    direct(ds, dir.filePath(QStringLiteral("direct.pdf")), pages, perPage);
    const double directMs = std::max<qint64>(1, t.elapsed());

    std::printf("rows %d pages %d engine %.0f ms direct %.0f ms\n", rows, pages, engineMs, directMs);
    std::printf("RATE report_pages_per_s %.1f\n", pages / (engineMs / 1000.0));
    std::printf("RATIO report_pdf %.3f\n", engineMs / directMs);
    std::printf("PEAK_RSS_MB %.0f\n", peak_rss_mb());
    return 0;
}
