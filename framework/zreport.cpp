/*
 * Runs a report as CheckData then a timed ProcessReport, and after printer output runs the
 * component's document-table update statement.
 */
#include "framework/zreport.h"

#include "framework/report_print_rules.h"

Tfrm_zreport::Tfrm_zreport(QWidget *parent)
    : TReportForm(parent)
{}

void Tfrm_zreport::RunReport()
{
    CheckData();
    runTimed([this] { ProcessReport(); });
}

void Tfrm_zreport::AfterPrinterOutput()
{
    run_after_print_statement(KWReport.UpdateDocTableSQL);
}

#include "moc_zreport.cpp"
