#pragma once

#include "modules/lines/stored_line_rules.h"

#include <QString>
#include <QStringList>

class TDocumentSession;

// What the production documents with material lines share, free of windows.

// A material line being deleted gives its quantity back to the running total under key. Only what this
// screen added counts: a line of a stored document that was itself stored took its quantity before the
// running totals began.
void release_deleted_material(TDocumentSession &s, const QString &key, const TStoredLineSql &savedLineSql);

// What the clerk added since the screen opened, summed per key (an issue line, or an item in a
// warehouse), kept with the session so that each new line and the save test the whole figure.
// The keys keep the order in which they first appeared.
QStringList running_keys(const TDocumentSession &s);
double running_total(const TDocumentSession &s, const QString &key);
void add_running_total(TDocumentSession &s, const QString &key, double qty);
void clear_running_totals(TDocumentSession &s);

// AMOUNT of the header: quantity times price to the cent, 0 without a price.
double production_amount(double qty, double unitPrice);
