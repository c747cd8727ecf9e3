#include "dataaccess/server/dm_server.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/child_process.h"
#include "dataaccess/routines/small_helpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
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

// Copies from to to (created new; with ownerOnly readable by this user alone until its mode is set) and
// makes sure the bytes are on disk; raises on any failure, leaving the part written for the caller to
// remove.
void copy_to_disk(const QString &from, const QString &to, bool ownerOnly = false)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        raise_error(QStringLiteral("%1: %2").arg(from, in.errorString()));
    QFile out(to);
    const bool opened = ownerOnly ? out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                             QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                                  : out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (!opened)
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

// Gives file the mode and owner of model (a restored database stays as closed to others as the one it
// replaces, and stays its owner's). The owner is given where this user may give it; the group at least,
// where it may not.
void take_mode_and_owner(const QString &model, const QString &file)
{
#ifdef Q_OS_UNIX
    const QByteArray from = QFile::encodeName(model), to = QFile::encodeName(file);
    struct stat st;
    if (::stat(from.constData(), &st) != 0)
        raise_error(QStringLiteral("%1: %2").arg(model, QString::fromLocal8Bit(std::strerror(errno))));
    // The owner first: a change of owner clears the set-id bits a mode may carry.
    if (::chown(to.constData(), st.st_uid, st.st_gid) != 0
        && ::chown(to.constData(), uid_t(-1), st.st_gid) != 0)
        qWarning("Cannot give %s the owner or group of %s", to.constData(), from.constData());
    if (::chmod(to.constData(), st.st_mode & 07777) != 0)
        raise_error(QStringLiteral("%1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno))));
#else
    Q_UNUSED(model);
    Q_UNUSED(file);
#endif
}

// Raises unless path starts with the header page of a database of this engine's on-disk structure.
void require_database_header(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        raise_error(QStringLiteral("%1: %2").arg(path, f.errorString()));
    const QByteArray head = f.read(kHeaderBytes);
    if (head.size() < kHeaderBytes || quint8(head.at(0)) != 1
        || (qFromLittleEndian<quint16>(head.constData() + kOdsVersionAt) & 0x7FFF) != kOdsMajor)
        raise_error(QStringLiteral("%1: not a database file of this engine").arg(path));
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

// ---- the engine's full validation, in a process of its own ----

// Runs the engine's validation of every page, record, blob and index of file ("gfix -v -full") on the
// file alone: nothing else may have it open. A damaged file can take the engine that reads it down with
// it, so the validation runs in a child process: a crash there refuses the file instead of ending the
// program that holds the live database. Raises with what the engine found when the file is damaged or
// no database; returns when it is sound.
void validate_whole_file(const QString &file, const QString &user, const QString &password)
{
    QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    if (gfix.isEmpty())
        gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"),
                                              {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
    if (gfix.isEmpty())
        raise_error(QStringLiteral("The database validation program (gfix) is not installed"));
    QProcess p;
    // The credentials go by the environment, not on a command line that any user of the machine can read.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), user);
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // It must not keep the live database (nor anything else this program holds) open, nor outlive the
    // program: an orphan holding the database file would keep the next start from opening it.
    start_with_standard_descriptors_only(p, true);
    p.start(gfix, {QStringLiteral("-v"), QStringLiteral("-full"), QFileInfo(file).absoluteFilePath()});
    if (!p.waitForStarted(30000))
        raise_error(QStringLiteral("The database validation could not start: ") + p.errorString());
    // A whole database is read page by page; a large one takes its time, a hung one is ended.
    if (!p.waitForFinished(30 * 60 * 1000)) {
        p.kill();
        p.waitForFinished(5000);
        raise_error(QStringLiteral("The database validation did not finish"));
    }
    const QString output = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit)
        raise_error(QStringLiteral("The database validation ended abnormally on this file")
                    + (output.isEmpty() ? QString() : QStringLiteral(": ") + output));
    if (p.exitCode() != 0 || !output.isEmpty())
        raise_error(output.isEmpty() ? QStringLiteral("The database validation found errors") : output);
}

// ---- the connections of this very program ----

// The address and port of every TCP socket this process holds (the program's own client connections
// among them), from the kernel's socket tables; empty where they cannot be read.
QList<QPair<QHostAddress, quint16>> own_socket_ends()
{
    QList<QPair<QHostAddress, quint16>> ends;
#ifdef Q_OS_LINUX
    QSet<QByteArray> inodes;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[128];
        const ssize_t n =
            ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        const QByteArray link(target, int(n));
        if (link.startsWith("socket:[") && link.endsWith(']'))
            inodes.insert(link.mid(8, link.size() - 9));
    }
    for (const char *table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine(); // the column titles
        const bool six = QByteArray(table).endsWith('6');
        while (!f.atEnd()) {
            const QList<QByteArray> cols = f.readLine().simplified().split(' ');
            if (cols.size() < 10 || !inodes.contains(cols.at(9)))
                continue;
            const QList<QByteArray> local = cols.at(1).split(':');
            if (local.size() != 2)
                continue;
            bool ok = false;
            const quint16 port = quint16(local.at(1).toUInt(&ok, 16));
            if (!ok)
                continue;
            // The kernel prints the address as 32-bit words of the bytes as they lie in memory.
            const QByteArray hex = local.at(0);
            if (hex.size() != (six ? 32 : 8))
                continue;
            quint8 bytes[16] = {};
            for (int w = 0; w < hex.size() / 8; ++w) {
                const quint32 word = hex.mid(w * 8, 8).toUInt(nullptr, 16);
                std::memcpy(&bytes[w * 4], &word, 4);
            }
            const QHostAddress address =
                six ? QHostAddress(bytes) : QHostAddress(qFromBigEndian<quint32>(bytes));
            ends.append({address, port});
        }
    }
#endif
    return ends;
}

// The note of a backup under way: it names the part file being written.
QString pending_backup_note(const QString &folder, const QString &suffix)
{
    return folder + QStringLiteral("/backup-") + suffix + QStringLiteral(".pending");
}

// A restore's safety copy is named "<3 digits>_HF_<time>.qxk" while it stands for the database under
// the database's name: it goes once that database has opened and answered. When a failed restore could
// not put it back under that name, it is the only copy of the original: "<3 digits>_HF_<time>_ORIGINAL.qxk",
// which is never removed and goes back under the database's name at the next start.
const QString kOriginalMark = QStringLiteral("_ORIGINAL");

enum class SafetyKind { StandsFor, Original };

// The safety copies of one kind in folder, oldest first (their names carry the time).
QStringList safety_copies(const QDir &folder, SafetyKind kind = SafetyKind::StandsFor)
{
    static const QRegularExpression standsFor(QStringLiteral("^[1-9]{3}_HF_(\\d{12})\\.qxk$"));
    static const QRegularExpression original(QStringLiteral("^[1-9]{3}_HF_(\\d{12})") + kOriginalMark
                                             + QStringLiteral("\\.qxk$"));
    const QRegularExpression &name = kind == SafetyKind::Original ? original : standsFor;
    QList<QPair<QString, QString>> found;
    for (const QString &file : folder.entryList({QStringLiteral("*_HF_*.qxk")}, QDir::Files)) {
        const QRegularExpressionMatch m = name.match(file);
        if (m.hasMatch())
            found.append({m.captured(1), file});
    }
    std::sort(found.begin(), found.end());
    QStringList names;
    for (const auto &f : found)
        names << f.second;
    return names;
}

} // namespace

void end_backup_mode(QSqlDatabase db)
{
    if (query_text(db, QStringLiteral("select MON$BACKUP_STATE from MON$DATABASE")) != QLatin1String("0"))
        exec_statement(db, QStringLiteral("alter database end backup"));
}

QStringList Tfrm_server::OtherWorkstations() const
{
    if (!m_appServer)
        return {};
    // Only the connections of this very program (its own data modules, whose request this is) are left
    // out: another program on this computer is a workstation like any other.
    const QList<QPair<QHostAddress, quint16>> own = own_socket_ends();
    QStringList names;
    for (const RequestServer::Peer &peer : m_appServer->provenClients()) {
        const bool mine =
            std::any_of(own.cbegin(), own.cend(), [&peer](const QPair<QHostAddress, quint16> &end) {
                return end.second == peer.Port && end.first.isEqual(peer.Address);
            });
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
    const QString suffix = unique_suffix();
    const QString part = QFileInfo(target).absoluteFilePath() + QStringLiteral(".part-") + suffix;
    // The part is written beside the target, wherever that is; a note beside the database names it, so
    // that the next start removes it when this program is stopped before it is renamed or removed.
    const QString note = pending_backup_note(QFileInfo(source).absolutePath(), suffix);
    try {
        {
            QFile f(note);
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                raise_error(QStringLiteral("%1: %2").arg(note, f.errorString()));
            f.write(part.toUtf8());
            sync_file(f);
        }
        // A copy the program did not end (it was stopped in the middle) leaves the engine holding its
        // writes back; that state is ended first, or the new one could not begin.
        end_backup_mode(m_database);
        // From here until the end the database file stays as it was at this moment, every transaction
        // committed before it included; what clerks store meanwhile goes to the delta file.
        exec_statement(m_database, QStringLiteral("alter database begin backup"));
        QString failure;
        try {
            failAt(MaintenanceStep::BackupBegun);
            copy_to_disk(source, part);
            failAt(MaintenanceStep::BackupCopied);
        } catch (const AppError &e) {
            failure = e.message();
        }
        // Always ended, also after a failed copy: the delta is merged back into the database.
        exec_statement(m_database, QStringLiteral("alter database end backup"));
        if (!failure.isEmpty())
            raise_error(failure);
        failAt(MaintenanceStep::BackupEnded);
        clear_backup_mark(part);
        readVersion(part); // the copy opens as a database of this system
        rename_over(part, target);
    } catch (const AppError &e) {
        QFile::remove(part);
        QFile::remove(note);
        return e.message();
    }
    QFile::remove(note);
    return QString();
}

Tfrm_server::RestoreResult Tfrm_server::RestoreDatabase(const QString &file,
                                                        const std::function<bool()> &confirm)
{
    RestoreResult result;
    const QString database = m_database.databaseName();
    const QString folder = QFileInfo(database).absolutePath();
    // The copy that is checked is the one put in place, beside the database so that it takes the
    // database's name in one step.
    const QString staged = folder + QStringLiteral("/restore-") + unique_suffix() + QStringLiteral(".part");
    const auto refuse = [&](RestoreResult::Outcome outcome, const QString &detail) {
        QFile::remove(staged);
        result.outcome = outcome;
        result.Detail = detail;
        return result;
    };
    // The original of a failed restore that waits to go back at the next start would be put back over
    // whatever this restore stores; the program is started again first.
    const QStringList originals = safety_copies(QDir(folder), SafetyKind::Original);
    if (!originals.isEmpty()) {
        result.SafetyCopy = QDir(folder).filePath(originals.last());
        result.Reopened = m_database.isOpen();
        result.outcome = RestoreResult::Failed;
        result.Detail =
            QStringLiteral("The original database waits to be put back when the program starts again");
        return result;
    }
    try {
        copy_to_disk(file, staged, true);
        failAt(MaintenanceStep::RestoreStaged);
        require_database_header(staged);
    } catch (const AppError &e) {
        return refuse(RestoreResult::NotADatabase, e.message());
    }
    try {
        take_mode_and_owner(database, staged);
    } catch (const AppError &e) {
        return refuse(RestoreResult::Failed, e.message());
    }
    // A file that looks like a database may still be damaged further in (pages overwritten, cut short);
    // every page of it is checked before this process opens it at all, as a damaged page can take the
    // engine that reads it down, and before the database is touched.
    try {
        validate_whole_file(staged, m_database.userName(), m_database.password());
        failAt(MaintenanceStep::RestoreValidated);
    } catch (const AppError &e) {
        return refuse(RestoreResult::Damaged, e.message());
    }
    try {
        const QString version = readVersion(staged);
        const QString current = m_database.isOpen() ? query_text(m_database, kVersionQuery) : QString();
        if (!current.isEmpty() && version != current)
            raise_error(QStringLiteral("The backup is of version %1, the program runs version %2")
                            .arg(version, current));
    } catch (const AppError &e) {
        return refuse(RestoreResult::NotADatabase, e.message());
    }
    // Asked again after the question, which may have stood open while someone connected.
    for (int round = 0; round < 2; ++round) {
        result.Workstations = OtherWorkstations();
        if (!result.Workstations.isEmpty()) {
            QFile::remove(staged);
            result.outcome = RestoreResult::OthersConnected;
            return result;
        }
        if (round == 0 && confirm && !confirm()) {
            QFile::remove(staged);
            result.outcome = RestoreResult::Cancelled;
            return result;
        }
    }

    CloseDatabase();
    // The database as it was, kept beside it until the restored one has answered; a start after this
    // program was stopped in between puts it back when the database is missing, else removes it.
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
        failAt(MaintenanceStep::RestoreAnswered);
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
            failAt(MaintenanceStep::RestorePutBack);
            rename_over(safety, database);
        } catch (const AppError &e) {
            result.Detail += QLatin1Char('\n') + e.message();
            result.SafetyCopy = keepAsOnlyOriginal(safety, database, moved);
            // What lies under the database's name is not the database this program ran on: it is not
            // opened, so that nothing is stored in it; the next start puts the original back.
            result.Reopened = false;
            return result;
        }
    }
    result.Reopened = OpenDatabase();
    if (!result.Reopened)
        result.Detail += QLatin1Char('\n') + m_database.lastError().text();
    return result;
}

// What a backup or restore that was cut short (the program killed, the computer off) left beside the
// database: the database back under its name from the safety copy when a restore stopped between its
// two renames, and the staged copies and unfinished backup parts removed. Runs before the first
// attachment; the safety copies of a restore that did put its file in place go once the database has
// opened (removeSafetyCopies).
void Tfrm_server::recoverCutMaintenance(const QString &database)
{
    const QFileInfo info(database);
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return;
    // A restore that failed and could not put the original back left it as the only copy of it; the file
    // under the database's name then is the restore's, which never answered. The original goes back.
    const QStringList originals = safety_copies(folder, SafetyKind::Original);
    if (!originals.isEmpty()) {
        try {
            rename_over(folder.filePath(originals.last()), database);
        } catch (const AppError &e) {
            qWarning("Cannot put the original database back: %s", qPrintable(e.message()));
        }
    }
    const QStringList safeties = safety_copies(folder);
    if (!QFileInfo::exists(database) && !safeties.isEmpty()) {
        // The newest is the database as the cut restore found it.
        if (!QFile::rename(folder.filePath(safeties.last()), database))
            qWarning("Cannot put %s back as %s", qPrintable(safeties.last()), qPrintable(database));
    }
    for (const QString &name : folder.entryList({QStringLiteral("restore-*.part")}, QDir::Files))
        QFile::remove(folder.filePath(name));
    for (const QString &name : folder.entryList({QStringLiteral("backup-*.pending")}, QDir::Files)) {
        QFile note(folder.filePath(name));
        QString part;
        if (note.open(QIODevice::ReadOnly))
            part = QString::fromUtf8(note.readAll()).trimmed();
        note.close();
        // Only a part this program names so; the note's text is never taken for any other file.
        static const QRegularExpression partName(QStringLiteral("\\.part-[0-9a-f]{12}$"));
        if (partName.match(part).hasMatch())
            QFile::remove(part);
        QFile::remove(note.fileName());
    }
}

void Tfrm_server::removeSafetyCopies(QSqlDatabase db)
{
    const QDir folder = QFileInfo(db.databaseName()).absoluteDir();
    const QStringList safeties = safety_copies(folder);
    if (safeties.isEmpty())
        return;
    try {
        query_text(db, kVersionQuery); // the database they stand for answers
    } catch (const AppError &e) {
        qWarning("The safety copies stay: %s", qPrintable(e.message()));
        return;
    }
    for (const QString &name : safeties)
        QFile::remove(folder.filePath(name));
}

QString Tfrm_server::keepAsOnlyOriginal(const QString &safety, const QString &database, bool restoredInPlace)
{
    QString kept = safety;
    kept.insert(kept.size() - int(qstrlen(".qxk")), kOriginalMark);
    try {
        rename_over(safety, kept);
        return kept;
    } catch (const AppError &e) {
        qWarning("Cannot mark %s as the original: %s", qPrintable(safety), qPrintable(e.message()));
    }
    // Unmarked, it would go once the restored file under the database's name answers at the next start;
    // without that file the start puts the newest safety copy back instead.
    if (restoredInPlace && !QFile::remove(database))
        qWarning("Cannot remove the restored %s: the original is %s", qPrintable(database),
                 qPrintable(safety));
    return safety;
}
