#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A statement's text read by the engine's lexical rules, the one reading the server judges statements by:
// a "--" comment ends at a line feed or a carriage return, "/* */" comments do not nest, a text in quotes
// doubles a quote inside it, a q-string q'<x> ... <x>' ends at its closing mark followed by a quote
// ("(", "[", "{" and "<" close with their pair), a name in double quotes keeps its case and doubles a
// double quote inside it. Comments and blanks leave no token.
struct SqlToken
{
    enum class Kind {
        Word,   // a keyword or a plain name, upper-cased as the engine reads it
        Name,   // a name in double quotes, as written
        Text,   // a text literal, its content in text ('...', q'...', x'...', n'...')
        Number, // digits, with a point or an exponent
        Mark,   // the '?' of a value given apart
        Symbol  // an operator or a punctuation mark: "||", "<>", "!=", ">=", "<=" or one character
    };
    Kind kind = Kind::Symbol;
    QString text;

    bool is(Kind k, QStringView t) const { return kind == k && text == t; }
    bool isWord(QStringView w) const { return is(Kind::Word, w); }
    bool isSymbol(QStringView s) const { return is(Kind::Symbol, s); }
    // A name of a table or a column, plain or quoted.
    bool isName() const { return kind == Kind::Word || kind == Kind::Name; }
};

// The tokens of sql. *open, when given, is set when the text ends inside a text literal, a quoted name or
// a "/*" comment.
QList<SqlToken> sql_tokens(QStringView sql, bool *open = nullptr);
