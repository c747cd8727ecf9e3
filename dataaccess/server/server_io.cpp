#include "dataaccess/server/server_io.h"

#include "dataaccess/server/server_context.h"
#include "dataaccess/server/worker_pool.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <sys/ioctl.h>
#include <sys/socket.h>

ServerIo::ServerIo(const QByteArray &key, const ServerSettings &settings, WorkerPool *pool,
                   std::shared_ptr<PacketStore> packets, std::atomic<int> *clients, int connectionLimit)
    : m_key(key)
    , m_settings(settings)
    , m_pool(pool)
    , m_packets(std::move(packets))
    , m_clients(clients)
    , m_connectionLimit(connectionLimit)
{}

bool ServerIo::listen(quint16 port, const QHostAddress &address, quint16 *bound, QString *error)
{
    m_server = new QTcpServer(this);
    // Connects are taken a turn's worth at a time (onNewConnection); what comes meanwhile waits here,
    // then in the kernel's queue.
    m_server->setMaxPendingConnections(kConnectsPerTurn);
    // A burst of connects, a flood among them, waits in the kernel's queue rather than having its
    // connects dropped and tried again a second later.
    m_server->setListenBacklogSize(kListenBacklog);
    connect(m_server, &QTcpServer::newConnection, this, &ServerIo::onNewConnection);
    if (!m_server->listen(address, port)) {
        *error = m_server->errorString();
        return false;
    }
    *bound = m_server->serverPort();
    m_idle = new QTimer(this);
    connect(m_idle, &QTimer::timeout, this, &ServerIo::checkIdle);
    // Readers are measured over their window, so it is looked at a few times within one.
    m_idle->start(qMax(1, qMin(m_settings.CheckIntervalMs, m_settings.ReadWindowMs / 4)));
    return true;
}

void ServerIo::shutdown()
{
    if (m_idle)
        m_idle->stop();
    if (m_server)
        m_server->close();
    const QList<QTcpSocket *> sockets = m_sessions.keys();
    for (QTcpSocket *s : sockets)
        drop(s);
}

void ServerIo::deliver(quint64 id, const QByteArray &sealed, bool last)
{
    QTcpSocket *socket = m_byId.value(id);
    Session *session = m_sessions.value(socket);
    if (!session)
        return;
    char head[4];
    qToBigEndian<quint32>(quint32(sealed.size()), head);
    socket->write(head, 4);
    socket->write(sealed);
    session->since.restart();
    if (!last) {
        session->flow->written(4 + sealed.size(), socket->bytesToWrite());
        return;
    }
    session->busy = false;
    process(socket);
}

QList<RequestServer::Peer> ServerIo::provenClients() const
{
    QList<RequestServer::Peer> peers;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it)
        if (it.value()->authenticated)
            peers.append({it.value()->address, it.value()->port});
    return peers;
}

void ServerIo::onNewConnection()
{
    if (!m_nextTurnQueued) {
        m_nextTurnQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_nextTurnQueued = false;
                m_takenThisTurn = 0;
                if (m_server && m_server->hasPendingConnections())
                    onNewConnection();
            },
            Qt::QueuedConnection);
    }
    while (m_takenThisTurn < kConnectsPerTurn) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        ++m_takenThisTurn;
        const QHostAddress address = socket->peerAddress();
        // Every connection costs a file handle; past the limit there is none to spare for a greeting.
        // Those refused at the handshake are on their way out and do not count.
        if (m_sessions.size() - m_refused >= m_connectionLimit) {
            qWarning("Request server: %lld connections, as many as it takes; %s refused",
                     qlonglong(m_sessions.size()), qPrintable(address.toString()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Connections in their connect pause cost a socket each: no more of them wait at once than
        // the cap lets stay, in all and from one address. A newcomer past the cap is greeted without
        // its pause rather than refused: at accept a client with the key cannot be told from a flood
        // of connections without it, and greeted at once it proves itself within a round trip, while
        // the flood's oldest give way to make room for it.
        int waiting = 0, fromThere = 0;
        for (const Session *s : std::as_const(m_sessions)) {
            if (s->authenticated || s->greeted)
                continue;
            ++waiting;
            if (s->address.isEqual(address))
                ++fromThere;
        }
        const bool crowded =
            waiting >= m_settings.MaxUnproven || fromThere >= m_settings.MaxUnprovenPerAddress;
        auto *session = new Session;
        session->id = ++m_lastId;
        session->address = address;
        session->port = socket->peerPort();
        session->serverNonce = dbo_random_bytes(DBO_NONCE_SIZE);
        m_sessions.insert(socket, session);
        m_byId.insert(session->id, socket);
        m_clients->store(int(m_sessions.size()));
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Large answers leave in few writes when the kernel may buffer more of them; but what the kernel
        // holds for a client that does not read is fetched ahead by a running worker, so it is bounded
        // (the kernel's own maximum may be many megabytes).
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, Outflow::kSendBuffer);
        // What a client sends is taken in bounded steps; more than a request's worth closes it.
        socket->setReadBufferSize(256 * 1024);
        connect(socket, &QIODevice::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QIODevice::bytesWritten, this, [session, socket](qint64 n) {
            session->since.restart(); // an answer on its way: the client reads
            session->sent += n;
            session->flow->written(0, socket->bytesToWrite());
        });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { drop(socket); });
        // The pause holds only this connection; the deadline runs from the connect and no byte the
        // client sends moves it.
        QTimer::singleShot(qMax(1, m_settings.HandshakeTimeoutMs), socket, [this, socket] {
            const Session *s = m_sessions.value(socket);
            if (s && !s->authenticated)
                drop(socket);
        });
        if (crowded)
            greet(socket);
        else
            QTimer::singleShot(qMax(0, m_settings.ConnectPauseMs), socket, [this, socket] { greet(socket); });
    }
}

void ServerIo::greet(QTcpSocket *socket)
{
    Session *session = m_sessions.value(socket);
    if (!session)
        return;
    makeRoomToGreet(session);
    session->greeted = true;
    session->greetedOrder = ++m_lastGreeting;
    socket->write(dbo_frame(encode_challenge(session->serverNonce)));
    // On its way now, not when this thread next looks at its sockets: under a flood of connects that may
    // be after the connection had to give way.
    socket->flush();
    process(socket);
}

bool ServerIo::unreadBytesWaiting(const QTcpSocket *socket)
{
    int n = 0;
    return ::ioctl(int(socket->socketDescriptor()), FIONREAD, &n) == 0 && n > 0;
}

void ServerIo::makeRoomToGreet(const Session *newcomer)
{
    for (;;) {
        int greeted = 0, fromThere = 0;
        QTcpSocket *oldest = nullptr, *oldestThere = nullptr;
        quint64 oldestId = 0, oldestThereId = 0;
        for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
            const Session *s = it.value();
            if (s->authenticated || !s->greeted)
                continue;
            ++greeted;
            if (!oldest || s->greetedOrder < oldestId) {
                oldest = it.key();
                oldestId = s->greetedOrder;
            }
            if (s->address.isEqual(newcomer->address)) {
                ++fromThere;
                if (!oldestThere || s->greetedOrder < oldestThereId) {
                    oldestThere = it.key();
                    oldestThereId = s->greetedOrder;
                }
            }
        }
        QTcpSocket *givesWay = nullptr;
        if (fromThere >= m_settings.MaxUnprovenPerAddress && oldestThere)
            givesWay = oldestThere;
        else if (greeted >= m_settings.MaxUnproven && oldest)
            givesWay = oldest;
        else
            return;
        // A proof that has arrived is read before its connection is judged: taken in, it proves the
        // connection or closes it; what remains unproven afterwards gives way on the next round.
        if (unreadBytesWaiting(givesWay)) {
            givesWay->waitForReadyRead(0);
            // nothing could be taken in: it gives way after all rather than be looked at again
            if (m_sessions.contains(givesWay) && unreadBytesWaiting(givesWay))
                drop(givesWay);
        } else {
            drop(givesWay);
        }
    }
}

void ServerIo::onReadyRead(QTcpSocket *socket)
{
    Session *session = m_sessions.value(socket);
    if (!session)
        return;
    if (session->closing) {
        socket->readAll();
        return;
    }
    // A client never speaks before the challenge, and sends only its proof before the accept.
    const qint64 held = session->reader.bufferedSize() + socket->bytesAvailable();
    if (!session->greeted || (!session->authenticated && held > 4 + qint64(DBO_MAX_HANDSHAKE_FRAME))) {
        qWarning("Request server: %s sent what no client sends before the key is proven, "
                 "connection closed",
                 qPrintable(session->address.toString()));
        drop(socket);
        return;
    }
    // What unfinished frames hold in memory is bounded in all and per address: the connection that
    // passes a bound is refused, never one that keeps within it. What counts is the memory its frame
    // holds (the reader makes room for a frame once its length is known, not by doubling).
    session->reader.append(socket->readAll());
    const qint64 fromAddress = m_heldByAddress.value(session->address.toString()) - session->held;
    const qint64 wouldHold = session->reader.heldBytes();
    if (session->authenticated
        && (m_heldTotal - session->held + wouldHold > m_settings.MaxPendingBytes
            || fromAddress + wouldHold > m_settings.MaxPendingBytesPerAddress)) {
        qWarning("Request server: %s sends more unfinished requests than the server holds, connection closed",
                 qPrintable(session->address.toString()));
        refuse(socket, server_text(session->language,
                                   QStringLiteral("The server holds too many unfinished requests from this "
                                                  "workstation or in all; the request was not taken. Try "
                                                  "again."),
                                   QStringLiteral("服务器上本工作站或所有工作站未传完的请求太多,本次请求没有"
                                                  "被接受。请再试一次。")));
        return;
    }
    // A client waits for each answer; one that piles up more than a whole request meanwhile is not
    // one of ours.
    if (session->busy && session->reader.bufferedSize() > qsizetype(DBO_MAX_REQUEST_FRAME) + 64) {
        drop(socket);
        return;
    }
    process(socket);
    if ((session = m_sessions.value(socket)))
        countHeld(session);
}

void ServerIo::countHeld(Session *session)
{
    const qint64 now = session->authenticated ? session->reader.heldBytes() : 0;
    const bool partial = session->authenticated && session->reader.bufferedSize() > 0;
    if (partial && !session->frameSince.isValid())
        session->frameSince.start();
    else if (!partial)
        session->frameSince.invalidate();
    if (now == session->held)
        return;
    const QString address = session->address.toString();
    m_heldTotal += now - session->held;
    qint64 &byAddress = m_heldByAddress[address];
    byAddress += now - session->held;
    if (byAddress <= 0)
        m_heldByAddress.remove(address);
    session->held = now;
}

void ServerIo::refuse(QTcpSocket *socket, const QString &message)
{
    Session *session = m_sessions.value(socket);
    if (!session)
        return;
    if (session->authenticated && session->sealAnswers && !session->busy)
        socket->write(dbo_frame(
            session->sealAnswers->seal(encode_answer(DboAnswer::failure(DBO_STATUS_QUERY_FAILED, message)))));
    session->reader.clear();
    countHeld(session);
    session->closing = true;
    // The answer and then the end of the stream go out, but the socket stays open a moment: closed on a
    // client still sending, it would reset the connection, and the client would lose the answer unread.
    // What it still sends is dropped until it closes its end, or the grace ends.
    socket->flush();
    if (socket->bytesToWrite() == 0 && ::shutdown(int(socket->socketDescriptor()), SHUT_WR) == 0) {
        QTimer::singleShot(kRefusedGraceMs, socket, [this, socket] { drop(socket); });
        return;
    }
    socket->disconnectFromHost(); // after what was written; disconnected drops the session
    if (socket->state() == QAbstractSocket::UnconnectedState)
        drop(socket);
}

void ServerIo::process(QTcpSocket *socket)
{
    Session *session = m_sessions.value(socket);
    QByteArray frame;
    while (session && session->greeted && !session->busy && !session->closing
           && session->reader.next(&frame)) {
        if (!session->authenticated) {
            QByteArray clientNonce, proof;
            if (m_key.isEmpty() || !decode_auth(frame, &clientNonce, &proof)
                || !dbo_proof_matches(dbo_proof(m_key, "client", session->serverNonce, clientNonce), proof)) {
                qWarning("Request server: %s refused, connection key not proven",
                         qPrintable(session->address.toString()));
                drop(socket);
                return;
            }
            session->authenticated = true;
            // Proven connections of one address are bounded, here at the handshake: one past the cap
            // counts toward nothing, and its first request (which a client sends at once, and which
            // tells the language of its session) is answered with the refusal, after which it is
            // closed; one that sends none is closed soon. Past as many of them again it is closed at
            // once.
            int fromThere = 0, refusedThere = 0;
            for (const Session *s : std::as_const(m_sessions)) {
                if (s == session || !s->authenticated || !s->address.isEqual(session->address))
                    continue;
                ++(s->refusedAt ? refusedThere : fromThere);
            }
            if (fromThere >= m_settings.MaxConnectionsPerAddress) {
                if (refusedThere >= m_settings.MaxUnprovenPerAddress) {
                    qWarning("Request server: %s keeps connecting past its cap of %d connections, "
                             "connection closed",
                             qPrintable(session->address.toString()), fromThere);
                    drop(socket);
                    return;
                }
                session->refusedAt = fromThere;
                ++m_refused;
                QTimer::singleShot(kRefusedGraceMs, socket, [this, socket] { drop(socket); });
            }
            session->reader.setMaxFrame(DBO_MAX_REQUEST_FRAME + DboSealer::Overhead);
            session->openRequests =
                std::make_unique<DboSealer>(m_key, "c2s", session->serverNonce, clientNonce);
            session->sealAnswers =
                std::make_shared<DboSealer>(m_key, "s2c", session->serverNonce, clientNonce);
            socket->write(
                dbo_frame(encode_accept(dbo_proof(m_key, "server", session->serverNonce, clientNonce))));
            session->since.start();
            continue;
        }
        QByteArray payload;
        DboRequest request;
        if (!session->openRequests->open(frame, &payload)) {
            qWarning("Request server: a frame from %s does not open with its session's key, "
                     "connection closed",
                     qPrintable(session->address.toString()));
            drop(socket);
            return;
        }
        if (!decode_request(payload, &request)) {
            qWarning("Request server: malformed request from %s, connection closed",
                     qPrintable(session->address.toString()));
            drop(socket);
            return;
        }
        session->language = request.Language;
        if (session->refusedAt) {
            qWarning("Request server: %s refused, %d connections from there already",
                     qPrintable(session->address.toString()), session->refusedAt);
            refuse(socket,
                   server_text(request.Language,
                               QStringLiteral("The server already serves %1 connections from this "
                                              "workstation, as many as it takes from one; close "
                                              "some windows or programs and connect again."),
                               QStringLiteral("服务器已经为本工作站服务 %1 个连接,这是它接受一个工作站"
                                              "连接的上限;请关闭一些窗口或程序后再连接。"))
                       .arg(session->refusedAt));
            return;
        }
        session->busy = true;
        session->since.restart();
        const quint64 id = session->id;
        const auto done = [this, id](QByteArray sealed, bool last) {
            QMetaObject::invokeMethod(
                this, [this, id, last, sealed = std::move(sealed)] { deliver(id, sealed, last); },
                Qt::QueuedConnection);
        };
        m_pool->submit(
            {id, session->address.toString(), std::move(request), session->sealAnswers, session->flow, done});
    }
    if (session && session->reader.failed()) {
        qWarning("Request server: frame too large from %s, connection closed",
                 qPrintable(session->address.toString()));
        drop(socket);
    }
}

void ServerIo::drop(QTcpSocket *socket)
{
    Session *session = m_sessions.value(socket);
    if (!session)
        return;
    session->reader.clear();
    countHeld(session);
    m_sessions.remove(socket);
    if (session->refusedAt)
        --m_refused;
    session->flow->close(); // a worker sending it an answer stops
    // Its unfinished packet files go, then its requests are cancelled in the engine: in the other order a
    // fill the cancel has just stopped would count as ended, and be kept as if its client could come back
    // for the rest.
    if (m_packets)
        m_packets->ownerGone(session->id);
    m_pool->cancel(session->id);
    m_byId.remove(session->id);
    delete session;
    m_clients->store(int(m_sessions.size()));
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void ServerIo::checkIdle()
{
    const QList<QTcpSocket *> sockets = m_sessions.keys();
    for (QTcpSocket *s : sockets) {
        Session *session = m_sessions.value(s);
        if (!session->authenticated)
            continue;
        // A request begun is sent whole within its time: a half-sent frame holds memory.
        if (session->frameSince.isValid() && session->frameSince.hasExpired(m_settings.FrameTimeoutMs)) {
            qWarning("Request server: %s left a request unfinished, connection closed",
                     qPrintable(session->address.toString()));
            refuse(s,
                   server_text(session->language,
                               QStringLiteral("The request did not arrive whole in time and was not taken."),
                               QStringLiteral("请求没有在时限内完整送达,没有被接受。")));
            continue;
        }
        // An answer waits for the client: it must take it at a useful rate, measured over a window
        // (a write now and then does not keep a client that hardly reads).
        if (s->bytesToWrite() > 0) {
            if (!session->readWindow.isValid()) {
                session->readWindow.start();
                session->sentAtWindow = session->sent;
            } else if (session->readWindow.hasExpired(m_settings.ReadWindowMs)) {
                const qint64 ms = qMax<qint64>(1, session->readWindow.elapsed());
                const qint64 rate = (session->sent - session->sentAtWindow) * 1000 / ms;
                if (rate < m_settings.MinReadBytesPerSec) {
                    qWarning("Request server: %s reads its answer at %lld bytes/s, connection closed",
                             qPrintable(session->address.toString()), rate);
                    drop(s);
                    continue;
                }
                session->readWindow.start();
                session->sentAtWindow = session->sent;
            }
            continue;
        }
        session->readWindow.invalidate();
        if (!session->busy && session->since.hasExpired(m_settings.ClientTimeoutMs))
            drop(s);
    }
    if (m_packets)
        m_packets->expire();
}
