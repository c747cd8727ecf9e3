#pragma once

#include "dataaccess/wire/dbo_protocol.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <optional>
#include <QObject>
#include <QString>

class QTcpSocket;

// The client end of the request protocol: one TCP connection to the request server, opened and
// authenticated on the first request and kept for the following ones. Server or Port changed in
// between makes the next request reconnect.
class TdbOClientConnection : public QObject
{
    Q_OBJECT
public:
    explicit TdbOClientConnection(QObject *parent = nullptr);
    ~TdbOClientConnection() override;

    QString Server; // host name or address
    QString Port;   // port text; "2106" means "not pointed at a server yet"
    // The shared connection key; when empty, the key of qxclientinfo.ini is read at the first request.
    QByteArray ConnectionKey;
    int ConnectTimeoutMs = 15000;
    int TimeoutMs = 300000; // the server's own client time-out
    // A connection unused this long is opened anew before the next request, since the server drops
    // clients idle for 300 seconds and a request written to a dropped connection would be lost.
    int IdleReconnectMs = 240000;
    // The session of a login (the token its answer gave): presented on every connection opened (the first
    // request of each goes after it), so that the requests run for the logged-in user also after the
    // server dropped an idle connection. Empty: the connection's requests run as nobody's until a login
    // on this very connection.
    QString SessionToken;
    // A login on this connection gave token: the connection already runs for its user.
    void adoptSession(const QString &token);
    // The session of token old goes on under token fresh (the user changed his password on one of its
    // connections; the server moved every connection of the session over): every connection of this
    // program that held old holds fresh from now on.
    static void renewSession(const QString &old, const QString &fresh);

    // Takes the records of a successful answer as they arrive: each 'P' part and then the closing 'R'
    // payload (read them with DboAnswerReader). False stops the request as a malformed answer.
    using AnswerSink = std::function<bool(const QByteArray &payload)>;

    // Synchronous: writes the request and waits in a nested QEventLoop, so that a server on this very
    // thread can answer. A request made by an event handled during that wait (a key, a timer, a lookup)
    // waits its turn: it reads the answer on its way into the store of the request below it, asks, and
    // returns with its own answer; the request below then finds its answer waiting. Every request is
    // answered, in the order they were made. Connection failures come back as answers with the DBO_STATUS_*
    // codes of dbo_protocol.h (10061 when no server can be reached). Without a sink, the records of every
    // part of the answer are gathered into the answer returned. With one, they go to the sink frame by frame
    // while the rest is still on its way, and a successful answer comes back without records; when the answer
    // fails (also after some parts: a query error, the server's size limit, a lost connection), what the sink
    // had is void.
    DboAnswer request(const DboRequest &req, const AnswerSink &sink = nullptr);

    // Connects to Server:Port and goes through the handshake, without a request: OK when a server there
    // proved that it holds the same connection key (a server of this program set up like this one),
    // else the failure a request would get. For a connection that carries no request yet.
    DboAnswer connectToServer();
    void disconnectFromServer();
    bool isConnected() const;

signals:
    // The connection read a frame or changed its state: a wait lower on the stack looks again.
    void progressed();

private:
    // One request and the answer payloads that came for it and were not taken yet.
    struct Exchange
    {
        QList<QByteArray> payloads;
        bool ended = false;
        std::optional<DboAnswer> failure;
    };
    enum class Link { Closed, Connecting, AwaitChallenge, AwaitAccept, Ready };

    DboAnswer ensureConnected(const QString &host, quint16 port);
    // Runs events until done() holds, reading and routing every frame that arrives meanwhile; false with
    // a failure answer in *error when the connection fails, nothing comes for timeoutMs, or the thread's
    // event loops are told to end (the program ends: the connection is dropped at once).
    bool waitUntil(const std::function<bool()> &done, qint64 timeoutMs, DboAnswer *error);
    // Routes the frames read so far; false when the stream went bad (the connection is dropped).
    bool routeFrames();
    bool routeFrame(const QByteArray &frame);
    void fail(const DboAnswer &error);
    void drop();

    QTcpSocket *m_socket = nullptr;
    QString m_host;
    quint16 m_port = 0;
    Link m_link = Link::Closed;
    Exchange *m_onWire = nullptr;           // whose answer is coming over the connection now
    std::optional<DboAnswer> m_linkFailure; // why the last connecting ended without a connection
    QByteArray m_serverNonce, m_clientNonce;
    quint64 m_steps = 0; // frames read and changes of state, to see that the server is at work
    QElapsedTimer m_lastUse;
    DboFrameReader m_reader{DBO_MAX_ANSWER_FRAME};
    std::unique_ptr<DboSealer> m_sealRequests; // this session's keys, made by the handshake
    std::unique_ptr<DboSealer> m_openAnswers;
    quint64 m_linkNo = 0;       // connections opened so far
    quint64 m_joinedLinkNo = 0; // the one that presented m_joinedToken
    QString m_joinedToken;
};
