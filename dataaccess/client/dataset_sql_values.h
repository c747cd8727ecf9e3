#pragma once

#include "dataaccess/client/dataset_field.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// How a stored value of a column type is written into a statement the client datasets send.

// The text a stored value of a column type travels as in a statement's '?' mark; the database converts it
// to the column's type as it would the literal. A null QString for NULL.
QString sql_param_text(TFieldType type, const QVariant &value);

// The SQL literal of a stored value of a column type ("null" for NULL). Texts and binary values longer
// than one literal may hold are sent as a chain of pieces concatenated into a blob.
QString sql_literal(TFieldType type, const QVariant &value);

// A value in a statement: a '?' mark with its text added to params when there are params and the value
// can travel as a mark's text, else the literal. Binary values and texts longer than one literal piece
// stay literals (they become blobs, which a mark's text cannot carry).
QString sql_value(TFieldType type, const QVariant &value, QStringList *params);

// The condition that a column still holds the value a client read: "= value", "is null" for NULL, and
// for a time within the millisecond read (the client holds milliseconds, the database tenths of them).
// A save keyed by it stores only over what it read: a row's version stamp (LASTUPDATE), or the columns
// it changes where the row has none.
QString still_holds_condition(const QString &column, TFieldType type, const QVariant &read,
                              QStringList *params);
