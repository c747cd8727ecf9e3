// The system support log in the edit host and the history log against a private database: a copied
// entry owns copies of both remarks, a new entry draws its number, and the history log is changed only
// in developer mode.

#include "edit_host_fixture.h"

#include "dataaccess/routines/version_info.h"
#include "shell/zcheck.h"
#include "shell/zsyslog.h"

#include "framework/zlst.h"
#include "framework/zremark.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

// Drives the system support log form and the history log dialog against a session database seeded
// once in initTestCase. Each test opens a form, answers its message boxes through the session's
// queued answers, and checks the stored rows with scalar queries. init resets the user code, the
// recorded boxes and the developer mode override before every test, so one test switching
// developer mode on does not reach the next. The tests cover a copied entry getting fresh remark
// rows, remark edits waiting for the record's save, and SETUP.HISTORYLOG changing only in
// developer mode.
class tst_zsyslog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void copy_duplicatesBothRemarks_andTakesANewNumber();
    void remarkMemo_showsTheRemarkAsEdited_beforeTheRecordIsSaved_data();
    void remarkMemo_showsTheRemarkAsEdited_beforeTheRecordIsSaved();
    void historyLog_readOnlyWithoutDeveloperMode();
    void historyLog_savedInDeveloperMode();

private:
    // Holds the database and the message-box answerer shared by every test; it is started once
    // here and stopped in cleanupTestCase.
    ScreenSession m_session;
};

void tst_zsyslog::initTestCase()
{
    QVERIFY(m_session.start());
    register_admin3_forms();
    // ZOLD1 has both remarks and status C, and ZOLD2 has only its first remark and status O.
    // LIBFIX is in RV_REMARK, where the remark editor's reference search finds it, not in
    // RV_REMARK2 with the entries' own remarks.
    const char *rows[] = {
        "insert into RV_REMARK2 (REMARKID, DESCRIPTION, CONTENTWIDTH, REMARKCONTENT) values ('RI1', 'i', "
        "300, "
        "'Screen freezes on save')",
        "insert into RV_REMARK2 (REMARKID, DESCRIPTION, CONTENTWIDTH, REMARKCONTENT) values ('RF1', 'f', "
        "300, "
        "'Patched the index')",
        "insert into RV_SYSLOG (KEYNO, PREFIXID, ISSUEDATE, PROJECTID, PROGRAMID, STATUS, DESCRIPTION, "
        "ISSUEBY, "
        "FOLLOWBY, REMARKID, REMARKID2) values ('ZOLD1', 'Z', '2025-05-02', 'WOLAN', 'STOCKIN', 'C', "
        "'Receipt screen', 'WANG', 'ADMIN', 'RI1', 'RF1')",
        "insert into RV_REMARK2 (REMARKID, DESCRIPTION, CONTENTWIDTH, REMARKCONTENT) values ('RI2', 'i', "
        "300, 'Report prints twice')",
        "insert into RV_SYSLOG (KEYNO, PREFIXID, ISSUEDATE, PROJECTID, PROGRAMID, STATUS, DESCRIPTION, "
        "ISSUEBY, REMARKID) values ('ZOLD2', 'Z', '2025-06-03', 'WOLAN', 'RPTSEL', 'O', 'Report centre', "
        "'WANG', 'RI2')",
        "insert into RV_REMARK (REMARKID, DESCRIPTION, CONTENTWIDTH, REMARKCONTENT) values ('LIBFIX', "
        "'fix', 400, 'Fixed in the next release')",
        "update SETUP set HISTORYLOG = 'v1.0 first release'",
    };
    for (const char *sql : rows)
        m_session.exec(QString::fromUtf8(sql));
}

void tst_zsyslog::init()
{
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    m_session.boxes->clear();
    // With the override at 0, developer mode stays off unless a test sets it, as
    // historyLog_savedInDeveloperMode does with 1.
    set_developer_mode_override(0);
}

void tst_zsyslog::cleanupTestCase()
{
    set_developer_mode_override(-1);
    m_session.stop<Tfrm_zdtl>();
}

void tst_zsyslog::copy_duplicatesBothRemarks_andTakesANewNumber()
{
    // doCopy fills the form from ZOLD1 but leaves KEYNO for the save to number.
    auto host = open_edit_host(QStringLiteral("ZSYSLOG"), doCopy, QStringLiteral("KEYNO='ZOLD1'"),
                               QStringLiteral("KEYNO"));
    auto *form = qobject_cast<Tfrm_zsyslog *>(host->ChildForm());
    QVERIFY(form);
    // The source's status C is not carried over, so the copy starts as O.
    QCOMPARE(form->EditSTATUS->text(), QStringLiteral("O"));
    QVERIFY(form->EditKeyNo->text().isEmpty());
    host->btn_ok->click();
    QCOMPARE(errors_shown(*m_session.boxes), QStringList());
    QVERIFY2(m_session.boxes->last_text().startsWith(QStringLiteral("New Log No.: ")),
             qPrintable(m_session.boxes->last_text()));
    // The prefix "New Log No.: " is 13 characters long, so mid(13) leaves only the new key.
    const QString newKey = m_session.boxes->last_text().mid(13);
    QVERIFY(!newKey.isEmpty() && newKey != QLatin1String("ZOLD1"));

    // With ||, a null REMARKID or REMARKID2 makes the whole result null, so the three-part check
    // below fails if either remark was not copied.
    const QString ids =
        m_session.scalar(QStringLiteral("select REMARKID || '|' || REMARKID2 || '|' || STATUS from "
                                        "RV_SYSLOG where KEYNO='%1'")
                             .arg(newKey));
    const QStringList parts = ids.split(QLatin1Char('|'));
    QCOMPARE(parts.size(), 3);
    QVERIFY(!parts.at(0).isEmpty() && parts.at(0) != QLatin1String("RI1"));
    // The second remark id must differ from the source's RF1 and from the copy's first remark.
    QVERIFY(!parts.at(1).isEmpty() && parts.at(1) != QLatin1String("RF1") && parts.at(1) != parts.at(0));
    QCOMPARE(parts.at(2), QStringLiteral("O"));
    const auto content = [this](const QString &id) {
        return m_session.scalar(
            QStringLiteral("select cast(REMARKCONTENT as varchar(200)) from RV_REMARK2 where "
                           "REMARKID='%1'")
                .arg(id));
    };
    // The ids differ from RI1 and RF1 but the texts are the same, so the remarks were duplicated
    // rather than shared.
    QCOMPARE(content(parts.at(0)), QStringLiteral("Screen freezes on save"));
    QCOMPARE(content(parts.at(1)), QStringLiteral("Patched the index"));
    // the copy's remark is its own: changing it leaves the source entry's remark as it was
    m_session.exec(
        QStringLiteral("update RV_REMARK2 set REMARKCONTENT='changed' where REMARKID='%1'").arg(parts.at(0)));
    QCOMPARE(content(QStringLiteral("RI1")), QStringLiteral("Screen freezes on save"));
    // The source entry still points at its original two remarks.
    QCOMPARE(m_session.scalar(
                 QStringLiteral("select REMARKID || '|' || REMARKID2 from RV_SYSLOG where KEYNO='ZOLD1'")),
             QStringLiteral("RI1|RF1"));
}

void tst_zsyslog::remarkMemo_showsTheRemarkAsEdited_beforeTheRecordIsSaved_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");   // the memo's text set in the editor, before a library pick
    QTest::addColumn<QString>("library"); // a library remark picked by the reference search
    QTest::addColumn<QString>("shown");
    // The filter 1=2 matches no row, so the insert starts from an empty record.
    QTest::newRow("new entry, a remark picked from the library") << int(doInsert) << "1=2"
                                                                 << ""
                                                                 << "LIBFIX"
                                                                 << "Fixed in the next release";
    QTest::newRow("stored entry, its remark rewritten") << int(doEdit) << "KEYNO='ZOLD2'"
                                                        << "Prints once now"
                                                        << ""
                                                        << "Prints once now";
    // A library pick is added after the typed text on a new line, as the expected value shows.
    QTest::newRow("stored entry, a library remark added to its own")
        << int(doEdit) << "KEYNO='ZOLD2'"
        << "Report prints twice"
        << "LIBFIX"
        << "Report prints twice\nFixed in the next release";
    QTest::newRow("stored entry, its remark emptied") << int(doEdit) << "KEYNO='ZOLD2'"
                                                      << ""
                                                      << ""
                                                      << "";
}

void tst_zsyslog::remarkMemo_showsTheRemarkAsEdited_beforeTheRecordIsSaved()
{
    QFETCH(int, command);
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, library);
    QFETCH(QString, shown);
    // The command travels through the data table as an int and is cast back to the host's
    // Tdostatus here.
    auto host =
        open_edit_host(QStringLiteral("ZSYSLOG"), Tdostatus(command), filter, QStringLiteral("KEYNO"));
    auto *form = qobject_cast<Tfrm_zsyslog *>(host->ChildForm());
    QVERIFY(form);
    // the remark is held for the record's save: the stored rows are not the ones to show
    when_shown<Tfrm_zremark>([&](Tfrm_zremark *editor) {
        editor->MemoRemarkContent->setPlainText(typed);
        if (!library.isEmpty()) {
            editor->EditRefRemark->setText(library);
            when_shown<Tfrm_zlst>([](Tfrm_zlst *list) { list->btn_okClick(); });
            click(editor->btn_refsearch);
        }
        click(editor->btn_ok);
    });
    click(form->btn_issueremark);
    QCOMPARE(errors_shown(*m_session.boxes), QStringList());
    // The memo shows the remark as edited, even though nothing has been saved yet.
    QCOMPARE(form->MemoIssue->toPlainText(), shown);
    // RI2 is ZOLD2's remark, and its stored text stays as seeded in every row, including the one
    // that empties the memo.
    QCOMPARE(m_session.scalar(QStringLiteral("select cast(REMARKCONTENT as varchar(200)) from RV_REMARK2 "
                                             "where REMARKID='RI2'")),
             QStringLiteral("Report prints twice"));
    // Answering Yes to the cancel's question lets the host close without saving the record.
    m_session.boxes->queue_answers({mrYes});
    host->btn_cancelClick();
}

void tst_zsyslog::historyLog_readOnlyWithoutDeveloperMode()
{
    // The dialog reads SETUP.HISTORYLOG when it is made; with developer mode off from init, the
    // memo is read-only and OK is disabled.
    std::unique_ptr<Tfrm_zhistlog> dialog(make_form<Tfrm_zhistlog>());
    QCOMPARE(dialog->MemoHistoryLog->toPlainText(), QStringLiteral("v1.0 first release"));
    QVERIFY(dialog->MemoHistoryLog->isReadOnly());
    QVERIFY(!dialog->EnableOKBtn());
    // Ctrl+Enter reaches the save while the button is hidden: nothing is stored
    dialog->MemoHistoryLog->setPlainText(QStringLiteral("tampered"));
    dialog->btn_okClick();
    QCOMPARE(m_session.scalar(QStringLiteral("select cast(HISTORYLOG as varchar(100)) from SETUP")),
             QStringLiteral("v1.0 first release"));
    // Exit still asks
    m_session.boxes->queue_answers({mrNo});
    // Answering No keeps the dialog open; only the question's text is checked.
    dialog->btn_exitClick();
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("你确定要现在关闭吗 ?"));
}

void tst_zsyslog::historyLog_savedInDeveloperMode()
{
    // Developer mode is switched on before the dialog is created, and that is the state the checks
    // below see.
    set_developer_mode_override(1);
    std::unique_ptr<Tfrm_zhistlog> dialog(make_form<Tfrm_zhistlog>());
    QVERIFY(!dialog->MemoHistoryLog->isReadOnly());
    QVERIFY(dialog->EnableOKBtn());
    dialog->MemoHistoryLog->setPlainText(QStringLiteral("v1.0 first release\nv1.1 checks"));
    // Yes answers the save question that btn_okClick raises, so the text is stored with its
    // newline.
    m_session.boxes->queue_answers({mrYes});
    dialog->btn_okClick();
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("你确定要保存并退出吗?"));
    QCOMPARE(m_session.scalar(QStringLiteral("select cast(HISTORYLOG as varchar(100)) from SETUP")),
             QStringLiteral("v1.0 first release\nv1.1 checks"));
}

// QTEST_MAIN is used instead of the GUI-less main, because these forms are widgets.
QTEST_MAIN(tst_zsyslog)
#include "tst_zsyslog.moc"
