#pragma once

#include "modules/lines/stored_line_rules.h"

#include <QString>

class TDocumentSession;

// What the production documents with material lines share, free of windows.

// A material line being deleted gives its quantity back to the running total under key. Only what this
// screen added counts: a line of a stored document that was itself stored took its quantity before the
// running totals began.
void release_deleted_material(TDocumentSession &s, const QString &key, const TStoredLineSql &savedLineSql);
