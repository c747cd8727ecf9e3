#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QFont;
class QPainter;
class TdbOClientDataset;

// Report pages are painted in report units: hundredths of a millimetre from the paper's top left corner.
// Every device (preview, printer, PDF, archive picture, image) maps them to its own resolution, so a page
// looks the same wherever it goes.
constexpr double REPORT_UNITS_PER_MM = 100.0;

// The face that prints Chinese on every workstation (fonts-wqy-microhei).
QString report_default_font_name();
// The Ming (serif) face the traditional Chinese letters print in, as a letter typed in an office would look
// (fonts-arphic-uming).
QString report_letter_font_name();
// A font of pointSize points in report units.
QFont report_font(const QString &name, double pointSize, bool bold = false);

// The laid-out pages of a report, from a run or read back from an archive.
class TReportPages
{
public:
    virtual ~TReportPages() = default;
    virtual int pageCount() const = 0;
    virtual QSizeF pageSizeMm() const = 0;
    // Paints page index (0-based) with painter in report units.
    virtual void paintPage(int index, QPainter &painter) = 0;
};

struct TReportPageSetup
{
    QString PaperName = QStringLiteral("A4");
    QSizeF PaperMm{210, 297};
    double TopMm = 12, LeftMm = 12, RightMm = 6, BottomMm = 6;
};

enum class TReportItemKind {
    Label,   // Text
    Field,   // the value of column Text of the current row
    Memo,    // as Field, wrapped; the band grows with it
    PageSet, // "Page n of m", or Text with %1 the page number and %2 the page count
    PrintTime,
    Sum,   // total of column Text over the rows of the band's range (group footer, summary)
    Count, // rows of that range
    Line,  // a horizontal rule along the top of the rectangle
    // Text is HTML laid out in the item's width (QTextDocument); the band grows with it. With MailMerge
    // every <COLUMN> of the text (also typed as &lt;COLUMN&gt;) naming a column of the rows is replaced
    // by the row's value, HTML-escaped.
    RichText,
};

struct TReportItem
{
    QString Name;
    TReportItemKind Kind = TReportItemKind::Label;
    QRectF RectMm;
    QString Text;   // label text or column name
    QString Format; // number display format ("#,##0.00"); for dates a system date format
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
    QString FontName;
    double FontSize = 9;
    bool Bold = false;
    bool Visible = true;
    bool MailMerge = false; // RichText: replace the <COLUMN> tags by the row's values
    int Column = -1;        // resolved when the report is prepared
};

// The font an item's one line is painted in: its own, made smaller when the text is wider than the item's
// box (down to REPORT_LEAST_FIT_SHARE of its size), so a long document number or an item's size text
// shows whole instead of cut at the column's edge. Memos wrap instead.
constexpr double REPORT_LEAST_FIT_SHARE = 0.6;
QFont report_item_font(const TReportItem &item, const QString &text);

struct TReportBand
{
    double HeightMm = 0;
    bool Visible = true;
    QList<TReportItem> Items;
    // Runs before the band is measured and before it is painted for a row, e.g. to size a memo from the
    // row's own settings; it must give the same result each time for the same row.
    std::function<void(TReportBand &band, int row)> BeforePrint;

    TReportItem &add(TReportItemKind kind, const QString &name, const QRectF &rectMm, const QString &text,
                     double fontSize = 9, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    TReportItem *item(const QString &name);
};

// An item of a laid-out page with the text it shows there, placed on the paper (millimetres from its top
// left corner): what an output that is not a picture of the page takes, e.g. a word processor's document.
struct TReportPlacedText
{
    TReportItemKind Kind = TReportItemKind::Label;
    QRectF RectMm;
    QString Text;
    QString FontName;
    double FontSize = 9;
    bool Bold = false;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
};

struct TReportGroup
{
    QString FieldName;
    bool NewPage = false;
    TReportBand Header, Footer;
};

// A band report over the rows of a dataset: page header, title (first page), column header (every
// page), group headers and footers, detail, summary (last page) and page footer. Prepare() is the first
// pass: it measures every band and breaks the pages, so the page count is known before anything is
// painted; painting a page is the second pass. Only band positions are kept per page, never the
// painted pages, so a long report costs little memory.
class TBandReport : public TReportPages
{
public:
    TReportPageSetup Page;
    TReportBand PageHeader, Title, ColumnHeader, Detail, Summary, PageFooter;
    QList<TReportGroup> Groups;
    TdbOClientDataset *DataSet = nullptr;
    QString DocumentName;
    QDateTime PrintTime;
    QString DateFormat = QStringLiteral("yyyy/mm/dd"); // system format of date fields
    QString DateTimeFormat = QStringLiteral("yyyy/mm/dd hh:nn:ss");
    // Called when the first pass ends (the run's end time is taken there).
    std::function<void()> OnFirstPassEnd;

    void Prepare();
    bool prepared() const { return m_prepared; }
    int pageCount() const override;
    QSizeF pageSizeMm() const override { return Page.PaperMm; }
    void paintPage(int index, QPainter &painter) override;

    // The text an item shows for a row (range: the rows a sum or count covers); for rich text its HTML,
    // merged with the row.
    QString itemText(const TReportItem &item, int row, int firstRow, int page) const;
    // The items of page index that print a text, with that text, where the page paints them and in the
    // order it paints them (rules and empty texts left out).
    QList<TReportPlacedText> pageTexts(int index);
    // A rich-text item's HTML with its <COLUMN> tags replaced by the values of the dataset's row.
    QString mergedHtml(const QString &html, int row) const;

private:
    struct Placed
    {
        TReportBand *band;
        int row;
        int firstRow;
        double yMm;
    };

    double bandHeight(TReportBand &band, int row);
    double pageFooterTopMm() const;
    void resolveColumns(TReportBand &band);
    QVariant value(int column, int row) const;

    std::vector<std::vector<Placed>> m_pages;
    bool m_prepared = false;
};

// The columns a report shows its reader: the column of every visible field or memo of its visible bands
// (group headers, detail, group footers, then the others), each once, with the caption that heads it:
// its label "cap_" + column; else for the rows' columns and their totals the label above that spans the
// same part of the page (a template's column header), for a value printed once the label just left of it
// ("物品编号:"); else the column's name. A column the report hides (an amount without the
// right to see it) is not among them.
QList<QPair<QString, QString>> report_shown_columns(const TBandReport &report);

// The system's date format (yyyy/mm/dd) of a value, or the display format of a number.
QString report_value_text(const QVariant &value, const QString &format, const QString &dateFormat);
