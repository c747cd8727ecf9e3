#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Pieces of SQL texts in the one form every screen uses. Every value placed into SQL text goes through
// quoted_str, so a value such as O'Brien finds its rows and cannot change the statement.

// The value between single quotes with inner single quotes doubled: O'Brien gives 'O''Brien'.
QString quoted_str(const QString &value);

// 'mm/dd/yyyy'
QString quoted_date(const QDate &date);
// 'mm/dd/yyyy hh:mm:ss'
QString quoted_date_time(const QDateTime &date_time);
// The date in rvglobal1().RptDateFormat() ("yyyy/mm/dd" while that is empty), quoted.
QString quoted_report_date(const QDate &date);

// Condition clauses: " where (" for the first condition of a statement (the builder then sets started),
// " and (" after it; then field, operator, value and ")". The caller keeps one started flag per statement.
QString add_condition(bool &started, const QString &field, const QString &op, const QString &value);
QString add_date_condition(bool &started, const QString &field, const QString &op, const QDate &date);
// Both empty: nothing. Different values with a to-value: ">=" from and "<=" to. Otherwise "=" from.
QString add_range_condition(bool &started, const QString &field, const QString &from_value,
                            const QString &to_value);
// Null dates count as not given; a from-date alone gives ">=", equal dates one "=" clause. A missing
// from-date with a to-date gives ">=" on 12/30/1899 and "<=" on the to-date.
QString add_date_range_condition(bool &started, const QString &field, const QDate &from_date,
                                 const QDate &to_date);
// Field in (list): list is an already quoted list such as the result of quoted_sql_list.
QString add_in_condition(bool &started, const QString &field, const QString &list);

// a,b gives 'a','b' (pieces split at every comma, not trimmed, each through quoted_str).
QString quoted_sql_list(const QString &text);

// The fixed filter of a list screen: only the user-message list "ZMSGDTL" has one (the user's messages).
QString list_base_filter(const QString &program_id);

// Bounds of a code range. An empty to takes the from value; when both are empty the range covers every
// code: to_open is set and to holds highest_code_text(). Callers building their own conditions leave the
// upper bound off when to_open is set; callers that must pass a value (procedure arguments) pass to.
struct RangeBounds
{
    QString from;
    QString to;
    bool to_open = false;
};
RangeBounds range_bounds(const QString &from_value, const QString &to_value);
// A text that sorts above every code the database can hold, including codes in Chinese characters.
QString highest_code_text();
// The condition for a code range from range_bounds: ">=" and "<=" clauses, only ">=" when open above.
QString add_code_range_condition(bool &started, const QString &field, const RangeBounds &bounds);

// Case numbers "number/rest": from_no and to_no as text. Raises "Case No. is Error!" for a case number
// without "/" or whose number part is not an integer.
void case_no_range(const QString &from_case, const QString &to_case, QString &from_no, QString &to_no);

// Both empty: allow_empty. One given: true. Both given: from not after to in character-code order.
bool range_ok(const QString &from_text, const QString &to_text, bool allow_empty);
