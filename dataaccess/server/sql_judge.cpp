#include "dataaccess/server/sql_judge.h"

#include "dataaccess/server/server_context.h"
#include "dataaccess/wire/dbo_login.h"

#include <QSet>

bool SqlJudge::reads_only(const QString &sql)
{
    const QString word = sql_first_word(sql);
    return word == QLatin1String("SELECT") || word == QLatin1String("WITH");
}

bool SqlJudge::readable_before_login(const QString &sql)
{
    for (const QString &allowed : dbo_reads_before_login())
        if (sql_same_tokens(sql, allowed))
            return true;
    return false;
}

void SqlJudge::see(const SqlLexeme &lexeme)
{
    // What a statement may name of the monitoring tables: the database's own row and its columns. Every
    // other table of them (and every column that only they have) shows other attachments.
    static const QSet<QString> database = {
        QStringLiteral("MON$DATABASE"),         QStringLiteral("MON$DATABASE_NAME"),
        QStringLiteral("MON$PAGE_SIZE"),        QStringLiteral("MON$ODS_MAJOR"),
        QStringLiteral("MON$ODS_MINOR"),        QStringLiteral("MON$OLDEST_TRANSACTION"),
        QStringLiteral("MON$OLDEST_ACTIVE"),    QStringLiteral("MON$OLDEST_SNAPSHOT"),
        QStringLiteral("MON$NEXT_TRANSACTION"), QStringLiteral("MON$PAGE_BUFFERS"),
        QStringLiteral("MON$SQL_DIALECT"),      QStringLiteral("MON$SHUTDOWN_MODE"),
        QStringLiteral("MON$SWEEP_INTERVAL"),   QStringLiteral("MON$READ_ONLY"),
        QStringLiteral("MON$FORCED_WRITES"),    QStringLiteral("MON$RESERVE_SPACE"),
        QStringLiteral("MON$CREATION_DATE"),    QStringLiteral("MON$PAGES"),
        QStringLiteral("MON$STAT_ID"),          QStringLiteral("MON$BACKUP_STATE"),
        QStringLiteral("MON$CRYPT_PAGE"),       QStringLiteral("MON$OWNER"),
        QStringLiteral("MON$SEC_DATABASE")};
    if (m_reaches)
        return;
    // A word comes upper-cased; a quoted name as written, which the same names match in any case.
    if (lexeme.isName() && lexeme.text.startsWith(QLatin1String("MON$"), Qt::CaseInsensitive)
        && !database.contains(lexeme.kind == SqlLexeme::Kind::Word ? lexeme.text : lexeme.text.toUpper()))
        m_reaches = true;
    // Statement text built at run time could name them, and runs as any user it names.
    if (m_afterExecute && lexeme.isWord(u"STATEMENT"))
        m_reaches = true;
    m_afterExecute = lexeme.isWord(u"EXECUTE");
}

bool SqlJudge::reaches(const SqlLexemes &read) const
{
    // What the engine will run is not certain when engine versions read a token differently, or when the
    // text was not read to its end.
    return m_reaches || read.doubtful() || read.stopped();
}

bool SqlJudge::reaches_other_attachments(const QString &sql)
{
    SqlJudge judge;
    SqlLexemes read(sql, nullptr, judge.watcher());
    read.readAll();
    return judge.reaches(read);
}

bool SqlJudge::refuses_text(const QString &sql, const QString &language, DboAnswer *refusal,
                            const std::atomic<bool> *stop)
{
    SqlJudge judge;
    SqlLexemes read(sql, stop, judge.watcher());
    read.readAll();
    if (!judge.reaches(read))
        return false;
    *refusal = reaching_refusal(language);
    return true;
}

DboAnswer SqlJudge::reaching_refusal(const QString &language)
{
    return DboAnswer::failure(
        DBO_STATUS_QUERY_FAILED,
        server_text(
            language,
            QStringLiteral("The server does not run statements that read what other sessions run "
                           "(monitoring tables, statements built at run time)."),
            QStringLiteral("服务器不执行读取其他会话正在执行的内容的语句(监控表、运行时拼成的语句)。")));
}

QString SqlJudge::too_long_message(qint64 chars, qint64 most, const QString &language)
{
    return server_text(language,
                       QStringLiteral("The request's statements hold %1 characters, more than the %2 the "
                                      "server reads in one request; nothing of it was run."),
                       QStringLiteral("本次请求的语句共有 %1 个字符,超过服务器一次请求可读取的 %2 个,"
                                      "任何内容都没有执行。"))
        .arg(chars)
        .arg(most);
}
