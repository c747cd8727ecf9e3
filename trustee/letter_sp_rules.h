#pragma once

#include <QString>

class TdbOClientDataset;

// What the special-proxy form reads: the committee members of the cases asked for, one row per member.

// The inputs of one run: a case number, an HCB number (either may be empty, not both) and a list of HCB
// numbers separated by commas that narrows the rows further.
struct TLetterSpRequest
{
    QString CaseNo, CourtNo, CourtList;
};

// The statement of the run; "HCB No. and Case No. is blank !" when neither number is given. An empty
// number asks for all ("ALL"); every value goes through the one quoting routine.
QString letter_sp_sql(const TLetterSpRequest &request);
// The members' rows of the run read into rows.
void load_letter_sp_members(TdbOClientDataset &rows, const TLetterSpRequest &request);
