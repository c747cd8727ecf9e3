/*
 * Passes a lookup's statement unchanged to the server's MetaSql request, filling query.
 */
#include "framework/doclookup_rules.h"

#include "dataaccess/client/remote_query.h"

void read_lookup_rows(TdbOClientConnection *connection, TdbOClientDataset *query, const QString &sql)
{
    run_remote_query(connection, QStringLiteral("MetaSql"), query, sql);
}
