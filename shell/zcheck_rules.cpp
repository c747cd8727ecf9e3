/*
 * Builds the SP_CHECKLIST call for one calendar month, runs it through the MetaSql remote query,
 * and reads its ocounter as the error count. It also reads the session's rows of z_checklist, in
 * seqno order, into a caller's dataset.
 */
#include "shell/zcheck_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/sql_builders.h"

QString database_check_sql(const QString &sessionId, const QDate &day, bool repair)
{
    // Any day is moved to the first of its month, and month_end gives the last day. A day of 17
    // February gives 1 February through month_end of that date.
    const QDate from(day.year(), day.month(), 1);
    return QStringLiteral("select ocounter from SP_CHECKLIST(") + quoted_str(sessionId) + QLatin1Char(',')
           + quoted_date(from) + QLatin1Char(',') + quoted_date(month_end(from)) + QLatin1Char(',')
           + quoted_str(repair ? QStringLiteral("Y") : QStringLiteral("N")) + QLatin1Char(')');
}

int run_database_check(const QString &sessionId, const QDate &day, bool repair)
{
    RoutineDataset ds;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &ds,
                     database_check_sql(sessionId, day, repair));
    // No rows or no ocounter field both give 0, so a silent procedure counts as no errors.
    const TDataField *counter = ds.hasRows() ? ds.FindField(QStringLiteral("ocounter")) : nullptr;
    return counter ? counter->asInteger() : 0;
}

void load_check_findings(TdbOClientDataset *dataset, const QString &sessionId)
{
    // Rows are matched on the staff column with the session id; the dataset passed in is refilled,
    // so what it held before is replaced.
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), dataset,
                     QStringLiteral("select * from z_checklist where staff=") + quoted_str(sessionId)
                         + QStringLiteral(" order by seqno"));
}
