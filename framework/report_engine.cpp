/*
 * Lays out and paints band reports whose geometry is given in millimetres and converted to report
 * units for drawing. Prepare matches each data item to a dataset column and walks the rows with
 * group breaks. For every page it records which bands go where, with each band's row, the first
 * row of its running group, and its top. paintPage and pageTexts replay those placements and call
 * each band's BeforePrint hook for its row, so Prepare must run before them and before pageCount
 * means anything. itemText produces values, running totals, counts, page numbers and merged rich
 * text. report_shown_columns lists the printed field columns, each with a caption taken from
 * nearby labels.
 */
#include "framework/report_engine.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/date_routines.h"
#include "framework/display_format.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

QString report_default_font_name()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

QString report_letter_font_name()
{
    return QStringLiteral("AR PL UMing TW");
}

QFont report_font(const QString &name, double pointSize, bool bold)
{
    // An empty name falls back to the default font. A size of 9 pt becomes 9 × 25.4 / 72 = 3.175
    // mm, then is multiplied by REPORT_UNITS_PER_MM, rounded, and kept at least 1 pixel.
    QFont font(name.isEmpty() ? report_default_font_name() : name);
    // A pixel size in report units keeps the text the same size on every device the page is painted on.
    font.setPixelSize(std::max(1, int(std::lround(pointSize * 25.4 / 72.0 * REPORT_UNITS_PER_MM))));
    font.setBold(bold);
    // Without hinting, glyph advances are not snapped to device pixels, so measured widths match
    // between devices.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString report_value_text(const QVariant &value, const QString &format, const QString &dateFormat)
{
    // An invalid or null value prints as empty, so a NULL column leaves its box blank.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return format_float(format, value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        // Integers print plainly unless the item has a format; with one they are formatted as
        // doubles, for example with thousands separators from format_float.
        return format.isEmpty() ? value.toString() : format_float(format, value.toDouble());
    case QMetaType::QDate:
        // The item's own format, when given, overrides the report's date format.
        return value.toDate().toString(qt_date_format(format.isEmpty() ? dateFormat : format));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A datetime at exactly midnight with no format prints as the date alone. Otherwise the
        // date format gets the time pattern appended, and the whole is passed through
        // qt_date_format.
        if (format.isEmpty() && dt.time() == QTime(0, 0))
            return dt.date().toString(qt_date_format(dateFormat));
        return dt.toString(
            qt_date_format(format.isEmpty() ? dateFormat + QStringLiteral(" hh:nn:ss") : format));
    }
    default:
        return value.toString();
    }
}

QFont report_item_font(const TReportItem &item, const QString &text)
{
    QFont font = report_font(item.FontName, item.FontSize, item.Bold);
    // The width is in report units; empty text or a zero-width box keeps the full font.
    const double box = item.RectMm.width() * REPORT_UNITS_PER_MM;
    if (text.isEmpty() || box <= 0)
        return font;
    const double wide = QFontMetricsF(font).horizontalAdvance(text);
    if (wide <= box)
        return font;
    const int full = font.pixelSize();
    const int least = std::max(1, int(std::ceil(full * REPORT_LEAST_FIT_SHARE)));
    // Example: a 40-pixel font whose text is 160 wide in a 100-wide box first tries floor(40 × 100
    // / 160) = 25. It never goes below ceil(40 × REPORT_LEAST_FIT_SHARE), even if the text still
    // overflows.
    int size = std::max(least, int(std::floor(full * box / wide)));
    font.setPixelSize(size);
    // the advance is not quite proportional to the size: step down until it fits
    while (size > least && QFontMetricsF(font).horizontalAdvance(text) > box)
        font.setPixelSize(--size);
    return font;
}

TReportItem &TReportBand::add(TReportItemKind kind, const QString &name, const QRectF &rectMm,
                              const QString &text, double fontSize, Qt::Alignment align)
{
    TReportItem item;
    item.Kind = kind;
    item.Name = name;
    item.RectMm = rectMm;
    item.Text = text;
    item.FontSize = fontSize;
    item.Align = align;
    Items.append(item);
    // The reference points into Items, and a later add may move the list's storage, so it is only
    // for setting up this item.
    return Items.last();
}

TReportItem *TReportBand::item(const QString &name)
{
    // The search is case-insensitive and returns the first match; it returns null when nothing
    // matches.
    for (TReportItem &it : Items)
        if (it.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &it;
    return nullptr;
}

namespace {

bool is_data_item(TReportItemKind kind)
{
    // These are the kinds whose Text names a dataset column; resolveColumns matches only these.
    return kind == TReportItemKind::Field || kind == TReportItemKind::Memo || kind == TReportItemKind::Sum;
}

constexpr int MEMO_FLAGS = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

QRectF units(const QRectF &mm, double xMm, double yMm)
{
    // The offsets are added in millimetres before scaling; width and height are scaled unchanged.
    return QRectF((mm.x() + xMm) * REPORT_UNITS_PER_MM, (mm.y() + yMm) * REPORT_UNITS_PER_MM,
                  mm.width() * REPORT_UNITS_PER_MM, mm.height() * REPORT_UNITS_PER_MM);
}

// Rich text is laid out on a device of one fixed resolution, so that sizes in points written in the HTML
// and the line breaks come out the same on the preview, the printer and a PDF; the painter is scaled to
// it when the text is painted.
constexpr int RICH_TEXT_DPI = 1200;
// One layout pixel at 1200 dpi is 25.4 / 1200 mm, and this constant expresses it in report units.
constexpr double RICH_TEXT_UNITS_PER_PIXEL = 25.4 * REPORT_UNITS_PER_MM / RICH_TEXT_DPI;

QPaintDevice *rich_text_device()
{
    // The image is built once, on the first call, and is shared by every rich-text document as the
    // layout's device.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 1200 / 0.0254 = 47244.09, stored as 47244 dots per metre.
        const int dotsPerMetre = int(std::lround(RICH_TEXT_DPI / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

std::unique_ptr<QTextDocument> rich_text_document(const TReportItem &item, const QString &html)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(rich_text_device());
    QFont font(item.FontName.isEmpty() ? report_default_font_name() : item.FontName);
    // A point size is used here, unlike report_font's pixel size, because the layout device has a
    // fixed resolution.
    font.setPointSizeF(item.FontSize);
    font.setBold(item.Bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    doc->setDefaultFont(font);
    doc->setDocumentMargin(0);
    doc->setHtml(html);
    // The width is in layout pixels: a 50 mm item is 50 / 25.4 × 1200 ≈ 2362 pixels wide.
    doc->setTextWidth(item.RectMm.width() / 25.4 * RICH_TEXT_DPI);
    return doc;
}

double rich_text_height_mm(const QTextDocument &doc)
{
    return doc.size().height() / RICH_TEXT_DPI * 25.4;
}

} // namespace

void TBandReport::resolveColumns(TReportBand &band)
{
    for (TReportItem &it : band.Items) {
        // The column is reset each pass, so an item that is not a data item, finds no match, or
        // meets a closed dataset stays at -1. value() then returns nothing for it.
        it.Column = -1;
        if (!is_data_item(it.Kind) || !DataSet || !DataSet->Active())
            continue;
        const QList<TDataField *> &fields = DataSet->Fields();
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i)->FieldName().compare(it.Text, Qt::CaseInsensitive) == 0) {
                it.Column = i;
                break;
            }
    }
}

QVariant TBandReport::value(int column, int row) const
{
    // A negative column or row, or no dataset, gives an invalid value that prints blank.
    if (column < 0 || row < 0 || !DataSet)
        return QVariant();
    return DataSet->FieldValue(row, column);
}

QString TBandReport::itemText(const TReportItem &item, int row, int firstRow, int page) const
{
    switch (item.Kind) {
    case TReportItemKind::Label:
        return item.Text;
    case TReportItemKind::Field:
    case TReportItemKind::Memo:
        return report_value_text(value(item.Column, row), item.Format, DateFormat);
    case TReportItemKind::PageSet:
        // page is zero-based and is shown one-based. The total is the size of m_pages, which is
        // final only once Prepare has finished.
        return (item.Text.isEmpty() ? QStringLiteral("Page %1 of %2") : item.Text)
            .arg(page + 1)
            .arg(pageCount());
    case TReportItemKind::PrintTime:
        return PrintTime.toString(qt_date_format(DateTimeFormat));
    case TReportItemKind::Sum: {
        double total = 0;
        // The sum covers the running group from firstRow, clamped to 0, through row. For a group
        // starting at row 10, row 12 sums rows 10, 11 and 12. Every call rescans those rows.
        for (int r = std::max(0, firstRow); r <= row; ++r)
            total += value(item.Column, r).toDouble();
        return format_float(item.Format, total);
    }
    case TReportItemKind::Count:
        // For rows 10 through 12 the count is 3. It is 0 for a band placed without a row, where
        // both values are -1.
        return QString::number(row < 0 || firstRow < 0 ? 0 : row - firstRow + 1);
    case TReportItemKind::RichText:
        return item.MailMerge ? mergedHtml(item.Text, row) : item.Text;
    case TReportItemKind::Line:
        break;
    }
    return QString();
}

QString TBandReport::mergedHtml(const QString &html, int row) const
{
    // Without an active dataset or a row, the tags are left in place.
    if (!DataSet || !DataSet->Active() || row < 0)
        return html;
    // a tag typed in a rich-text editor reaches the HTML escaped
    static const QRegularExpression tag(
        QStringLiteral("<([A-Za-z_][A-Za-z0-9_]*)>|&lt;([A-Za-z_][A-Za-z0-9_]*)&gt;"));
    QString merged;
    qsizetype done = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Capture 1 holds a literal tag and capture 2 an escaped one.
        const QString name = m.hasCaptured(1) ? m.captured(1) : m.captured(2);
        const TDataField *field = DataSet->FindField(name);
        // HTML's own tags (<p>, <br>) are not columns and stay
        if (!field)
            continue;
        // Copies the HTML between the previous replaced tag and this one. Skipped tags are not
        // consumed here, so they are copied with a later chunk.
        merged += QStringView(html).mid(done, m.capturedStart() - done);
        // The value is HTML-escaped and its line breaks become <br/>, so a multi-line text keeps
        // its lines.
        merged += report_value_text(value(field->Index(), row), QString(), DateFormat)
                      .toHtmlEscaped()
                      .replace(QLatin1Char('\n'), QLatin1String("<br/>"));
        done = m.capturedEnd();
    }
    merged += QStringView(html).mid(done);
    return merged;
}

double TBandReport::bandHeight(TReportBand &band, int row)
{
    // BeforePrint runs before measuring, with the same row as painting later uses, so any per-row
    // change it makes also affects the height.
    if (band.BeforePrint && row >= 0)
        band.BeforePrint(band, row);
    double height = band.HeightMm;
    for (const TReportItem &it : band.Items) {
        if (it.Visible && it.Kind == TReportItemKind::RichText) {
            const auto doc = rich_text_document(it, itemText(it, row, row, 0));
            // The band grows to the lowest rich-text or memo item plus 0.5 mm, but never shrinks
            // below HeightMm.
            height = std::max(height, it.RectMm.top() + rich_text_height_mm(*doc) + 0.5);
            continue;
        }
        if (!it.Visible || it.Kind != TReportItemKind::Memo)
            continue;
        const QString text = itemText(it, row, row, 0);
        if (text.isEmpty())
            continue;
        const QFontMetricsF metrics(report_font(it.FontName, it.FontSize, it.Bold));
        // The near-unbounded height lets the memo wrap fully, so only its width limits the lines.
        const QRectF box = metrics.boundingRect(QRectF(0, 0, it.RectMm.width() * REPORT_UNITS_PER_MM, 1e9),
                                                MEMO_FLAGS, text);
        height = std::max(height, it.RectMm.top() + box.height() / REPORT_UNITS_PER_MM + 0.5);
    }
    return height;
}

void TBandReport::Prepare()
{
    // Clearing the pages lets Prepare run again after the data or the bands change.
    m_pages.clear();
    for (TReportBand *band : {&PageHeader, &Title, &ColumnHeader, &Detail, &Summary, &PageFooter})
        resolveColumns(*band);
    for (TReportGroup &group : Groups) {
        resolveColumns(group.Header);
        resolveColumns(group.Footer);
    }
    PrintTime = QDateTime::currentDateTime();

    const int rows = DataSet && DataSet->Active() ? DataSet->RecordCount() : 0;
    // Body bands must end above the footer's top. The footer itself is not placed on pages;
    // paintPage adds it.
    const double footerTop =
        Page.PaperMm.height() - Page.BottomMm - (PageFooter.Visible ? PageFooter.HeightMm : 0);
    double y = 0;
    bool bodyOnPage = false;

    auto place = [&](TReportBand &band, int row, int firstRow, double height) {
        m_pages.back().push_back(Placed{&band, row, firstRow, y});
        y += height;
    };
    auto newPage = [&]() {
        m_pages.emplace_back();
        y = Page.TopMm;
        bodyOnPage = false;
        if (PageHeader.Visible)
            place(PageHeader, -1, -1, PageHeader.HeightMm);
        // The title appears only on the first page, measured like a body band but without a row.
        if (m_pages.size() == 1 && Title.Visible)
            place(Title, -1, -1, bandHeight(Title, -1));
        if (ColumnHeader.Visible)
            place(ColumnHeader, -1, -1, ColumnHeader.HeightMm);
    };
    auto body = [&](TReportBand &band, int row, int firstRow) {
        if (!band.Visible)
            return;
        const double height = bandHeight(band, row);
        // a band taller than a whole page still goes on a page of its own rather than looping
        if (y + height > footerTop + 1e-6 && bodyOnPage)
            newPage();
        place(band, row, firstRow, height);
        bodyOnPage = true;
    };

    newPage();
    std::vector<int> groupStart(Groups.size(), 0);
    std::vector<QVariant> groupValue(Groups.size());
    std::vector<int> groupColumn(Groups.size(), -1);
    if (DataSet && DataSet->Active())
        for (int g = 0; g < Groups.size(); ++g) {
            const TDataField *field = DataSet->FindField(Groups[g].FieldName);
            // A group whose field is not found keeps column -1 and reads an invalid value on every
            // row, so it breaks only at row 0.
            groupColumn[g] = field ? field->Index() : -1;
        }

    for (int r = 0; r < rows; ++r) {
        int broken = -1; // the outermost group that changes at this row
        // Example: with groups Region and City, a row where only City changes gives broken = 1, so
        // only City's footer and header are printed.
        for (int g = 0; g < Groups.size() && broken < 0; ++g)
            if (r == 0 || value(groupColumn[g], r) != groupValue[g])
                broken = g;
        if (broken >= 0) {
            if (r > 0)
                for (int g = int(Groups.size()) - 1; g >= broken; --g)
                    body(Groups[g].Footer, r - 1, groupStart[g]);
            bool pageBreak = false;
            for (int g = broken; g < Groups.size(); ++g)
                pageBreak = pageBreak || (Groups[g].NewPage && r > 0);
            // The check on body bands avoids a blank page when the page has only headers so far.
            if (pageBreak && bodyOnPage)
                newPage();
            for (int g = broken; g < Groups.size(); ++g) {
                groupStart[g] = r;
                groupValue[g] = value(groupColumn[g], r);
                body(Groups[g].Header, r, r);
            }
        }
        body(Detail, r, r);
    }
    // After the last row every group is closed, innermost first.
    if (rows > 0)
        for (int g = int(Groups.size()) - 1; g >= 0; --g)
            body(Groups[g].Footer, rows - 1, groupStart[g]);
    // Summary sums from row 0 through the last row. With no rows both arguments are -1, so Sum is
    // 0 and Count is 0.
    body(Summary, rows - 1, rows > 0 ? 0 : -1);

    m_prepared = true;
    // The hook is called once the full page list exists, so pageCount is final inside it.
    if (OnFirstPassEnd)
        OnFirstPassEnd();
}

int TBandReport::pageCount() const
{
    return int(m_pages.size());
}

void TBandReport::paintPage(int index, QPainter &painter)
{
    // An out-of-range index paints nothing.
    if (index < 0 || index >= int(m_pages.size()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPen pen(Qt::black);
    // Lines are drawn 0.2 mm wide.
    pen.setWidthF(0.2 * REPORT_UNITS_PER_MM);
    painter.setPen(pen);

    QString fontName;
    double fontSize = 0;
    // The last font set is remembered so it is rebuilt only when an item needs a different one;
    // fontSet false forces a rebuild.
    bool fontBold = false, fontSet = false;
    auto paintBand = [&](TReportBand &band, int row, int firstRow, double yMm) {
        if (band.BeforePrint && row >= 0)
            band.BeforePrint(band, row);
        for (const TReportItem &it : band.Items) {
            if (!it.Visible)
                continue;
            const QRectF rect = units(it.RectMm, Page.LeftMm, yMm);
            if (it.Kind == TReportItemKind::Line) {
                // A line is drawn along the top edge of its rectangle, and the height is ignored.
                painter.drawLine(rect.topLeft(), rect.topRight());
                continue;
            }
            if (it.Kind == TReportItemKind::RichText) {
                const auto doc = rich_text_document(it, itemText(it, row, firstRow, index));
                painter.save();
                painter.translate(rect.topLeft());
                // Scales layout pixels into report units; the restore below undoes both the
                // translate and the scale.
                painter.scale(RICH_TEXT_UNITS_PER_PIXEL, RICH_TEXT_UNITS_PER_PIXEL);
                QAbstractTextDocumentLayout::PaintContext context;
                context.palette.setColor(QPalette::Text, Qt::black);
                doc->documentLayout()->draw(&painter, context);
                painter.restore();
                continue;
            }
            const QString text = itemText(it, row, firstRow, index);
            if (text.isEmpty())
                continue;
            // most items share a few fonts: build one only when it changes
            if (it.FontName != fontName || it.FontSize != fontSize || it.Bold != fontBold || !fontSet) {
                fontName = it.FontName;
                fontSize = it.FontSize;
                fontBold = it.Bold;
                fontSet = true;
                painter.setFont(report_font(fontName, fontSize, fontBold));
            }
            if (it.Kind == TReportItemKind::Memo) {
                // The memo is clipped only at its width, not its height, matching the height
                // bandHeight measured.
                painter.drawText(QRectF(rect.x(), rect.y(), rect.width(), 1e7), MEMO_FLAGS, text);
            } else if (QFontMetricsF(painter.font()).horizontalAdvance(text) > rect.width()) {
                // a number or a size text wider than its column is printed smaller rather than cut
                painter.setFont(report_item_font(it, text));
                // Resetting fontSet makes the next item set its normal font again instead of
                // inheriting the shrunken one.
                fontSet = false;
                painter.drawText(rect, int(it.Align) | Qt::TextSingleLine, text);
            } else {
                painter.drawText(rect, int(it.Align) | Qt::TextSingleLine, text);
            }
        }
    };

    for (const Placed &p : m_pages[index])
        paintBand(*p.band, p.row, p.firstRow, p.yMm);
    // The footer is drawn at the same position on every page without a row, so BeforePrint is not
    // called for it.
    if (PageFooter.Visible)
        paintBand(PageFooter, -1, -1, pageFooterTopMm());
    painter.restore();
}

double TBandReport::pageFooterTopMm() const
{
    // This uses the declared height, the same one Prepare reserved below the body.
    return Page.PaperMm.height() - Page.BottomMm - PageFooter.HeightMm;
}

QList<TReportPlacedText> TBandReport::pageTexts(int index)
{
    QList<TReportPlacedText> texts;
    if (index < 0 || index >= int(m_pages.size()))
        return texts;
    // the bands where paintPage puts them, each prepared for its row as painting prepares it
    auto addBand = [&](TReportBand &band, int row, int firstRow, double yMm) {
        if (band.BeforePrint && row >= 0)
            band.BeforePrint(band, row);
        for (const TReportItem &it : band.Items) {
            if (!it.Visible || it.Kind == TReportItemKind::Line)
                continue;
            TReportPlacedText placed;
            placed.Text = itemText(it, row, firstRow, index);
            if (placed.Text.isEmpty())
                continue;
            placed.Kind = it.Kind;
            // The rectangle is in page millimetres: the left margin and the band's top are added
            // to the item's offset.
            placed.RectMm = it.RectMm.translated(Page.LeftMm, yMm);
            placed.FontName = it.FontName;
            placed.FontSize = it.FontSize;
            placed.Bold = it.Bold;
            placed.Align = it.Align;
            texts << placed;
        }
    };
    for (const Placed &p : m_pages[index])
        addBand(*p.band, p.row, p.firstRow, p.yMm);
    if (PageFooter.Visible)
        addBand(PageFooter, -1, -1, pageFooterTopMm());
    return texts;
}

namespace {

bool is_caption_label(const TReportItem &it)
{
    // a label with a [value] in it is a filled-in line (a period, a user), not a column's heading; one
    // named "cap_" + column heads that column alone
    return it.Kind == TReportItemKind::Label && it.Visible && !it.Text.trimmed().isEmpty()
           && !it.Text.contains(QLatin1Char('['))
           && !it.Name.startsWith(QLatin1String("cap_"), Qt::CaseInsensitive);
}

// The label that heads a column: in the bands above the rows, the one whose span across the page covers
// the item's best (at least half of the two spans together); of equal ones, the lowest, nearest the rows.
const TReportItem *heading_label(const QList<const TReportBand *> &headings, const TReportItem &item)
{
    const TReportItem *best = nullptr;
    // share is overlap divided by combined span. A label at 10–30 over an item at 20–40 gives 10 /
    // 30 ≈ 0.33 and is rejected; a label at 10–40 gives 20 / 30 ≈ 0.67 and is accepted.
    double bestShare = 0.5 - 1e-9;
    for (const TReportBand *band : headings) {
        if (!band->Visible)
            continue;
        for (const TReportItem &it : band->Items) {
            if (!is_caption_label(it))
                continue;
            const double common = std::min(it.RectMm.right(), item.RectMm.right())
                                  - std::max(it.RectMm.left(), item.RectMm.left());
            const double both = std::max(it.RectMm.right(), item.RectMm.right())
                                - std::min(it.RectMm.left(), item.RectMm.left());
            if (common <= 0 || both <= 0)
                continue;
            const double share = common / both;
            if (share > bestShare + 1e-9
                || (best && std::abs(share - bestShare) <= 1e-9 && it.RectMm.top() > best->RectMm.top())) {
                best = &it;
                bestShare = share;
            }
        }
    }
    return best;
}

// The label just left of the item on its own line ("物品编号:" before the number), within a few millimetres.
const TReportItem *beside_label(const TReportBand &band, const TReportItem &item)
{
    // The label may end up to 5 mm before the item or overlap it by up to 1 mm.
    constexpr double Gap = 5;
    const TReportItem *best = nullptr;
    for (const TReportItem &it : band.Items) {
        if (&it == &item || !is_caption_label(it))
            continue;
        const double overlap =
            std::min(it.RectMm.bottom(), item.RectMm.bottom()) - std::max(it.RectMm.top(), item.RectMm.top());
        // The two must share at least half the shorter one's height to count as the same line.
        if (overlap < std::min(it.RectMm.height(), item.RectMm.height()) / 2)
            continue;
        const double gap = item.RectMm.left() - it.RectMm.right();
        if (gap < -1 || gap > Gap)
            continue;
        // Of the qualifying labels, the one reaching furthest right, nearest the item, wins.
        if (!best || it.RectMm.right() > best->RectMm.right())
            best = &it;
    }
    return best;
}

QString caption_text(const QString &label)
{
    QString text = label.trimmed();
    // Trailing colons, full-width colons and equals signs are stripped with the spaces around
    // them, so "Item No :" becomes "Item No".
    while (!text.isEmpty()
           && (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A))
               || text.endsWith(QLatin1Char('='))))
        text = text.left(text.size() - 1).trimmed();
    return text;
}

} // namespace

QList<QPair<QString, QString>> report_shown_columns(const TBandReport &report)
{
    // The band order decides which occurrence of a column is listed, and from which band it takes
    // its caption: group headers outer to inner, the detail, group footers inner to outer, then
    // the fixed bands.
    QList<const TReportBand *> bands;
    for (const TReportGroup &g : report.Groups)
        bands << &g.Header;
    bands << &report.Detail;
    for (auto g = report.Groups.crbegin(); g != report.Groups.crend(); ++g)
        bands << &g->Footer;
    bands << &report.Title << &report.ColumnHeader << &report.Summary << &report.PageHeader
          << &report.PageFooter;

    // What heads the rows: the column header, the page header and the title, and the group headers.
    QList<const TReportBand *> headings{&report.ColumnHeader, &report.PageHeader, &report.Title};
    for (const TReportGroup &g : report.Groups)
        headings << &g.Header;

    // A label named "cap_" plus the column name, in any band, overrides every geometric match.
    const auto caption = [&](const TReportBand &band, const TReportItem &item) -> QString {
        const QString name = QStringLiteral("cap_") + item.Text;
        for (const TReportBand *b : std::as_const(bands))
            for (const TReportItem &it : b->Items)
                if (it.Kind == TReportItemKind::Label && it.Name.compare(name, Qt::CaseInsensitive) == 0)
                    return it.Text;
        // The rows' columns (and the totals under them) are headed from above; a value a group header
        // prints once is named beside it.
        bool groupHeader = false;
        for (const TReportGroup &g : report.Groups)
            groupHeader = groupHeader || &band == &g.Header;
        const TReportItem *label = nullptr;
        if (&band == &report.Detail)
            label = heading_label(headings, item);
        else if (!groupHeader && &band != &report.PageHeader && &band != &report.Title)
            label = heading_label({&report.ColumnHeader, &report.PageHeader, &report.Title}, item);
        if (!label)
            label = beside_label(band, item);
        const QString text = label ? caption_text(label->Text) : QString();
        // With no usable label, the caption is the column name itself.
        return text.isEmpty() ? item.Text : text;
    };
    QList<QPair<QString, QString>> columns;
    QSet<QString> seen;
    for (const TReportBand *band : std::as_const(bands)) {
        if (!band->Visible)
            continue;
        for (const TReportItem &it : band->Items) {
            if (!it.Visible || it.Text.isEmpty()
                || (it.Kind != TReportItemKind::Field && it.Kind != TReportItemKind::Memo))
                continue;
            // Columns are de-duplicated case-insensitively, and the first occurrence in band order
            // is kept.
            if (seen.contains(it.Text.toUpper()))
                continue;
            seen.insert(it.Text.toUpper());
            columns << qMakePair(it.Text, caption(*band, it));
        }
    }
    return columns;
}
