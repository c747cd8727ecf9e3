// The issue report on stored issues: what production receipts used and what is still available, the
// "available only" tick, the issue-type filter, the last day whatever the time, the defaults, the date
// refusal and a run from the report centre.

#include "tst_prodin_fixture.h"

#include "dataaccess/routines/rvglobal.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/report_output.h"
#include "framework/rptsel.h"
#include "modules/all/all_forms.h"
#include "modules/production/issueqty.h"
#include "modules/production/production_reports_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

// Runs the issue-quantity report screen against data that init() builds again for each test. Two
// materials are received, then a production issue to D01 is booked at 23:45 today and a rework
// issue to D02 follows. A stored production receipt used all 5 of B and 4 of A from the first
// issue. That leaves three issue lines with 6, 0 and 3 still available, which the query and filter
// tests count. openReport() loads the saved defaults and moves the From date to yesterday.
class tst_issueqty : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void query_availableOnlyAndAll();
    void issueTypeAndDepartmentFilters();
    void defaultsAndBadDates();
    void reportCentreRun_printsNothing();

private:
    Tfrm_issueqty *openReport();

    ScreenSession m_s;
    // m_rows is built over m_s, so cleanup() releases it before the session stops.
    std::unique_ptr<ProdinRows> m_rows;
    std::unique_ptr<QTemporaryDir> m_dir;
    // m_first holds the line keys of the first issue in the order given: MAT-A, then MAT-B.
    QStringList m_first;
};

void tst_issueqty::init()
{
    QVERIFY(m_s.start());
    register_framework_forms();
    register_modules_forms();
    m_dir = std::make_unique<QTemporaryDir>();
    // Report output goes into the temporary directory, which is replaced for each test.
    rvglobal1().setRptOutputPath(m_dir->filePath(QStringLiteral("out")));
    m_rows = std::make_unique<ProdinRows>(m_s);
    m_rows->item(QStringLiteral("MAT-A"), QStringLiteral("原料A"), QStringLiteral("WH01"));
    m_rows->item(QStringLiteral("MAT-B"), QStringLiteral("原料B"), QStringLiteral("WH01"));
    // Stock is received ten days back, before any issue, so both issues are covered.
    const QDateTime t0(QDate::currentDate().addDays(-10), QTime(8, 0));
    m_rows->receive(QStringLiteral("MAT-A"), QStringLiteral("WH01"), 100, 1.0, t0);
    m_rows->receive(QStringLiteral("MAT-B"), QStringLiteral("WH01"), 100, 1.0, t0);
    m_first =
        m_rows->issue(QStringLiteral("D01"), {{QStringLiteral("MAT-A"), 10}, {QStringLiteral("MAT-B"), 5}});
    // issued late in the evening of today
    m_s.exec(QStringLiteral(
                 "update issueh set bookdate='%1' where keyno=(select keyno from issuel where sourceno='%2')")
                 .arg(QDateTime(QDate::currentDate(), QTime(23, 45))
                          .toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")),
                      m_first.at(0)));
    // The D02 issue of 3 is the only rework issue, and no receipt draws on it.
    m_rows->issue(QStringLiteral("D02"), {{QStringLiteral("MAT-A"), 3}}, QStringLiteral("返工领料"));
    // a production receipt used B up and 4 of A
    const QString k = m_rows->key();
    m_s.exec(QStringLiteral(
                 "insert into ISSUEPRODH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, USEQTY, "
                 "WHVNO, UNITPRICE, AMOUNT, STATUS, DEPTVNO, PRODTYPE, FIRSTSTAFF) values ('%1', 'IP', '%2', "
                 "current_date, 'PROD-X', 'x', 1, 0, 'WH02', 0, 0, 'O', 'D01', '生产入库', 'TEST')")
                 .arg(k, m_rows->docNo(QStringLiteral("ISSUEPROD"), QStringLiteral("IP"))));
    m_s.exec(QStringLiteral(
                 "insert into ISSUEPRODL (KEYNO, ISEQ, ITEMNO, QTY, WHVNO, ISSUESOURCENO, WHUNITNO) values "
                 "('%1', 1, 'MAT-B', 5, 'D01', '%2', 'PCS')")
                 .arg(k, m_first.at(1)));
    m_s.exec(QStringLiteral(
                 "insert into ISSUEPRODL (KEYNO, ISEQ, ITEMNO, QTY, WHVNO, ISSUESOURCENO, WHUNITNO) values "
                 "('%1', 2, 'MAT-A', 4, 'D01', '%2', 'PCS')")
                 .arg(k, m_first.at(0)));
}

void tst_issueqty::cleanup()
{
    set_report_preview_handler(nullptr);
    m_rows.reset();
    // The preview handler is cleared first, so a later test cannot reach this test's handler.
    m_s.stop<Tfrm_issueqty>();
}

Tfrm_issueqty *tst_issueqty::openReport()
{
    auto *f = make_form<Tfrm_issueqty>();
    f->LoadDefaultParams();
    // A From date of yesterday covers both issues without depending on the saved defaults.
    f->FromBookDate->setDate(QDate::currentDate().addDays(-1));
    f->show();
    return f;
}

void tst_issueqty::query_availableOnlyAndAll()
{
    Tfrm_issueqty *f = openReport();
    QVERIFY(f->CB_ChaQty->isChecked());
    click(f->btn_Query);
    QCOMPARE(f->table()->RecordCount(), 2); // B is used up
    QCOMPARE(f->StatusBar_rpt->currentMessage(), QStringLiteral("记录数=2"));
    // Available 6 is the D01 line of A: 10 issued less 4 used. Its useqty must therefore be 4.
    QVERIFY(f->table()->Locate(QStringLiteral("chaqty"), 6.0));
    QCOMPARE(f->table()->FieldByName(QStringLiteral("useqty"))->asFloat(), 4.0);
    QCOMPARE(f->table()->FieldByName(QStringLiteral("whvno"))->asString(), QStringLiteral("D01"));
    QVERIFY(f->Grid_Master->columnOfField(QStringLiteral("chaqty")) >= 0);

    f->CB_ChaQty->setChecked(false);
    click(f->btn_Query);
    // With the tick off, B's used-up line appears as well, with 0 available.
    QCOMPARE(f->table()->RecordCount(), 3);
    QVERIFY(f->table()->Locate(QStringLiteral("itemno"), QStringLiteral("MAT-B")));
    QCOMPARE(f->table()->FieldByName(QStringLiteral("chaqty"))->asFloat(), 0.0);
}

void tst_issueqty::issueTypeAndDepartmentFilters()
{
    Tfrm_issueqty *f = openReport();
    f->CB_ChaQty->setChecked(false);
    QCOMPARE(f->ComBox_ISSUETYPE->currentText(), QStringLiteral("所有类型"));
    const struct
    {
        const char *type, *dept, *user;
        int rows;
    } cases[] = {{"所有类型", "", "", 3},    {"返工领料", "", "", 1}, {"生产领料", "", "", 2},
                 {"所有类型", "D02", "", 1}, {"其他领料", "", "", 0}, {"所有类型", "", "张", 3}};
    for (const auto &c : cases) {
        f->ComBox_ISSUETYPE->setCurrentText(QString::fromUtf8(c.type));
        f->Edit_WHVNOH->setText(QString::fromUtf8(c.dept));
        f->Edit_VUser->setText(QString::fromUtf8(c.user));
        click(f->btn_Query);
        QVERIFY2(f->table()->RecordCount() == c.rows, c.type);
    }
}

void tst_issueqty::defaultsAndBadDates()
{
    std::unique_ptr<Tfrm_issueqty> before(new Tfrm_issueqty);
    // The constructor's From date is 2000-01-01 until LoadDefaultParams moves it to the first of
    // this month.
    QCOMPARE(before->FromBookDate->date(), QDate(2000, 1, 1));
    Tfrm_issueqty *f = make_form<Tfrm_issueqty>();
    f->LoadDefaultParams();
    QCOMPARE(f->FromBookDate->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    QCOMPARE(f->ToBookDate->date(), QDate::currentDate());
    f->show();
    f->FromBookDate->setDate(QDate::currentDate());
    f->ToBookDate->setDate(QDate::currentDate().addDays(-1));
    // Earlier boxes are cleared, so last_text can only come from this query's date refusal.
    m_s.boxes->clear();
    click(f->btn_Query);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("领料日期设置不对!"));
}

void tst_issueqty::reportCentreRun_printsNothing()
{
    // the screen prints only through its own buttons, after a query
    run_report_centre(QStringLiteral("ISSUEQTY"), QString(), rdArchiveFile, true);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_rptjob where reportid='ISSUEQTY'")),
             QStringLiteral("0"));
}

QTEST_MAIN(tst_issueqty)
#include "tst_issueqty.moc"
