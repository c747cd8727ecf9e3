// The missing-income batch screen against the server: the cases due for a letter, recording them, printing
// a batch (its own cases only, its marking rows kept afterwards), the recorded-letter list with its
// redating, deleting and workbook, and a stored case number that cannot be read.

#include "dataaccess/client/request_errors.h"
#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/report_output.h"
#include "trustee/miletter.h"

#include "dataaccess/client/message_language.h"
#include "dataaccess/routines/child_process.h"
#include "support/pdf_text.h"
#include "support/workbook_reader.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

// Gathers one field's value from every row, moving by setRecNo from 1 to RecordCount; with four
// due cases "oCaseNO" gives four strings in grid order. The dataset is left on its last row.
QStringList column(TdbOClientDataset *t, const char *field)
{
    QStringList out;
    for (int row = 1; row <= t->RecordCount(); ++row) {
        t->setRecNo(row);
        out << t->FieldByName(QLatin1String(field))->asString();
    }
    return out;
}

} // namespace

// Each test gets a fresh form made in init and deleted in cleanup, with LETTERREC emptied first;
// the JOBCASE rows and the print and file hooks are set up once for all tests.
class tst_miletter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void opening_setsTheDefaults();
    void getData_ticksEveryDueCaseAndWarnsOnceOfAnUnreadableCaseNo();
    void tickColumnClick_flipsOnlyThatRow();
    void unselectAllThenUpdate_recordsNothing();
    void update_recordsTheTickedCasesWhichThenAreNoLongerDue();
    void letter_printsItsBatchOnlyAndKeepsTheBatchRows();
    void letter_withNothingTicked_isRefused();
    void list_showsRecordedLettersWithTheirCasesBoDate();
    void saveChangeDate_redatesTheCurrentLetter();
    void deleteSelected_removesTheTickedLettersOnly();
    void excel_writesTheTickedRowsWithTheHcbNumberAsText();
    void excel_withNothingTicked_isRefusedAndWritesNoFile();
    void emptyGrid_isRefused_data();
    void emptyGrid_isRefused();
    void badTypedCaseNo_isRefused();
    void dateEdits_takeAWholeTypedDateAndRefuseAnImpossibleOne();
    void update_withNoDueCase_saysTheSaveFailed();

private:
    // Court numbers of MI letters with the given flag, sorted; the default "N" gives the letters
    // recorded as such, not a printing batch's marking rows.
    QStringList recorded(const QString &flag = QStringLiteral("N")) const;
    // Stores a recorded MI letter issued at 10:30 on the given day, as the list screen would find
    // it.
    void record(const QString &key, const QString &courtNo, const QDate &issued) const;
    // Unticks every row through the form, then ticks only the row with that case number.
    void tickOnly(TdbOClientDataset *table, const QString &caseNo);

    ScreenSession m_s;
    // Holds the PDF that the preview handler writes for each printed batch.
    QTemporaryDir m_dir;
    Tfrm_miletter *m_f = nullptr;
    QString m_pdf;
    // The PDF's text, empty when pdftotext is not installed; the letter test checks names only
    // when it is set.
    QString m_printText;
    // LETTERREC rows not flagged N, read as "courtno=flag" at the moment the report is previewed,
    // while the batch is still marked.
    QStringList m_batchRowsWhilePrinting;
    // Files the screen asked to open, recorded by the test's opener in place of the desktop.
    QStringList m_opened;
};

void tst_miletter::initTestCase()
{
    QVERIFY(m_s.start());
    // The report is not shown: its pages are written to a PDF, its text is extracted and the
    // batch's marking rows are captured, all before printing returns.
    set_report_preview_handler([this](TReportPages &pages, const TReportPreviewOptions &) {
        m_pdf = m_dir.filePath(QStringLiteral("batch.pdf"));
        write_report_pdf(pages, m_pdf, QStringLiteral("batch"));
        m_printText = !pdftotext_installed() ? QString() : pdf_text(m_pdf, TPdfText::Raw);
        // what LETTERREC holds for the batch while its letters print
        TdbOClientDataset *q = dm_master1->cds_query2;
        m_s.select(QStringLiteral("select courtno, istempdataflag from letterrec where istempdataflag<>'N' "
                                  "order by courtno"),
                   q);
        m_batchRowsWhilePrinting.clear();
        for (q->First(); !q->Eof(); q->Next())
            m_batchRowsWhilePrinting << q->Field(0)->asString().trimmed() + QLatin1Char('=')
                                            + q->Field(1)->asString().trimmed();
        q->Close();
    });
    // The workbook is never opened on the desktop; its path is only recorded.
    Tfrm_miletter::setFileOpener([this](const QString &file) { m_opened << file; });
    // Thirty days ago: TB6 booked then has not finished its first half-year, so it is never due.
    const QDate recent = QDate::currentDate().addDays(-30);
    // TB3 has a court number without the HCB prefix, TB4 a case number "B3/2021" that cannot be
    // split into number and year, TB5 is closed (status X) and TB6 is too recent.
    const QString rows[] = {
        QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) values "
                       "('TB1', 'HCB0301/2019', '301/2019', 'CHAN TAI MAN', 'O', '2019-03-01')"),
        QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) values "
                       "('TB2', 'HCB0302/2020', '302/2020', 'LEE SIU LING', 'O', '2020-06-10')"),
        QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) values "
                       "('TB3', '0012/2024', '303/2024', 'WONG KA FAI', 'O', '2024-01-05')"),
        QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) values "
                       "('TB4', 'HCB0304/2021', 'B3/2021', 'ODD NUMBER', 'O', '2021-02-02')"),
        QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) values "
                       "('TB5', 'HCB0305/2019', '305/2019', 'CLOSED CASE', 'X', '2019-01-01')"),
        QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) values "
                       "('TB6', 'HCB0306/2026', '306/2026', 'TOO RECENT', 'O', '%1')")
            .arg(recent.toString(Qt::ISODate)),
    };
    // only this test's cases are due: the demo cases are closed for it
    m_s.exec(QStringLiteral("update JOBCASE set STATUS = 'X' where KEYNO starting with 'JC'"));
    for (const QString &sql : rows)
        m_s.exec(sql);
}

void tst_miletter::init()
{
    // Each test starts with no letters, so the due list and recorded() depend only on what that
    // test stores.
    m_s.exec(QStringLiteral("delete from letterrec"));
    // A new form for each test, shown so that visibility checks and clicks work; cleanup deletes
    // it.
    m_f = make_form<Tfrm_miletter>();
    m_f->show();
    m_s.boxes->clear();
    m_pdf.clear();
    m_printText.clear();
    m_opened.clear();
    m_batchRowsWhilePrinting.clear();
}

void tst_miletter::cleanup()
{
    delete m_f;
    m_f = nullptr;
}

void tst_miletter::cleanupTestCase()
{
    // Hooks are reset before the session stops, so later code gets the default preview and opener
    // again.
    set_report_preview_handler(nullptr);
    Tfrm_miletter::setFileOpener(nullptr);
    m_s.stop<Tfrm_miletter>();
}

QStringList tst_miletter::recorded(const QString &flag) const
{
    TdbOClientDataset *q = dm_master1->cds_query2;
    m_s.select(QStringLiteral("select courtno from letterrec where istempdataflag='%1' and lettertype='MI' "
                              "order by courtno")
                   .arg(flag),
               q);
    QStringList out;
    for (q->First(); !q->Eof(); q->Next())
        out << q->Field(0)->asString().trimmed();
    q->Close();
    return out;
}

void tst_miletter::record(const QString &key, const QString &courtNo, const QDate &issued) const
{
    // The 10:30 time part checks that a letter issued today, later than midnight, is still within
    // a range ending today.
    m_s.exec(QStringLiteral("insert into LETTERREC (KEYNO, COURTNO, ISSUEDATE, ISTEMPDATAFLAG, LETTERTYPE) "
                            "values ('%1', '%2', '%3 10:30:00', 'N', 'MI')")
                 .arg(key, courtNo, issued.toString(Qt::ISODate)));
}

void tst_miletter::tickOnly(TdbOClientDataset *table, const QString &caseNo)
{
    m_f->selectAll(table, false);
    QVERIFY(table->Locate(QStringLiteral("oCaseNO"), caseNo));
    table->Edit();
    // oeditflag is the tick column the update, letter and workbook actions read.
    table->FieldByName(QStringLiteral("oeditflag"))->setValue(true);
    table->Post();
}

void tst_miletter::opening_setsTheDefaults()
{
    const QDate today = QDate::currentDate();
    QCOMPARE(m_f->tab_CashBook->currentIndex(), 0);
    QVERIFY(!m_f->btn_ok->isVisible() && !m_f->btn_exit->isVisible());
    // The BO range runs from 1 January 2000 to today, and every other date edit starts on today.
    QCOMPARE(m_f->BoFromDate->date(), QDate(2000, 1, 1));
    for (QDateEdit *d : {m_f->BoToDate, m_f->DueDate, m_f->LetterDate, m_f->IssueFromDate, m_f->IssueToDate})
        QCOMPARE(d->date(), today);
    QVERIFY(!m_f->EditReplyTo->text().isEmpty() && !m_f->EditFloorTel->text().isEmpty());
    // Update and workbook stay disabled until a grid has been loaded.
    QVERIFY(!m_f->btn_SaveMonTable->isEnabled() && !m_f->btn_Excel_list->isEnabled());
}

void tst_miletter::getData_ticksEveryDueCaseAndWarnsOnceOfAnUnreadableCaseNo()
{
    click(m_f->btn_GetData);
    TdbOClientDataset *due = m_f->DueTable();
    // by BO date; the closed case and the one whose first half-year has not ended are not due
    QCOMPARE(column(due, "oCaseNO"), (QStringList{"301/2019", "302/2020", "B3/2021", "303/2024"}));
    // Every due case comes ticked, and each row is marked as an MI letter.
    QCOMPARE(column(due, "oeditflag"), QStringList(4, QStringLiteral("True")));
    QCOMPARE(column(due, "olettertype"), QStringList(4, QStringLiteral("MI")));
    // The unreadable case number keeps an empty number and year, while the others split at the
    // slash, e.g. "301/2019" gives 301 and 2019.
    QCOMPARE(column(due, "oCaseNo_No"), (QStringList{"301", "302", "", "303"}));
    QCOMPARE(column(due, "oCaseNo_Year"), (QStringList{"2019", "2020", "", "2024"}));
    QCOMPARE(m_f->MalformedCaseNos(), QStringList{QStringLiteral("B3/2021")});
    // One warning only, naming the unreadable number, however many are found.
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->shown().first().kind, mkWarning);
    QVERIFY2(m_s.boxes->last_text().contains(QStringLiteral("B3/2021")), qPrintable(m_s.boxes->last_text()));
    QVERIFY(m_f->btn_SaveMonTable->isEnabled());
    QCOMPARE(m_f->statusText(Tfrm_zform::PanelRecordCount), QStringLiteral("Record Count=4"));

    // a case range leaves the unreadable one out, without a word; Enter in a range edit loads
    m_s.boxes->clear();
    type_into(m_f->EditFromCaseNo, QStringLiteral("302/2020"));
    // Only 302/2020 is in the range; B3/2021 is dropped without a new warning.
    QCOMPARE(column(due, "oCaseNO"), QStringList{QStringLiteral("302/2020")});
    QVERIFY(m_s.boxes->shown().isEmpty());
}

void tst_miletter::tickColumnClick_flipsOnlyThatRow()
{
    click(m_f->btn_GetData);
    TKWDBGrid *grid = m_f->Grid_MonthTable;
    // The column of each field is looked up and checked as found before cells are clicked.
    const int tick = grid->columnOfField(QStringLiteral("oeditflag"));
    const int name = grid->columnOfField(QStringLiteral("oEngName"));
    QVERIFY(tick >= 0 && name >= 0);
    // The click lands on the cell's centre in viewport coordinates, as a user's would.
    auto clickCell = [grid](int row, int col) {
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    // Model row 1 is the second case, 302/2020, so only its tick turns False.
    clickCell(1, tick);
    QCOMPARE(column(m_f->DueTable(), "oeditflag"), (QStringList{"True", "False", "True", "True"}));
    // a click elsewhere in the row changes nothing
    clickCell(2, name);
    QCOMPARE(column(m_f->DueTable(), "oeditflag"), (QStringList{"True", "False", "True", "True"}));
    // A second click on the same tick turns it True again.
    clickCell(1, tick);
    QCOMPARE(column(m_f->DueTable(), "oeditflag"), QStringList(4, QStringLiteral("True")));
}

void tst_miletter::unselectAllThenUpdate_recordsNothing()
{
    click(m_f->btn_GetData);
    click(m_f->btnUnSelectAllMonTable);
    m_s.boxes->clear();
    click(m_f->btn_SaveMonTable);
    // Two boxes: the confirmation, then the count saved, here zero.
    QCOMPARE(m_s.boxes->shown().size(), 2);
    QCOMPARE(m_s.boxes->shown().first().text, QStringLiteral("Save the cash book data to database now?"));
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("0 records save"));
    QCOMPARE(recorded(), QStringList{});
}

void tst_miletter::update_recordsTheTickedCasesWhichThenAreNoLongerDue()
{
    click(m_f->btn_GetData);
    // declined: nothing stored
    m_s.boxes->queue_answers({mrNo});
    click(m_f->btn_SaveMonTable);
    QCOMPARE(recorded(), QStringList{});

    // 302/2020 alone is ticked, then 301/2019 is ticked as well, so two cases are saved.
    tickOnly(m_f->DueTable(), QStringLiteral("302/2020"));
    m_f->DueTable()->Locate(QStringLiteral("oCaseNO"), QStringLiteral("301/2019"));
    m_f->DueTable()->Edit();
    m_f->DueTable()->FieldByName(QStringLiteral("oeditflag"))->setValue(true);
    m_f->DueTable()->Post();
    m_s.boxes->clear();
    click(m_f->btn_SaveMonTable);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("2 records save"));
    QCOMPARE(recorded(), (QStringList{"HCB0301/2019", "HCB0302/2020"}));
    // Each recorded case gets a key of its own.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(distinct keyno) from letterrec")), QStringLiteral("2"));

    // reminded today for every half-year that has ended: no longer due
    click(m_f->btn_GetData);
    // The two cases just recorded drop out; B3/2021 and 303/2024 are still due.
    QCOMPARE(column(m_f->DueTable(), "oCaseNO"), (QStringList{"B3/2021", "303/2024"}));
}

void tst_miletter::letter_printsItsBatchOnlyAndKeepsTheBatchRows()
{
    click(m_f->btn_GetData);
    tickOnly(m_f->DueTable(), QStringLiteral("302/2020"));
    // A recorded letter for 302/2020 is stored first; no batch may print it or change it.
    click(m_f->btn_SaveMonTable);
    QCOMPARE(recorded(), QStringList{QStringLiteral("HCB0302/2020")});

    QStringList batchKeys;
    const QString cases[] = {QStringLiteral("301/2019"), QStringLiteral("303/2024")};
    const QString courts[] = {QStringLiteral("HCB0301/2019"), QStringLiteral("0012/2024")};
    const QString names[] = {QStringLiteral("Chan Tai Man"), QStringLiteral("Wong Ka Fai")};
    // Two batches in turn, each ticking one case: 301/2019 in the first, 303/2024 in the second.
    for (int run = 0; run < 2; ++run) {
        tickOnly(m_f->DueTable(), cases[run]);
        m_pdf.clear();
        click(m_f->btn_LETTER_MI);
        QVERIFY2(!m_pdf.isEmpty(), qPrintable(m_s.boxes->last_text()));
        // while printing, the batch marks exactly its one case, under a key of its own (an earlier batch
        // keeps its rows under its own key)
        QStringList fresh;
        // A row whose flag is not the key of an earlier batch belongs to this batch.
        for (const QString &row : std::as_const(m_batchRowsWhilePrinting))
            if (!batchKeys.contains(row.section(QLatin1Char('='), 1)))
                fresh << row;
        // The earlier batches' rows are still there: in the second run two rows, one under the
        // first key and one new.
        QCOMPARE(m_batchRowsWhilePrinting.size(), run + 1);
        QCOMPARE(fresh.size(), 1);
        const QStringList marked = fresh.first().split(QLatin1Char('='));
        QCOMPARE(marked.first(), courts[run]);
        QVERIFY(marked.last() != QLatin1String("N"));
        batchKeys << marked.last();
        if (!m_printText.isEmpty()) {
            // The letter carries this batch's client name after its label, neither the other
            // batch's name nor the recorded case's.
            QVERIFY2(m_printText.contains(QStringLiteral("破產人: ") + names[run]), qPrintable(m_printText));
            QVERIFY(!m_printText.contains(names[1 - run]));
            QVERIFY(!m_printText.contains(QStringLiteral("Lee Siu Ling")));
        }
        // after printing the batch's rows stay under its key, as a record of what it printed; the list of
        // recorded letters still shows only the letters recorded as such
        QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from letterrec where istempdataflag<>'N'")),
                 QString::number(run + 1));
        QCOMPARE(m_s.scalar(QStringLiteral("select courtno from letterrec where istempdataflag='%1'")
                                .arg(batchKeys.last())),
                 courts[run]);
        QCOMPARE(recorded(), QStringList{QStringLiteral("HCB0302/2020")});
        // The processing label is hidden again once the batch has printed.
        QVERIFY(!m_f->lbl_Processing->isVisible());
    }
    QVERIFY(batchKeys.at(0) != batchKeys.at(1));
}

void tst_miletter::letter_withNothingTicked_isRefused()
{
    click(m_f->btn_GetData);
    click(m_f->btnUnSelectAllMonTable);
    m_s.boxes->clear();
    click(m_f->btn_LETTER_MI);
    // One error box; nothing is printed and no row is written, not even batch rows.
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->shown().first().kind, mkError);
    QVERIFY(m_pdf.isEmpty());
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from letterrec")), QStringLiteral("0"));
}

void tst_miletter::list_showsRecordedLettersWithTheirCasesBoDate()
{
    const QDate today = QDate::currentDate();
    // TR1 and TR3 are today, TR2 yesterday and TR4 forty days ago, which is outside the week
    // queried; TR5 is a batch row under its own flag.
    record(QStringLiteral("TR1"), QStringLiteral("HCB0302/2020"), today);
    record(QStringLiteral("TR2"), QStringLiteral("HCB0301/2019"), today.addDays(-1));
    record(QStringLiteral("TR3"), QStringLiteral("HCB0304/2021"), today);
    record(QStringLiteral("TR4"), QStringLiteral("HCB0301/2019"), today.addDays(-40));
    m_s.exec(QStringLiteral("insert into LETTERREC (KEYNO, COURTNO, ISSUEDATE, ISTEMPDATAFLAG, LETTERTYPE) "
                            "values ('TR5', 'HCB0301/2019', current_timestamp, 'BATCHKEY', 'MI')"));
    m_f->tab_CashBook->setCurrentIndex(1);
    // The issue range runs from a week ago to today.
    m_f->IssueFromDate->setDate(today.addDays(-7));
    m_s.boxes->clear();
    click(m_f->btn_Query);
    TdbOClientDataset *list = m_f->ListTable();
    // the letters issued in the week, also one issued at half past ten today; never a batch's rows
    // in the order of their cases' BO dates, which they show
    QCOMPARE(column(list, "okeyno"), (QStringList{"TR2", "TR1", "TR3"}));
    QCOMPARE(column(list, "oBoDATE"),
             (QStringList{"2019-03-01 00:00:00", "2020-06-10 00:00:00", "2021-02-02 00:00:00"}));
    QCOMPARE(column(list, "oeditflag"), QStringList(3, QStringLiteral("False")));
    // TR3's case is B3/2021, so its number is empty and the warning is shown once more.
    QCOMPARE(column(list, "oCaseNo_No"), (QStringList{"301", "302", ""}));
    QCOMPARE(m_f->MalformedCaseNos(), QStringList{QStringLiteral("B3/2021")});
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QVERIFY(m_f->btn_Excel_list->isEnabled());

    // one HCB number
    m_f->EditHCBNo2->setText(QStringLiteral("HCB0301/2019"));
    click(m_f->btn_Query);
    QCOMPARE(column(list, "okeyno"), QStringList{QStringLiteral("TR2")});
    // moving through the list shows the row's issue date
    QCOMPARE(m_f->IssuedDate->date(), today.addDays(-1));
}

void tst_miletter::saveChangeDate_redatesTheCurrentLetter()
{
    const QDate today = QDate::currentDate();
    record(QStringLiteral("TR1"), QStringLiteral("HCB0302/2020"), today);
    record(QStringLiteral("TR2"), QStringLiteral("HCB0301/2019"), today);
    m_f->tab_CashBook->setCurrentIndex(1);
    click(m_f->btn_Query);
    // The current row is what Save Change Date redates.
    QVERIFY(m_f->ListTable()->Locate(QStringLiteral("okeyno"), QStringLiteral("TR2")));
    const QDate moved = today.addDays(-3);
    m_f->IssuedDate->setDate(moved);
    // cancelled: nothing changes
    m_s.boxes->queue_answers({mrCancel});
    click(m_f->btn_SaveDate);
    QCOMPARE(m_s.scalar(QStringLiteral("select cast(issuedate as date) from letterrec where keyno='TR2'")),
             today.toString(Qt::ISODate));
    // Asked again, and this time the new date is stored for TR2 only.
    click(m_f->btn_SaveDate);
    QCOMPARE(m_s.scalar(QStringLiteral("select cast(issuedate as date) from letterrec where keyno='TR2'")),
             moved.toString(Qt::ISODate));
    QCOMPARE(m_s.scalar(QStringLiteral("select cast(issuedate as date) from letterrec where keyno='TR1'")),
             today.toString(Qt::ISODate));
    // The grid row shows the stored date too.
    QCOMPARE(m_f->ListTable()->FieldByName(QStringLiteral("oissuedate"))->asDate(), moved);

    // another workstation deletes the letter on screen: the new date is refused, not shown as stored
    m_s.exec(QStringLiteral("delete from letterrec where keyno='TR2'"));
    m_f->IssuedDate->setDate(today.addDays(-5));
    click(m_f->btn_SaveDate);
    // The screen answers with the row-changed message, and the grid keeps the last date stored.
    QCOMPARE(m_s.boxes->last_text(), row_changed_message_english());
    QCOMPARE(m_f->ListTable()->FieldByName(QStringLiteral("oissuedate"))->asDate(), moved);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from letterrec")), QStringLiteral("1"));
}

void tst_miletter::deleteSelected_removesTheTickedLettersOnly()
{
    const QDate today = QDate::currentDate();
    record(QStringLiteral("TR1"), QStringLiteral("HCB0302/2020"), today);
    record(QStringLiteral("TR2"), QStringLiteral("HCB0301/2019"), today);
    record(QStringLiteral("TR3"), QStringLiteral("0012/2024"), today);
    m_f->tab_CashBook->setCurrentIndex(1);
    click(m_f->btn_Query);
    TdbOClientDataset *list = m_f->ListTable();
    // adjacent ticked rows: removing one must not skip the next
    for (const char *key : {"TR2", "TR1"}) {
        QVERIFY(list->Locate(QStringLiteral("okeyno"), QLatin1String(key)));
        list->Edit();
        list->FieldByName(QStringLiteral("oeditflag"))->setValue(true);
        list->Post();
    }
    // Cancelled first: all three letters stay.
    m_s.boxes->queue_answers({mrCancel});
    click(m_f->btn_DelSelRecord);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from letterrec")), QStringLiteral("3"));
    click(m_f->btn_DelSelRecord);
    // Both ticked letters are gone from the table and from the grid.
    QCOMPARE(m_s.scalar(QStringLiteral("select list(keyno) from letterrec")), QStringLiteral("TR3"));
    QCOMPARE(column(list, "okeyno"), QStringList{QStringLiteral("TR3")});
}

void tst_miletter::excel_writesTheTickedRowsWithTheHcbNumberAsText()
{
    const QDate today = QDate::currentDate();
    record(QStringLiteral("TR1"), QStringLiteral("HCB0302/2020"), today);
    record(QStringLiteral("TR2"), QStringLiteral("0012/2024"), today);
    record(QStringLiteral("TR3"), QStringLiteral("HCB0301/2019"), today);
    m_f->tab_CashBook->setCurrentIndex(1);
    click(m_f->btn_Query);
    TdbOClientDataset *list = m_f->ListTable();
    // TR2 and TR3 are ticked, which hold the cases 303/2024 and 301/2019.
    for (const char *key : {"TR2", "TR3"}) {
        QVERIFY(list->Locate(QStringLiteral("okeyno"), QLatin1String(key)));
        list->Edit();
        list->FieldByName(QStringLiteral("oeditflag"))->setValue(true);
        list->Post();
    }
    click(m_f->btn_Excel_list);
    // The workbook written is what the screen passes to the opener.
    QCOMPARE(m_opened, QStringList{m_f->LastWorkbook()});
    QVERIFY(QFileInfo::exists(m_f->LastWorkbook()));
    const QString issued = QStringLiteral("str:") + today.toString(QStringLiteral("yyyy/MM/dd"));
    QString sheets;
    // Each cell is read as type:value: case number and year are integers, while the HCB number is
    // a string even for "0012/2024"; rows follow BO date, and the header "BO Date " keeps its
    // trailing blank.
    QCOMPARE(
        read_workbook(m_f->LastWorkbook(), &sheets),
        (QStringList{
            QStringLiteral("str:Case No.|str:Case Year|str:HCB No.|str:English Name|str:BO Date |"
                           "str:Issue Date"),
            QStringLiteral("int:301|int:2019|str:HCB0301/2019|str:CHAN TAI MAN|str:2019/03/01|") + issued,
            QStringLiteral("int:303|int:2024|str:0012/2024|str:WONG KA FAI|str:2024/01/05|") + issued}));
    QCOMPARE(sheets, QStringLiteral("Sheet1"));

    // Through the desktop's opener (this test's, whatever the machine has): when it opens nothing, the
    // clerk is told where the workbook is, in English as everything on this screen; when it opens the
    // workbook, nothing more is said.
    Tfrm_miletter::setFileOpener(nullptr);
    const auto back = qScopeGuard([this] {
        set_desktop_opener({});
        Tfrm_miletter::setFileOpener([this](const QString &file) { m_opened << file; });
    });
    const QString place = QFileInfo(m_f->LastWorkbook()).absoluteFilePath();
    // While the desktop opens it, the other screens speak the session's language, not this screen's.
    const QString session = message_language_code();
    // The opener reports failure first, then success.
    for (const bool opens : {false, true}) {
        QList<QUrl> asked;
        QString spoken;
        set_desktop_opener([&](const QUrl &url) {
            asked << url;
            // Taken while the opener runs, to compare with the session's language.
            spoken = message_language_code();
            return opens;
        });
        m_s.boxes->clear();
        click(m_f->btn_Excel_list);
        QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(place)});
        QCOMPARE(spoken, session);
        QVERIFY(QFileInfo::exists(m_f->LastWorkbook()));
        if (opens) {
            QVERIFY(m_s.boxes->shown().isEmpty());
            continue;
        }
        // A single box, naming the workbook's native path.
        QCOMPARE(m_s.boxes->shown().size(), 1);
        const QString told = m_s.boxes->last_text();
        QVERIFY2(told.startsWith(QLatin1String("The file is written, but no program")), qPrintable(told));
        QVERIFY2(told.contains(QDir::toNativeSeparators(place)), qPrintable(told));
    }
}

void tst_miletter::excel_withNothingTicked_isRefusedAndWritesNoFile()
{
    record(QStringLiteral("TR1"), QStringLiteral("HCB0302/2020"), QDate::currentDate());
    m_f->tab_CashBook->setCurrentIndex(1);
    click(m_f->btn_Query);
    QCOMPARE(m_f->ListTable()->RecordCount(), 1); // listed unticked
    // The default workbook is removed first, so that its absence shows that nothing was written.
    const QString workbook = QDir(rvglobal1().RptTempPath()).filePath(QStringLiteral("miletter.xlsx"));
    QFile::remove(workbook);
    m_s.boxes->clear();
    click(m_f->btn_Excel_list);
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->shown().first().kind, mkError);
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("No letter is selected: tick the letters to write them to the workbook."));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(!QFileInfo::exists(workbook));
}

void tst_miletter::emptyGrid_isRefused_data()
{
    QTest::addColumn<QString>("button");
    // Each row names a button by its object name, found with findChild.
    QTest::newRow("LETTER") << "btn_LETTER_MI";
    QTest::newRow("Save Change Date") << "btn_SaveDate";
    QTest::newRow("Delete Select Records") << "btn_DelSelRecord";
}

void tst_miletter::emptyGrid_isRefused()
{
    QFETCH(QString, button);
    auto *b = m_f->findChild<QToolButton *>(button);
    QVERIFY(b);
    click(b);
    // No grid was loaded, so each button refuses before printing or writing.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Grid is empty !"));
    QVERIFY(m_pdf.isEmpty());
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from letterrec")), QStringLiteral("0"));
}

void tst_miletter::badTypedCaseNo_isRefused()
{
    // A typed number without a numeric part is refused by an exception from the click handler,
    // which raised_message captures; the due grid stays empty.
    m_f->EditFromCaseNo->setText(QStringLiteral("AB/2024"));
    QCOMPARE(raised_message([&] { m_f->btn_GetDataClick(); }), QStringLiteral("Case No. is Error!"));
    QVERIFY(m_f->DueTable()->IsEmpty());
    // A number with no year is refused on the list tab as well.
    m_f->EditToCaseNo2->setText(QStringLiteral("12"));
    QCOMPARE(raised_message([&] { m_f->btn_QueryClick(); }), QStringLiteral("Case No. is Error!"));
}

void tst_miletter::update_withNoDueCase_saysTheSaveFailed()
{
    // a range without a case: the grid is loaded, empty, and the update button can be pressed
    type_into(m_f->EditFromCaseNo, QStringLiteral("990/2099"));
    QVERIFY(m_f->DueTable()->IsEmpty());
    // The grid was loaded, though empty, so the update button is enabled.
    QVERIFY(m_f->btn_SaveMonTable->isEnabled());
    m_s.boxes->clear();
    click(m_f->btn_SaveMonTable);
    // Saving nothing is reported as an error, and no row is written.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Save data failed !"));
    QCOMPARE(m_s.boxes->shown().last().kind, mkError);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from letterrec")), QStringLiteral("0"));
}

void tst_miletter::dateEdits_takeAWholeTypedDateAndRefuseAnImpossibleOne()
{
    // Every date edit on the screen must be a TKWDateEdit, and there are at least seven.
    const QList<QDateEdit *> edits = m_f->findChildren<QDateEdit *>();
    QVERIFY(edits.size() >= 7);
    for (QDateEdit *edit : edits)
        QVERIFY2(qobject_cast<TKWDateEdit *>(edit), qPrintable(edit->objectName()));

    // The window must be active so that focus moves and clicks land.
    m_f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_f));
    m_f->tab_CashBook->setCurrentIndex(1);
    QDateEdit *issued = m_f->IssuedDate;
    issued->setDate(QDate(2026, 1, 2));
    QLineEdit *text = issued->findChild<QLineEdit *>();
    struct Case
    {
        const char *typed;
        QDate date;
        bool refused;
    };
    // Clicked into the year, then into the day: the whole date typed is taken either way.
    const QList<Case> cases{{"2025/03/04", QDate(2025, 3, 4), false},
                            {"2000.12.31", QDate(2000, 12, 31), false},
                            {"2025-02-30", QDate(2000, 12, 31), true}};
    // The first click lands near the left edge of the text (the year); later clicks land 20 pixels
    // from the right (the day).
    int x = 4;
    for (const Case &c : cases) {
        // Focus is moved away first, so each click enters the edit afresh.
        m_f->IssueFromDate->setFocus();
        QTRY_VERIFY(m_f->IssueFromDate->hasFocus());
        m_s.boxes->clear();
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(x, text->height() / 2));
        x = text->width() - 20;
        QTRY_VERIFY(issued->hasFocus());
        QTest::keyClicks(issued, QLatin1String(c.typed));
        QTest::keyClick(issued, Qt::Key_Tab);
        // 2025-02-30 is refused: the date stays 2000-12-31 from the case before, and a box is
        // shown.
        QCOMPARE(issued->date(), c.date);
        QCOMPARE(m_s.boxes->shown().isEmpty(), !c.refused);
    }
}

QTEST_MAIN(tst_miletter)
#include "tst_miletter.moc"
