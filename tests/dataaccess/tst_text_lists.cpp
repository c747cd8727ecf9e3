/*
 * Checks the comma-list and text helpers. split_commas cuts at every comma and keeps blanks,
 * quotes and empty items. join_commas is checked as its inverse. split_at cuts a trimmed text at
 * the first separator into a head and a tail. proper_case raises the first letter of each
 * blank-separated word and lowers the rest. Each check is data-driven: the _data slot adds the
 * rows and the slot of the same name fetches and compares them.
 */
#include <QtTest>

#include "dataaccess/routines/text_lists.h"

class tst_text_lists : public QObject
{
    Q_OBJECT
private slots:
    void splitCommas_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("two") << "a,b" << QStringList{"a", "b"};
        // Each comma makes a cut of its own, so two commas side by side give an empty item between
        // them rather than being merged.
        QTest::newRow("empty middle") << "a,,b" << QStringList{"a", "", "b"};
        // An empty text still gives one empty item, so split_commas never returns an empty list.
        QTest::newRow("empty text") << "" << QStringList{""};
        QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
        QTest::newRow("blanks kept") << " a , b" << QStringList{" a ", " b"};
        QTest::newRow("quotes kept") << "'x',y" << QStringList{"'x'", "y"};
    }
    void splitCommas()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(split_commas(text), items);
    }

    void joinCommas_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("one") << QStringList{"ITEMNO"} << "ITEMNO";
        QTest::newRow("three") << QStringList{"a", "", "c"} << "a,,c";
    }
    void joinCommas()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QCOMPARE(join_commas(items), text);
        // The round trip is skipped for an empty list: join_commas gives "" for it, but
        // split_commas("") gives {""}, one item rather than none.
        if (!items.isEmpty())
            QCOMPARE(split_commas(join_commas(items)), items);
    }

    void splitAt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        // The text is trimmed before the cut, so "  12/2003  " gives "12" and "2003" with no
        // blanks left on either side.
        QTest::newRow("case no") << "  12/2003  "
                                 << "12"
                                 << "2003";
        QTest::newRow("no slash") << "12"
                                  << "12"
                                  << "";
        // Only the first slash cuts; any later slash stays in the tail, so "1/2/3" gives "1" and
        // "2/3".
        QTest::newRow("first slash") << "1/2/3"
                                     << "1"
                                     << "2/3";
        QTest::newRow("leading slash") << "/2003"
                                       << ""
                                       << "2003";
        // A blank text leaves the head as it was ("preset") but still empties the tail.
        QTest::newRow("blank keeps head") << "   "
                                          << "preset"
                                          << "";
    }
    void splitAt()
    {
        QFETCH(QString, text);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        // Both outputs start filled, so each row shows which of them split_at writes: the tail is
        // overwritten in every row, and the head keeps "preset" only when the text is blank.
        QString h = QStringLiteral("preset");
        QString t = QStringLiteral("old tail");
        split_at(text, QLatin1Char('/'), h, t);
        QCOMPARE(h, head);
        QCOMPARE(t, tail);
    }
    void properCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper") << "CHAN TAI MAN"
                               << "Chan Tai Man";
        // Only a blank starts a word, so the letter after the apostrophe stays small ("O'brien").
        // The double blank is kept as it stands.
        QTest::newRow("mixed and double blank") << "mcDONALD  o'brien"
                                                << "Mcdonald  O'brien";
        QTest::newRow("leading blank") << " wong"
                                       << " Wong";
        // Letters outside ASCII are cased too ("ÉMILE" becomes "Émile"), and a character without
        // case is left as it is.
        QTest::newRow("non-ascii kept") << QStringLiteral("陳 ÉMILE x") << QStringLiteral("陳 Émile X");
        QTest::newRow("empty") << ""
                               << "";
    }
    void properCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(proper_case(text), expected);
    }
};

QTEST_GUILESS_MAIN(tst_text_lists)
#include "tst_text_lists.moc"
