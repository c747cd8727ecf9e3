// The report jobs' rules against a real database: a job recorded for an archive is listed by owner, day
// and print state, marked printed and removed, and a job another workstation removed meanwhile is told
// as such; the outdated jobs are those of the keeping period not marked to be kept; the values a job row
// cannot take are refused before anything is written.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/mail.h"
#include "framework/report_job_rules.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

class tst_report_job_rules : public QObject
{
    Q_OBJECT

private slots:
    // Builds the database fixture once for the whole run; every later slot uses m_fx and fails at
    // once if the fixture did not come up ready.
    void initTestCase();
    // Releases the fixture after the last test, so its database connection is closed before the
    // test object goes away.
    void cleanupTestCase() { m_fx.reset(); }
    // Runs before every test and empties RV_RPTJOB, so the row counts each test compares, such as
    // "0" or "1", count only that test's own jobs.
    void init();
    void job_recordedListedPrintedRemoved();
    void job_valuesTheRowCannotTake_data();
    void job_valuesTheRowCannotTake();
    void outdatedJobs_keptOnesStay();
    void setupAndChoices();

private:
    // The OUTPUTPATH of the jobs the list statement finds.
    QStringList listed(const QString &owner, const QDate &date, TJobPrinted printed);
    QString scalar(const QString &sql);

    // Owned here, built in initTestCase and reset in cleanupTestCase.
    std::unique_ptr<DataModuleFixture> m_fx;
};

void tst_report_job_rules::initTestCase()
{
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
}

void tst_report_job_rules::init()
{
    QSqlDatabase db = m_fx->db.connection();
    TESTDB_EXEC(db, QStringLiteral("delete from RV_RPTJOB"));
}

// Builds the statement with report_job_list_statement and reads it through read_report_jobs into a
// client dataset, then collects each row's OUTPUTPATH, trimmed so padding does not count.
QStringList tst_report_job_rules::listed(const QString &owner, const QDate &date, TJobPrinted printed)
{
    TdbOClientDataset rows;
    read_report_jobs(&rows, report_job_list_statement(owner, date, printed));
    QStringList files;
    const TDataField *path = rows.FindField(QStringLiteral("OUTPUTPATH"));
    // When the dataset has no OUTPUTPATH field, path is null and the loop never runs, so the
    // result is an empty list instead of a crash.
    for (int r = 0; path && r < rows.RecordCount(); ++r)
        files << rows.FieldValue(r, path->Index()).toString().trimmed();
    return files;
}

QString tst_report_job_rules::scalar(const QString &sql)
{
    QSqlQuery q(m_fx->db.connection());
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<none>");
    return q.value(0).toString().trimmed();
}

void tst_report_job_rules::job_recordedListedPrintedRemoved()
{
    // The fixture's own user is the owner, so the job is listed under the owner the list filter
    // asks for.
    const QString me = QString::fromLatin1(DataModuleFixture::user);
    // The path holds a single quote, and the later listing compares it unchanged, so the quote
    // must reach the row and come back as given.
    const QString file = QStringLiteral("C:/reports/O'Brien 1.raf");
    const QDate today = QDate::currentDate();
    QString message = raised_message(
        [&] { store_report_job(file, QStringLiteral("TLRPT"), QStringLiteral("Sales"), 3, me); });
    QVERIFY2(message.isEmpty(), qPrintable(message));
    // One string built from five columns checks them all at once: "TLRPT" + PRINTFLAG 'N' +
    // KEEPING 'N' + the owner + TOTALPAGE 3 gives "TLRPTNN" + me + "3".
    QCOMPARE(scalar(QStringLiteral("select REPORTID||PRINTFLAG||KEEPING||OWNER||TOTALPAGE from RV_RPTJOB")),
             QStringLiteral("TLRPTNN") + me + QStringLiteral("3"));
    // the same archive recorded a second time (from another workstation) is refused, the first job stays
    message = raised_message(
        [&] { store_report_job(file, QStringLiteral("OTHER"), QStringLiteral("Other"), 1, me); });
    // Recording the same OUTPUTPATH again must raise a message, and the REPORTID check below shows
    // the first row was not overwritten.
    QVERIFY(!message.isEmpty());
    QCOMPARE(scalar(QStringLiteral("select REPORTID from RV_RPTJOB")), QStringLiteral("TLRPT"));

    // Filter cases for the one stored job: an invalid QDate stands for any day and
    // TJobPrinted::Any for any print state; listed says whether the job must appear. An empty
    // owner matches nothing, not everyone.
    const struct
    {
        const char *name;
        QString owner;
        QDate date;
        TJobPrinted printed;
        bool listed;
    } before[] = {
        {"any state, any day", me, QDate(), TJobPrinted::Any, true},
        {"today, not printed", me, today, TJobPrinted::NotPrinted, true},
        {"printed", me, today, TJobPrinted::Printed, false},
        {"yesterday", me, today.addDays(-1), TJobPrinted::Any, false},
        {"another owner", QStringLiteral("OTHER"), QDate(), TJobPrinted::Any, false},
        {"an empty owner", QString(), QDate(), TJobPrinted::Any, false},
    };
    // Each case compares the whole list, so a job listed twice or a stray extra row would fail as
    // well.
    for (const auto &c : before)
        QVERIFY2(listed(c.owner, c.date, c.printed) == (c.listed ? QStringList{file} : QStringList{}),
                 c.name);
    // report_job_dates gives the distinct days that have jobs; one job recorded today gives
    // exactly {today}.
    QCOMPARE(report_job_dates(), QList<QDate>{today});

    // Marking the job printed must move it from the NotPrinted list to the Printed list, with both
    // lists checked.
    message = raised_message([&] { mark_report_job_printed(file); });
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(listed(me, today, TJobPrinted::Printed), QStringList{file});
    QCOMPARE(listed(me, today, TJobPrinted::NotPrinted), QStringList{});

    message = raised_message([&] { delete_report_job(file); });
    QVERIFY2(message.isEmpty(), qPrintable(message));
    // After a delete that found its row, report_job_row_gone is false.
    QVERIFY(!report_job_row_gone());
    QCOMPARE(scalar(QStringLiteral("select count(*) from RV_RPTJOB")), QStringLiteral("0"));
    // removed meanwhile: both changes are refused and say so
    message = raised_message([&] { delete_report_job(file); });
    QVERIFY(!message.isEmpty());
    QVERIFY(report_job_row_gone());
    message = raised_message([&] { mark_report_job_printed(file); });
    QVERIFY(!message.isEmpty());
    QVERIFY(report_job_row_gone());
}

// Each row gives the four texts to record and the refusal expected after the fixed prefix; an
// empty refusal means the job must be recorded. Each refused row exceeds one limit by exactly one
// character (255, 10, 60, 10) while the other fields stay short.
void tst_report_job_rules::job_valuesTheRowCannotTake_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reportId");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("refusal");
    const QString ok = QStringLiteral("C:/r.raf");
    // 256 characters, one over the 255 allowed for OutputPath.
    QTest::newRow("a path longer than 255") << QString(256, QLatin1Char('p')) << "R"
                                            << "D"
                                            << "U"
                                            << "OutputPath is longer than 255 characters.";
    QTest::newRow("a report id longer than 10") << ok << "ABCDEFGHIJK"
                                                << "D"
                                                << "U"
                                                << "ReportID is longer than 10 characters.";
    QTest::newRow("a description longer than 60") << ok << "R" << QString(61, QLatin1Char('d')) << "U"
                                                  << "Description is longer than 60 characters.";
    QTest::newRow("an owner longer than 10") << ok << "R"
                                             << "D"
                                             << "ABCDEFGHIJK"
                                             << "Owner is longer than 10 characters.";
    // Every field at exactly its limit must be accepted, which pins each limit as inclusive.
    QTest::newRow("all at their widths")
        << QString(255, QLatin1Char('p')) << "ABCDEFGHIJ" << QString(60, QLatin1Char('d')) << "ABCDEFGHIJ"
        << "";
}

void tst_report_job_rules::job_valuesTheRowCannotTake()
{
    QFETCH(QString, file);
    QFETCH(QString, reportId);
    QFETCH(QString, description);
    QFETCH(QString, owner);
    QFETCH(QString, refusal);
    // The page total is 1 in every row, so only the four texts decide whether the job is refused.
    const QString message = raised_message([&] { store_report_job(file, reportId, description, 1, owner); });
    if (refusal.isEmpty()) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(scalar(QStringLiteral("select count(*) from RV_RPTJOB")), QStringLiteral("1"));
    } else {
        // The message is the fixed prefix plus the refusal text; a count of 0 shows the check ran
        // before anything was written.
        QCOMPARE(message, QStringLiteral("The report job cannot be recorded: ") + refusal);
        QCOMPARE(scalar(QStringLiteral("select count(*) from RV_RPTJOB")), QStringLiteral("0"));
    }
}

// Trace with the cut-off day: a job late on the day before the cut-off counts as outdated, a job
// early on the cut-off day does not, and an old job with KEEPING 'Y' never does.
void tst_report_job_rules::outdatedJobs_keptOnesStay()
{
    QSqlDatabase db = m_fx->db.connection();
    // The rows go in directly with only OUTPUTPATH, JOBDATE and KEEPING set, so the rule is tested
    // apart from store_report_job.
    const char *jobs[] = {
        "('old', '2025-01-10 09:00:00', 'N')",
        "('old kept', '2025-01-10 09:00:00', 'Y')",
        "('on the day', '2025-01-20 23:00:00', 'N')",
        "('recent', '2025-01-21 08:00:00', 'N')",
    };
    for (const char *job : jobs)
        TESTDB_EXEC(db, QStringLiteral("insert into RV_RPTJOB (OUTPUTPATH, JOBDATE, KEEPING) values ")
                            + QLatin1String(job));
    const QDate cutOff(2025, 1, 21);
    // The list is sorted before comparing, so the test does not rely on the order the function
    // returns.
    QStringList files = outdated_report_job_files(cutOff);
    files.sort();
    QCOMPARE(files, (QStringList{"old", "on the day"}));
    const QString message = raised_message([&] { delete_outdated_report_jobs(cutOff); });
    QVERIFY2(message.isEmpty(), qPrintable(message));
    // Joins the remaining paths, in sorted order, into one comma-separated value; only the kept
    // job and the recent job may survive the delete.
    QCOMPARE(scalar(QStringLiteral("select list(OUTPUTPATH, ',') from (select OUTPUTPATH from RV_RPTJOB "
                                   "order by OUTPUTPATH)")),
             QStringLiteral("old kept,recent"));
}

void tst_report_job_rules::setupAndChoices()
{
    QSqlDatabase db = m_fx->db.connection();
    // The server name is stored with spaces around it, and the check below expects it trimmed.
    TESTDB_EXEC(db, QStringLiteral("update SETUP set KEEPJOBDAY = 30, SMTPSERVER = ' smtp.example.com ', "
                                   "SMTPPORT = 2525, USERACCOUNT = 'acc', USERNAME = 'Ann', "
                                   "USEREMAILADDRESS = 'ann@example.com'"));
    QCOMPARE(report_job_keeping_days(), 30);
    const std::optional<SmtpSettings> mail = report_mail_settings();
    QVERIFY(mail.has_value());
    QCOMPARE(mail->server, QStringLiteral("smtp.example.com"));
    QCOMPARE(mail->port, 2525);
    QCOMPARE(mail->email_address, QStringLiteral("ann@example.com"));
    // A null KEEPJOBDAY must read as 0 keeping days.
    TESTDB_EXEC(db, QStringLiteral("update SETUP set KEEPJOBDAY = null"));
    QCOMPARE(report_job_keeping_days(), 0);

    // TLGONE is added with an extra last argument and must be absent from the active users;
    // TLHERE, added without it, must be present.
    QVERIFY(m_fx->addUser(QStringLiteral("TLGONE"), QStringLiteral("x"), 1, QStringLiteral("X")));
    QVERIFY(m_fx->addUser(QStringLiteral("TLHERE"), QStringLiteral("x"), 1));
    const QStringList users = active_user_ids();
    QVERIFY(users.contains(QStringLiteral("TLHERE")));
    QVERIFY(!users.contains(QStringLiteral("TLGONE")));
    // Comparing against a sorted copy proves active_user_ids already returns the ids in ascending
    // order.
    QStringList sorted = users;
    sorted.sort();
    QCOMPARE(users, sorted);

    // A program flagged ISREPORT 'Y' must be listed with its description trimmed and its group;
    // the one flagged 'N' must never appear.
    TESTDB_EXEC(db,
                QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION, ISREPORT, REPORTGROUP) values "
                               "('TLREP', ' A report ', 'Y', 'TLG')"));
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION, ISREPORT) values "
                                   "('TLNOREP', 'No report', 'N')"));
    // seen guards against report_programs returning nothing, which would otherwise pass the loop's
    // checks trivially.
    bool seen = false;
    for (const TReportProgram &p : report_programs()) {
        QVERIFY(p.id != QLatin1String("TLNOREP"));
        if (p.id == QLatin1String("TLREP")) {
            seen = true;
            QCOMPARE(p.description, QStringLiteral("A report"));
            QCOMPARE(p.group, QStringLiteral("TLG"));
        }
    }
    QVERIFY(seen);
}

QTEST_GUILESS_MAIN(tst_report_job_rules)
#include "tst_report_job_rules.moc"
