#include "dataaccess/server/sql_tokens.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

bool is_blank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool is_digit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool is_hex(char16_t c)
{
    return is_digit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// What begins a word: the engine counts { and } among the letters.
bool is_letter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'{' || c == u'}';
}

bool is_word_char(char16_t c)
{
    return is_letter(c) || is_digit(c) || c == u'$' || c == u'_';
}

// Where a text or quoted name that opens at s[open] closes: past its closing quote, a doubled quote being
// part of it; -1 when it never closes. *looked counts the characters looked at.
qsizetype quoted_close(QStringView s, qsizetype open, qint64 *looked)
{
    const char16_t quote = s.at(open).unicode();
    for (qsizetype i = open + 1; i < s.size(); ++i) {
        if (s.at(i).unicode() != quote)
            continue;
        if (i + 1 < s.size() && s.at(i + 1).unicode() == quote) {
            ++i;
        } else {
            *looked += i + 1 - open;
            return i + 1;
        }
    }
    *looked += s.size() - open;
    return -1;
}

// The end of such a text or name: the end of s when it never closes (the engine then refuses the
// statement).
qsizetype quoted_end(QStringView s, qsizetype open, qint64 *looked)
{
    const qsizetype close = quoted_close(s, open, looked);
    return close < 0 ? s.size() : close;
}

// The end of a number at s[i] as the engine reads it; i when the engine takes no number there. *looked
// counts the characters looked at. A refused number sets *refusedThrough to the last place where a number
// beginning there is refused too, on the same character further on: the later numbers of a long run of
// digits are then known refused without reading the run again.
qsizetype number_end(QStringView s, qsizetype i, qint64 *looked, qsizetype *refusedThrough)
{
    const qsizetype n = s.size();
    // 0x and hexadecimal digits, no more than 16 of them.
    if (s.at(i) == u'0' && i + 2 < n && (s.at(i + 1) == u'x' || s.at(i + 1) == u'X')
        && is_hex(s.at(i + 2).unicode())) {
        qsizetype j = i + 2;
        while (j < n && is_hex(s.at(j).unicode()))
            ++j;
        *looked += j - i;
        if (j - (i + 2) <= 16)
            return j;
    }
    // Digits with at most one point, then e or E, an optional sign and the exponent's digits.
    constexpr quint64 limitBy10 = quint64(std::numeric_limits<qint64>::max()) / 10;
    quint64 value = 0;
    bool digit = false, point = false, exp = false, expSign = false, expDigit = false;
    qsizetype firstPoint = -1, firstNonZero = -1, expAt = -1;
    qsizetype j = i;
    // A number beginning later in the same digits reaches the same refusal: it holds no second point, no
    // larger value, and the same exponent. Which later beginnings do depends on the refusal.
    const auto refuse = [&](qsizetype through) {
        *looked += j + 1 - i;
        *refusedThrough = through;
        return i;
    };
    for (; j < n; ++j) {
        const char16_t c = s.at(j).unicode();
        if (expDigit && !is_digit(c))
            break;
        if (expSign && !is_digit(c))
            return refuse(expAt - 1); // a sign without digits
        if (exp) {
            if (c == u'-' || c == u'+')
                expSign = true;
            else if (is_digit(c))
                expDigit = expSign = true;
            else
                return refuse(expAt - 1); // e without its exponent
        } else if (c == u'.') {
            if (point)
                return refuse(firstPoint); // beginning after the first point, this one is the first
            point = true;
            firstPoint = j;
        } else if (is_digit(c)) {
            digit = true;
            if (firstNonZero < 0 && c != u'0')
                firstNonZero = j;
            if (value >= limitBy10 && (value > limitBy10 || c > u'8'))
                return refuse(firstNonZero); // too large; after its first digit the value is smaller
            value = value * 10 + (c - u'0');
        } else if ((c == u'e' || c == u'E') && digit) {
            exp = true;
            expAt = j;
        } else {
            break;
        }
    }
    *looked += qMin(j + 1, n) - i;
    if (exp && !expDigit) {
        *refusedThrough = expAt - 1; // the text ends after e or its sign
        return i;
    }
    return j;
}

} // namespace

qsizetype SqlTokens::qTextClose(char16_t close, qsizetype from)
{
    if (!m_qCloseSet) {
        m_qClose.fill(kUnknown);
        m_qCloseSet = true;
    }
    // Texts are read forward only: the closer found for an earlier q-text is the first after this one
    // too, when it lies after this one's start; no closer after an earlier start means none after this.
    qsizetype &known = m_qClose[close];
    if (known == kNone || known >= from)
        return known;
    const QStringView s = m_sql;
    const qsizetype n = s.size();
    qsizetype j = from;
    while (j + 1 < n && !(s.at(j) == close && s.at(j + 1) == u'\''))
        ++j;
    m_steps += qMin(j + 2, n) - from;
    known = j + 1 < n ? j : kNone;
    return known;
}

bool SqlTokens::next(SqlToken *token)
{
    const QStringView s = m_sql;
    const qsizetype n = s.size();
    // A long text is read in bounded stretches of tokens between looks at whether to stop.
    if (m_stop && (++m_tokens & 1023) == 0 && m_stop->load(std::memory_order_relaxed)) {
        m_stopped = true;
        m_at = n;
    }
    qsizetype i = m_at;
    // Blanks and comments.
    for (;;) {
        if (i >= n) {
            m_steps += n - m_at;
            m_at = n;
            return false;
        }
        const char16_t c = s.at(i).unicode();
        if (is_blank(c)) {
            ++i;
        } else if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            i += 2;
            while (i < n && s.at(i) != u'\n' && s.at(i) != u'\r')
                ++i;
        } else if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            const qsizetype end = s.indexOf(u"*/", i + 2);
            m_open = m_open || end < 0;
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    m_steps += i - m_at + 1; // and the token's first character

    SqlToken t;
    t.start = i;
    const char16_t c = s.at(i).unicode();
    const char16_t after = i + 1 < n ? s.at(i + 1).unicode() : 0;
    qsizetype end = i + 1;
    t.kind = SqlToken::Kind::Mark;
    if (c == u'\'' || c == u'"') {
        t.kind = c == u'"' ? SqlToken::Kind::QuotedName : SqlToken::Kind::Text;
        end = quoted_end(s, i, &m_steps);
    } else if ((c == u'x' || c == u'X') && after == u'\'') {
        // X'...': hexadecimal digits end at the first quote, and otherwise the word X and a text end at
        // the same place.
        t.kind = SqlToken::Kind::Text;
        end = quoted_end(s, i + 1, &m_steps);
    } else if ((c == u'q' || c == u'Q') && after == u'\'' && i + 4 < n) {
        const char16_t open = s.at(i + 2).unicode();
        // The engine compares bytes: a delimiter outside ASCII never ends the text there.
        const qsizetype closer = open < 0x80 ? qTextClose(open == u'('   ? u')'
                                                          : open == u'[' ? u']'
                                                          : open == u'{' ? u'}'
                                                          : open == u'<' ? u'>'
                                                                         : open,
                                                          i + 3)
                                             : -1;
        if (closer >= 0) {
            t.kind = SqlToken::Kind::Text;
            end = closer + 2;
        } else {
            t.kind = SqlToken::Kind::Word;
            t.doubtful = open >= 0x80;
            end = i + 1; // Q, then the text from the quote on
        }
    } else if (is_digit(c) || (c == u'.' && is_digit(after))) {
        const qsizetype numberEnd = i <= m_refusedThrough ? i : number_end(s, i, &m_steps, &m_refusedThrough);
        if (numberEnd > i) {
            t.kind = SqlToken::Kind::Number;
            end = numberEnd;
        }
    } else if (is_letter(c)) {
        t.kind = SqlToken::Kind::Word;
        while (end < n && is_word_char(s.at(end).unicode()))
            ++end;
        m_steps += end - i;
    }
    // A text or quoted name that runs to the end of the statement without its closing quote.
    if ((t.kind == SqlToken::Kind::Text || t.kind == SqlToken::Kind::QuotedName) && end == n) {
        const qsizetype quote = s.at(i) == u'\'' || s.at(i) == u'"' ? i : i + 1;
        m_open = m_open || quoted_close(s, quote, &m_steps) < 0;
    }
    t.length = end - i;
    m_at = end;
    *token = t;
    return true;
}

bool sql_token_is_word(QStringView sql, const SqlToken &token, QLatin1StringView word)
{
    return token.kind == SqlToken::Kind::Word
           && sql_token_text(sql, token).compare(word, Qt::CaseInsensitive) == 0;
}

QString sql_first_word(QStringView sql)
{
    SqlToken t;
    if (!SqlTokens(sql).next(&t) || t.kind != SqlToken::Kind::Word)
        return QString();
    return sql_token_text(sql, t).toString().toUpper();
}

bool sql_same_tokens(QStringView a, QStringView b)
{
    SqlTokens left(a), right(b);
    SqlToken x, y;
    for (;;) {
        const bool more = left.next(&x);
        if (more != right.next(&y))
            return false;
        if (!more)
            return true;
        const QStringView tx = sql_token_text(a, x), ty = sql_token_text(b, y);
        if (x.kind != y.kind
            || tx.compare(ty, x.kind == SqlToken::Kind::Word ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0)
            return false;
    }
}

namespace {

// Appends to out the content of a quoted text or name written from s[open] (its quote) to end, doubled
// quotes made one.
void append_unquoted(QString &out, QStringView s, qsizetype open, qsizetype end)
{
    const QChar quote = s.at(open);
    for (qsizetype i = open + 1; i < end; ++i) {
        if (s.at(i) == quote) {
            if (i + 1 < end && s.at(i + 1) == quote)
                ++i;
            else
                break;
        }
        out += s.at(i);
    }
}

} // namespace

bool SqlLexemes::token(SqlToken *t)
{
    if (m_ahead) {
        *t = *m_ahead;
        m_ahead.reset();
        return true;
    }
    if (!m_tokens.next(t))
        return false;
    m_doubtful = m_doubtful || t->doubtful;
    return true;
}

bool SqlLexemes::next(SqlLexeme *lexeme)
{
    static const QStringView pairs[] = {u"||", u"<>", u"!=", u">=", u"<=", u"^=", u"~=",
                                        u"!<", u"!>", u"^<", u"^>", u"~<", u"~>"};
    const QStringView sql = m_sql;
    SqlToken t;
    if (!token(&t))
        return false;
    const QStringView text = sql_token_text(sql, t);
    // Written over the lexeme's own text, whose room serves again when the caller reads into one lexeme.
    QString &out = lexeme->text;
    out.resize(0);
    switch (t.kind) {
    case SqlToken::Kind::Word:
        lexeme->kind = SqlLexeme::Kind::Word;
        out.append(text);
        for (QChar &c : out) // a word is ASCII
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - u'a' + u'A');
        break;
    case SqlToken::Kind::QuotedName:
        lexeme->kind = SqlLexeme::Kind::Name;
        append_unquoted(out, sql, t.start, t.start + t.length);
        break;
    case SqlToken::Kind::Text: {
        lexeme->kind = SqlLexeme::Kind::Text;
        const QChar first = text.at(0);
        if (first == u'q' || first == u'Q')
            out.append(text.mid(3, text.size() - 5)); // q'<x> ... <x>'
        else
            append_unquoted(out, sql, first == u'\'' ? t.start : t.start + 1, t.start + t.length);
        break;
    }
    case SqlToken::Kind::Number:
        lexeme->kind = SqlLexeme::Kind::Number;
        out.append(text);
        break;
    case SqlToken::Kind::Mark:
        out.append(text);
        if (text == u"?") {
            lexeme->kind = SqlLexeme::Kind::Mark;
            break;
        }
        lexeme->kind = SqlLexeme::Kind::Symbol;
        // An operator of two characters: the next mark written right after this one.
        SqlToken second;
        if (token(&second)) {
            const QStringView secondText = sql_token_text(sql, second);
            const char16_t both[] = {text.at(0).unicode(), secondText.at(0).unicode()};
            if (second.kind == SqlToken::Kind::Mark && second.start == t.start + t.length
                && secondText != u"?"
                && std::find(std::begin(pairs), std::end(pairs), QStringView(both, 2)) != std::end(pairs))
                out.append(secondText);
            else
                m_ahead = second;
        }
        break;
    }
    if (m_seen)
        m_seen(*lexeme);
    return true;
}

void SqlLexemes::readAll()
{
    SqlLexeme l;
    while (next(&l)) {
    }
}

QList<SqlLexeme> sql_lexemes(QStringView sql, bool *open)
{
    QList<SqlLexeme> lexemes;
    SqlLexemes read(sql);
    SqlLexeme l;
    while (read.next(&l))
        lexemes.append(std::move(l));
    if (open)
        *open = read.open();
    return lexemes;
}
