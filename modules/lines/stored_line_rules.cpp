/*
 * Decides whether the current line is already stored by running storedLineSql on the line's
 * SOURCENO, but only in edit mode and only when SOURCENO is filled; any returned row counts as
 * stored.
 */
#include "modules/lines/stored_line_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/document/document_session.h"

bool line_stored(const TDocumentSession &s, const TStoredLineSql &storedLineSql)
{
    const QString sourceNo = s.LineTrimmed(QStringLiteral("SOURCENO"));
    if (s.Mode() != TDocumentSession::omEdit || sourceNo.isEmpty())
        return false;
    TdbOClientDataset probe;
    probe.OnDataDone = s.Lines().OnDataDone;
    run_remote_query(s.Lines().Connection(), QStringLiteral("MetaSql"), &probe, storedLineSql(sourceNo));
    return !probe.IsEmpty();
}
