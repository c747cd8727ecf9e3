/*
 * Turns a special-proxy request into the statement that reads the committee members from the
 * SP_LETTER_SP procedure, and runs it through the master data module's client connection. The run
 * raises before any query when both numbers are blank.
 */
#include "trustee/letter_sp_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"

QString letter_sp_sql(const TLetterSpRequest &request)
{
    // Both numbers are trimmed first, so a number of spaces only counts as blank and reaches the
    // procedure as "ALL".
    const QString courtNo = request.CourtNo.trimmed();
    const QString caseNo = request.CaseNo.trimmed();
    if (courtNo.isEmpty() && caseNo.isEmpty())
        raise_error(QStringLiteral("HCB No. and Case No. is blank !"));
    QString sql =
        QStringLiteral(" select ocaseno,Olongcaseno,Ocourtno,Oclientname,Oclientchiname,Oclientidentityid, "
                       "Oaddress1,Oaddress2,Oaddress3, Osex,Ocommencedate,Odischargedate,Ofailuredate,"
                       "Ocompletedate,Oappointment,Obankname, OCCM1ENGNAME,OCCM1ADDRESS1,OCCM1ADDRESS2,"
                       "OCCM1ADDRESS3, OCCM1ATTENTION,OCCM1PHONENO,OCCM1SIGNNAME,OCONTACTPERSON,Otitle,"
                       "ocreditortitle,  Oorofficer,Oorcaseno,Oorteam,oDISPLAYtitleName,oiofname,oabovename  "
                       "from SP_LETTER_SP(")
        + quoted_str(caseNo.isEmpty() ? QStringLiteral("ALL") : caseNo) + QLatin1Char(',')
        + quoted_str(courtNo.isEmpty() ? QStringLiteral("ALL") : courtNo) + QLatin1Char(')');
    // A court list adds an IN condition on ocourtno, its entries quoted by quoted_sql_list. The
    // flag starts false because the statement has no condition of its own yet.
    const QString courtList = request.CourtList.trimmed();
    if (!courtList.isEmpty()) {
        bool started = false;
        sql += add_in_condition(started, QStringLiteral("ocourtno"), quoted_sql_list(courtList));
    }
    return sql;
}

void load_letter_sp_members(TdbOClientDataset &rows, const TLetterSpRequest &request)
{
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &rows, letter_sp_sql(request));
}
