// The generic list's statements judged by the rows they find in a real database: a quick search by
// each way of matching (a quote in the text finds its row and changes nothing else), a date typed as a
// whole day, the lines of the current row only; and what the program's RV_PGM row says of its list.

#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/list_parameters_rules.h"
#include "framework/list_query_rules.h"

#include <QtTest>

#include <memory>

// Every slot reads the rows initTestCase writes, so that slot must run first: it creates TLR and
// TLRL and adds one RV_PGM row, and later checks expect exactly those rows.
class tst_list_query_rules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fx.reset(); }
    void quickSearch_data();
    void quickSearch();
    void quickSearch_aDateThatIsNoDate();
    void lines_ofTheCurrentRowOnly();
    void programSettings();

private:
    // The first column of every row sql finds, as the list reads them.
    QStringList found(const QString &sql);

    std::unique_ptr<DataModuleFixture> m_fx;
};

void tst_list_query_rules::initTestCase()
{
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
    QSqlDatabase db = m_fx->db.connection();
    // The grants to WOLAN let any reader connected as that user see TLR and TLRL, not only the
    // fixture's own connection.
    TESTDB_EXEC(db,
                QStringLiteral("create table TLR (CODE varchar(20) not null primary key, NAME varchar(40), "
                               "MADE timestamp)"));
    TESTDB_EXEC(db, QStringLiteral("grant select on TLR to WOLAN"));
    TESTDB_EXEC(db, QStringLiteral("create table TLRL (CODE varchar(20), SEQ integer, NOTE varchar(20))"));
    TESTDB_EXEC(db, QStringLiteral("grant select on TLRL to WOLAN"));
    // A1's name holds a quote, doubled inside the SQL literal. A2 and A3 differ from it only by a
    // prefix or by the quote, so starts, equals and contains find different sets. A1 is made at
    // the first second of 2026-03-05, A2 at its last second, A3 at the next midnight and A4 on the
    // day before.
    const char *rows[] = {
        "('A1', 'O''Brien', '2026-03-05 00:00:00')",
        "('A2', 'Brien', '2026-03-05 23:59:59')",
        "('A3', 'OBrien', '2026-03-06 00:00:00')",
        "('A4', 'Smith', '2026-03-04 12:00:00')",
    };
    for (const char *row : rows)
        TESTDB_EXEC(db, QStringLiteral("insert into TLR (CODE, NAME, MADE) values ") + QLatin1String(row));
    // Three lines belong to the key K'1, which holds a quote, one to K2 and one to K. A match that
    // treated K as a prefix would pull in lines of the other keys, and one that cut K'1 at its
    // quote would also go wrong.
    const char *lines[] = {"('K''1', 1, 'a')", "('K''1', 2, 'b')", "('K''1', 3, 'c')", "('K2', 1, 'd')",
                           "('K', 9, 'e')"};
    for (const char *line : lines)
        TESTDB_EXEC(db, QStringLiteral("insert into TLRL (CODE, SEQ, NOTE) values ") + QLatin1String(line));
    // PROGRAMID holds a quote, so programSettings also checks that the program id is quoted
    // correctly.
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION, PRINTDOCOPTION) values "
                                   "('TL''PGM', 'Test list', 'S')"));
}

// Values are trimmed so that the comparisons do not depend on any padding the dataset keeps.
QStringList tst_list_query_rules::found(const QString &sql)
{
    TdbOClientDataset rows;
    open_list_rows(&rows, sql);
    QStringList values;
    for (int r = 0; r < rows.RecordCount(); ++r)
        values << rows.FieldValue(r, 0).toString().trimmed();
    return values;
}

void tst_list_query_rules::quickSearch_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("dateField");
    QTest::addColumn<int>("match");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    // The match kinds go into the data table as int and are turned back with TListMatch(match) in
    // quickSearch.
    const int starts = int(TListMatch::StartsWith), equals = int(TListMatch::Equals),
              contains = int(TListMatch::Contains);
    QTest::newRow("starts with a quote") << "NAME" << false << starts << "O'B" << QStringList{"A1"};
    QTest::newRow("starts: not inside") << "NAME" << false << starts << "Bri" << QStringList{"A2"};
    QTest::newRow("equals") << "NAME" << false << equals << "Brien" << QStringList{"A2"};
    QTest::newRow("equals: never a part") << "NAME" << false << equals << "Brie" << QStringList{};
    QTest::newRow("contains") << "NAME" << false << contains << "rien" << QStringList{"A1", "A2", "A3"};
    QTest::newRow("contains the quote alone") << "NAME" << false << contains << "'" << QStringList{"A1"};
    // This text tries to close the literal and add an always-true OR. The empty result shows the
    // whole text, quotes and all, stays inside the searched value.
    QTest::newRow("a quote closing the text")
        << "NAME" << false << contains << "x' or 1=1 or NAME='" << QStringList{};
    // 2026/03/05 finds A1 at 00:00:00 and A2 at 23:59:59. It does not find A3 at 2026-03-06
    // 00:00:00, so the day's upper bound leaves out the next midnight.
    QTest::newRow("a date: the whole day, not the next midnight")
        << "MADE" << true << contains << "2026/03/05" << QStringList{"A1", "A2"};
    // Dashes where slashes might be still read as 2026-03-04, and the match finds A4, made at noon
    // on that day.
    QTest::newRow("a date: any one character between the parts")
        << "MADE" << true << equals << "2026-03-04" << QStringList{"A4"};
}

void tst_list_query_rules::quickSearch()
{
    QFETCH(QString, field);
    QFETCH(bool, dateField);
    QFETCH(int, match);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    const std::optional<QString> condition = list_search_condition(field, dateField, TListMatch(match), text);
    QVERIFY(condition.has_value());
    // The base statement reads CODE from TLR with no list filter; each check adds its own filter
    // and order.
    const QString base = list_base_statement(QStringLiteral("CODE"), QStringLiteral("TLR"), QString());
    QCOMPARE(
        found(list_statement(base, QString(), *condition) + list_order_clause(QStringLiteral("CODE"), false)),
        codes);
    // the list's filter narrows what the search finds, and the order turns
    QStringList rest = codes;
    // For example, contains "rien" finds A1, A2 and A3. Removing A1 and reversing gives A3, A2,
    // which is what CODE<>'A1' with descending order must return.
    rest.removeAll(QStringLiteral("A1"));
    std::reverse(rest.begin(), rest.end());
    QCOMPARE(found(list_statement(base, QStringLiteral("CODE<>'A1'"), *condition)
                   + list_order_clause(QStringLiteral("CODE"), true)),
             rest);
}

void tst_list_query_rules::quickSearch_aDateThatIsNoDate()
{
    // Each text is refused: a month or day of one digit, no separators, letters, a month or day
    // out of range, and empty text. In each case no condition is made.
    for (const char *text : {"2026/3/5", "20260305", "abcd/ef/gh", "2026/13/45", ""})
        QVERIFY2(
            !list_search_condition(QStringLiteral("MADE"), true, TListMatch::Contains, QLatin1String(text)),
            text);
    // Text after a complete date is ignored, and dots are accepted as separators.
    QCOMPARE(date_from_search_text(QStringLiteral("2026.03.05 and more")), QDate(2026, 3, 5));
}

void tst_list_query_rules::lines_ofTheCurrentRowOnly()
{
    // Lines of K'1 under the filter SEQ<>2, in descending order, give 3 then 1.
    const TListLines lines{QStringLiteral("SEQ"),  QStringLiteral("TLRL"), QStringLiteral("SEQ<>2"),
                           QStringLiteral("CODE"), QStringLiteral("SEQ"),  true};
    QCOMPARE(found(list_lines_statement(lines, QStringLiteral("K'1"))), (QStringList{"3", "1"}));
    TListLines ascending = lines;
    ascending.filter.clear();
    ascending.descending = false;
    QCOMPARE(found(list_lines_statement(ascending, QStringLiteral("K'1"))), (QStringList{"1", "2", "3"}));
    QCOMPARE(found(list_lines_statement(ascending, QStringLiteral("K2"))), QStringList{"1"});
    QCOMPARE(found(list_lines_statement(ascending, QStringLiteral("none"))), QStringList{});
    // The row condition for K finds only SEQ 9, so the key is compared whole and never as a prefix
    // of K'1 or K2.
    QCOMPARE(found(list_lines_base_statement(ascending) + QStringLiteral(" and ")
                   + row_condition(QStringLiteral("CODE"), QStringLiteral("K"))),
             QStringList{"9"});
}

void tst_list_query_rules::programSettings()
{
    // The description is found for the id that holds a quote. An unknown program gives an empty
    // optional, not an empty string.
    QCOMPARE(program_description(QStringLiteral("TL'PGM")),
             std::optional<QString>(QStringLiteral("Test list")));
    QCOMPARE(program_description(QStringLiteral("TLNONE")), std::optional<QString>());
    TdbOClientDataset work;
    // The print option is read through the zdm connection into the work dataset passed in.
    QCOMPARE(program_print_option(m_fx->zdm->client_connection, &work, QStringLiteral("TL'PGM")),
             std::optional<QString>(QStringLiteral("S")));
    QCOMPARE(program_print_option(m_fx->zdm->client_connection, &work, QStringLiteral("TLNONE")),
             std::optional<QString>());
}

QTEST_GUILESS_MAIN(tst_list_query_rules)
#include "tst_list_query_rules.moc"
