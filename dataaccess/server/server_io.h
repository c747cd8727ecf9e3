#pragma once

#include "dataaccess/server/answer_outflow.h"
#include "dataaccess/server/request_server.h"
#include "dataaccess/wire/dbo_protocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class PacketStore;
class QTcpServer;
class QTcpSocket;
class QTimer;
class WorkerPool;

// Lives on the server's own thread: accepts, greets, checks the key, opens and seals frames, hands
// requests to the workers and writes their answers.
class ServerIo : public QObject
{
public:
    ServerIo(const QByteArray &key, const ServerSettings &settings, WorkerPool *pool,
             std::shared_ptr<PacketStore> packets, std::atomic<int> *clients, int connectionLimit);

    bool listen(quint16 port, const QHostAddress &address, quint16 *bound, QString *error);

    void shutdown();

    // A worker's answer or a part of it; the session may be gone meanwhile.
    void deliver(quint64 id, const QByteArray &sealed, bool last);

    QList<RequestServer::Peer> provenClients() const;

private:
    struct Session
    {
        quint64 id = 0;
        QByteArray serverNonce;
        QHostAddress address;
        quint16 port = 0;
        bool greeted = false;
        quint64 greetedOrder = 0; // the order of the greetings
        bool authenticated = false;
        bool busy = false; // a request of it is with the workers
        DboFrameReader reader{DBO_MAX_HANDSHAKE_FRAME};
        std::unique_ptr<DboSealer> openRequests;
        std::shared_ptr<DboSealer> sealAnswers;
        std::shared_ptr<Outflow> flow = std::make_shared<Outflow>();
        QElapsedTimer since;      // last activity of a proven client
        qint64 sent = 0;          // bytes the network has taken so far
        QElapsedTimer readWindow; // while an answer waits for the client: since when its reading is measured
        qint64 sentAtWindow = 0;
        int refusedAt = 0;        // past its address's cap of this many: refused at the handshake
        QString language;         // of its last request, for the server's texts before a request is read
        qint64 held = 0;          // bytes of unfinished frames counted against the limits
        QElapsedTimer frameSince; // since when a frame has been coming in
        bool closing = false;     // refused: what it still sends is thrown away until it is gone
    };

    // A burst of connects is taken in turns: between two turns this thread reads what its clients sent
    // and writes their answers, so a flood of connects cannot starve the connections it already has.
    static constexpr int kConnectsPerTurn = 32;
    // A connection refused at the handshake that sends no request is closed after this long.
    static constexpr int kRefusedGraceMs = 2000;
    static constexpr int kListenBacklog = 1024;

    void onNewConnection();

    void greet(QTcpSocket *socket);

    // Bytes the client has sent that this thread has not read yet (while it accepts a burst of connects).
    static bool unreadBytesWaiting(const QTcpSocket *socket);

    // Connections that have had the challenge but proven nothing are capped, in all and from one address.
    // At the cap the one that has waited longest for its proof gives way: a client with the key answers
    // within a round trip, so it is never the oldest for long, and one without the key cannot keep the
    // places; a newcomer is greeted only after its connect pause, so a flood that replaces each closed
    // connection at once pushes out one of its own per pause.
    void makeRoomToGreet(const Session *newcomer);

    void onReadyRead(QTcpSocket *socket);

    // Counts what the session's reader holds against the limits; a frame coming in starts its clock.
    void countHeld(Session *session);

    // Answers the session with a failure and closes it once the answer has left.
    void refuse(QTcpSocket *socket, const QString &message);

    void process(QTcpSocket *socket);

    void drop(QTcpSocket *socket);

    void checkIdle();

    const QByteArray m_key;
    const ServerSettings m_settings;
    WorkerPool *m_pool;
    std::shared_ptr<PacketStore> m_packets;
    std::atomic<int> *m_clients;
    QTcpServer *m_server = nullptr;
    QTimer *m_idle = nullptr;
    const int m_connectionLimit;
    QHash<QTcpSocket *, Session *> m_sessions;
    QHash<quint64, QTcpSocket *> m_byId;
    qint64 m_heldTotal = 0;
    QHash<QString, qint64> m_heldByAddress;
    quint64 m_lastId = 0;
    int m_takenThisTurn = 0;
    bool m_nextTurnQueued = false;
    quint64 m_lastGreeting = 0;
    qsizetype m_refused = 0; // sessions refused at the handshake, not yet gone
};
