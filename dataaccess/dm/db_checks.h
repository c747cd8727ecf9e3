#pragma once

#include <QDate>
#include <QString>

class TdbOClientConnection;

// Single questions to the database on behalf of many screens. Each runs "MetaSql" on
// zdm_master->cds_query1 through the framework module's connection, except exchange_rate, which uses
// zdm_master->cds_query2.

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
// catalogue keeps names in capitals). When missing and show_missing: "Table: <name> is missing!",
// "Stored Procedure: <name> is missing!", "UDF: <name> is missing!".
bool table_exists(const QString &name, bool show_missing);
bool procedure_exists(const QString &name, bool show_missing);
bool udf_exists(const QString &name, bool show_missing);

// Compares the program file's version with the one the database expects (RVglobal1.CompVersionNo, else
// column field_name of setup read through connection). Returns text: "Version: ... on ..." when they
// match; "ERROR" after showing the version error when they do not.
QString check_exe_version(TdbOClientConnection *connection, const QString &field_name, QString &text);
