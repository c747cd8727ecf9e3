#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

// A statement's text read token by token as the database engine (Firebird 3) reads it, so that what the
// server judges of a text is what the engine will run:
// - blanks (space, tab, line feed, carriage return; vertical tab and form feed too, which the engine
//   refuses as marks) and comments lie between tokens: "--" to the end of its line, which a line feed
//   or a carriage return ends, and "/*" to the next "*/"; either begins only where a token may begin;
// - a text runs from ' to the next ' that is not doubled, a quoted name likewise from " to "; X'...' is
//   a text too; q'<x>...<x>' is a text that ends at the first <x> followed by ' (any character x, the
//   brackets (, [, { and < ending with their partners); a q' whose end never comes is the word Q and a
//   text;
// - a word is a letter (or { or }) and the letters, digits, $, _, { and } after it, without regard to
//   case; inside a word ' and " begin nothing;
// - a number begins with a digit, or a point and a digit, and ends where the engine's number ends: a word
//   may follow it at once ("1e1b" is the number 1e1 and the word B). A number the engine refuses (too
//   long, "1e" without its exponent) is its first character alone, and the next token begins after it;
// - anything else is a mark of one character: punctuation, any character outside ASCII, and an _ that
//   begins a token (a character set's introducer, read by engine versions alike only up to its name).
struct SqlToken
{
    enum class Kind { Word, QuotedName, Text, Number, Mark };
    Kind kind = Kind::Mark;
    qsizetype start = 0;
    qsizetype length = 0;
    // Engine versions read it differently: a q-text whose delimiter lies outside ASCII, which this engine
    // reads as the word Q and a text and later ones as one text.
    bool doubtful = false;
};

// Reads in time that grows in step with the text, whatever it holds: a q-text's closer is looked for over
// any stretch of the text once at most for each delimiter (however many q-texts never end), and a run of
// digits that the engine refuses as a number is read once, not again from each of its characters.
class SqlTokens
{
public:
    // stop, when given and set (the request's client has gone), ends the reading early: next() then
    // answers false as at the end, and stopped() tells.
    explicit SqlTokens(QStringView sql, const std::atomic<bool> *stop = nullptr)
        : m_sql(sql)
        , m_stop(stop)
    {}
    // The next token; false at the end of the text.
    bool next(SqlToken *token);
    // The text read so far ended inside a text, a quoted name or a "/*" comment.
    bool endsOpen() const { return m_open; }
    bool stopped() const { return m_stopped; }
    // How many characters the reading has looked at so far, each look counted: what it cost.
    qint64 steps() const { return m_steps; }

private:
    // Where the first <close>' at or after from lies; -1 when none does.
    qsizetype qTextClose(char16_t close, qsizetype from);

    QStringView m_sql;
    const std::atomic<bool> *m_stop = nullptr;
    qsizetype m_at = 0;
    bool m_open = false;
    bool m_stopped = false;
    qint64 m_tokens = 0;
    qint64 m_steps = 0;
    // A number that the engine refuses is its first character alone; the numbers that begin after it up
    // to here are refused as well, for the same reason further on.
    qsizetype m_refusedThrough = -1;
    // For each ASCII delimiter of a q-text, where its closer was found last (kUnknown: never looked
    // for; kNone: none after the place it was looked for from, and so none after any later one).
    static constexpr qsizetype kUnknown = -2, kNone = -1;
    std::array<qsizetype, 128> m_qClose{};
    bool m_qCloseSet = false;
};

// The token's characters as written.
inline QStringView sql_token_text(QStringView sql, const SqlToken &token)
{
    return sql.mid(token.start, token.length);
}

// Whether the token is the word (ASCII, any case).
bool sql_token_is_word(QStringView sql, const SqlToken &token, QLatin1StringView word);

// The statement's first word, upper case; empty when it does not begin with a word.
QString sql_first_word(QStringView sql);

// Whether two texts are the same tokens: words alike without regard to case, everything else alike as
// written; blanks and comments count for nothing.
bool sql_same_tokens(QStringView a, QStringView b);

// The same tokens with what they mean, for reading a statement's grammar: a word upper-cased, a quoted
// name and a text by their content (doubled quotes made single), the "?" of a value given apart, and the
// operators of two characters ("||", "<>", "!=", ">=", "<=", ...) as one symbol.
struct SqlLexeme
{
    enum class Kind { Word, Name, Text, Number, Mark, Symbol };
    Kind kind = Kind::Symbol;
    QString text;

    bool is(Kind k, QStringView t) const { return kind == k && text == t; }
    bool isWord(QStringView w) const { return is(Kind::Word, w); }
    bool isSymbol(QStringView s) const { return is(Kind::Symbol, s); }
    // A name of a table or a column, plain or quoted.
    bool isName() const { return kind == Kind::Word || kind == Kind::Name; }
};

// The lexemes of a text one by one, as sql_lexemes gives them all at once. seen, when given, is shown
// each lexeme as it is handed on (a judge that reads beside another).
class SqlLexemes
{
public:
    explicit SqlLexemes(QStringView sql, const std::atomic<bool> *stop = nullptr,
                        std::function<void(const SqlLexeme &)> seen = {})
        : m_sql(sql)
        , m_tokens(sql, stop)
        , m_seen(std::move(seen))
    {}
    bool next(SqlLexeme *lexeme);
    // Reads what is left (for the one that watches).
    void readAll();
    // The text read so far ends inside a text, a quoted name or a "/*" comment, holds a token that engine
    // versions read differently, or was not read to its end (stopped): a text whose reading is uncertain.
    bool open() const { return m_tokens.endsOpen() || m_doubtful || m_tokens.stopped(); }
    bool doubtful() const { return m_doubtful; }
    bool stopped() const { return m_tokens.stopped(); }
    qint64 steps() const { return m_tokens.steps(); }

private:
    bool token(SqlToken *t);

    QStringView m_sql;
    SqlTokens m_tokens;
    std::function<void(const SqlLexeme &)> m_seen;
    std::optional<SqlToken> m_ahead; // read to see whether it joins the mark before it
    bool m_doubtful = false;
};

// *open, when given, is set when the text ends inside a text, a quoted name or a "/*" comment, or holds a
// token that engine versions read differently.
QList<SqlLexeme> sql_lexemes(QStringView sql, bool *open = nullptr);
