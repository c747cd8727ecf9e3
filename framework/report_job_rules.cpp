/*
 * Database access for the report centre: programs marked as reports, active users, the report job
 * rows of rv_rptjob, and the job keeping days and mail settings from setup. Each step goes through
 * run_remote_query on shared scratch datasets of the data modules. Reads use cds_query2 and close
 * it before returning; job writes use cds_query3. report_job_row_gone reads the outcome of the
 * last keyed statement on cds_query3, so it only means something right after storing, marking or
 * deleting a job. Job rows are addressed by OutputPath, the archive file's path.
 */
#include "framework/report_job_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/message_language.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/mail.h"
#include "dataaccess/routines/sql_builders.h"

#include <QDateTime>

namespace {

TdbOClientConnection *job_connection()
{
    // Job statements use the jobs dataset's own connection when it has one, and the framework's
    // client connection otherwise.
    TdbOClientDataset *jobs = zdm_master->cds_rptjob;
    return jobs && jobs->Connection() ? jobs->Connection() : zdm_master->client_connection;
}

// The first column of every row of sql, trimmed, read on the framework data module's cds_query2.
QStringList first_column(TdbOClientConnection *connection, const QString &sql)
{
    TdbOClientDataset *q = zdm_master->cds_query2;
    run_remote_query(connection, QStringLiteral("MetaSql"), q, sql);
    QStringList values;
    for (int r = 0; r < q->RecordCount(); ++r)
        values << q->FieldValue(r, 0).toString().trimmed();
    q->Close();
    return values;
}

// A statement on the job row the list showed: it must still find that row, else another workstation
// removed it meanwhile and the clerk is told so (the centre speaks English).
void exec_job_row_sql(const QString &sql)
{
    // The language object lives until the function returns, so it covers the whole statement.
    const MessageLanguage english(QStringLiteral("E"));
    run_remote_query(job_connection(), QStringLiteral("ExecCacheSQL"), zdm_master->cds_query3,
                     keyed_row_statement(sql));
}

QString outdated_jobs_condition(const QDate &cutOff)
{
    // The cut-off day is included (JobDate <= cutOff), and only jobs whose Keeping is 'N' count.
    // The listing and the deletion share this condition, so they address the same rows.
    return QStringLiteral(" WHERE JobDate<=") + quoted_date(cutOff) + QStringLiteral(" and Keeping=")
           + quoted_str(QStringLiteral("N"));
}

} // namespace

QStringList active_user_ids()
{
    return first_column(zdm_master->client_connection,
                        QStringLiteral("select UserID from rv_usr  where status<>'X' order by UserID"));
}

QList<TReportProgram> report_programs()
{
    TdbOClientDataset *q = zdm_master->cds_query2;
    run_remote_query(
        zdm_master->client_connection, QStringLiteral("MetaSql"), q,
        QStringLiteral("select ProgramID, Description, ReportGroup from rv_pgm where IsReport='Y' "
                       "order by ReportGroup, ProgramID"));
    QList<TReportProgram> programs;
    for (int r = 0; r < q->RecordCount(); ++r)
        programs.append({q->FieldValue(r, 0).toString().trimmed(), q->FieldValue(r, 1).toString().trimmed(),
                         q->FieldValue(r, 2).toString().trimmed()});
    q->Close();
    return programs;
}

QList<QDate> report_job_dates()
{
    TdbOClientDataset *q = zdm_master->cds_query2;
    run_remote_query(job_connection(), QStringLiteral("MetaSql"), q,
                     QStringLiteral("Select distinct JobDate from RV_RPTJOB order by Jobdate desc"));
    QList<QDate> dates;
    for (int r = 0; r < q->RecordCount(); ++r)
        dates << q->FieldValue(r, 0).toDateTime().date();
    q->Close();
    return dates;
}

QString report_job_list_statement(const QString &owner, const QDate &date, TJobPrinted printed)
{
    bool started = false;
    QString sql =
        QStringLiteral("select JOBDATE,REPORTID,DESCRIPTION,PRINTFLAG,TOTALPAGE,OWNER,KEEPING,OUTPUTPATH "
                       "from rv_rptjob\r\n");
    sql +=
        add_condition(started, QStringLiteral("Owner"), QStringLiteral("="), owner) + QStringLiteral("\r\n");
    // The date condition covers the whole day, from the date up to but not including the next day,
    // so jobs stored with any time on that day match.
    if (date.isValid())
        sql += QStringLiteral(" and JobDate>=") + quoted_date(date) + QStringLiteral(" and JobDate<")
               + quoted_date(date.addDays(1));
    // Any leaves PrintFlag out; Printed asks for 'Y', and every other choice asks for 'N'.
    if (printed != TJobPrinted::Any)
        sql += add_condition(started, QStringLiteral("PrintFlag"), QStringLiteral("="),
                             printed == TJobPrinted::Printed ? QStringLiteral("Y") : QStringLiteral("N"))
               + QStringLiteral("\r\n");
    return sql + QStringLiteral(" order by Jobdate desc, ReportID");
}

void read_report_jobs(TdbOClientDataset *rows, const QString &sql)
{
    run_remote_query(job_connection(), QStringLiteral("MetaSql"), rows, sql);
}

void check_report_job_values(const QString &file, const QString &reportId, const QString &description,
                             const QString &owner)
{
    const struct
    {
        const char *column;
        QString value;
        int width;
    } checks[] = {{"OutputPath", file, 255},
                  {"ReportID", reportId, 10},
                  {"Description", description, 60},
                  {"Owner", owner, 10}};
    // The values are checked in order and the first one that is too long raises. For example, a
    // 61-character description reports Description and 60.
    for (const auto &c : checks)
        if (c.value.size() > c.width)
            raise_error(QStringLiteral("The report job cannot be recorded: %1 is longer than %2 characters.")
                            .arg(QLatin1String(c.column))
                            .arg(c.width));
}

void store_report_job(const QString &file, const QString &reportId, const QString &description, int pages,
                      const QString &owner)
{
    check_report_job_values(file, reportId, description, owner);
    // A new job starts unprinted and not kept, stamped with the current date and time.
    const QString sql = QStringLiteral("insert into rv_rptjob (OutputPath, JobDate, ReportID, Description, "
                                       "TotalPage, PrintFlag, Owner, Keeping) values (")
                        + quoted_str(file) + QLatin1Char(',') + quoted_date_time(QDateTime::currentDateTime())
                        + QLatin1Char(',') + quoted_str(reportId) + QLatin1Char(',') + quoted_str(description)
                        + QLatin1Char(',') + QString::number(pages) + QLatin1Char(',')
                        + quoted_str(QStringLiteral("N")) + QLatin1Char(',') + quoted_str(owner)
                        + QLatin1Char(',') + quoted_str(QStringLiteral("N")) + QLatin1Char(')');
    // The archive's path is the job's key: one another workstation stored first is told as changed
    // elsewhere, not with the table's key.
    run_remote_query(job_connection(), QStringLiteral("ExecCacheSQL"), zdm_master->cds_query3,
                     keyed_row_statement(sql));
}

void mark_report_job_printed(const QString &file)
{
    exec_job_row_sql(QStringLiteral("Update rv_rptjob set PrintFlag=") + quoted_str(QStringLiteral("Y"))
                     + QStringLiteral(" WHERE OutputPath = ") + quoted_str(file));
}

void delete_report_job(const QString &file)
{
    exec_job_row_sql(QStringLiteral("delete from rv_rptjob  WHERE OutputPath = ") + quoted_str(file));
}

bool report_job_row_gone()
{
    // This reports on the most recent request made on cds_query3.
    return zdm_master->cds_query3->LastRequestFoundRowChanged();
}

int report_job_keeping_days()
{
    TdbOClientDataset *q = dm_master1->cds_query2;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), q,
                     QStringLiteral("select KeepJobDay from setup"));
    // A setup table with no row gives 0 days; only the first row is read.
    const int days = q->IsEmpty() ? 0 : q->FieldValue(0, 0).toInt();
    q->Close();
    return days;
}

QStringList outdated_report_job_files(const QDate &cutOff)
{
    return first_column(job_connection(), QStringLiteral("select OutputPath from rv_rptjob ")
                                              + outdated_jobs_condition(cutOff));
}

void delete_outdated_report_jobs(const QDate &cutOff)
{
    // Unlike the single-job statements, this runs as a plain ExecSql with no check that a row was
    // found.
    run_remote_query(job_connection(), QStringLiteral("ExecSql"), zdm_master->cds_query3,
                     QStringLiteral("delete from rv_rptjob ") + outdated_jobs_condition(cutOff));
}

std::optional<SmtpSettings> report_mail_settings()
{
    TdbOClientDataset *q = dm_master1->cds_query2;
    run_remote_query(
        dm_master1->client_connection, QStringLiteral("MetaSql"), q,
        QStringLiteral("select SMTPSERVER,SMTPPORT,USERACCOUNT,USERNAME,USEREMAILADDRESS from setup"));
    std::optional<SmtpSettings> setup;
    // Returns no settings when setup has no row; otherwise only the first row is read.
    if (!q->IsEmpty())
        setup =
            SmtpSettings{q->FieldValue(0, 0).toString().trimmed(), q->FieldValue(0, 1).toInt(),
                         q->FieldValue(0, 2).toString().trimmed(), q->FieldValue(0, 3).toString().trimmed(),
                         q->FieldValue(0, 4).toString().trimmed()};
    q->Close();
    return setup;
}
