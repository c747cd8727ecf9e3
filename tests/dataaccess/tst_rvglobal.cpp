/*
 * Checks the start values of TRVglobal, the numbers behind its command enum, that its setters
 * store and that repeating a write keeps the value. Also checks that rvglobal1() returns an
 * instance given to install_rvglobal1 only while that instance lives.
 */
#include <QtTest>

#include "dataaccess/routines/rvglobal.h"

class tst_rvglobal : public QObject
{
    Q_OBJECT
private slots:
    void startValues()
    {
        TRVglobal g;
        QCOMPARE(g.ServerLocal(), QStringLiteral("localhost"));
        QCOMPARE(g.ServerDatabase(), QStringLiteral("INTERBASE"));
        QCOMPARE(g.ServerTesting(), QStringLiteral("127.0.0.1"));
        QVERIFY(g.LanguageIsInstalled());
        QVERIFY(!g.UserLevelHierarchy());
        QVERIFY(!g.RptPrtCoName());
        QCOMPARE(g.UserLevel(), 0);
        QCOMPARE(g.CompFiscalMon(), 0);
        QCOMPARE(g.PgmMasterStatus(), doNone);
        QCOMPARE(g.PgmDetailStatus(), doNone);
        QVERIFY(g.ServerIp().isEmpty());
        QVERIFY(g.UserCode().isEmpty());
        QVERIFY(g.RptDateFormat().isEmpty());
        QCOMPARE(g.objectName(), QStringLiteral("RVglobal1"));
    }

    void commandOrdinals()
    {
        // Stored and compared as numbers by the edit screens.
        QCOMPARE(int(doNone), 0);
        QCOMPARE(int(doChgStatus), 5);
        QCOMPARE(int(doPrint), 8);
    }

    // A second write equal to the current value must leave it as it was; the first write's result
    // is kept to compare against.
    void writesStoreAndRepeatLeavesValue()
    {
        TRVglobal g;
        g.setPgmFunkey(QStringLiteral("YYNNYYYYNNNY"));
        const QString first = g.PgmFunkey();
        g.setPgmFunkey(QStringLiteral("YYNNYYYYNNNY"));
        QCOMPARE(g.PgmFunkey(), first);
        g.setUserLevel(99);
        g.setUserLevel(99);
        QCOMPARE(g.UserLevel(), 99);
        g.setPgmMasterStatus(doEdit);
        QCOMPARE(g.PgmMasterStatus(), doEdit);
    }

    void installedInstanceAnswersUntilDestroyed()
    {
        TRVglobal &before = rvglobal1();
        {
            // The owner goes at the closing brace, and Qt deletes mine with it as its child there,
            // which is what the checks after the block rely on.
            QObject owner;
            auto *mine = new TRVglobal(&owner);
            install_rvglobal1(mine);
            QCOMPARE(&rvglobal1(), mine);
            rvglobal1().setUserCode(QStringLiteral("ADMIN"));
            QCOMPARE(mine->UserCode(), QStringLiteral("ADMIN"));
        }
        // The owner freed the instance: the default one answers again instead of a freed object.
        QCOMPARE(&rvglobal1(), &before);
        // The code written through rvglobal1() reached only the installed instance, not the one
        // answering now.
        QVERIFY(rvglobal1().UserCode() != QStringLiteral("ADMIN"));
    }
};

QTEST_GUILESS_MAIN(tst_rvglobal)
#include "tst_rvglobal.moc"
