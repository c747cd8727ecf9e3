#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/packet_files.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <limits>

DboAnswer TServerObjectExecSql::process(const DboRequest &request, ServerContext &context)
{
    FbTransaction tr(context);
    QString error;
    if (!tr.start(&error))
        return DboAnswer::failure(DBO_STATUS_NO_TRANSACTION,
                                  QStringLiteral("Unable to start transaction : ") + error);
    if (!tr.execute(request.SQL.join(QLatin1Char('\n')), &error) || !tr.commit(&error))
        return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, QStringLiteral("Update failed: ") + error);
    return DboAnswer{DBO_STATUS_OK, {}, {}};
}
