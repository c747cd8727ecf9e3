/*
 * Builds the call to the SP_OTHERTRAN1 stored procedure from the list filters and runs it over the
 * master client connection into the caller's dataset. The nine arguments keep a fixed order: the
 * case range unquoted, then the HCB range, the two dates as yyyy/MM/dd, the bank type and the
 * cheque range, each of these quoted.
 */
#include "trustee/othertran1_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/sql_builders.h"

#include <QStringList>

QString othertran_list_sql(const TOtherTranListRequest &request)
{
    // Cheque numbers go to range_bounds as typed, while the HCB numbers are trimmed first.
    const RangeBounds cheques = range_bounds(request.FromCheque, request.ToCheque);
    const RangeBounds hcb = range_bounds(request.FromCourtNo.trimmed(), request.ToCourtNo.trimmed());
    QString fromNo, toNo;
    case_no_range(request.FromCase, request.ToCase, fromNo, toNo);
    const QString dateFormat = QStringLiteral("yyyy/MM/dd");
    // This order must match the procedure's parameters; the case range comes first and is
    // unquoted.
    const QStringList args{fromNo,
                           toNo,
                           quoted_str(hcb.from),
                           quoted_str(hcb.to),
                           quoted_str(request.FromDate.toString(dateFormat)),
                           quoted_str(request.ToDate.toString(dateFormat)),
                           quoted_str(request.BankType),
                           quoted_str(cheques.from),
                           quoted_str(cheques.to)};
    return QStringLiteral(
               " select otranno,obookdate,oremark,ocourtno,ocaseno,oclientname,  oestateaccount,obanktype,"
               "oamount,ochequeno  from SP_OTHERTRAN1(")
           + args.join(QLatin1Char(',')) + QLatin1Char(')');
}

void load_othertran_list_lines(TdbOClientDataset &rows, const TOtherTranListRequest &request)
{
    // The list query is run on the master connection.
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &rows,
                     othertran_list_sql(request));
}
