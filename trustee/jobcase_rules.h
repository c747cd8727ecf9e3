#pragma once

#include <QString>

// The job cases the trustee documents name: looked up by case number or by HCB (court) number among the
// cases that are not closed, and checked with the database's SP_CHECK_CASENO before a document keeps them.

struct TJobCase
{
    QString KeyNo;
    QString CaseNo;
    QString CourtNo;
    QString ClientName;
    bool Found() const { return !KeyNo.isEmpty(); }
};

enum class TJobCaseKey { CaseNo, CourtNo };

// The query of one case by its case number or HCB number (the value trimmed, a case number normalised);
// its columns are keyno, caseno, courtno, clientname.
QString jobcase_lookup_sql(TJobCaseKey by, const QString &value);
// The cases the job-case picker offers: the open ones.
QString jobcase_pick_condition();
// The first open case with that number through the business data module; an empty one when none has it
// or the value is empty.
TJobCase find_jobcase(TJobCaseKey by, const QString &value);

// The check of a case number and an HCB number together, and its outcome: true when an open case has both.
QString check_caseno_sql(const QString &caseNo, const QString &courtNo);
bool jobcase_exists(const QString &caseNo, const QString &courtNo);
