// The MPF report's read without a window: a typed case range that cannot be read is refused before anything
// is sent, and against the server the scheme lines each combination of range, HCB number and bank name
// brings back, a quote in a typed value reaching the database as text.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/routine_dataset.h"
#include "trustee/mpfrpt_rules.h"

#include <QtTest>

// The report's rules without a window. Range refusals are checked with no database, and the lines
// each filter returns are read from a DataModuleFixture.
class tst_mpfrpt_rules : public QObject
{
    Q_OBJECT
private slots:
    void unreadableRange_refused_data();
    void unreadableRange_refused();
    void lines_ofTheTypedFilters();
};

// Empty From and To stand for the whole range and are accepted. An unreadable To is refused just
// as an unreadable From is.
void tst_mpfrpt_rules::unreadableRange_refused_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString refused = QStringLiteral("Case No. is Error!");
    QTest::newRow("the whole range") << ""
                                     << ""
                                     << "";
    QTest::newRow("a range") << "12/2024"
                             << "13/2024"
                             << "";
    QTest::newRow("letters in the number") << "A7/2024"
                                           << "" << refused;
    QTest::newRow("no year part") << ""
                                  << "13" << refused;
}

// Only the statement is built, so any refusal is raised before a database is needed.
void tst_mpfrpt_rules::unreadableRange_refused()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QCOMPARE(raised_message([&] {
                 mpf_report_sql(TMpfReportRequest{from, to, QString(), QString()});
             }),
             message);
}

// GONE SCHEME has status 'X' and never appears. The O'BANK bank is stored with its quote doubled
// in the insert.
void tst_mpfrpt_rules::lines_ofTheTypedFilters()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    const char *rows[] = {
        "insert into JOBCASE (KEYNO, CASENO, COURTNO, STATUS) values ('TJC9', 'A7/2024', 'HCBBAD/2024', 'O')",
        "insert into MPFH (KEYNO, CASENO, COURTNO, CLIENTNAME, STATUS) values ('TM1', '13/2024', "
        "'HCB1315/2024', 'WONG SIU MING', 'O')",
        "insert into MPFH (KEYNO, CASENO, COURTNO, CLIENTNAME, STATUS) values ('TM2', '12/2024', "
        "'HCB1201/2024', 'CHAN TAI MAN', 'O')",
        "insert into MPFH (KEYNO, CASENO, COURTNO, CLIENTNAME, STATUS) values ('TM9', 'A7/2024', "
        "'HCBBAD/2024', 'ODD CLIENT', 'O')",
        "insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, SCHEMENO, STATUS) values (1, 'TM1', "
        "'PEAK', 'PEAK BASIC', 'PK-13', 'O')",
        "insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, SCHEMENO, STATUS) values (2, 'TM1', "
        "'HARBOUR', 'HARBOUR GROWTH', 'HT-13', 'O')",
        "insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, SCHEMENO, STATUS) values (3, 'TM1', "
        "'PEAK', 'GONE SCHEME', 'PK-X', 'X')",
        "insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, SCHEMENO, STATUS) values (1, 'TM2', "
        "'O''BANK', 'QUOTED SCHEME', 'OB-12', 'O')",
        "insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, SCHEMENO, STATUS) values (1, 'TM9', "
        "'HARBOUR', 'ODD SCHEME', 'HT-9', 'O')",
    };
    for (const char *sql : rows)
        TESTDB_EXEC(db, QString::fromUtf8(sql));

    // Expected schemes are listed sorted, and the read lines are sorted before comparing, so the
    // test does not depend on the report's order.
    const struct
    {
        const char *name;
        TMpfReportRequest request;
        QStringList schemes; // sorted
    } cases[] = {
        {"everything, the unreadable case too",
         {},
         {"HARBOUR GROWTH", "ODD SCHEME", "PEAK BASIC", "QUOTED SCHEME"}},
        {"one case number", {"13/2024", "13/2024", {}, {}}, {"HARBOUR GROWTH", "PEAK BASIC"}},
        {"an HCB number", {{}, {}, " HCB1201/2024 ", {}}, {"QUOTED SCHEME"}},
        {"a bank with a quote", {{}, {}, {}, "O'BANK"}, {"QUOTED SCHEME"}},
        {"a bank in a range", {"12/2024", "13/2024", {}, "HARBOUR"}, {"HARBOUR GROWTH"}},
        {"a quote that would widen the filter", {{}, {}, "X' or '1'='1", {}}, {}},
    };
    // Each request must load without raising. A quote typed into the HCB number is matched as
    // text, so "X' or '1'='1" returns no lines instead of all of them.
    for (const auto &c : cases) {
        RoutineDataset lines;
        QCOMPARE(raised_message([&] { load_mpf_report_lines(lines, c.request); }), QString());
        QStringList schemes;
        // The Active check stops the loop on a dataset that did not open, which leaves the list
        // empty.
        for (lines.First(); lines.Active() && !lines.Eof(); lines.Next())
            schemes << lines.FieldByName(QStringLiteral("ompfschemename"))->asString().trimmed();
        schemes.sort();
        QVERIFY2(schemes == c.schemes, qPrintable(QStringLiteral("%1: %2").arg(
                                           QLatin1String(c.name), schemes.join(QLatin1Char('|')))));
    }
}

QTEST_GUILESS_MAIN(tst_mpfrpt_rules)
#include "tst_mpfrpt_rules.moc"
