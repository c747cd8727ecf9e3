/*
 * FormCreate readies the printer and then the table; RunReport checks input outside the timed
 * block, then selects, labels, binds ds_master and prints.
 */
#include "framework/zrpt.h"

Tfrm_zrpt::Tfrm_zrpt(QWidget *parent)
    : TReportForm(parent)
{}

void Tfrm_zrpt::FormCreate()
{
    TReportForm::FormCreate();
    init_printer(QString());
    SetupTable();
}

void Tfrm_zrpt::RunReport()
{
    check_data();
    runTimed([this] {
        select_data();
        init_report();
        pplist.DataSet = ds_master;
        pplist.Prepare();
        PrintReport(pplist);
    });
}

#include "moc_zrpt.cpp"
