#include "dataaccess/client/dataset_helpers.h"

#include "dataaccess/client/dbo_client_dataset.h"

void set_dataset_sql(TdbOClientDataset *dataset, const QString &text, bool append)
{
    if (!dataset)
        return;
    dataset->setSQL(append ? dataset->SQLText() + QLatin1Char(' ') + text : text);
}

int dataset_record_count(const TdbOClientDataset *dataset)
{
    return dataset ? dataset->RecordCount() : 0;
}
