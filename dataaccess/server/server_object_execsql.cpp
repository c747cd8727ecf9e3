#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/fb_marked_statements.h"
#include "dataaccess/server/server_sessions.h"

DboAnswer TServerObjectExecSql::process(const DboRequest &request, ServerContext &context)
{
    const QString failed = QStringLiteral("Update failed: ");
    const QString sql = request.SQL.join(QLatin1Char('\n'));
    DboAnswer refusal;
    if (ServerSessions::refuses_text(sql, context.Language, &refusal))
        return refusal;
    DboAnswer answer = run_save(
        context,
        [&sql, &failed](FbTransaction &, FbMarkedStatements &marked, DboAnswer *answer) {
            QString error;
            if (marked.executeOnce(sql, &error))
                return SaveOutcome::Stored;
            *answer = DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, failed + error);
            return save_failure(marked);
        },
        1, failed, is_row_statement(sql));
    if (answer.Status == DBO_STATUS_COMMIT_FAILED)
        answer.Status = DBO_STATUS_UPDATE_FAILED; // this request's clients know one failure status
    return answer;
}
