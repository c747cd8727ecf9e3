#pragma once

#include <QDate>
#include <QString>

#include <optional>

class TdbOClientDataset;

// How the generic list asks for its rows, free of windows: the statements it builds from a program's
// list parameters and what the clerk typed, and the reading of the rows.

// "select <columns> from <table> where " and the list's base filter for childProgramId, or "where 1=1 "
// when it has none.
QString list_base_statement(const QString &columns, const QString &table, const QString &childProgramId);

// The base statement (trimmed) with " and <filter>" and " and <condition>" for each one not empty.
QString list_statement(const QString &base, const QString &filter, const QString &condition);

// " order by <field>", with " desc" when descending.
QString list_order_clause(const QString &field, bool descending);

// The lines of a list's current row: its lines table's columns and filter, the field that links them to
// the row, their order.
struct TListLines
{
    QString columns;
    QString table;
    QString filter;
    QString linkField;
    QString orderBy;
    bool descending = false;
};

// "select <columns> from <table> where 1=1": the lines' statement before a row is chosen.
QString list_lines_base_statement(const TListLines &lines);

// The lines of the row whose link field holds linkValue (quoted), filtered and ordered.
QString list_lines_statement(const TListLines &lines, const QString &linkValue);

// The condition that finds the row whose field holds value (quoted): "<field>=<value>".
QString row_condition(const QString &field, const QString &value);

// How a quick search compares the typed text with the search field.
enum class TListMatch {
    StartsWith,
    Equals,
    Contains,
};

// A date typed as yyyy/mm/dd (any one character between the parts); invalid for anything else.
QDate date_from_search_text(const QString &text);

// The condition of a quick search on field: a date field takes the whole day typed (none when the text
// is no date), any other field the text as match says, quoted.
std::optional<QString> list_search_condition(const QString &field, bool dateField, TListMatch match,
                                             const QString &text);

// The rows of sql into rows, all of them at once, through rows' own connection or the master data
// module's.
void open_list_rows(TdbOClientDataset *rows, const QString &sql);

// How many rows a statement selects against the most the job-pay list shows at once.
struct TRowLimit
{
    qlonglong count = 0;
    qlonglong limit = 0;
};

// The count of the rows sql selects and the job-pay display limit, when the count is over the limit;
// none when it is not, or when no limit is set up.
std::optional<TRowLimit> rows_over_display_limit(const QString &sql);
