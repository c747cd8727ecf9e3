#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/fb_marked_statements.h"
#include "dataaccess/server/sql_judge.h"

DboAnswer TServerObjectExecCacheSQL::process(const DboRequest &request, ServerContext &context)
{
    if (!request.Params.isEmpty() && request.Params.size() != request.SQL.size())
        return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                  QStringLiteral("The values of the marks do not match the statements"));
    if (request.SQL.size() > context.MaxSaveStatements)
        return DboAnswer::failure(
            DBO_STATUS_UPDATE_FAILED,
            too_many_statements_message(request.SQL.size(), context.MaxSaveStatements, context.Language));
    const QString &language = context.Language;
    qint64 chars = 0;
    for (const QString &statement : request.SQL)
        chars += statement.size();
    if (chars > context.MaxRequestChars)
        return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                  SqlJudge::too_long_message(chars, context.MaxRequestChars, language));
    // Each statement runs as its own text: each is judged as it will run, and none runs unless all pass.
    // A statement is read once, for what it could reach and for whether it writes one row: a document's
    // save (rows of values, rows as read by their keys) holds the lane until it is done.
    bool rows = true;
    for (const QString &statement : request.SQL) {
        SqlJudge judge;
        SqlLexemes read(statement, context.Stop, judge.watcher());
        rows = rows && (statement.trimmed().isEmpty() || is_row_statement(read, statement, context));
        read.readAll();
        if (context.stopped()) // its client has gone: nobody waits for the answer
            return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, QStringLiteral("The workstation has gone."));
        if (judge.reaches(read))
            return SqlJudge::reaching_refusal(language);
    }
    const auto work = [&request, &language](FbTransaction &, FbMarkedStatements &marked, DboAnswer *answer) {
        QString error;
        for (qsizetype i = 0; i < request.SQL.size(); ++i) {
            const QString &statement = request.SQL.at(i);
            if (statement.trimmed().isEmpty())
                continue;
            const QStringList values = request.Params.isEmpty() ? QStringList() : request.Params.at(i);
            // The update or delete of a row as the client read it, by its key: no row touched means the row
            // is no longer as it was read, more than one that it was no such write; either way nothing of
            // the request may be stored.
            const bool keyedRow = statement.endsWith(DBO_KEYED_ROW_MARK);
            qint64 rows = 0;
            const bool ok = keyedRow || !values.isEmpty()
                                ? marked.execute(statement, values, &error, keyedRow ? &rows : nullptr)
                                : marked.executeOnce(statement, &error);
            if (!ok) {
                // A row read (or to be made new) whose key another workstation has taken meanwhile.
                if (keyedRow && marked.failure() == FbMarkedStatements::Failure::KeyTaken) {
                    *answer = DboAnswer::failure(
                        DBO_STATUS_ROW_CHANGED,
                        server_text(
                            language,
                            QStringLiteral("Another workstation stored a row of the same key meanwhile: "),
                            QStringLiteral("另一个工作站已经存入了相同键值的记录: "))
                            + statement);
                    return SaveOutcome::Failed;
                }
                *answer = DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, error); // rolled back
                return save_failure(marked);
            }
            if (keyedRow && rows == 0) {
                *answer =
                    DboAnswer::failure(DBO_STATUS_ROW_CHANGED, changed_row_message(statement, language));
                return SaveOutcome::Failed;
            }
            if (keyedRow && rows > 1) {
                *answer = DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                                             many_rows_message(rows, statement, language));
                return SaveOutcome::Failed;
            }
        }
        return SaveOutcome::Stored;
    };
    return run_save(context, work, request.SQL.size(), QString(), rows);
}
