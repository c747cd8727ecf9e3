#pragma once

#include <QString>

class TdbOClientDataset;

// What the multi-select pickers ask of the database, free of windows.

// A picker's statement (trimmed) with its condition (trimmed) after it when there is one. Raises for an
// empty statement.
QString pick_statement(const QString &sql, const QString &condition);

// The rows of a picker's statement, read on the business data module's work query, which the caller
// closes once it has taken them. Raises without the business data module.
TdbOClientDataset *read_rows_to_pick(const QString &sql);
