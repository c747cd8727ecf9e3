#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// A private copy of the database that the testdb fixture built from db/ for this run.
// Each test takes its own copy, so no test sees another test's rows.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();
    // The copies made from now on in this process write through to the disk at each commit, as a clerk's
    // database does (the template does not wait for the disk): for the tests of what a copy of the file
    // taken while the engine writes holds.
    static void setForcedWrites(bool on);
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // A direct QtSql connection to the copy (embedded Firebird), opened on first use.
    // Each name gives its own connection, so two connections can race each other.
    QSqlDatabase connection(const QString &name = QStringLiteral("direct"));

    // What the request server's workers (the program's database user) are doing now, as the engine's
    // monitoring tables show it to an owner connection of its own; -1 when they cannot be read.
    // Statements open (running, held on a lock, or with rows not yet fetched) whose text contains text:
    int workerStatementsOpen(const QString &text);
    // Transactions still open that have written rows of table (a long work or a save under way):
    int workerTransactionsWriting(const QString &table);

private:
    QTemporaryDir m_dir;
    QString m_path;
    QStringList m_connections;
};

// Runs one statement on a direct connection and fails the test with the database's message.
#define TESTDB_EXEC(db, sql)                                                                                 \
    do {                                                                                                     \
        QSqlQuery q_(db);                                                                                    \
        if (!q_.exec(sql))                                                                                   \
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(sql, q_.lastError().text())));                     \
    } while (0)
