#pragma once

#include <QString>

#include <functional>

class TDocumentSession;

// What the production documents with material lines share, free of windows.

// The statement that finds a stored line by its SOURCENO.
using TSavedLineSql = std::function<QString(const QString &sourceNo)>;

// Whether the current line was stored before the screen opened. Keys of new lines are drawn at line OK or
// at save; a line without one was added since the screen opened.
bool material_line_stored(const TDocumentSession &s, const TSavedLineSql &savedLineSql);

// A material line being deleted gives its quantity back to the running total under key. Only what this
// screen added counts: a line of a stored document that was itself stored took its quantity before the
// running totals began.
void release_deleted_material(TDocumentSession &s, const QString &key, const TSavedLineSql &savedLineSql);
