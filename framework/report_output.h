#pragma once

#include "framework/report_engine.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;
class TdbOClientDataset;

// Where the pages of a report go: PDF, page images, HTML, a printer, the archive and the preview.

// Writes every page into a PDF file; raises when the file cannot be written.
void write_report_pdf(TReportPages &pages, const QString &fileName, const QString &title);
// One page as an image of dpi dots per inch, white paper.
QImage render_report_page(TReportPages &pages, int index, int dpi);
// Page images fileBase + "_<n>.png" (n from 1); returns the file names.
QStringList write_report_png(TReportPages &pages, const QString &fileBase, int dpi = 150);
// An HTML page that shows every page as an image of its own.
void write_report_html(TReportPages &pages, const QString &fileName, const QString &title);

// An OpenDocument text of the pages, to open and edit in a word processor. A band report gives its texts:
// each line of a page one paragraph in reading order (top to bottom, then left to right), the items of a
// line at tab stops where they print, in their font size and weight. Pages that are only pictures (an
// archive) go in as one picture each. A page break between pages. Raises when the file cannot be written.
void write_report_odt(TReportPages &pages, const QString &fileName);

// Prints on the named printer (the system's default when empty), with the print dialog when asked.
// False when the user cancelled the dialog. Raises when no printer can take the job.
bool print_report(TReportPages &pages, const QString &printerName, bool withDialog, const QString &docName,
                  QWidget *parent = nullptr);
// A workstation without a printer (and the tests) can send printed jobs into PDF files in a folder
// instead: each job becomes "<folder>/<document>_<n>.pdf". Empty sends them to the printer again.
void set_report_print_folder(const QString &folder);

// The archive of a run: a file "*.raf" that keeps the laid-out pages so they can be viewed and printed
// later exactly as they ran. Layout: the magic "WOLANRAF", the format version, the report id,
// description, owner, the run's time, the paper size in millimetres and the page count, then each page
// as a compressed picture of its painting.
struct TReportArchiveHeader
{
    QString ReportID;
    QString Description;
    QString Owner;
    QDateTime RunTime;
    QSizeF PaperMm;
    int PageCount = 0;
};

// Writes the archive page by page (no page is kept in memory after it is written). Raises on failure
// and leaves no partial file behind.
void write_report_archive(TReportPages &pages, const QString &fileName, const TReportArchiveHeader &header);

class TReportArchive : public TReportPages
{
public:
    // Reads an archive; a file that is not one (or of a newer version) is refused with a message.
    static std::unique_ptr<TReportArchive> open(const QString &fileName);

    const TReportArchiveHeader &header() const { return m_header; }
    int pageCount() const override { return int(m_pages.size()); }
    QSizeF pageSizeMm() const override { return m_header.PaperMm; }
    void paintPage(int index, QPainter &painter) override;

private:
    TReportArchiveHeader m_header;
    QList<QByteArray> m_pages; // compressed pictures
};

// The preview window: opens maximised at page width on the top of the first page; pages forward and
// back, zoom, print and export to PDF, HTML, PNG, ODT and (when the report has rows and shows columns) Excel.
struct TReportPreviewOptions
{
    QString Caption;
    QString PrinterName;
    TdbOClientDataset *Data = nullptr;           // the rows for the Excel export
    QList<QPair<QString, QString>> ExcelColumns; // field, title: the columns the report shows, no other
    bool FitWidth = true;                        // false: 100 percent
    std::function<void()> AfterPrint;            // e.g. marking an archived job printed
};
void show_report_preview(TReportPages &pages, const TReportPreviewOptions &options,
                         QWidget *parent = nullptr);
// The preview window, not yet shown; show_report_preview runs it modally.
std::unique_ptr<QDialog> make_report_preview(TReportPages &pages, const TReportPreviewOptions &options,
                                             QWidget *parent = nullptr);
// The preview's Excel export: the rows of options.Data, the columns of options.ExcelColumns only, under
// their titles. Raises when there are no rows, no such column, or the file cannot be written.
void write_report_excel(const TReportPreviewOptions &options, const QString &fileName);
// The preview's exports ask for a file name here instead of the file dialog (proposed: the path the
// dialog would offer; filter: "ODT (*.odt)" and the like); tests answer it. nullptr restores the dialog.
using ReportExportFileAsker = std::function<QString(const QString &proposed, const QString &filter)>;
void set_report_export_file_asker(ReportExportFileAsker asker);
// Tests take the preview here instead of a modal window; nullptr restores the window.
using ReportPreviewHandler = std::function<void(TReportPages &pages, const TReportPreviewOptions &options)>;
void set_report_preview_handler(ReportPreviewHandler handler);
