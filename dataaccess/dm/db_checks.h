#pragma once

#include <QDate>
#include <QString>

class TdbOClientConnection;

// Single questions to the database on behalf of many screens. Each runs "MetaSql" through the framework
// module's connection on a work dataset of the call's own. None shows a box: the screen that asked does.

// The rights string (one "Y"/"N" per function 1 to 12) and the function list of a user for a program.
// user_level is not used by the database's rights procedure.
void user_function_rights(const QString &program_id, const QString &user_id, int user_level,
                          QString &function_auth, QString &function_list);
// "*" for every program, or a text in which the menus look for program ids.
QString user_display_programs(const QString &user_id);
// The rate of a currency on a date.
double exchange_rate(const QString &currency_id, const QDate &date);
// Whether a value of a table's column is still referred to (table and column sent in lower case).
bool value_in_use(const QString &table_name, const QString &column_name, const QString &value);
// The factor that turns a quantity in unit_no into one in stock_unit_no; 1 for the same unit, unasked.
double conversion_factor(const QString &unit_no, const QString &stock_unit_no);

// Whether the database has a table, stored procedure or user-defined function of that exact name (the
// catalogue keeps names in capitals). A screen that tells the user shows db_object_missing_message
// (information): "Table: <name> is missing!", "Stored Procedure: <name> is missing!",
// "UDF: <name> is missing!".
enum class DbObjectKind { Table, Procedure, Udf };
bool db_object_exists(DbObjectKind kind, const QString &name);
QString db_object_missing_message(DbObjectKind kind, const QString &name);
bool table_exists(const QString &name);
bool procedure_exists(const QString &name);
bool udf_exists(const QString &name);

// Compares the program file's version with the one the database expects (RVglobal1.CompVersionNo, else
// column field_name of setup read through connection). Returns text: "Version: ... on ..." when they
// match; "ERROR" when they do not, with the version error in the session's language in version_error.
// A request error met while reading the expected version goes to request_error. The screen shows them in
// that order, the request error in a plain box and the version error in an error box.
QString check_exe_version(TdbOClientConnection *connection, const QString &field_name, QString &text,
                          QString *request_error = nullptr, QString *version_error = nullptr);
