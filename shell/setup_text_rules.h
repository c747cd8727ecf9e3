#pragma once

#include <QString>

// The long texts kept in the company's setup row (SEQNO 1): the program parameters, the history log.
// column is one of this system's own column names, never a typed value.
QString read_setup_text(const QString &column);
// Stores text in the setup row through the setup dataset, so that its save carries the version check;
// raises "Setup record not found!" when the row is missing.
void store_setup_text(const QString &column, const QString &text);
