/*
 * Each TestDatabase copies the template file named by WOLAN_TEST_DB_TEMPLATE into its own
 * temporary directory. If forced writes were requested, it runs gfix on the copy. Only when every
 * step succeeds does it set m_path. connection() creates one QIBASE connection per name, logged in
 * as SYSDBA, remembers it, and the destructor closes and removes each one. The two worker counts
 * read the monitoring tables through a "monitor" connection, looking only at attachments of user
 * WOLAN.
 */
#include "testdb.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Read by each constructor, so setForcedWrites affects only databases made after the call.
bool g_forcedWrites = false;

} // namespace

TestDatabase::TestDatabase()
{
    const QString tmpl = qEnvironmentVariable("WOLAN_TEST_DB_TEMPLATE");
    if (tmpl.isEmpty() || !QFile::exists(tmpl) || !m_dir.isValid()) {
        qWarning("TestDatabase: no template database (WOLAN_TEST_DB_TEMPLATE=%s)", qPrintable(tmpl));
        return;
    }
    const QString copy = m_dir.filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(tmpl, copy)) {
        qWarning("TestDatabase: cannot copy %s", qPrintable(tmpl));
        return;
    }
    // Owner read and write on the copy let the engine write to it.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // "-write sync" turns forced writes on. If gfix fails, m_path stays unset, the same as when
    // the copy fails.
    if (g_forcedWrites
        && QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                      QStringLiteral("-write"), QStringLiteral("sync"), copy})
               != 0) {
        qWarning("TestDatabase: cannot set forced writes on %s", qPrintable(copy));
        return;
    }
    m_path = copy;
}

void TestDatabase::setForcedWrites(bool on)
{
    g_forcedWrites = on;
}

TestDatabase::~TestDatabase()
{
    for (const QString &name : std::as_const(m_connections)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase TestDatabase::connection(const QString &name)
{
    // Including the path keeps the same name on two copies apart, for example
    // "monitor@<dir>/test.fdb".
    const QString full = name + QLatin1Char('@') + m_path;
    if (!m_connections.contains(full)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), full);
        db.setDatabaseName(m_path);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        m_connections << full;
        // A failed open is only warned about. The name stays registered, and
        // QSqlDatabase::database() tries to open the connection again on later calls.
        if (!db.open())
            qWarning("TestDatabase: %s", qPrintable(db.lastError().text()));
    }
    return QSqlDatabase::database(full);
}

namespace {

int count_of(QSqlDatabase db, const QString &sql, const QString &value)
{
    // Each read in a transaction of its own: the monitoring tables hold what was so when it started.
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(value);
    // Returns -1 when the query fails or yields no row, so a failure is never taken for a count of
    // zero.
    if (!q.exec() || !q.next()) {
        qWarning("TestDatabase: %s", qPrintable(q.lastError().text()));
        return -1;
    }
    return q.value(0).toInt();
}

} // namespace

// Counts statements of WOLAN attachments whose state is not 0 and whose SQL text contains text.
int TestDatabase::workerStatementsOpen(const QString &text)
{
    return count_of(connection(QStringLiteral("monitor")),
                    QStringLiteral("select count(*) from MON$STATEMENTS s join MON$ATTACHMENTS a on "
                                   "a.MON$ATTACHMENT_ID = s.MON$ATTACHMENT_ID where a.MON$USER = 'WOLAN' and "
                                   "s.MON$STATE <> 0 and s.MON$SQL_TEXT containing ?"),
                    text);
}

// Counts active WOLAN transactions (state 1) that have inserted, updated or deleted at least one
// row of the table. The name is upper-cased, so its case does not matter.
int TestDatabase::workerTransactionsWriting(const QString &table)
{
    return count_of(
        connection(QStringLiteral("monitor")),
        QStringLiteral("select count(*) from MON$TRANSACTIONS t join MON$ATTACHMENTS a on "
                       "a.MON$ATTACHMENT_ID = t.MON$ATTACHMENT_ID join MON$TABLE_STATS ts on "
                       "ts.MON$STAT_ID = t.MON$STAT_ID join MON$RECORD_STATS r on r.MON$STAT_ID = "
                       "ts.MON$RECORD_STAT_ID where a.MON$USER = 'WOLAN' and t.MON$STATE = 1 and "
                       "ts.MON$TABLE_NAME = upper(?) and r.MON$RECORD_INSERTS + "
                       "r.MON$RECORD_UPDATES + r.MON$RECORD_DELETES > 0"),
        table);
}
