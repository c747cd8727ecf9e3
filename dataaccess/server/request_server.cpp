#include "dataaccess/server/request_server.h"

#include "dataaccess/server/server_objects.h"

#include <QTcpServer>
#include <QTcpSocket>

RequestServer::RequestServer(RequestBroker *broker, ServerContext *context, QObject *parent)
    : QObject(parent), m_broker(broker), m_context(context), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &RequestServer::onNewConnection);
    connect(&m_idleTimer, &QTimer::timeout, this, &RequestServer::checkIdle);
}

RequestServer::~RequestServer()
{
    close();
}

bool RequestServer::listen(quint16 port, const QHostAddress &address)
{
    if (!m_server->listen(address, port))
        return false;
    m_idleTimer.start(CheckIntervalMs);
    return true;
}

void RequestServer::close()
{
    m_idleTimer.stop();
    m_server->close();
    const QList<QTcpSocket *> sockets = m_sessions.keys();
    for (QTcpSocket *s : sockets)
        drop(s);
}

bool RequestServer::isListening() const
{
    return m_server->isListening();
}

quint16 RequestServer::serverPort() const
{
    return m_server->serverPort();
}

QString RequestServer::errorString() const
{
    return m_server->errorString();
}

void RequestServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *session = new Session;
        session->serverNonce = dbo_random_bytes(DBO_NONCE_SIZE);
        session->since.start();
        m_sessions.insert(socket, session);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Large answers leave in few writes when the kernel may buffer more of them.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4 * 1024 * 1024);
        connect(socket, &QIODevice::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        emit clientConnected(socket);
        if (m_sessions.contains(socket))
            socket->write(dbo_frame(encode_challenge(session->serverNonce)));
    }
}

void RequestServer::onReadyRead(QTcpSocket *socket)
{
    Session *session = m_sessions.value(socket);
    if (!session)
        return;
    session->reader.append(socket->readAll());
    session->since.restart();
    QByteArray payload;
    while (m_sessions.contains(socket) && session->reader.next(&payload)) {
        if (!session->authenticated) {
            QByteArray clientNonce, proof;
            if (m_key.isEmpty() || !decode_auth(payload, &clientNonce, &proof)
                || !dbo_proof_matches(dbo_proof(m_key, "client", session->serverNonce, clientNonce), proof)) {
                qWarning("Request server: %s refused, connection key not proven",
                         qPrintable(socket->peerAddress().toString()));
                drop(socket);
                return;
            }
            session->authenticated = true;
            socket->write(dbo_frame(encode_accept(dbo_proof(m_key, "server", session->serverNonce,
                                                            clientNonce))));
            continue;
        }
        DboRequest request;
        if (!decode_request(payload, &request)) {
            qWarning("Request server: malformed request from %s, connection closed",
                     qPrintable(socket->peerAddress().toString()));
            drop(socket);
            return;
        }
        const DboAnswer answer = m_broker->dispatch(request, *m_context);
        if (socket->state() != QAbstractSocket::ConnectedState) {
            drop(socket); // the client left while its request ran
            return;
        }
        socket->write(dbo_frame(encode_answer(answer)));
        session->since.restart();
    }
    if (m_sessions.contains(socket) && session->reader.failed()) {
        qWarning("Request server: frame too large from %s, connection closed",
                 qPrintable(socket->peerAddress().toString()));
        drop(socket);
    }
}

void RequestServer::onDisconnected(QTcpSocket *socket)
{
    drop(socket);
}

void RequestServer::drop(QTcpSocket *socket)
{
    Session *session = m_sessions.take(socket);
    if (!session)
        return;
    delete session;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void RequestServer::checkIdle()
{
    const QList<QTcpSocket *> sockets = m_sessions.keys();
    for (QTcpSocket *s : sockets) {
        const Session *session = m_sessions.value(s);
        const int limit = session->authenticated ? ClientTimeoutMs : AuthTimeoutMs;
        if (session->since.hasExpired(limit))
            drop(s);
    }
}
