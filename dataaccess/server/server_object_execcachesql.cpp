#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/packet_files.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <limits>

DboAnswer TServerObjectExecCacheSQL::process(const DboRequest &request, ServerContext &context)
{
    FbTransaction tr(context);
    QString error;
    if (!tr.start(&error))
        return DboAnswer::failure(DBO_STATUS_NO_TRANSACTION,
                                  QStringLiteral("Unable to start transaction : ") + error);
    for (const QString &statement : request.SQL) {
        if (statement.trimmed().isEmpty())
            continue;
        if (!tr.execute(statement, &error))
            return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, error); // tr rolls back
    }
    if (!tr.commit(&error))
        return DboAnswer::failure(DBO_STATUS_COMMIT_FAILED, error);
    return DboAnswer{DBO_STATUS_OK, {}, {}};
}
