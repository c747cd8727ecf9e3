#include "modules/production/product_rules.h"

#include "dataaccess/document/document_session.h"
#include "modules/production/issueprod_rules.h"

void release_deleted_material(TDocumentSession &s, const QString &key, const TStoredLineSql &savedLineSql)
{
    if (!line_stored(s, savedLineSql))
        add_running_total(s, key, -s.LineFloat(QStringLiteral("QTY")));
}
