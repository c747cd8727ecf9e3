/*
 * Reads the server's clock with a MetaSql query through run_remote_query. It runs either on a
 * caller's dataset and connection, or on a fresh RoutineDataset with the connection handed over by
 * set_server_timestamp_connection. A clock that cannot be read raises
 * server_time_unavailable_message in the language of the messages.
 */
#include "dataaccess/client/server_clock.h"

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/message_language.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/routines/app_error.h"

#include <QPointer>

namespace {

// A QPointer becomes null when the connection is destroyed, so server_timestamp then raises
// instead of using a dead object.
QPointer<TdbOClientConnection> g_timestampConnection;

} // namespace

QDateTime server_timestamp(TdbOClientConnection *connection, TdbOClientDataset *dataset)
{
    // Closed first: a request that is not sent must not leave an earlier time to be read.
    dataset->Close();
    run_remote_query(connection, QStringLiteral("MetaSql"), dataset,
                     QStringLiteral("select OTIMESTAMP from GET_SERVERTIMESTAMP"));
    // run_remote_query returns without sending on an unconnected port, which leaves the dataset
    // closed by the line above; that case also ends here.
    if (!dataset->Active() || dataset->IsEmpty())
        raise_error(server_time_unavailable_message());
    dataset->First();
    return dataset->FieldByName(QStringLiteral("otimestamp"))->value().toDateTime();
}

QDateTime server_timestamp()
{
    if (!g_timestampConnection)
        raise_error(server_time_unavailable_message());
    RoutineDataset ds;
    return server_timestamp(g_timestampConnection, &ds);
}

void set_server_timestamp_connection(TdbOClientConnection *connection)
{
    g_timestampConnection = connection;
}

QString server_time_unavailable_message()
{
    return message_text(QStringLiteral("错误:无法读取服务器的时间 !"),
                        QStringLiteral("The server time is not available"));
}
