// The special-proxy form's read without a window: no case and no HCB number is refused before anything is
// sent, and against the server the members of the cases asked for, the HCB list narrowing them, a closed
// case never listed and a quote in a typed value reaching the database as text.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/routine_dataset.h"
#include "trustee/committee_statements.h"
#include "trustee/letter_sp_rules.h"

#include <QtTest>

class tst_letter_sp_rules : public QObject
{
    Q_OBJECT
private slots:
    void blankNumbers_refused_data();
    void blankNumbers_refused();
    void members_ofTheCasesAskedFor();
};

void tst_letter_sp_rules::blankNumbers_refused_data()
{
    QTest::addColumn<QString>("caseNo");
    QTest::addColumn<QString>("courtNo");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString blank = QStringLiteral("HCB No. and Case No. is blank !");
    QTest::newRow("neither") << ""
                             << "" << blank;
    QTest::newRow("blanks only") << "  "
                                 << " " << blank;
    QTest::newRow("a case number") << "71/2024"
                                   << ""
                                   << "";
    QTest::newRow("an HCB number") << ""
                                   << "HCB7101/2024"
                                   << "";
}

void tst_letter_sp_rules::blankNumbers_refused()
{
    QFETCH(QString, caseNo);
    QFETCH(QString, courtNo);
    QFETCH(QString, message);
    // the HCB list alone does not name a case
    QCOMPARE(raised_message([&] {
                 letter_sp_sql(TLetterSpRequest{caseNo, courtNo, "HCB7101/2024"});
             }),
             message);
}

void tst_letter_sp_rules::members_ofTheCasesAskedFor()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    for (const QString &sql : committee_row_statements())
        TESTDB_EXEC(db, sql);
    TESTDB_EXEC(db,
                QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, CCMEMBER1) "
                               "values ('TSP6', 'HCB7601/2024', '76/2024', 'CLOSED CASE', 'X', 'TSC1')"));

    const struct
    {
        const char *name;
        TLetterSpRequest request;
        QStringList members; // sorted
    } cases[] = {
        {"a case", {"71/2024", {}, {}}, {"ALPHA FINANCE LIMITED", "BETA TAM"}},
        {"an HCB number", {{}, "HCB7201/2024", {}}, {"GAMMA BANK & CO <HK>"}},
        {"a case and the HCB list naming it",
         {"71/2024", {}, "HCB7101/2024,HCB7201/2024"},
         {"ALPHA FINANCE LIMITED", "BETA TAM"}},
        {"a case the HCB list leaves out", {"71/2024", {}, "HCB7201/2024"}, {}},
        {"a closed case", {"76/2024", {}, {}}, {}},
        {"a quote that would widen the filter", {"7' or '1'='1", {}, {}}, {}},
        {"a quote in the HCB list", {"71/2024", {}, "X') or ('1'='1"}, {}},
    };
    for (const auto &c : cases) {
        RoutineDataset rows;
        QCOMPARE(raised_message([&] { load_letter_sp_members(rows, c.request); }), QString());
        QStringList members;
        for (rows.First(); rows.Active() && !rows.Eof(); rows.Next())
            members << rows.FieldByName(QStringLiteral("OCCM1ENGNAME"))->asString().trimmed();
        members.sort();
        QVERIFY2(members == c.members, qPrintable(QStringLiteral("%1: %2").arg(
                                           QLatin1String(c.name), members.join(QLatin1Char('|')))));
    }
}

QTEST_GUILESS_MAIN(tst_letter_sp_rules)
#include "tst_letter_sp_rules.moc"
