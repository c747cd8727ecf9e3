// Report templates: a report written as a template and read back is the same report; what the engine
// refuses (wrong password, unknown bands or items, bad numbers, a missing file) is refused with a
// message; report variables are filled; the shipped monthly template runs on sample rows.

#include "framework/report_template.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "framework/fastrptdgn.h"
#include "support/raised_message.h"

#include <QTemporaryDir>
#include <QFile>
#include <QtTest>

namespace {

// Builds a report that touches each part of the layout a template carries: custom paper with
// uneven margins, a header label with markup characters and a variable, one group with header,
// summing footer and count, a detail band with a memo and a hidden field, a hidden summary, and a
// page footer with page numbers, print time and a line.
TBandReport sample_report()
{
    TBandReport r;
    // A paper size that is not a standard one, plus the fractional bottom margin 6.5, makes the
    // round trip keep odd sizes and non-whole numbers.
    r.Page.PaperName = QStringLiteral("CUSTOM");
    r.Page.PaperMm = QSizeF(241, 140);
    r.Page.TopMm = 5;
    r.Page.BottomMm = 6.5;
    r.Page.LeftMm = 7;
    r.Page.RightMm = 8;
    r.PageHeader.HeightMm = 20;
    // The label text holds '<' and '&', which the XML text has to escape and the parser has to
    // restore. It also holds a bracketed variable that must survive as written.
    r.PageHeader
        .add(TReportItemKind::Label, QStringLiteral("title"), QRectF(0, 0, 200, 9),
             QStringLiteral("标题 <&> [VUSERNAME]"), 16, Qt::AlignCenter)
        .Bold = true;
    TReportGroup g;
    g.FieldName = QStringLiteral("odates");
    g.NewPage = true;
    g.Header.HeightMm = 6;
    g.Header.add(TReportItemKind::Field, QString(), QRectF(0, 0, 30, 5), QStringLiteral("odates"));
    g.Footer.HeightMm = 7;
    g.Footer
        .add(TReportItemKind::Sum, QStringLiteral("s"), QRectF(100, 1, 30, 5), QStringLiteral("oin_amt"), 9,
             Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00");
    g.Footer.add(TReportItemKind::Count, QString(), QRectF(0, 1, 20, 5), QString());
    r.Groups = {g};
    r.Detail.HeightMm = 5.5;
    r.Detail.add(TReportItemKind::Memo, QStringLiteral("m"), QRectF(0, 0, 80, 5),
                 QStringLiteral("ovendorcname"));
    // add returns the item it appended, so a reference is kept in order to hide it and set its
    // font afterwards.
    TReportItem &hidden =
        r.Detail.add(TReportItemKind::Field, QString(), QRectF(90, 0, 20, 5), QStringLiteral("oin_amt"));
    hidden.Visible = false;
    hidden.FontName = QStringLiteral("DejaVu Sans");
    r.Summary.Visible = false;
    r.PageFooter.HeightMm = 7;
    r.PageFooter.add(TReportItemKind::PageSet, QString(), QRectF(100, 1, 60, 5),
                     QStringLiteral("第%1页共 %2页"));
    r.PageFooter.add(TReportItemKind::PrintTime, QString(), QRectF(0, 1, 60, 5), QString());
    r.PageFooter.add(TReportItemKind::Line, QString(), QRectF(0, 0.5, 200, 0), QString());
    return r;
}

} // namespace

class tst_report_template : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_keepsTheWholeLayout();
    void refusals_data();
    void refusals();
    void fileRoundTripAndMissingFile();
    void variables_filledWhereKnown();
    void shippedMonthlyTemplate_runsOnSampleRows();
};

void tst_report_template::roundTrip_keepsTheWholeLayout()
{
    // The round trip is checked in two ways: the text written again must equal the first text
    // exactly, and chosen fields are compared directly. The direct checks catch a value that the
    // writer and the reader both drop.
    const TBandReport original = sample_report();
    const QString text = report_template_text(original, report_template_password());
    TBandReport back;
    // A value set before parsing that is still there afterwards shows that parse_report_template
    // leaves alone the fields a template does not carry.
    back.DateFormat = QStringLiteral("dd.mm.yyyy"); // the run's own settings stay
    parse_report_template(text, report_template_password(), back);
    QCOMPARE(back.DateFormat, QStringLiteral("dd.mm.yyyy"));
    // written again, the same text: nothing was lost or changed on the way
    QCOMPARE(report_template_text(back, report_template_password()), text);
    QCOMPARE(back.Page.PaperMm, QSizeF(241, 140));
    QCOMPARE(back.Page.BottomMm, 6.5);
    QCOMPARE(back.Groups.size(), 1);
    QVERIFY(back.Groups[0].NewPage);
    QCOMPARE(back.Groups[0].Footer.Items[0].Kind, TReportItemKind::Sum);
    QCOMPARE(back.Groups[0].Footer.Items[0].Text, QStringLiteral("oin_amt"));
    QCOMPARE(back.Groups[0].Footer.Items[0].Align & Qt::AlignRight, Qt::AlignRight);
    QCOMPARE(back.PageHeader.Items[0].Text, QStringLiteral("标题 <&> [VUSERNAME]"));
    QVERIFY(back.PageHeader.Items[0].Bold);
    QCOMPARE(back.PageHeader.Items[0].FontSize, 16.0);
    QCOMPARE(back.Detail.Items[0].Kind, TReportItemKind::Memo);
    QVERIFY(!back.Detail.Items[1].Visible);
    QCOMPARE(back.Detail.Items[1].FontName, QStringLiteral("DejaVu Sans"));
    QVERIFY(!back.Summary.Visible);
    QCOMPARE(back.PageFooter.Items[2].Kind, TReportItemKind::Line);
    // This element form and kind attribute are exactly what the refusal rows rewrite to make an
    // unknown band.
    QVERIFY(text.contains(QStringLiteral("<band kind=\"Detail\"")));
}

void tst_report_template::refusals_data()
{
    // Each bad row is the valid text edited in one place, so only that edit can cause the refusal.
    const QString ok = report_template_text(sample_report(), report_template_password());
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password") << ok << "OTHER"
                                    << "模板密码不对";
    QTest::newRow("not a template") << "<html/>" << report_template_password() << "不是报表模板文件";
    // Renaming the Detail kind gives an unknown band. Renaming both tags of the memo gives an
    // unknown item.
    QTest::newRow("unknown band") << QString(ok).replace("kind=\"Detail\"", "kind=\"Body\"")
                                  << report_template_password() << "不认识的区 \"Body\"";
    QTest::newRow("unknown item")
        << QString(ok).replace("<memo ", "<picture ").replace("</memo>", "</picture>")
        << report_template_password() << "不认识的项目 <picture>";
    // Among the sample's heights only the detail band's is 5.5, so exactly one number becomes
    // non-numeric.
    QTest::newRow("bad number") << QString(ok).replace("height=\"5.5\"", "height=\"five\"")
                                << report_template_password() << "不是数字";
    // The memo is the only item bound to ovendorcname, so this empties one item's column.
    QTest::newRow("field without column") << QString(ok).replace("column=\"ovendorcname\"", "column=\"\"")
                                          << report_template_password() << "没有 column";
    // Keeping the first half of the text cuts the XML off partway, leaving a document that cannot
    // be parsed.
    QTest::newRow("broken xml") << ok.left(ok.size() / 2) << report_template_password() << "报表模板错误";
}

void tst_report_template::refusals()
{
    QFETCH(QString, text);
    QFETCH(QString, password);
    QFETCH(QString, message);
    TBandReport report;
    // The height 99 acts as a marker: any change made before the refusal would show in it
    // afterwards.
    report.Detail.HeightMm = 99;
    const QString raised = raised_message([&] { parse_report_template(text, password, report); });
    // The check uses contains, not equality, so the raised message may carry more than the
    // expected part.
    QVERIFY2(raised.contains(message), qPrintable(raised));
    QCOMPARE(report.Detail.HeightMm, 99.0); // a refused template leaves the report as it was
}

void tst_report_template::fileRoundTripAndMissingFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("T1.fr3"));
    // The file goes into a temporary directory, which is removed when dir goes out of scope at the
    // end of the test.
    write_report_template(file, sample_report(), report_template_password());
    TBandReport back;
    read_report_template(file, report_template_password(), back);
    QCOMPARE(back.Page.PaperMm, QSizeF(241, 140));
    // the file says what it is written in, and it is that: the Chinese title comes back from its bytes
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The declaration must be the very first bytes, and the title must appear as UTF-8 bytes, so
    // the encoding the file declares is the one actually used.
    QVERIFY2(bytes.startsWith(R"(<?xml version="1.0" encoding="UTF-8"?>)"), bytes.left(60).constData());
    QVERIFY(bytes.contains(QStringLiteral("标题").toUtf8()));
    const QString missing = dir.filePath(QStringLiteral("NONE.fr3"));
    // The missing-file message is compared whole: the full path inside parentheses, then the
    // exclamation mark and a trailing space.
    QCOMPARE(raised_message([&] { read_report_template(missing, report_template_password(), back); }),
             QStringLiteral("错误:找不到报表文件 (") + missing + QStringLiteral(")! "));
    // The name given in lower case comes back upper-cased, with .fr3 appended, under rptfiles.
    // Only the end of the path is checked, since the part before it depends on where the program
    // runs.
    QVERIFY(report_template_path(QStringLiteral("inwhmonth"))
                .endsWith(QStringLiteral("/rptfiles/INWHMONTH.fr3")));
}

void tst_report_template::variables_filledWhereKnown()
{
    TBandReport r;
    r.PageHeader.add(TReportItemKind::Label, QString(), QRectF(),
                     QStringLiteral("[VBEDATE] / [vusername] / [OTHER] / [x"));
    r.Detail.add(TReportItemKind::Field, QString(), QRectF(), QStringLiteral("[VBEDATE]"));
    // The lookup answers only two names and returns an empty string for any other; an empty answer
    // leaves that bracketed text as it was.
    fill_report_variables(r, [](const QString &name) {
        return name == QLatin1String("VBEDATE")     ? QStringLiteral("一月")
               : name == QLatin1String("VUSERNAME") ? QStringLiteral("王")
                                                    : QString();
    });
    // The lower-case [vusername] receives the value the lookup gives for VUSERNAME, so names reach
    // the lookup upper-cased. [OTHER] stays because its answer is empty, and the unclosed "[x"
    // stays untouched.
    QCOMPARE(r.PageHeader.Items[0].Text, QStringLiteral("一月 / 王 / [OTHER] / [x"));
    QCOMPARE(r.Detail.Items[0].Text, QStringLiteral("[VBEDATE]")); // a field names a column, never a variable
}

void tst_report_template::shippedMonthlyTemplate_runsOnSampleRows()
{
    // The template is read from the source tree, whose root comes from an environment variable; if
    // that is not set, the read raises the missing-file error.
    const QString file =
        qEnvironmentVariable("WOLAN_SOURCE_DIR") + QStringLiteral("/modules/stock/rptfiles/INWHMONTH.fr3");
    TBandReport r;
    read_report_template(file, report_template_password(), r);
    TdbOClientDataset rows;
    // fill_sample_rows builds columns and rows for the template into the dataset. Five rows
    // result, and the amount column is a float, so the footer can sum it.
    fill_sample_rows(r, &rows);
    for (const char *column : {"ODATES", "OVENDORID", "OVENDORCNAME", "OIN_AMT", "OOUT_AMT"})
        QVERIFY2(rows.FindField(QLatin1String(column)), column);
    QCOMPARE(rows.RecordCount(), 5);
    QCOMPARE(rows.FieldByName(QStringLiteral("OIN_AMT"))->DataType(), TFieldType::ftFloat);
    r.DataSet = &rows;
    // Prepare lays out the pages; all five sample rows fit on a single page.
    r.Prepare();
    QCOMPARE(r.pageCount(), 1);
    // two groups of the sample (A and B): their footers sum their own rows
    QCOMPARE(r.itemText(r.Groups[0].Footer.Items[3], 2, 0, 0), QStringLiteral("601.50"));
}

// QTEST_MAIN rather than the GUI-less form, as the report test builds a full application.
QTEST_MAIN(tst_report_template)
#include "tst_report_template.moc"
