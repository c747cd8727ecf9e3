/*
 * Lists the open database's table names with surrounding spaces trimmed, answering a query failure
 * when the connection is closed or no tables come back.
 */
#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/packet_files.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <limits>

DboAnswer TServerObjectGETDBTABLES::process(const DboRequest &, ServerContext &context)
{
    QSqlDatabase db = context.Database;
    const DboAnswer failed =
        DboAnswer::failure(DBO_STATUS_QUERY_FAILED, QStringLiteral("Table information not available"));
    if (!db.isOpen())
        return failed;
    QStringList names = db.tables(QSql::Tables);
    // An open database with no tables answers the same failure as a closed one, so the client
    // cannot tell the two apart.
    if (names.isEmpty())
        return failed;
    for (QString &n : names)
        n = n.trimmed();
    return DboAnswer{DBO_STATUS_OK, {names}, {}};
}
