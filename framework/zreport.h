#pragma once

#include "framework/kwreport.h"
#include "framework/report_form.h"

// The report base with the report-preparation component: a report fills its in-memory table in the
// component's steps from ProcessReport and prints the result.
class Tfrm_zreport : public TReportForm
{
    Q_OBJECT
public:
    explicit Tfrm_zreport(QWidget *parent = nullptr);

    TKWReport KWReport;

    virtual void ProcessReport() {}
    virtual void CheckData() {}

    // CheckData (which stops the run by raising), then ProcessReport between the busy indicator and the
    // run times.
    void RunReport() override;

protected:
    // Runs KWReport.UpdateDocTableSQL on the business connection after printer output.
    void AfterPrinterOutput() override;
};
