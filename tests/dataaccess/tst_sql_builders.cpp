/*
 * Tests for the SQL text builders check two things: the exact strings the builders return, and how
 * many rows of a four-row T_PEOPLE table a built clause selects. initTestCase creates and fills
 * that table once through TestDatabase, and cleanupTestCase deletes it, so every other slot runs
 * against the same rows. Those rows have the codes A01, B02, C03 and a Chinese code, with birth
 * dates 2004-03-01, 2004-03-15, 2004-04-01 and 2004-05-01. count_where appends a built clause to a
 * count query, so a quoting mistake shows up as an SQL error or a wrong count. Several slots
 * install a local TRVglobal because the builders read settings such as the report date format and
 * the user code from it.
 */
#include <QtTest>

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"
#include "support/testdb.h"

// Rows of a small table that every built condition is run against.
class tst_sql_builders : public QObject
{
    Q_OBJECT

    TestDatabase *m_db = nullptr;

    // Returns -1 when the statement fails or yields no row, after logging the SQL and the driver
    // error, so a malformed clause fails the caller's QCOMPARE with a visible reason.
    int count_where(const QString &clause)
    {
        QSqlQuery q(m_db->connection());
        const QString sql = QStringLiteral("select count(*) from T_PEOPLE") + clause;
        if (!q.exec(sql) || !q.next()) {
            qWarning() << sql << q.lastError().text();
            return -1;
        }
        return q.value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        m_db = new TestDatabase;
        QVERIFY(m_db->isValid());
        QSqlDatabase db = m_db->connection();
        TESTDB_EXEC(db, "create table T_PEOPLE (CODE varchar(20), NAME varchar(40), BORN date, "
                        "SENDFROMUSERID varchar(20), SENDTOUSERID varchar(20))");
        TESTDB_EXEC(db, "grant select, insert, update, delete on T_PEOPLE to WOLAN");
        db.commit();
        // Two rows hold O'BRIEN in the sender or recipient column, which the user message filter
        // test counts on. The fourth row's code is in Chinese characters so code ranges can be
        // tested above the character 255.
        const char *rows[] = {
            "insert into T_PEOPLE values ('A01', 'O''Brien', '2004-03-01', 'O''BRIEN', 'ADMIN')",
            "insert into T_PEOPLE values ('B02', 'Smith', '2004-03-15', 'ADMIN', 'O''BRIEN')",
            "insert into T_PEOPLE values ('C03', 'Jones', '2004-04-01', 'ADMIN', 'TEST')",
            "insert into T_PEOPLE values ('沃岚01', '王', '2004-05-01', 'TEST', 'ADMIN')",
        };
        for (const char *sql : rows)
            TESTDB_EXEC(db, QString::fromUtf8(sql));
        db.commit();
    }
    void cleanupTestCase() { delete m_db; }

    void literals_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        // Single quotes are doubled inside the literal. Dates come out month first with a
        // four-digit year, and a date time adds a 24-hour time with seconds.
        QTest::newRow("quoted") << quoted_str("O'Brien") << "'O''Brien'";
        QTest::newRow("quoted empty") << quoted_str("") << "''";
        QTest::newRow("date") << quoted_date(QDate(2003, 5, 7)) << "'05/07/2003'";
        QTest::newRow("date time") << quoted_date_time(QDateTime(QDate(2003, 12, 31), QTime(9, 5, 3)))
                                   << "'12/31/2003 09:05:03'";
        // quoted_sql_list splits on commas, quotes each piece on its own and keeps an empty piece
        // as ''.
        QTest::newRow("list") << quoted_sql_list("a,b") << "'a','b'";
        QTest::newRow("list quote in first") << quoted_sql_list("O'B,c") << "'O''B','c'";
        QTest::newRow("list empty piece") << quoted_sql_list("a,,b") << "'a','','b'";
    }
    void literals()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    void reportDate()
    {
        TRVglobal g;
        install_rvglobal1(&g);
        // With a freshly made TRVglobal the report date is year first with slashes. After that the
        // literal follows RptDateFormat, so 7 May 2003 becomes 05/07/2003 or 07/05/2003.
        QCOMPARE(quoted_report_date(QDate(2003, 5, 7)), QStringLiteral("'2003/05/07'"));
        g.setRptDateFormat(QStringLiteral("mm/dd/yyyy"));
        QCOMPARE(quoted_report_date(QDate(2003, 5, 7)), QStringLiteral("'05/07/2003'"));
        g.setRptDateFormat(QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(quoted_report_date(QDate(2003, 5, 7)), QStringLiteral("'07/05/2003'"));
        install_rvglobal1(nullptr);
    }

    void clausesInOrder()
    {
        // started carries state between calls: the first builder emits where and sets it, every
        // later one emits and, and each condition sits in its own parentheses.
        bool started = false;
        QCOMPARE(add_condition(started, "STATUS", "=", "U"), QStringLiteral(" where (STATUS='U')"));
        QVERIFY(started);
        QCOMPARE(add_condition(started, "CODE", ">=", "A"), QStringLiteral(" and (CODE>='A')"));
        QCOMPARE(add_in_condition(started, "CODE", quoted_sql_list("A,B")),
                 QStringLiteral(" and (CODE in ('A','B'))"));
        // A fresh flag starts a new clause, so the date condition begins with where again; its
        // date uses the month-first literal.
        bool s2 = false;
        QCOMPARE(add_date_condition(s2, "BORN", "<", QDate(2004, 2, 29)),
                 QStringLiteral(" where (BORN<'02/29/2004')"));
    }

    void rangeClauses_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("clause");
        // An empty range builds nothing and leaves started false. A lone from, or two equal
        // bounds, collapse to one equality. A lone to keeps '' as its lower bound.
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "";
        QTest::newRow("equal") << "A"
                               << "A"
                               << " where (CODE='A')";
        QTest::newRow("from only") << "A"
                                   << ""
                                   << " where (CODE='A')";
        QTest::newRow("range") << "A"
                               << "C"
                               << " where (CODE>='A') and (CODE<='C')";
        QTest::newRow("to only") << ""
                                 << "C"
                                 << " where (CODE>='') and (CODE<='C')";
    }
    void rangeClauses()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, clause);
        bool started = false;
        QCOMPARE(add_range_condition(started, "CODE", from, to), clause);
        // started must be set exactly when something was emitted; otherwise a following builder
        // would start with the wrong keyword.
        QCOMPARE(started, !clause.isEmpty());
    }

    void dateRangeClauses_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("clause");
        QTest::addColumn<int>("rows");
        const QDate mar1(2004, 3, 1), mar31(2004, 3, 31);
        // An invalid QDate is taken as a missing bound. The counts come from the four birth dates:
        // from 2 March matches 15 March, 1 April and 1 May, giving 3, and the March range matches
        // 1 and 15 March, giving 2.
        QTest::newRow("none") << QDate() << QDate() << "" << 4;
        QTest::newRow("equal") << mar1 << mar1 << " where (BORN='03/01/2004')" << 1;
        QTest::newRow("range") << mar1 << mar31 << " where (BORN>='03/01/2004') and (BORN<='03/31/2004')"
                               << 2;
        QTest::newRow("from only") << QDate(2004, 3, 2) << QDate() << " where (BORN>='03/02/2004')" << 3;
        // Without a from date the builder still writes a lower bound of 12/30/1899, so the clause
        // keeps both halves.
        QTest::newRow("to only") << QDate() << mar31 << " where (BORN>='12/30/1899') and (BORN<='03/31/2004')"
                                 << 2;
    }
    void dateRangeClauses()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, clause);
        QFETCH(int, rows);
        bool started = false;
        const QString built = add_date_range_condition(started, "BORN", from, to);
        QCOMPARE(built, clause);
        // Running the clause checks that the database reads the month-first literals as the
        // intended dates, not only that the text matches.
        QCOMPARE(count_where(built), rows);
    }

    // Every builder that takes a value: a quote inside finds its row, and an injected condition matches
    // nothing instead of changing the statement.
    void quotesCannotChangeStatement_data()
    {
        QTest::addColumn<QString>("clause");
        QTest::addColumn<int>("rows");
        // Each row resets the flag inline with s = false, so every clause starts with its own
        // where and can be appended to the count query by itself.
        bool s = false;
        QTest::newRow("condition") << add_condition(s = false, "NAME", "=", "O'Brien") << 1;
        // The quotes in the injected text are doubled, so the whole text stays inside one literal
        // and is compared as a name, matching no row. If quoting failed, or '1'='1' would match
        // all four rows.
        QTest::newRow("condition injected") << add_condition(s = false, "NAME", "=", "x' or '1'='1") << 0;
        QTest::newRow("range equal") << add_range_condition(s = false, "NAME", "O'Brien", "O'Brien") << 1;
        QTest::newRow("range injected")
            << add_range_condition(s = false, "NAME", "x') or ('1'='1", "y') or ('1'='1") << 0;
        QTest::newRow("in list") << add_in_condition(s = false, "NAME", quoted_sql_list("O'Brien,Smith"))
                                 << 2;
        QTest::newRow("in list injected")
            << add_in_condition(s = false, "NAME", quoted_sql_list("x') or ('1'='1")) << 0;
        // range_bounds with an empty to copies the from value, so this becomes an equality on
        // O'Brien and finds exactly one row.
        QTest::newRow("code range") << add_code_range_condition(s = false, "NAME",
                                                                range_bounds("O'Brien", ""))
                                    << 1;
        QTest::newRow("code range injected")
            << add_code_range_condition(s = false, "NAME", range_bounds("x' or '1'='1", "")) << 0;
    }
    void quotesCannotChangeStatement()
    {
        QFETCH(QString, clause);
        QFETCH(int, rows);
        QCOMPARE(count_where(clause), rows);
    }

    void userMessageFilter()
    {
        TRVglobal g;
        install_rvglobal1(&g);
        // Tables other than ZMSGDTL get no base filter here.
        QVERIFY(list_base_filter(QStringLiteral("ZPGM")).isEmpty());
        g.setUserCode(QStringLiteral("O'BRIEN"));
        const QString filter = list_base_filter(QStringLiteral("ZMSGDTL"));
        // The filter matches the current user on either the sender or the recipient column, with
        // the user code quoted. Row A01 is sent from O'BRIEN and row B02 is sent to O'BRIEN,
        // giving 2.
        QCOMPARE(filter, QStringLiteral("(SendFromUserID='O''BRIEN' or SendToUserID='O''BRIEN')"));
        QCOMPARE(count_where(QStringLiteral(" where ") + filter), 2);
        // A user code that carries an injection must match nothing.
        g.setUserCode(QStringLiteral("x' or '1'='1"));
        QCOMPARE(count_where(QStringLiteral(" where ") + list_base_filter(QStringLiteral("ZMSGDTL"))), 0);
        install_rvglobal1(nullptr);
    }

    void rangeBounds_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("fromOut");
        QTest::addColumn<QString>("toOut");
        QTest::addColumn<bool>("open");
        QTest::newRow("both") << "A"
                              << "C"
                              << "A"
                              << "C" << false;
        QTest::newRow("from only") << "A"
                                   << ""
                                   << "A"
                                   << "A" << false;
        QTest::newRow("to only") << ""
                                 << "C"
                                 << ""
                                 << "C" << false;
        // With neither bound, to becomes highest_code_text() and to_open is set. With one bound,
        // the other is copied from it or left empty, and to_open stays false.
        QTest::newRow("none") << ""
                              << ""
                              << "" << highest_code_text() << true;
    }
    void rangeBounds()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, fromOut);
        QFETCH(QString, toOut);
        QFETCH(bool, open);
        const RangeBounds b = range_bounds(from, to);
        QCOMPARE(b.from, fromOut);
        QCOMPARE(b.to, toOut);
        QCOMPARE(b.to_open, open);
    }

    // An empty range covers every code, also codes in Chinese characters that sort above the character
    // 255, whether the caller leaves the bound off or passes it as a value.
    void emptyRangeCoversChineseCodes()
    {
        // The empty range is checked two ways: through add_code_range_condition, and by binding
        // from and to as parameters. Both must count all four rows, the Chinese code included.
        const RangeBounds b = range_bounds(QString(), QString());
        bool s = false;
        QCOMPARE(count_where(add_code_range_condition(s, "CODE", b)), 4);
        QSqlQuery q(m_db->connection());
        QVERIFY(q.prepare("select count(*) from T_PEOPLE where CODE between ? and ?"));
        q.addBindValue(b.from);
        q.addBindValue(b.to);
        QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
        QCOMPARE(q.value(0).toInt(), 4);
        // Comparing directly against the quoted upper bound shows that highest_code_text() sorts
        // above the Chinese code.
        QCOMPARE(count_where(" where CODE<=" + quoted_str(b.to)), 4);
        // The single-byte bound of old would have lost the Chinese code.
        QCOMPARE(count_where(" where CODE<=" + quoted_str(QString(QChar(255)))), 3);
    }

    void caseNoRange_data()
    {
        QTest::addColumn<QString>("fromCase");
        QTest::addColumn<QString>("toCase");
        QTest::addColumn<QString>("fromNo");
        QTest::addColumn<QString>("toNo");
        // A case number is written as number/year, and only the number before the slash is kept,
        // with blanks trimmed. A missing from becomes 0. A missing to copies the from number, or
        // becomes 2147483647, the largest 32-bit int, when both are missing.
        QTest::newRow("from only") << "12/2003"
                                   << ""
                                   << "12"
                                   << "12";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "0"
                                    << "2147483647";
        QTest::newRow("both") << " 12/2003 "
                              << "30/2004"
                              << "12"
                              << "30";
        QTest::newRow("to only") << ""
                                 << "30/2004"
                                 << "0"
                                 << "30";
    }
    void caseNoRange()
    {
        QFETCH(QString, fromCase);
        QFETCH(QString, toCase);
        QFETCH(QString, fromNo);
        QFETCH(QString, toNo);
        QString f, t;
        case_no_range(fromCase, toCase, f, t);
        QCOMPARE(f, fromNo);
        QCOMPARE(t, toNo);
    }

    void caseNoErrors_data()
    {
        QTest::addColumn<QString>("fromCase");
        QTest::addColumn<QString>("toCase");
        // Three inputs each raise AppError with the same message: a from without a slash, a number
        // part that is not numeric, and a bad to value.
        QTest::newRow("no slash") << "12"
                                  << "";
        QTest::newRow("not a number") << "1a/2003"
                                      << "";
        QTest::newRow("to not a number") << "12/2003"
                                         << "x'/1";
    }
    void caseNoErrors()
    {
        QFETCH(QString, fromCase);
        QFETCH(QString, toCase);
        QString f, t;
        try {
            case_no_range(fromCase, toCase, f, t);
            // Reaching this line means no exception was thrown, which counts as a failure.
            QFAIL("no error raised");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral("Case No. is Error!"));
        }
    }

    void rangeOk_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowEmpty");
        QTest::addColumn<bool>("ok");
        // The rows show that from above to is refused and equal or one-sided ranges pass. Two
        // empty bounds pass only when allowEmpty is true.
        QTest::newRow("B to A") << "B"
                                << "A" << true << false;
        QTest::newRow("A to B") << "A"
                                << "B" << false << true;
        QTest::newRow("equal") << "A"
                               << "A" << false << true;
        QTest::newRow("empty allowed") << ""
                                       << "" << true << true;
        QTest::newRow("empty refused") << ""
                                       << "" << false << false;
        QTest::newRow("from only") << "B"
                                   << "" << false << true;
        QTest::newRow("to only") << ""
                                 << "A" << false << true;
        // Case is not folded: lowercase a sorts above uppercase B here, so the range is refused.
        QTest::newRow("case matters") << "a"
                                      << "B" << false << false;
    }
    void rangeOk()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowEmpty);
        QFETCH(bool, ok);
        QCOMPARE(range_ok(from, to, allowEmpty), ok);
    }
};

QTEST_GUILESS_MAIN(tst_sql_builders)
#include "tst_sql_builders.moc"
