#pragma once

#include "dataaccess/wire/dbo_protocol.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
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

    // Takes the records of a successful answer as they arrive: each 'P' part and then the closing 'R'
    // payload (read them with DboAnswerReader). False stops the request as a malformed answer.
    using AnswerSink = std::function<bool(const QByteArray &payload)>;

    // Synchronous: writes the request and waits in a nested QEventLoop, so that a server on this very
    // thread can answer. Connection failures come back as answers with the DBO_STATUS_* codes of
    // dbo_protocol.h (10061 when no server can be reached).
    // Without a sink, the records of every part of the answer are gathered into the answer returned.
    // With one, they go to the sink frame by frame while the rest is still on its way, and a successful
    // answer comes back without records; when the answer fails (also after some parts: a query error,
    // the server's size limit, a lost connection), what the sink had is void.
    DboAnswer request(const DboRequest &req, const AnswerSink &sink = nullptr);

    void disconnectFromServer();
    bool isConnected() const;

private:
    DboAnswer ensureConnected(const QString &host, quint16 port);
    // Waits for the next whole payload; on failure returns false with a failure answer in *error.
    bool waitPayload(QByteArray *payload, qint64 deadlineMs, DboAnswer *error);
    void drop();

    QTcpSocket *m_socket = nullptr;
    QString m_host;
    quint16 m_port = 0;
    bool m_ready = false;
    bool m_busy = false; // a request is waiting for its answer
    QElapsedTimer m_lastUse;
    DboFrameReader m_reader{DBO_MAX_ANSWER_FRAME};
    std::unique_ptr<DboSealer> m_sealRequests; // this session's keys, made by the handshake
    std::unique_ptr<DboSealer> m_openAnswers;
};

