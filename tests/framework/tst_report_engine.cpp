// The band report engine and its outputs, judged by what comes out: the PDF read back with pdftotext,
// archives reopened and compared with the run's own pages as images.

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "framework/report_engine.h"
#include "framework/biff_writer.h"
#include "framework/report_output.h"
#include "support/pdf_text.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The text of a PDF as pdftotext gives it (layout kept), empty when the tool is missing.

bool have_pdftotext()
{
    // The double negation turns whatever pdftotext_installed returns into a bool.
    return !!pdftotext_installed();
}

// Rows: receipt number (a group of 'perGroup' lines each), item, quantity.
void fill_rows(TdbOClientDataset &ds, int rows, int perGroup)
{
    ds.AddFieldDef(QStringLiteral("VTXNO"), TFieldType::ftString, 15);
    ds.AddFieldDef(QStringLiteral("ITEMNO"), TFieldType::ftString, 15);
    ds.AddFieldDef(QStringLiteral("QTY"), TFieldType::ftFloat);
    ds.CreateDataSet();
    for (int r = 0; r < rows; ++r) {
        ds.Append();
        ds.FieldByName(QStringLiteral("VTXNO"))
            ->setValue(QStringLiteral("SI%1").arg(r / perGroup + 1, 4, 10, QLatin1Char('0')));
        // Item names count from 1 and contain non-Latin characters, so the PDF font must carry
        // those glyphs.
        ds.FieldByName(QStringLiteral("ITEMNO"))->setValue(QStringLiteral("物品%1").arg(r + 1));
        // Every quantity is 1.5, so a group of 30 rows sums to 45.00.
        ds.FieldByName(QStringLiteral("QTY"))->setValue(1.5);
        ds.Post();
    }
}

void build_report(TBandReport &r, TdbOClientDataset *ds, bool newPagePerGroup)
{
    // Sets up a page header title, a page footer with page numbers, one group on VTXNO with a
    // count and a sum in its footer, a detail line and a summary, all measured in millimetres.
    // newPagePerGroup decides whether each receipt starts a new page.
    r.DataSet = ds;
    r.PageHeader.HeightMm = 10;
    r.PageHeader.add(TReportItemKind::Label, QStringLiteral("title"), QRectF(0, 0, 190, 8),
                     QStringLiteral("进货报表"), 12, Qt::AlignCenter);
    r.PageFooter.HeightMm = 6;
    // The PageSet item prints the "Page n of m" text that the PDF tests search for.
    r.PageFooter.add(TReportItemKind::PageSet, QString(), QRectF(0, 0, 190, 5), QString(), 8,
                     Qt::AlignCenter);
    TReportGroup g;
    g.FieldName = QStringLiteral("VTXNO");
    g.NewPage = newPagePerGroup;
    g.Header.HeightMm = 6;
    g.Header.add(TReportItemKind::Field, QString(), QRectF(0, 0, 40, 5), QStringLiteral("VTXNO"));
    g.Footer.HeightMm = 6;
    g.Footer.add(TReportItemKind::Label, QString(), QRectF(0, 0, 20, 5), QStringLiteral("条数 ="));
    g.Footer.add(TReportItemKind::Count, QString(), QRectF(20, 0, 20, 5), QString());
    // add returns a reference to the new item, so its Format can be set in place.
    g.Footer.add(TReportItemKind::Sum, QString(), QRectF(60, 0, 30, 5), QStringLiteral("QTY")).Format =
        QStringLiteral("#,##0.00");
    r.Groups = {g};
    r.Detail.HeightMm = 5;
    r.Detail.add(TReportItemKind::Field, QString(), QRectF(10, 0, 40, 5), QStringLiteral("ITEMNO"));
    r.Detail.add(TReportItemKind::Field, QString(), QRectF(60, 0, 30, 5), QStringLiteral("QTY")).Format =
        QStringLiteral("#,##0.00");
    r.Summary.HeightMm = 6;
    r.Summary.add(TReportItemKind::Label, QString(), QRectF(0, 0, 190, 5),
                  QStringLiteral("*** End of Report ***"), 9, Qt::AlignCenter);
}

// Share of pixels that differ by more than a faint shade.
double image_difference(const QImage &a, const QImage &b)
{
    // Images of different sizes count as wholly different.
    if (a.size() != b.size())
        return 1.0;
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 40)
                ++differ;
    return double(differ) / (double(a.width()) * a.height());
}

// The label cells of one row of a written sheet, by column, as the file holds their bytes.
QMap<int, QByteArray> sheet_row_labels(const QString &file, int row)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // Reads a little-endian 16-bit value starting at the given offset.
    const auto u16 = [&bytes](qsizetype at) {
        return quint16(quint8(bytes.at(at)) | (quint8(bytes.at(at + 1)) << 8));
    };
    QMap<int, QByteArray> labels;
    // Walks the file as a chain of records: a 2-byte type and a 2-byte length, then that many data
    // bytes, with the next record right after.
    for (qsizetype pos = 0; pos + 4 <= bytes.size();) {
        const int type = u16(pos);
        const int len = u16(pos + 2);
        const qsizetype data = pos + 4;
        // For type 0x0204 the code reads the row at data offset 0, the column at 2 and the text
        // length at 6, with the text bytes from offset 8.
        if (type == 0x0204 && data + 8 <= bytes.size() && u16(data) == row)
            labels.insert(u16(data + 2), bytes.mid(data + 8, u16(data + 6)));
        // A length that runs past the end pushes pos beyond the size, which ends the loop.
        pos = data + len;
    }
    return labels;
}

// A letter's rows: a name, an address with characters HTML gives a meaning to, a two-line text, a date.
void fill_letter_rows(TdbOClientDataset &ds)
{
    ds.AddFieldDef(QStringLiteral("TNAME"), TFieldType::ftString, 60);
    ds.AddFieldDef(QStringLiteral("TADDR"), TFieldType::ftString, 60);
    ds.AddFieldDef(QStringLiteral("TLINES"), TFieldType::ftString, 60);
    ds.AddFieldDef(QStringLiteral("TDATE"), TFieldType::ftDate);
    ds.CreateDataSet();
    const char *names[] = {"Alpha Finance", "Beta Bank"};
    for (int r = 0; r < 2; ++r) {
        ds.Append();
        ds.FieldByName(QStringLiteral("TNAME"))->setValue(QString::fromUtf8(names[r]));
        ds.FieldByName(QStringLiteral("TADDR"))->setValue(QStringLiteral("Rooms 1 & 2 <East>"));
        ds.FieldByName(QStringLiteral("TLINES"))->setValue(QStringLiteral("first line\nsecond line"));
        // Each row gets its own day, so the merged date tells the two rows apart.
        ds.FieldByName(QStringLiteral("TDATE"))->setValue(QDate(2026, 3, 1 + r));
        ds.Post();
    }
}

// Word boxes of a PDF (pdftotext -bbox): word -> its boxes in points.
QMultiMap<QString, QRectF> pdf_word_boxes(const QString &bboxText)
{
    // Each match yields xMin, yMin, xMax, yMax and the word's text, stored as a rectangle from its
    // top-left to its bottom-right corner.
    static const QRegularExpression word(QStringLiteral(
        "xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<"));
    QMultiMap<QString, QRectF> boxes;
    for (auto it = word.globalMatch(bboxText); it.hasNext();) {
        const auto m = it.next();
        boxes.insert(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    }
    return boxes;
}

} // namespace

class tst_report_engine : public QObject
{
    Q_OBJECT
private slots:
    void pdf_pagesGroupsAndFooters();
    void pdf_groupStartsNewPage();
    void emptyReport_isOneBlankPage();
    void memo_growsTheBandAndWrapsAtItsWidth();
    void archive_reopensTheSamePages();
    void archive_refusesOtherFiles();
    void shownColumns_onlyWhatTheReportShows();
    void preview_opensOnTheTopOfTheFirstPage();
    void excel_headedByTheColumnTitlesTheReportPrints();
    void longTexts_printSmallerToShowWhole_data();
    void longTexts_printSmallerToShowWhole();
    void richText_mergeReplacesColumnTags_data();
    void richText_mergeReplacesColumnTags();
    void richText_pdfHasEachRowMergedAndTheBandGrows();
    void richText_sizesInPointsPrintAtThatSize();

private:
    QTemporaryDir m_dir;
};

void tst_report_engine::pdf_pagesGroupsAndFooters()
{
    if (!have_pdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TdbOClientDataset ds;
    // 90 rows in groups of 30 make three receipts, enough to run past one page.
    fill_rows(ds, 90, 30);
    TBandReport r;
    build_report(r, &ds, false);
    r.Prepare();
    QVERIFY(r.pageCount() >= 2);
    const QString file = m_dir.filePath(QStringLiteral("list.pdf"));
    write_report_pdf(r, file, QStringLiteral("list"));
    const QString text = pdf_text(file);
    const int pages = r.pageCount();
    QVERIFY2(text.contains(QStringLiteral("进货报表")), qPrintable(text.left(400)));
    QVERIFY(text.contains(QStringLiteral("Page 1 of %1").arg(pages)));
    QVERIFY(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
    // pdftotext ends each page with a form feed. One is added to the count when the text does not
    // end with one, so the total equals the page count.
    QCOMPARE(text.count(QStringLiteral("\f")) + (text.endsWith(QLatin1Char('\f')) ? 0 : 1), pages);
    // The first item is matched with a trailing space so that items 10 to 19 cannot stand in for
    // it.
    for (const char *row : {"物品1 ", "物品45", "物品90", "SI0001", "SI0003"})
        QVERIFY2(text.contains(QString::fromUtf8(row)), row);
    // one footer per receipt with its count and sum, and the summary after the last one
    QCOMPARE(text.count(QStringLiteral("条数 =")), 3);
    // Each group's sum is 30 times 1.5.
    QVERIFY(text.contains(QStringLiteral("45.00")));
    // The summary must come after the last detail line in reading order.
    QVERIFY(text.indexOf(QStringLiteral("*** End of Report ***"))
            > text.lastIndexOf(QStringLiteral("物品90")));
}

void tst_report_engine::pdf_groupStartsNewPage()
{
    if (!have_pdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TdbOClientDataset ds;
    // Nine rows in groups of three with NewPage set must give exactly three pages, one receipt on
    // each.
    fill_rows(ds, 9, 3);
    TBandReport r;
    build_report(r, &ds, true);
    r.Prepare();
    QCOMPARE(r.pageCount(), 3);
    const QString file = m_dir.filePath(QStringLiteral("groups.pdf"));
    write_report_pdf(r, file, QStringLiteral("groups"));
    const QStringList pages = pdf_text(file).split(QLatin1Char('\f'));
    for (int p = 0; p < 3; ++p) {
        QVERIFY(pages.at(p).contains(QStringLiteral("SI000%1").arg(p + 1)));
        QVERIFY(pages.at(p).contains(QStringLiteral("Page %1 of 3").arg(p + 1)));
    }
    // The second receipt must not spill onto the first page.
    QVERIFY(!pages.at(0).contains(QStringLiteral("SI0002")));
}

void tst_report_engine::emptyReport_isOneBlankPage()
{
    TdbOClientDataset ds;
    fill_rows(ds, 0, 1);
    TBandReport r;
    build_report(r, &ds, false);
    r.Prepare();
    // With no rows the report still has one page, with its header and footer but no group footer.
    QCOMPARE(r.pageCount(), 1);
    // The page count needs no tool, so only the PDF half of the test is skipped when pdftotext is
    // missing.
    if (!have_pdftotext())
        return;
    const QString file = m_dir.filePath(QStringLiteral("empty.pdf"));
    write_report_pdf(r, file, QStringLiteral("empty"));
    const QString text = pdf_text(file);
    QVERIFY(text.contains(QStringLiteral("Page 1 of 1")));
    QVERIFY(!text.contains(QStringLiteral("条数")));
}

void tst_report_engine::memo_growsTheBandAndWrapsAtItsWidth()
{
    if (!have_pdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TdbOClientDataset ds;
    ds.AddFieldDef(QStringLiteral("TEXT"), TFieldType::ftMemo);
    ds.CreateDataSet();
    // Sixty two-letter words make 179 characters, far wider than the 25.4 mm memo, so the text
    // must wrap.
    const QString words = QStringLiteral("mw ").repeated(60).trimmed();
    for (int i = 0; i < 2; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("TEXT"))->setValue(words);
        ds.Post();
    }
    TBandReport r;
    r.DataSet = &ds;
    r.Detail.HeightMm = 5;
    // The detail band is 5 mm high but the memo needs many lines, so the band has to grow.
    r.Detail.add(TReportItemKind::Memo, QStringLiteral("memo"), QRectF(20, 0, 25.4, 5),
                 QStringLiteral("TEXT"));
    r.Prepare();
    const QString file = m_dir.filePath(QStringLiteral("memo.pdf"));
    write_report_pdf(r, file, QStringLiteral("memo"));
    // word boxes in points: every word lies within the memo's 25.4 mm (72 pt) from its left edge
    const QString boxes = pdf_text(file, TPdfText::Boxes);
    // Millimetres become points as mm / 25.4 * 72. For example, a 10 mm margin plus 20 mm gives
    // about 85.0 pt.
    const double left = (r.Page.LeftMm + 20) / 25.4 * 72;
    QRegularExpression word(
        QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">mw<"));
    double right = 0, top = 1e9, bottom = 0;
    int count = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        // Half a point of slack allows for rounding in the box coordinates.
        QVERIFY2(m.captured(1).toDouble() >= left - 0.5, qPrintable(m.captured(0)));
        right = std::max(right, m.captured(3).toDouble());
        top = std::min(top, m.captured(2).toDouble());
        bottom = std::max(bottom, m.captured(4).toDouble());
        ++count;
    }
    // Sixty words in each of two rows must all appear, so no word was clipped or lost.
    QCOMPARE(count, 120);
    QVERIFY2(right <= left + 72 + 0.5, qPrintable(QString::number(right - left)));
    // At least 60 of the 72 points are used, so the text fills its width rather than wrapping
    // early.
    QVERIFY2(right >= left + 60, qPrintable(QString::number(right - left)));
    // the two memos follow each other: the bands grew, nothing was drawn over
    QVERIFY((bottom - top) / 72 * 25.4 > 2 * 5 * 3);
}

void tst_report_engine::archive_reopensTheSamePages()
{
    TdbOClientDataset ds;
    // 70 rows in groups of 25 make three receipts over more than one page, so pages 0 and 1 exist
    // for the check below.
    fill_rows(ds, 70, 25);
    TBandReport r;
    build_report(r, &ds, false);
    r.Prepare();
    const QString file = m_dir.filePath(QStringLiteral("run.raf"));
    write_report_archive(r, file,
                         {QStringLiteral("TEST1"), QStringLiteral("进货"), QStringLiteral("TESTER"),
                          QDateTime::currentDateTime(), r.pageSizeMm(), r.pageCount()});
    std::unique_ptr<TReportArchive> archive = TReportArchive::open(file);
    QCOMPARE(archive->pageCount(), r.pageCount());
    QCOMPARE(archive->header().ReportID, QStringLiteral("TEST1"));
    QCOMPARE(archive->header().Description, QStringLiteral("进货"));
    QCOMPARE(archive->pageSizeMm(), r.pageSizeMm());
    for (int p = 0; p < r.pageCount(); ++p) {
        // Both renders use the same resolution, so the images share a size. Under 0.2% of their
        // pixels may differ.
        const QImage run = render_report_page(r, p, 100);
        const QImage back = render_report_page(*archive, p, 100);
        const double diff = image_difference(run, back);
        QVERIFY2(diff < 0.002, qPrintable(QStringLiteral("page %1 differs by %2").arg(p + 1).arg(diff)));
    }
    // and the archive is not the same picture of every page
    QVERIFY(image_difference(render_report_page(*archive, 0, 100), render_report_page(*archive, 1, 100))
            > 0.001);
}

void tst_report_engine::archive_refusesOtherFiles()
{
    const QString junk = m_dir.filePath(QStringLiteral("notes.raf"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a report archive at all");
    f.close();
    const QString empty = m_dir.filePath(QStringLiteral("empty.raf"));
    QFile e(empty);
    QVERIFY(e.open(QIODevice::WriteOnly));
    e.close();
    // Both a file with other content and a zero-length file must raise AppError naming them as not
    // a report file. QFAIL is reached only if open returns normally.
    for (const QString &file : {junk, empty}) {
        try {
            TReportArchive::open(file);
            QFAIL("a file that is not an archive was read");
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("is not a report file")),
                     qPrintable(error.message()));
        }
    }
}

void tst_report_engine::shownColumns_onlyWhatTheReportShows()
{
    TdbOClientDataset ds;
    fill_rows(ds, 3, 3);
    TBandReport r;
    build_report(r, &ds, false);
    // A hidden detail item must add no column.
    r.Detail
        .add(TReportItemKind::Field, QStringLiteral("unitprice"), QRectF(100, 0, 20, 5),
             QStringLiteral("UNITPRICE"))
        .Visible = false;
    // "qty" names QTY a second time, in another case, and adds no second entry to the expected
    // list.
    r.Detail.add(TReportItemKind::Field, QString(), QRectF(130, 0, 20, 5), QStringLiteral("qty"));
    // A column header label named cap_ITEMNO gives ITEMNO its title. The other columns keep their
    // field name as their title.
    r.ColumnHeader.add(TReportItemKind::Label, QStringLiteral("cap_ITEMNO"), QRectF(10, 0, 40, 5),
                       QStringLiteral("物品"));
    // The summary band is hidden, so its AMOUNT field is not a shown column.
    r.Summary.add(TReportItemKind::Field, QString(), QRectF(0, 0, 20, 5), QStringLiteral("AMOUNT"));
    r.Summary.Visible = false;
    const QList<QPair<QString, QString>> expected{{QStringLiteral("VTXNO"), QStringLiteral("VTXNO")},
                                                  {QStringLiteral("ITEMNO"), QStringLiteral("物品")},
                                                  {QStringLiteral("QTY"), QStringLiteral("QTY")}};
    // Columns follow the order in which they first appear: the group header's field, then the
    // detail fields.
    QCOMPARE(report_shown_columns(r), expected);

    // the preview's Excel export takes no other column, and none at all when the report shows none
    TReportPreviewOptions options;
    options.Data = &ds;
    options.ExcelColumns = expected;
    const QString file = m_dir.filePath(QStringLiteral("shown.xls"));
    write_report_excel(options, file);
    QVERIFY(QFileInfo(file).size() > 0);
    options.ExcelColumns.clear();
    // An empty column list makes the export raise AppError.
    QVERIFY_THROWS_EXCEPTION(AppError,
                             write_report_excel(options, m_dir.filePath(QStringLiteral("none.xls"))));
}

void tst_report_engine::preview_opensOnTheTopOfTheFirstPage()
{
    TdbOClientDataset ds;
    fill_rows(ds, 90, 30);
    TBandReport r;
    build_report(r, &ds, false);
    r.Prepare();
    TReportPreviewOptions options;
    options.Caption = QStringLiteral("list");
    std::unique_ptr<QDialog> window = make_report_preview(r, options);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *view = window->findChild<QGraphicsView *>();
    QVERIFY(view);
    QScrollBar *bar = view->verticalScrollBar();
    // Whatever the window has queued for itself (a deferred scroll among it) is done.
    const auto eventsDone = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    // a page fitted to the width is taller than the window: the heading is on the top
    QTRY_VERIFY(bar->maximum() > bar->minimum());
    eventsDone();
    QCOMPARE(bar->value(), bar->minimum());
    // and stays there when the window grows after it opened, as a maximised window does
    window->showNormal();
    window->resize(500, 400);
    // QTRY waits until the resize has reached the viewport before the scroll position is judged.
    QTRY_VERIFY(view->viewport()->width() < 500);
    eventsDone();
    QCOMPARE(bar->value(), bar->minimum());
    window->resize(1400, 1000);
    QTRY_VERIFY(view->viewport()->width() > 1000);
    eventsDone();
    // Even at 1400 wide the fitted page still scrolls, so being at the minimum is a real check.
    QVERIFY(bar->maximum() > bar->minimum());
    QCOMPARE(bar->value(), bar->minimum());
}

// A report laid out as its template draws it: the column titles are plain labels above the rows, a
// group's number has its caption beside it. The spreadsheet carries those titles, not the field names.
void tst_report_engine::excel_headedByTheColumnTitlesTheReportPrints()
{
    TdbOClientDataset ds;
    fill_rows(ds, 4, 2);
    TBandReport r;
    r.DataSet = &ds;
    r.PageHeader.HeightMm = 30;
    r.PageHeader.add(TReportItemKind::Label, QStringLiteral("title"), QRectF(0, 0, 190, 9),
                     QStringLiteral("入库明细"));
    // A label holding a bracketed tag, away from the column line, does not become a column title.
    r.PageHeader.add(TReportItemKind::Label, QStringLiteral("user"), QRectF(120, 18, 70, 5),
                     QStringLiteral("制表人: [VUSERNAME]"));
    r.PageHeader.add(TReportItemKind::Label, QString(), QRectF(0, 24, 40, 5), QStringLiteral("物品"));
    r.PageHeader.add(TReportItemKind::Label, QString(), QRectF(100, 24, 90, 5), QStringLiteral("说明"));
    // Titles are matched to detail fields by position. The labels at 0 mm and 121 mm sit over
    // ITEMNO and QTY, while the 90 mm wide label at 100 mm becomes no title.
    r.PageHeader.add(TReportItemKind::Label, QString(), QRectF(121, 24, 34, 5), QStringLiteral("数量"));
    TReportGroup g;
    g.FieldName = QStringLiteral("VTXNO");
    g.Header.HeightMm = 6;
    // The caption beside VTXNO in the group header becomes its title, with the trailing colon
    // dropped.
    g.Header.add(TReportItemKind::Label, QString(), QRectF(0, 0, 20, 5), QStringLiteral("进货编号:"));
    g.Header.add(TReportItemKind::Field, QString(), QRectF(21, 0, 30, 5), QStringLiteral("VTXNO"));
    r.Groups = {g};
    r.Detail.HeightMm = 5;
    r.Detail.add(TReportItemKind::Field, QString(), QRectF(0, 0, 40, 5), QStringLiteral("ITEMNO"));
    r.Detail.add(TReportItemKind::Field, QString(), QRectF(121, 0, 34, 5), QStringLiteral("QTY"));

    const QList<QPair<QString, QString>> expected{{QStringLiteral("VTXNO"), QStringLiteral("进货编号")},
                                                  {QStringLiteral("ITEMNO"), QStringLiteral("物品")},
                                                  {QStringLiteral("QTY"), QStringLiteral("数量")}};
    QCOMPARE(report_shown_columns(r), expected);

    TReportPreviewOptions options;
    options.Data = &ds;
    options.ExcelColumns = report_shown_columns(r);
    const QString file = m_dir.filePath(QStringLiteral("titled.xls"));
    write_report_excel(options, file);
    // Row 0 of the sheet holds the titles, compared byte for byte with the way BiffWriter encodes
    // text.
    const QMap<int, QByteArray> titles = sheet_row_labels(file, 0);
    QCOMPARE(titles.size(), 3);
    for (int c = 0; c < expected.size(); ++c)
        QCOMPARE(titles.value(c), BiffWriter::encodeText(expected.at(c).second));
    // the rows follow under them
    QCOMPARE(sheet_row_labels(file, 1).value(0), BiffWriter::encodeText(QStringLiteral("SI0001")));
}

void tst_report_engine::longTexts_printSmallerToShowWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<QString>("fit"); // "same", "smaller", "least"
    // "same" keeps the full size, "smaller" must shrink until the text fits, and "least" stops at
    // the smallest size allowed even though the text still overflows.
    QTest::newRow("short number") << "SI0001" << 24.0 << "same";
    QTest::newRow("12-character number") << "PO2026120001" << 16.0 << "smaller";
    QTest::newRow("size text") << "六角螺栓 M8x40 GB/T5782 镀锌" << 30.0 << "smaller";
    QTest::newRow("beyond reason") << QString(200, QLatin1Char('8')) << 16.0 << "least";
}

void tst_report_engine::longTexts_printSmallerToShowWhole()
{
    QFETCH(QString, text);
    QFETCH(double, widthMm);
    QFETCH(QString, fit);
    TReportItem item;
    item.Kind = TReportItemKind::Field;
    item.RectMm = QRectF(0, 0, widthMm, 5);
    item.FontSize = 9;
    // The unshrunk font for size 9 is the reference size for every case.
    const QFont full = report_font(QString(), 9);
    const QFont font = report_item_font(item, text);
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    if (fit == QLatin1String("same")) {
        QCOMPARE(font.pixelSize(), full.pixelSize());
    } else if (fit == QLatin1String("smaller")) {
        // This proves the case needs shrinking: at full size the text is wider than the column in
        // report units.
        QVERIFY(QFontMetricsF(full).horizontalAdvance(text) > widthMm * REPORT_UNITS_PER_MM);
        QVERIFY(font.pixelSize() < full.pixelSize());
        QVERIFY2(advance <= widthMm * REPORT_UNITS_PER_MM, "the text is still wider than its column");
    } else {
        // The floor is the full pixel size times REPORT_LEAST_FIT_SHARE, rounded up.
        QCOMPARE(font.pixelSize(), int(std::ceil(full.pixelSize() * REPORT_LEAST_FIT_SHARE)));
    }
}

void tst_report_engine::richText_mergeReplacesColumnTags_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("expected");
    // Tags are matched case-insensitively, even when typed escaped in an editor. The value is
    // HTML-escaped, newlines become <br/>, and dates use the system format, here year/month/day.
    // Names that are not columns, and ordinary HTML tags, are left as they are.
    QTest::newRow("tag") << "<p>Dear <TNAME>,</p>" << true << "<p>Dear Beta Bank,</p>";
    QTest::newRow("tag typed in an editor") << "<p>&lt;TNAME&gt;</p>" << true << "<p>Beta Bank</p>";
    QTest::newRow("any case") << "<tname>/<TName>" << true << "Beta Bank/Beta Bank";
    QTest::newRow("value escaped") << "<TADDR>" << true << "Rooms 1 &amp; 2 &lt;East&gt;";
    QTest::newRow("line breaks kept") << "<TLINES>" << true << "first line<br/>second line";
    QTest::newRow("date in the system format") << "<TDATE>" << true << "2026/03/02";
    QTest::newRow("html tags stay") << "<p><b>x</b><br></p>" << true << "<p><b>x</b><br></p>";
    QTest::newRow("not a column stays") << "<TOTHER> &lt;TMORE&gt;" << true << "<TOTHER> &lt;TMORE&gt;";
    QTest::newRow("merge off") << "<TNAME>" << false << "<TNAME>";
}

void tst_report_engine::richText_mergeReplacesColumnTags()
{
    QFETCH(QString, html);
    QFETCH(bool, merge);
    QFETCH(QString, expected);
    TdbOClientDataset ds;
    fill_letter_rows(ds);
    TBandReport r;
    r.DataSet = &ds;
    TReportItem &body =
        r.Detail.add(TReportItemKind::RichText, QStringLiteral("body"), QRectF(0, 0, 150, 5), html);
    body.MailMerge = merge;
    r.Prepare();
    // The expected strings are those of the second letter row, Beta Bank.
    QCOMPARE(r.itemText(r.Detail.Items.first(), 1, 1, 0), expected);
}

void tst_report_engine::richText_pdfHasEachRowMergedAndTheBandGrows()
{
    if (!have_pdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TdbOClientDataset ds;
    fill_letter_rows(ds);
    TBandReport r;
    r.DataSet = &ds;
    r.Detail.HeightMm = 5;
    // Eighty words force many wrapped lines inside the 50.8 mm item.
    const QString filler = QStringLiteral("mw ").repeated(80).trimmed();
    r.Detail
        .add(TReportItemKind::RichText, QStringLiteral("body"), QRectF(20, 0, 50.8, 5),
             QStringLiteral("<p>To &lt;TNAME&gt;</p><p><TADDR></p><p>") + filler
                 + QStringLiteral("</p><p>Signed <TDATE> for <TNAME></p>"))
        .MailMerge = true;
    r.Prepare();
    // Both letters fit on one page, so their word positions can be compared directly.
    QCOMPARE(r.pageCount(), 1);
    const QString file = m_dir.filePath(QStringLiteral("letters.pdf"));
    write_report_pdf(r, file, QStringLiteral("letters"));
    const QString text = pdf_text(file);
    const char *names[] = {"Alpha Finance", "Beta Bank"};
    for (int p = 0; p < 2; ++p) {
        QVERIFY2(text.contains(QStringLiteral("To ") + QLatin1String(names[p])), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Signed 2026/03/0%1 for").arg(p + 1)), qPrintable(text));
    }
    QCOMPARE(text.count(QStringLiteral("Rooms 1 & 2 <East>")), 2);
    // No column tag survives the merge in either row.
    QVERIFY2(!text.contains(QStringLiteral("<T")), qPrintable(text));

    // the filler wraps inside the item's 50.8 mm (144 pt) over many lines
    const auto boxes = pdf_word_boxes(pdf_text(file, TPdfText::Boxes));
    const double left = (r.Page.LeftMm + 20) / 25.4 * 72;
    double highest = 1e9, lowest = 0;
    for (const QRectF &box : boxes.values(QStringLiteral("mw"))) {
        QVERIFY2(box.left() >= left - 0.5 && box.right() <= left + 144 + 0.5,
                 qPrintable(QStringLiteral("%1..%2").arg(box.left() - left).arg(box.right() - left)));
        highest = std::min(highest, box.top());
        lowest = std::max(lowest, box.bottom());
    }
    // The filler spans more than 30 mm in all, more than 15 mm for each of the two letters.
    QVERIFY2((lowest - highest) / 72 * 25.4 > 2 * 15, qPrintable(QString::number(lowest - highest)));
    // the band grew: the second letter starts below the whole first one
    QList<double> toTops, signedBottoms;
    for (const QRectF &box : boxes.values(QStringLiteral("To")))
        toTops << box.top();
    for (const QRectF &box : boxes.values(QStringLiteral("Signed")))
        signedBottoms << box.bottom();
    std::sort(toTops.begin(), toTops.end());
    std::sort(signedBottoms.begin(), signedBottoms.end());
    QCOMPARE(toTops.size(), 2);
    QCOMPARE(signedBottoms.size(), 2);
    // With tops and bottoms sorted, the second letter's first line must lie below the first
    // letter's last line, so the grown bands do not overlap.
    QVERIFY2(toTops.at(1) > signedBottoms.at(0),
             qPrintable(QStringLiteral("%1 %2").arg(toTops.at(1)).arg(signedBottoms.at(0))));
}

void tst_report_engine::richText_sizesInPointsPrintAtThatSize()
{
    if (!have_pdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TdbOClientDataset ds;
    fill_letter_rows(ds);
    TBandReport r;
    r.DataSet = &ds;
    r.Summary.add(TReportItemKind::RichText, QStringLiteral("sizes"), QRectF(0, 0, 150, 5),
                  QStringLiteral("<p>SMALLWORD</p><p style=\"font-size:24pt\">LARGEWORD</p>"), 8);
    r.Prepare();
    const QString file = m_dir.filePath(QStringLiteral("sizes.pdf"));
    write_report_pdf(r, file, QStringLiteral("sizes"));
    const auto boxes = pdf_word_boxes(pdf_text(file, TPdfText::Boxes));
    QVERIFY(boxes.contains(QStringLiteral("SMALLWORD")) && boxes.contains(QStringLiteral("LARGEWORD")));
    // pdftotext gives a word's box a height in proportion to its font size: 8 pt from the item, 24 pt
    // from the HTML, on a page whose points are the paper's (A4: 595 pt wide)
    const double small = boxes.value(QStringLiteral("SMALLWORD")).height();
    const double large = boxes.value(QStringLiteral("LARGEWORD")).height();
    // The small box must be near 8 pt (between 7.2 and 11.2) and the large one three times it
    // within 0.3, so HTML point sizes are not rescaled by the report's units.
    QVERIFY2(small > 8 * 0.9 && small < 8 * 1.4, qPrintable(QString::number(small)));
    QVERIFY2(std::abs(large / small - 3) < 0.3, qPrintable(QStringLiteral("%1 %2").arg(small).arg(large)));
}

QTEST_MAIN(tst_report_engine)
#include "tst_report_engine.moc"
