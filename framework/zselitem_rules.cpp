/*
 * Builds a multi-select picker's SQL text from a statement and its condition, and runs SQL on the
 * business data module's shared work query, handing that query back to the caller.
 */
#include "framework/zselitem_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/app_error.h"

QString pick_statement(const QString &sql, const QString &condition)
{
    const QString statement = sql.trimmed();
    if (statement.isEmpty())
        raise_error(QStringLiteral("错误:没有可执行的SQL语句 !"));
    const QString where = condition.trimmed();
    // For example, "select * from t " with " where a=1" gives "select * from t where a=1"; a blank
    // condition returns the trimmed statement alone.
    return where.isEmpty() ? statement : statement + QLatin1Char(' ') + where;
}

TdbOClientDataset *read_rows_to_pick(const QString &sql)
{
    if (!dm_master1)
        raise_error(QStringLiteral("The business data module is not created"));
    // Every call returns the module's single cds_query, so a second call closes the rows of the
    // first.
    TdbOClientDataset *query = dm_master1->cds_query;
    // A connection that login has not pointed anywhere sends nothing: no rows rather than old ones.
    query->Close();
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), query, sql);
    return query;
}
