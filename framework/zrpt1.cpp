/*
 * Adds the standard page frame, keyed by form ID and current user, fills its labels in
 * init_report, and names printed documents after the window title.
 */
#include "framework/zrpt1.h"

#include "dataaccess/routines/rvglobal.h"
#include "framework/report_frame.h"

Tfrm_zrpt1::Tfrm_zrpt1(QWidget *parent)
    : Tfrm_zrpt(parent)
{}

void Tfrm_zrpt1::FormCreate()
{
    Tfrm_zrpt::FormCreate();
    add_standard_report_frame(pplist, FormID(), rvglobal1().UserCode());
}

void Tfrm_zrpt1::init_report()
{
    init_standard_report_labels(pplist);
}

void Tfrm_zrpt1::init_printer(const QString &printerName)
{
    SetReportPrinter(printerName);
    pplist.DocumentName = windowTitle();
}

void Tfrm_zrpt1::setReportTitle(const QString &title)
{
    // If the page header has no pplbl_title item, the title is dropped without error.
    if (TReportItem *item = pplist.PageHeader.item(QStringLiteral("pplbl_title")))
        item->Text = title;
}

#include "moc_zrpt1.cpp"
