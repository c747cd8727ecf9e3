/*
 * A work dataset whose posts send nothing, because remote update is off, and whose request
 * failures go to report_request_error. firstText reads a column through FindField only when the
 * last query answered rows.
 */
#include "dataaccess/client/routine_dataset.h"

#include "dataaccess/client/request_errors.h"

RoutineDataset::RoutineDataset(QObject *parent)
    : TdbOClientDataset(parent)
{
    setObjectName(QStringLiteral("routine_dataset"));
    setRemoteUpdate(false);
    OnDataDone = [](TdbOClientDataset &, int code, const QString &message) {
        report_request_error(quint16(code), message);
    };
}

QString RoutineDataset::firstText(const QString &column) const
{
    if (!hasRows())
        return QString();
    const TDataField *field = FindField(column);
    return field ? field->asString() : QString();
}
