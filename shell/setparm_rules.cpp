/*
 * These are the setup wizard's rules that need no window. It builds labels for the due-day ranges
 * and checks that the due days ascend. It asks the letter-type table and the chart of accounts
 * whether a value exists, and it copies the settings row into the global settings. Both account
 * checks go through one helper that adds a condition built in this unit, so a search and its check
 * use the same text.
 */
#include "shell/setparm_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/dm_masterac.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

// The last label has no next day, so it runs to 9999. For example, days {1,31,61,91,121} give
// "1-30", "31-60", "61-90", "91-120" and "121-9999".
QStringList due_day_labels(const QList<int> &days)
{
    QStringList labels;
    for (int n = 0; n < 5; ++n) {
        // When fewer than five days are given, each missing day reads as 0, both as the start of a
        // range and as the next day's start.
        const int from = n < days.size() ? days.at(n) : 0;
        if (n < 4)
            labels << QString::number(from) + QLatin1Char('-')
                          + QString::number((n + 1 < days.size() ? days.at(n + 1) : 0) - 1);
        else
            labels << QString::number(from) + QStringLiteral("-9999");
    }
    return labels;
}

QString due_day_order_refusal(const QList<int> &days)
{
    // Only the pairs (1,2) to (4,5) are compared. With fewer than two days nothing is compared and
    // the result is empty.
    for (int n = 0; n + 1 < days.size() && n < 4; ++n)
        if (days.at(n) >= days.at(n + 1))
            return QStringLiteral("Error: Due Day %1 must be smaller than Due Day %2!").arg(n + 1).arg(n + 2);
    return QString();
}

bool letter_type_exists(const QString &letterType)
{
    RoutineDataset ds;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select 1 from lettertypem where lettertypeid=")
                         + quoted_str(letterType));
    // Any row at all counts as a match.
    return ds.hasRows();
}

namespace {

// condition is one of this unit's own, never a typed value.
bool account_exists_where(const QString &accountNo, const QString &condition)
{
    // The query runs on the accounting module's connection, while letter types go through
    // dm_master1.
    RoutineDataset ds;
    run_remote_query(dm_masterac->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select accountno from accm where accountno=") + quoted_str(accountNo)
                         + QStringLiteral(" and ") + condition);
    return ds.hasRows();
}

} // namespace

QString current_pl_accounts_condition()
{
    // The search and current_pl_account_exists both use this text, so an account the search offers
    // always passes the check.
    return QStringLiteral("Status='O' and TypeID='XX'");
}

QString posting_accounts_condition()
{
    return QStringLiteral("Status='O' and LevelNo='D'");
}

bool current_pl_account_exists(const QString &accountNo)
{
    // what the search offers is what the check accepts
    return account_exists_where(accountNo, current_pl_accounts_condition());
}

bool retained_earnings_account_exists(const QString &accountNo)
{
    return account_exists_where(accountNo, posting_accounts_condition());
}

void open_settings_row(TdbOClientDataset &setup)
{
    // The dataset is closed first so the new filter takes effect when it is opened again.
    setup.Close();
    setup.setFilter(QStringLiteral("SEQNO=1"));
    setup.Open();
}

void apply_setup_to_settings(const TdbOClientDataset &setup)
{
    // A column the row lacks yields an empty string instead of a failure.
    auto text = [&setup](const char *column) {
        const TDataField *f = setup.FindField(QString::fromLatin1(column));
        return f ? f->asString().trimmed() : QString();
    };
    // Only an exact "Y", after trimming, counts as set. An empty or missing column reads as false.
    auto flag = [&text](const char *column) { return text(column) == QLatin1String("Y"); };
    TRVglobal &g = rvglobal1();
    g.setCompAliasName(text("COMPALIAS"));
    g.setCompPfx(text("PREFIX"));
    g.setCompCur(text("CURRENCYID"));
    g.setRptDateFormat(text("DATEFORMAT"));
    g.setUserLevelHierarchy(flag("USERLEVELCONTROL"));
    // A missing or non-numeric PERIODMONTH becomes 0 through toInt.
    g.setCompFiscalMon(text("PERIODMONTH").toInt());
    g.setRptPrtCoName(flag("PRINTCONAME"));
    g.setRptPrintDocOption(text("PRINTDOCOPTION"));
}
