#include "dataaccess/client/server_clock.h"

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/routines/app_error.h"

#include <QPointer>

namespace {

QPointer<TdbOClientConnection> g_timestampConnection;

} // namespace

QDateTime server_timestamp(TdbOClientConnection *connection, TdbOClientDataset *dataset)
{
    // Closed first: a request that is not sent must not leave an earlier time to be read.
    dataset->Close();
    run_remote_query(connection, QStringLiteral("MetaSql"), dataset,
                     QStringLiteral("select OTIMESTAMP from GET_SERVERTIMESTAMP"));
    if (!dataset->Active() || dataset->IsEmpty())
        raise_error(QStringLiteral("The server time is not available"));
    dataset->First();
    return dataset->FieldByName(QStringLiteral("otimestamp"))->value().toDateTime();
}

QDateTime server_timestamp()
{
    if (!g_timestampConnection)
        raise_error(QStringLiteral("The server time is not available"));
    RoutineDataset ds;
    return server_timestamp(g_timestampConnection, &ds);
}

void set_server_timestamp_connection(TdbOClientConnection *connection)
{
    g_timestampConnection = connection;
}
