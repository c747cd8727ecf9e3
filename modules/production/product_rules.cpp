#include "modules/production/product_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/document/document_session.h"
#include "modules/production/issueprod_rules.h"

bool material_line_stored(const TDocumentSession &s, const TSavedLineSql &savedLineSql)
{
    const QString sourceNo = s.LineTrimmed(QStringLiteral("SOURCENO"));
    if (sourceNo.isEmpty())
        return false;
    TdbOClientDataset probe;
    probe.OnDataDone = s.Lines().OnDataDone;
    run_remote_query(s.Lines().Connection(), QStringLiteral("MetaSql"), &probe, savedLineSql(sourceNo));
    return !probe.IsEmpty();
}

void release_deleted_material(TDocumentSession &s, const QString &key, const TSavedLineSql &savedLineSql)
{
    const bool stored = s.Mode() == TDocumentSession::omEdit && material_line_stored(s, savedLineSql);
    if (!stored)
        add_running_total(s, key, -s.LineFloat(QStringLiteral("QTY")));
}
