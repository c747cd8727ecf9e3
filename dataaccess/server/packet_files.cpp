/*
 * Keeps the rows of large query answers in files of a private folder and accounts for the bytes
 * they take. Each file starts with a fixed header holding a magic number. append_packet_rows
 * writes batches of rows after it, records in the shared PacketFill where each row ends, and wakes
 * readers waiting on Grown; read_packet_rows then reads by those offsets. PacketStore maps file
 * names to their fills, owners and users, and charges every write against a per-workstation and a
 * folder-wide byte limit. It keeps finished files whose connection has gone for a while, so a
 * client can find them again. Its own mutex is taken before a fill's mutex, and the store's files
 * are removed outside its lock.
 */
#include "dataaccess/server/packet_files.h"

#include "dataaccess/wire/dbo_protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// ---- packet files ----
// NextPacket copies its rows out as they are, without decoding them.

constexpr quint32 kPacketMagic = 0x64624f51; // "dbOQ": rows only, their ends kept in memory

} // namespace

// Writes the big-endian magic number into a new file. NewOnly makes the open fail when a file
// already exists at path, rather than truncate it, and only the owner may read or write the file.
bool create_packet_file(QFile *file, const QString &path, QString *error)
{
    char head[PACKET_FILE_HEADER];
    qToBigEndian<quint32>(kPacketMagic, head);
    file->setFileName(path);
    // Unbuffered: a row is in the file for the readers once its end has been recorded.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file->write(head, sizeof head) != qint64(sizeof head)) {
        *error = file->errorString();
        file->close();
        QFile::remove(path);
        return false;
    }
    return true;
}

bool append_packet_rows(QFile *file, PacketStore &store, PacketFill &fill, const DboAnswerWriter &rows,
                        const QList<qsizetype> &starts, qsizetype from, QString *error)
{
    // Nothing new since the last batch: no charge is made and no ends are recorded.
    if (from >= starts.size())
        return true;
    const qsizetype first = starts.at(from);
    const qint64 length = rows.size() - first;
    // The bytes are charged before they are written, so a refused charge leaves the file and the
    // recorded ends unchanged.
    if (!store.charge(fill, length, error))
        return false;
    if (file->write(rows.data() + first, length) != length) {
        *error = file->errorString();
        return false;
    }
    // Ends are recorded only after their bytes are in the file, so a reader woken on Grown never
    // asks for bytes not yet written.
    QMutexLocker lock(&fill.Mutex);
    // Turns buffer offsets into file offsets. With a last end of 100, starts [0,10,25], from 1 and
    // a 40-byte buffer: first is 10 and base is 90, so ends 115 and 130 are appended.
    const qint64 base = (fill.RowEnds.isEmpty() ? 0 : fill.RowEnds.last()) - first;
    // No reserve to the exact size here: it would copy every earlier end again for each batch, and a
    // list's fill would take time growing with the square of its rows.
    for (qsizetype i = from + 1; i < starts.size(); ++i)
        fill.RowEnds.append(base + starts.at(i));
    fill.RowEnds.append(base + rows.size());
    fill.Grown.wakeAll();
    return true;
}

// begin and end are offsets past the header, as recorded in RowEnds. A short read, a failed seek
// or begin > end is reported as damage.
bool read_packet_rows(const QString &path, qint64 begin, qint64 end, QByteArray *rows, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    if (begin > end || !f.seek(PACKET_FILE_HEADER + begin)) {
        *error = QStringLiteral("The packet file is damaged");
        return false;
    }
    *rows = f.read(end - begin);
    if (rows->size() != end - begin) {
        *error = QStringLiteral("The packet file is damaged");
        return false;
    }
    return true;
}

// ---- the store ----

void PacketStore::setLimits(qint64 maxBytes, int keepMs, qint64 maxClientBytes)
{
    QMutexLocker lock(&m_mutex);
    m_maxBytes = maxBytes;
    m_keepMs = keepMs;
    m_maxClientBytes = maxClientBytes;
}

// A name already in the store has its entry's fill, owner and user replaced. The fill is shared
// between the caller, which fills it, and the store.
std::shared_ptr<PacketFill> PacketStore::add(const QString &name, quint64 owner, const QString &client,
                                             const QString &user)
{
    auto fill = std::make_shared<PacketFill>();
    fill->Client = client;
    QMutexLocker lock(&m_mutex);
    Entry &e = m_fills[name];
    e.fill = fill;
    e.owner = owner;
    e.user = user;
    return fill;
}

// A fill is found only by the user who added it. Finding a kept file hands it to the asking
// connection and clears kept, so ownerGone and expire no longer drop it.
std::shared_ptr<PacketFill> PacketStore::find(const QString &name, quint64 owner, const QString &user)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_fills.find(name);
    if (it == m_fills.end() || it->user != user)
        return nullptr;
    if (it->kept) {
        it->kept = false;
        it->owner = owner;
    }
    return it->fill;
}

// Charges n bytes of fill against both limits, evicting kept files to make room; a limit of 0 or
// less means none. On refusal, *why (when given) gets the reason and nothing is charged.
bool PacketStore::charge(PacketFill &fill, qint64 n, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    QStringList evicted;
    {
        QMutexLocker lock(&m_mutex);
        // A fill taken from the store is never charged again.
        if (fill.Cancelled)
            return refuse(QStringLiteral("The packet file was removed"));
        // Files nobody came back for give way to a list somebody reads now, the longest kept first: the
        // client's own before its limit refuses it, anybody's before the folder's does.
        const auto evictOldestKept = [&](bool ofThisClient) {
            QString oldest;
            qint64 oldestAge = -1;
            for (auto it = m_fills.cbegin(); it != m_fills.cend(); ++it)
                if (it->kept && (!ofThisClient || it->fill->Client == fill.Client)
                    && it->keptSince.elapsed() > oldestAge) {
                    oldest = it.key();
                    oldestAge = it->keptSince.elapsed();
                }
            if (oldest.isEmpty())
                return false;
            takeEntry(oldest);
            evicted << oldest;
            return true;
        };
        // With a 100 MB per-client limit, 95 MB charged and n of 10 MB, this client's kept files
        // go, longest kept first, until the sum fits or none is left.
        while (m_maxClientBytes > 0 && m_clientBytes.value(fill.Client) + n > m_maxClientBytes
               && evictOldestKept(true)) {
        }
        while (m_maxBytes > 0 && m_bytes + n > m_maxBytes && evictOldestKept(false)) {
        }
        // Evictions may not have been enough, so both limits are checked again.
        const bool clientFull =
            m_maxClientBytes > 0 && m_clientBytes.value(fill.Client) + n > m_maxClientBytes;
        if (clientFull || (m_maxBytes > 0 && m_bytes + n > m_maxBytes)) {
            // Evicted entries lose their files even when the charge is refused, and the files are
            // removed outside the lock.
            lock.unlock();
            for (const QString &name : std::as_const(evicted))
                removeFile(name);
            // The limit is shown in whole megabytes, rounded down: 52428800 bytes shows as 50.
            if (clientFull)
                return refuse(
                    server_text(fill.Language,
                                QStringLiteral("the lists of this workstation hold %1 MB on the server, "
                                               "as much as one workstation may; close some lists or "
                                               "narrow the query"),
                                QStringLiteral("本工作站的列表在服务器上已占用 %1 MB,已达到一个工作站"
                                               "的上限;请关闭一些列表或缩小查询范围"))
                        .arg(m_maxClientBytes / (1024 * 1024)));
            return refuse(
                server_text(fill.Language,
                            QStringLiteral("the server's packet folder is full; narrow the query or "
                                           "close other lists"),
                            QStringLiteral("服务器的数据包文件夹已满;请缩小查询范围或关闭其他列表")));
        }
        m_bytes += n;
        m_clientBytes[fill.Client] += n;
        fill.Charged += n;
    }
    for (const QString &name : std::as_const(evicted))
        removeFile(name);
    return true;
}

// Called with m_mutex held. It drops the entry and returns the entry's charge to both totals; a
// client whose total reaches zero leaves the map. An unknown name yields a null fill.
std::shared_ptr<PacketFill> PacketStore::takeEntry(const QString &name)
{
    std::shared_ptr<PacketFill> fill = m_fills.take(name).fill;
    if (fill) {
        fill->Cancelled = true; // charges no more
        m_bytes -= fill->Charged;
        const auto client = m_clientBytes.find(fill->Client);
        if (client != m_clientBytes.end() && (*client -= fill->Charged) <= 0)
            m_clientBytes.erase(client);
        fill->Charged = 0;
    }
    return fill;
}

qint64 PacketStore::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

// Without a folder there is nothing on disk to remove.
void PacketStore::removeFile(const QString &name) const
{
    if (!Folder.isEmpty())
        QFile::remove(QDir(Folder).filePath(name));
}

// The fill is stopped only after the store's lock is released.
void PacketStore::forget(const QString &name)
{
    std::shared_ptr<PacketFill> fill;
    {
        QMutexLocker lock(&m_mutex);
        fill = takeEntry(name);
    }
    if (fill)
        fill->stop(QStringLiteral("The packet file was removed"));
}

// Only the user who added the file may drop it; the result is false when the name is unknown or
// belongs to another user.
bool PacketStore::forget(const QString &name, const QString &user)
{
    std::shared_ptr<PacketFill> fill;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_fills.constFind(name);
        if (it == m_fills.constEnd() || it->user != user)
            return false;
        fill = takeEntry(name);
    }
    fill->stop(QStringLiteral("The packet file was removed"));
    return true;
}

// When a connection goes, its unfinished fills are dropped together with their files. Finished
// ones (done or failed) are marked kept from now, so the client can come back for them; entries
// already kept are left to expire.
void PacketStore::ownerGone(quint64 owner)
{
    QStringList gone;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_fills.begin(); it != m_fills.end(); ++it) {
            if (it->owner != owner || it->kept)
                continue;
            bool ended = false;
            {
                // Lock order: the store's mutex first, then the fill's.
                QMutexLocker fillLock(&it->fill->Mutex);
                ended = it->fill->Done || !it->fill->Error.isEmpty();
            }
            if (ended) {
                it->kept = true;
                it->keptSince.start();
            } else {
                gone << it.key();
            }
        }
    }
    // forget takes m_mutex itself, so it is called only after the lock above is released.
    for (const QString &name : std::as_const(gone)) {
        forget(name);
        removeFile(name);
    }
}

// Drops kept files whose keep time has passed. Files reclaimed by find are no longer kept and
// stay.
void PacketStore::expire()
{
    QStringList gone;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_fills.cbegin(); it != m_fills.cend(); ++it)
            if (it->kept && it->keptSince.hasExpired(m_keepMs))
                gone << it.key();
    }
    for (const QString &name : std::as_const(gone)) {
        forget(name);
        removeFile(name);
    }
}

// Stops every fill but keeps the entries, their charges and their files.
void PacketStore::stopAll()
{
    QMutexLocker lock(&m_mutex);
    for (const Entry &e : std::as_const(m_fills))
        e.fill->stop(QStringLiteral("The server is stopping"));
}

// Entries and totals are dropped without removing any file.
void PacketStore::clear()
{
    stopAll();
    QMutexLocker lock(&m_mutex);
    m_fills.clear();
    m_bytes = 0;
    m_clientBytes.clear();
}

// Adds a record of five fields: the marker, the file's name, then total, sent and bytes as decimal
// text.
void add_packet_marker(DboAnswerWriter &w, const QString &name, int total, int sent, qint64 bytes)
{
    w.addRecord(5);
    w.addField(DBO_PACKET_MARKER);
    w.addField(name);
    w.addField(QString::number(total));
    w.addField(QString::number(sent));
    w.addField(QString::number(bytes));
}

// Removes only a file whose name passes packet_file_path and whose entry belongs to the context's
// user. Otherwise it returns false and the file stays.
bool remove_packet(ServerContext &context, const QString &name)
{
    const QString path = packet_file_path(context, name);
    if (path.isEmpty() || !context.Packets->forget(name, context.User))
        return false;
    QFile::remove(path);
    return true;
}

QString packet_file_path(const ServerContext &context, const QString &fileName)
{
    // Only names made of _dbO, then 1 to 64 letters or digits, then .dbt pass, so no separator or
    // .. can take the path out of the folder.
    static const QRegularExpression plain(QStringLiteral("^_dbO[A-Za-z0-9]{1,64}\\.dbt$"));
    if (!context.Packets || context.Packets->Folder.isEmpty() || !plain.match(fileName).hasMatch())
        return QString();
    return QDir(context.Packets->Folder).filePath(fileName);
}

// Makes a mode-0700 folder under base, named after this user, this process and random hex. It
// first removes such folders of this user whose process no longer exists. On failure it returns an
// empty string and sets *error.
QString make_packet_folder(const QString &base, QString *error)
{
    const QString prefix = QStringLiteral("dbOTempData-%1-").arg(::getuid());
    QDir dir(base);
    // Leftovers of this user's runs that ended without cleaning up (a crash, a kill).
    const QStringList entries = dir.entryList(
        {prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        const QString path = dir.filePath(name);
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != ::getuid())
            continue; // not ours, or a link: left alone
        bool ok = false;
        // For a folder named dbOTempData-1000-4242-ab12, the process number read is 4242.
        const qint64 pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        // Signal 0 only probes the process. Only ESRCH proves it gone, so a failure such as EPERM
        // still counts as running.
        if (!ok || pid <= 0 || (::kill(pid_t(pid), 0) == 0 || errno != ESRCH))
            continue; // its program still runs
        QDir(path).removeRecursively();
    }
    // A name already taken is tried again with new random bytes; after ten such collisions the
    // function gives up.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString path = dir.filePath(prefix
                                          + QStringLiteral("%1-%2")
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(QString::fromLatin1(dbo_random_bytes(8).toHex())));
        const QByteArray native = QFile::encodeName(path);
        if (::mkdir(native.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return QString();
        }
        struct stat st;
        // lstat does not follow a link, so a link or another user's entry at the path is refused.
        // chmod then sets the mode to exactly 0700, whatever the umask did to mkdir's mode.
        if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
            || ::chmod(native.constData(), 0700) != 0) {
            *error = QStringLiteral("The packet folder is not private");
            return QString();
        }
        return path;
    }
    *error = QStringLiteral("No new packet folder could be made");
    return QString();
}
