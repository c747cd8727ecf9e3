#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/fb_marked_statements.h"

DboAnswer TServerObjectExecCacheSQL::process(const DboRequest &request, ServerContext &context)
{
    if (!request.Params.isEmpty() && request.Params.size() != request.SQL.size())
        return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                  QStringLiteral("The values of the marks do not match the statements"));
    FbTransaction tr(context);
    QString error;
    if (!tr.start(&error))
        return DboAnswer::failure(DBO_STATUS_NO_TRANSACTION,
                                  QStringLiteral("Unable to start transaction : ") + error);
    {
        FbMarkedStatements marked(tr); // freed before the commit ends the transaction they ran in
        for (qsizetype i = 0; i < request.SQL.size(); ++i) {
            const QString &statement = request.SQL.at(i);
            if (statement.trimmed().isEmpty())
                continue;
            const bool ok = request.Params.isEmpty() || request.Params.at(i).isEmpty()
                                ? tr.execute(statement, &error)
                                : marked.execute(statement, request.Params.at(i), &error);
            if (!ok)
                return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, error); // tr rolls back
        }
    }
    if (!tr.commit(&error))
        return DboAnswer::failure(DBO_STATUS_COMMIT_FAILED, error);
    return DboAnswer{DBO_STATUS_OK, {}, {}};
}
