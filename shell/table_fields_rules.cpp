/*
 * Lists the database's tables and a table's columns through zdm_master's connection, and picks
 * from a list of field names those that a comma list mentions. Table names are uppercased before
 * they are returned or used in a query.
 */
#include "shell/table_fields_rules.h"

#include "dataaccess/client/dataset_field.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"

#include <QRegularExpression>

// Only a to z are changed, so every other character is kept as it is.
QString ascii_upper(const QString &text)
{
    QString result = text;
    for (QChar &ch : result)
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 'a' + 'A');
    return result;
}

bool is_plain_table_name(const QString &name)
{
    // The name must start with a letter, followed by letters, digits, underscores or dollar signs,
    // so "1ACC" and "ACC M" are refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return plain.match(name).hasMatch();
}

QStringList database_table_names()
{
    RoutineDataset ds;
    run_remote_query(zdm_master->client_connection, QStringLiteral("GETDBTABLES"), &ds, QString());
    // the answer is one record whose fields are the tables' names
    QStringList tables;
    // Fields with blank names are skipped. Names that differ only in case or surrounding spaces
    // collapse into one entry after the sort.
    for (const TDataField *f : ds.Fields())
        if (!f->FieldName().trimmed().isEmpty())
            tables << ascii_upper(f->FieldName().trimmed());
    tables.sort();
    tables.removeDuplicates();
    return tables;
}

QList<TableColumn> table_columns(const QString &tableName)
{
    const QString table = tableName.trimmed().toUpper();
    // The check runs on the trimmed, uppercased name, before that name is placed into the query.
    if (!is_plain_table_name(table))
        raise_error(QStringLiteral("Table Name is not valid: ") + tableName);
    // the columns come as the answer's descriptions ("name;type;size"), without rows
    RoutineDataset ds;
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"));
    QList<TableColumn> columns;
    for (const TDataField *f : ds.Fields())
        columns.append(
            TableColumn{f->FieldName().trimmed().toUpper(), field_type_name(f->DataType()), f->Size()});
    return columns;
}

QStringList fields_named_in(const QString &fieldList, const QStringList &fieldNames)
{
    QStringList named;
    // Each item keeps only the part before its first colon. For example, "accno:10, Name" gives
    // ACCNO and NAME.
    for (const QString &item : fieldList.split(QLatin1Char(',')))
        named << item.section(QLatin1Char(':'), 0, 0).trimmed().toUpper();
    QStringList result;
    // The match ignores case and surrounding spaces. Results keep fieldNames' order and spelling,
    // so {"NAME","AccNo","Addr"} gives {"NAME","AccNo"}.
    for (const QString &field : fieldNames)
        if (named.contains(field.trimmed().toUpper()))
            result << field;
    return result;
}
