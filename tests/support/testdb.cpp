#include "testdb.h"

#include <QFile>
#include <QSqlError>
#include <QUuid>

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
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    m_path = copy;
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
    const QString full = name + QLatin1Char('@') + m_path;
    if (!m_connections.contains(full)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), full);
        db.setDatabaseName(m_path);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        m_connections << full;
        if (!db.open())
            qWarning("TestDatabase: %s", qPrintable(db.lastError().text()));
    }
    return QSqlDatabase::database(full);
}
