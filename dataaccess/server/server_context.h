#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class ServerQueryCache;

// One packet file while and after its query fills it. The worker that runs the query appends rows and
// says so; the workers that answer NextPacket wait here for the rows they are to send. Where each row
// ends is kept here rather than in the file, so rows can be read while the file still grows.
class PacketFill
{
public:
    mutable QMutex Mutex;
    QWaitCondition Grown;        // rows were added, the fill ended or it was stopped
    QList<qint64> RowEnds;       // the end of each row written, counted from the first row's start
    int Sent = 0;                // rows already sent to the client
    bool Done = false;           // the query has ended and every row is in the file
    QString Error;               // why the fill stopped early; rows past those written are not coming
    std::atomic<bool> Cancelled{false}; // set to stop the worker that fills it

    // Wakes the readers with Error as the reason, unless the fill has ended already.
    void stop(const QString &why)
    {
        Cancelled = true;
        QMutexLocker lock(&Mutex);
        if (!Done && Error.isEmpty())
            Error = why;
        Grown.wakeAll();
    }
};

// The packet files of one server run: its private folder and the fill of each file, shared by every
// worker (a client's next packet may be read by another worker than the one that writes the file).
class PacketStore
{
public:
    explicit PacketStore(const QString &folder = QString()) : Folder(folder) {}

    const QString Folder;

    std::shared_ptr<PacketFill> add(const QString &name)
    {
        auto fill = std::make_shared<PacketFill>();
        QMutexLocker lock(&m_mutex);
        m_fills.insert(name, fill);
        return fill;
    }
    std::shared_ptr<PacketFill> find(const QString &name) const // null for a file this run does not know
    {
        QMutexLocker lock(&m_mutex);
        return m_fills.value(name);
    }
    void forget(const QString &name) // a fill still running stops
    {
        std::shared_ptr<PacketFill> fill;
        {
            QMutexLocker lock(&m_mutex);
            fill = m_fills.take(name);
        }
        if (fill)
            fill->stop(QStringLiteral("The packet file was removed"));
    }
    // Every fill still running stops (the server is closing); the files stay known.
    void stopAll()
    {
        QMutexLocker lock(&m_mutex);
        for (const auto &fill : std::as_const(m_fills))
            fill->stop(QStringLiteral("The server is stopping"));
    }
    void clear()
    {
        stopAll();
        QMutexLocker lock(&m_mutex);
        m_fills.clear();
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<PacketFill>> m_fills;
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
    // Sends an answer payload to the client at once, while the object goes on working (a large answer's
    // first page, with the rest still being fetched); what the object returns afterwards is not sent.
    // A 'P' part is sent the same way, and then the object's answer still closes it. False when the
    // client is gone: the object may stop. Empty where nobody waits for an early answer.
    std::function<bool(const QByteArray &payload)> AnswerNow;
};
