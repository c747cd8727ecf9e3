/*
 * Checks the database file that each TestDatabase provides: its character set, a round trip of
 * non-Latin text, the presence of the named generators, and that two TestDatabase objects in one
 * test see separate schemas. Each slot builds its own TestDatabase, so no state carries from one
 * case to the next.
 */
#include <QtTest>

#include "support/testdb.h"

// The file made by db/mkdb.sh: UTF8 by default, and the key generators the procedures draw from.
class tst_database_file : public QObject
{
    Q_OBJECT
private slots:
    void charsetIsUtf8()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QSqlQuery q(t.connection());
        // trim removes any trailing padding of the stored name, so the compare against UTF8 is
        // exact.
        QVERIFY(q.exec("select trim(rdb$character_set_name) from rdb$database"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("UTF8"));
    }

    void chineseTextRoundTrips()
    {
        TestDatabase t;
        QSqlDatabase db = t.connection();
        // A varchar(4) holds these four characters only when its length counts characters rather
        // than bytes, as it does in a UTF8 database.
        TESTDB_EXEC(db, "create table T_CHARS (A varchar(4))");
        QSqlQuery ins(db);
        ins.prepare("insert into T_CHARS values (?)");
        ins.addBindValue(QStringLiteral("沃岚企业"));
        QVERIFY2(ins.exec(), qPrintable(ins.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec("select A from T_CHARS"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("沃岚企业"));
    }

    void generatorsExist_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *g : {"GENNO", "ITEMNO", "NO8", "NO1"})
            QTest::newRow(g) << QString::fromLatin1(g);
    }
    void generatorsExist()
    {
        QFETCH(QString, name);
        TestDatabase t;
        QSqlQuery q(t.connection());
        QVERIFY(q.exec(
            QStringLiteral("select count(*) from rdb$generators where rdb$generator_name = '%1'").arg(name)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void copiesAreIndependent()
    {
        // If both objects shared one file, a table made through a would show up in b's system
        // tables.
        TestDatabase a, b;
        TESTDB_EXEC(a.connection(), "create table T_ONLY_A (X integer)");
        QSqlQuery q(b.connection());
        QVERIFY(q.exec("select count(*) from rdb$relations where rdb$relation_name = 'T_ONLY_A'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_database_file)
#include "tst_database_file.moc"
