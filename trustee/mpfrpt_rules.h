#pragma once

#include <QString>

class TdbOClientDataset;

// What the MPF report reads: the scheme lines of a case-number range.

// The inputs as typed: the case range (either end may be empty), an HCB number and a bank name (empty:
// all).
struct TMpfReportRequest
{
    QString FromCase, ToCase, CourtNo, BankName;
};

// The statement of the report; a case number that cannot be read raises "Case No. is Error!" before it.
QString mpf_report_sql(const TMpfReportRequest &request);
// The scheme lines of the report read into rows.
void load_mpf_report_lines(TdbOClientDataset &rows, const TMpfReportRequest &request);
