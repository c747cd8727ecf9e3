/*
 * Builds the SQL that looks up and checks job cases, and runs it over the master client
 * connection. find_jobcase and jobcase_exists each run their query through run_remote_query into a
 * RoutineDataset and read the first row. A case number is passed through normalized_case_no before
 * quoting, while an HCB number is only trimmed.
 */
#include "trustee/jobcase_rules.h"

#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/sql_builders.h"
#include "trustee/case_number_rules.h"

QString jobcase_lookup_sql(TJobCaseKey by, const QString &value)
{
    const QString sql = QStringLiteral(" select j.keyno,j.caseno,j.courtno,j.clientname from jobcase j"
                                       " where j.status<>'X' and ");
    if (by == TJobCaseKey::CaseNo)
        return sql + QStringLiteral("j.caseno=") + quoted_str(normalized_case_no(value));
    return sql + QStringLiteral("j.courtno=") + quoted_str(value.trimmed());
}

QString jobcase_pick_condition()
{
    return QStringLiteral("STATUS='O'");
}

TJobCase find_jobcase(TJobCaseKey by, const QString &value)
{
    TJobCase found;
    // A blank value returns the empty case without running any query.
    if (value.trimmed().isEmpty())
        return found;
    RoutineDataset work;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &work,
                     jobcase_lookup_sql(by, value));
    if (!work.hasRows())
        return found;
    // Only the first row is read when several match, and each column is trimmed. An empty keyno
    // makes Found() false.
    found.KeyNo = work.firstText(QStringLiteral("keyno")).trimmed();
    found.CaseNo = work.firstText(QStringLiteral("caseno")).trimmed();
    found.CourtNo = work.firstText(QStringLiteral("courtno")).trimmed();
    found.ClientName = work.firstText(QStringLiteral("clientname")).trimmed();
    return found;
}

QString check_caseno_sql(const QString &caseNo, const QString &courtNo)
{
    return QStringLiteral("select oresult from SP_CHECK_CASENO(") + quoted_str(normalized_case_no(caseNo))
           + QLatin1Char(',') + quoted_str(courtNo.trimmed()) + QLatin1Char(')');
}

bool jobcase_exists(const QString &caseNo, const QString &courtNo)
{
    RoutineDataset work;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &work,
                     check_caseno_sql(caseNo, courtNo));
    // The result is true only when the procedure returns a row whose first column is above zero.
    return work.hasRows() && work.Field(0)->asInteger() > 0;
}
