#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The database's tables and their fields as the list-parameter editor and its field picker offer them,
// free of windows.

// Capitals for the ASCII letters a to z only; every other character stays as it is.
QString ascii_upper(const QString &text);

// A table name that may go into a statement as it is: letters, digits, "_" and "$", a letter first.
bool is_plain_table_name(const QString &name);

// The tables of the database, their names in capitals (ASCII letters), sorted, each once.
QStringList database_table_names();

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

// The fields of fieldNames that a field list names as a whole: the list's items split at commas,
// trimmed, a ":width" after a name ignored, compared without regard to case. "ITEMNO" does not name "NO".
QStringList fields_named_in(const QString &fieldList, const QStringList &fieldNames);
