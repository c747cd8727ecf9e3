// The setup wizard as the administrator runs it from the menu: the page checks, Finish storing the row
// with SEQNO 1 and changing the running program's settings, Cancel leaving the row as it was.

#include "support/screen_fixture.h"

#include "framework/kwedits.h"
#include "shell/setparm.h"
#include "shell/setparm_rules.h"
#include "shell/zmainmenu.h"
#include "shell/zpass.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

// Typed over what the edit holds, without Enter (which would press the wizard's default button).
void retype(QLineEdit *edit, const QString &text)
{
    // Ctrl+A selects the whole text, so the typed text replaces it.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

} // namespace

// The cases share one session and one database, and nothing restores the setup table between them.
// init only resets the report date format and the recorded boxes before each case.
class tst_setparm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void dueDays_labelsAndOrder();
    void pageChecks_refuseTheMoveWithTheirMessages();
    void finish_storesSeqnoOneAndTheProgramUsesTheNewDateFormat();
    void cancel_leavesTheRowUnchanged();
    void emptyTable_finishMakesTheRowWithSeqnoOne();

private:
    // Every setup row as seqno:alias:dateformat:periodmonth:dueday2:languageid, with nulls as
    // empty strings, joined by "|" through the list aggregate.
    QString setupRow() const;
    ScreenSession m_s;
};

void tst_setparm::initTestCase()
{
    QVERIFY(m_s.start());
    register_login_forms();
}

void tst_setparm::init()
{
    // Reset before each case, so the dd/mm/yyyy that the Finish case expects can only come from
    // the wizard.
    rvglobal1().setRptDateFormat(QStringLiteral("yyyy/mm/dd"));
    m_s.boxes->clear();
}

void tst_setparm::cleanupTestCase()
{
    m_s.stop<Tfrm_setparm>();
}

QString tst_setparm::setupRow() const
{
    return m_s.scalar(
        QStringLiteral("select list(seqno || ':' || coalesce(compalias, '') || ':' || "
                       "coalesce(dateformat, '') || ':' || coalesce(periodmonth, '') || ':' || "
                       "coalesce(dueday2, '') || ':' || coalesce(languageid, ''), '|') from setup"));
}

void tst_setparm::dueDays_labelsAndOrder()
{
    // Each label runs from its day to the next day minus one, and the last one runs to 9999. For
    // example, 30 and 60 give "30-59".
    QCOMPARE(due_day_labels({0, 30, 60, 90, 120}),
             QStringList({QStringLiteral("0-29"), QStringLiteral("30-59"), QStringLiteral("60-89"),
                          QStringLiteral("90-119"), QStringLiteral("120-9999")}));
    QCOMPARE(due_day_order_refusal({0, 30, 60, 90, 120}), QString());
    // Days must strictly increase, so an equal pair is refused too. The message numbers the pair
    // from 1: indexes 1 and 2 are Due Days 2 and 3.
    QCOMPARE(due_day_order_refusal({0, 30, 30, 90, 120}),
             QStringLiteral("Error: Due Day 2 must be smaller than Due Day 3!"));
    // Every pair is out of order here, yet only the first one, Due Days 1 and 2, is reported.
    QCOMPARE(due_day_order_refusal({50, 30, 10, 5, 1}),
             QStringLiteral("Error: Due Day 1 must be smaller than Due Day 2!"));
}

void tst_setparm::pageChecks_refuseTheMoveWithTheirMessages()
{
    // One letter type, LT1, and three accounts: 3000 of type XX and level G, 3100 of type LI and
    // level D, and 3200 of type LI and level G. The account page checks tell these apart.
    m_s.exec(QStringLiteral("insert into lettertypem (lettertypeid) values ('LT1')"));
    m_s.exec(QStringLiteral(
        "insert into accm (accountno, description, typeid, levelno, status, currencyid) values "
        "('3000', 'Capital', 'XX', 'G', 'O', 'RMB')"));
    m_s.exec(QStringLiteral(
        "insert into accm (accountno, description, typeid, levelno, status, currencyid) values "
        "('3100', 'Retained', 'LI', 'D', 'O', 'RMB')"));
    m_s.exec(QStringLiteral(
        "insert into accm (accountno, description, typeid, levelno, status, currencyid) values "
        "('3200', 'Group', 'LI', 'G', 'O', 'RMB')"));
    Tfrm_setparm wizard;
    wizard.show();
    QCOMPARE(wizard.currentId(), int(Tfrm_setparm::pageCompany));
    QCOMPARE(wizard.LabelDueDay.at(0)->text(), QStringLiteral("30-59")); // the stored days
    wizard.next();
    QCOMPARE(wizard.currentId(), int(Tfrm_setparm::pageCASE));

    struct Case
    {
        std::function<void()> set;
        QString message;
    };
    // Each change is applied on top of the ones before it. The third case clears the bad letter
    // type, and the second already put Due Day 3 back to 90.
    const QList<Case> casePage = {
        {[&] { wizard.SpinDueDay.at(2)->setValue(30); },
         QStringLiteral("Error: Due Day 2 must be smaller than Due Day 3!")},
        {[&] {
             // Back to 90 so that only the letter type is wrong in this case.
             wizard.SpinDueDay.at(2)->setValue(90);
             wizard.EditLetterType.at(3)->setText(QStringLiteral("NOPE"));
         },
         QStringLiteral("Error: Letter Type 4 not found!")},
        {[&] {
             wizard.EditLetterType.at(3)->clear();
             wizard.EditLetterType.at(0)->setText(QStringLiteral("LT1"));
         },
         QString()},
    };
    // A non-empty message means a box with that text and the page stays. An empty one means no
    // box, and the wizard moves on to the next page.
    for (const Case &c : casePage) {
        m_s.boxes->clear();
        c.set();
        wizard.next();
        QCOMPARE(m_s.boxes->last_text(), c.message);
        QCOMPARE(wizard.currentId(),
                 int(c.message.isEmpty() ? Tfrm_setparm::pageAccount : Tfrm_setparm::pageCASE));
    }
    // Labels are recomputed from the current spin values. The last label ends at 9999, as
    // due_day_labels gives.
    wizard.btn_RefreshDueDayLabelClick();
    QCOMPARE(wizard.LabelDueDay.at(1)->text(), QStringLiteral("60-89"));
    QCOMPARE(wizard.LabelDueDay.at(4)->text(), QStringLiteral("180-9999"));

    const QList<Case> accountPage = {
        {[&] { wizard.EditCurrentPLAccount->setText(QStringLiteral("3100")); },
         QStringLiteral("Error: Current P/L Account not found!")}, // exists, but not of type "XX"
        {[&] {
             wizard.EditCurrentPLAccount->setText(QStringLiteral("3000"));
             wizard.EditRetainEarningAccount->setText(QStringLiteral("3200"));
         },
         QStringLiteral("Error: Retain Earning Account not found!")}, // a group account
        {[&] { wizard.EditRetainEarningAccount->setText(QStringLiteral("3100")); }, QString()},
    };
    for (const Case &c : accountPage) {
        m_s.boxes->clear();
        c.set();
        wizard.next();
        QCOMPARE(m_s.boxes->last_text(), c.message);
        QCOMPARE(wizard.currentId(),
                 int(c.message.isEmpty() ? Tfrm_setparm::pageReport : Tfrm_setparm::pageAccount));
    }
    // The wizard is left without Finish, so nothing checked here is stored.
    wizard.reject();
}

void tst_setparm::finish_storesSeqnoOneAndTheProgramUsesTheNewDateFormat()
{
    // The stored settings row must already have SEQNO 1, so Finish updates that row instead of
    // adding one.
    QVERIFY(setupRow().startsWith(QLatin1String("1:")));
    bool ran = false;
    // The lambda runs when the menu shows the wizard. ran proves the dispatch really opened it.
    when_shown<Tfrm_setparm>([&](Tfrm_setparm *wizard) {
        ran = true;
        QVERIFY(wizard->EditDBOPort->isReadOnly());
        retype(wizard->EditCompAlias, QStringLiteral("new co"));
        // The alias is forced into capitals as it is typed.
        QCOMPARE(wizard->EditCompAlias->text(), QStringLiteral("NEW CO"));
        wizard->ComboDateFormat->setCurrentIndex(
            wizard->ComboDateFormat->findText(QStringLiteral("dd/mm/yyyy")));
        wizard->RadioEnglish->setChecked(true);
        // Four calls walk Company, CASE, Account and Report to Email. Each page check passes with
        // the stored values plus the changes made here.
        wizard->next();
        // The second spin is the dueday2 column, so 31 shows up in the stored row below.
        wizard->SpinDueDay.at(1)->setValue(31);
        wizard->next();
        wizard->SpinPeriodMonth->setValue(4);
        wizard->next();
        wizard->next();
        QCOMPARE(wizard->currentId(), int(Tfrm_setparm::pageEmail));
        // the last page has no Next: Alt+N, pressed once more, types nothing into the field
        const QString server = wizard->EditSMTPServer->text();
        wizard->EditSMTPServer->setFocus();
        QTRY_VERIFY(wizard->EditSMTPServer->hasFocus());
        QTest::keyClick(wizard->EditSMTPServer, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(wizard->EditSMTPServer->text(), server);
        QCOMPARE(wizard->currentId(), int(Tfrm_setparm::pageEmail));
        m_s.boxes->clear();
        wizard->button(QWizard::FinishButton)->click();
    });
    std::unique_ptr<Tfrm_zmainmenu> menu(make_form<Tfrm_zmainmenu>());
    QVERIFY(!menu->windowTitle().contains(QStringLiteral("NEW CO")));
    // SETPARM is dispatched as SUPERVISOR.
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    menu->dispatch_program(QStringLiteral("SETPARM"));
    QVERIFY(ran);
    // the main window shows the new alias at once
    QVERIFY2(menu->windowTitle().startsWith(QStringLiteral("NEW CO")), qPrintable(menu->windowTitle()));
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Setup Wizard is Completed."));
    // Seqno 1, the typed alias, the chosen format, period month 4, due day 2 of 31, and language E
    // from the English radio button.
    QCOMPARE(setupRow(), QStringLiteral("1:NEW CO:dd/mm/yyyy:4:31:E"));
    QCOMPARE(rvglobal1().CompAliasName(), QStringLiteral("NEW CO"));
    QCOMPARE(rvglobal1().CompFiscalMon(), 4);
    QCOMPARE(rvglobal1().RptDateFormat(), QStringLiteral("dd/mm/yyyy"));
    // the date edits opened from now on show and read that format
    TKWDateEdit edit;
    // 7 March 2026 in dd/mm/yyyy reads "07/03/2026".
    edit.setDate(QDate(2026, 3, 7));
    QCOMPARE(edit.text(), QStringLiteral("07/03/2026"));
}

void tst_setparm::cancel_leavesTheRowUnchanged()
{
    const QString before = setupRow();
    {
        Tfrm_setparm wizard;
        wizard.show();
        retype(wizard.EditCompAlias, QStringLiteral("CHANGED"));
        // Index 0 differs from the stored format, so Cancel has a real change to throw away.
        wizard.ComboDateFormat->setCurrentIndex(0);
        wizard.next();
        wizard.SpinDueDay.at(1)->setValue(45);
        wizard.button(QWizard::CancelButton)->click();
        // The Cancel message shows while the wizard still exists.
        QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Setup Wizard is Cancelled."));
    }
    QCOMPARE(setupRow(), before);
    // The setup dataset is left closed once the wizard is gone.
    QVERIFY(!dm_master1->cds_setup->Active());
}

void tst_setparm::emptyTable_finishMakesTheRowWithSeqnoOne()
{
    // a row that is not the first: the wizard does not take it for the settings row
    m_s.exec(QStringLiteral("delete from setup"));
    m_s.exec(QStringLiteral("insert into setup (seqno, compalias) values (7, 'OTHER')"));
    {
        Tfrm_setparm wizard;
        wizard.show();
        // The alias is empty because the row with SEQNO 7 is not loaded as the settings row.
        QVERIFY(wizard.EditCompAlias->text().isEmpty());
        retype(wizard.EditCompAlias, QStringLiteral("FIRST"));
        wizard.SpinMaxTry->setValue(3);
        wizard.next();
        for (int n = 0; n < 5; ++n)
            wizard.SpinDueDay.at(n)->setValue(n * 30);
        // Account and Report, then Email.
        for (int i = 0; i < 3; ++i)
            wizard.next();
        QCOMPARE(wizard.currentId(), int(Tfrm_setparm::pageEmail));
        wizard.button(QWizard::FinishButton)->click();
    }
    // The new row is SEQNO 1 with alias FIRST and 3 login tries. Row 7 is left as it was.
    QCOMPARE(m_s.scalar(
                 QStringLiteral("select list(seqno || compalias || coalesce(userloginmaxtry, ''), ',') from "
                                "(select * from setup order by seqno)")),
             QStringLiteral("1FIRST3,7OTHER"));
}

QTEST_MAIN(tst_setparm)
#include "tst_setparm.moc"
