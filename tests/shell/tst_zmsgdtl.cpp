// User messages against a private database: the search condition (a quote in the text, the whole
// to-day) run as the list runs it, the receiver-only part of a message, and the message list report
// that shows the user only his own messages, with their text.

#include "edit_host_fixture.h"

#include "dataaccess/routines/sql_builders.h"
#include "framework/kwedits.h"
#include "framework/report_output.h"
#include "framework/zlst.h"
#include "shell/zcheck.h"
#include "shell/zmainmenu.h"
#include "shell/zmsgdtl.h"
#include "shell/zmsgmas1.h"
#include "shell/zusrdtl.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Works as user QA1 by default against messages that the owner inserts once in initTestCase; every
// test logs in again in init.
class tst_zmsgdtl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void search_findsTextWithAQuote_andTheWholeLastDay();
    void receiverOnly_setsStatusAndAction_othersCannot();
    void report_listsOnlyTheUsersOwnMessages_withTheirText();
    void receiver_opensFromTheList_readsAndMarksRead();
    void copy_isANewMessageOfTheUser_sentNow_data();
    void copy_isANewMessageOfTheUser_sentNow();

private:
    // The keys of the messages the search dialog's condition selects, sorted.
    QString found(Tfrm_zmsgselect *dialog) const;
    ScreenSession m_session;
    // Temporary folder that receives the report PDF and is removed with the test object.
    QTemporaryDir m_dir;
    // Path of the last PDF written by the preview handler; it is cleared before a report runs, so
    // an empty path means no report reached the preview.
    QString m_pdf;
};

void tst_zmsgdtl::initTestCase()
{
    QVERIFY(m_session.start());
    register_admin_forms();
    register_admin3_forms();
    // clerks who log in with their id as password; their messages to each other are written by the owner,
    // since the database stores a message only in the name of the user logged in
    for (const char *user : {"QA1", "QA2", "QA3"})
        QVERIFY(m_session.fx->addUser(QLatin1String(user), QLatin1String(user), 1));
    // M1 is unread from QA1 to QA2 late on the last day of a month, M2 is unread from QA2 to QA1,
    // M3 is a read QA2-to-QA3 message of the next month with an action, and M4 is unread from QA3
    // to QA1; the doubled quote is SQL escaping for one quote.
    const char *messages[] = {
        "('M1', 'U', '2025-03-31 18:00:00', 'QA1', 'QA2', 'Call O''Brien today', null)",
        "('M2', 'U', '2025-03-10 09:00:00', 'QA2', 'QA1', 'Call OBrien today', null)",
        "('M3', 'R', '2025-04-01 08:00:00', 'QA2', 'QA3', 'Stock count O''Brien', 'done')",
        "('M4', 'U', '2025-03-15 10:00:00', 'QA3', 'QA1', 'Meeting moved', null)",
    };
    // owner() returns an error text, and an empty one means the insert succeeded.
    for (const char *values : messages)
        QCOMPARE(
            m_session.owner(QStringLiteral("insert into RV_USERMSG (KEYNO, STATUS, SENDDATE, SENDFROMUSERID, "
                                           "SENDTOUSERID, MSG, USERACTION) values ")
                            + QString::fromLatin1(values)),
            QString());
    // Replaces the on-screen preview: every previewed report is written to a PDF in the temporary
    // folder, whose path is kept in m_pdf.
    set_report_preview_handler([this](TReportPages &pages, const TReportPreviewOptions &) {
        m_pdf = m_dir.filePath(QStringLiteral("messages.pdf"));
        write_report_pdf(pages, m_pdf, QStringLiteral("messages"));
    });
}

// Each test begins as QA1, with the record of shown message boxes cleared so that errors_shown
// reports only this test's boxes.
void tst_zmsgdtl::init()
{
    QVERIFY(m_session.fx->loginAs(QStringLiteral("QA1"), QStringLiteral("QA1")));
    m_session.boxes->clear();
}

void tst_zmsgdtl::cleanupTestCase()
{
    set_report_preview_handler(nullptr);
    m_session.stop<Tfrm_zdtl>();
}

// Build_Filter fills the order and the where clause; the clause selects keys sorted in a subquery,
// and list() joins them into one string such as "M1,M2,M4".
QString tst_zmsgdtl::found(Tfrm_zmsgselect *dialog) const
{
    QString order, filter;
    dialog->Build_Filter(order, filter);
    return m_session.scalar(
        QStringLiteral("select list(KEYNO, ',') from (select KEYNO from RV_USERMSG where ") + filter
        + QStringLiteral(" order by KEYNO)"));
}

void tst_zmsgdtl::search_findsTextWithAQuote_andTheWholeLastDay()
{
    std::unique_ptr<Tfrm_zmsgselect> dialog(make_form<Tfrm_zmsgselect>());
    // both lists offer "no condition" first, then every user
    QCOMPARE(dialog->ComboBoxSender->itemText(0), QString());
    QVERIFY(dialog->ComboBoxReceiver->findText(QStringLiteral("QA3")) > 0);
    // The from-date starts at 1 January of the current year.
    QCOMPARE(dialog->EditFromDate->date(), QDate(QDate::currentDate().year(), 1, 1));

    // The range ends on the last day of the month, yet M1 sent that evening is found, so the
    // to-date covers the whole day; M3 of the next month is left out.
    dialog->EditFromDate->setDate(QDate(2025, 3, 1));
    dialog->EditToDate->setDate(QDate(2025, 3, 31));
    // the message of 31 March at 18:00 is in; April is out
    QCOMPARE(found(dialog.get()), QStringLiteral("M1,M2,M4"));

    dialog->EditToDate->setDate(QDate(2025, 4, 30));
    // Lower-case text with a quote: the condition must double the quote and use "containing",
    // which matches M1 and M3 whatever their case.
    dialog->EditMSG->setText(QStringLiteral("o'brien"));
    QString order, filter;
    dialog->Build_Filter(order, filter);
    QVERIFY2(filter.contains(QLatin1String("Msg containing 'o''brien'")), qPrintable(filter));
    QCOMPARE(order, QStringLiteral("SendFromUserID"));
    QCOMPARE(found(dialog.get()), QStringLiteral("M1,M3"));

    // One search per case: a sender or receiver name (empty for no condition), an action text, a
    // status button id, and the keys expected.
    struct Case
    {
        QString sender, receiver, action;
        int status;
        QString keys;
    };
    const QList<Case> cases = {
        {QStringLiteral("QA2"), QString(), QString(), 0, QStringLiteral("M3")},
        {QString(), QStringLiteral("QA2"), QString(), 0, QStringLiteral("M1")},
        {QString(), QString(), QStringLiteral("DON"), 0, QStringLiteral("M3")},
        {QString(), QString(), QString(), 1, QStringLiteral("M1")},
        {QString(), QString(), QString(), 2, QStringLiteral("M3")},
    };
    // The message text "o'brien" stays set for every case, so each case narrows the results from
    // M1 and M3 only; status button 1 keeps the unread M1, button 2 the read M3, and action "DON"
    // matches "done".
    for (const Case &c : cases) {
        // findText gives -1 for a name not in the list, which qMax turns into index 0, the "no
        // condition" item.
        dialog->ComboBoxSender->setCurrentIndex(qMax(0, dialog->ComboBoxSender->findText(c.sender)));
        dialog->ComboBoxReceiver->setCurrentIndex(qMax(0, dialog->ComboBoxReceiver->findText(c.receiver)));
        dialog->EditUserAction->setText(c.action);
        dialog->StatusButtons->button(c.status)->setChecked(true);
        QCOMPARE(found(dialog.get()), c.keys);
    }
}

// Only the receiver of a message may set its status and note an action; the sender sees the text
// with those inputs disabled.
void tst_zmsgdtl::receiverOnly_setsStatusAndAction_othersCannot()
{
    {
        // QA1 sent M1 to QA2: he reads the message but cannot mark it or note an action
        auto host = open_edit_host(QStringLiteral("ZMSGDTL"), doEdit, QStringLiteral("KEYNO='M1'"),
                                   QStringLiteral("KEYNO"));
        // The inner block closes the first host before the second opens on M2.
        auto *form = qobject_cast<Tfrm_zmsgdtl *>(host->ChildForm());
        QVERIFY(form);
        QCOMPARE(form->EditMSG->text(), QStringLiteral("Call O'Brien today"));
        QVERIFY(!form->GroupBoxReceiver->isEnabled());
        QVERIFY(!form->btn_sendmsg->isEnabled());
        form->FormClose();
    }
    // M2 was sent to QA1: he marks it read and notes what he did
    auto host = open_edit_host(QStringLiteral("ZMSGDTL"), doEdit, QStringLiteral("KEYNO='M2'"),
                               QStringLiteral("KEYNO"));
    auto *form = qobject_cast<Tfrm_zmsgdtl *>(host->ChildForm());
    QVERIFY(form);
    QVERIFY(form->GroupBoxReceiver->isEnabled());
    // Button 0 is checked for the unread status 'U', and clicking button 1 marks the message read.
    QVERIFY(form->StatusButtons->button(0)->isChecked());
    form->StatusButtons->button(1)->click();
    type_into(form->EditUserAction, QStringLiteral("Called him"));
    host->btn_ok->click();
    QCOMPARE(errors_shown(*m_session.boxes), QStringList());
    // One concatenated value checks the read status, the action and LASTSTAFF, which is set to the
    // logged-in user QA1.
    QCOMPARE(m_session.scalar(QStringLiteral("select STATUS || '|' || USERACTION || '|' || LASTSTAFF from "
                                             "RV_USERMSG where KEYNO='M2'")),
             QStringLiteral("R|Called him|QA1"));
}

// Runs the message list report as QA3, which must list only messages sent by or to QA3, and checks
// the text of the PDF written by the preview handler.
void tst_zmsgdtl::report_listsOnlyTheUsersOwnMessages_withTheirText()
{
    rvglobal1().setUserCode(QStringLiteral("QA3"));
    std::unique_ptr<Tfrm_zmsgmas1> report(make_form<Tfrm_zmsgmas1>());
    report->LoadDefaultParams();
    // The report's default from-date is the first day of the current month.
    QCOMPARE(report->EditFromDate->date(),
             QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    // Clearing both dates and choosing status button 0 drops every date and status condition,
    // leaving only the restriction to the user's own messages.
    report->EditFromDate->clear();
    report->EditToDate->clear();
    report->StatusButtons->button(0)->setChecked(true);
    m_pdf.clear();
    // Running the report calls the preview handler set in initTestCase, which writes the PDF and
    // stores its path in m_pdf.
    report->RunReport();
    TdbOClientDataset *rows = report->ds_master;
    QVERIFY(rows);
    QStringList seen;
    for (rows->First(); !rows->Eof(); rows->Next())
        seen << rows->FieldByName(QStringLiteral("KEYNO"))->asString().trimmed() + QLatin1Char(':')
                    + rows->FieldByName(QStringLiteral("MSG"))->asString();
    // M4 (sent by QA3) and M3 (sent to QA3) are listed; M1 and M2, between QA1 and QA2, are not.
    QCOMPARE(seen,
             (QStringList{QStringLiteral("M4:Meeting moved"), QStringLiteral("M3:Stock count O'Brien")}));

    // a date range with the whole last day, and the status
    report->EditFromDate->setDate(QDate(2025, 3, 1));
    report->EditToDate->setDate(QDate(2025, 3, 31));
    report->StatusButtons->button(1)->setChecked(true);
    // The report's SQL runs here as a subquery: over one month including its last day and with
    // status button 1, only the unread M4 is left.
    QCOMPARE(m_session.scalar(QStringLiteral("select list(KEYNO) from (") + report->Build_sql()
                              + QStringLiteral(")")),
             QStringLiteral("M4"));
    // The PDF text check needs both a written PDF and the pdftotext tool on the path; without them
    // the rest is skipped.
    if (m_pdf.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_pdf, QStringLiteral("-")});
    // Waits up to 60 seconds for the tool; -layout keeps the report's lines and "-" sends the text
    // to standard output.
    p.waitForFinished(60000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("USER MESSAGE LOG LIST")), qPrintable(text.left(400)));
    QVERIFY(text.contains(QStringLiteral("Meeting moved")) && text.contains(QStringLiteral("done")));
    // No text of QA1's or QA2's messages may appear in QA3's report.
    QVERIFY(!text.contains(QStringLiteral("Call O")));
}

// A message sent from the list by QA1 must be found and marked read by its receiver through the
// same list, even when its send time has a fractional second.
void tst_zmsgdtl::receiver_opensFromTheList_readsAndMarksRead()
{
    // The "update or insert ... matching" statement writes the rights row whether or not one
    // exists already, so a rerun does not fail.
    QVERIFY(m_session.fx->addUser(QStringLiteral("WANG"), QStringLiteral("WANG"), 1));
    // both may use the message list: view, new and edit
    for (const char *user : {"QA1", "WANG"})
        QCOMPARE(m_session.owner(
                     QStringLiteral("update or insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, "
                                    "FUNCTION2, FUNCTION3, FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, "
                                    "FUNCTION8) values ('%1', 'ZMSGDTL', 'Y', 'Y', 'Y', 'N', 'N', 'Y', "
                                    "'N', 'N') matching (USERID, PROGRAMID)")
                         .arg(QLatin1String(user))),
                 QString());
    // QA1 sends WANG a message from the message list
    std::unique_ptr<Tfrm_zmainmenu> menu(make_form<Tfrm_zmainmenu>());
    bool sent = false;
    when_shown<Tfrm_zlst>([&](Tfrm_zlst *list) {
        when_shown<Tfrm_zdtl>([&](Tfrm_zdtl *host) {
            auto *form = qobject_cast<Tfrm_zmsgdtl *>(host->ChildForm());
            QVERIFY(form);
            // The receiver is set by the combo box's edit text instead of by choosing a list item.
            form->ComboUserID->setEditText(QStringLiteral("WANG"));
            type_into(form->EditMSG, QStringLiteral("Count the bolts"));
            press(host, Qt::Key_Return, Qt::ControlModifier);
            sent = true;
        });
        // Closing the list after the insert ends the list, so that dispatch_program returns to the
        // test.
        list->setLstStatus(doInsert);
        list->close();
    });
    menu->dispatch_program(QStringLiteral("ZMSGDTL"));
    QVERIFY(sent);
    QCOMPARE(errors_shown(*m_session.boxes), QStringList());
    // The new message's key is found by receiver and text, since the key is generated when the
    // message is saved.
    const QString key = m_session.scalar(
        QStringLiteral("select KEYNO from RV_USERMSG where SENDTOUSERID='WANG' and MSG='Count the bolts'"));
    QVERIFY(!key.isEmpty());
    // The database keeps parts of a second; the list must find the row again all the same.
    QCOMPARE(m_session.owner(QStringLiteral("update RV_USERMSG set SENDDATE='2026-12-14 20:07:24.1234' where "
                                            "KEYNO='%1'")
                                 .arg(key)),
             QString());

    // WANG sees his messages only, opens this one, reads it and marks it read
    QVERIFY(m_session.fx->loginAs(QStringLiteral("WANG"), QStringLiteral("WANG")));
    QStringList listed;
    QString shownText;
    when_shown<Tfrm_zlst>([&](Tfrm_zlst *list) {
        TdbOClientDataset *rows = list->ds_master();
        // Collects the text of every row the list shows, so the check after dispatch can confirm
        // that only this one message is listed.
        for (rows->First(); !rows->Eof(); rows->Next())
            listed << rows->FieldByName(QStringLiteral("MSG"))->asString();
        QVERIFY(rows->Locate(QStringLiteral("MSG"), QStringLiteral("Count the bolts")));
        when_shown<Tfrm_zdtl>([&](Tfrm_zdtl *host) {
            auto *form = qobject_cast<Tfrm_zmsgdtl *>(host->ChildForm());
            QVERIFY(form);
            shownText = form->EditMSG->text();
            QVERIFY(form->GroupBoxReceiver->isEnabled());
            form->StatusButtons->button(1)->click();
            type_into(form->EditUserAction, QStringLiteral("Counted"));
            press(host, Qt::Key_Return, Qt::ControlModifier);
        });
        list->setLstStatus(doEdit);
        list->close();
    });
    menu->dispatch_program(QStringLiteral("ZMSGDTL"));
    QCOMPARE(errors_shown(*m_session.boxes), QStringList());
    QCOMPARE(listed, QStringList{QStringLiteral("Count the bolts")});
    QCOMPARE(shownText, QStringLiteral("Count the bolts"));
    // The status is read, the action is stored, and LASTSTAFF is the receiver.
    QCOMPARE(m_session.scalar(QStringLiteral("select STATUS || '|' || USERACTION || '|' || LASTSTAFF from "
                                             "RV_USERMSG where KEYNO='%1'")
                                  .arg(key)),
             QStringLiteral("R|Counted|WANG"));
}
// The text column carries a doubled quote because it is placed inside an SQL string literal in the
// check that follows.
void tst_zmsgdtl::copy_isANewMessageOfTheUser_sentNow_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    // M3 came to QA3 from QA2 and carries QA3's action; M1 is QA1's own, sent in March 2025
    QTest::newRow("a received message") << "QA3"
                                        << "M3"
                                        << "Stock count O''Brien";
    QTest::newRow("one's own message") << "QA1"
                                       << "M1"
                                       << "Call O''Brien today";
}

// Copying a message, received or sent, stores a new message from the copying user: unread, without
// an action, and sent now.
void tst_zmsgdtl::copy_isANewMessageOfTheUser_sentNow()
{
    QFETCH(QString, user);
    QFETCH(QString, source);
    QFETCH(QString, text);
    QVERIFY(m_session.fx->loginAs(user, user));
    // The host opens in copy mode on the source message, and OK saves the copy without any change.
    auto host = open_edit_host(QStringLiteral("ZMSGDTL"), doCopy, QStringLiteral("KEYNO='%1'").arg(source),
                               QStringLiteral("KEYNO"));
    auto *form = qobject_cast<Tfrm_zmsgdtl *>(host->ChildForm());
    QVERIFY(form);
    host->btn_ok->click();
    QCOMPARE(errors_shown(*m_session.boxes), QStringList());
    // The new row is found by the same text and a different key; a send time within the last hour
    // prints as "now", so the expected value does not depend on the clock.
    QCOMPARE(m_session.scalar(QStringLiteral("select SENDFROMUSERID || '|' || STATUS || '|' || "
                                             "coalesce(USERACTION, '') || '|' || "
                                             "iif(SENDDATE > dateadd(-1 hour to current_timestamp), 'now', "
                                             "SENDDATE) from RV_USERMSG where MSG = '%1' and KEYNO <> '%2'")
                                  .arg(text, source)),
             user + QStringLiteral("|U||now"));
}

// Needs a full widget application because the tests show real forms and dialogs.
QTEST_MAIN(tst_zmsgdtl)
#include "tst_zmsgdtl.moc"
