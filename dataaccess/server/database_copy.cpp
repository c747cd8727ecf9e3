#include "dataaccess/server/dm_server.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The header page at the start of a database file (on-disk structure 12, this engine's): its page type
// is 1, the structure's version word lies at byte 18 and the flags word at byte 42. Two bits of the
// flags tell the physical-backup state: 0 normal, 0x0400 while the engine holds its writes back in the
// delta file (a copy taken then carries this mark), 0x0800 while it merges the delta back.
constexpr int kHeaderBytes = 64;
constexpr int kOdsVersionAt = 18;
constexpr int kFlagsAt = 42;
constexpr quint16 kOdsMajor = 12;
constexpr quint16 kBackupStateMask = 0x0C00;
constexpr quint16 kBackupStalled = 0x0400;

QString unique_suffix()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}

void sync_file(QFile &file)
{
    file.flush();
#ifdef Q_OS_UNIX
    ::fsync(file.handle());
#endif
}

// Copies from to to (created new) and makes sure the bytes are on disk; raises on any failure, leaving
// the part written for the caller to remove.
void copy_to_disk(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        raise_error(QStringLiteral("%1: %2").arg(from, in.errorString()));
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        raise_error(QStringLiteral("%1: %2").arg(to, out.errorString()));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            raise_error(QStringLiteral("%1: %2").arg(from, in.errorString()));
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            raise_error(QStringLiteral("%1: %2").arg(to, out.errorString()));
    }
    sync_file(out);
    if (out.error() != QFileDevice::NoError)
        raise_error(QStringLiteral("%1: %2").arg(to, out.errorString()));
}

// Gives from the name to in one step, replacing a file of that name: a reader sees the old file or the
// whole new one, never a part.
void rename_over(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        raise_error(
            QStringLiteral("%1 -> %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
}

// A copy taken while the engine held its writes back carries that state in its header and would look
// for the delta file when opened; the copy is complete without it, so the mark is cleared (what the
// engine's own fix-up of such a copy does). Refuses anything but a header of this structure in that
// state.
void clear_backup_mark(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        raise_error(QStringLiteral("%1: %2").arg(path, f.errorString()));
    const QByteArray head = f.read(kHeaderBytes);
    if (head.size() < kHeaderBytes || quint8(head.at(0)) != 1
        || (qFromLittleEndian<quint16>(head.constData() + kOdsVersionAt) & 0x7FFF) != kOdsMajor)
        raise_error(QStringLiteral("%1: not a database file of this engine").arg(path));
    const quint16 flags = qFromLittleEndian<quint16>(head.constData() + kFlagsAt);
    if ((flags & kBackupStateMask) != kBackupStalled)
        raise_error(QStringLiteral("%1: the copy was not taken in backup mode").arg(path));
    uchar word[2];
    qToLittleEndian<quint16>(quint16(flags & ~kBackupStateMask), word);
    if (!f.seek(kFlagsAt) || f.write(reinterpret_cast<const char *>(word), 2) != 2)
        raise_error(QStringLiteral("%1: %2").arg(path, f.errorString()));
    sync_file(f);
}

QString query_text(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        raise_error(q.lastError().text());
    if (!q.next())
        raise_error(QStringLiteral("No row: ") + sql);
    return q.value(0).toString().trimmed();
}

void exec_statement(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        raise_error(q.lastError().text());
}

const QString kVersionQuery = QStringLiteral("select VERSIONNO from SETUP");

} // namespace

QStringList Tfrm_server::OtherWorkstations() const
{
    if (!m_appServer)
        return {};
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    QStringList names;
    for (const RequestServer::Peer &peer : m_appServer->provenClients()) {
        const bool mine = std::any_of(own.cbegin(), own.cend(),
                                      [&peer](const QHostAddress &a) { return a.isEqual(peer.Address); });
        if (mine)
            continue;
        bool v4 = false;
        const quint32 ip4 = peer.Address.toIPv4Address(&v4);
        const QString name = v4 ? QHostAddress(ip4).toString() : peer.Address.toString();
        if (!names.contains(name))
            names << name;
    }
    names.sort();
    return names;
}

// The version its setup row names, read on an attachment of its own to file; raises when the file does
// not open as a database or has no such row.
QString Tfrm_server::readVersion(const QString &file) const
{
    const QString name = QStringLiteral("version-check-") + unique_suffix();
    QString version, error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(file);
        db.setUserName(m_database.userName());
        db.setPassword(m_database.password());
        db.setConnectOptions(m_database.connectOptions());
        try {
            if (!db.open())
                raise_error(db.lastError().text());
            version = query_text(db, kVersionQuery);
        } catch (const AppError &e) {
            error = e.message();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        raise_error(error);
    return version;
}

QString Tfrm_server::BackupDatabase(const QString &target)
{
    if (!m_database.isOpen())
        return QStringLiteral("The database is not open");
    const QString source = m_database.databaseName();
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return QStringLiteral("The backup cannot replace the database itself");
    const QString part = target + QStringLiteral(".part-") + unique_suffix();
    try {
        // A copy the program did not end (it was stopped in the middle) leaves the engine holding its
        // writes back; that state is ended first, or the new one could not begin.
        if (query_text(m_database, QStringLiteral("select MON$BACKUP_STATE from MON$DATABASE"))
            != QLatin1String("0"))
            exec_statement(m_database, QStringLiteral("alter database end backup"));
        // From here until the end the database file stays as it was at this moment, every transaction
        // committed before it included; what clerks store meanwhile goes to the delta file.
        exec_statement(m_database, QStringLiteral("alter database begin backup"));
        QString failure;
        try {
            copy_to_disk(source, part);
            failAt(MaintenanceStep::BackupCopied);
        } catch (const AppError &e) {
            failure = e.message();
        }
        // Always ended, also after a failed copy: the delta is merged back into the database.
        exec_statement(m_database, QStringLiteral("alter database end backup"));
        if (!failure.isEmpty())
            raise_error(failure);
        clear_backup_mark(part);
        readVersion(part); // the copy opens as a database of this system
        rename_over(part, target);
    } catch (const AppError &e) {
        QFile::remove(part);
        return e.message();
    }
    return QString();
}

Tfrm_server::RestoreResult Tfrm_server::RestoreDatabase(const QString &file)
{
    RestoreResult result;
    const QString database = m_database.databaseName();
    const QString folder = QFileInfo(database).absolutePath();
    // The copy that is checked is the one put in place, beside the database so that it takes the
    // database's name in one step.
    const QString staged = folder + QStringLiteral("/restore-") + unique_suffix() + QStringLiteral(".part");
    try {
        copy_to_disk(file, staged);
        const QString version = readVersion(staged);
        const QString current = m_database.isOpen() ? query_text(m_database, kVersionQuery) : QString();
        if (!current.isEmpty() && version != current)
            raise_error(QStringLiteral("The backup is of version %1, the program runs version %2")
                            .arg(version, current));
    } catch (const AppError &e) {
        QFile::remove(staged);
        result.outcome = RestoreResult::NotADatabase;
        result.Detail = e.message();
        return result;
    }
    result.Workstations = OtherWorkstations();
    if (!result.Workstations.isEmpty()) {
        QFile::remove(staged);
        result.outcome = RestoreResult::OthersConnected;
        return result;
    }

    CloseDatabase();
    const QString safety = folder + QLatin1Char('/') + random_three_digits() + QStringLiteral("_HF_")
                           + QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss"))
                           + QStringLiteral(".qxk");
    bool safetyMade = false, moved = false;
    try {
        failAt(MaintenanceStep::RestoreClosed);
        rename_over(database, safety);
        safetyMade = true;
        failAt(MaintenanceStep::RestoreSafetyMade);
        rename_over(staged, database);
        moved = true;
        failAt(MaintenanceStep::RestoreMoved);
        if (!OpenDatabase())
            raise_error(m_database.lastError().text());
        query_text(m_database, kVersionQuery); // the restored database answers
        QFile::remove(safety);
        result.outcome = RestoreResult::Restored;
        return result;
    } catch (const AppError &e) {
        result.Detail = e.message();
    }

    // The original goes back under its name and is opened again.
    result.outcome = RestoreResult::Failed;
    CloseDatabase();
    if (!moved)
        QFile::remove(staged);
    if (safetyMade) {
        try {
            rename_over(safety, database);
        } catch (const AppError &e) {
            // Left where it is rather than lost; the caller names it.
            result.SafetyCopy = safety;
            result.Detail += QLatin1Char('\n') + e.message();
        }
    }
    result.Reopened = OpenDatabase();
    if (!result.Reopened)
        result.Detail += QLatin1Char('\n') + m_database.lastError().text();
    return result;
}
