// The database check through its screen against a private database: the summary file for a clean
// database and for one whose stock row was changed by hand, the findings in the grid, the repair that
// runs only after its own question, counters checked against their documents, the month's bounds, and
// the housekeeping of the main menu that keeps what is recent.

#include "support/screen_fixture.h"

#include "dataaccess/routines/sql_builders.h"
#include "framework/error_guard.h"
#include "framework/kwdbgrid.h"
#include "shell/mainmenu.h"
#include "shell/zcheck.h"

#include <QCheckBox>
#include <QFile>
#include <QSpinBox>
#include <QtTest>

// Each slot runs in the order declared against one shared database, so the stock row that one test
// alters is set back to 10 before the next test needs it; only the form is rebuilt between slots.
class tst_zcheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void cleanDatabase_writesNoError_andAsksNothingMore();
    void stockChangedByHand_isFound_andRepairedOnlyAfterItsOwnQuestion();
    void orderCounter_isCheckedAgainstItsReceipts();
    void declinedFirstQuestion_leavesTheFileAlone();
    void monthSpin_staysWithinTheYear_andFebruaryEndsOnItsLastDay();
    void housekeeping_removesTheOldRows_andKeepsTheRecentOnes();

private:
    // Runs the check with the answers given, in order; the lines of check.txt.
    QStringList run(const QList<int> &answers, bool repair = false);
    // Collects the texts of the question-kind boxes shown since the last clear, in the order they
    // appeared; the tests index into it, where position 0 is the base's question, 1 the validation
    // question and 2 the "Update Error" question when repair is ticked.
    QStringList questions() const;
    ScreenSession m_session;
    // Replaced by init() before each slot, so a ticked box or a spin value never carries over from
    // an earlier test.
    std::unique_ptr<Tfrm_check> m_form;
};

// Seeds one item in one warehouse so that all three stock figures agree: 10 on the ledger, 10
// received with none used on the layer, and 10 on hand.
void tst_zcheck::initTestCase()
{
    QVERIFY(m_session.start());
    register_admin3_forms();
    // The session ID is what the check stores as STAFF in Z_CHECKLIST, which is why every query on
    // the findings filters on 'SESS-CHECK-1'.
    rvglobal1().setSessionID(QStringLiteral("SESS-CHECK-1"));
    // The header line of check.txt is compared against today's date in yyyy/MM/dd, which matches
    // this report date format.
    rvglobal1().setRptDateFormat(QStringLiteral("yyyy/mm/dd"));
    // one item in one warehouse, its ledger and its receipt layer agreeing
    // (written as the owner: no workstation may write stock rows)
    QCOMPARE(m_session.owner(QStringLiteral("insert into WHL (KEYNO, BOOKDATE, ITEMNO, WHVNO, QTY) values "
                                            "('TL1', current_timestamp, 'ITM-A', 'WH1', 10)")),
             QString());
    // QCOMPARE with an empty QString means the owner call reported no error.
    QCOMPARE(m_session.owner(QStringLiteral("insert into WHM (KEYNO, BOOKDATE, ITEMNO, WHVNO, INQTY, USEQTY) "
                                            "values ('TL1', current_timestamp, 'ITM-A', 'WH1', 10, 0)")),
             QString());
    QCOMPARE(m_session.owner(QStringLiteral(
                 "insert into WHH (KEYNO, ITEMNO, WHVNO, QTY) values ('TH1', 'ITM-A', 'WH1', 10)")),
             QString());
}

void tst_zcheck::init()
{
    m_form.reset(make_form<Tfrm_check>());
    // Drops the boxes recorded during construction so that questions() sees only those shown by
    // the test itself.
    m_session.boxes->clear();
}

void tst_zcheck::cleanupTestCase()
{
    m_form.reset();
    m_session.stop<Tfrm_check>();
}

// Ticks or clears "Update Error", queues the answers, clicks OK and reads check.txt back. If the
// file cannot be opened the result is empty, and lines.value(n) then gives an empty string instead
// of failing on the index.
QStringList tst_zcheck::run(const QList<int> &answers, bool repair)
{
    m_form->CheckUpdate->setChecked(repair);
    m_session.boxes->clear();
    m_session.boxes->queue_answers(answers);
    run_guarded([this] { m_form->btn_okClick(); });
    QFile file(Tfrm_check::checkFileName());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // A file ending in a newline yields a trailing empty element, and the tests never look at that
    // element.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

QStringList tst_zcheck::questions() const
{
    QStringList texts;
    for (const MessageBoxAnswerer::Shown &box : m_session.boxes->shown())
        if (is_question_kind(box.kind))
            texts << box.text;
    return texts;
}

void tst_zcheck::cleanDatabase_writesNoError_andAsksNothingMore()
{
    // Two answers are enough here, one for the base's question and one for the validation
    // question: a clean run asks nothing after them.
    const QStringList lines = run({mrYes, mrYes});
    QCOMPARE(lines.value(0), QStringLiteral("Check ERROR for data on ")
                                 + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))
                                 + QStringLiteral(" by user TESTER"));
    QCOMPARE(lines.value(1), QString());
    QCOMPARE(lines.value(2), QStringLiteral("*** NO ERROR ***"));
    QCOMPARE(m_form->ErrorCounter, 0);
    QCOMPARE(questions(), QStringList({QStringLiteral("你确定要保存并退出吗?"),
                                       QStringLiteral("System will validate the database Now, it may be "
                                                      "several minutes?")}));
    QCOMPARE(m_form->statusText(0), QStringLiteral("Completed without Error."));
    // The grid is given a model even when the run found nothing.
    QVERIFY(m_form->Grid_check->model() && m_form->Grid_check->model()->rowCount() == 0);
}

void tst_zcheck::stockChangedByHand_isFound_andRepairedOnlyAfterItsOwnQuestion()
{
    // With 13 on hand against 10 on the ledger and 10 on the layer, two findings are expected, one
    // per comparison, each recording 13 found against 10 expected.
    QCOMPARE(m_session.owner(QStringLiteral("update WHH set QTY = 13 where KEYNO = 'TH1'")), QString());

    // found: on hand against its ledger and against its layers; the file is not opened (Cancel)
    QStringList lines = run({mrYes, mrYes, mrCancel});
    // The trailing Cancel answers "View the Error file Now?", which is asked only when the count
    // is above zero.
    QCOMPARE(lines.value(2), QStringLiteral("*** ERROR COUNTER= 2 ***"));
    QCOMPARE(m_form->ErrorCounter, 2);
    QCOMPARE(m_form->statusText(0), QStringLiteral("Completed with Error=2"));
    QVERIFY(questions().contains(QStringLiteral("View the Error file Now?")));
    QCOMPARE(m_form->Grid_check->model()->rowCount(), 2);
    // Ordered by SEQNO, so the ledger finding comes before the layer finding.
    QCOMPARE(
        m_session.scalar(QStringLiteral("select list(CHECKID || ':' || ITEMNO || ':' || cast(FOUNDQTY as "
                                        "integer) || ':' || cast(EXPECTQTY as integer), ' ') from (select * "
                                        "from Z_CHECKLIST where STAFF = 'SESS-CHECK-1' order by SEQNO)")),
        QStringLiteral("WHH-WHL:ITM-A:13:10 WHH-WHM:ITM-A:13:10"));

    // "Update Error" ticked but its own question answered No: only checked, nothing changed
    run({mrYes, mrYes, mrNo, mrCancel}, true);
    QVERIFY(questions().value(2).startsWith(QStringLiteral("Update Error")));
    QCOMPARE(m_session.scalar(QStringLiteral("select cast(QTY as integer) from WHH where KEYNO = 'TH1'")),
             QStringLiteral("13"));
    // Declining the update question leaves every finding unrepaired and the stock row at 13.
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from Z_CHECKLIST where REPAIRED = 'Y'")),
             QStringLiteral("0"));

    // answered Yes: on hand follows its ledger, and the next run is clean
    run({mrYes, mrYes, mrYes, mrCancel}, true);
    // The repair sets on hand to the ledger figure, 13 back to 10.
    QCOMPARE(m_session.scalar(QStringLiteral("select cast(QTY as integer) from WHH where KEYNO = 'TH1'")),
             QStringLiteral("10"));
    // After the repair run the session's findings hold only the ledger row, marked repaired.
    QCOMPARE(m_session.scalar(QStringLiteral("select list(CHECKID || ':' || REPAIRED) from Z_CHECKLIST "
                                             "where STAFF = 'SESS-CHECK-1'")),
             QStringLiteral("WHH-WHL:Y"));
    // Only two answers are queued: with no errors left, no view question is expected.
    lines = run({mrYes, mrYes});
    // a run shows only the rows of its own session
    QCOMPARE(m_form->Grid_check->model()->rowCount(), 0);
    QCOMPARE(lines.value(2), QStringLiteral("*** NO ERROR ***"));
}

void tst_zcheck::orderCounter_isCheckedAgainstItsReceipts()
{
    // The order is dated today and left open ('O'), so only a check over the current month picks
    // it up.
    const QDate today = QDate::currentDate();
    m_session.exec(
        QStringLiteral("insert into POH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, STATUS) values "
                       "('TPO1', 'PO', 'POCHK1', ")
        + quoted_date(today) + QStringLiteral(", 'V1', 'O')"));
    m_session.exec(
        QStringLiteral("insert into POL (KEYNO, ISEQ, ITEMNO, WHVNO, QTY, UNITPRICE, SOURCENO) values "
                       "('TPO1', 1, 'ITM-A', 'WH1', 8, 1, 'TPOL1')"));
    // a received quantity no receipt accounts for, as a failed posting could leave it
    m_session.owner((QStringLiteral("update POL set USEQTY = 3 where SOURCENO = 'TPOL1'")));
    QCOMPARE(
        m_session.scalar(QStringLiteral("select cast(USEQTY as integer) from POL where SOURCENO='TPOL1'")),
        QStringLiteral("3"));

    // another month does not look at the order
    m_form->SpinYear->setValue(today.year() - 1);
    QCOMPARE(run({mrYes, mrYes}).value(2), QStringLiteral("*** NO ERROR ***"));

    m_form->SpinYear->setValue(today.year());
    m_form->SpinMonth->setValue(today.month());
    QCOMPARE(run({mrYes, mrYes, mrCancel}).value(2), QStringLiteral("*** ERROR COUNTER= 1 ***"));
    // REFNO carries the order's VTXNO (POCHK1), not its KEYNO (TPO1).
    QCOMPARE(m_session.scalar(QStringLiteral("select CHECKID || ':' || REFNO from Z_CHECKLIST where STAFF = "
                                             "'SESS-CHECK-1'")),
             QStringLiteral("POL-RECEIVED:POCHK1"));
    // With no receipt behind it, the repair brings the received quantity from 3 back to 0.
    run({mrYes, mrYes, mrYes, mrCancel}, true);
    QCOMPARE(
        m_session.scalar(QStringLiteral("select cast(USEQTY as integer) from POL where SOURCENO='TPOL1'")),
        QStringLiteral("0"));
    QCOMPARE(run({mrYes, mrYes}).value(2), QStringLiteral("*** NO ERROR ***"));
}

void tst_zcheck::declinedFirstQuestion_leavesTheFileAlone()
{
    // A known first line shows whether a run rewrote the file.
    QFile file(Tfrm_check::checkFileName());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("earlier run\n");
    file.close();
    // Set to 14 so that a run which did check would leave a finding with that figure.
    QCOMPARE(m_session.owner(QStringLiteral("update WHH set QTY = 14 where KEYNO = 'TH1'")), QString());
    // No to the base's question, then Cancel to the check's own: neither checks nor writes
    for (const QList<int> &answers : {QList<int>{mrNo}, QList<int>{mrYes, mrCancel}}) {
        const QStringList lines = run(answers);
        QCOMPARE(lines.value(0), QStringLiteral("earlier run"));
        QCOMPARE(questions().size(), answers.size());
    }
    // Restores agreement with the ledger and layer for the tests that follow.
    QCOMPARE(m_session.owner(QStringLiteral("update WHH set QTY = 10 where KEYNO = 'TH1'")), QString());
    // nothing was checked: the wrong figure was not found
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from Z_CHECKLIST where FOUNDQTY = 14")),
             QStringLiteral("0"));
}

void tst_zcheck::monthSpin_staysWithinTheYear_andFebruaryEndsOnItsLastDay()
{
    m_form->show();
    // Typing 13 must not take the spin past 12, and setting 0 must stop at 1.
    type_into(m_form->SpinMonth, QStringLiteral("13"));
    QVERIFY(m_form->SpinMonth->value() >= 1 && m_form->SpinMonth->value() <= 12);
    m_form->SpinMonth->setValue(0);
    QCOMPARE(m_form->SpinMonth->value(), 1);
    m_form->SpinYear->setValue(2024);
    m_form->SpinMonth->setValue(2);
    // The SQL passes the session ID, the first and last day of the month as mm/dd/yyyy, and 'N' or
    // 'Y' for repair; 2024 is a leap year, so February ends on 02/29.
    QCOMPARE(
        m_form->checkSql(false),
        QStringLiteral("select ocounter from SP_CHECKLIST('SESS-CHECK-1','02/01/2024','02/29/2024','N')"));
    m_form->SpinYear->setValue(2023);
    // In 2023 the same month ends on 02/28, and passing true gives the 'Y' flag.
    QVERIFY(m_form->checkSql(true).endsWith(QStringLiteral("'02/01/2023','02/28/2023','Y')")));
}

void tst_zcheck::housekeeping_removesTheOldRows_andKeepsTheRecentOnes()
{
    m_session.exec(QStringLiteral("update SETUP set KEEPJOBDAY = 30"));
    // With 30 days kept, the unkept job from 45 days ago is removed, the job marked KEEPING 'Y'
    // survives its age, and the job from 3 days ago is too recent to go.
    const char *jobs[] = {
        "insert into RV_RPTJOB (OUTPUTPATH, JOBDATE, KEEPING) values ('/old.raf', current_date - 45, 'N')",
        "insert into RV_RPTJOB (OUTPUTPATH, JOBDATE, KEEPING) values ('/kept.raf', current_date - 45, 'Y')",
        "insert into RV_RPTJOB (OUTPUTPATH, JOBDATE, KEEPING) values ('/recent.raf', current_date - 3, 'N')",
    };
    for (const char *sql : jobs)
        m_session.exec(QString::fromLatin1(sql));
    // findings are written by the check alone: these stand for those of earlier runs
    const char *findings[] = {
        "insert into Z_CHECKLIST (STAFF, SEQNO, CHECKID, CHECKTIME) values ('OLDSESS', 1, 'X', current_date "
        "- 2)",
        "insert into Z_CHECKLIST (STAFF, SEQNO, CHECKID, CHECKTIME) values ('NOWSESS', 1, 'X', "
        "current_timestamp)",
    };
    for (const char *sql : findings)
        QCOMPARE(m_session.owner(QString::fromLatin1(sql)), QString());
    // The housekeeping runs as SUPERVISOR, and the user is set back to TESTER because the check
    // file's header names that user.
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    std::unique_ptr<Tfrm_mainmenu> menu(make_form<Tfrm_mainmenu>());
    m_session.boxes->clear();
    // The single Yes answers the confirmation before the clear.
    m_session.boxes->queue_answers({mrYes});
    menu->ClearTempTablesClick();
    rvglobal1().setUserCode(QStringLiteral("TESTER"));
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("清除临时表已完成"));
    QCOMPARE(m_session.scalar(QStringLiteral("select list(OUTPUTPATH, ' ') from (select OUTPUTPATH from "
                                             "RV_RPTJOB order by OUTPUTPATH)")),
             QStringLiteral("/kept.raf /recent.raf"));
    QCOMPARE(m_session.scalar(QStringLiteral("select list(STAFF) from Z_CHECKLIST where STAFF in ('OLDSESS', "
                                             "'NOWSESS')")),
             QStringLiteral("NOWSESS"));
}

QTEST_MAIN(tst_zcheck)
#include "tst_zcheck.moc"
