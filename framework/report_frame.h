#pragma once

class TBandReport;
class QString;

// The standard page frame of the report bases: company name and title centred in the page header; the
// user, "Page n of m", the report id and the print time in the page footer; "*** End of Report ***" in
// the summary. Items: pplbl_company, pplbl_title, pplbl_rptuser, pplistCalc1, pplbl_rptid, ppdate_1,
// pplbl_endofreport.
void add_standard_report_frame(TBandReport &report, const QString &reportId, const QString &userCode);
// The company label (shown only when the company name is to be printed) and the print-time format.
void init_standard_report_labels(TBandReport &report);
// Moves "*** End of Report ***" below what a report put into the summary (heightMm of its own items).
void place_end_of_report(TBandReport &report, double heightMm);
