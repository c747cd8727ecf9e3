#pragma once

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/dm/dataset_defs.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

class QObject;
class TdbOClientConnection;
class TdbOClientDataset;

// What the three data modules share when they build and wire their datasets.

// A constant value a new row of a dataset starts with.
struct NewRowDefault
{
    const char *dataset;
    const char *field;
    QVariant value;
};

// Columns a user may type only into a new row: writable when an insert begins, read-only when an edit
// begins (typically the key).
struct InsertOnlyColumns
{
    const char *dataset;
    QStringList columns;
};

// A table dataset configured from its definition: table, layout, key, order, automatic SQL and remote
// updating on, through connection. A stamping definition gives a TKWClientDataset.
TdbOClientDataset *create_table_dataset(QObject *owner, const TableDatasetDef &def,
                                        TdbOClientConnection *connection);
// A work or list dataset: no table, no key, nothing sent on posting.
TdbOClientDataset *create_scratch_dataset(QObject *owner, const ScratchDatasetDef &def,
                                          TdbOClientConnection *connection);

// The creation wiring of every dataset of a module: done handler, function code "MetaSql", filter "1=2"
// (no rows until a screen sets a real filter) and cached updates off. Returns, for each dataset that was
// already open, the notice "dataset <table> is opened", which the program start shows (information).
QStringList wire_module_datasets(const QList<TdbOClientDataset *> &datasets,
                                 const std::function<void(TdbOClientDataset &, int, const QString &)> &done);

// New rows of the named datasets start with the constant values; insert-only columns are switched when
// an insert or an edit begins. Both are added after the handlers the events already have, so a module
// binds them first and its own handlers after them.
using DatasetHandler = std::function<void(TdbOClientDataset &)>;
void bind_new_row_defaults(const QList<TdbOClientDataset *> &datasets, const QList<NewRowDefault> &defaults);
void bind_insert_only_columns(const QList<TdbOClientDataset *> &datasets,
                              const QList<InsertOnlyColumns> &columns);

// Marks columns writable (when an insert begins) or read-only (when an edit begins); unknown names are
// skipped.
void set_columns_read_only(TdbOClientDataset &ds, const QStringList &columns, bool read_only);

// Adds handler after whatever the event already runs.
void chain_handler(std::function<void(TdbOClientDataset &)> &event, DatasetHandler handler);

// The dataset of a list by component name, case-insensitive; nullptr when missing.
TdbOClientDataset *find_dataset(const QList<TdbOClientDataset *> &datasets, const QString &name);
