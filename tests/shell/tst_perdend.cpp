// The fiscal calendar as the administrator keeps it: a month in the period screen, a fiscal year created
// and removed, and the month and year ends whose locks the documents then meet.

#include "edit_host_fixture.h"

#include "dataaccess/dm/month_lock.h"
#include "dataaccess/routines/app_error.h"
#include "framework/doclookup.h"
#include "framework/zdtl.h"
#include "modules/purchasing/selpo.h"
#include "modules/purchasing/stockin.h"
#include "framework/zlst3.h"
#include "shell/perdend.h"
#include "shell/zpass.h"
#include "shell/zperdctl.h"
#include "shell/zperddtl.h"
#include "shell/period_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

#include <memory>

// All tests share one ScreenSession, started in initTestCase and stopped in cleanupTestCase. init
// resets the fiscal start month to 1 and clears the recorded message boxes before each test. Tests
// that create far-future years or periods delete them again at their end, and yearEnd also clears
// every period from 2040 on before it starts.
class tst_perdend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void periodList_functionKeysOpenTheDialogsOnItsRow();
    void dayStatus_keepsDaysAndClearsTheMonthEndWhenADayIsOpen();
    void typedYearsAndMonths_refusedWithTheirMessages_data();
    void typedYearsAndMonths_refusedWithTheirMessages();

    void createYear_withFiscalMonthFour_storesAprilToMarchInOneRequest();
    void createYear_proposesTheFirstYearNotCreated();
    void removeYear_refusedWhileDocumentsOrLocksExist();
    void periodScreen_mapsThePeriodAndRefusesADuplicateOrAClockSetBack();
    void monthDays_runFromTheDayAfterTheCutOff_data();
    void monthDays_runFromTheDayAfterTheCutOff();
    void periodScreen_showsTheDaysTheLockCovers();
    void clockCheck_comparesThisWorkstationsClock_notTheServers_data();
    void clockCheck_comparesThisWorkstationsClock_notTheServers();
    void monthEnd_locksTheMonthForReceipts_refusalShowsTheReason();
    void yearEnd_runsTheMonthEndsAndLocksTheYear();

private:
    QString raised(const std::function<void()> &f);
    // Opens the ZPERDDTL edit host in the given mode on rows matching an SQL condition. Insert
    // tests pass "1=0", so no existing row is loaded.
    std::unique_ptr<Tfrm_zdtl> openHost(Tdostatus command, const QString &filter);
    // Stores a purchase order for the item and returns its source number.
    QStringList storeOrder(const QString &vendorId, const QString &itemNo, double qty);
    ScreenSession m_s;
};

void tst_perdend::initTestCase()
{
    QVERIFY(m_s.start());
    register_login_forms();
}

void tst_perdend::init()
{
    // Fiscal month 1 makes fiscal years match calendar years. Tests that need an April start set 4
    // themselves.
    rvglobal1().setCompFiscalMon(1);
    m_s.boxes->clear();
}

void tst_perdend::cleanupTestCase()
{
    m_s.stop<QWidget>();
}

// Returns the message of an AppError thrown by f, or an empty string when f returns normally.
// Other exception types are not caught.
QString tst_perdend::raised(const std::function<void()> &f)
{
    try {
        f();
    } catch (const AppError &e) {
        return e.message();
    }
    return QString();
}

std::unique_ptr<Tfrm_zdtl> tst_perdend::openHost(Tdostatus command, const QString &filter)
{
    return open_edit_host(QStringLiteral("ZPERDDTL"), command, filter);
}

void tst_perdend::periodList_functionKeysOpenTheDialogsOnItsRow()
{
    // F9 and F10 of the period list name the two dialogs; each gets the list row's month
    QCOMPARE(
        m_s.scalar(QStringLiteral("select list(pvalue, ',') from (select pvalue from rv_parameter where "
                                  "key1id='ZPERDDTL' and key2id in ('F9FORM', 'F10FORM') order by key2id)")),
        QStringLiteral("PERDEND,ZPERDCTL"));
    QString removeYear;
    // The callback runs while the dialog is shown. The key 202611 must give the remove-year field
    // its first four characters, 2026.
    when_shown<Tfrm_zperdctl>([&](Tfrm_zperdctl *dialog) { removeYear = dialog->EditRemoveYear->text(); });
    QString key = QStringLiteral("202611");
    QVERIFY(!open_process_form(QStringLiteral("ZPERDCTL"), key)); // closed without processing
    QCOMPARE(removeYear, QStringLiteral("2026"));
    QString month;
    when_shown<Tfrm_perdend>([&](Tfrm_perdend *dialog) { month = dialog->EditMonth->text(); });
    QVERIFY(!open_process_form(QStringLiteral("PERDEND"), key));
    QCOMPARE(month, QStringLiteral("202611"));
}

// The status is 32 characters: index 0 to 30 are the days and index 31 is the month end, as the
// expected strings show. With all closed, the text comes back unchanged. Opening day 5 (index 4)
// keeps the other days 'C' but sets index 31 to 'O'.
void tst_perdend::dayStatus_keepsDaysAndClearsTheMonthEndWhenADayIsOpen()
{
    const QString allClosed(32, QLatin1Char('C'));
    QCOMPARE(day_status_text(closed_day_boxes(allClosed)), allClosed);
    QString oneOpen = allClosed;
    oneOpen[4] = QLatin1Char('O');
    QString expected = oneOpen;
    expected[31] = QLatin1Char('O');
    QCOMPARE(day_status_text(closed_day_boxes(oneOpen)), expected);
    // a new month: every day open, the month end not done
    QCOMPARE(day_status_text(closed_day_boxes(QString())), QString(32, QLatin1Char('O')));
}

// Month rows go through month_of_text. Create rows go through fiscal_year_to_create with 2026 as
// the current year.
void tst_perdend::typedYearsAndMonths_refusedWithTheirMessages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fiscalMonth");
    QTest::addColumn<QString>("message");
    QTest::newRow("month 13") << "month"
                              << "202613" << 1 << "错误:月份输入错误 !";
    QTest::newRow("month 0") << "month"
                             << "202600" << 1 << "错误:月份输入错误 !";
    // A year before 2000 gets the month message, not the year-month one that non-digits get.
    QTest::newRow("year 1999") << "month"
                               << "199912" << 1 << "错误:月份输入错误 !";
    QTest::newRow("letters") << "month"
                             << "2026ab" << 1 << "错误:年月输入错误 !";
    QTest::newRow("good month") << "month"
                                << "202611" << 1 << "";
    QTest::newRow("create letters") << "create"
                                    << "20x6" << 1 << "错误:会计年度输入错误 !";
    // 2026 − 2014 = 12 years back is refused, while 2016, exactly 10 back, passes.
    QTest::newRow("back dated") << "create"
                                << "2014" << 1 << "错误:会计年度不能早于今年 10 年以上 !";
    QTest::newRow("10 years back") << "create"
                                   << "2016" << 1 << "";
    QTest::newRow("9999 from January") << "create"
                                       << "9999" << 1 << "";
    // With an April start, fiscal year 9999 would end in March 10000, so it is refused. A January
    // start keeps it inside 9999.
    QTest::newRow("9999 into 10000") << "create"
                                     << "9999" << 4 << "错误:会计年度输入错误 !";
}

void tst_perdend::typedYearsAndMonths_refusedWithTheirMessages()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, fiscalMonth);
    QFETCH(QString, message);
    // Only the create rows depend on the fiscal month.
    rvglobal1().setCompFiscalMon(fiscalMonth);
    int year = 0;
    int month = 0;
    const QString got = raised([&] {
        if (kind == QLatin1String("month"))
            month_of_text(text, year, month);
        else
            fiscal_year_to_create(text, 2026);
    });
    QCOMPARE(got, message);
}

// KeyValue 202611 fills the remove-year field with 2026. SetupForm proposes a year after the
// current one that has no periods yet.
void tst_perdend::createYear_withFiscalMonthFour_storesAprilToMarchInOneRequest()
{
    rvglobal1().setCompFiscalMon(4);
    Tfrm_zperdctl dialog;
    dialog.KeyValue = QStringLiteral("202611");
    dialog.SetupForm();
    // a year from next year on that was not created yet
    QVERIFY(dialog.EditNewYear->text().toInt() > QDate::currentDate().year());
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_period where accountyear=")
                        + dialog.EditNewYear->text()),
             QStringLiteral("0"));
    QCOMPARE(dialog.EditRemoveYear->text(), QStringLiteral("2026"));
    // The dialog works through its create and remove buttons, and its OK button stays hidden.
    QVERIFY(!dialog.btn_ok->isVisible());

    // a calendar month of the year already taken: nothing of the year is stored
    m_s.exec(QStringLiteral(
        "insert into rv_period (tranyear, accountyear, accountperiod) values ('202503', 2099, 1)"));
    dialog.EditNewYear->setText(QStringLiteral("2024"));
    dialog.btn_createyear->click();
    QVERIFY(!m_s.boxes->last_text().isEmpty());
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_period where accountyear=2024")),
             QStringLiteral("0"));
    // The failed creation leaves the processed flag at N.
    QCOMPARE(dialog.ProcessedFlag, QStringLiteral("N"));
    m_s.exec(QStringLiteral("delete from rv_period where tranyear='202503'"));

    m_s.boxes->clear();
    // The clash has been removed, so the same year is created now.
    dialog.btn_createyear->click();
    QCOMPARE(errors_shown(*m_s.boxes), QStringList());
    QCOMPARE(dialog.ProcessedFlag, QStringLiteral("Y"));
    // Period 1 is April 2024 and period 12 is March 2025, stored with the calendar month as
    // tranyear.
    QCOMPARE(
        m_s.scalar(QStringLiteral("select list(tranyear || ':' || accountperiod, ',') from (select tranyear, "
                                  "accountperiod from rv_period where accountyear=2024 order by tranyear)")),
        QStringLiteral("202404:1,202405:2,202406:3,202407:4,202408:5,202409:6,202410:7,202411:8,202412:9,"
                       "202501:10,202502:11,202503:12"));
    // All twelve rows start with 32 'O' in both status columns and a creating staff entry.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_period where accountyear=2024 and "
                                       "tradingmonthstatus='OOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOO' and "
                                       "accountmonthstatus=tradingmonthstatus and firststaff is not null")),
             QStringLiteral("12"));

    // the same year again
    m_s.boxes->clear();
    dialog.btn_createyear->click();
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:该会计年度已经存在,不能新建 !"));
    // Removed directly, so the other tests do not meet fiscal 2024.
    m_s.exec(QStringLiteral("delete from rv_period where accountyear=2024"));
}

void tst_perdend::createYear_proposesTheFirstYearNotCreated()
{
    rvglobal1().setCompFiscalMon(1);
    // One period row is enough to count a year as existing, so each of the next two years gets a
    // January row if it has none. Only those rows are removed at the end.
    const int next = QDate::currentDate().year() + 1;
    // next year and the one after exist already (one period is enough to make a year exist)
    QStringList added;
    for (const int year : {next, next + 1}) {
        if (m_s.scalar(QStringLiteral("select count(*) from rv_period where accountyear=%1").arg(year))
            != "0")
            continue;
        m_s.exec(QStringLiteral(
                     "insert into rv_period (tranyear, accountyear, accountperiod) values ('%1', %2, 1)")
                     .arg(QString::number(year) + QStringLiteral("01"))
                     .arg(year));
        added << QString::number(year);
    }
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_period where accountyear=%1").arg(next + 2)),
             QStringLiteral("0"));
    Tfrm_zperdctl dialog;
    dialog.KeyValue = QStringLiteral("202611");
    dialog.SetupForm();
    // The first free year after them, next + 2, is proposed.
    QCOMPARE(dialog.EditNewYear->text(), QString::number(next + 2));
    // the proposal is taken on the first click
    m_s.boxes->clear();
    dialog.btn_createyear->click();
    QCOMPARE(errors_shown(*m_s.boxes), QStringList());
    // The proposal is taken on the first click and produces twelve periods.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_period where accountyear=%1").arg(next + 2)),
             QStringLiteral("12"));
    m_s.exec(QStringLiteral("delete from rv_period where accountyear=%1").arg(next + 2));
    for (const QString &year : added)
        m_s.exec(QStringLiteral("delete from rv_period where accountyear=") + year);
}

void tst_perdend::removeYear_refusedWhileDocumentsOrLocksExist()
{
    rvglobal1().setCompFiscalMon(1);
    Tfrm_zperdctl dialog;
    // The year is created without SetupForm, under the January start set by init.
    dialog.EditNewYear->setText(QStringLiteral("2031"));
    dialog.btn_createyear->click();
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_period where accountyear=2031")),
             QStringLiteral("12"));
    dialog.EditRemoveYear->setText(QStringLiteral("2031"));

    // a log entry of the business month 203101 (dated in December of the year before)
    m_s.exec(QStringLiteral("insert into rv_syslog (keyno, issuedate) values ('TSTRM1', '2030-12-28')"));
    m_s.boxes->clear();
    dialog.btn_removeyear->click();
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("Documents of ZSYSLOG are dated in Fiscal Year 2031, no REMOVE!"));
    m_s.exec(QStringLiteral("delete from rv_syslog where keyno='TSTRM1'"));

    // A single locked period blocks removal of the whole year, and all twelve rows stay.
    m_s.exec(QStringLiteral("update rv_period set islocked='Y' where tranyear='203107'"));
    m_s.boxes->clear();
    dialog.btn_removeyear->click();
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("Period 203107 is locked, the Fiscal Year cannot be removed!"));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_period where accountyear=2031")),
             QStringLiteral("12"));
    QCOMPARE(dialog.ProcessedFlag, QStringLiteral("Y")); // from the creation

    m_s.exec(QStringLiteral("update rv_period set islocked='N' where tranyear='203107'"));
    m_s.boxes->clear();
    dialog.btn_removeyear->click();
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_period where accountyear=2031")),
             QStringLiteral("0"));
    // Removing a year that no longer exists gives its own message.
    dialog.btn_removeyear->click();
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:该会计年度不存在,不能删除 !"));
    // Non-digits are refused before any lookup.
    dialog.EditRemoveYear->setText(QStringLiteral("abc"));
    dialog.btn_removeyear->click();
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:会计年度输入错误 !"));
}

void tst_perdend::monthDays_runFromTheDayAfterTheCutOff_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // A business month runs from the 21st of the month before to the 20th of its own month. For
    // 202611 that is 21 October to 20 November.
    QTest::newRow("November") << "202611" << QDate(2026, 10, 21) << QDate(2026, 11, 20);
    QTest::newRow("January, from December") << "202701" << QDate(2026, 12, 21) << QDate(2027, 1, 20);
    // The span is 21 February to 20 March whatever February's length is.
    QTest::newRow("March, from a short February") << "202603" << QDate(2026, 2, 21) << QDate(2026, 3, 20);
    // Impossible or non-numeric months give null dates on both ends.
    QTest::newRow("month 13") << "202613" << QDate() << QDate();
    QTest::newRow("not a month") << "2026AB" << QDate() << QDate();
}

void tst_perdend::monthDays_runFromTheDayAfterTheCutOff()
{
    QFETCH(QString, month);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const BusinessMonthDays days = business_month_days(month);
    QCOMPARE(days.first, first);
    QCOMPARE(days.last, last);
    // the lock test's month of each end is the month itself
    if (first.isValid()) {
        QCOMPARE(business_month_text(first), month);
        QCOMPARE(business_month_text(last), month);
        // The days just outside the span belong to the neighbouring months.
        QVERIFY(business_month_text(first.addDays(-1)) != month);
        QVERIFY(business_month_text(last.addDays(1)) != month);
    }
}

void tst_perdend::periodScreen_showsTheDaysTheLockCovers()
{
    // a receipt of 2039/11/24 belongs to December: the screen of November says where its days end
    m_s.exec(
        QStringLiteral("update or insert into rv_period (tranyear, accountyear, accountperiod, islocked) "
                       "values ('203911', 2039, 11, 'N') matching (tranyear)"));
    {
        auto host = openHost(doView, QStringLiteral("TRANYEAR='203911'"));
        auto *form = qobject_cast<Tfrm_zperddtl *>(host->ChildForm());
        QVERIFY(form);
        // The label spells out the span of 203911 as 21 October to 20 November, which is why 24
        // November counts as December.
        QCOMPARE(form->LabelDays->text(), QStringLiteral("203911 月份的单据日期: 2039/10/21 至 2039/11/20"));
        form->FormClose();
    }
    // a new month shows the days of the month being chosen
    auto host = openHost(doInsert, QStringLiteral("1=0"));
    auto *form = qobject_cast<Tfrm_zperddtl *>(host->ChildForm());
    QVERIFY(form);
    // Picks next year and the first month in the list. Under the January start from init, that is
    // period 1, whose days run from 21 December of this year to 20 January.
    form->DBCBox_Year->setCurrentIndex(
        form->DBCBox_Year->findText(QString::number(QDate::currentDate().year() + 1)));
    form->DBCBox_Month->setCurrentIndex(0);
    const int year = QDate::currentDate().year() + 1;
    QCOMPARE(form->LabelDays->text(), QStringLiteral("%1 月份的单据日期: %2/12/21 至 %3/01/20")
                                          .arg(QString::number(year) + QStringLiteral("01"))
                                          .arg(year - 1)
                                          .arg(year));
    form->FormClose();
    // The 203911 row was created by this test and is removed again.
    m_s.exec(QStringLiteral("delete from rv_period where tranyear='203911'"));
}

void tst_perdend::periodScreen_mapsThePeriodAndRefusesADuplicateOrAClockSetBack()
{
    rvglobal1().setCompFiscalMon(4);
    auto host = openHost(doInsert, QStringLiteral("1=0"));
    auto *form = qobject_cast<Tfrm_zperddtl *>(host->ChildForm());
    QVERIFY(form);
    QCOMPARE(host->windowTitle(), QStringLiteral("会计期间"));
    // The year list holds 41 entries, and a new period starts on the current year with the lock
    // box checked.
    QCOMPARE(form->DBCBox_Year->count(), 41);
    QVERIFY(form->DBCBox_Year->isEnabled());
    QCOMPARE(form->DBCBox_Year->currentText(), QString::number(QDate::currentDate().year()));
    QVERIFY(form->DBCB_ISLOCKED->isChecked());
    form->DBCBox_Year->setFocus();
    form->DBCBox_Year->setCurrentIndex(
        form->DBCBox_Year->findText(QString::number(QDate::currentDate().year() + 15)));
    form->DBCBox_Month->setFocus();
    form->DBCBox_Month->setCurrentIndex(11); // period 12
    form->DBCB_ISLOCKED->setFocus();
    host->btn_ok->click();
    // period 12 of a fiscal year starting in April is March of the next calendar year
    const QString tranYear = QString::number(QDate::currentDate().year() + 16) + QStringLiteral("03");
    QCOMPARE(
        m_s.scalar(QStringLiteral("select accountyear || '/' || accountperiod || '/' || islocked || '/' || "
                                  "tradingmonthstatus from rv_period where tranyear='%1'")
                       .arg(tranYear)),
        QStringLiteral("%1/12/Y/%2")
            .arg(QDate::currentDate().year() + 15)
            .arg(QString(32, QLatin1Char('O'))));

    // the same month again
    m_s.boxes->clear();
    auto again = openHost(doInsert, QStringLiteral("1=0"));
    auto *second = qobject_cast<Tfrm_zperddtl *>(again->ChildForm());
    second->DBCBox_Year->setFocus();
    second->DBCBox_Year->setCurrentIndex(
        second->DBCBox_Year->findText(QString::number(QDate::currentDate().year() + 15)));
    second->DBCBox_Month->setFocus();
    second->DBCBox_Month->setCurrentIndex(11);
    second->DBCB_ISLOCKED->setFocus();
    // A second insert of the same year and period is refused with the duplicate message.
    again->btn_ok->click();
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("该年月已经存在,不能重复!"));
    second->FormClose();

    // changed last by a clock ahead of the server's: the edit cannot be saved
    m_s.exec(
        QStringLiteral("update rv_period set lastupdate=dateadd(1 day to current_timestamp), islocked='N' "
                       "where tranyear='%1'")
            .arg(tranYear));
    m_s.boxes->clear();
    auto edit = openHost(doEdit, QStringLiteral("TRANYEAR='%1'").arg(tranYear));
    auto *third = qobject_cast<Tfrm_zperddtl *>(edit->ChildForm());
    // In edit mode the year cannot be changed.
    QVERIFY(!third->DBCBox_Year->isEnabled());
    third->DBCB_ISLOCKED->click();
    edit->btn_ok->click();
    QCOMPARE(
        m_s.boxes->last_text(),
        QStringLiteral("错误:您的电脑日期时间好像不对,请与管理员联系(当前日期时间小于最后修改日期时间)!"));
    QCOMPARE(m_s.scalar(QStringLiteral("select islocked from rv_period where tranyear='%1'").arg(tranYear)),
             QStringLiteral("N"));
    third->FormClose();
}

QStringList tst_perdend::storeOrder(const QString &vendorId, const QString &itemNo, double qty)
{
    // Two numbers from the genno generator: the first keys the order, and the second is the line's
    // SOURCENO, which is the value returned.
    const QString key = m_s.scalar(QStringLiteral("select tkeyno from genkeyno('genno')"));
    const QString source = m_s.scalar(QStringLiteral("select tkeyno from genkeyno('genno')"));
    // One line of qty pieces at price 1 in the item's own unit, so the amount equals qty, and the
    // header total equals qty as well.
    m_s.exec(QStringLiteral(
                 "insert into pol (KEYNO, ISEQ, ITEMNO, ITEMCNAME, GUIGE, WHUNITNO, UNITQTY, UNITNO, QTY,"
                 " USEQTY, UNITPRICE, AMOUNT, PRODDATE, PICI, BUYUSER, SOURCENO, STATUS)"
                 " select '%1', 1, itemno, cname, guige, unitvno, %2, unitvno, %2, 0, 1, %2,"
                 " current_date + 1, 'B1', 'Amy', '%3', 'O' from qxitem where itemno='%4'")
                 .arg(key)
                 .arg(qty)
                 .arg(source, itemNo));
    m_s.exec(QStringLiteral(
                 "insert into poh (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, OTAMT,"
                 " ALLAMT, PAIDAMT, REMARK, STATUS) values ('%1', 'PO', 'P%1', current_date, '%2', 'v', %3,"
                 " 0, %3, 0, '', 'O')")
                 .arg(key, vendorId)
                 .arg(qty));
    return {source};
}

void tst_perdend::clockCheck_comparesThisWorkstationsClock_notTheServers_data()
{
    QTest::addColumn<int>("serverAheadHours"); // how far the server's clock runs ahead of this one
    QTest::addColumn<int>("stampedHours");     // the row's last change, in hours from this clock's now
    QTest::addColumn<bool>("refused");
    // the server stamped the row an hour ago by its clock, which runs two days ahead: this workstation's
    // clock reads earlier than the stamp, as one set back does
    QTest::newRow("server ahead, stamp after this clock") << 48 << 47 << true;
    // the server runs a day behind: its clock is earlier than the stamp, this workstation's is not
    QTest::newRow("server behind, stamp before this clock") << -24 << -1 << false;
}

void tst_perdend::clockCheck_comparesThisWorkstationsClock_notTheServers()
{
    QFETCH(int, serverAheadHours);
    QFETCH(int, stampedHours);
    QFETCH(bool, refused);
    // Month 11 of year + 16. The clock-set-back test uses the same fiscal year Y+15 in its
    // tranyear, and this row is deleted again below.
    const QString tranYear = QStringLiteral("%1%2").arg(QDate::currentDate().year() + 16).arg(11);
    m_s.exec(QStringLiteral("delete from rv_period where tranyear='%1'").arg(tranYear));
    // lastupdate is the server's current time moved by stampedHours.
    m_s.exec(QStringLiteral("insert into rv_period (tranyear, accountyear, accountperiod, islocked, "
                            "tradingmonthstatus, accountmonthstatus, lastupdate) values ('%1', %2, 11, 'N', "
                            "'%3', '%3', dateadd(%4 hour to current_timestamp))")
                 .arg(tranYear)
                 .arg(QDate::currentDate().year() + 16)
                 .arg(QString(32, QLatin1Char('O')))
                 .arg(stampedHours));
    // Replaces the GET_SERVERTIMESTAMP procedure with one that returns the current time moved by
    // the given hours. owner returns an empty string on success.
    auto serverClock = [this](int hours) {
        return m_s.owner(QStringLiteral("create or alter procedure GET_SERVERTIMESTAMP returns (OTIMESTAMP "
                                        "timestamp) as begin OTIMESTAMP = dateadd(%1 hour to "
                                        "current_timestamp); suspend; end")
                             .arg(hours));
    };
    QCOMPARE(serverClock(serverAheadHours), QString());
    // Puts back a zero shift even when a comparison below ends the test early.
    auto restore = qScopeGuard([&] { serverClock(0); });
    m_s.boxes->clear();
    auto edit = openHost(doEdit, QStringLiteral("TRANYEAR='%1'").arg(tranYear));
    auto *form = qobject_cast<Tfrm_zperddtl *>(edit->ChildForm());
    form->DBCB_ISLOCKED->click();
    edit->btn_ok->click();
    const QString setBack =
        QStringLiteral("错误:您的电脑日期时间好像不对,请与管理员联系(当前日期时间小于最后修改日期时间)!");
    // Refused exactly when the set-back message was the last one shown. The lock must stay N when
    // refused and become Y when saved.
    QCOMPARE(m_s.boxes->last_text() == setBack, refused);
    QCOMPARE(m_s.scalar(QStringLiteral("select islocked from rv_period where tranyear='%1'").arg(tranYear)),
             refused ? QStringLiteral("N") : QStringLiteral("Y"));
    form->FormClose();
    // the later tests clear the far years: a locked month could not go
    m_s.exec(QStringLiteral("update rv_period set islocked='N' where tranyear='%1'").arg(tranYear));
    m_s.exec(QStringLiteral("delete from rv_period where tranyear='%1'").arg(tranYear));
}

void tst_perdend::monthEnd_locksTheMonthForReceipts_refusalShowsTheReason()
{
    // The business month of a date a month ago is closed; today's month stays open.
    const QDate today = QDate::currentDate();
    // Day 10 of last month lies before the cut-off on the 20th, so its business month is that
    // calendar month.
    const QDate earlier(today.addMonths(-1).year(), today.addMonths(-1).month(), 10);
    const QString closing = business_month_text(earlier);
    // Makes sure the month exists with all days and the month end open.
    m_s.exec(
        QStringLiteral("update or insert into rv_period (tranyear, accountyear, accountperiod, islocked, "
                       "tradingmonthstatus, accountmonthstatus) values ('%1', %2, %3, 'N', '%4', '%4') "
                       "matching (tranyear)")
            .arg(closing)
            .arg(earlier.year())
            .arg(earlier.month())
            .arg(QString(32, QLatin1Char('O'))));
    QVERIFY(!is_month_locked(earlier));

    Tfrm_perdend dialog;
    dialog.KeyValue = closing;
    dialog.SetupForm();
    QCOMPARE(dialog.EditMonth->text(), closing);
    QCOMPARE(dialog.EditYear->text(), closing.left(4));
    // The dialog works through its month-end and year-end buttons, and its OK button stays hidden.
    QVERIFY(!dialog.btn_ok->isVisible());

    // The earliest period before the one being closed. If one exists, the first month end must be
    // refused and must name it.
    const QString firstOpen =
        m_s.scalar(QStringLiteral("select min(tranyear) from rv_period where tranyear<'%1'").arg(closing));
    if (!firstOpen.isEmpty()) {
        // months close in order: the first open month before it is named
        dialog.btn_monthend->click();
        QCOMPARE(m_s.boxes->last_text(),
                 QStringLiteral("Error: Period %1 before %2 is not closed yet (accounting)")
                     .arg(firstOpen, closing));
        QVERIFY(!is_month_locked(earlier));
        // The processed flag reads Y even though the month end was refused.
        QCOMPARE(dialog.ProcessedFlag, QStringLiteral("Y"));
        const QStringList before =
            m_s.scalar(QStringLiteral("select list(tranyear, ',') from (select tranyear from "
                                      "rv_period where tranyear<'%1' order by tranyear)")
                           .arg(closing))
                .split(QLatin1Char(','));
        // Closes every earlier month in ascending order, so the chosen month then passes the order
        // check.
        for (const QString &month : before) {
            dialog.EditMonth->setText(month);
            dialog.btn_monthend->click();
        }
        dialog.EditMonth->setText(closing);
    }
    m_s.boxes->clear();
    dialog.btn_monthend->click();
    QCOMPARE(errors_shown(*m_s.boxes), QStringList());
    // The last box is the confirmation question, with year and month as plain numbers.
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("处理 %1 年 %2 月吗?").arg(earlier.year()).arg(earlier.month()));
    // YCC means locked, month end done (character 32 of the accounting status), and day 1 of the
    // trading status closed.
    QCOMPARE(m_s.scalar(QStringLiteral(
                            "select islocked || substring(accountmonthstatus from 32 for 1) || "
                            "substring(tradingmonthstatus from 1 for 1) from rv_period where tranyear='%1'")
                            .arg(closing)),
             QStringLiteral("YCC"));
    QVERIFY(is_month_locked(earlier));

    // a month without a period row
    m_s.boxes->clear();
    dialog.EditMonth->setText(QStringLiteral("250001"));
    dialog.btn_monthend->click();
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Error: Period 250001 does not exist"));

    // A receipt dated in the closed month is refused; dated today it is stored.
    const QString vendorId =
        m_s.scalar(QStringLiteral("select vendorid from vendor order by vendorid rows 1"));
    const QString itemNo = m_s.scalar(QStringLiteral(
        "select itemno from qxitem where unitvno='PCS' and whvno='WH01' order by itemno rows 1"));
    // An open order of 4 pieces, for the receipt to import.
    storeOrder(vendorId, itemNo, 4);
    QPointer<Tfrm_stockin> f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omNew);
    type_into(f->Lookup_VENDORID, vendorId);
    bool imported = false;
    QTimer poll;
    poll.setInterval(5);
    // The order picker opens modally inside the import click. The poll selects all, confirms once,
    // and the imported flag stops any second answer.
    connect(&poll, &QTimer::timeout, f, [&] {
        auto *picker = qobject_cast<Tfrm_SelPO *>(QApplication::activeModalWidget());
        if (!picker || !picker->isVisible() || imported)
            return;
        imported = true;
        poll.stop();
        picker->btn_selAll->click();
        picker->btn_ok->click();
    });
    poll.start();
    click(f->btn_DaoRu);
    QVERIFY(imported);
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    // A book date in the closed month is refused with the lock message, and no receipt header is
    // stored.
    f->ds_qxh->FieldByName(QStringLiteral("BOOKDATE"))->setValue(QDateTime(earlier, QTime(0, 0)));
    m_s.boxes->clear();
    click(f->btn_ok);
    QCOMPARE(m_s.boxes->last_text(), month_locked_message(earlier));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from stockinh")), QStringLiteral("0"));
    // The same receipt dated today is stored.
    f->ds_qxh->FieldByName(QStringLiteral("BOOKDATE"))->setValue(QDateTime(today, QTime(0, 0)));
    click(f->btn_ok);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from stockinh")), QStringLiteral("1"));
    delete f.data();
}

void tst_perdend::yearEnd_runsTheMonthEndsAndLocksTheYear()
{
    // A fiscal year of its own, far from the months the other tests close.
    rvglobal1().setCompFiscalMon(4);
    // Clears every period from 2040 on, so fiscal 2041 can be created fresh.
    m_s.exec(QStringLiteral("delete from rv_period where tranyear>='2040'"));
    Tfrm_zperdctl create;
    create.EditNewYear->setText(QStringLiteral("2041"));
    create.btn_createyear->click();
    // the months before the created year are closed; the created year's rows are left as created
    m_s.exec(QStringLiteral(
        "update or insert into rv_period (tranyear, accountyear, accountperiod, "
        "accountmonthstatus, tradingmonthstatus) values ('204103', 2040, 12, rpad('', 32, 'C'), "
        "rpad('', 32, 'C')) matching (tranyear)"));
    // Closes both ledgers of every month before 204104, so the order checks below only concern
    // fiscal 2041.
    m_s.exec(QStringLiteral("update rv_period set accountmonthstatus=rpad('', 32, 'C'), "
                            "tradingmonthstatus=rpad('', 32, 'C') where tranyear<'204104'"));
    // Returns three characters: the lock (N when null), the accounting month end, and the trading
    // month end, both taken from character 32. NOO means an open month.
    const auto monthState = [this](const QString &month) {
        return m_s.scalar(
            QStringLiteral("select coalesce(islocked, 'N') || substring(accountmonthstatus from 32 "
                           "for 1) || substring(tradingmonthstatus from 32 for 1) from rv_period "
                           "where tranyear='%1'")
                .arg(month));
    };

    Tfrm_perdend dialog;
    dialog.KeyValue = QStringLiteral("204104");
    // Key 204104 gives the year 2041.
    dialog.SetupForm();
    QCOMPARE(dialog.EditYear->text(), QStringLiteral("2041"));

    // a month of the created year closes only after the months before it
    dialog.EditMonth->setText(QStringLiteral("204106"));
    m_s.boxes->clear();
    dialog.btn_monthend->click();
    // 204106 is refused while 204104 is still open, and it stays NOO.
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("Error: Period 204104 before 204106 is not closed yet (accounting)"));
    QCOMPARE(monthState(QStringLiteral("204106")), QStringLiteral("NOO"));
    // the trading month end refused after the accounting one would pass: neither is done
    m_s.exec(
        QStringLiteral("update rv_period set accountmonthstatus=rpad('', 32, 'C') where tranyear='204104'"));
    dialog.EditMonth->setText(QStringLiteral("204105"));
    m_s.boxes->clear();
    dialog.btn_monthend->click();
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("Error: Period 204104 before 204105 is not closed yet (trading)"));
    QCOMPARE(monthState(QStringLiteral("204105")), QStringLiteral("NOO"));
    QVERIFY(!is_month_locked(QDate(2041, 5, 10)));
    // Reopens 204104's accounting, so its month end below closes both ledgers together.
    m_s.exec(
        QStringLiteral("update rv_period set accountmonthstatus=rpad('', 32, 'O') where tranyear='204104'"));
    // in order, the month end closes both ledgers of the month
    dialog.EditMonth->setText(QStringLiteral("204104"));
    m_s.boxes->clear();
    dialog.btn_monthend->click();
    QCOMPARE(errors_shown(*m_s.boxes), QStringList());
    QCOMPARE(monthState(QStringLiteral("204104")), QStringLiteral("YCC"));
    m_s.boxes->clear();
    dialog.btn_yearend->click(); // without its month ends
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("Error: Period 204105 is not closed yet (accounting); run the month end first"));
    // The refused year end locked nothing further: only 204104 is locked.
    QCOMPARE(
        m_s.scalar(QStringLiteral("select count(*) from rv_period where accountyear=2041 and islocked='Y'")),
        QStringLiteral("1"));

    // With this box checked, the year end runs the open month ends first and then locks all twelve
    // periods.
    dialog.CheckMonthEnd->setChecked(true);
    m_s.boxes->clear();
    dialog.btn_yearend->click();
    QCOMPARE(errors_shown(*m_s.boxes), QStringList());
    QCOMPARE(dialog.ProcessedFlag, QStringLiteral("Y"));
    QCOMPARE(m_s.scalar(
                 QStringLiteral("select count(*) from rv_period where accountyear=2041 and islocked='Y' and "
                                "substring(tradingmonthstatus from 32 for 1)='C'")),
             QStringLiteral("12"));
    // With an April start, 10 March 2042 falls in 204203, period 12 of fiscal 2041, which is now
    // locked.
    QVERIFY(is_month_locked(QDate(2042, 3, 10)));
    // A year with letters is refused with the year message.
    dialog.EditYear->setText(QStringLiteral("20x1"));
    dialog.btn_yearend->click();
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:年度输入错误 !"));
}

QTEST_MAIN(tst_perdend)
#include "tst_perdend.moc"
