#include "framework/zreport.h"

#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"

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
    if (KWReport.UpdateDocTableSQL.trimmed().isEmpty())
        return;
    run_remote_query(dm_master1->client_connection, QStringLiteral("ExecSql"), dm_master1->cds_query2,
                     KWReport.UpdateDocTableSQL);
}

#include "moc_zreport.cpp"
