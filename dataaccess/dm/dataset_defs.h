#pragma once

#include <QList>
#include <QString>

// Design-time settings of the data modules' client datasets, kept as plain tables so that the modules,
// the tests and anyone reading them see one list.
//
// Layout text: for each column in order its name, its field type name (ftString, ftSmallint,
// ftInteger, ftFloat, ftDateTime, ftMemo, ftBlob) and its size (0 for types without one), all separated
// by semicolons. Key text: for each key column its name and field type name, each followed by ";".
struct TableDatasetDef
{
    const char *name;       // component name, "cds_pgm"
    const char *table;      // ServerTableName, "RV_PGM"
    const char *layout;     // FieldLayout
    const char *keys;       // KeyFieldNames
    const char *order = ""; // order set at design time; empty for none
    bool stamping = false;  // a TKWClientDataset (stamps its own audit columns)
};

// A dataset without table, key or columns: each answer brings its own columns, and posting sends nothing.
struct ScratchDatasetDef
{
    const char *name;
    bool stamping = false;
};

// Framework data module: system tables, then the work and list datasets.
const QList<TableDatasetDef> &zdm_master_table_defs();
const QList<ScratchDatasetDef> &zdm_master_scratch_defs();
// Business data module: settings, business and trustee tables, then the work and list datasets.
const QList<TableDatasetDef> &dm_master1_table_defs();
const QList<ScratchDatasetDef> &dm_master1_scratch_defs();
// Accounting data module: chart of accounts and analysis codes.
const QList<TableDatasetDef> &dm_masterac_table_defs();

// The definition of a dataset by its component name in any of the three lists; nullptr when unknown.
const TableDatasetDef *find_table_dataset_def(const QString &name);

// Column names of a layout text, in order.
QStringList layout_column_names(const char *layout);
