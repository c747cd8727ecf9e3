#pragma once

#include <QDateTime>

class TdbOClientConnection;
class TdbOClientDataset;

// The database server's clock, read with "select OTIMESTAMP from GET_SERVERTIMESTAMP" on the given
// dataset and connection.
QDateTime server_timestamp(TdbOClientConnection *connection, TdbOClientDataset *dataset);
// The same through the framework data module's connection, which that module hands over at its creation
// with set_server_timestamp_connection, on a work dataset of the call's own; raises when no connection
// has been handed over.
QDateTime server_timestamp();
void set_server_timestamp_connection(TdbOClientConnection *connection);
// The refusal of a step that needs the server's clock and cannot read it, in the messages' language.
QString server_time_unavailable_message();
