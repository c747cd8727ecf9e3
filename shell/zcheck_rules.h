#pragma once

#include <QDate>
#include <QString>

class TdbOClientDataset;

// The rules of the database check that need no window: the check's statement, its run and its findings.

// The check of the month of day (its first to its last day) for the session, repairing what it finds when
// repair is set: "select ocounter from SP_CHECKLIST(session,'mm/dd/yyyy','mm/dd/yyyy','Y'|'N')".
QString database_check_sql(const QString &sessionId, const QDate &day, bool repair);

// Runs the check and answers the number of errors it found (0 without an answer).
int run_database_check(const QString &sessionId, const QDate &day, bool repair);

// The findings the session's last check left, in their order, read into dataset (for the grid that shows
// them).
void load_check_findings(TdbOClientDataset *dataset, const QString &sessionId);
