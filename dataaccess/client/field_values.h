#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

class TdbOClientDataset;

// The values of the current row by column name (case-insensitive): the one set of field helpers of rules,
// screens and pickers. A column the dataset does not have, or a dataset without a current row (closed or
// empty), reads as empty text or 0 and is never an error: rules test optional columns with them.
QString field_text(const TdbOClientDataset &ds, const char *field);
// The text without the blanks a fixed-width column pads it with.
QString field_trimmed(const TdbOClientDataset &ds, const char *field);
double field_number(const TdbOClientDataset &ds, const char *field);
int field_integer(const TdbOClientDataset &ds, const char *field);
// True when the column's text is empty (after trimming when asked); a missing column counts as empty.
bool field_text_empty(const TdbOClientDataset &ds, const char *field, bool trimmed = false);
// Writes a column that must exist; raises "Field '<name>' not found" otherwise.
void set_field(TdbOClientDataset &ds, const char *field, const QVariant &value);
// Appends a row with these columns' values and posts it; when a column is refused or the post fails, the
// row is cancelled (nothing half-filled stays in the dataset) and the error raised.
void append_record(TdbOClientDataset &ds, std::initializer_list<std::pair<const char *, QVariant>> values);
