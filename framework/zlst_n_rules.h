#pragma once

#include "dataaccess/client/dataset_field.h"
#include "framework/list_query_rules.h"

#include <QString>

class TDataField;
class TdbOClientDataset;

// What the list of the document screens asks of the database, free of windows: its header and line
// statements from the program's list parameters, and the removal and status change of a listed document.

// "select <columns> from <table>", with " where <condition>" and " order by <order>" when given.
QString document_list_statement(const QString &columns, const QString &table, const QString &condition,
                                const QString &order);

// The lines of the header whose link field holds value (quoted); none ("1=2") for an empty value.
QString document_lines_statement(const QString &columns, const QString &table, const QString &linkField,
                                 const QString &value);

// The condition of a quick search on column, by the type of its field: a number equal to the text (raises
// when the text is no number), a date or date-time equal to the text read as one (raises when it is
// none), any other text compared as match says ("like", quoted).
QString document_search_condition(const QString &column, TFieldType type, TListMatch match,
                                  const QString &text);

// The rows of sql into rows, through the business data module's connection.
void open_document_rows(TdbOClientDataset *rows, const QString &sql);

// The document keyno = key removed, its lines (detailTable) and its header (masterTable) in one request:
// a header the database refuses to delete keeps its lines. Raises the request's error.
void delete_listed_document(const QString &masterTable, const QString &detailTable, const QString &key);

// The header keyno = key of masterTable given newStatus, stamped with now and the session's user, only
// while read (the row's stamp or status as the list read it) still holds: a row another workstation
// changed or removed meanwhile is refused as changed elsewhere (the business work dataset's
// LastRequestFoundRowChanged() then tells so). Raises the request's error.
void set_listed_document_status(const QString &masterTable, const QString &key, const QString &newStatus,
                                const TDataField &read);
