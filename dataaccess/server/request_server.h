#pragma once

#include "dataaccess/wire/dbo_protocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

class QTcpServer;
class QTcpSocket;
class RequestBroker;
struct ServerContext;

// The application server: listens on all interfaces and runs each authenticated client's requests,
// one at a time on this thread, through the broker.
//
// A connection gets the challenge at once; its first frame must be a correct proof of the shared
// connection key, else it is closed. A frame over DBO_MAX_REQUEST_FRAME, a malformed frame or a
// client gone mid-request closes that one connection; the others go on. Clients idle longer than
// ClientTimeoutMs are disconnected, checked every CheckIntervalMs.
class RequestServer : public QObject
{
    Q_OBJECT
public:
    RequestServer(RequestBroker *broker, ServerContext *context, QObject *parent = nullptr);
    ~RequestServer() override;

    void setConnectionKey(const QByteArray &key) { m_key = key; }
    int ClientTimeoutMs = 300000;
    int CheckIntervalMs = 30000;
    int AuthTimeoutMs = 30000; // a connection must prove the key within this time

    bool listen(quint16 port, const QHostAddress &address = QHostAddress::Any);
    void close(); // stops listening and drops every client
    bool isListening() const;
    quint16 serverPort() const;
    QString errorString() const;
    int clientCount() const { return int(m_sessions.size()); }

signals:
    // A client's TCP connection was accepted (before the challenge is sent).
    void clientConnected(QTcpSocket *socket);

private:
    struct Session
    {
        QByteArray serverNonce;
        bool authenticated = false;
        DboFrameReader reader{DBO_MAX_REQUEST_FRAME};
        QElapsedTimer since; // last activity
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onDisconnected(QTcpSocket *socket);
    void checkIdle();
    void drop(QTcpSocket *socket);

    RequestBroker *m_broker;
    ServerContext *m_context;
    QTcpServer *m_server;
    QByteArray m_key;
    QHash<QTcpSocket *, Session *> m_sessions;
    QTimer m_idleTimer;
};
