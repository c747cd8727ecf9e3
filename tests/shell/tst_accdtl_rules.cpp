// The chart-of-accounts screen's reads against a real database: an account's analysis codes as list
// lines in code order, only those the code table has, and a code's description.

#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "shell/accdtl_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Seeds two accounts, three analysis codes and their links into the fixture's database, then
// checks the shell's account reads against them. The codes are inserted out of order, one with a
// padded description and one with status 'X'. The dataset of codes in use is opened, walked and
// closed again, so it is left inactive for later use.
class tst_accdtl_rules : public QObject
{
    Q_OBJECT
private slots:
    void analysisCodes();
};

void tst_accdtl_rules::analysisCodes()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    TESTDB_EXEC(db, QStringLiteral(
                        "insert into ACCM (ACCOUNTNO, DESCRIPTION, LEVELNO) values ('Z100', 'Cash', 'D')"));
    TESTDB_EXEC(db, QStringLiteral(
                        "insert into ACCM (ACCOUNTNO, DESCRIPTION, LEVELNO) values ('Z200', 'Bank', 'D')"));
    TESTDB_EXEC(
        db, QStringLiteral("insert into ACODEM (ANO, DESCRIPTION, STATUS) values ('Z2', ' Region ', 'O')"));
    TESTDB_EXEC(
        db, QStringLiteral("insert into ACODEM (ANO, DESCRIPTION, STATUS) values ('Z1', 'Project', 'O')"));
    TESTDB_EXEC(db,
                QStringLiteral("insert into ACODEM (ANO, DESCRIPTION, STATUS) values ('Z9', 'Old', 'X')"));
    // Z2 is linked before Z1, so the expected Z1-first result shows the lines sort by code, not by
    // insertion.
    TESTDB_EXEC(db, QStringLiteral("insert into AAREFM (ACCOUNTNO, ANO) values ('Z100', 'Z2')"));
    TESTDB_EXEC(db, QStringLiteral("insert into AAREFM (ACCOUNTNO, ANO) values ('Z100', 'Z1')"));
    TESTDB_EXEC(db, QStringLiteral("insert into AAREFM (ACCOUNTNO, ANO) values ('Z200', 'Z9')"));

    QCOMPARE(account_analysis_lines(QStringLiteral("Z100")), (QStringList{"Z1;Project", "Z2;Region"}));
    // A code with status 'X' is still listed for an account linked to it.
    QCOMPARE(account_analysis_lines(QStringLiteral("Z200")), QStringList{"Z9;Old"});
    QVERIFY(account_analysis_lines(QStringLiteral("NONE")).isEmpty());
    // A number carrying quotes and an or-clause finds nothing, like an unknown account.
    QVERIFY(account_analysis_lines(QStringLiteral("Z100' or '1'='1")).isEmpty());

    QCOMPARE(analysis_code_description(QStringLiteral("Z2")).value_or(QStringLiteral("<none>")),
             QStringLiteral("Region"));
    // An unknown code yields an empty optional rather than an empty description.
    QVERIFY(!analysis_code_description(QStringLiteral("ZZ")));

    // the codes an account may be given: those in service
    QStringList inUse;
    open_analysis_codes_in_use(*fx.ac->cds_acode);
    for (fx.ac->cds_acode->First(); !fx.ac->cds_acode->Eof(); fx.ac->cds_acode->Next())
        inUse << fx.ac->cds_acode->FieldByName(QStringLiteral("ANO"))->asString().trimmed();
    fx.ac->cds_acode->Close();
    QVERIFY(inUse.contains(QStringLiteral("Z1")));
    QVERIFY(inUse.contains(QStringLiteral("Z2")));
    // The same 'X' code shown for Z200 above is left out of the codes an account may be given.
    QVERIFY(!inUse.contains(QStringLiteral("Z9")));
}

QTEST_GUILESS_MAIN(tst_accdtl_rules)
#include "tst_accdtl_rules.moc"
