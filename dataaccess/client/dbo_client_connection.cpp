#include "dataaccess/client/dbo_client_connection.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/app_paths.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/ini_file.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

TdbOClientConnection::TdbOClientConnection(QObject *parent) : QObject(parent) {}

TdbOClientConnection::~TdbOClientConnection()
{
    drop();
}

bool TdbOClientConnection::isConnected() const
{
    return m_ready && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TdbOClientConnection::disconnectFromServer()
{
    drop();
}

void TdbOClientConnection::drop()
{
    m_ready = false;
    m_reader.clear();
    m_sealRequests.reset();
    m_openAnswers.reset();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

bool TdbOClientConnection::waitPayload(QByteArray *payload, qint64 deadlineMs, DboAnswer *error)
{
    const QDeadlineTimer deadline(deadlineMs);
    // The screens go on repainting while we wait; a wait that lasts shows the hourglass too.
    constexpr qint64 kBusyAfterMs = 200;
    std::optional<BusyCursor> busy;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (!busy && waited.hasExpired(kBusyAfterMs))
            busy.emplace();
        m_reader.append(m_socket->readAll());
        if (m_reader.next(payload))
            return true;
        if (m_reader.failed()) {
            *error = DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                        QStringLiteral("The server sent a malformed answer"));
            drop();
            return false;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            *error = DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                        QStringLiteral("The connection to the server was lost"));
            drop();
            return false;
        }
        if (deadline.hasExpired()) {
            *error = DboAnswer::failure(DBO_STATUS_TIMEOUT,
                                        QStringLiteral("The server did not answer in time"));
            drop();
            return false;
        }
        // The server may live on this thread: keep processing events while waiting for it.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(m_socket, &QIODevice::readyRead, &loop, &QEventLoop::quit);
        connect(m_socket, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
        connect(m_socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        const qint64 slice = busy ? deadline.remainingTime() : qMin(deadline.remainingTime(),
                                                                      kBusyAfterMs - waited.elapsed());
        timer.start(int(qMax<qint64>(1, slice)));
        loop.exec(QEventLoop::AllEvents);
    }
}

DboAnswer TdbOClientConnection::ensureConnected(const QString &host, quint16 port)
{
    if (isConnected() && host == m_host && port == m_port && !m_lastUse.hasExpired(IdleReconnectMs))
        return DboAnswer{DBO_STATUS_OK, {}, {}};
    drop();
    if (port == 0 || host.isEmpty())
        return DboAnswer::failure(DBO_STATUS_CONNECT_FAILED,
                                  QStringLiteral("No server address or port: %1:%2").arg(host, Port));

    m_socket = new QTcpSocket(this);
    m_host = host;
    m_port = port;
    {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(m_socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
        connect(m_socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        m_socket->connectToHost(host, port);
        timer.start(ConnectTimeoutMs);
        if (m_socket->state() != QAbstractSocket::ConnectedState
            && m_socket->state() != QAbstractSocket::UnconnectedState)
            loop.exec(QEventLoop::AllEvents);
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        const QString why = m_socket->error() == QAbstractSocket::UnknownSocketError
            ? QStringLiteral("Connection timed out")
            : m_socket->errorString();
        drop();
        return DboAnswer::failure(DBO_STATUS_CONNECT_FAILED,
                                  QStringLiteral("%1:%2: %3").arg(host).arg(port).arg(why));
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);

    // Handshake: the server's challenge, our proof, the server's proof.
    DboAnswer error;
    QByteArray payload, serverNonce, serverProof;
    if (!waitPayload(&payload, ConnectTimeoutMs, &error))
        return error.Status == DBO_STATUS_CONNECTION_LOST
            ? DboAnswer::failure(DBO_STATUS_KEY_REFUSED, QStringLiteral("The server refused the connection"))
            : error;
    if (!decode_challenge(payload, &serverNonce)) {
        drop();
        return DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                  QStringLiteral("The server did not greet as a request server"));
    }
    if (ConnectionKey.isEmpty())
        ConnectionKey = dbo_connection_key();
    const QByteArray clientNonce = dbo_random_bytes(DBO_NONCE_SIZE);
    m_socket->write(dbo_frame(
        encode_auth(clientNonce, dbo_proof(ConnectionKey, "client", serverNonce, clientNonce))));
    if (!waitPayload(&payload, ConnectTimeoutMs, &error) || !decode_accept(payload, &serverProof)
        || !dbo_proof_matches(dbo_proof(ConnectionKey, "server", serverNonce, clientNonce), serverProof)) {
        drop();
        return DboAnswer::failure(DBO_STATUS_KEY_REFUSED,
                                  QStringLiteral("The server refused the connection key"));
    }
    m_sealRequests = std::make_unique<DboSealer>(ConnectionKey, "c2s", serverNonce, clientNonce);
    m_openAnswers = std::make_unique<DboSealer>(ConnectionKey, "s2c", serverNonce, clientNonce);
    m_ready = true;
    m_lastUse.start();
    return DboAnswer{DBO_STATUS_OK, {}, {}};
}

DboAnswer TdbOClientConnection::request(const DboRequest &req, const AnswerSink &sink)
{
    // Events run while we wait; one of them asking on this connection again would take our answer.
    if (m_busy)
        return DboAnswer::failure(DBO_STATUS_BUSY,
                                  QStringLiteral("The connection is still waiting for another answer"));
    m_busy = true;
    const struct Release {
        bool &flag;
        ~Release() { flag = false; }
    } release{m_busy};
    const QString host = Server.trimmed();
    DboAnswer state = ensureConnected(host, port_from_port_text(Port, PORT_TEXT_WHOLE));
    if (state.Status != DBO_STATUS_OK)
        return state;

    m_socket->write(dbo_frame(m_sealRequests->seal(encode_request(req))));
    const auto malformed = [this] {
        drop(); // the rest of the answer may still come: the connection cannot be used again
        return DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                  QStringLiteral("The server sent a malformed answer"));
    };
    QList<QStringList> parts; // gathered here when there is no sink
    for (;;) {
        // The time-out runs per frame: a server that sends parts is at work on the answer.
        QByteArray sealed, payload;
        DboAnswer error;
        if (!waitPayload(&sealed, TimeoutMs, &error))
            return error;
        if (!m_openAnswers->open(sealed, &payload)) {
            drop();
            return DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                      QStringLiteral("The server's answer was altered on the way"));
        }
        sealed.clear();
        const char kind = payload_kind(payload);
        if (kind == 'P') {
            if (sink ? !sink(payload) : !decode_answer_part(payload, &parts))
                return malformed();
            continue;
        }
        if (sink && kind == 'R' && DboAnswerReader(payload).status() == DBO_STATUS_OK) {
            if (!sink(payload))
                return malformed();
            m_lastUse.start();
            return DboAnswer{DBO_STATUS_OK, {}, {}};
        }
        DboAnswer answer;
        if (!decode_answer(payload, &answer))
            return malformed();
        m_lastUse.start();
        if (answer.Status == DBO_STATUS_OK && !parts.isEmpty()) {
            parts.append(std::move(answer.Records));
            answer.Records = std::move(parts);
        }
        return answer;
    }
}
