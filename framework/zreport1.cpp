/*
 * Sets up the standard report frame and the letter texts for report forms. When the form is
 * created, the frame goes into pplist, and letter report ids also load the sender's floor and the
 * company contact into public fields. The constructor routes the preparation component's
 * InitReport step to the virtual KWReportInitReport, so a subclass's override runs in that step.
 */
#include "framework/zreport1.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/report_frame.h"
#include "framework/report_print_rules.h"

#include <QLayout>
#include <QStatusBar>

bool is_letter_report_id(const QString &reportId)
{
    // The id is upper-cased first, so "let_notice" matches, while "LETTERHEAD" does not, lacking
    // the underscore.
    const QString id = reportId.toUpper();
    return id.startsWith(QLatin1String("LETTER_")) || id.startsWith(QLatin1String("LET_"));
}

Tfrm_zreport1::Tfrm_zreport1(QWidget *parent)
    : Tfrm_zreport(parent)
{
    StatusBar_rpt = new QStatusBar(clientArea());
    StatusBar_rpt->setObjectName(QStringLiteral("StatusBar_rpt"));
    StatusBar_rpt->setSizeGripEnabled(false);
    clientArea()->layout()->addWidget(StatusBar_rpt);
    KWReport.InitReport = [this](TKWReport &) { KWReportInitReport(); };
}

void Tfrm_zreport1::FormCreate()
{
    Tfrm_zreport::FormCreate();
    add_standard_report_frame(pplist, FormID(), rvglobal1().UserCode());
    // Without dm_master1 even letter reports keep these texts empty.
    if (!is_letter_report_id(FormID()) || !dm_master1)
        return;
    const TLetterSender sender = letter_sender(rvglobal1().UserCode());
    FloorTel = sender.floorTel;
    FloorFax = sender.floorFax;
    StaffName = sender.staffName;
    const TCompanyContact company = company_contact();
    CompanyName = company.name;
    CompanyAddress1 = company.address1;
    CompanyAddress2 = company.address2;
    CompanyPhone = company.phone;
    CompanyFax = company.fax;
    CompanyEmail = company.email;
}

void Tfrm_zreport1::KWReportInitReport()
{
    init_standard_report_labels(pplist);
}

void Tfrm_zreport1::setReportTitle(const QString &title)
{
    // If the page header has no pplbl_title item, the title is not set.
    if (TReportItem *item = pplist.PageHeader.item(QStringLiteral("pplbl_title")))
        item->Text = title;
}

#include "moc_zreport1.cpp"
