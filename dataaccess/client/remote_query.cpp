/*
 * Sends SQL to the server through a client dataset and checks lookup results. run_remote_query
 * points the dataset at the connection and opens it. lookup_value does the same on a borrowed
 * dataset, reads one column of the first row, then restores the dataset's settings.
 * check_value_exists builds on lookup_value and raises a field error or a plain error according to
 * its mode.
 */
#include "dataaccess/client/remote_query.h"

#include "dataaccess/client/field_focus.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/request_error.h"
#include "dataaccess/client/dataset_field.h"
#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/routines/rvglobal.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

namespace {

// The numeric field types whose empty lookup value becomes 0 rather than empty text.
bool zero_when_empty(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftAutoInc:
        return true;
    default:
        return false;
    }
}

} // namespace

void run_remote_query(TdbOClientConnection *connection, const QString &functionCode,
                      TdbOClientDataset *dataset, const QString &sql)
{
    if (!connection || !dataset)
        raise_error(QStringLiteral("run_remote_query: no connection or dataset"));
    if (connection->Port == NOT_CONNECTED_PORT)
        return;
    if (sql.isEmpty()
        && functionCode.trimmed().compare(QLatin1String("GETDBTABLES"), Qt::CaseInsensitive) != 0)
        return;
    dataset->Close();
    dataset->setConnection(connection);
    dataset->setPort(connection->Port);
    dataset->setServer(connection->Server);
    dataset->setFunctionCode(functionCode);
    dataset->setSQL(sql);
    dataset->Open();
}

bool lookup_value(TdbOClientConnection *connection, TdbOClientDataset *dataset, const QString &sql,
                  const QString &fieldName, QVariant &value)
{
    if (!connection || !dataset)
        raise_error(QStringLiteral("lookup_value: no connection or dataset"));
    // The dataset is borrowed, so its connection, port, server and done-handler are captured here
    // for restore to put back on every exit path.
    const QString oldPort = dataset->Port();
    const QString oldServer = dataset->Server();
    TdbOClientConnection *oldConnection = dataset->Connection();
    // The lookup reports its own failure; the dataset's done-handler would show a second box.
    const TdbOClientDataset::TDataDoneEvent oldDone = dataset->OnDataDone;

    // restore runs on success, on a failed Open and on any other exception. It also closes the
    // dataset, so the lookup's rows never stay in it.
    const auto restore = [&] {
        dataset->OnDataDone = oldDone;
        if (dataset->Active())
            dataset->Close();
        dataset->setConnection(oldConnection);
        dataset->setPort(oldPort);
        dataset->setServer(oldServer);
    };

    bool found = false;
    try {
        dataset->setConnection(connection);
        dataset->setPort(connection->Port);
        dataset->setServer(connection->Server);
        // The function code is not among the values restore puts back, so the dataset keeps
        // METASQL afterwards.
        dataset->setFunctionCode(QStringLiteral("METASQL"));
        dataset->Close();
        dataset->setSQL(sql);
        dataset->OnDataDone = nullptr;
        try {
            dataset->Open();
        } catch (const AppError &) {
            // The code and message are read before restore closes the dataset. Code 10061 is
            // replaced by connection_refused_message; any other failure raises the dataset's own
            // message.
            const int code = dataset->LastErrorCode();
            const QString message = dataset->LastErrorMessage();
            restore();
            raise_error(code == 10061 ? connection_refused_message() : message);
        }
        if (dataset->Active() && !dataset->IsEmpty()) {
            dataset->First();
            TDataField *f = dataset->FieldByName(fieldName);
            QVariant v = f->value();
            // Example: a null or empty-string value in an ftInteger column becomes QVariant(0),
            // and in a text column an empty QString. Any other value, including 0 itself, is kept
            // as read.
            if (v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty()))
                v = zero_when_empty(f->DataType()) ? QVariant(0) : QVariant(QString());
            value = v;
            found = true;
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return found;
}

void check_value_exists(TdbOClientConnection *connection, TdbOClientDataset *dataset, const QString &sql,
                        int mode, TDataField *field, const QVariant &compareValue, const QString &fieldName)
{
    QVariant value;
    // No row and a value that differs from compareValue both count as not found; errors from the
    // lookup itself propagate unchanged.
    const bool found =
        lookup_value(connection, dataset, sql, fieldName, value) && field_values_equal(value, compareValue);
    // A mode other than 0 or 1 raises nothing.
    if (mode == 1 && !found) {
        // raise_field_error does not return, so the plain message below is reached only when no
        // field is given.
        if (field)
            raise_field_error(field, QStringLiteral("Input Field: '") + field->FieldName()
                                         + QStringLiteral("' value not found, try again!"));
        raise_error(QStringLiteral("Input value not found, try again!"));
    }
    if (mode == 0 && found) {
        if (field)
            raise_field_error(field, QStringLiteral("Input Field: '") + field->FieldName()
                                         + QStringLiteral("' value already exists, try again!"));
        raise_error(QStringLiteral("Input value already exists, try again!"));
    }
}
