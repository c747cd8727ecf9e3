/*
 * Turns a paged report (TReportPages) into its outputs: a PDF, PNG pages, an HTML page with the
 * pages as embedded pictures, an OpenDocument text, printed pages, and an archive file that
 * TReportArchive reads back and plays. An Excel sheet is written from the report's dataset
 * instead. Every page reaches its device through paintPage on a painter that scale_to_device has
 * mapped from report units. Three pieces of state are set from outside: a print folder that makes
 * printing write numbered PDFs, a preview handler that replaces the preview window, and an export
 * file asker that replaces the save dialog. Failures raise through raise_error.
 */
#include "framework/report_output.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/message_language.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"
#include "framework/biff_writer.h"
#include "framework/error_guard.h"
#include "framework/exports.h"
#include "framework/ui_language.h"
#include "framework/report_query_rules.h"

#include <QAction>
#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The archive starts with these raw bytes and then this version; open() refuses any file whose
// first bytes or version differ, so raising the version makes files written before unreadable.
const QByteArray ARCHIVE_MAGIC("WOLANRAF");
constexpr quint32 ARCHIVE_VERSION = 1;

// When not empty, print_report writes a PDF here instead of printing; g_printJobNo is only
// incremented, so the files of one process are numbered 1, 2, 3 and so on.
QString g_printFolder;
int g_printJobNo = 0;
// When set, show_report_preview hands the pages to it instead of opening the window, and
// g_exportFileAsker likewise replaces the save dialog in exportTo.
ReportPreviewHandler g_previewHandler;
ReportExportFileAsker g_exportFileAsker;

// Maps report units onto a device of the given resolution.
void scale_to_device(QPainter &painter, double dpiX, double dpiY)
{
    // An inch is 25.4 mm, so at 600 dpi one millimetre is about 23.6 device pixels; dividing by
    // REPORT_UNITS_PER_MM gives the size of one report unit.
    painter.scale(dpiX / 25.4 / REPORT_UNITS_PER_MM, dpiY / 25.4 / REPORT_UNITS_PER_MM);
}

// QPageSize takes the portrait dimensions, so paper wider than tall is transposed and marked
// landscape. For example, 297×210 mm becomes size 210×297 with Landscape. The margins are zero
// because the report places everything itself.
QPageLayout page_layout(const QSizeF &paperMm)
{
    const bool landscape = paperMm.width() > paperMm.height();
    const QSizeF portrait = landscape ? paperMm.transposed() : paperMm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Paints every page onto a printer or PDF writer that has already been set up.
void paint_all(TReportPages &pages, QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        raise_error(QStringLiteral("The report could not be sent to its output."));
    // At least one page is always emitted, so a report of no pages still gives a blank page rather
    // than an empty output.
    const int count = std::max(1, pages.pageCount());
    for (int i = 0; i < count; ++i) {
        // The device opens with its first page ready, so a new page is asked for only between
        // pages.
        if (i > 0)
            device.newPage();
        // Saving and restoring around each page lets every page start from an unscaled painter;
        // without it the scale would compound from page to page.
        painter.save();
        scale_to_device(painter, device.logicalDpiX(), device.logicalDpiY());
        pages.paintPage(i, painter);
        painter.restore();
    }
    painter.end();
}

// Every character that is not a letter or digit becomes an underscore, so a document name can be
// used in a file name. For example, "Sales 2/3" becomes "Sales_2_3", and an empty name becomes
// "report".
QString safe_file_part(QString text)
{
    for (QChar &c : text)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return text.isEmpty() ? QStringLiteral("report") : text;
}

} // namespace

void write_report_pdf(TReportPages &pages, const QString &fileName, const QString &title)
{
    {
        // The writer lives in its own scope so that it is destroyed, and its file finished, before
        // the size check below.
        QPdfWriter writer(fileName);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("wolan"));
        writer.setResolution(600);
        writer.setPageLayout(page_layout(pages.pageSizeMm()));
        paint_all(pages, writer);
    }
    // The writer reports no result, so an empty file after it has closed is taken as the failure.
    if (QFileInfo(fileName).size() == 0)
        raise_error(QStringLiteral("Cannot write the file ") + fileName);
}

// The image is as large as the paper at dpi. For example, 210 mm at 150 dpi is 210/25.4×150 ≈ 1240
// pixels. It is filled white because an RGB32 image starts with undefined pixels. The dots per
// metre (dpi/0.0254) let a saved PNG carry the resolution.
QImage render_report_page(TReportPages &pages, int index, int dpi)
{
    const QSizeF mm = pages.pageSizeMm();
    QImage image(QSize(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scale_to_device(painter, dpi, dpi);
    pages.paintPage(index, painter);
    return image;
}

// Writes one file per page, named fileBase_1.png, fileBase_2.png and so on. No pages give an empty
// list. The first page that fails raises, and the files already written stay.
QStringList write_report_png(TReportPages &pages, const QString &fileBase, int dpi)
{
    QStringList files;
    for (int i = 0; i < pages.pageCount(); ++i) {
        const QString name = fileBase + QStringLiteral("_%1.png").arg(i + 1);
        if (!render_report_page(pages, i, dpi).save(name, "PNG"))
            raise_error(QStringLiteral("Cannot write the file ") + name);
        files << name;
    }
    return files;
}

// Each page is rendered at 110 dpi, encoded as PNG and embedded as a base64 data URI, so the HTML
// is one self-contained file. The QSaveFile replaces the target only on commit.
void write_report_html(TReportPages &pages, const QString &fileName, const QString &title)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        raise_error(QStringLiteral("Cannot write the file ") + fileName);
    QByteArray html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>"
                      + title.toHtmlEscaped().toUtf8()
                      + "</title></head>\n<body style=\"background:#888\">\n";
    for (int i = 0; i < pages.pageCount(); ++i) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        render_report_page(pages, i, 110).save(&buffer, "PNG");
        html += "<p style=\"text-align:center\"><img alt=\"page " + QByteArray::number(i + 1)
                + "\" src=\"data:image/png;base64," + png.toBase64() + "\"></p>\n";
    }
    html += "</body></html>\n";
    file.write(html);
    if (!file.commit())
        raise_error(QStringLiteral("Cannot write the file ") + fileName);
}

namespace {

// A text document measures in pixels of 96 per inch; its OpenDocument writer turns them into points.
double odt_px(double mm)
{
    // There are 96 pixels per 25.4 mm, so 10 mm is about 37.8 px.
    return mm / 25.4 * 96.0;
}

// The space a word processor's default page leaves for its text, A4 or letter: a page picture is scaled
// into it so that each stays on a page of its own.
constexpr double ODT_PICTURE_WIDTH_MM = 165;
constexpr double ODT_PICTURE_HEIGHT_MM = 235;
// Empty space kept above a line at most: the space under a grown memo is not known here.
constexpr double ODT_MOST_SPACE_MM = 10;

// The items of a page grouped into lines: an item belongs to the line of the item above it when each one's
// middle lies within the other's height (a label beside the top of a tall memo is not on the memo's line).
// Lines top to bottom, the items of a line left to right.
QList<QList<TReportPlacedText>> reading_lines(QList<TReportPlacedText> items)
{
    // A stable sort keeps items with the same top in the order they came.
    std::stable_sort(items.begin(), items.end(), [](const TReportPlacedText &a, const TReportPlacedText &b) {
        return a.RectMm.top() < b.RectMm.top();
    });
    QList<QList<TReportPlacedText>> lines;
    for (const TReportPlacedText &item : std::as_const(items)) {
        if (!lines.isEmpty()) {
            // Only the line's first (topmost) item is compared. For example, with a memo from 10
            // to 40 mm (middle 25) and a label from 12 to 16 mm (middle 14), the label's middle
            // lies in the memo but the memo's middle does not lie in the label, so the label
            // starts a line of its own.
            const QRectF &first = lines.last().first().RectMm;
            const auto within = [](double y, const QRectF &box) {
                return y >= box.top() && y <= box.bottom();
            };
            if (within(item.RectMm.center().y(), first) && within(first.center().y(), item.RectMm)) {
                lines.last() << item;
                continue;
            }
        }
        lines.append({item});
    }
    // Once grouped, each line is ordered by its items' left edges.
    for (QList<TReportPlacedText> &line : lines)
        std::stable_sort(line.begin(), line.end(),
                         [](const TReportPlacedText &a, const TReportPlacedText &b) {
                             return a.RectMm.left() < b.RectMm.left();
                         });
    return lines;
}

// Only the family, the size and the weight are carried over; an empty font name falls back to the
// report's default font.
QTextCharFormat odt_char_format(const TReportPlacedText &item)
{
    QTextCharFormat format;
    format.setFontFamilies({item.FontName.isEmpty() ? report_default_font_name() : item.FontName});
    format.setFontPointSize(item.FontSize);
    format.setFontWeight(item.Bold ? QFont::Bold : QFont::Normal);
    return format;
}

// Writes the document through a single cursor. A new QTextDocument already holds one empty block,
// so the first paragraph takes that block's format instead of inserting a new one, and m_first
// records whether that has happened. m_pictures numbers the page images.
class OdtBuilder
{
public:
    explicit OdtBuilder(QTextDocument &document)
        : m_cursor(&document)
    {}

    // The next paragraph; the first of a page after the first starts a new page.
    void paragraph(QTextBlockFormat format, bool newPage)
    {
        // The page break belongs to the paragraph's format, so the word processor starts this
        // paragraph on a new page.
        if (newPage)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (m_first)
            m_cursor.setBlockFormat(format);
        else
            m_cursor.insertBlock(format, QTextCharFormat());
        m_first = false;
    }

    // The texts of a band report's page. leftMm: where the page's text starts; widthMm: how wide it is.
    void textPage(const QList<TReportPlacedText> &items, double leftMm, double widthMm, bool newPage)
    {
        const QList<QList<TReportPlacedText>> lines = reading_lines(items);
        // A page without texts still gets a paragraph, so that its page break keeps the page
        // count.
        if (lines.isEmpty())
            paragraph(QTextBlockFormat(), newPage);
        double above = -1; // the bottom of the line above, unknown under a memo
        for (const QList<TReportPlacedText> &line : lines) {
            QTextBlockFormat format;
            const double top = line.first().RectMm.top();
            // The gap down from the line above becomes a top margin, capped at 10 mm. For example,
            // a line bottom at 50 mm and a top at 58 mm give 8 mm ≈ 30.2 px, while a top at 80 mm
            // gives only the 10 mm cap.
            if (above >= 0 && top > above)
                format.setTopMargin(odt_px(std::min(top - above, ODT_MOST_SPACE_MM)));
            bool memo = false;
            above = 0;
            for (const TReportPlacedText &item : line) {
                // a memo's or a rich text's printed height is not its box's
                memo = memo || item.Kind == TReportItemKind::Memo || item.Kind == TReportItemKind::RichText;
                above = std::max(above, item.RectMm.bottom());
            }
            // The printed bottom of a memo or rich text is not known, so the line after it gets no
            // top margin.
            if (memo)
                above = -1;
            if (line.size() == 1)
                alone(line.first(), format, leftMm, widthMm, newPage);
            else
                tabbed(line, format, leftMm, newPage);
            // Only the page's first paragraph carries the page break.
            newPage = false;
        }
    }

    void picturePage(const QImage &image, QSizeF pageMm, bool newPage)
    {
        paragraph(QTextBlockFormat(), newPage);
        // The names page1.png, page2.png and so on are unique within the document; the image
        // format refers to its resource by that name.
        const QString name = QStringLiteral("page%1.png").arg(++m_pictures);
        m_cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
        // One scale for both sides keeps the page's shape. For example, an A4 page of 210×297
        // gives min(0.786, 0.791) = 0.786, a picture of 165×233 mm.
        const double scale =
            std::min(ODT_PICTURE_WIDTH_MM / pageMm.width(), ODT_PICTURE_HEIGHT_MM / pageMm.height());
        QTextImageFormat format;
        format.setName(name);
        format.setWidth(odt_px(pageMm.width() * scale));
        format.setHeight(odt_px(pageMm.height() * scale));
        m_cursor.insertImage(format);
    }

private:
    // An item alone on its line: a paragraph of its own across the item's box, aligned as it prints. A
    // memo's lines become paragraphs.
    void alone(const TReportPlacedText &item, QTextBlockFormat format, double leftMm, double widthMm,
               bool newPage)
    {
        // The margins are measured from the text area and clamped at 0 for items that stick out.
        // For example, with leftMm 20 and an item's left at 35, the left margin is 15 mm.
        const double left = std::max(0.0, item.RectMm.left() - leftMm);
        const double right = std::max(0.0, leftMm + widthMm - item.RectMm.right());
        if (left > 0)
            format.setLeftMargin(odt_px(left));
        const Qt::Alignment align = item.Align & Qt::AlignHorizontal_Mask;
        // A memo always stays left-aligned. A centred or right-aligned item also gets a right
        // margin, so that it centres or aligns within its own box and not across the page.
        if (item.Kind != TReportItemKind::Memo && (align & (Qt::AlignHCenter | Qt::AlignRight))) {
            format.setAlignment((align & Qt::AlignHCenter) ? Qt::AlignHCenter
                                                           : Qt::AlignRight | Qt::AlignAbsolute);
            format.setRightMargin(odt_px(right));
        }
        // The paragraph is opened first so that the HTML goes in at its start, with the margins
        // and page break set above.
        if (item.Kind == TReportItemKind::RichText) {
            // the text keeps its own paragraphs and emphasis: it goes in as the HTML it prints from
            paragraph(format, newPage);
            m_cursor.insertHtml(item.Text);
            return;
        }
        // A memo's lines become separate paragraphs; any other item's line breaks become spaces,
        // so it stays on one line.
        const QStringList parts =
            item.Kind == TReportItemKind::Memo
                ? item.Text.split(QLatin1Char('\n'))
                : QStringList{QString(item.Text).replace(QLatin1Char('\n'), QLatin1Char(' '))};
        const QTextCharFormat chars = odt_char_format(item);
        for (const QString &part : parts) {
            paragraph(format, newPage);
            m_cursor.insertText(QString(part).remove(QLatin1Char('\r')), chars);
            newPage = false;
            // Only a memo's first paragraph keeps the top margin and the page break.
            format.setTopMargin(0);
        }
    }

    // Items side by side: one paragraph, each item after a tab to a stop where it prints (at its left
    // edge, the middle or the right edge of its box as it is aligned).
    void tabbed(const QList<TReportPlacedText> &line, QTextBlockFormat format, double leftMm, bool newPage)
    {
        QList<QTextOption::Tab> stops;
        QList<QPair<QString, QTextCharFormat>> runs;
        for (int i = 0; i < line.size(); ++i) {
            const TReportPlacedText &item = line.at(i);
            // The box is moved so that 0 is the left edge of the text area, where tab positions
            // count from.
            const QRectF box = item.RectMm.translated(-leftMm, 0);
            const Qt::Alignment align = item.Align & Qt::AlignHorizontal_Mask;
            QTextOption::Tab stop;
            // A right-aligned item gets a right tab at its box's right edge, a centred one a
            // centre tab at its middle, and any other item, or any memo, a left tab at its left
            // edge, clamped at 0.
            if (item.Kind != TReportItemKind::Memo && (align & Qt::AlignRight)) {
                stop = QTextOption::Tab(odt_px(box.right()), QTextOption::RightTab);
            } else if (item.Kind != TReportItemKind::Memo && (align & Qt::AlignHCenter)) {
                stop = QTextOption::Tab(odt_px(box.center().x()), QTextOption::CenterTab);
            } else {
                stop = QTextOption::Tab(odt_px(std::max(0.0, box.left())), QTextOption::LeftTab);
            }
            // Rich text is flattened to plain text because a run between tabs cannot hold
            // paragraphs. Line breaks become line separators, which write_report_odt later splits
            // into paragraphs.
            QString text = item.Kind == TReportItemKind::RichText
                               ? QTextDocumentFragment::fromHtml(item.Text).toPlainText()
                               : QString(item.Text).remove(QLatin1Char('\r'));
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            // the first item at the paragraph's start needs no tab
            if (i > 0 || stop.type != QTextOption::LeftTab || box.left() >= 0.5) {
                stops << stop;
                text.prepend(QLatin1Char('\t'));
            }
            runs.append({text, odt_char_format(item)});
        }
        // The stops are sorted by position because a right or centre stop of one item can lie past
        // the left stop of the item after it.
        std::stable_sort(
            stops.begin(), stops.end(),
            [](const QTextOption::Tab &a, const QTextOption::Tab &b) { return a.position < b.position; });
        if (!stops.isEmpty())
            format.setTabPositions(stops);
        paragraph(format, newPage);
        for (const auto &run : std::as_const(runs))
            m_cursor.insertText(run.first, run.second);
    }

    QTextCursor m_cursor;
    bool m_first = true;
    int m_pictures = 0;
};

} // namespace

// A band report becomes real text, within the text area of its page layout: for example, 210 mm
// paper with margins of 20 mm left and 15 mm right gives a 175 mm wide area. Any other report
// becomes one 150 dpi picture per page.
void write_report_odt(TReportPages &pages, const QString &fileName)
{
    QTextDocument document;
    {
        OdtBuilder odt(document);
        auto *band = dynamic_cast<TBandReport *>(&pages);
        for (int i = 0; i < pages.pageCount(); ++i) {
            if (band)
                odt.textPage(band->pageTexts(i), band->Page.LeftMm,
                             band->Page.PaperMm.width() - band->Page.LeftMm - band->Page.RightMm, i > 0);
            else
                odt.picturePage(render_report_page(pages, i, 150), pages.pageSizeMm(), i > 0);
        }
    }
    // Qt's ODF writer puts a tab before every line break inside a paragraph: each such line becomes a
    // paragraph of its own, which reads the same and opens without the stray tabs.
    for (QTextCursor at = document.find(QString(QChar::LineSeparator)); !at.isNull();
         at = document.find(QString(QChar::LineSeparator), at)) {
        // find selects each separator it finds. That separator is replaced by a block break whose
        // format has no top margin and no page break, so the split adds neither space nor a new
        // page and keeps the character format.
        QTextBlockFormat format = at.blockFormat();
        format.setTopMargin(0);
        format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        const QTextCharFormat chars = at.charFormat();
        at.removeSelectedText();
        at.insertBlock(format, chars);
    }
    // written whole into memory first: a half-written file must not be left behind
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        QTextDocumentWriter writer(&buffer, "odf");
        if (!writer.write(&document))
            raise_error(QStringLiteral("Cannot write the file ") + fileName);
    }
    // The target file is replaced only when every byte was written and the commit succeeds.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        raise_error(QStringLiteral("Cannot write the file ") + fileName);
}

void set_report_print_folder(const QString &folder)
{
    // An empty folder makes print_report send pages to a printer again.
    g_printFolder = folder;
}

bool print_report(TReportPages &pages, const QString &printerName, bool withDialog, const QString &docName,
                  QWidget *parent)
{
    // For example, the fourth job of docName "Sales list" is written as Sales_list_4.pdf. No
    // dialog is shown, and the call counts as printed.
    if (!g_printFolder.isEmpty()) {
        QDir().mkpath(g_printFolder);
        const QString file =
            QDir(g_printFolder)
                .filePath(safe_file_part(docName) + QStringLiteral("_%1.pdf").arg(++g_printJobNo));
        write_report_pdf(pages, file, docName);
        return true;
    }
    // Without a printer name, the printer stays the system's default.
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    printer.setDocName(docName);
    // A full page with zero margins makes the coordinates start at the paper's corner, as in the
    // PDF.
    printer.setFullPage(true);
    printer.setPageLayout(page_layout(pages.pageSizeMm()));
    if (withDialog) {
        QPrintDialog dialog(&printer, parent);
        // A cancelled dialog returns false without printing, so callers such as printPages skip
        // their after-print step.
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    if (!printer.isValid())
        raise_error(QStringLiteral("No printer is available for the report."));
    paint_all(pages, printer);
    return true;
}

void write_report_archive(TReportPages &pages, const QString &fileName, const TReportArchiveHeader &header)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        raise_error(QStringLiteral("Cannot write the report file ") + fileName);
    QDataStream out(&file);
    // A fixed stream version keeps the encoding the same for open(), which sets the same version.
    out.setVersion(QDataStream::Qt_6_0);
    out.writeRawData(ARCHIVE_MAGIC.constData(), ARCHIVE_MAGIC.size());
    // The header's PaperMm is stored, not the pages' own size; open() refuses a width or height
    // that is not above 0.
    out << ARCHIVE_VERSION << header.ReportID << header.Description << header.Owner << header.RunTime
        << header.PaperMm.width() << header.PaperMm.height() << qint32(pages.pageCount());
    for (int i = 0; i < pages.pageCount(); ++i) {
        QPicture picture;
        QPainter painter(&picture);
        pages.paintPage(i, painter);
        painter.end();
        // Each page is a QPicture recorded from paintPage and compressed at level 6; writing the
        // QByteArray adds its length, by which open() reads the pages back one by one.
        out << qCompress(QByteArray(picture.data(), int(picture.size())), 6);
    }
    // A stream error or a failed commit raises, and QSaveFile then leaves any existing file at
    // that name as it was.
    if (out.status() != QDataStream::Ok || !file.commit())
        raise_error(QStringLiteral("Cannot write the report file ") + fileName);
}

// The whole archive is read at once; the pages stay compressed until paintPage plays them.
std::unique_ptr<TReportArchive> TReportArchive::open(const QString &fileName)
{
    const QString notArchive =
        QStringLiteral("The file %1 is not a report file.").arg(QDir::toNativeSeparators(fileName));
    QFile file(fileName);
    // A file that cannot be opened gets this message of its own; any content that does not match
    // gets notArchive.
    if (!file.open(QIODevice::ReadOnly))
        raise_error(QStringLiteral("Report Job not find!"));
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    QByteArray magic(ARCHIVE_MAGIC.size(), '\0');
    if (in.readRawData(magic.data(), magic.size()) != magic.size() || magic != ARCHIVE_MAGIC)
        raise_error(notArchive);
    quint32 version = 0;
    in >> version;
    if (version != ARCHIVE_VERSION)
        raise_error(notArchive);
    auto archive = std::unique_ptr<TReportArchive>(new TReportArchive);
    TReportArchiveHeader &h = archive->m_header;
    double width = 0, height = 0;
    qint32 count = 0;
    in >> h.ReportID >> h.Description >> h.Owner >> h.RunTime >> width >> height >> count;
    // A stream error, a negative page count or a paper side not above 0 means the bytes are not an
    // archive.
    if (in.status() != QDataStream::Ok || count < 0 || width <= 0 || height <= 0)
        raise_error(notArchive);
    h.PaperMm = QSizeF(width, height);
    h.PageCount = count;
    for (int i = 0; i < count; ++i) {
        QByteArray page;
        in >> page;
        // A truncated page leaves the stream not Ok, and the whole open is refused.
        if (in.status() != QDataStream::Ok)
            raise_error(notArchive);
        archive->m_pages << page;
    }
    return archive;
}

void TReportArchive::paintPage(int index, QPainter &painter)
{
    // An index out of range draws nothing; so does data that does not decompress, since
    // qUncompress then returns empty.
    if (index < 0 || index >= m_pages.size())
        return;
    const QByteArray data = qUncompress(m_pages.at(index));
    QPicture picture;
    if (data.isEmpty())
        return;
    picture.setData(data.constData(), uint(data.size()));
    // A picture plays its coordinates as pixels of its own resolution and scales them to the device;
    // the pages are in report units, which the painter already maps, so that scaling is undone.
    painter.save();
    // For example, a picture reporting 96 dpi played on a 600 dpi device would be enlarged 6.25
    // times, and the 0.16 scale here cancels that.
    if (const QPaintDevice *device = painter.device())
        painter.scale(double(picture.logicalDpiX()) / device->logicalDpiX(),
                      double(picture.logicalDpiY()) / device->logicalDpiY());
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

// --- preview ---------------------------------------------------------------------------------------------

void set_report_preview_handler(ReportPreviewHandler handler)
{
    // An empty handler restores the built-in preview window.
    g_previewHandler = std::move(handler);
}

void set_report_export_file_asker(ReportExportFileAsker asker)
{
    g_exportFileAsker = std::move(asker);
}

// ExcelColumns pairs a field name with a column title; names the dataset lacks are skipped.
// Integer and float fields become numeric columns, and the others keep BiffColumn's default kind.
void write_report_excel(const TReportPreviewOptions &options, const QString &fileName)
{
    TdbOClientDataset *data = options.Data;
    if (!data || !data->Active())
        raise_error(QStringLiteral("The report has no rows to export."));
    // Only what the report shows goes out: a column it hides (prices without the right to see them) must
    // not reach the file either.
    QList<BiffColumn> biff;
    QList<int> index;
    for (const auto &c : options.ExcelColumns) {
        const TDataField *f = data->FindField(c.first);
        if (!f)
            continue;
        BiffColumn col;
        col.title = c.second;
        if (is_integer_type(f->DataType()))
            col.kind = BiffCellKind::Integer;
        else if (is_float_type(f->DataType()))
            col.kind = BiffCellKind::Number;
        biff << col;
        index << f->Index();
    }
    if (biff.isEmpty())
        raise_error(QStringLiteral("The report shows no column to export."));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        raise_error(QStringLiteral("Cannot write the file ") + fileName);
    // The callback is asked for each cell, and index maps the sheet column to the dataset field.
    // Text cells go through report_value_text, with dates as yyyy/mm/dd.
    write_biff_sheet(&file, biff, true, data->RecordCount(), [&](qint64 row, int col) -> QVariant {
        const QVariant v = data->FieldValue(int(row), index.at(col));
        if (biff.at(col).kind == BiffCellKind::Text)
            return report_value_text(v, QString(), QStringLiteral("yyyy/mm/dd"));
        return v;
    });
    if (!file.commit())
        raise_error(QStringLiteral("Cannot write the file ") + fileName);
}

namespace {

// Shows the pages in a QPrintPreviewWidget over a screen-resolution printer. The widget asks for
// its pages through paintRequested, which paint_all answers. The toolbar prints, moves between
// pages, zooms and exports. m_keepTop holds the view at the top of the first page until the reader
// moves.
class ReportPreviewWindow : public QDialog
{
public:
    ReportPreviewWindow(TReportPages &pages, const TReportPreviewOptions &options, QWidget *parent)
        : QDialog(parent)
        , m_pages(pages)
        , m_options(options)
        , m_printer(QPrinter::ScreenResolution)
    {
        setWindowTitle(options.Caption);
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
        m_printer.setFullPage(true);
        m_printer.setPageLayout(page_layout(pages.pageSizeMm()));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new QToolBar(this);
        layout->addWidget(bar);
        m_view = new QPrintPreviewWidget(&m_printer, this);
        layout->addWidget(m_view, 1);
        connect(m_view, &QPrintPreviewWidget::paintRequested, this,
                [this](QPrinter *printer) { guarded([&] { paint_all(m_pages, *printer); }); });
        m_pageLabel = new QLabel(this);

        bar->addAction(caption_by_language(QStringLiteral("Print"), QStringLiteral("打印")), this,
                       [this] { guarded([this] { printPages(); }); });
        bar->addSeparator();
        bar->addAction(caption_by_language(QStringLiteral("First"), QStringLiteral("首页")), this,
                       [this] { go(1); });
        bar->addAction(caption_by_language(QStringLiteral("Prior"), QStringLiteral("上页")), this,
                       [this] { go(m_view->currentPage() - 1); });
        bar->addAction(caption_by_language(QStringLiteral("Next"), QStringLiteral("下页")), this,
                       [this] { go(m_view->currentPage() + 1); });
        bar->addAction(caption_by_language(QStringLiteral("Last"), QStringLiteral("末页")), this,
                       [this] { go(m_view->pageCount()); });
        bar->addWidget(m_pageLabel);
        bar->addSeparator();
        bar->addAction(caption_by_language(QStringLiteral("Page Width"), QStringLiteral("页宽")), this,
                       [this] {
                           userMoves();
                           m_view->fitToWidth();
                       });
        bar->addAction(caption_by_language(QStringLiteral("Whole Page"), QStringLiteral("整页")), this,
                       [this] {
                           userMoves();
                           m_view->fitInView();
                       });
        bar->addAction(tr("100%"), this, [this] {
            userMoves();
            m_view->setZoomFactor(1.0);
        });
        bar->addAction(caption_by_language(QStringLiteral("Zoom In"), QStringLiteral("放大")), this, [this] {
            userMoves();
            m_view->zoomIn();
        });
        bar->addAction(caption_by_language(QStringLiteral("Zoom Out"), QStringLiteral("缩小")), this, [this] {
            userMoves();
            m_view->zoomOut();
        });
        bar->addSeparator();
        bar->addAction(tr("PDF"), this,
                       [this] { guarded([this] { exportTo(exportFilter("PDF", "PDF 文件", "pdf"), 0); }); });
        QAction *excel = bar->addAction(tr("Excel"), this, [this] {
            guarded([this] { exportTo(exportFilter("Excel File", "Excel 文件", "xls"), 1); });
        });
        // Excel export is offered only with an active dataset and at least one column to write.
        excel->setEnabled(m_options.Data && m_options.Data->Active() && !m_options.ExcelColumns.isEmpty());
        bar->addAction(tr("HTML"), this, [this] {
            guarded([this] { exportTo(exportFilter("HTML", "HTML 网页", "html"), 2); });
        });
        bar->addAction(tr("PNG"), this,
                       [this] { guarded([this] { exportTo(exportFilter("PNG", "PNG 图片", "png"), 3); }); });
        bar->addAction(tr("ODT"), this,
                       [this] { guarded([this] { exportTo(exportFilter("ODT", "ODT 文档", "odt"), 4); }); });
        bar->addSeparator();
        bar->addAction(caption_by_language(QStringLiteral("Close"), QStringLiteral("关闭")), this,
                       &QDialog::reject);
        // After each refresh of the preview, the page label is updated and the top is kept.
        connect(m_view, &QPrintPreviewWidget::previewChanged, this, [this] {
            showPageNo();
            keepTop();
        });
        // Fitting a page to the width centres it, which leaves the heading above the window: until the
        // reader moves, the preview stays on the top of the first page, also when the window is maximised
        // or resized after it opened.
        if ((m_pageView = m_view->findChild<QGraphicsView *>())) {
            m_pageView->installEventFilter(this);
            m_pageView->viewport()->installEventFilter(this);
            // actionTriggered comes only from the reader using the scroll bar, not from setValue,
            // so keepTop's own scrolling does not end the keep-top state.
            connect(m_pageView->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
                    [this] { userMoves(); });
        }

        if (m_options.FitWidth)
            m_view->fitToWidth();
        else
            m_view->setZoomFactor(1.0);
        // The window is sized here, and make_report_preview then maximises it.
        resize(1000, 800);
    }

protected:
    // The filter watches both the view and its viewport: a wheel, a key or a mouse press ends the
    // keep-top state, and a resize applies it again. Events are passed on unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            userMoves();
            break;
        case QEvent::Resize:
            keepTop();
            break;
        default:
            break;
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    template <class F>
    void guarded(F f)
    {
        run_guarded(f);
    }

    void userMoves() { m_keepTop = false; }

    void keepTop()
    {
        if (!m_keepTop || !m_pageView)
            return;
        // after the preview widget has fitted the page, which it does on the same events
        QTimer::singleShot(0, this, [this] {
            if (!m_keepTop || !m_pageView)
                return;
            QScrollBar *bar = m_pageView->verticalScrollBar();
            bar->setValue(bar->minimum());
        });
    }

    void go(int page)
    {
        userMoves();
        // For example, "Prior" on page 1 asks for 0 and gets 1; with no pages, the upper bound is
        // still 1.
        page = std::clamp(page, 1, std::max(1, m_view->pageCount()));
        m_view->setCurrentPage(page);
        showPageNo();
    }

    void showPageNo()
    {
        m_pageLabel->setText(QStringLiteral(" %1 / %2 ").arg(m_view->currentPage()).arg(m_view->pageCount()));
    }

    void printPages()
    {
        // AfterPrint runs only when print_report reports the pages as printed, not after a
        // cancelled dialog.
        if (print_report(m_pages, m_options.PrinterName, true, m_options.Caption, this)
            && m_options.AfterPrint)
            m_options.AfterPrint();
    }

    // A save dialog's file filter in the session's language: "PDF 文件 (*.pdf)", "PDF (*.pdf)".
    static QString exportFilter(const char *english, const char *chinese, const char *suffix)
    {
        return caption_by_language(QString::fromUtf8(english), QString::fromUtf8(chinese))
               + QStringLiteral(" (*.%1)").arg(QLatin1String(suffix));
    }

    void exportTo(const QString &filter, int kind)
    {
        // The kinds index this table: 0 PDF, 1 Excel, 2 HTML, 3 PNG, 4 ODT, matching the toolbar's
        // calls.
        static const char *suffixes[] = {".pdf", ".xls", ".html", ".png", ".odt"};
        const QString suffix = QLatin1String(suffixes[kind]);
        // Named as the report screens' Excel export names its file, with this export's suffix.
        const QString proposed = export_proposed_path(report_export_file_name(
            m_options.Caption, QDateTime::currentDateTime(), random_letter(), suffix));
        // An empty or blank answer, as from a cancelled dialog, ends the export without writing.
        QString name = g_exportFileAsker ? g_exportFileAsker(proposed, filter)
                                         : ask_export_file_name(this, proposed, filter);
        name = name.trimmed();
        if (name.isEmpty())
            return;
        // For example, "report" becomes "report.pdf", while "A.PDF" is kept as it is.
        if (!name.endsWith(suffix, Qt::CaseInsensitive))
            name += suffix;
        // An existing file that is in use is refused; the message is in English when the message
        // language code is "E", otherwise in Chinese.
        if (QFileInfo::exists(name) && file_in_use(name))
            raise_error((message_language_code() == QLatin1String("E")
                             ? QStringLiteral("Error:File (%1) is using,Please input other file name!")
                             : QStringLiteral("错误:文件(%1) 正在使用中,请输入其他的文件名!"))
                            .arg(name));
        QString opened = name;
        switch (kind) {
        case 0:
            write_report_pdf(m_pages, name, m_options.Caption);
            break;
        case 1:
            write_report_excel(m_options, name);
            break;
        case 2:
            write_report_html(m_pages, name, m_options.Caption);
            break;
        case 4:
            write_report_odt(m_pages, name);
            break;
        default: {
            // Removing ".png" (four characters) gives the base, so the pages become base_1.png,
            // base_2.png and so on. The first of them is opened; with no pages, the name opened is
            // empty.
            QString base = name;
            base.chop(4);
            opened = write_report_png(m_pages, base).value(0);
            break;
        }
        }
        // The folder is remembered and the file opened only after a write that did not raise.
        remember_export_folder(name);
        open_written_file(opened);
    }

    TReportPages &m_pages;
    TReportPreviewOptions m_options;
    QPrinter m_printer;
    QPrintPreviewWidget *m_view = nullptr;
    QGraphicsView *m_pageView = nullptr;
    QLabel *m_pageLabel = nullptr;
    bool m_keepTop = true;
};

} // namespace

void show_report_preview(TReportPages &pages, const TReportPreviewOptions &options, QWidget *parent)
{
    // With a handler set, the pages go to it and no window is shown.
    if (g_previewHandler) {
        g_previewHandler(pages, options);
        return;
    }
    std::unique_ptr<QDialog> window = make_report_preview(pages, options, parent);
    // The window is modal and is deleted when the unique_ptr goes out of scope.
    window->exec();
}

std::unique_ptr<QDialog> make_report_preview(TReportPages &pages, const TReportPreviewOptions &options,
                                             QWidget *parent)
{
    // The window is returned maximised but not shown; the caller owns it and chooses how to show
    // it.
    auto window = std::make_unique<ReportPreviewWindow>(pages, options, parent);
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return window;
}
