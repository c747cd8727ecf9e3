#pragma once

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class ServerQueryCache;

// The packet files of one server run: its private folder and the rows already sent of each file, shared
// by every worker (a client's next packet may be read by another worker than the one that wrote it).
class PacketStore
{
public:
    explicit PacketStore(const QString &folder = QString()) : Folder(folder) {}

    const QString Folder;

    int rowsSent(const QString &name) const // -1 for a file this run does not know
    {
        QMutexLocker lock(&m_mutex);
        return m_sent.value(name, -1);
    }
    void setRowsSent(const QString &name, int rows)
    {
        QMutexLocker lock(&m_mutex);
        m_sent.insert(name, rows);
    }
    void forget(const QString &name)
    {
        QMutexLocker lock(&m_mutex);
        m_sent.remove(name);
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_sent.clear();
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, int> m_sent;
};

// What a server object works on: the database attachment of the worker that runs it, this run's packet
// files and the limits of the server's settings.
struct ServerContext
{
    QSqlDatabase Database;
    std::shared_ptr<PacketStore> Packets;
    // A statement waits this long for a row another transaction (or its own autonomous one) holds, then
    // fails; 0 waits for ever.
    int LockTimeoutSec = 30;
    // An answer may not grow beyond this many bytes of wire form.
    qint64 MaxAnswerBytes = qint64(256) * 1024 * 1024;
    // Queries kept prepared between requests on this attachment (made by the first query).
    std::shared_ptr<ServerQueryCache> Queries;
};
