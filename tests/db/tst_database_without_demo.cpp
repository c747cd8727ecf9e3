/*
 * Builds a new database once for the whole run by running db/mkdb.sh with --no-demo into a
 * temporary directory, and opens it through the QIBASE driver. The checks then go by query: seed
 * rows that must exist, sample tables that must be empty, document numbering through
 * SP_GETNEWDOCNO, and distinct Alt keys among the top menus. Every slot shares the one connection
 * m_db. initTestCase must therefore succeed first, and cleanupTestCase releases the named
 * connection.
 */
#include <QtTest>

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

// A database made without the demo scripts (db/mkdb.sh --no-demo) still holds what the program
// needs: the purchase order opens from the catalogue and its menu, lists with its parameters and
// numbers its documents; only sample records and demo users are missing.
class tst_database_without_demo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // If WOLAN_SOURCE_DIR is unset, the path becomes /db/mkdb.sh and the exists check fails
        // with that path as its message.
        const QString script = qEnvironmentVariable("WOLAN_SOURCE_DIR") + QStringLiteral("/db/mkdb.sh");
        QVERIFY2(QFile::exists(script), qPrintable(script));
        const QString file = m_dir.filePath(QStringLiteral("nodemo.fdb"));
        QProcess p;
        p.start(script, {QStringLiteral("--no-demo"), file});
        // The build gets up to four minutes. A timeout fails the case before a half-made file is
        // opened.
        QVERIFY(p.waitForFinished(240000));
        // On a nonzero exit, the script's standard error becomes the failure message.
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // A named connection keeps this database apart from the default one. The name must match
        // the one removed in cleanupTestCase.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("nodemo"));
        m_db.setDatabaseName(file);
        m_db.setUserName(QStringLiteral("SYSDBA"));
        // With UTF8 as the client character set, the Chinese menu and warehouse names compare as
        // QStrings.
        m_db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        QVERIFY2(m_db.open(), qPrintable(m_db.lastError().text()));
    }
    void cleanupTestCase()
    {
        m_db.close();
        // The member handle is dropped before removeDatabase, since Qt warns and keeps the
        // connection while a QSqlDatabase still refers to it.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("nodemo"));
    }

    void rowsTheProgramNeeds_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("catalogue: purchase order in the document list")
            << "select REPORTGROUP from RV_PGM where PROGRAMID = 'PO'"
            << "PGM2";
        QTest::newRow("catalogue: goods receipt")
            << "select REPORTGROUP from RV_PGM where PROGRAMID = 'STOCKIN'"
            << "PGM2";
        QTest::newRow("list parameters: header table")
            << "select PVALUE from RV_PARAMETER where KEY1ID = 'PO' and KEY2ID = 'MASTERTABLE'"
            << "POH";
        QTest::newRow("list parameters: document screen")
            << "select PVALUE from RV_PARAMETER where KEY1ID = 'PO' and KEY2ID = 'CHILDFORM'"
            << "PO";
        QTest::newRow("menu") << "select MENUTITLE_C from RV_MENUOPTION where PROGRAMID = 'PO'"
                              << "采购订单";
        QTest::newRow("numbering") << "select SEQMETHOD from RV_DOC where DOCID = 'PO'"
                                   << "yymmdd9999";
        QTest::newRow("settings row") << "select count(*) from SETUP"
                                      << "1";
        QTest::newRow("base currency") << "select CURRENCYID from SETUP"
                                       << "RMB";
        QTest::newRow("basic-code types") << "select count(*) from QXTYPEH"
                                          << "5";
        QTest::newRow("reserved warehouse code")
            << "select CNAME from QXTYPEL where KEYNO = '60000000000306' and VNO = '000'"
            << "总仓";
        QTest::newRow("no sample items") << "select count(*) from QXITEM"
                                         << "0";
        QTest::newRow("no sample vendors") << "select count(*) from VENDOR"
                                           << "0";
        QTest::newRow("no sample customers") << "select count(*) from CUSTOMER"
                                             << "0";
        QTest::newRow("no demo users") << "select count(*) from RV_USR"
                                       << "0";
        QTest::newRow("no sample company") << "select count(*) from RV_RCO"
                                           << "0";
    }
    // Only the first result row is read. trimmed() strips trailing blanks from fixed-width columns
    // so the values compare as written.
    void rowsTheProgramNeeds()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QSqlQuery q(m_db);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        QVERIFY2(q.next(), qPrintable(sql));
        QCOMPARE(q.value(0).toString().trimmed(), expected);
    }

    void purchaseOrdersAreNumbered()
    {
        QSqlQuery q(m_db);
        // With SEQMETHOD yymmdd9999, the date string is read as month 03 and day 05 of 2027. The
        // prefix, 27, 03, 05 and the counter 0001 give PO2703050001. STOCKIN then also starts at
        // 0001, so the PO call did not advance its count.
        QVERIFY(q.exec("select odocno from SP_GETNEWDOCNO('PO', '03/05/2027', 'PO')"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("PO2703050001"));
        QVERIFY(q.exec("select odocno from SP_GETNEWDOCNO('STOCKIN', '03/05/2027', 'SI')"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("SI2703050001"));
    }

    // Alt + a letter opens one top menu: two top menus with the same key leave the second out of reach.
    void topMenusHaveDistinctAccessKeys()
    {
        // Both title columns are checked, each with its own map of keys.
        for (const char *column : {"MENUTITLE", "MENUTITLE_C"}) {
            QSqlQuery q(m_db);
            QVERIFY(q.exec(QStringLiteral("select %1 from RV_MENUOPTION where PARENTMENUID is null "
                                          "and ISSHOWONMENU = 'Y'")
                               .arg(QLatin1String(column))));
            // Maps each upper-cased access letter to the first title that claimed it, so a clash
            // can name both titles.
            QHash<QChar, QString> owners;
            while (q.next()) {
                const QString title = q.value(0).toString();
                const qsizetype amp = title.indexOf(QLatin1Char('&'));
                // A title with no '&', or with '&' as its last character, claims no key and is
                // skipped.
                if (amp < 0 || amp + 1 >= title.size())
                    continue;
                // toUpper makes &f and &F count as one key.
                const QChar key = title.at(amp + 1).toUpper();
                QVERIFY2(!owners.contains(key), qPrintable(owners.value(key) + QStringLiteral(" and ") + title
                                                           + QStringLiteral(" share a key")));
                owners.insert(key, title);
            }
            // Each column must hold more than five keyed top menus, so an empty or unkeyed menu
            // table cannot pass with no clash found.
            QVERIFY(owners.size() > 5);
        }
    }

private:
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
};

QTEST_GUILESS_MAIN(tst_database_without_demo)
#include "tst_database_without_demo.moc"
