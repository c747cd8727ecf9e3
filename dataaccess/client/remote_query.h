#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

class TDataField;
class TdbOClientConnection;
class TdbOClientDataset;

// The port text of a connection that login has not pointed at a server yet: nothing is sent through it.
inline const QString NOT_CONNECTED_PORT = QStringLiteral("2106");

// The one routine through which screens run SQL on the server. Sends nothing when the connection still
// carries the port "2106", or when sql is empty and the code is not "GETDBTABLES"; the dataset is then
// left as it was. Otherwise the dataset is closed, pointed at the connection, given the function code and
// the SQL, and the request is sent synchronously; the rows are in the dataset on return. A failure has
// gone to the dataset's OnDataDone (report_request_error for data-module datasets) and raises.
void run_remote_query(TdbOClientConnection *connection, const QString &functionCode,
                      TdbOClientDataset *dataset, const QString &sql);

// Reads field fieldName of the first row of sql. True when a row was read; a null or empty value then
// becomes 0 for the integer, word, float and auto-increment types and the empty text for the others.
// No row: false, value unchanged. The dataset's connection, server and port are put back and the
// dataset is closed afterwards. A failed request raises its error (AppError): a lookup that could not
// be made must not pass for "not found".
bool lookup_value(TdbOClientConnection *connection, TdbOClientDataset *dataset, const QString &sql,
                  const QString &fieldName, QVariant &value);

// Mode 0: the value must not exist; mode 1: it must exist. Found means a row was read and its value
// equals compareValue. Raises "Input Field: '<name>' value not found, try again!" / "... value already
// exists, try again!" naming field (focused first), or "Input value not found, try again!" / "Input value
// already exists, try again!" without one.
void check_value_exists(TdbOClientConnection *connection, TdbOClientDataset *dataset, const QString &sql,
                        int mode, TDataField *field, const QVariant &compareValue, const QString &fieldName);
