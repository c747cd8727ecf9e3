#pragma once

#include "dataaccess/server/server_context.h"
#include "dataaccess/wire/dbo_protocol.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;
class RequestBroker;
class ServerIo;
class WorkerPool;

// What the request server may spend and how long it waits.
struct ServerSettings
{
    int Workers = 8;           // threads running requests, each with its own database attachment
    int MaxWorkers = 32;       // and more, up to this many, while requests wait and the running ones
    int SlowRequestMs = 1000;  //   have run this long (a locked row)
    int MaxParkedWorkers = 64; // workers waiting for slow readers, beyond MaxWorkers; past it the
                               //   answer of a reader that would park one more is refused
    int MaxParkedWorkersPerAddress = 16; // and for the readers of one address
    int SlowReaderMs = 250;   // a reader that makes no room for the next part of its answer within this
                              //   time is slow (a part in a quarter of a second is half a megabyte a second)
    int SpareIdleMs = 10000;  // such a thread with nothing to do this long ends
    int ConnectPauseMs = 100; // every new connection waits this long before it is greeted; one that
                              //   finds MaxUnproven(PerAddress) already waiting is greeted at once
    int HandshakeTimeoutMs = 10000;     // from the connect, whatever bytes arrive meanwhile
    int MaxUnproven = 256;              // connections greeted that have not proven the key yet, in all
    int MaxUnprovenPerAddress = 64;     // and from one address (a terminal server may start many at once);
                                        // at the cap the one that has waited longest gives way
    int MaxConnections = 1000;          // connections in all (fewer when the file handles allow fewer)
    int MaxConnectionsPerAddress = 100; // proven connections from one address; past it one is refused
    qint64 MaxPendingBytes = qint64(256) * 1024 * 1024;          // unfinished request frames held, in all
    qint64 MaxPendingBytesPerAddress = qint64(48) * 1024 * 1024; // and from one address
    int FrameTimeoutMs = 30000; // a request frame begun is complete within this time
    qint64 MaxClientPacketBytes = qint64(256) * 1024 * 1024; // packet files of one address's lists
    qint64 MaxPieceBytes = qint64(16) * 1024 * 1024;         // rows in one answer to NextPacket
    int ClientTimeoutMs = 300000;                            // a proven client idle this long is disconnected
    int CheckIntervalMs = 30000;                             // how often idle clients are looked for
    int ReadWindowMs = 20000;         // a client with an answer waiting that takes less than
    qint64 MinReadBytesPerSec = 8192; //   this many bytes a second over this window is disconnected
    int LockTimeoutSec = 30;          // a statement waits this long for a locked row; 0 for ever
    // An ExecCacheSQL request of more statements is refused. A screen's largest save is a new document of
    // 10,000 lines (the most keys one save draws) with its header; replacing every line of such a
    // document sends 20,001.
    int MaxSaveStatements = 25000;
    qint64 MaxRequestChars = kDefaultMaxRequestChars;   // a request of statements holding more is refused
    qint64 MaxAnswerBytes = qint64(256) * 1024 * 1024;  // a larger answer (or one value) is refused
    qint64 MaxPacketBytes = qint64(1024) * 1024 * 1024; // the packet files together; a fill past it fails
    int HandlesForDatabase = 512; // file handles kept for the database and the packet files: fewer
                                  //   connections are taken when the process may open too few
    int PacketKeepMs = 600000;    // a finished packet file of a closed connection is kept this long
};

// The application server: listens on all interfaces; a thread of its own reads and writes the
// connections, and a bounded pool of workers runs the requests through the broker, so a long query
// neither freezes the screens nor holds up another client while a worker is free.
//
// A new connection is greeted with the challenge after the connect pause; its first frame must be a
// correct proof of the shared connection key within the handshake time-out, else it is closed. Frames
// after the handshake are sealed with the session's keys; one that does not open, a frame over
// DBO_MAX_REQUEST_FRAME, a malformed frame or a client gone mid-request closes that one connection and
// the others go on; so do bytes sent before the challenge, and an answer the client takes too slowly.
// A connection that closes has its running requests cancelled in the engine. Settings are read when
// listen() is called.
class RequestServer : public QObject
{
    Q_OBJECT
public:
    RequestServer(RequestBroker *broker, std::shared_ptr<PacketStore> packets, QObject *parent = nullptr);
    ~RequestServer() override;

    ServerSettings Settings;
    void setConnectionKey(const QByteArray &key) { m_key = key; }
    void setDatabase(const ServerDatabase &database) { m_database = database; }

    bool listen(quint16 port, const QHostAddress &address = QHostAddress::Any);
    void close(); // stops listening, drops every client, ends the workers
    bool isListening() const;
    quint16 serverPort() const { return m_port; }
    QString errorString() const { return m_error; }
    int clientCount() const { return m_clients.load(); }
    int workerCount() const;                                  // threads running requests now
    int connectionLimit() const { return m_connectionLimit; } // the connections taken in all (after listen)
    // The connection whose save holds the write lane now, none while no save holds it (or the server is
    // not listening): for watching the server from outside, as the tests wait for a save in the lane.
    std::optional<quint64> writeLaneHolder() const;

    // Backup and restore: the workers close their attachments (waiting for requests that run) and
    // requests fail as with a closed database until attach() is called.
    void detach();
    void attach();

    // The connections that have proven the key, as address and port of the client's end.
    struct Peer
    {
        QHostAddress Address;
        quint16 Port = 0;
    };
    QList<Peer> provenClients() const;

private:
    RequestBroker *m_broker;
    std::shared_ptr<PacketStore> m_packets;
    QByteArray m_key;
    ServerDatabase m_database;
    QThread *m_thread = nullptr;
    ServerIo *m_io = nullptr;
    std::unique_ptr<WorkerPool> m_pool;
    quint16 m_port = 0;
    QString m_error;
    std::atomic<int> m_clients{0};
    int m_connectionLimit = 0;
};

// Raises the process's limit of open files to what the system allows and answers the limit now.
qint64 raise_file_handle_limit();
