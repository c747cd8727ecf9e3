#pragma once

#include "dataaccess/server/sql_tokens.h"
#include "dataaccess/wire/dbo_protocol.h"

#include <QString>

#include <atomic>
#include <functional>

// What the server judges of a statement's text before it runs it, read as the engine reads it
// (SqlTokens): what a query is, what may be read before login, and what could read other attachments'
// work. Every judge reads in time that grows in step with the text; a judge that reads beside another
// reader (a save's statement, also read for whether it writes one row) sees the same lexemes as they are
// read, so the text is read once.
class SqlJudge
{
public:
    // Whether a statement sent with MetaSql only reads: a select (or one with a common table expression).
    static bool reads_only(const QString &sql);
    // Whether a connection on which nobody has logged in may run this MetaSql statement.
    static bool readable_before_login(const QString &sql);
    // Whether a statement could read what other attachments run: a monitoring table other than
    // MON$DATABASE, or EXECUTE STATEMENT, whose text built at run time could name them and which runs as
    // any user it names; every worker attaches as the same database user, who sees the monitoring rows of
    // all of them. A text whose reading differs between engine versions counts as one that could.
    static bool reaches_other_attachments(const QString &sql);
    // The same, judged by a server object on the very text it hands the engine: true with the refusal
    // in *refusal, in the client's language. A reading stopped by stop (the client has gone) is refused.
    static bool refuses_text(const QString &sql, const QString &language, DboAnswer *refusal,
                             const std::atomic<bool> *stop = nullptr);
    // The refusal of such a text.
    static DboAnswer reaching_refusal(const QString &language);
    // The refusal of a request whose statements hold more characters together than the server reads in
    // one request (its setting SRVMAXREQUESTCHARS).
    static QString too_long_message(qint64 chars, qint64 most, const QString &language);

    // The judge of other attachments beside another reader: shown each lexeme as it is read
    // (SqlLexemes' seen), then asked once the text has been read to its end.
    std::function<void(const SqlLexeme &)> watcher()
    {
        return [this](const SqlLexeme &l) { see(l); };
    }
    void see(const SqlLexeme &lexeme);
    // Whether what read has read could reach other attachments (as reaches_other_attachments); read
    // must have read the whole text.
    bool reaches(const SqlLexemes &read) const;

private:
    bool m_reaches = false;
    bool m_afterExecute = false;
};
