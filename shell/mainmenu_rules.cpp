/*
 * Runs the stock warning's start-up query on dm_master1's connection and reports whether that
 * query returned any row.
 */
#include "shell/mainmenu_rules.h"

#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "modules/stock/stock_query_rules.h"

bool low_stock_at_start()
{
    RoutineDataset ds;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &ds, whwarning_startup_sql());
    return ds.hasRows();
}
