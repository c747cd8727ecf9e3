/*
 * Runs the statement on the shared dataset zdm_master->cds_query1, using cds_query's connection or
 * else the client connection. It copies the rows into table, closes the shared dataset, then sorts
 * and rewinds the table.
 */
#include "modules/stock/stock_tables_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"

void load_stock_rows(TdbOClientDataset &table, const QString &sql, const QStringList &sortFields)
{
    TdbOClientDataset *q = zdm_master->cds_query1;
    run_remote_query(dm_master1->cds_query->Connection() ? dm_master1->cds_query->Connection()
                                                         : dm_master1->client_connection,
                     QStringLiteral("MetaSql"), q, sql);
    table.CopyFrom(*q);
    // Closing frees the shared query dataset for the next caller once its rows are copied.
    q->Close();
    table.SortBy(sortFields);
    table.First();
}
