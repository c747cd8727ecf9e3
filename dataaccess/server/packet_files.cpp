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
// Layout: magic, row count, one 64-bit offset per row (from the start of the rows), then the rows in
// wire form. NextPacket copies its rows out as they are, without decoding them.

constexpr quint32 kPacketMagic = 0x64624f50; // "dbOP"

void put_u32(QByteArray &out, quint32 v)
{
    char b[4];
    qToBigEndian<quint32>(v, b);
    out.append(b, 4);
}

void put_u64(QByteArray &out, quint64 v)
{
    char b[8];
    qToBigEndian<quint64>(v, b);
    out.append(b, 8);
}

} // namespace

bool write_packet_file(const QString &path, const DboAnswerWriter &all, const QList<qsizetype> &starts,
                       QString *error)
{
    const qsizetype rowsStart = starts.at(1);
    QByteArray head;
    head.reserve(8 + (starts.size() - 1) * 8);
    put_u32(head, kPacketMagic);
    put_u32(head, quint32(starts.size() - 1));
    for (qsizetype i = 1; i < starts.size(); ++i)
        put_u64(head, quint64(starts.at(i) - rowsStart));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(head) != head.size()
        || f.write(all.data() + rowsStart, all.size() - rowsStart) != all.size() - rowsStart || !f.flush()) {
        *error = f.errorString();
        f.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

bool read_packet_rows(const QString &path, int from, int count, QByteArray *rows, int *taken, int *total,
                      QString *error)
{
    const QString damaged = QStringLiteral("The packet file is damaged");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    const QByteArray head = f.read(8);
    if (head.size() != 8 || qFromBigEndian<quint32>(head.constData()) != kPacketMagic) {
        *error = damaged;
        return false;
    }
    const qint64 n = qFromBigEndian<quint32>(head.constData() + 4);
    const qint64 bodyStart = 8 + n * 8;
    if (bodyStart > f.size()) {
        *error = damaged;
        return false;
    }
    *total = int(n);
    *taken = 0;
    if (from >= n)
        return true;
    const qint64 last = qMin<qint64>(n, qint64(from) + count);
    auto offset = [&](qint64 row, quint64 *value) {
        if (row == n) {
            *value = quint64(f.size() - bodyStart);
            return true;
        }
        char b[8];
        if (!f.seek(8 + row * 8) || f.read(b, 8) != 8)
            return false;
        *value = qFromBigEndian<quint64>(b);
        return true;
    };
    quint64 begin = 0, end = 0;
    if (!offset(from, &begin) || !offset(last, &end) || begin > end
        || end > quint64(f.size() - bodyStart) || !f.seek(bodyStart + qint64(begin))) {
        *error = damaged;
        return false;
    }
    *rows = f.read(qint64(end - begin));
    if (quint64(rows->size()) != end - begin) {
        *error = damaged;
        return false;
    }
    *taken = int(last - from);
    return true;
}

void add_packet_marker(DboAnswerWriter &w, const QString &name, int total, int sent, qint64 bytes)
{
    w.addRecord(5);
    w.addField(DBO_PACKET_MARKER);
    w.addField(name);
    w.addField(QString::number(total));
    w.addField(QString::number(sent));
    w.addField(QString::number(bytes));
}

void remove_packet(ServerContext &context, const QString &name)
{
    const QString path = packet_file_path(context, name);
    if (!path.isEmpty()) {
        QFile::remove(path);
        context.Packets->forget(name);
    }
}


QString packet_file_path(const ServerContext &context, const QString &fileName)
{
    static const QRegularExpression plain(QStringLiteral("^_dbO[A-Za-z0-9]{1,64}\\.dbt$"));
    if (!context.Packets || context.Packets->Folder.isEmpty() || !plain.match(fileName).hasMatch())
        return QString();
    return QDir(context.Packets->Folder).filePath(fileName);
}

QString make_packet_folder(const QString &base, QString *error)
{
    const QString prefix = QStringLiteral("dbOTempData-%1-").arg(::getuid());
    QDir dir(base);
    // Leftovers of this user's runs that ended without cleaning up (a crash, a kill).
    const QStringList entries = dir.entryList({prefix + QLatin1Char('*')},
                                              QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        const QString path = dir.filePath(name);
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue; // not ours, or a link: left alone
        bool ok = false;
        const qint64 pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0 || (::kill(pid_t(pid), 0) == 0 || errno != ESRCH))
            continue; // its program still runs
        QDir(path).removeRecursively();
    }
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString path = dir.filePath(prefix + QStringLiteral("%1-%2")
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