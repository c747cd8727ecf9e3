/*
 * Builds the call to the SP_MPFRPT stored procedure from the typed request and runs it over the
 * master client connection into the caller's dataset. mpf_report_sql only assembles text;
 * load_mpf_report_lines sends that text as it is, so an error from reading the case range is
 * raised before any query goes out.
 */
#include "trustee/mpfrpt_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/sql_builders.h"

namespace {

// Spaces alone count as empty: "  " trims to "" and is sent as "ALL". Any other text is sent
// trimmed.
QString all_when_empty(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("ALL") : t;
}

} // namespace

QString mpf_report_sql(const TMpfReportRequest &request)
{
    QString fromNo, toNo;
    // fromNo and toNo go into the call unquoted, unlike the HCB number and bank name, which pass
    // through quoted_str.
    case_no_range(request.FromCase, request.ToCase, fromNo, toNo);
    return QStringLiteral(
               " select ocaseno,ocase_no,ocourtno,oclientname,ompfbankname,ompfschemename,ompfschemeno,"
               "ompfyourref from SP_MPFRPT(")
           + fromNo + QLatin1Char(',') + toNo + QLatin1Char(',') + quoted_str(all_when_empty(request.CourtNo))
           + QLatin1Char(',') + quoted_str(all_when_empty(request.BankName)) + QLatin1Char(')');
}

void load_mpf_report_lines(TdbOClientDataset &rows, const TMpfReportRequest &request)
{
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &rows,
                     mpf_report_sql(request));
}
