#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TdbOClientDataset;
struct SmtpSettings;

// What the report centre and the report runs ask of the database, free of windows: the users and reports
// offered, and the report jobs (RV_RPTJOB) recorded, listed, marked printed and removed.

// The codes of the users not cancelled, in code order (trimmed).
QStringList active_user_ids();

// A report of RV_PGM as the centre lists it.
struct TReportProgram
{
    QString id;
    QString description;
    QString group;
};

// The programs that are reports, by group and program id (trimmed).
QList<TReportProgram> report_programs();

// The days on which jobs were recorded, the latest first (one entry per job time).
QList<QDate> report_job_dates();

// Which jobs the centre lists by their print state.
enum class TJobPrinted {
    Any,
    NotPrinted,
    Printed,
};

// The jobs of owner (never of an empty owner: the text goes in quoted as it is), of the day date when it
// is valid, in the print state asked, the latest first.
QString report_job_list_statement(const QString &owner, const QDate &date, TJobPrinted printed);

// The rows of a job list statement into rows, through the jobs' connection.
void read_report_jobs(TdbOClientDataset *rows, const QString &sql);

// A job row is recorded for an archive file written by a report run: not printed, not kept. Every value
// must fit its column (raises naming the one that does not), checked before the archive is written, so
// that a run never leaves a file that no job lists.
void check_report_job_values(const QString &file, const QString &reportId, const QString &description,
                             const QString &owner);

// The job of the archive file recorded, made now; an archive already recorded from another workstation
// is refused as changed elsewhere. Raises the request's error.
void store_report_job(const QString &file, const QString &reportId, const QString &description, int pages,
                      const QString &owner);

// The job of the archive file marked printed, or removed. Either must still find the job row as listed:
// one another workstation removed meanwhile is refused (in English) and report_job_row_gone() then says so.
// Raise the request's error.
void mark_report_job_printed(const QString &file);
void delete_report_job(const QString &file);
bool report_job_row_gone();

// The days a job is kept (KeepJobDay of the setup); 0 when none is set up.
int report_job_keeping_days();

// The archive files of the jobs recorded on or before cutOff and not marked to be kept, and the removal of
// those jobs.
QStringList outdated_report_job_files(const QDate &cutOff);
void delete_outdated_report_jobs(const QDate &cutOff);

// The mail server settings of the setup; none without a setup row.
std::optional<SmtpSettings> report_mail_settings();
