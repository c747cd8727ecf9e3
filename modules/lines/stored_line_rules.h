#pragma once

#include <QString>

#include <functional>

class TDocumentSession;

// Whether a document line is in the database already, for the documents whose lines keep their own key
// (SOURCENO): a line stored before the screen opened has its stock or totals booked already, one added
// since is only in the screen's running figures.

// The statement that finds a stored line by its SOURCENO.
using TStoredLineSql = std::function<QString(const QString &sourceNo)>;

// Whether the current line was stored before the screen opened. Keys of new lines are drawn at line OK or
// at save, so a line without one was added since; a new document has no stored line at all. Asked on a
// dataset of its own: the shared query datasets may be in use by the caller.
bool line_stored(const TDocumentSession &s, const TStoredLineSql &storedLineSql);
