// How fast the server reads a request's text, whatever the text holds: every shape that once made the
// reader look again from each place where something failed to end (q-texts of every delimiter, quotes,
// names, comments, runs of digits), each repeated to a length.
//
//   build-x/bench/bench_sql_reader [characters, default 480000] [shape name to run alone]
//
// For each shape the text is read token by token (SqlTokens, what every judge reads), then as a list of
// lexemes (sql_lexemes, what a statement's grammar is read from). Prints a line per shape
//   SHAPE <name> chars <n> tokens <count> ms <reading> lexemes <count> ms <reading>
// and then, for the slowest shape of each,
//   RATE sql_reader_chars_per_s <characters a second, token by token>
//   WORST <its shape>
//   RATE sql_lexemes_chars_per_s <characters a second, as lexemes>
// A 480,000-character text of any shape should be read well within a second.

#include "dataaccess/server/sql_tokens.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

struct Shape
{
    const char *name;
    QString unit;   // repeated to the length
    QString suffix; // once, at the end
};

QList<Shape> shapes()
{
    QString everyDelimiter;
    for (char16_t d = u'!'; d <= u'~'; ++d)
        everyDelimiter += QStringLiteral("q'") + QChar(d);
    return {
        {"q_texts_unclosed", QStringLiteral("q'("), QString()},
        {"q_texts_every_delimiter", everyDelimiter, QString()},
        {"q_texts_outside_ascii", QStringLiteral("q'\u00e9"), QString()},
        {"text_unclosed", QStringLiteral("'a''"), QString()},
        {"hex_texts", QStringLiteral("x'"), QString()},
        {"name_unclosed", QStringLiteral("\"a\"\""), QString()},
        {"comment_unclosed", QStringLiteral("/*"), QString()},
        {"line_comments", QStringLiteral("--"), QString()},
        {"zeros_bad_exponent", QStringLiteral("0"), QStringLiteral("e")},
        {"zeros_too_large", QStringLiteral("0"), QStringLiteral("9223372036854775809")},
        {"two_points", QStringLiteral("0."), QString()},
        {"exponents", QStringLiteral("1e+"), QString()},
        {"mixed", QStringLiteral("q'(0.'\"/*q'!"), QString()},
        {"plain_save", QStringLiteral("insert into STOCKINL (KEYNO,ISEQ,ITEMNO,QTY) values (?,?,?,?);\n"),
         QString()},
    };
}

} // namespace

int main(int argc, char **argv)
{
    const qsizetype length = argc > 1 ? std::atoll(argv[1]) : 480000;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    double worstTokens = -1, worstLexemes = -1;
    QString worst;
    for (const Shape &shape : shapes()) {
        if (!only.isEmpty() && only != QLatin1String(shape.name))
            continue;
        QString sql;
        while (sql.size() + shape.unit.size() <= length - shape.suffix.size())
            sql += shape.unit;
        sql += shape.suffix;
        QElapsedTimer clock;
        clock.start();
        SqlTokens tokens(sql);
        SqlToken t;
        qint64 count = 0;
        while (tokens.next(&t))
            ++count;
        const double tokensMs = clock.nsecsElapsed() / 1e6;
        clock.restart();
        const qsizetype lexemes = sql_lexemes(sql).size();
        const double lexemesMs = clock.nsecsElapsed() / 1e6;
        std::printf("SHAPE %s chars %lld tokens %lld ms %.1f lexemes %lld ms %.1f\n", shape.name,
                    qlonglong(sql.size()), qlonglong(count), tokensMs, qlonglong(lexemes), lexemesMs);
        std::fflush(stdout);
        const double rate = sql.size() / (tokensMs / 1000.0);
        if (worstTokens < 0 || rate < worstTokens) {
            worstTokens = rate;
            worst = QLatin1String(shape.name);
        }
        const double lexemeRate = sql.size() / (lexemesMs / 1000.0);
        if (worstLexemes < 0 || lexemeRate < worstLexemes)
            worstLexemes = lexemeRate;
    }
    std::printf("RATE sql_reader_chars_per_s %.0f\n", worstTokens);
    std::printf("WORST %s\n", qPrintable(worst));
    std::printf("RATE sql_lexemes_chars_per_s %.0f\n", worstLexemes);
    return 0;
}
