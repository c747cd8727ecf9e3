/*
 * Tests for TDocumentUnitOfWork run against two tables, uwa and uwb, whose check constraint
 * refuses NOTE 'bad', so a chosen statement fails partway through a unit. Each test gets a fresh
 * fixture from init, and cleanup destroys it. Tests fill cached-update datasets or add raw SQL to
 * a unit, call Commit, and then read the tables back through value() on the fixture's own
 * connection.
 */
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_unit_of_work.h"
#include "dataaccess/routines/app_error.h"

#include <QSqlQuery>
#include <QtTest>

// Statements that belong together are stored together or not at all, and what the datasets queued for
// a refused unit is either kept for the corrected save or put back, as each caller asks.
class tst_document_unit_of_work : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refused_storesNothing_pendingKeptCachedPutBack();
    void throughConnection_allOrNothing();

private:
    QString value(const QString &sql);
    std::unique_ptr<TdbOClientDataset> table(const QString &name);
    static void append(TdbOClientDataset &ds, int n, const QString &note);

    std::unique_ptr<DataModuleFixture> f;
};

void tst_document_unit_of_work::init()
{
    f = std::make_unique<DataModuleFixture>();
    QVERIFY(f->ready());
    QSqlDatabase db = f->db.connection();
    for (const char *name : {"uwa", "uwb"}) {
        // The check on NOTE is the one failure both tests rely on: writing 'bad' makes Commit
        // throw after the earlier statements have already run.
        TESTDB_EXEC(db, QStringLiteral("create table %1 (N integer not null primary key, NOTE varchar(20),"
                                       " check (NOTE <> 'bad'))")
                            .arg(QLatin1String(name)));
        TESTDB_EXEC(
            db,
            QStringLiteral("grant select, insert, update, delete on %1 to WOLAN").arg(QLatin1String(name)));
    }
}

void tst_document_unit_of_work::cleanup()
{
    f.reset();
}

QString tst_document_unit_of_work::value(const QString &sql)
{
    QSqlDatabase db = f->db.connection();
    // Ends any transaction open on this connection so the read starts fresh and sees what the unit
    // stored.
    db.commit();
    QSqlQuery q(db);
    // Returns a marker naming the query instead of failing, so a QCOMPARE mismatch shows which
    // SELECT found no row.
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<no row: %1>").arg(sql);
    return q.value(0).toString();
}

std::unique_ptr<TdbOClientDataset> tst_document_unit_of_work::table(const QString &name)
{
    auto ds = std::make_unique<TdbOClientDataset>();
    ds->setConnection(f->m1->client_connection);
    ds->setServerTableName(name);
    ds->setFieldLayout(QStringLiteral("N;ftInteger;;NOTE;ftString;20"));
    ds->setKeyFieldNames(QStringLiteral("N;ftInteger;"));
    // Cached updates keep appended rows queued in the dataset until a unit sends them, which is
    // what AddPending and AddCached take.
    ds->setCachedUpdates(true);
    // The always-false filter opens the dataset empty, so RecordCount and IsEmpty count only rows
    // the test appends.
    ds->setFilter(QStringLiteral("1=0"));
    ds->Open();
    return ds;
}

void tst_document_unit_of_work::append(TdbOClientDataset &ds, int n, const QString &note)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("N"))->setValue(n);
    ds.FieldByName(QStringLiteral("NOTE"))->setValue(note);
    ds.Post();
}

void tst_document_unit_of_work::refused_storesNothing_pendingKeptCachedPutBack()
{
    auto kept = table(QStringLiteral("uwa"));
    auto given = table(QStringLiteral("uwb"));
    append(*kept, 1, QStringLiteral("typed"));
    append(*given, 1, QStringLiteral("typed"));
    bool dropped = false;
    {
        TDocumentUnitOfWork work(*kept);
        work.OnDrop = [&] { dropped = true; };
        work.AddPending(*kept);
        // Together with the pending queue and the raw insert, this makes three statements, as the
        // next check confirms.
        work.AddCached(*given);
        work.Add(QStringLiteral("insert into uwb (N, NOTE) values (2, 'bad')")); // refused by the check
        QCOMPARE(work.Statements().size(), 3);
        // The insert into uwb breaks the check, so the whole unit fails and AppError reaches the
        // caller.
        QVERIFY_THROWS_EXCEPTION(AppError, work.Commit());
        QVERIFY(!work.Committed());
    }
    // OnDrop has run by the time the refused unit leaves its scope.
    QVERIFY(dropped);
    // nothing of the unit reached the database
    QCOMPARE(value(QStringLiteral("select count(*) from uwa")), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select count(*) from uwb")), QStringLiteral("0"));
    // the pending queue stays with what was typed, the cached one is put back as read
    QVERIFY(kept->UpdatesPending());
    QCOMPARE(kept->RecordCount(), 1);
    QCOMPARE(kept->FieldByName(QStringLiteral("NOTE"))->asString(), QStringLiteral("typed"));
    QVERIFY(!given->UpdatesPending());
    // The cached dataset is restored to its opened state, which under the 1=0 filter is empty.
    QVERIFY(given->IsEmpty());

    // the corrected save sends the kept queue once, and it is then empty
    {
        TDocumentUnitOfWork work(*kept);
        work.AddPending(*kept);
        work.Commit();
        QVERIFY(work.Committed());
    }
    // After a successful commit the queue is cleared, but the posted row stays in the dataset.
    QVERIFY(!kept->UpdatesPending());
    QCOMPARE(kept->RecordCount(), 1);
    QCOMPARE(value(QStringLiteral("select NOTE from uwa where N=1")), QStringLiteral("typed"));
    QCOMPARE(value(QStringLiteral("select count(*) from uwa")), QStringLiteral("1"));
}

void tst_document_unit_of_work::throughConnection_allOrNothing()
{
    QSqlDatabase db = f->db.connection();
    TESTDB_EXEC(db, QStringLiteral("insert into uwa (N, NOTE) values (1, 'a')"));
    TESTDB_EXEC(db, QStringLiteral("insert into uwb (N, NOTE) values (1, 'b')"));
    // The seed rows are committed so a rollback of the later unit has rows to keep.
    db.commit();
    {
        TDocumentUnitOfWork work(f->m1->client_connection);
        work.Add(QStringLiteral("delete from uwa where N=1"));
        // The delete succeeds, then this update breaks the check. The count of 1 below shows the
        // delete was undone as well.
        work.Add(QStringLiteral("update uwb set NOTE='bad' where N=1"));
        QVERIFY_THROWS_EXCEPTION(AppError, work.Commit());
    }
    QCOMPARE(value(QStringLiteral("select count(*) from uwa")), QStringLiteral("1"));
    {
        TDocumentUnitOfWork work(f->m1->client_connection);
        work.Add(QStringList{QStringLiteral("delete from uwa where N=1"), QStringLiteral("delete from uwb")});
        // Adding an empty string leaves the count at the two statements from the list.
        work.Add(QString()); // an empty statement is no statement
        QCOMPARE(work.Statements().size(), 2);
        work.Commit();
    }
    QCOMPARE(value(QStringLiteral("select count(*) from uwa")), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select count(*) from uwb")), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(tst_document_unit_of_work)
#include "tst_document_unit_of_work.moc"
