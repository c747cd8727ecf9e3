#pragma once

#include <QString>

class TdbOClientDataset;

// Sets the dataset's SQL text: with append the old text + " " + text, otherwise text alone.
// Does nothing without a dataset.
void set_dataset_sql(TdbOClientDataset *dataset, const QString &text, bool append);

// The dataset's record count; 0 without a dataset.
int dataset_record_count(const TdbOClientDataset *dataset);
