#include "dataaccess/server/sql_lexer.h"

namespace {

bool starts_name(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool continues_name(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

QChar closing_mark(QChar open)
{
    switch (open.unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

} // namespace

QList<SqlToken> sql_tokens(QStringView sql, bool *open)
{
    QList<SqlToken> tokens;
    const qsizetype n = sql.size();
    const auto at = [&](qsizetype i) { return i < n ? sql.at(i) : QChar(); };
    bool unclosed = false;
    qsizetype i = 0;
    // A quoted text from i (its opening quote), doubled quotes read as one; i ends past the closing one.
    const auto quoted = [&](QChar quote) {
        QString content;
        ++i;
        for (;;) {
            if (i >= n) {
                unclosed = true;
                break;
            }
            if (sql.at(i) == quote) {
                if (at(i + 1) == quote) {
                    content += quote;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            content += sql.at(i++);
        }
        return content;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n' && sql.at(i) != u'\r')
                ++i;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            unclosed = unclosed || end < 0;
            i = end < 0 ? n : end + 2;
            continue;
        }
        SqlToken token;
        if ((c == u'q' || c == u'Q') && at(i + 1) == u'\'') {
            token.kind = SqlToken::Kind::Text;
            if (i + 2 >= n) {
                unclosed = true;
                i = n;
            } else {
                const QChar close = closing_mark(sql.at(i + 2));
                qsizetype j = i + 3;
                while (j + 1 < n && !(sql.at(j) == close && sql.at(j + 1) == u'\''))
                    ++j;
                if (j + 1 >= n) {
                    unclosed = true;
                    token.text = sql.mid(i + 3).toString();
                    i = n;
                } else {
                    token.text = sql.mid(i + 3, j - i - 3).toString();
                    i = j + 2;
                }
            }
        } else if ((c == u'x' || c == u'X' || c == u'n' || c == u'N') && at(i + 1) == u'\'') {
            ++i;
            token.kind = SqlToken::Kind::Text;
            token.text = quoted(u'\'');
        } else if (c == u'\'') {
            token.kind = SqlToken::Kind::Text;
            token.text = quoted(u'\'');
        } else if (c == u'"') {
            token.kind = SqlToken::Kind::Name;
            token.text = quoted(u'"');
        } else if (starts_name(c)) {
            const qsizetype from = i;
            while (i < n && continues_name(sql.at(i)))
                ++i;
            token.kind = SqlToken::Kind::Word;
            token.text = sql.mid(from, i - from).toString().toUpper();
        } else if (c.isDigit() || (c == u'.' && at(i + 1).isDigit())) {
            const qsizetype from = i;
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == u'.'))
                ++i;
            if ((at(i) == u'e' || at(i) == u'E')
                && (at(i + 1).isDigit()
                    || ((at(i + 1) == u'+' || at(i + 1) == u'-') && at(i + 2).isDigit()))) {
                i += 2;
                while (i < n && sql.at(i).isDigit())
                    ++i;
            }
            token.kind = SqlToken::Kind::Number;
            token.text = sql.mid(from, i - from).toString();
        } else if (c == u'?') {
            token.kind = SqlToken::Kind::Mark;
            token.text = QStringLiteral("?");
            ++i;
        } else {
            static const QStringView pairs[] = {u"||", u"<>", u"!=", u">=", u"<=", u"^=", u"~=",
                                                u"!<", u"!>", u"^<", u"^>", u"~<", u"~>"};
            token.kind = SqlToken::Kind::Symbol;
            token.text = QString(c);
            for (QStringView pair : pairs)
                if (sql.mid(i, 2) == pair) {
                    token.text = pair.toString();
                    break;
                }
            i += token.text.size();
        }
        tokens.append(std::move(token));
    }
    if (open)
        *open = unclosed;
    return tokens;
}
