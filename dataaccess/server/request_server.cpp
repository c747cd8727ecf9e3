#include "dataaccess/server/request_server.h"

#include "dataaccess/server/server_objects.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWaitCondition>
#include <QtEndian>

#include <deque>
#include <functional>
#include <vector>

// ---- the workers ----

// The parts of a session's answer on their way from its worker to the socket. The worker waits while
// more than kMaxQueued bytes have not reached the network yet, so a slow client does not make the server
// hold the whole answer after all; a session that closes wakes it, and its query stops.
class Outflow
{
public:
    static constexpr qint64 kMaxQueued = 4 * 1024 * 1024;

    // On the worker: room for n more bytes, false when the session has closed.
    bool reserve(qint64 n)
    {
        QMutexLocker lock(&m_mutex);
        while (!m_closed && m_posted + m_inSocket > kMaxQueued)
            m_room.wait(&m_mutex);
        if (m_closed)
            return false;
        m_posted += n;
        return true;
    }
    // On the server's thread: n posted bytes went to the socket, which still holds inSocket unsent.
    void written(qint64 n, qint64 inSocket)
    {
        QMutexLocker lock(&m_mutex);
        m_posted -= n;
        m_inSocket = inSocket;
        m_room.wakeAll();
    }
    void close()
    {
        QMutexLocker lock(&m_mutex);
        m_closed = true;
        m_room.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_room;
    qint64 m_posted = 0;
    qint64 m_inSocket = 0;
    bool m_closed = false;
};

// Threads that run requests. Each opens its own attachment on its first request and keeps it; a
// request goes to whichever worker is free, so the requests of one client may run on several of them.
class WorkerPool
{
public:
    struct Job
    {
        DboRequest request;
        // The session's answer sealer: a session's next job comes after its answer was sealed.
        std::shared_ptr<DboSealer> seal;
        std::shared_ptr<Outflow> flow;
        // Gets each sealed payload, on the worker's thread: the parts of the answer, then the last.
        std::function<void(QByteArray sealed, bool last)> done;
    };

    WorkerPool(RequestBroker *broker, const ServerDatabase &database, const ServerSettings &settings,
               std::shared_ptr<PacketStore> packets)
        : m_broker(broker), m_database(database), m_settings(settings), m_packets(std::move(packets))
    {
        const int n = qMax(1, settings.Workers);
        for (int i = 0; i < n; ++i) {
            QThread *t = QThread::create([this] { run(); });
            t->setObjectName(QStringLiteral("request worker %1").arg(i + 1));
            t->start();
            m_threads.push_back(t);
        }
    }

    ~WorkerPool()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stopping = true;
            m_queue.clear();
            m_wake.wakeAll();
        }
        for (QThread *t : m_threads) {
            t->wait();
            delete t;
        }
    }

    void submit(Job job)
    {
        QMutexLocker lock(&m_mutex);
        m_queue.push_back(std::move(job));
        m_wake.wakeOne();
    }

    void setOnline(bool online)
    {
        QMutexLocker lock(&m_mutex);
        m_online = online;
        m_wake.wakeAll();
        while (!online && m_attached > 0)
            m_detached.wait(&m_mutex);
    }

private:
    void run()
    {
        const QString name = QStringLiteral("request-worker-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
            db.setDatabaseName(m_database.File);
            db.setUserName(m_database.User);
            db.setPassword(m_database.Password);
            db.setConnectOptions(m_database.Options);
            ServerContext context;
            context.Packets = m_packets;
            context.LockTimeoutSec = m_settings.LockTimeoutSec;
            context.MaxAnswerBytes = m_settings.MaxAnswerBytes;
            bool attached = false;
            auto detach = [&] {
                context.Queries.reset(); // its statements belong to the attachment
                db.close();
                attached = false;
            };
            QMutexLocker lock(&m_mutex);
            for (;;) {
                while (!m_stopping && m_queue.empty() && !(attached && !m_online))
                    m_wake.wait(&m_mutex);
                if (m_stopping)
                    break;
                if (attached && !m_online) {
                    detach();
                    --m_attached;
                    m_detached.wakeAll();
                    continue;
                }
                Job job = std::move(m_queue.front());
                m_queue.pop_front();
                const bool online = m_online;
                if (online && !attached) {
                    attached = true; // counted before the attachment exists, so setOnline waits for it
                    ++m_attached;
                }
                lock.unlock();

                if (online && !db.isOpen() && !db.open())
                    qWarning("Request worker cannot attach: %s", qPrintable(db.lastError().text()));
                context.Database = online && db.isOpen() ? db : QSqlDatabase();
                // An object may answer before it ends (the first page of a large answer); the client
                // then sends its next request while this worker still fetches.
                // A large answer leaves in parts while it is fetched.
                bool answered = false;
                context.AnswerNow = [&job, &answered](const QByteArray &payload) {
                    const bool part = payload_kind(payload) == 'P';
                    if (!part)
                        answered = true;
                    else if (!job.flow->reserve(4 + payload.size() + DboSealer::Overhead))
                        return false;
                    job.done(job.seal->seal(payload), !part);
                    return true;
                };
                const DboAnswer answer = m_broker->dispatch(job.request, context);
                context.AnswerNow = nullptr;
                if (!answered)
                    job.done(job.seal->seal(encode_answer(answer)), true);

                lock.relock();
            }
            if (attached)
                --m_attached;
            lock.unlock();
            detach();
            context.Database = QSqlDatabase();
        }
        QSqlDatabase::removeDatabase(name);
    }

    RequestBroker *m_broker;
    const ServerDatabase m_database;
    const ServerSettings m_settings;
    std::shared_ptr<PacketStore> m_packets;
    std::vector<QThread *> m_threads;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_detached;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    bool m_online = true;
    int m_attached = 0;
};

// ---- the connections ----

// Lives on the server's own thread: accepts, greets, checks the key, opens and seals frames, hands
// requests to the workers and writes their answers.
class ServerIo : public QObject
{
public:
    ServerIo(const QByteArray &key, const ServerSettings &settings, WorkerPool *pool, std::atomic<int> *clients)
        : m_key(key), m_settings(settings), m_pool(pool), m_clients(clients)
    {
    }

    bool listen(quint16 port, const QHostAddress &address, quint16 *bound, QString *error)
    {
        m_server = new QTcpServer(this);
        m_server->setMaxPendingConnections(1024);
        connect(m_server, &QTcpServer::newConnection, this, &ServerIo::onNewConnection);
        if (!m_server->listen(address, port)) {
            *error = m_server->errorString();
            return false;
        }
        *bound = m_server->serverPort();
        m_idle = new QTimer(this);
        connect(m_idle, &QTimer::timeout, this, &ServerIo::checkIdle);
        m_idle->start(qMax(1, m_settings.CheckIntervalMs));
        return true;
    }

    void shutdown()
    {
        if (m_idle)
            m_idle->stop();
        if (m_server)
            m_server->close();
        const QList<QTcpSocket *> sockets = m_sessions.keys();
        for (QTcpSocket *s : sockets)
            drop(s);
    }

    // A worker's answer or a part of it; the session may be gone meanwhile.
    void deliver(quint64 id, const QByteArray &sealed, bool last)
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

private:
    struct Session
    {
        quint64 id = 0;
        QByteArray serverNonce;
        QHostAddress address;
        bool greeted = false;
        bool authenticated = false;
        bool busy = false; // a request of it is with the workers
        DboFrameReader reader{DBO_MAX_HANDSHAKE_FRAME};
        std::unique_ptr<DboSealer> openRequests;
        std::shared_ptr<DboSealer> sealAnswers;
        std::shared_ptr<Outflow> flow = std::make_shared<Outflow>();
        QElapsedTimer since; // last activity of a proven client
    };

    void onNewConnection()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            const QHostAddress address = socket->peerAddress();
            int unproven = 0, fromThere = 0;
            for (const Session *s : std::as_const(m_sessions)) {
                if (s->authenticated)
                    continue;
                ++unproven;
                if (s->address.isEqual(address))
                    ++fromThere;
            }
            // Connections that have proven nothing are few and short-lived, so a machine without the
            // key cannot take every place.
            if (unproven >= m_settings.MaxUnproven || fromThere >= m_settings.MaxUnprovenPerAddress) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            auto *session = new Session;
            session->id = ++m_lastId;
            session->address = address;
            session->serverNonce = dbo_random_bytes(DBO_NONCE_SIZE);
            m_sessions.insert(socket, session);
            m_byId.insert(session->id, socket);
            m_clients->store(int(m_sessions.size()));
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // Large answers leave in few writes when the kernel may buffer more of them.
            socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4 * 1024 * 1024);
            connect(socket, &QIODevice::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QIODevice::bytesWritten, this, [session, socket] {
                session->since.restart(); // an answer on its way: the client reads
                session->flow->written(0, socket->bytesToWrite());
            });
            connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { drop(socket); });
            // The pause holds only this connection; the deadline runs from the connect and no byte the
            // client sends moves it.
            QTimer::singleShot(qMax(0, m_settings.ConnectPauseMs), socket, [this, socket] { greet(socket); });
            QTimer::singleShot(qMax(1, m_settings.HandshakeTimeoutMs), socket, [this, socket] {
                const Session *s = m_sessions.value(socket);
                if (s && !s->authenticated)
                    drop(socket);
            });
        }
    }

    void greet(QTcpSocket *socket)
    {
        Session *session = m_sessions.value(socket);
        if (!session)
            return;
        session->greeted = true;
        socket->write(dbo_frame(encode_challenge(session->serverNonce)));
        process(socket);
    }

    void onReadyRead(QTcpSocket *socket)
    {
        Session *session = m_sessions.value(socket);
        if (!session)
            return;
        session->reader.append(socket->readAll());
        // A client waits for each answer; one that piles up more than a whole request meanwhile is not
        // one of ours.
        if (session->busy && session->reader.bufferedSize() > qsizetype(DBO_MAX_REQUEST_FRAME) + 64) {
            drop(socket);
            return;
        }
        process(socket);
    }

    void process(QTcpSocket *socket)
    {
        Session *session = m_sessions.value(socket);
        QByteArray frame;
        while (session && session->greeted && !session->busy && session->reader.next(&frame)) {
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
                session->reader.setMaxFrame(DBO_MAX_REQUEST_FRAME + DboSealer::Overhead);
                session->openRequests = std::make_unique<DboSealer>(m_key, "c2s", session->serverNonce, clientNonce);
                session->sealAnswers = std::make_shared<DboSealer>(m_key, "s2c", session->serverNonce, clientNonce);
                socket->write(dbo_frame(encode_accept(dbo_proof(m_key, "server", session->serverNonce,
                                                                clientNonce))));
                session->since.start();
                continue;
            }
            QByteArray payload;
            DboRequest request;
            if (!session->openRequests->open(frame, &payload)) {
                qWarning("Request server: a frame from %s does not open with its session's key, "
                         "connection closed", qPrintable(session->address.toString()));
                drop(socket);
                return;
            }
            if (!decode_request(payload, &request)) {
                qWarning("Request server: malformed request from %s, connection closed",
                         qPrintable(session->address.toString()));
                drop(socket);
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
            m_pool->submit({std::move(request), session->sealAnswers, session->flow, done});
        }
        if (session && session->reader.failed()) {
            qWarning("Request server: frame too large from %s, connection closed",
                     qPrintable(session->address.toString()));
            drop(socket);
        }
    }

    void drop(QTcpSocket *socket)
    {
        Session *session = m_sessions.take(socket);
        if (!session)
            return;
        session->flow->close(); // a worker sending it an answer stops
        m_byId.remove(session->id);
        delete session;
        m_clients->store(int(m_sessions.size()));
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }

    void checkIdle()
    {
        const QList<QTcpSocket *> sockets = m_sessions.keys();
        for (QTcpSocket *s : sockets) {
            const Session *session = m_sessions.value(s);
            // Idle, or no longer reading an answer whose worker waits to send more.
            const bool stalled = !session->busy || s->bytesToWrite() > 0;
            if (session->authenticated && stalled && session->since.hasExpired(m_settings.ClientTimeoutMs))
                drop(s);
        }
    }

    const QByteArray m_key;
    const ServerSettings m_settings;
    WorkerPool *m_pool;
    std::atomic<int> *m_clients;
    QTcpServer *m_server = nullptr;
    QTimer *m_idle = nullptr;
    QHash<QTcpSocket *, Session *> m_sessions;
    QHash<quint64, QTcpSocket *> m_byId;
    quint64 m_lastId = 0;
};

// ---- the server ----

RequestServer::RequestServer(RequestBroker *broker, std::shared_ptr<PacketStore> packets, QObject *parent)
    : QObject(parent), m_broker(broker), m_packets(std::move(packets))
{
}

RequestServer::~RequestServer()
{
    close();
}

bool RequestServer::listen(quint16 port, const QHostAddress &address)
{
    close();
    m_pool = std::make_unique<WorkerPool>(m_broker, m_database, Settings, m_packets);
    m_io = new ServerIo(m_key, Settings, m_pool.get(), &m_clients);
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("request server"));
    m_io->moveToThread(m_thread);
    m_thread->start();
    bool ok = false;
    quint16 bound = 0;
    QString error;
    QMetaObject::invokeMethod(
        m_io, [&] { ok = m_io->listen(port, address, &bound, &error); }, Qt::BlockingQueuedConnection);
    if (!ok) {
        close();
        m_error = error;
        return false;
    }
    m_port = bound;
    m_error.clear();
    return true;
}

void RequestServer::close()
{
    if (m_io)
        QMetaObject::invokeMethod(m_io, [this] { m_io->shutdown(); }, Qt::BlockingQueuedConnection);
    // Queries still filling packet files stop, and requests waiting for their rows give up.
    if (m_packets)
        m_packets->stopAll();
    m_pool.reset(); // waits for the requests that run
    if (m_thread) {
        // The sockets were deleted later; the thread's last events do that before it ends.
        QMetaObject::invokeMethod(m_io, [this] { m_io->deleteLater(); });
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        m_io = nullptr;
    }
    m_port = 0;
    m_clients.store(0);
}

bool RequestServer::isListening() const
{
    return m_io != nullptr;
}

void RequestServer::detach()
{
    if (m_pool)
        m_pool->setOnline(false);
}

void RequestServer::attach()
{
    if (m_pool)
        m_pool->setOnline(true);
}
