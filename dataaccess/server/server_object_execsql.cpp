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
    // A statement marked as the write of one row by its key changes one row at most, or nothing is stored.
    const bool keyedRow = sql.endsWith(DBO_KEYED_ROW_MARK);
    const QString &language = context.Language;
    DboAnswer answer = run_save(
        context,
        [&](FbTransaction &, FbMarkedStatements &marked, DboAnswer *answer) {
            QString error;
            qint64 rows = 0;
            if (keyedRow ? marked.execute(sql, {}, &error, &rows) : marked.executeOnce(sql, &error)) {
                if (rows <= 1)
                    return SaveOutcome::Stored;
                *answer =
                    DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, many_rows_message(rows, sql, language));
                return SaveOutcome::Failed;
            }
            *answer = DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, failed + error);
            return save_failure(marked);
        },
        1, failed, is_row_statement(sql, context));
    if (answer.Status == DBO_STATUS_COMMIT_FAILED)
        answer.Status = DBO_STATUS_UPDATE_FAILED; // this request's clients know one failure status
    return answer;
}
