#include "framework/zreport1.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/report_frame.h"

#include <QLayout>
#include <QStatusBar>

bool is_letter_report_id(const QString &reportId)
{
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
    if (!is_letter_report_id(FormID()) || !dm_master1)
        return;
    TdbOClientDataset *q = dm_master1->cds_query2;
    auto text = [q](const char *field) {
        const TDataField *f = q->FindField(QLatin1String(field));
        return f && !q->IsEmpty() ? f->asString() : QString();
    };
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), q,
                     QStringLiteral(" select u.NAME,a.tel,a.fax from floorinfo a inner join rv_usr u on "
                                    "a.floor=u.floor where u.userid=")
                         + quoted_str(rvglobal1().UserCode()));
    FloorTel = text("tel");
    FloorFax = text("fax");
    StaffName = text("NAME");
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), q,
                     QStringLiteral("select name,address1,address2,phone,fax,email from rv_rco"));
    CompanyName = text("name");
    CompanyAddress1 = text("address1");
    CompanyAddress2 = text("address2");
    CompanyPhone = text("phone");
    CompanyFax = text("fax");
    CompanyEmail = text("email");
    q->Close();
}

void Tfrm_zreport1::KWReportInitReport()
{
    init_standard_report_labels(pplist);
}

void Tfrm_zreport1::setReportTitle(const QString &title)
{
    if (TReportItem *item = pplist.PageHeader.item(QStringLiteral("pplbl_title")))
        item->Text = title;
}

#include "moc_zreport1.cpp"
