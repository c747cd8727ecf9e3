/*
 * Reads the column list of one table. It runs a select that returns no rows and turns each field
 * description of the answer into a TableColumn.
 */
#include "shell/zpgmdtl3_rules.h"

#include "dataaccess/client/dataset_field.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "shell/zpgmdtl2_rules.h"

QList<TableColumn> table_columns(const QString &tableName)
{
    const QString table = tableName.trimmed().toUpper();
    // Checked before any statement is built, because the name is pasted into the select text. The
    // error shows the name as it was given.
    if (!is_plain_table_name(table))
        raise_error(QStringLiteral("Table Name is not valid: ") + tableName);
    // the columns come as the answer's descriptions ("name;type;size"), without rows
    RoutineDataset ds;
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"));
    QList<TableColumn> columns;
    // Names are trimmed and upper-cased, and types go through field_type_name.
    for (const TDataField *f : ds.Fields())
        columns.append(
            TableColumn{f->FieldName().trimmed().toUpper(), field_type_name(f->DataType()), f->Size()});
    return columns;
}
