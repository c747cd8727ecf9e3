#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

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

class SqlTokens
{
public:
    explicit SqlTokens(QStringView sql)
        : m_sql(sql)
    {}
    // The next token; false at the end of the text.
    bool next(SqlToken *token);
    // The text read so far ended inside a text, a quoted name or a "/*" comment.
    bool endsOpen() const { return m_open; }

private:
    QStringView m_sql;
    qsizetype m_at = 0;
    bool m_open = false;
};

// The token's characters as written.
inline QStringView sql_token_text(QStringView sql, const SqlToken &token)
{
    return sql.mid(token.start, token.length);
}

// Whether the token is the word (ASCII, any case).
bool sql_token_is_word(QStringView sql, const SqlToken &token, QLatin1StringView word);

// The statement from its first token on: without the blanks and comments that lead it.
QStringView sql_statement_start(QStringView sql);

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

// *open, when given, is set when the text ends inside a text, a quoted name or a "/*" comment, or holds a
// token that engine versions read differently.
QList<SqlLexeme> sql_lexemes(QStringView sql, bool *open = nullptr);
