#pragma once

#include <QList>
#include <QString>

// The rules of the field picker that need no window.

// One column of a table as the field picker lists it.
struct TableColumn
{
    QString name; // in capitals
    QString type;
    int size = 0;
};
// The columns of the table (its name trimmed, in capitals), in the table's order. Only a plain table name
// (is_plain_table_name) goes into the statement: anything else raises "Table Name is not valid: <name>".
QList<TableColumn> table_columns(const QString &tableName);
