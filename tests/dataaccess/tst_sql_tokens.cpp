// Where the engine's tokens begin and end, as this engine (Firebird 3) was seen to read each text: a
// comment, text or word read otherwise than the engine reads it lets a statement through unseen.

#include "dataaccess/server/sql_judge.h"
#include "dataaccess/server/sql_tokens.h"

#include <QtTest>

namespace {

// The tokens as "kind:text", the kinds W(ord), N(ame), T(ext), D(igits), M(ark); a doubtful one ends in ?.
QStringList read(const QString &sql)
{
    QStringList out;
    SqlTokens tokens(sql);
    SqlToken t;
    while (tokens.next(&t)) {
        static const char kinds[] = "WNTDM";
        out << QString(QLatin1Char(kinds[int(t.kind)])) + QLatin1Char(':') + sql_token_text(sql, t).toString()
                   + (t.doubtful ? QStringLiteral("?") : QString());
    }
    return out;
}

} // namespace

class tst_sql_tokens : public QObject
{
    Q_OBJECT
private slots:
    void tokens_asTheEngineReadsThem_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("comment ended by a carriage return")
            << "a --x\rb /* c\n */ d -- e" << QStringList{"W:a", "W:b", "W:d"};
        QTest::newRow("comment right after a word") << "a--b\nc" << QStringList{"W:a", "W:c"};
        QTest::newRow("no comment inside texts and names")
            << "'x--y' \"/*\" c" << QStringList{"T:'x--y'", "N:\"/*\"", "W:c"};
        QTest::newRow("doubled quotes")
            << "'it''s' \"a\"\"b\" x" << QStringList{"T:'it''s'", "N:\"a\"\"b\"", "W:x"};
        QTest::newRow("q-texts end at the first delimiter and quote")
            << "q'!!!' Q'(a')' q'{b}}' c" << QStringList{"T:q'!!!'", "T:Q'(a')'", "T:q'{b}}'", "W:c"};
        QTest::newRow("q' inside a word or without its end")
            << "aq'x' q'xy" << QStringList{"W:aq", "T:'x'", "W:q", "T:'xy"};
        QTest::newRow("q-text delimited outside ASCII")
            << "q'éaé' b" << QStringList{"W:q?", "T:'éaé'", "W:b"};
        QTest::newRow("words: braces, dollars, any case")
            << "MoN$x{1} _utf8'a' x'41'" << QStringList{"W:MoN$x{1}", "M:_", "W:utf8", "T:'a'", "T:x'41'"};
        QTest::newRow("a word right after a number")
            << "1e1b 1b .5a 1emon 0x1Fg"
            << QStringList{"D:1e1", "W:b", "D:1", "W:b", "D:.5", "W:a", "M:1", "W:emon", "D:0x1F", "W:g"};
        QTest::newRow("numbers refused through a run of digits")
            << "0009223372036854775809 0.0.5 00.9e-"
            << QStringList{"M:0", "M:0", "M:0",   "M:9", "D:223372036854775809",
                           "M:0", "M:.", "D:0.5", "M:0", "M:0",
                           "M:.", "M:9", "W:e",   "M:-"};
        QTest::newRow("q-texts of one delimiter one after another")
            << "q'(a q'(b)' q'(c)' q'(d e" << QStringList{"T:q'(a q'(b)'", "T:q'(c)'", "W:q", "T:'(d e"};
        QTest::newRow("hexadecimal past 16 digits")
            << "0x10000000000000000m" << QStringList{"D:0", "W:x10000000000000000m"};
        QTest::newRow("marks and characters outside ASCII")
            << "a<=b;é\vc" << QStringList{"W:a", "M:<", "M:=", "W:b", "M:;", "M:é", "W:c"};
    }
    void tokens_asTheEngineReadsThem()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, tokens);
        QCOMPARE(read(sql), tokens);
    }

    // What a save's statement is read as: a quoted text or name by its content, two-character operators
    // as one, and whether the text ends open (the engine would refuse it, so it is no row's write).
    void lexemes_withTheirMeaning_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("lexemes");
        QTest::addColumn<bool>("open");
        QTest::newRow("a keyed update")
            << "update t set A = ?, \"b\"\"c\" = 'it''s' where K=? /*keyed row*/"
            << QStringList{"W:UPDATE", "W:T", "W:SET",  "W:A",     "S:=", "M:?", "S:,",
                           "N:b\"c",   "S:=", "T:it's", "W:WHERE", "W:K", "S:=", "M:?"}
            << false;
        QTest::newRow("operators of two characters, only when written together")
            << "a<>b||c >= d < > e"
            << QStringList{"W:A", "S:<>", "W:B", "S:||", "W:C", "S:>=", "W:D", "S:<", "S:>", "W:E"} << false;
        QTest::newRow("q-texts and hexadecimal texts by content")
            << "q'(x'y)' x'41'" << QStringList{"T:x'y", "T:41"} << false;
        QTest::newRow("a text without its end") << "a = 'x" << QStringList{"W:A", "S:=", "T:x"} << true;
        QTest::newRow("a name without its end") << "\"x" << QStringList{"N:x"} << true;
        QTest::newRow("a comment without its end") << "a /* b" << QStringList{"W:A"} << true;
        QTest::newRow("a text closed at the very end") << "'x'''" << QStringList{"T:x'"} << false;
        QTest::newRow("a q-text read otherwise by other engine versions")
            << "q'éaé'" << QStringList{"W:Q", "T:éaé"} << true;
    }
    void lexemes_withTheirMeaning()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, lexemes);
        QFETCH(bool, open);
        static const char kinds[] = "WNTDMS";
        QStringList read;
        bool endsOpen = !open;
        for (const SqlLexeme &l : sql_lexemes(sql, &endsOpen))
            read << QString(QLatin1Char(kinds[int(l.kind)])) + QLatin1Char(':') + l.text;
        QCOMPARE(read, lexemes);
        QCOMPARE(endsOpen, open);
    }

    // Whatever a text holds, reading it costs in step with its length: a text twice as long is read
    // with twice the looks at its characters (a reader that looks again from each place where a q-text,
    // a number or a quote fails to end takes four times as many). The judges read it once beside.
    void reading_inStepWithTheLength_data()
    {
        QTest::addColumn<QString>("unit");   // repeated to the length
        QTest::addColumn<QString>("suffix"); // once, at the end
        QString everyDelimiter;
        for (char16_t d = u'!'; d <= u'~'; ++d)
            everyDelimiter += QStringLiteral("q'") + QChar(d);
        QTest::newRow("q-texts that never end") << "q'(" << QString();
        QTest::newRow("q-texts of every delimiter that never end") << everyDelimiter << QString();
        QTest::newRow("q-texts delimited outside ASCII") << "q'é" << QString();
        QTest::newRow("a text that never ends") << "'a''" << QString();
        QTest::newRow("hexadecimal texts") << "x'" << QString();
        QTest::newRow("a name that never ends") << "\"a\"\"" << QString();
        QTest::newRow("a comment that never ends") << "/*" << QString();
        QTest::newRow("line comments") << "--" << QString();
        QTest::newRow("zeros before an exponent without digits") << "0"
                                                                 << "e";
        QTest::newRow("zeros before a number too large") << "0"
                                                         << "9223372036854775809";
        QTest::newRow("numbers with two points") << "0." << QString();
        QTest::newRow("exponents") << "1e+" << QString();
        QTest::newRow("all at once") << "q'(0.'\"/*q'!" << QString();
    }
    void reading_inStepWithTheLength()
    {
        QFETCH(QString, unit);
        QFETCH(QString, suffix);
        const auto steps = [&](qsizetype length) {
            QString sql;
            while (sql.size() < length)
                sql += unit;
            sql += suffix;
            SqlTokens tokens(sql);
            SqlToken t;
            qint64 count = 0;
            while (tokens.next(&t))
                ++count;
            SqlJudge judge;
            SqlLexemes read(sql, nullptr, judge.watcher());
            read.readAll();
            judge.reaches(read);
            return std::pair<qint64, qint64>(tokens.steps() + count, read.steps());
        };
        const auto [tokens, judged] = steps(30000);
        const auto [tokens2, judged2] = steps(60000);
        QVERIFY2(tokens2 <= tokens * 21 / 10,
                 qPrintable(QStringLiteral("%1 then %2").arg(tokens).arg(tokens2)));
        QVERIFY2(judged2 <= judged * 21 / 10,
                 qPrintable(QStringLiteral("%1 then %2").arg(judged).arg(judged2)));
    }

    // A reading whose client has gone stops: the reader looks at its stop now and then, and the judge
    // refuses what it could not read to the end.
    void reading_stopsWhenTold()
    {
        const QString sql = QStringLiteral("select 1 from T where ").repeated(20000);
        std::atomic<bool> stop{true};
        SqlTokens tokens(sql, &stop);
        SqlToken t;
        int read = 0;
        while (tokens.next(&t))
            ++read;
        QVERIFY(tokens.stopped());
        QVERIFY2(read < 2048, qPrintable(QString::number(read)));
        DboAnswer refusal;
        QVERIFY(!SqlJudge::refuses_text(sql, QStringLiteral("E"), &refusal));
        QVERIFY(SqlJudge::refuses_text(sql, QStringLiteral("E"), &refusal, &stop));
    }
};

QTEST_GUILESS_MAIN(tst_sql_tokens)
#include "tst_sql_tokens.moc"
