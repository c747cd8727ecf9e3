#include "dataaccess/client/dbo_client_connection.h"

#include "dataaccess/client/message_language.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/app_paths.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/ini_file.h"
#include "dataaccess/wire/dbo_login.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QTcpSocket>
#include <QTimer>

#include <limits>
#include <optional>

namespace {

// The connections of this program, for a session renewed on one of them.
QMutex &connections_mutex()
{
    static QMutex m;
    return m;
}
QList<TdbOClientConnection *> &all_connections()
{
    static QList<TdbOClientConnection *> list;
    return list;
}

} // namespace

TdbOClientConnection::TdbOClientConnection(QObject *parent)
    : QObject(parent)
{
    QMutexLocker lock(&connections_mutex());
    all_connections().append(this);
}

TdbOClientConnection::~TdbOClientConnection()
{
    {
        QMutexLocker lock(&connections_mutex());
        all_connections().removeOne(this);
    }
    drop();
}

void TdbOClientConnection::renewSession(const QString &oldToken, const QString &fresh)
{
    const QString old = oldToken; // the caller's may be a connection's own, which changes below
    if (old.isEmpty() || fresh.isEmpty())
        return;
    QMutexLocker lock(&connections_mutex());
    for (TdbOClientConnection *c : std::as_const(all_connections()))
        if (c->SessionToken == old) {
            c->SessionToken = fresh;
            if (c->m_joinedToken == old)
                c->m_joinedToken = fresh;
        }
}

bool TdbOClientConnection::isConnected() const
{
    return m_link == Link::Ready && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TdbOClientConnection::adoptSession(const QString &token)
{
    SessionToken = token;
    m_joinedToken = token;
    m_joinedLinkNo = m_linkNo;
}

DboAnswer TdbOClientConnection::connectToServer()
{
    return ensureConnected(Server.trimmed(), port_from_port_text(Port, PORT_TEXT_WHOLE));
}

void TdbOClientConnection::disconnectFromServer()
{
    drop();
}

void TdbOClientConnection::drop()
{
    fail(DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                            QStringLiteral("The connection to the server was closed")));
}

void TdbOClientConnection::fail(const DboAnswer &error)
{
    // A request whose answer was on its way gets this failure when it looks again.
    if (m_onWire) {
        m_onWire->failure = error;
        m_onWire->ended = true;
        m_onWire = nullptr;
    }
    if (m_link != Link::Ready && m_link != Link::Closed)
        m_linkFailure = error;
    m_link = Link::Closed;
    m_reader.clear();
    m_sealRequests.reset();
    m_openAnswers.reset();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    ++m_steps;
    emit progressed();
}

bool TdbOClientConnection::routeFrame(const QByteArray &frame)
{
    switch (m_link) {
    case Link::AwaitChallenge: {
        if (!decode_challenge(frame, &m_serverNonce)) {
            fail(DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                    QStringLiteral("The server did not greet as a request server")));
            return false;
        }
        if (ConnectionKey.isEmpty())
            ConnectionKey = dbo_connection_key();
        m_clientNonce = dbo_random_bytes(DBO_NONCE_SIZE);
        m_socket->write(dbo_frame(
            encode_auth(m_clientNonce, dbo_proof(ConnectionKey, "client", m_serverNonce, m_clientNonce))));
        m_link = Link::AwaitAccept;
        return true;
    }
    case Link::AwaitAccept: {
        QByteArray serverProof;
        if (!decode_accept(frame, &serverProof)
            || !dbo_proof_matches(dbo_proof(ConnectionKey, "server", m_serverNonce, m_clientNonce),
                                  serverProof)) {
            fail(DboAnswer::failure(DBO_STATUS_KEY_REFUSED,
                                    QStringLiteral("The server refused the connection key")));
            return false;
        }
        m_sealRequests = std::make_unique<DboSealer>(ConnectionKey, "c2s", m_serverNonce, m_clientNonce);
        m_openAnswers = std::make_unique<DboSealer>(ConnectionKey, "s2c", m_serverNonce, m_clientNonce);
        m_link = Link::Ready;
        m_lastUse.start();
        return true;
    }
    case Link::Ready: {
        QByteArray payload;
        if (!m_onWire) {
            fail(DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                    QStringLiteral("The server sent an answer nobody asked for")));
            return false;
        }
        if (!m_openAnswers->open(frame, &payload)) {
            fail(DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                    QStringLiteral("The server's answer was altered on the way")));
            return false;
        }
        Exchange *owner = m_onWire;
        // Every answer ends with one payload that is not a part.
        if (payload_kind(payload) != 'P') {
            owner->ended = true;
            m_onWire = nullptr;
        }
        owner->payloads.append(std::move(payload));
        return true;
    }
    default:
        fail(DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                QStringLiteral("The server sent a malformed answer")));
        return false;
    }
}

bool TdbOClientConnection::routeFrames()
{
    if (!m_socket)
        return true;
    m_reader.append(m_socket->readAll());
    bool routed = false;
    QByteArray frame;
    while (m_socket && m_reader.next(&frame)) {
        routed = true;
        if (!routeFrame(frame))
            return false;
    }
    if (m_reader.failed()) {
        fail(DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                QStringLiteral("The server sent a malformed answer")));
        return false;
    }
    if (routed) {
        ++m_steps;
        emit progressed();
    }
    return true;
}

bool TdbOClientConnection::waitUntil(const std::function<bool()> &done, qint64 timeoutMs, DboAnswer *error)
{
    QDeadlineTimer deadline(timeoutMs);
    // The screens go on repainting while we wait; a wait that lasts shows the hourglass too.
    constexpr qint64 kBusyAfterMs = 200;
    std::optional<BusyCursor> busy;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (!busy && waited.hasExpired(kBusyAfterMs))
            busy.emplace();
        const quint64 stepsBefore = m_steps;
        routeFrames();
        if (done())
            return true;
        if (m_steps != stepsBefore)
            deadline.setRemainingTime(timeoutMs); // the server is at work: the time-out runs per frame
        if (m_link == Link::Closed) {
            *error = m_linkFailure.value_or(DboAnswer::failure(
                DBO_STATUS_CONNECTION_LOST, QStringLiteral("The connection to the server was lost")));
            return false;
        }
        if (m_link != Link::Connecting && m_socket->state() != QAbstractSocket::ConnectedState) {
            // A server that closes during the handshake did not take us.
            *error = m_link == Link::Ready
                         ? DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                              QStringLiteral("The connection to the server was lost"))
                         : DboAnswer::failure(DBO_STATUS_KEY_REFUSED,
                                              QStringLiteral("The server refused the connection"));
            fail(*error);
            return false;
        }
        if (deadline.hasExpired()) {
            *error = m_link == Link::Connecting
                         ? DboAnswer::failure(
                             DBO_STATUS_CONNECT_FAILED,
                             QStringLiteral("%1:%2: Connection timed out").arg(m_host).arg(m_port))
                         : DboAnswer::failure(DBO_STATUS_TIMEOUT,
                                              QStringLiteral("The server did not answer in time"));
            fail(*error);
            return false;
        }
        // The server may live on this thread: keep processing events while waiting for it. A request
        // made by one of those events reads what comes meanwhile and tells us through progressed().
        // Keys and clicks wait: handled now they would reach the window that had the focus when the
        // request began, so an Esc typed while a screen opens would close the list under it.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &TdbOClientConnection::progressed, &loop, &QEventLoop::quit);
        connect(m_socket, &QIODevice::readyRead, &loop, &QEventLoop::quit);
        connect(m_socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
        connect(m_socket, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
        connect(m_socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        const qint64 slice =
            busy ? deadline.remainingTime() : qMin(deadline.remainingTime(), kBusyAfterMs - waited.elapsed());
        timer.start(int(qBound<qint64>(qint64(1), slice, qint64(std::numeric_limits<int>::max()))));
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) < 0) {
            // A loop that does not run: this thread's loops were told to end (the program ends, as on
            // SIGTERM) and every loop returns at once until the program's own one has. No event is
            // handled any more, so no answer can come in; waiting on would only spin until the time-out.
            *error = DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                        QStringLiteral("The program is ending: the request was given up"));
            fail(*error);
            return false;
        }
    }
}

DboAnswer TdbOClientConnection::ensureConnected(const QString &host, quint16 port)
{
    DboAnswer error;
    // Another request lower on the stack may be connecting: this one waits for that connection.
    if (m_link != Link::Ready && m_link != Link::Closed) {
        if (!waitUntil([this] { return m_link == Link::Ready; }, ConnectTimeoutMs, &error))
            return error;
    }
    if (isConnected() && host == m_host && port == m_port && !m_lastUse.hasExpired(IdleReconnectMs))
        return DboAnswer{DBO_STATUS_OK, {}, {}};
    drop();
    m_linkFailure.reset();
    if (port == 0 || host.isEmpty())
        return DboAnswer::failure(DBO_STATUS_CONNECT_FAILED,
                                  QStringLiteral("No server address or port: %1:%2").arg(host, Port));

    m_socket = new QTcpSocket(this);
    ++m_linkNo;
    m_host = host;
    m_port = port;
    m_link = Link::Connecting;
    connect(m_socket, &QAbstractSocket::connected, this, [this] {
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
        m_link = Link::AwaitChallenge; // the server speaks first
        ++m_steps;
        emit progressed();
    });
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] {
        if (m_link != Link::Connecting)
            return;
        const QString why = m_socket->error() == QAbstractSocket::UnknownSocketError
                                ? QStringLiteral("Connection timed out")
                                : m_socket->errorString();
        fail(DboAnswer::failure(DBO_STATUS_CONNECT_FAILED,
                                QStringLiteral("%1:%2: %3").arg(m_host).arg(m_port).arg(why)));
    });
    m_socket->connectToHost(host, port);
    if (!waitUntil([this] { return m_link != Link::Connecting; }, ConnectTimeoutMs, &error))
        return error;

    // Handshake: the server's challenge, our proof, the server's proof; routeFrame answers each.
    if (!waitUntil([this] { return m_link == Link::Ready; }, ConnectTimeoutMs, &error))
        return error;
    return DboAnswer{DBO_STATUS_OK, {}, {}};
}

DboAnswer TdbOClientConnection::request(const DboRequest &req, const AnswerSink &sink)
{
    // Each request made while another waits nests one more wait inside it; a screen whose timer keeps
    // firing during a very slow answer must not nest them until the stack runs out.
    constexpr int kMaxNestedRequests = 32;
    thread_local int nested = 0;
    if (nested >= kMaxNestedRequests)
        return DboAnswer::failure(DBO_STATUS_BUSY,
                                  QStringLiteral("Too many requests are waiting inside one another; this one "
                                                 "was not sent"));
    ++nested;
    const auto unnest = qScopeGuard([] { --nested; });
    const QString host = Server.trimmed();
    Exchange mine;
    // A request lower on the stack may still be waiting for its answer: read it for that one first, so
    // that the connection is free to carry ours.
    for (;;) {
        DboAnswer error;
        if (m_onWire && !waitUntil([this] { return m_onWire == nullptr; }, TimeoutMs, &error))
            return error;
        DboAnswer state = ensureConnected(host, port_from_port_text(Port, PORT_TEXT_WHOLE));
        if (state.Status != DBO_STATUS_OK)
            return state;
        // Connecting ran events, and a request made by one of them went first; its answer is all read.
        if (!m_onWire && isConnected())
            break;
    }

    // A connection opened anew (or given another session) presents the session first.
    if (!SessionToken.isEmpty() && (m_joinedLinkNo != m_linkNo || m_joinedToken != SessionToken)) {
        m_joinedLinkNo = m_linkNo;
        m_joinedToken = SessionToken;
        DboRequest join;
        join.FunctionCode = kDboLoginFunction;
        join.SQL = QStringList{kDboJoinAction, SessionToken};
        const DboAnswer joined = request(join);
        if (joined.Status != DBO_STATUS_OK) {
            m_joinedToken.clear();
            return joined;
        }
        if (!isConnected() || m_onWire)
            return request(req, sink); // the connection went or another request took it meanwhile
    }

    // The server's own texts in the answer come in the language of the messages in force here.
    DboRequest sent = req;
    if (sent.Language.isEmpty())
        sent.Language = message_language_code();
    m_socket->write(dbo_frame(m_sealRequests->seal(encode_request(sent))));
    m_onWire = &mine;
    // Leaving before the whole answer came (a sink that refused a part, an exception): the rest of it would
    // reach a request that is gone, so the connection is not used again.
    const auto leave = qScopeGuard([this, &mine] {
        if (m_onWire == &mine)
            drop();
    });
    const auto malformed = [this] {
        drop(); // the rest of the answer may still come: the connection cannot be used again
        return DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                  QStringLiteral("The server sent a malformed answer"));
    };
    QList<QStringList> parts; // gathered here when there is no sink
    for (;;) {
        if (mine.payloads.isEmpty()) {
            if (mine.failure)
                return *mine.failure;
            DboAnswer error;
            if (!waitUntil([&mine] { return !mine.payloads.isEmpty() || mine.ended; }, TimeoutMs, &error))
                return mine.failure.value_or(error);
            continue;
        }
        const QByteArray payload = mine.payloads.takeFirst();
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

#include "moc_dbo_client_connection.cpp"
