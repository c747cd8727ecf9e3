// The word-processor export of report pages, judged by the file a word processor would open: the
// document's content read back from the zip (python3's zipfile) and parsed.

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/message_language.h"
#include "dataaccess/routines/child_process.h"
#include "dataaccess/routines/message_box.h"
#include "framework/report_engine.h"
#include "framework/report_output.h"
#include "support/fake_opener.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// QXmlStreamReader matches elements by namespace URI, not by prefix, so these URIs identify the
// text, style, fo, drawing and xlink parts of the document whatever prefixes it uses.
const QString OFFICE_TEXT = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString OFFICE_STYLE = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString OFFICE_FO = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString OFFICE_DRAW = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
const QString OFFICE_XLINK = QStringLiteral("http://www.w3.org/1999/xlink");

// One member of the zip, as python3's zipfile reads it (empty when it is missing or not a zip).
QByteArray zip_member(const QString &file, const QString &member)
{
    // An inline python3 script opens the zip named by argv[1] and writes the bytes of member
    // argv[2] raw to stdout, so binary members such as pictures come back intact.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile\n"
                            "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
             file, member});
    // A missing member or a file that is not a zip makes python exit with an error, which gives
    // the empty array.
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// A tab stop from a paragraph style: its position in points and its type, such as "left" or
// "right".
struct OdtTab
{
    double pt;
    QString type;
};

// One text:p element, combining what its paragraph style and its first styled span say.
struct OdtParagraph
{
    QString text; // tabs as '\t', line breaks as '\n'
    // True when the paragraph's style has fo:break-before="page", meaning it begins a new page.
    bool newPage = false;
    QList<OdtTab> tabs;
    QString fontSize; // of the first text run, "14pt"
    bool bold = false;
    // The style's fo:text-align value, such as "center".
    QString align;
    QStringList pictures; // the zip members of its pictures
};

// The paragraphs of an OpenDocument text with what their styles say.
QList<OdtParagraph> odt_paragraphs(const QString &file)
{
    // Paragraph and text styles are kept by style name, because each text:p and text:span refers
    // to its style only by name.
    struct ParagraphStyle
    {
        bool newPage = false;
        QList<OdtTab> tabs;
        QString align;
    };
    struct TextStyle
    {
        QString size;
        bool bold = false;
    };
    QHash<QString, ParagraphStyle> paragraphStyles;
    QHash<QString, TextStyle> textStyles;
    QList<OdtParagraph> paragraphs;
    // If content.xml cannot be read, the reader gets no data and the result is an empty list.
    QXmlStreamReader xml(zip_member(file, QStringLiteral("content.xml")));
    // Name of the last style:style element started; the property elements nested inside it are
    // filed under this name.
    QString style;
    bool inParagraph = false;
    bool haveFont = false;
    while (!xml.atEnd()) {
        // Of the other tokens, only the end of a text:p (which closes the paragraph) and the
        // characters inside one matter.
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            if (xml.isEndElement() && xml.namespaceUri() == OFFICE_TEXT && xml.name() == u"p")
                inParagraph = false;
            // Characters inside spans nested in the paragraph also land here, because inParagraph
            // stays set until the paragraph's own end.
            if (inParagraph && xml.isCharacters())
                paragraphs.last().text += xml.text();
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        const auto attr = [&a](const QString &ns, const char *name) {
            return a.value(ns, QLatin1String(name)).toString();
        };
        if (xml.namespaceUri() == OFFICE_STYLE && xml.name() == u"style") {
            style = attr(OFFICE_STYLE, "name");
        } else if (xml.namespaceUri() == OFFICE_STYLE && xml.name() == u"paragraph-properties") {
            paragraphStyles[style].newPage = attr(OFFICE_FO, "break-before") == QLatin1String("page");
            paragraphStyles[style].align = attr(OFFICE_FO, "text-align");
        } else if (xml.namespaceUri() == OFFICE_STYLE && xml.name() == u"tab-stop") {
            QString pos = attr(OFFICE_STYLE, "position");
            // Strips the "pt" unit, so "28.35pt" becomes 28.35.
            pos.chop(2); // "pt"
            paragraphStyles[style].tabs << OdtTab{pos.toDouble(), attr(OFFICE_STYLE, "type")};
        } else if (xml.namespaceUri() == OFFICE_STYLE && xml.name() == u"text-properties") {
            textStyles[style] = TextStyle{attr(OFFICE_FO, "font-size"),
                                          attr(OFFICE_FO, "font-weight") == QLatin1String("bold")};
        } else if (xml.namespaceUri() == OFFICE_TEXT && xml.name() == u"p") {
            // An unknown style name gives a default ParagraphStyle: no page break, no tabs, no
            // alignment.
            const ParagraphStyle ps = paragraphStyles.value(attr(OFFICE_TEXT, "style-name"));
            OdtParagraph p;
            p.newPage = ps.newPage;
            p.tabs = ps.tabs;
            p.align = ps.align;
            paragraphs << p;
            inParagraph = true;
            // Reset for each paragraph, so only the first span with a known text style sets
            // fontSize and bold.
            haveFont = false;
        } else if (inParagraph && xml.namespaceUri() == OFFICE_TEXT && xml.name() == u"span") {
            const QString name = attr(OFFICE_TEXT, "style-name");
            if (!haveFont && textStyles.contains(name)) {
                paragraphs.last().fontSize = textStyles.value(name).size;
                paragraphs.last().bold = textStyles.value(name).bold;
                haveFont = true;
            }
        } else if (inParagraph && xml.namespaceUri() == OFFICE_TEXT && xml.name() == u"tab") {
            paragraphs.last().text += QLatin1Char('\t');
        } else if (inParagraph && xml.namespaceUri() == OFFICE_TEXT && xml.name() == u"line-break") {
            paragraphs.last().text += QLatin1Char('\n');
        } else if (inParagraph && xml.namespaceUri() == OFFICE_TEXT && xml.name() == u"s") {
            // text:s stands for c spaces; a missing c reads as 0, and qMax makes it one space.
            paragraphs.last().text += QString(qMax(1, attr(OFFICE_TEXT, "c").toInt()), QLatin1Char(' '));
        } else if (inParagraph && xml.namespaceUri() == OFFICE_DRAW && xml.name() == u"image") {
            // The xlink:href is the picture's path inside the zip, which zip_member reads later.
            paragraphs.last().pictures << attr(OFFICE_XLINK, "href");
        }
    }
    return paragraphs;
}

QStringList texts_of(const QList<OdtParagraph> &paragraphs)
{
    QStringList texts;
    for (const OdtParagraph &p : paragraphs)
        texts << p.text;
    return texts;
}

// Indexes of the paragraphs that begin a new page; the first page's first paragraph has no break,
// so two pages give a single index.
QList<int> page_starts(const QList<OdtParagraph> &paragraphs)
{
    QList<int> starts;
    for (int i = 0; i < paragraphs.size(); ++i)
        if (paragraphs.at(i).newPage)
            starts << i;
    return starts;
}

double mm_to_pt(double mm)
{
    // 25.4 mm per inch and 72 points per inch: 10 mm gives about 28.35 pt and 130 mm about 368.5
    // pt.
    return mm / 25.4 * 72.0;
}

// Two pages of two item lines each (one receipt per page), a bold title, a numbered footer. The detail's
// quantity is listed before the item although it prints right of it.
void build_receipts(TBandReport &r, TdbOClientDataset &ds)
{
    ds.AddFieldDef(QStringLiteral("VTXNO"), TFieldType::ftString, 15);
    ds.AddFieldDef(QStringLiteral("ITEMNO"), TFieldType::ftString, 15);
    ds.AddFieldDef(QStringLiteral("QTY"), TFieldType::ftFloat);
    ds.CreateDataSet();
    // Two rows share SI0001 and one has SI0002, so grouping on VTXNO with NewPage gives exactly
    // two pages.
    const QList<std::tuple<QString, QString, double>> rows{
        {QStringLiteral("SI0001"), QStringLiteral("螺栓"), 2},
        {QStringLiteral("SI0001"), QStringLiteral("垫片"), 3.5},
        {QStringLiteral("SI0002"), QStringLiteral("螺母"), 10}};
    for (const auto &[vtx, item, qty] : rows) {
        ds.Append();
        ds.FieldByName(QStringLiteral("VTXNO"))->setValue(vtx);
        ds.FieldByName(QStringLiteral("ITEMNO"))->setValue(item);
        ds.FieldByName(QStringLiteral("QTY"))->setValue(qty);
        ds.Post();
    }
    r.DataSet = &ds;
    r.PageHeader.HeightMm = 10;
    TReportItem &title =
        r.PageHeader.add(TReportItemKind::Label, QStringLiteral("title"), QRectF(0, 0, 190, 8),
                         QStringLiteral("进货单"), 14, Qt::AlignCenter);
    title.Bold = true;
    r.PageFooter.HeightMm = 6;
    // The PageSet item prints "Page n of m" in the footer, as the expected texts show.
    r.PageFooter.add(TReportItemKind::PageSet, QString(), QRectF(0, 0, 190, 5), QString(), 8,
                     Qt::AlignCenter);
    TReportGroup g;
    g.FieldName = QStringLiteral("VTXNO");
    g.NewPage = true;
    g.Header.HeightMm = 6;
    g.Header.add(TReportItemKind::Label, QString(), QRectF(0, 0, 20, 5), QStringLiteral("单号:"));
    g.Header.add(TReportItemKind::Field, QString(), QRectF(20, 0, 40, 5), QStringLiteral("VTXNO"));
    r.Groups = {g};
    r.Detail.HeightMm = 5;
    // QTY is added before ITEMNO but placed at 100 mm with a 30 mm width, so its right edge is at
    // 130 mm; "#,##0.00" turns 2 into "2.00" and 3.5 into "3.50".
    r.Detail
        .add(TReportItemKind::Field, QString(), QRectF(100, 0, 30, 5), QStringLiteral("QTY"), 9,
             Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00");
    r.Detail.add(TReportItemKind::Field, QString(), QRectF(10, 0, 40, 5), QStringLiteral("ITEMNO"));
    // Lays out the pages; pageCount and the writers read the prepared result.
    r.Prepare();
}

// The preview window of the receipts report under caption, and its toolbar's actions by their text.
struct ReceiptsPreview
{
    // Builds the report, then the preview window over it, with the given caption.
    explicit ReceiptsPreview(const QString &caption)
    {
        build_receipts(report, rows);
        TReportPreviewOptions options;
        options.Caption = caption;
        window = make_report_preview(report, options);
    }
    // Returns the first QAction child of the window whose text matches, or nullptr when none does.
    QAction *action(const QString &text) const
    {
        for (QAction *a : window->findChildren<QAction *>())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    // rows and report are declared before window, so they are built before it and destroyed after
    // it, and the window never outlives the report it shows.
    TdbOClientDataset rows;
    TBandReport report;
    std::unique_ptr<QDialog> window;
};

} // namespace

class tst_report_output : public QObject
{
    Q_OBJECT
public slots:
    // the preview opens what it exported through the desktop; the test takes that here
    void openedByDesktop(const QUrl &url) { m_opened << url.toLocalFile(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void odt_bandReportPagesInReadingOrder();
    void odt_linesOfAPage_data();
    void odt_linesOfAPage();
    void odt_archivePagesArePictures();
    void odt_unwritableFileRaises();
    void preview_odtButtonWritesTheFile();
    void preview_pdfProposesANameAndTellsWhatBecameOfTheFile_data();
    void preview_pdfProposesANameAndTellsWhatBecameOfTheFile();
    void preview_pdfToldWhenTheDesktopsOpenerAnswers_data();
    void preview_pdfToldWhenTheDesktopsOpenerAnswers();

private:
    // Every file a test writes goes here, and the folder is removed with the test object.
    QTemporaryDir m_dir;
    QStringList m_opened;
    // What the installed opener reports back: true when the desktop opened the file. init resets
    // it to true.
    bool m_desktopOpens = true;
};

void tst_report_output::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/bin/python3")), "python3 reads the document back");
    set_desktop_opener([this](const QUrl &url) {
        openedByDesktop(url);
        return m_desktopOpens;
    });
}

void tst_report_output::cleanupTestCase()
{
    set_desktop_opener({});
}

void tst_report_output::init()
{
    m_opened.clear();
    m_desktopOpens = true;
}

void tst_report_output::cleanup()
{
    // The askers capture a test's locals by reference, so the hook is cleared after each test to
    // stop it being called once those locals are gone.
    set_report_export_file_asker(nullptr);
}

void tst_report_output::odt_bandReportPagesInReadingOrder()
{
    TdbOClientDataset ds;
    TBandReport r;
    build_receipts(r, ds);
    QCOMPARE(r.pageCount(), 2);
    const QString file = m_dir.filePath(QStringLiteral("receipts.odt"));
    write_report_odt(r, file);
    // The mimetype member names an OpenDocument text.
    QCOMPARE(zip_member(file, QStringLiteral("mimetype")),
             QByteArray("application/vnd.oasis.opendocument.text"));

    const QList<OdtParagraph> paragraphs = odt_paragraphs(file);
    // One paragraph per printed line; items on a line are joined by tabs. A row starts with a tab
    // because its first item sits at a 10 mm tab stop, and the quantity follows the item even
    // though it was added first.
    const QStringList expected{QStringLiteral("进货单"), QStringLiteral("单号:\tSI0001"),
                               QStringLiteral("\t螺栓\t2.00"), QStringLiteral("\t垫片\t3.50"),
                               QStringLiteral("Page 1 of 2"),
                               // the second page
                               QStringLiteral("进货单"), QStringLiteral("单号:\tSI0002"),
                               QStringLiteral("\t螺母\t10.00"), QStringLiteral("Page 2 of 2")};
    QCOMPARE(texts_of(paragraphs), expected);
    // Only paragraph 5, the second page's title, starts a new page.
    QCOMPARE(page_starts(paragraphs), QList<int>{5});

    // the title in its size and weight, centred; the rows in the body's size
    QCOMPARE(paragraphs.at(0).fontSize, QStringLiteral("14pt"));
    QVERIFY(paragraphs.at(0).bold);
    QCOMPARE(paragraphs.at(0).align, QStringLiteral("center"));
    QCOMPARE(paragraphs.at(2).fontSize, QStringLiteral("9pt"));
    QVERIFY(!paragraphs.at(2).bold);

    // a row's items stand where they print: the item at its left edge, the quantity against its right edge
    const QList<OdtTab> tabs = paragraphs.at(2).tabs;
    QCOMPARE(tabs.size(), 2);
    QCOMPARE(tabs.at(0).type, QStringLiteral("left"));
    QVERIFY2(qAbs(tabs.at(0).pt - mm_to_pt(10)) < 0.5, qPrintable(QString::number(tabs.at(0).pt)));
    QCOMPARE(tabs.at(1).type, QStringLiteral("right"));
    QVERIFY2(qAbs(tabs.at(1).pt - mm_to_pt(130)) < 0.5, qPrintable(QString::number(tabs.at(1).pt)));
}

// How the items of one band become lines: a box and a text per item, in the band's order.
void tst_report_output::odt_linesOfAPage_data()
{
    // Each row lists the items' boxes in mm, their texts in the same order, and the paragraphs
    // expected in the written document.
    QTest::addColumn<QList<QRectF>>("boxes");
    // "memo:" + column prints the row's memo; "rich:" + HTML a rich text merged with the row
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("paragraphs");

    // Items on one line are ordered by their left edge, whatever order they were added in.
    QTest::newRow("side by side, listed right to left")
        << QList<QRectF>{{120, 0, 30, 5}, {60, 0, 30, 5}, {0, 0, 30, 5}} << QStringList{"丙", "乙", "甲"}
        << QStringList{"甲\t乙\t丙"};
    // Tops 0.8 mm apart still count as one line.
    QTest::newRow("tops a little apart are one line")
        << QList<QRectF>{{0, 0.8, 30, 5}, {60, 0, 30, 5}} << QStringList{"甲", "乙"} << QStringList{"甲\t乙"};
    // Lines are ordered by their top.
    QTest::newRow("stacked, listed bottom first")
        << QList<QRectF>{{0, 12, 60, 5}, {0, 0, 60, 5}, {0, 6, 60, 5}} << QStringList{"三", "一", "二"}
        << QStringList{"一", "二", "三"};
    // The label at 150 mm beside a 40 mm tall memo does not join the memo's first line; it follows
    // the memo's paragraphs as a line of its own.
    QTest::newRow("a label beside the top of a tall memo is a line of its own")
        << QList<QRectF>{{0, 0, 120, 40}, {150, 2, 40, 5}} << QStringList{"memo:BODY", "附件"}
        << QStringList{"第一段", "第二段", "附件"};
    // The memo prints BODY, whose "\n" splits it into two paragraphs.
    QTest::newRow("a memo's lines are paragraphs")
        << QList<QRectF>{{0, 0, 190, 5}, {0, 8, 190, 5}} << QStringList{"敬启者:", "memo:BODY"}
        << QStringList{"敬启者:", "第一段", "第二段"};
    // With MailMerge, the escaped <BODY> becomes the row's value; its two lines split into
    // paragraphs, and " 完" stays joined to the second one.
    QTest::newRow("rich text keeps its paragraphs, merged with the row")
        << QList<QRectF>{{0, 0, 190, 5}, {0, 8, 190, 5}}
        << QStringList{"敬启者:", "rich:<p><b>特别委任书</b></p><p>&lt;BODY&gt; 完</p>"}
        << QStringList{"敬启者:", "特别委任书", "第一段", "第二段 完"};
    // An empty label produces no paragraph and no tab.
    QTest::newRow("an empty text is left out")
        << QList<QRectF>{{0, 0, 30, 5}, {60, 0, 30, 5}} << QStringList{"", "乙"} << QStringList{"乙"};
}

void tst_report_output::odt_linesOfAPage()
{
    QFETCH(QList<QRectF>, boxes);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, paragraphs);
    TdbOClientDataset ds;
    // A single row whose BODY holds two lines separated by '\n'.
    ds.AddFieldDef(QStringLiteral("BODY"), TFieldType::ftString, 200);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("BODY"))->setValue(QStringLiteral("第一段\n第二段"));
    ds.Post();
    TBandReport r;
    r.DataSet = &ds;
    r.Detail.HeightMm = 20;
    for (int i = 0; i < boxes.size(); ++i) {
        // mid(5) drops the five-character "memo:" or "rich:" prefix.
        if (texts.at(i).startsWith(QLatin1String("memo:"))) {
            r.Detail.add(TReportItemKind::Memo, QString(), boxes.at(i), texts.at(i).mid(5));
        } else if (texts.at(i).startsWith(QLatin1String("rich:"))) {
            r.Detail.add(TReportItemKind::RichText, QString(), boxes.at(i), texts.at(i).mid(5)).MailMerge =
                true;
        } else
            r.Detail.add(TReportItemKind::Label, QString(), boxes.at(i), texts.at(i));
    }
    r.Prepare();
    // One row fits on one page.
    QCOMPARE(r.pageCount(), 1);
    const QString file = m_dir.filePath(QStringLiteral("lines.odt"));
    write_report_odt(r, file);
    QCOMPARE(texts_of(odt_paragraphs(file)), paragraphs);
}

void tst_report_output::odt_archivePagesArePictures()
{
    TdbOClientDataset ds;
    TBandReport r;
    build_receipts(r, ds);
    const QString archiveFile = m_dir.filePath(QStringLiteral("receipts.raf"));
    TReportArchiveHeader header;
    header.ReportID = QStringLiteral("RECEIPTS");
    header.PaperMm = r.pageSizeMm();
    // Writes the receipts as an archive, then reopens it, so the ODT is made from the archive and
    // not from the band report.
    write_report_archive(r, archiveFile, header);
    std::unique_ptr<TReportArchive> archive = TReportArchive::open(archiveFile);
    QCOMPARE(archive->pageCount(), 2);

    const QString file = m_dir.filePath(QStringLiteral("archive.odt"));
    // An archive's pages become pictures: one paragraph per page, each holding one image.
    write_report_odt(*archive, file);
    const QList<OdtParagraph> paragraphs = odt_paragraphs(file);
    QCOMPARE(paragraphs.size(), 2);
    // The second page's paragraph starts a new page.
    QCOMPARE(page_starts(paragraphs), QList<int>{1});
    for (int page = 0; page < 2; ++page) {
        QCOMPARE(paragraphs.at(page).pictures.size(), 1);
        QImage picture;
        QVERIFY(picture.loadFromData(zip_member(file, paragraphs.at(page).pictures.first())));
        // the picture is the page as the archive paints it
        const QImage painted = render_report_page(*archive, page, 150);
        QCOMPARE(picture.size(), painted.size());
        QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), painted);
    }
    // The two pages' pictures differ, so the document does not show the same page twice.
    QVERIFY(zip_member(file, paragraphs.at(0).pictures.first())
            != zip_member(file, paragraphs.at(1).pictures.first()));
}

void tst_report_output::odt_unwritableFileRaises()
{
    TdbOClientDataset ds;
    TBandReport r;
    build_receipts(r, ds);
    // The parent folder does not exist, so writing must raise AppError and leave no file behind.
    const QString file = m_dir.filePath(QStringLiteral("no such folder/receipts.odt"));
    QVERIFY_THROWS_EXCEPTION(AppError, write_report_odt(r, file));
    QVERIFY(!QFileInfo::exists(file));
}

void tst_report_output::preview_odtButtonWritesTheFile()
{
    ReceiptsPreview preview(QStringLiteral("receipts"));
    QAction *odt = preview.action(QStringLiteral("ODT"));
    QVERIFY(odt);

    // cancelled: nothing written, nothing opened
    QStringList asked;
    // An asker that returns an empty name acts as a cancel; the filter it was offered is recorded
    // for the check below.
    set_report_export_file_asker([&](const QString &, const QString &filter) {
        asked << filter;
        return QString();
    });
    odt->trigger();
    QCOMPARE(asked, QStringList{QStringLiteral("ODT 文档 (*.odt)")});
    QVERIFY(m_opened.isEmpty());

    // a name without the suffix gets it; the document is opened in the word processor
    const QString base = m_dir.filePath(QStringLiteral("letter"));
    // The name comes back without ".odt"; the export appends it, and the file with the suffix is
    // the one opened.
    set_report_export_file_asker([&](const QString &, const QString &) { return base; });
    odt->trigger();
    const QString file = base + QStringLiteral(".odt");
    QCOMPARE(m_opened, QStringList{file});
    const QStringList texts = texts_of(odt_paragraphs(file));
    // Joining with '|' shows every paragraph when the count check fails.
    QVERIFY2(texts.size() > 5, qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(texts.first(), QStringLiteral("进货单"));
    QCOMPARE(texts.last(), QStringLiteral("Page 2 of 2"));
}

void tst_report_output::preview_pdfProposesANameAndTellsWhatBecameOfTheFile_data()
{
    QTest::addColumn<QString>("answer"); // the name the clerk gives the dialog; empty: cancelled
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<bool>("inUse"); // the file is open in another program
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("box"); // the kind of box shown, -1 for none
    QTest::newRow("opened by the desktop") << "receipts" << true << false << true << -1;
    QTest::newRow("no program opens it: the clerk is told where it is")
        << "receipts" << false << false << true << int(mkInformation);
    // The name is given with ".pdf" this time; a file already holding "old", with a
    // ".~lock.<name>#" file beside it, must be left as it was, with an error box shown.
    QTest::newRow("held open by another program: refused, the file left as it was")
        << "receipts.pdf" << true << true << false << int(mkError);
    QTest::newRow("cancelled") << "" << true << false << false << -1;
}

void tst_report_output::preview_pdfProposesANameAndTellsWhatBecameOfTheFile()
{
    QFETCH(QString, answer);
    QFETCH(bool, desktopOpens);
    QFETCH(bool, inUse);
    QFETCH(bool, written);
    QFETCH(int, box);
    // Records the message boxes shown during the test instead of letting them wait for a click.
    MessageBoxAnswerer boxes;
    m_desktopOpens = desktopOpens;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("receipts.pdf"));
    // The lock file stays empty; only its presence next to the PDF marks the file as in use.
    if (inUse) {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QFile lock(dir.filePath(QStringLiteral(".~lock.receipts.pdf#")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
    }

    ReceiptsPreview preview(QStringLiteral("采购进货报表"));
    QAction *pdf = preview.action(QStringLiteral("PDF"));
    QVERIFY(pdf);
    QString proposed, filter;
    set_report_export_file_asker([&](const QString &offered, const QString &asked) {
        proposed = offered;
        filter = asked;
        return answer.isEmpty() ? QString() : dir.filePath(answer);
    });
    // Same format as the 12 digits in the proposed name, so plain string comparison of these
    // fixed-width digits orders the times.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));
    pdf->trigger();
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));

    // the report's name, the time to the second and a capital letter, in a folder of the clerk's; the
    // dialog's filter in the session's language
    QCOMPARE(message_language_code(), QStringLiteral("C"));
    QCOMPARE(filter, QStringLiteral("PDF 文件 (*.pdf)"));
    QVERIFY2(QFileInfo(proposed).isAbsolute(), qPrintable(proposed));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^采购进货报表(\\d{12})[A-Z]\\.pdf$"))
                                          .match(QFileInfo(proposed).fileName());
    QVERIFY2(m.hasMatch(), qPrintable(proposed));
    QVERIFY2(before <= m.captured(1) && m.captured(1) <= after, qPrintable(proposed));

    QFile out(file);
    // A file that cannot be opened reads as empty, which fails the "%PDF" check exactly when a
    // file was expected.
    const QByteArray content = out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    QCOMPARE(content.startsWith("%PDF"), written);
    if (inUse)
        QCOMPARE(content, QByteArray("old"));
    // The desktop is asked to open the file only when the export wrote it.
    QCOMPARE(m_opened, written ? QStringList{file} : QStringList());
    QCOMPARE(boxes.shown().size(), box < 0 ? 0 : 1);
    if (box >= 0) {
        QCOMPARE(int(boxes.shown().first().kind), box);
        // The box names the file in native separators.
        QVERIFY2(boxes.last_text().contains(QDir::toNativeSeparators(file)), qPrintable(boxes.last_text()));
    }
    if (inUse)
        QVERIFY2(boxes.last_text().contains(QStringLiteral("正在使用中")), qPrintable(boxes.last_text()));
}

void tst_report_output::preview_pdfToldWhenTheDesktopsOpenerAnswers_data()
{
    // The desktop's opener, found in the PATH as the real one is. It notes that it runs (%1), then ends
    // with its status once the file %2 appears, as a desktop's opener ends after trying its ways or a plain
    // X session's after the reader closed the file.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("box"); // the kind of box shown once it ended, -1 for none
    // Status 3 makes the preview tell the clerk that no program opens the file; status 0 produces
    // no box.
    QTest::newRow("no program opens it, said after a while") << 3 << int(mkInformation);
    QTest::newRow("runs the program for the file until the reader closes it") << 0 << -1;
}

void tst_report_output::preview_pdfToldWhenTheDesktopsOpenerAnswers()
{
    QFETCH(int, status);
    QFETCH(int, box);
    QTemporaryDir marks;
    QVERIFY(marks.isValid());
    const QString running = marks.filePath(QStringLiteral("running"));
    const QString ends = marks.filePath(QStringLiteral("ends"));
    FakeDesktopOpener opener(FakeDesktopOpener::waitingUntil(running, ends, status));
    QVERIFY(opener.ok());
    // Clearing the hook makes the preview start the opener found in the PATH; the scope guard puts
    // the test's hook back however the test ends, including when a check returns early.
    set_desktop_opener({});
    const auto restore = qScopeGuard([&] {
        set_desktop_opener([this](const QUrl &url) {
            openedByDesktop(url);
            return m_desktopOpens;
        });
    });
    MessageBoxAnswerer boxes;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("stock.pdf"));
    ReceiptsPreview preview(QStringLiteral("库存查询"));
    set_report_export_file_asker([&](const QString &, const QString &) { return file; });
    preview.action(QStringLiteral("PDF"))->trigger();

    // The preview is the clerk's again while the opener runs, and nothing is said yet.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(running), 30000);
    QVERIFY(QFile(file).size() > 0);
    QCoreApplication::processEvents();
    QCOMPARE(boxes.shown().size(), 0);

    // Creating the "ends" file lets the opener finish with its status.
    QFile end(ends);
    QVERIFY(end.open(QIODevice::WriteOnly));
    end.close();
    if (box < 0) {
        // Ended well: the opener goes (reaped), and still nothing is said.
        QFile noted(running);
        QVERIFY(noted.open(QIODevice::ReadOnly));
        // The "running" file holds the opener's process id; its /proc entry goes away only after
        // the process has been reaped, so this checks the preview collects the finished opener.
        const QString proc = QStringLiteral("/proc/") + QString::fromLatin1(noted.readAll().trimmed());
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(proc), 30000);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.shown().size(), 0);
        return;
    }
    // The box comes only after the opener ends, so the test waits up to 30 s for it.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 30000);
    QCOMPARE(int(boxes.shown().first().kind), box);
    // The text opens with the fixed message and ends with the file's path in native separators.
    QVERIFY2(boxes.last_text().startsWith(QStringLiteral("文件已经写好,但本机没有能打开它的程序")),
             qPrintable(boxes.last_text()));
    QVERIFY2(boxes.last_text().endsWith(QDir::toNativeSeparators(file)), qPrintable(boxes.last_text()));
}

QTEST_MAIN(tst_report_output)
#include "tst_report_output.moc"
