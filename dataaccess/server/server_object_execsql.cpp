#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/fb_marked_statements.h"
#include "dataaccess/server/sql_judge.h"

DboAnswer TServerObjectExecSql::process(const DboRequest &request, ServerContext &context)
{
    const QString failed = QStringLiteral("Update failed: ");
    const QString sql = request.SQL.join(QLatin1Char('\n'));
    const QString &language = context.Language;
    if (sql.size() > context.MaxRequestChars)
        return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                  SqlJudge::too_long_message(sql.size(), context.MaxRequestChars, language));
    // The text is read once, for whether it writes one row and for what it could reach.
    SqlJudge judge;
    SqlLexemes read(sql, context.Stop, judge.watcher());
    const bool row = is_row_statement(read, sql, context);
    read.readAll();
    if (context.stopped()) // its client has gone: nobody waits for the answer
        return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                  failed + QStringLiteral("The workstation has gone."));
    if (judge.reaches(read))
        return SqlJudge::reaching_refusal(language);
    // A statement marked as the write of one row by its key changes one row at most, or nothing is stored;
    // one that changed none found the row changed under it, as ExecCacheSQL answers.
    const bool keyedRow = sql.endsWith(DBO_KEYED_ROW_MARK);
    DboAnswer answer = run_save(
        context,
        [&](FbTransaction &, FbMarkedStatements &marked, DboAnswer *answer) {
            QString error;
            qint64 rows = 0;
            if (keyedRow ? marked.execute(sql, {}, &error, &rows) : marked.executeOnce(sql, &error)) {
                if (keyedRow && rows == 0) {
                    *answer = DboAnswer::failure(DBO_STATUS_ROW_CHANGED, changed_row_message(sql, language));
                    return SaveOutcome::Failed;
                }
                if (rows <= 1)
                    return SaveOutcome::Stored;
                *answer =
                    DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, many_rows_message(rows, sql, language));
                return SaveOutcome::Failed;
            }
            *answer = DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, failed + error);
            return save_failure(marked);
        },
        1, failed, row);
    if (answer.Status == DBO_STATUS_COMMIT_FAILED)
        answer.Status = DBO_STATUS_UPDATE_FAILED; // this request's clients know one failure status
    return answer;
}
