#pragma once

#include "dataaccess/client/dbo_client_dataset.h"

// The work dataset of one call of a shared routine. Routines used to run their queries on the framework
// data module's scratch datasets, which replaced whatever rows a caller still read there; each call now
// queries into a dataset of its own that lives as long as the call. Posting sends nothing, and request
// failures go to report_request_error as they do on the data modules' datasets.
class RoutineDataset : public TdbOClientDataset
{
public:
    explicit RoutineDataset(QObject *parent = nullptr);

    // The first row's value of a column as text; empty when the answer holds no row or no such column.
    QString firstText(const QString &column) const;
    // True when the last query answered at least one row.
    bool hasRows() const { return Active() && !IsEmpty(); }
};
