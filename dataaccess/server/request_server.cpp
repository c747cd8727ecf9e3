#include "dataaccess/server/request_server.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/fb_marked_statements.h"
#include "dataaccess/server/server_objects.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWaitCondition>
#include <QtEndian>

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <vector>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/resource.h>

// ---- the workers ----

// The parts of a session's answer on their way from its worker to the socket. The worker waits while
// more than kMaxQueued bytes have not reached the network yet, so a slow client does not make the server
// hold the whole answer after all; a session that closes wakes it, and its query stops.
//
// The window is a few parts, not megabytes: a worker runs ahead of its client by this much plus what the
// kernel buffers for the socket (kSendBuffer), and until it waits it is a running worker, counted against
// MaxWorkers and using a core. With a window of many megabytes, forty readers that take nothing kept the
// pool's workers fetching for seconds before any of them parked, and a clerk's one-row query waited
// behind them. A reader that keeps up never reaches the window.
class Outflow
{
public:
    static constexpr qint64 kMaxQueued = 4 * DBO_ANSWER_PART_BYTES;
    static constexpr int kSendBuffer = 512 * 1024;

    // On the worker: room for n more bytes, false when the session has closed. A reader that makes no room
    // within slowAfterMs is slow: waiting is told when the worker starts and stops waiting for it; when it
    // answers false to the start, the worker may not wait, and false comes back at once.
    bool reserve(qint64 n, int slowAfterMs, const std::function<bool(bool)> &waiting)
    {
        QMutexLocker lock(&m_mutex);
        bool waited = false;
        const QDeadlineTimer slow(slowAfterMs);
        while (!m_closed && m_posted + m_inSocket > kMaxQueued) {
            if (!waited && !slow.hasExpired()) {
                m_room.wait(&m_mutex, slow);
                continue;
            }
            if (!waited) {
                lock.unlock();
                if (!waiting(true))
                    return false;
                waited = true;
                lock.relock();
                continue;
            }
            m_room.wait(&m_mutex);
        }
        if (waited) {
            lock.unlock();
            waiting(false);
            lock.relock();
        }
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

namespace {

isc_db_handle attachment_handle(const QSqlDatabase &db)
{
    const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    return h.isValid() && h.constData() ? *static_cast<const isc_db_handle *>(h.constData()) : 0;
}

// Whether a request changes the schema: its statements then must not wait for the tables and procedures
// that the workers' kept statements hold. The first word of each statement tells, after blanks and
// comments.
bool changes_schema(const DboRequest &request)
{
    static const QStringList words = {QStringLiteral("CREATE"),  QStringLiteral("ALTER"),
                                      QStringLiteral("DROP"),    QStringLiteral("RECREATE"),
                                      QStringLiteral("COMMENT"), QStringLiteral("GRANT"),
                                      QStringLiteral("REVOKE"),  QStringLiteral("DECLARE")};
    for (const QString &statement : request.SQL) {
        const QStringView s = sql_statement_start(statement);
        qsizetype n = 0;
        while (n < s.size() && s.at(n).isLetter())
            ++n;
        for (const QString &w : words)
            if (s.left(n).compare(w, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

} // namespace

// Threads that run requests, each with its own attachment, opened on its first request and kept; a
// request goes to whichever worker is free, so the requests of one client may run on several of them.
//
// No few clients can take the pool: a request whose client is gone is cancelled in the engine at once;
// while requests wait and the running ones have run longer than SlowRequestMs (a locked row, a long
// query), more threads start, up to MaxWorkers, and end again when they have had nothing to do for
// SpareIdleMs; a connection's requests take no more than a fair share of the workers while other
// connections' requests wait. A worker waiting for its client to read a large answer does not count
// toward MaxWorkers at all: slow readers cannot starve the others. Such workers are bounded by
// MaxParkedWorkers of their own; past it the reader that would hold one more has its answer refused.
class WorkerPool
{
public:
    struct Job
    {
        quint64 session = 0;
        QString client; // the client's address
        DboRequest request;
        // The session's answer sealer: a session's next job comes after its answer was sealed.
        std::shared_ptr<DboSealer> seal;
        std::shared_ptr<Outflow> flow;
        // Gets each sealed payload, on the worker's thread: the parts of the answer, then the last.
        std::function<void(QByteArray sealed, bool last)> done;
    };

    WorkerPool(RequestBroker *broker, const ServerDatabase &database, const ServerSettings &settings,
               std::shared_ptr<PacketStore> packets)
        : m_broker(broker)
        , m_database(database)
        , m_settings(settings)
        , m_packets(std::move(packets))
    {
        m_core = qMax(1, settings.Workers);
        m_max = qMax(m_core, settings.MaxWorkers);
        m_maxParked = qMax(0, settings.MaxParkedWorkers);
        m_maxParkedPerAddress = qMax(0, settings.MaxParkedWorkersPerAddress);
        QMutexLocker lock(&m_mutex);
        for (int i = 0; i < m_core; ++i)
            startThread();
        m_monitor = QThread::create([this] { monitor(); });
        m_monitor->setObjectName(QStringLiteral("request worker monitor"));
        m_monitor->start();
    }

    ~WorkerPool()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stopping = true;
            m_queue.clear();
            // What still runs stops now rather than when it ends by itself.
            for (const auto &slot : m_slots)
                if (slot->session)
                    cancelSlot(*slot);
            m_wake.wakeAll();
            m_monitorWake.wakeAll();
        }
        m_monitor->wait();
        delete m_monitor;
        for (const auto &slot : m_slots) {
            slot->thread->wait();
            delete slot->thread;
        }
    }

    void submit(Job job)
    {
        QMutexLocker lock(&m_mutex);
        m_queue.push_back(std::move(job));
        m_wake.wakeOne();
        m_monitorWake.wakeOne();
    }

    // The connection has gone: its waiting requests are dropped and its running ones cancelled.
    // Its requests are told to stop before whoever was logged in on it is forgotten: a login still running
    // there sees the stop and keeps nothing for a connection that is gone.
    void cancel(quint64 session)
    {
        {
            QMutexLocker lock(&m_mutex);
            for (auto it = m_queue.begin(); it != m_queue.end();)
                it = it->session == session ? m_queue.erase(it) : it + 1;
            for (const auto &slot : m_slots)
                if (slot->session == session)
                    cancelSlot(*slot);
        }
        m_broker->connectionGone(session);
    }

    void setOnline(bool online)
    {
        QMutexLocker lock(&m_mutex);
        m_online = online;
        m_wake.wakeAll();
        while (!online && m_attached > 0)
            m_detached.wait(&m_mutex);
    }

    int threadCount()
    {
        QMutexLocker lock(&m_mutex);
        return m_live;
    }

private:
    struct Slot
    {
        QThread *thread = nullptr;
        quint64 session = 0;           // whose request runs; 0 while idle
        isc_db_handle db = 0;          // its attachment while a request runs there
        QElapsedTimer since;           // when the request started
        bool parked = false;           // waits for its client to read
        QString client;                // the address of that client
        bool cancelled = false;        // a cancel reached its attachment, which is opened anew afterwards
        bool finished = false;         // the thread has ended
        int epoch = 0;                 // the last request for dropping kept statements it has followed
        std::atomic<bool> stop{false}; // its request's client has gone
    };

    // Under m_mutex.
    void startThread()
    {
        auto slot = std::make_unique<Slot>();
        Slot *s = slot.get();
        s->epoch = m_epoch;
        s->thread = QThread::create([this, s] { run(s); });
        s->thread->setObjectName(QStringLiteral("request worker %1").arg(++m_started));
        m_slots.push_back(std::move(slot));
        ++m_live;
        s->thread->start();
    }

    // Under m_mutex.
    void cancelSlot(Slot &slot)
    {
        slot.stop = true;
        slot.cancelled = true;
        if (slot.db)
            fb_cancel_running(slot.db);
    }

    // Under m_mutex: the first waiting job whose connection holds fewer workers than its share, or end.
    std::deque<Job>::iterator nextJob()
    {
        if (m_queue.empty())
            return m_queue.end();
        QHash<quint64, int> running;
        for (const auto &slot : m_slots)
            if (slot->session)
                ++running[slot->session];
        QSet<quint64> withWork(running.keyBegin(), running.keyEnd());
        for (const Job &job : m_queue)
            withWork.insert(job.session);
        const int share = qMax(1, qMin(qMax(2, m_core / 2), m_core / int(withWork.size())));
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
            if (running.value(it->session) < share)
                return it;
        return m_queue.end();
    }

    // Under m_mutex: how many more threads to start. A parked worker is replaced at once, so the usual
    // number of workers stays ready for the other clients while it waits for its reader (a request
    // arriving then does not wait for a thread to start). Beyond that, the waiting jobs: the running
    // requests that neither wait for their clients nor have run long count against the usual number of
    // workers; idle threads take jobs first.
    int threadsNeeded()
    {
        const int parked = parkedCount();
        const int room = std::min(m_max - (m_live - parked), m_max + m_maxParked - m_live);
        if (room <= 0)
            return 0;
        int needed = m_core - (m_live - parked);
        if (nextJob() != m_queue.end()) {
            int counted = 0, idle = 0;
            for (const auto &slot : m_slots) {
                if (slot->finished)
                    continue;
                if (!slot->session)
                    ++idle;
                else if (!slot->parked && !slot->since.hasExpired(m_settings.SlowRequestMs))
                    ++counted;
            }
            needed = std::max(needed, std::min(int(m_queue.size()) - idle, m_core - counted - idle));
        }
        return qBound(0, needed, room);
    }

    // Under m_mutex.
    int parkedCount() const
    {
        int n = 0;
        for (const auto &slot : m_slots)
            n += !slot->finished && slot->session && slot->parked;
        return n;
    }

    void monitor()
    {
        QMutexLocker lock(&m_mutex);
        while (!m_stopping) {
            std::vector<QThread *> ended;
            for (auto it = m_slots.begin(); it != m_slots.end();) {
                if ((*it)->finished) {
                    ended.push_back((*it)->thread);
                    it = m_slots.erase(it);
                } else {
                    ++it;
                }
            }
            if (!ended.empty()) {
                lock.unlock();
                for (QThread *t : ended) {
                    t->wait();
                    delete t;
                }
                lock.relock();
                continue;
            }
            for (int n = threadsNeeded(); n > 0; --n)
                startThread();
            if (m_queue.empty())
                m_monitorWake.wait(&m_mutex);
            else
                m_monitorWake.wait(&m_mutex, qMax(5, m_settings.SlowRequestMs / 5));
        }
    }

    // Whether the worker may wait for its slow client: not when as many wait for theirs already, in all
    // or for clients of its client's address.
    enum class Park { Granted, AllTaken, AddressTaken };
    Park park(Slot *slot, bool waiting)
    {
        QMutexLocker lock(&m_mutex);
        if (waiting && !slot->parked) {
            if (parkedCount() >= m_maxParked)
                return Park::AllTaken;
            int fromThere = 0;
            for (const auto &s : m_slots)
                fromThere += !s->finished && s->session && s->parked && s->client == slot->client;
            if (fromThere >= m_maxParkedPerAddress)
                return Park::AddressTaken;
        }
        slot->parked = waiting;
        m_monitorWake.wakeOne();
        return Park::Granted;
    }

    // The answer of a reader too slow to be waited for, as many others waiting already.
    DboAnswer slowReaderRefusal(const Job &job, Park parking) const
    {
        const bool here = parking == Park::AddressTaken;
        const int n = here ? m_maxParkedPerAddress : m_maxParked;
        qWarning("Request server: %s reads its answer slowly while %d workers wait for slow readers %s "
                 "already; its answer refused",
                 qPrintable(job.client), n, here ? "of that address" : "in all");
        const QString &language = job.request.Language;
        const QString why =
            here
                ? server_text(language,
                              QStringLiteral("this workstation read it too slowly while the server already "
                                             "waited for %1 other answers of this workstation to be read"),
                              QStringLiteral("本工作站读取太慢,而服务器已经在等待本工作站读取另外 %1 个回答"))
                : server_text(language,
                              QStringLiteral("this workstation read it too slowly while the server waited "
                                             "for %1 other slow readers"),
                              QStringLiteral("本工作站读取太慢,而服务器已经在等待另外 %1 个读取缓慢的连接"));
        return DboAnswer::failure(
            DBO_STATUS_QUERY_FAILED,
            server_text(language,
                        QStringLiteral("The server stopped sending this answer: %1. Narrow the query "
                                       "or try again later."),
                        QStringLiteral("服务器停止发送这个回答:%1。请缩小查询范围或稍后再试。"))
                .arg(why.arg(n)));
    }

    // Before a request that changes the schema: the other workers drop the statements they keep, which
    // hold the tables and procedures they use; those running a request do so when it ends.
    void dropKeptStatements(Slot *self, ServerContext &context)
    {
        context.Queries.reset();
        QMutexLocker lock(&m_mutex);
        const int epoch = ++m_epoch;
        self->epoch = epoch;
        m_wake.wakeAll();
        const QDeadlineTimer deadline(2000);
        for (;;) {
            bool waiting = false;
            for (const auto &slot : m_slots)
                waiting = waiting || (!slot->finished && !slot->session && slot->epoch != epoch);
            if (!waiting || !m_flushed.wait(&m_mutex, deadline))
                return;
        }
    }

    void run(Slot *slot)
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
            context.SaveLane = m_saveLane;
            context.MaxPieceBytes = m_settings.MaxPieceBytes;
            context.LockTimeoutSec = m_settings.LockTimeoutSec;
            context.MaxAnswerBytes = m_settings.MaxAnswerBytes;
            context.Stop = &slot->stop;
            bool attached = false;
            auto detach = [&] {
                context.Queries.reset();   // its statements belong to the attachment
                context.BoundUser.reset(); // and so does its user: a new attachment is bound anew
                context.OwnerLink.reset(); // the owner's attachment goes too (a restore replaces the file)
                db.close();
            };
            QElapsedTimer idle;
            idle.start();
            QMutexLocker lock(&m_mutex);
            for (;;) {
                if (m_stopping)
                    break;
                if (attached && !m_online) {
                    lock.unlock();
                    detach();
                    lock.relock();
                    attached = false;
                    --m_attached;
                    m_detached.wakeAll();
                    continue;
                }
                if (slot->epoch != m_epoch) {
                    slot->epoch = m_epoch;
                    lock.unlock();
                    context.Queries.reset();
                    lock.relock();
                    m_flushed.wakeAll();
                    continue;
                }
                const auto next = nextJob();
                if (next == m_queue.end()) {
                    // Parked workers do not count: the usual number stays ready beside them.
                    const bool spare = m_live - parkedCount() > m_core;
                    if (spare && idle.hasExpired(m_settings.SpareIdleMs))
                        break; // a thread started for a busy while, not needed now
                    if (m_live > m_core)
                        m_wake.wait(&m_mutex, QDeadlineTimer(qMax(1, m_settings.SpareIdleMs)));
                    else
                        m_wake.wait(&m_mutex);
                    continue;
                }
                Job job = std::move(*next);
                m_queue.erase(next);
                slot->session = job.session;
                slot->client = job.client;
                slot->since.start();
                slot->parked = false;
                slot->cancelled = false;
                slot->stop = false;
                const bool online = m_online;
                if (online && !attached) {
                    attached = true; // counted before the attachment exists, so setOnline waits for it
                    ++m_attached;
                }
                lock.unlock();

                if (online && !db.isOpen() && !db.open())
                    qWarning("Request worker cannot attach: %s", qPrintable(db.lastError().text()));
                context.Database = online && db.isOpen() ? db : QSqlDatabase();
                context.Session = job.session;
                context.Client = job.client;
                context.Language = job.request.Language;
                context.ReopenAttachment = false;
                context.LowPriority = false;
                context.ChangesSchema = changes_schema(job.request);
                if (online && db.isOpen() && context.ChangesSchema)
                    dropKeptStatements(slot, context);
                lock.relock();
                slot->db = online ? attachment_handle(db) : 0;
                const bool gone = slot->cancelled;
                lock.unlock();

                if (!gone) {
                    // An object may answer before it ends (the first page of a large answer); the client
                    // then sends its next request while this worker still fetches.
                    // A large answer leaves in parts while it is fetched.
                    bool answered = false;
                    Park parking = Park::Granted;
                    context.AnswerNow = [this, slot, &job, &answered, &parking](const QByteArray &payload) {
                        const bool part = payload_kind(payload) == 'P';
                        if (!part)
                            answered = true;
                        else if (!job.flow->reserve(4 + payload.size() + DboSealer::Overhead,
                                                    m_settings.SlowReaderMs,
                                                    [this, slot, &parking](bool waiting) {
                                                        parking = park(slot, waiting);
                                                        return parking == Park::Granted;
                                                    }))
                            return false;
                        job.done(job.seal->seal(payload), !part);
                        return true;
                    };
                    DboAnswer answer = m_broker->dispatch(job.request, context);
                    context.AnswerNow = nullptr;
                    if (parking != Park::Granted && !answered)
                        answer = slowReaderRefusal(job, parking);
                    if (!answered && !slot->stop)
                        job.done(job.seal->seal(encode_answer(answer)), true);
                }

                lock.relock();
                slot->session = 0;
                slot->db = 0;
                slot->parked = false;
                if (slot->cancelled || context.ReopenAttachment) {
                    // A cancel that came after the statement ended would hit the next one: a fresh
                    // attachment has none pending.
                    slot->cancelled = false;
                    lock.unlock();
                    detach();
                    lock.relock();
                }
                idle.restart();
                if (!m_queue.empty()) {
                    m_wake.wakeAll();
                    m_monitorWake.wakeOne();
                }
                if (context.LowPriority)
                    break; // its priority cannot be raised again: a fresh thread takes its place
            }
            if (attached)
                --m_attached;
            slot->finished = true;
            --m_live;
            m_monitorWake.wakeOne();
            m_detached.wakeAll();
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
    const std::shared_ptr<WriteLane> m_saveLane = std::make_shared<WriteLane>();
    int m_core = 1;
    int m_max = 1;
    int m_maxParked = 0;
    int m_maxParkedPerAddress = 0;
    std::vector<std::unique_ptr<Slot>> m_slots;
    QThread *m_monitor = nullptr;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_monitorWake;
    QWaitCondition m_detached;
    QWaitCondition m_flushed;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    bool m_online = true;
    int m_attached = 0;
    int m_live = 0;
    int m_started = 0;
    int m_epoch = 0;
};

// ---- the connections ----

// Lives on the server's own thread: accepts, greets, checks the key, opens and seals frames, hands
// requests to the workers and writes their answers.
class ServerIo : public QObject
{
public:
    ServerIo(const QByteArray &key, const ServerSettings &settings, WorkerPool *pool,
             std::shared_ptr<PacketStore> packets, std::atomic<int> *clients, int connectionLimit)
        : m_key(key)
        , m_settings(settings)
        , m_pool(pool)
        , m_packets(std::move(packets))
        , m_clients(clients)
        , m_connectionLimit(connectionLimit)
    {}

    bool listen(quint16 port, const QHostAddress &address, quint16 *bound, QString *error)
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

    QList<RequestServer::Peer> provenClients() const
    {
        QList<RequestServer::Peer> peers;
        for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it)
            if (it.value()->authenticated)
                peers.append({it.value()->address, it.value()->port});
        return peers;
    }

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

    void onNewConnection()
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
                QTimer::singleShot(qMax(0, m_settings.ConnectPauseMs), socket,
                                   [this, socket] { greet(socket); });
        }
    }

    void greet(QTcpSocket *socket)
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

    // Bytes the client has sent that this thread has not read yet (while it accepts a burst of connects).
    static bool unreadBytesWaiting(const QTcpSocket *socket)
    {
        int n = 0;
        return ::ioctl(int(socket->socketDescriptor()), FIONREAD, &n) == 0 && n > 0;
    }

    // Connections that have had the challenge but proven nothing are capped, in all and from one address.
    // At the cap the one that has waited longest for its proof gives way: a client with the key answers
    // within a round trip, so it is never the oldest for long, and one without the key cannot keep the
    // places; a newcomer is greeted only after its connect pause, so a flood that replaces each closed
    // connection at once pushes out one of its own per pause.
    void makeRoomToGreet(const Session *newcomer)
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

    void onReadyRead(QTcpSocket *socket)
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
            qWarning(
                "Request server: %s sends more unfinished requests than the server holds, connection closed",
                qPrintable(session->address.toString()));
            refuse(socket,
                   server_text(session->language,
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

    // Counts what the session's reader holds against the limits; a frame coming in starts its clock.
    void countHeld(Session *session)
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

    // Answers the session with a failure and closes it once the answer has left.
    void refuse(QTcpSocket *socket, const QString &message)
    {
        Session *session = m_sessions.value(socket);
        if (!session)
            return;
        if (session->authenticated && session->sealAnswers && !session->busy)
            socket->write(dbo_frame(session->sealAnswers->seal(
                encode_answer(DboAnswer::failure(DBO_STATUS_QUERY_FAILED, message)))));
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

    void process(QTcpSocket *socket)
    {
        Session *session = m_sessions.value(socket);
        QByteArray frame;
        while (session && session->greeted && !session->busy && !session->closing
               && session->reader.next(&frame)) {
            if (!session->authenticated) {
                QByteArray clientNonce, proof;
                if (m_key.isEmpty() || !decode_auth(frame, &clientNonce, &proof)
                    || !dbo_proof_matches(dbo_proof(m_key, "client", session->serverNonce, clientNonce),
                                          proof)) {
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
            m_pool->submit({id, session->address.toString(), std::move(request), session->sealAnswers,
                            session->flow, done});
        }
        if (session && session->reader.failed()) {
            qWarning("Request server: frame too large from %s, connection closed",
                     qPrintable(session->address.toString()));
            drop(socket);
        }
    }

    void drop(QTcpSocket *socket)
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
        // Its requests are cancelled in the engine, its unfinished packet files go.
        m_pool->cancel(session->id);
        if (m_packets)
            m_packets->ownerGone(session->id);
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
            Session *session = m_sessions.value(s);
            if (!session->authenticated)
                continue;
            // A request begun is sent whole within its time: a half-sent frame holds memory.
            if (session->frameSince.isValid() && session->frameSince.hasExpired(m_settings.FrameTimeoutMs)) {
                qWarning("Request server: %s left a request unfinished, connection closed",
                         qPrintable(session->address.toString()));
                refuse(s, server_text(
                              session->language,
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

// ---- the server ----

RequestServer::RequestServer(RequestBroker *broker, std::shared_ptr<PacketStore> packets, QObject *parent)
    : QObject(parent)
    , m_broker(broker)
    , m_packets(std::move(packets))
{}

RequestServer::~RequestServer()
{
    close();
}

bool RequestServer::listen(quint16 port, const QHostAddress &address)
{
    close();
    if (m_packets)
        m_packets->setLimits(Settings.MaxPacketBytes, Settings.PacketKeepMs, Settings.MaxClientPacketBytes);
    // Every connection is a file handle; the database and the packet files keep theirs.
    const qint64 handles = raise_file_handle_limit();
    m_connectionLimit =
        int(qBound(qint64(1), handles - Settings.HandlesForDatabase, qint64(Settings.MaxConnections)));
    m_pool = std::make_unique<WorkerPool>(m_broker, m_database, Settings, m_packets);
    m_io = new ServerIo(m_key, Settings, m_pool.get(), m_packets, &m_clients, m_connectionLimit);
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
        QMetaObject::invokeMethod(
            m_io, [this] { m_io->shutdown(); }, Qt::BlockingQueuedConnection);
    // Queries still filling packet files stop, and requests waiting for their rows give up.
    if (m_packets)
        m_packets->stopAll();
    m_pool.reset(); // waits for the requests that run
    if (m_thread) {
        // Deleted on its own thread and waited for: the listening socket, the timer, the sockets still
        // waiting for a later delete and what it holds of the packet files go with it. (A delete posted
        // for later could come after the thread's last events and be lost.)
        // The call goes through the thread's event dispatcher: an object may not be deleted inside an
        // event delivered to itself.
        if (QAbstractEventDispatcher *thread = QAbstractEventDispatcher::instance(m_thread))
            QMetaObject::invokeMethod(
                thread, [this] { delete m_io; }, Qt::BlockingQueuedConnection);
        else
            delete m_io; // its thread has no events any more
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

int RequestServer::workerCount() const
{
    return m_pool ? m_pool->threadCount() : 0;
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

qint64 raise_file_handle_limit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur != limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<qint64>::max() / 2 : qint64(limit.rlim_cur);
}

QList<RequestServer::Peer> RequestServer::provenClients() const
{
    QList<Peer> peers;
    if (m_io)
        QMetaObject::invokeMethod(
            m_io, [&] { peers = m_io->provenClients(); }, Qt::BlockingQueuedConnection);
    return peers;
}

#include "moc_request_server.cpp"
