#pragma once

#include "framework/report_form.h"

// The older report base: a report fills its dataset in select_data and sets its labels in init_report.
class Tfrm_zrpt : public TReportForm
{
    Q_OBJECT
public:
    explicit Tfrm_zrpt(QWidget *parent = nullptr);

    virtual void SetupTable() {}
    virtual void check_data() {}
    virtual void select_data() {}
    virtual QString Build_sql() { return QString(); }
    virtual void init_report() {}
    virtual void init_printer(const QString &printerName) { Q_UNUSED(printerName); }

    // check_data (raises to stop), then select_data, init_report and the report printed to its device.
    void RunReport() override;

protected:
    void FormCreate() override;
};
