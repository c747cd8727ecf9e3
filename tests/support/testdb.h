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
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // A direct QtSql connection to the copy (embedded Firebird), opened on first use.
    // Each name gives its own connection, so two connections can race each other.
    QSqlDatabase connection(const QString &name = QStringLiteral("direct"));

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
