// The user list from sp_zusrmas1 through the report engine, read back from its PDF: the group per user,
// "*" for an inactive user, the status choice, the rights inherited from an equivalent user, the bold
// captions of granted functions and the page per user.

#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "dataaccess/routines/sql_builders.h"

#include "framework/report_output.h"
#include "shell/zusrdtl.h"
#include "shell/zusrmas1.h"
#include "support/pdf_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {} // namespace

// Holds the shared session, the temporary folder for the PDF, the report form (rebuilt by each
// run) and what the preview handler recorded: the PDF's path and the page count.
class tst_zusrmas1 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void inactiveUsers_listedAloneWithTheirMark();
    void rows_carryRightsCaptionsAndTheEquivalentUser_inBoldWhereGranted();
    void pageBreakByUser_andProgramLinesFollowTheTicks();
    void aReversedRange_isRefused();

private:
    // Runs the report with status choice, range and ticks; the PDF's text (empty without pdftotext).
    QString run(int status, const QString &from, const QString &to, bool security = true,
                bool pageBreak = true);
    ScreenSession m_session;
    QTemporaryDir m_dir;
    // Kept after each run so that a test can still read the form's MemTable and its detail band
    // once RunReport has returned.
    std::unique_ptr<Tfrm_zusrmas1> m_report;
    // Set only by the preview handler. Because run clears it first, an empty path after RunReport
    // means no preview took place.
    QString m_pdf;
    // Nothing resets this between runs, so it always holds the page count of the most recent
    // preview.
    int m_pages = 0;
};

void tst_zusrmas1::initTestCase()
{
    QVERIFY(m_session.start());
    register_admin_forms();
    // Each preview is written to the same users.pdf and is not shown, so every run overwrites the
    // PDF of the run before it.
    set_report_preview_handler([this](TReportPages &pages, const TReportPreviewOptions &) {
        m_pages = pages.pageCount();
        m_pdf = m_dir.filePath(QStringLiteral("users.pdf"));
        write_report_pdf(pages, m_pdf, QStringLiteral("users"));
    });
    // Three users cover every case. QA1 (Anna) is active with rights on ZPGMPARM, position 1 and
    // position 6 granted. QA2 (Bert) is inactive ('X') with position 1 granted on ZCOMPMAS. QA3
    // (Cora) is active, has no rights of her own and is equal to QA1.
    const char *users[] = {
        "insert into RV_USR (USERID, NAME, SECTION, LEVELNO, USERTYPENO, STATUS) values ('QA1', 'Anna', "
        "'Sales', 3, "
        "'2', 'O')",
        "insert into RV_USR (USERID, NAME, SECTION, LEVELNO, USERTYPENO, STATUS) values ('QA2', 'Bert', "
        "'Store', 3, "
        "'1', 'X')",
        "insert into RV_USR (USERID, NAME, LEVELNO, EQUALUSERID, STATUS) values ('QA3', 'Cora', 2, 'QA1', "
        "'O')",
        "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION6) values ('QA1', "
        "'ZPGMPARM', 'Y', 'N', 'N', 'Y')",
        "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('QA2', 'ZCOMPMAS', 'Y')",
    };
    for (const char *sql : users)
        m_session.exec(QString::fromUtf8(sql));
}

void tst_zusrmas1::cleanupTestCase()
{
    // The handler is removed before the form and the session go, so a later preview cannot write
    // into this finished object.
    set_report_preview_handler(nullptr);
    m_report.reset();
    m_session.stop<Tfrm_zusrmas1>();
}

QString tst_zusrmas1::run(int status, const QString &from, const QString &to, bool security, bool pageBreak)
{
    // A fresh form is made with its default parameters, so the choices of one run never carry over
    // into the next.
    m_report.reset(make_form<Tfrm_zusrmas1>());
    m_report->LoadDefaultParams();
    m_report->EditFromUser->setText(from);
    m_report->EditToUser->setText(to);
    // The status is a button id in the group. The tests use 0 for active users (Anna and Cora), 1
    // for inactive users (Bert only) and 2 for all three.
    m_report->RadioStatusButtons->button(status)->setChecked(true);
    m_report->CheckIncludeSecurity->setChecked(security);
    m_report->CheckPageBreak->setChecked(pageBreak);
    m_pdf.clear();
    m_report->RunReport();
    // The text is also empty when pdftotext is missing, and the tests then skip their PDF checks.
    if (m_pdf.isEmpty() || !pdftotext_installed())
        return QString();
    return pdf_text(m_pdf);
}

void tst_zusrmas1::inactiveUsers_listedAloneWithTheirMark()
{
    const QString text = run(1, QStringLiteral("QA1"), QStringLiteral("QA9"));
    TdbOClientDataset *rows = m_report->MemTable();
    // In the range QA1..QA9 only QA2 is inactive, and he has one program, so the table holds
    // exactly one row.
    QCOMPARE(rows->RecordCount(), 1);
    QCOMPARE(rows->FieldByName(QStringLiteral("TUSERID"))->asString(), QStringLiteral("QA2"));
    QCOMPARE(rows->FieldByName(QStringLiteral("TSTATUS"))->asString(), QStringLiteral("X"));
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY2(text.contains(QStringLiteral("USER LIST")), qPrintable(text.left(400)));
    QVERIFY(text.contains(QStringLiteral("Bert")));
    QVERIFY(!text.contains(QStringLiteral("Anna")));
    // On the PDF line that holds QA2, Bert's name must be followed somewhere by the "*" that marks
    // an inactive user.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("QA2 .*Bert.*\\*"))));

    // the active ones carry no mark
    const QString active = run(0, QStringLiteral("QA1"), QStringLiteral("QA9"));
    QVERIFY(active.contains(QStringLiteral("Anna")) && active.contains(QStringLiteral("Cora")));
    QVERIFY(!active.contains(QStringLiteral("Bert")));
    // The check runs line by line because a "*" may appear elsewhere on the page.
    for (const QString &line : active.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("Anna")) || line.contains(QStringLiteral("Cora")))
            QVERIFY2(!line.contains(QLatin1Char('*')), qPrintable(line));
}

void tst_zusrmas1::rows_carryRightsCaptionsAndTheEquivalentUser_inBoldWhereGranted()
{
    run(2, QStringLiteral("QA1"), QStringLiteral("QA3"));
    TdbOClientDataset *rows = m_report->MemTable();
    QStringList seen;
    int annaRow = -1;
    for (int row = 0; row < rows->RecordCount(); ++row) {
        // setRecNo is one-based, so table row 0 is record 1.
        rows->setRecNo(row + 1);
        const QString user = rows->FieldByName(QStringLiteral("TUSERID"))->asString();
        const QString pgm = rows->FieldByName(QStringLiteral("TPROGRAMID"))->asString();
        seen << user + QLatin1Char('/') + pgm + QLatin1Char('/')
                    + rows->FieldByName(QStringLiteral("TSECUREBYUSERID"))->asString();
        if (user == QLatin1String("QA1"))
            annaRow = row;
    }
    // QA3 has no rights of her own, so she is given QA1's ZPGMPARM line, with QA1 named as the
    // user who secured it. The rows are in user order.
    QCOMPARE(seen, (QStringList{QStringLiteral("QA1/ZPGMPARM/"), QStringLiteral("QA2/ZCOMPMAS/"),
                                QStringLiteral("QA3/ZPGMPARM/QA1")}));
    // Record 3 is QA3's inherited line, and its description has "(Secured by: QA1)" appended.
    rows->setRecNo(3);
    QCOMPARE(rows->FieldByName(QStringLiteral("TDESCRIPTION"))->asString(),
             QStringLiteral("Program Parameter Setup(Secured by: QA1)"));

    rows->setRecNo(annaRow + 1);
    QCOMPARE(rows->FieldByName(QStringLiteral("TFUNCTIONAUTH1"))->asString(), QStringLiteral("Y"));
    QCOMPARE(rows->FieldByName(QStringLiteral("TFUNCTIONLIST3"))->asString(), QStringLiteral("Edit"));
    TReportBand &detail = m_report->pplist.Detail;
    // Calling BeforePrint directly with Anna's row fills the band's labels just as printing would.
    detail.BeforePrint(detail, annaRow);
    const struct
    {
        int position;
        const char *text;
        bool bold;
    } cases[] = {{1, "1.Help", true}, {3, "3.Edit", false}, {6, "6.View", true}, {12, "12.", false}};
    for (const auto &c : cases) {
        const TReportItem *item = detail.item(QStringLiteral("lbl_function%1").arg(c.position));
        QVERIFY(item);
        QCOMPARE(item->Text, QLatin1String(c.text));
        QCOMPARE(item->Bold, c.bold);
    }
}

void tst_zusrmas1::pageBreakByUser_andProgramLinesFollowTheTicks()
{
    const QString paged = run(2, QStringLiteral("QA1"), QStringLiteral("QA3"));
    // With a page break per user, the three users give three pages. Without it, all three fit on
    // one page.
    QCOMPARE(m_pages, 3);
    const QString together = run(2, QStringLiteral("QA1"), QStringLiteral("QA3"), true, false);
    QCOMPARE(m_pages, 1);
    if (paged.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // pdftotext separates pages with form feeds, so the pages split in user order: Anna, Bert,
    // Cora.
    const QStringList pages = paged.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY(pages.at(0).contains(QStringLiteral("Anna")) && !pages.at(0).contains(QStringLiteral("Bert")));
    QVERIFY(pages.at(2).contains(QStringLiteral("Cora")));
    QVERIFY(together.contains(QStringLiteral("ZPGMPARM")) && together.contains(QStringLiteral("1.Help")));
    // With the security tick off, the program lines and function captions are dropped, but the
    // users are still listed.
    const QString bare = run(2, QStringLiteral("QA1"), QStringLiteral("QA3"), false, false);
    QVERIFY(bare.contains(QStringLiteral("Anna")));
    QVERIFY(!bare.contains(QStringLiteral("ZPGMPARM")) && !bare.contains(QStringLiteral("1.Help")));
}

void tst_zusrmas1::aReversedRange_isRefused()
{
    m_report.reset(make_form<Tfrm_zusrmas1>());
    m_report->LoadDefaultParams();
    // The defaults checked here are both ticks on and status choice 0.
    QVERIFY(m_report->CheckIncludeSecurity->isChecked() && m_report->CheckPageBreak->isChecked());
    QCOMPARE(m_report->statusChoice(), 0);
    m_report->EditFromUser->setText(QStringLiteral("QA9"));
    m_report->EditToUser->setText(QStringLiteral("QA1"));
    m_pdf.clear();
    // A from-user (QA9) that sorts after the to-user (QA1) is refused with this message, and no
    // preview is produced.
    QCOMPARE(raised_message([&] { m_report->RunReport(); }), QStringLiteral("Input Range Error!"));
    QVERIFY(m_pdf.isEmpty());
}

QTEST_MAIN(tst_zusrmas1)
#include "tst_zusrmas1.moc"
