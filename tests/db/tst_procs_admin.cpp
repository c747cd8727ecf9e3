#include <QtTest>

#include <QSqlError>
#include <QSqlQuery>

#include "support/testdb.h"

// sp_zusrmas1, read the way the user list reads it: a row per user and granted program with the rights
// string, the captions and where the rights come from; a row with no program for a user without any.
class tst_procs_admin : public QObject
{
    Q_OBJECT
private slots:
    void userList_rowsPerUserAndGrantedProgram();
};

void tst_procs_admin::userList_rowsPerUserAndGrantedProgram()
{
    TestDatabase t;
    QSqlDatabase db = t.connection();
    const char *fixture[] = {
        "insert into RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, FUNCTION1, FUNCTION3, FUNCTION12) values "
        "('TSTA', 'Test A', '测试A', 'Help', 'Edit', 'Amount')",
        "insert into RV_PGM (PROGRAMID, DESCRIPTION_C, FUNCTION1) values ('TSTB', '测试B', 'Help')",
        "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('T1', 'One', 1, 'O')",
        "insert into RV_USR (USERID, NAME, LEVELNO, STATUS, EQUALUSERID) values ('T2', 'Two', 1, 'X', 'T1')",
        "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('T3', 'Three', 1, 'O')",
        "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('T4', 'Boss', 99, 'O')",
        // T1: TSTA granted, TSTB only "N"; T2 inherits T1's TSTA and has an own TSTB row
        "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION3) values ('T1', 'TSTA', 'Y', 'Y')",
        "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('T1', 'TSTB', 'N')",
        "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('T2', 'TSTB', 'Y')",
    };
    for (const char *sql : fixture) {
        QSqlQuery q(db);
        QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
    }
    QSqlQuery q(db);
    QVERIFY2(q.exec(QStringLiteral("select o.* from sp_zusrmas1('T1','T3') o where o.oprogramid is null or "
                                   "o.oprogramid starting with 'TST' order by o.ouserid,o.oprogramid")),
             qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value("OUSERID").toString(),        q.value("OSTATUS").toString(),
                            q.value("OPROGRAMID").toString(),     q.value("OPGMDESCRIPTION").toString(),
                            q.value("OFUNCTIONAUTH").toString(),  q.value("OFUNCTIONLIST").toString(),
                            q.value("OSECUREBYUSERID").toString()}
                    .join(QLatin1Char('|'));
    QCOMPARE(rows, (QStringList{
                       "T1|O|TSTA|Test A|YNYNNNNNNNNN|Help,,Edit,,,,,,,,,Amount|",
                       "T2|X|TSTA|Test A|YNYNNNNNNNNN|Help,,Edit,,,,,,,,,Amount|T1",
                       "T2|X|TSTB|测试B|YNNNNNNNNNNN|Help,,,,,,,,,,,|",
                       "T3|O|||NNNNNNNNNNNN|,,,,,,,,,,,|",
                   }));

    // a super user holds every position of every program
    QSqlQuery programs(db);
    QVERIFY(programs.exec(QStringLiteral("select count(*) from RV_PGM")) && programs.next());
    QVERIFY(q.exec(QStringLiteral("select count(*), min(ofunctionauth) from sp_zusrmas1('T4','T4') o")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), programs.value(0).toInt());
    QCOMPARE(q.value(1).toString(), QStringLiteral("YYYYYYYYYYYY"));
}

QTEST_MAIN(tst_procs_admin)
#include "tst_procs_admin.moc"
