/*
 * Checks create_work_tables, which writes the SQLite work-table files apply.dat and accfin.dat
 * into a folder. The tests cover the column layouts and primary keys of these files, the index on
 * accfin, that a second call leaves the tables empty, and that a folder that cannot be written
 * raises AppError. TableFile opens one of these files on a connection of its own, so a test can
 * read it straight through Qt SQL. The connection is removed again when the TableFile goes out of
 * scope.
 */
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/work_tables.h"

#include <QtTest>

// Opens one work table file on its own connection and removes the connection afterwards.
class TableFile
{
public:
    // The connection name is "tst_" plus the file's base name, so apply.dat opens as "tst_apply".
    // Two TableFile objects on the same file would therefore share one name.
    explicit TableFile(const QString &path)
        : m_name(QStringLiteral("tst_") + QFileInfo(path).baseName())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~TableFile() { QSqlDatabase::removeDatabase(m_name); }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name); }
    QString name() const { return m_name; }

    // "name type notnull pk" per column, in table order.
    QStringList columns(const QString &table) const
    {
        QStringList out;
        QSqlQuery q(db());
        q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (q.next())
            out << QStringLiteral("%1 %2 pk%3")
                       .arg(q.value(1).toString(), q.value(2).toString(), q.value(5).toString());
        return out;
    }
    bool exec(const QString &sql) const
    {
        QSqlQuery q(db());
        // Returns false when the statement fails, which is how the tests see a key refusing a row.
        return q.exec(sql);
    }
    int count(const QString &table) const
    {
        QSqlQuery q(db());
        q.exec(QStringLiteral("select count(*) from %1").arg(table));
        // Gives -1 when the count query yields no row, for example when the table is missing.
        return q.next() ? q.value(0).toInt() : -1;
    }

private:
    QString m_name;
};

class tst_work_tables : public QObject
{
    Q_OBJECT

private slots:
    void layouts_data();
    void layouts();
    void keys_refuse_duplicates();
    void account_index_ignores_case();
    void second_login_starts_empty();
    void unwritable_folder_raises();
};

void tst_work_tables::layouts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // apply has a single key column, InvoiceNo (pk1), so each invoice number may appear only once.
    QTest::newRow("apply") << "apply.dat"
                           << "apply"
                           << QStringList{"Type VARCHAR(10) pk0",      "InvoiceNo VARCHAR(10) pk1",
                                          "BookDate DATE pk0",         "ReferenceNo VARCHAR(30) pk0",
                                          "CurrencyID VARCHAR(3) pk0", "Rate DOUBLE pk0",
                                          "Amount DOUBLE pk0",         "AmountBase DOUBLE pk0",
                                          "AmountOS DOUBLE pk0",       "AmountOSBase DOUBLE pk0",
                                          "AmountApply DOUBLE pk0",    "AmountApplyBase DOUBLE pk0",
                                          "Processed BOOLEAN pk0"};
    // accfin has a key of two columns: TTYPEID first (pk1), then TSEQNO (pk2).
    QTest::newRow("accfin") << "accfin.dat"
                            << "accfin" << QStringList{"TTYPEID INTEGER pk1",    "TSEQNO INTEGER pk2",
                                                       "TDESC VARCHAR(50) pk0",  "TACCOUNTNO VARCHAR(10) pk0",
                                                       "TBAL1 DOUBLE pk0",       "TBAL2 DOUBLE pk0",
                                                       "TBAL3 DOUBLE pk0",       "TBAL4 DOUBLE pk0",
                                                       "TERRFLAG VARCHAR(1) pk0"};
}

void tst_work_tables::layouts()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QTemporaryDir dir;
    // Each row builds fresh tables in its own temporary folder, so no row sees another row's data.
    create_work_tables(dir.path());
    QVERIFY(QFile::exists(dir.filePath(file)));
    TableFile t(dir.filePath(file));
    QCOMPARE(t.columns(table), columns);
    // Freshly created tables hold no rows.
    QCOMPARE(t.count(table), 0);
}

void tst_work_tables::keys_refuse_duplicates()
{
    QTemporaryDir dir;
    create_work_tables(dir.path());
    {
        TableFile apply(dir.filePath("apply.dat"));
        QVERIFY(apply.exec("insert into apply (InvoiceNo, Amount) values ('INV1', 5)"));
        // The second INV1 is refused by the primary key, although its Amount differs.
        QVERIFY(!apply.exec("insert into apply (InvoiceNo, Amount) values ('INV1', 6)"));
        QVERIFY(apply.exec("insert into apply (InvoiceNo, Amount) values ('INV2', 6)"));
    }
    TableFile accfin(dir.filePath("accfin.dat"));
    QVERIFY(accfin.exec("insert into accfin (TTYPEID, TSEQNO) values (1, 1)"));
    // The pair (1, 1) is refused a second time. The next insert, (1, 2), is accepted, because only
    // the pair of columns must be unique.
    QVERIFY(!accfin.exec("insert into accfin (TTYPEID, TSEQNO) values (1, 1)"));
    QVERIFY(accfin.exec("insert into accfin (TTYPEID, TSEQNO) values (1, 2)"));
}

void tst_work_tables::account_index_ignores_case()
{
    QTemporaryDir dir;
    create_work_tables(dir.path());
    TableFile accfin(dir.filePath("accfin.dat"));
    QSqlQuery q(accfin.db());
    QVERIFY(q.exec("PRAGMA index_xinfo(ittypeid_taccountno)"));
    QStringList cols;
    while (q.next())
        if (q.value(5).toInt() == 1) // key columns only
            cols << QStringLiteral("%1 %2").arg(q.value(2).toString(), q.value(4).toString());
    // TACCOUNTNO is compared with NOCASE, so account numbers differing only in letter case count
    // as equal in this index, while TTYPEID keeps the default BINARY compare.
    QCOMPARE(cols, (QStringList{"TTYPEID BINARY", "TACCOUNTNO NOCASE"}));
}

void tst_work_tables::second_login_starts_empty()
{
    QTemporaryDir dir;
    create_work_tables(dir.path());
    {
        // The block removes the "tst_apply" connection before create_work_tables runs again, so
        // the name is free when the second TableFile adds it.
        TableFile apply(dir.filePath("apply.dat"));
        QVERIFY(apply.exec("insert into apply (InvoiceNo) values ('OLD')"));
        QCOMPARE(apply.count("apply"), 1);
    }
    // The second call is checked to leave the table empty, even though the file already holds a
    // row.
    create_work_tables(dir.path());
    TableFile apply(dir.filePath("apply.dat"));
    QCOMPARE(apply.count("apply"), 0);
}

void tst_work_tables::unwritable_folder_raises()
{
    QTemporaryDir dir;
    // The folder does not exist, and the check below shows that create_work_tables does not make
    // it.
    const QString missing = dir.filePath("no/such/folder");
    bool raised = false;
    try {
        create_work_tables(missing);
    } catch (const AppError &e) {
        raised = true;
        // The error message names apply.dat, the file that could not be written.
        QVERIFY2(e.message().contains("apply.dat"), qPrintable(e.message()));
    }
    QVERIFY(raised);
    // The failed call leaves no apply.dat behind.
    QVERIFY(!QFile::exists(missing + "/apply.dat"));
}

QTEST_GUILESS_MAIN(tst_work_tables)
#include "tst_work_tables.moc"
