/*
 * Runs client requests on worker threads that each keep their own database attachment, with a
 * separate lane of threads for requests that check a password. submit puts a job in m_queue or
 * m_logins. Each worker's run loop picks a job under m_mutex through nextJob or nextLogin, serves
 * it with the lock released, and otherwise waits on its own wake condition. A monitor thread joins
 * finished workers and starts the threads that threadsNeeded asks for. The queues, slots, idle
 * lists, epoch, online flag and counters are all shared under m_mutex, and cancel, setOnline and
 * dropKeptStatements coordinate through it and three wait conditions.
 */
#include "dataaccess/server/worker_pool.h"

#include "dataaccess/server/answer_outflow.h"
#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/password_check_gate.h"
#include "dataaccess/server/server_objects.h"
#include "dataaccess/server/server_sessions.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <new>

namespace {

// Whether a request changes the schema: its statements then must not wait for the tables and procedures
// that the workers' kept statements hold. The first word of each statement tells, after blanks and
// comments.
bool changes_schema(const DboRequest &request)
{
    // Built once, on the first call; C++ makes that initialisation happen on one thread even when
    // several workers call at once.
    static const QStringList words = {QStringLiteral("CREATE"),  QStringLiteral("ALTER"),
                                      QStringLiteral("DROP"),    QStringLiteral("RECREATE"),
                                      QStringLiteral("COMMENT"), QStringLiteral("GRANT"),
                                      QStringLiteral("REVOKE"),  QStringLiteral("DECLARE")};
    // True as soon as any statement starts with one of the words; a request with no statements
    // gives false.
    for (const QString &statement : request.SQL)
        if (words.contains(sql_first_word(statement)))
            return true;
    return false;
}

// What the exception being handled says, for the answer and the log.
QString thrown_reason()
{
    try {
        // Must be called from inside a catch handler: the bare throw rethrows the exception being
        // handled. bad_alloc is caught before std::exception because it derives from it and would
        // otherwise get its what() text.
        throw;
    } catch (const std::bad_alloc &) {
        return QStringLiteral("out of memory");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an unknown exception");
    }
}

// The reason fills %1 of the text chosen by the client's language, under DBO_STATUS_UPDATE_FAILED.
DboAnswer thrown_answer(const QString &language, const QString &reason)
{
    return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED,
                              server_text(language,
                                          QStringLiteral("The server could not finish this request: %1"),
                                          QStringLiteral("服务器无法完成这个请求:%1"))
                                  .arg(reason));
}

} // namespace

WorkerPool::WorkerPool(RequestBroker *broker, const ServerDatabase &database, const ServerSettings &settings,
                       std::shared_ptr<PacketStore> packets)
    : m_broker(broker)
    , m_sessions(broker->sessions())
    , m_database(database)
    , m_settings(settings)
    , m_packets(std::move(packets))
{
    // Example: Workers 8 and MaxWorkers 5 give m_core 8, m_max 8 and m_reserve 2; Workers 3 gives
    // m_reserve 1.
    m_core = qMax(1, settings.Workers);
    m_max = qMax(m_core, settings.MaxWorkers);
    m_maxParked = qMax(0, settings.MaxParkedWorkers);
    m_maxParkedPerAddress = qMax(0, settings.MaxParkedWorkersPerAddress);
    m_reserve = qMax(1, m_core / 4);
    if (m_sessions)
        m_gate = &m_sessions->checks();
    // Held while threads start: startThread changes m_slots and m_live, and each new thread's run
    // blocks on m_mutex until the constructor returns.
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_core; ++i)
        startThread();
    // One lane thread per password check the gate may run at once, and none without a gate; lane
    // threads are not counted in m_live.
    for (int i = 0; m_gate && i < m_gate->maxRunning(); ++i)
        startLaneThread();
    m_monitor = QThread::create([this] { monitor(); });
    m_monitor->setObjectName(QStringLiteral("request worker monitor"));
    m_monitor->start();
}

WorkerPool::~WorkerPool()
{
    {
        QMutexLocker lock(&m_mutex);
        // Each run loop and the monitor leave at their next check of m_stopping; queued jobs are
        // dropped without their done being called.
        m_stopping = true;
        m_queue.clear();
        m_logins.clear();
        // What still runs stops now rather than when it ends by itself; a login waiting for its check
        // leaves the gate.
        for (const auto *workers : {&m_slots, &m_lane})
            for (const auto &slot : *workers)
                if (slot->session)
                    cancelSlot(*slot);
        wakeAllIdle();
        wakeLane();
        m_monitorWake.wakeAll();
    }
    // The monitor is joined first because it erases finished slots from m_slots. Afterwards
    // nothing else removes slots, so every remaining thread is joined here, outside the lock its
    // exit path takes.
    m_monitor->wait();
    delete m_monitor;
    for (const auto *workers : {&m_slots, &m_lane})
        for (const auto &slot : *workers) {
            slot->thread->wait();
            delete slot->thread;
        }
}

void WorkerPool::submit(Job job)
{
    // A connection's next request comes after the answer to its last: a login or a join it sent has
    // been answered by now.
    const std::optional<QString> user = m_sessions ? m_sessions->userOf(job.session) : std::nullopt;
    // Example: user "ann" gives "user ann", and no login gives "address " plus the client text;
    // the prefixes keep a user and an address with the same text apart.
    job.share = user ? QStringLiteral("user ") + *user : QStringLiteral("address ") + job.client;
    const bool login = m_gate && checks_password(job.request);
    QMutexLocker lock(&m_mutex);
    if (login) {
        m_logins.push_back(std::move(job));
        wakeLane();
        return;
    }
    m_queue.push_back(std::move(job));
    // Only the worker that went idle last is woken, so a quiet server keeps reusing the same warm
    // attachments; the monitor may start a thread.
    wakeLastIdle();
    m_monitorWake.wakeOne();
}

void WorkerPool::cancel(quint64 session)
{
    {
        QMutexLocker lock(&m_mutex);
        for (auto *queue : {&m_queue, &m_logins})
            for (auto it = queue->begin(); it != queue->end();)
                it = it->session == session ? queue->erase(it) : it + 1;
        for (const auto *workers : {&m_slots, &m_lane})
            for (const auto &slot : *workers)
                if (slot->session == session)
                    cancelSlot(*slot);
    }
    // Called after m_mutex is released.
    m_broker->connectionGone(session);
}

void WorkerPool::setOnline(bool online)
{
    // Done before the lock is taken; TableKeys is shared with every worker's context.
    if (online)
        m_tableKeys->forget(); // a restored database may have other keys
    QMutexLocker lock(&m_mutex);
    m_online = online;
    wakeAllIdle();
    wakeLane();
    // Going offline blocks the caller until every worker that counted an attachment has detached,
    // which a running request does only after it ends; going online does not wait.
    while (!online && m_attached > 0)
        m_detached.wait(&m_mutex);
}

void WorkerPool::wakeLastIdle()
{
    // The slot leaves m_idle before it is signalled, so a second submit wakes a different worker.
    if (m_idle.empty())
        return;
    Slot *last = m_idle.back();
    m_idle.pop_back();
    last->wake.wakeOne();
}

void WorkerPool::wakeAllIdle()
{
    for (Slot *slot : m_idle)
        slot->wake.wakeOne();
    m_idle.clear();
}

void WorkerPool::wakeLane()
{
    for (Slot *slot : m_laneIdle)
        slot->wake.wakeOne();
    m_laneIdle.clear();
}

int WorkerPool::threadCount()
{
    QMutexLocker lock(&m_mutex);
    // Excludes the login lane but includes parked workers.
    return m_live;
}

void WorkerPool::startThread()
{
    auto slot = std::make_unique<Slot>();
    Slot *s = slot.get();
    // A new worker starts at the current epoch, so it is never asked to drop statements it has not
    // prepared.
    s->epoch = m_epoch;
    s->thread = QThread::create([this, s] { run(s); });
    // m_started only grows, so names stay distinct while finished slots are erased.
    s->thread->setObjectName(QStringLiteral("request worker %1").arg(++m_started));
    m_slots.push_back(std::move(slot));
    ++m_live;
    s->thread->start();
}

void WorkerPool::startLaneThread()
{
    auto slot = std::make_unique<Slot>();
    Slot *s = slot.get();
    s->lane = true;
    s->epoch = m_epoch;
    s->thread = QThread::create([this, s] { run(s); });
    // Lane threads end only when the pool stops and m_lane never shrinks, so size plus one stays
    // distinct.
    s->thread->setObjectName(QStringLiteral("login worker %1").arg(m_lane.size() + 1));
    m_lane.push_back(std::move(slot));
    s->thread->start();
}

void WorkerPool::cancelSlot(Slot &slot)
{
    // stop is read by the work through context.Stop. cancelled makes run open a fresh attachment
    // afterwards. db is nonzero only while a request runs on it, so the engine cancel never hits
    // an idle attachment.
    slot.stop = true;
    slot.cancelled = true;
    if (slot.db)
        fb_cancel_running(slot.db);
    if (m_gate)
        m_gate->wakeWaiting(); // a login waiting for its check sees the stop
}

std::deque<WorkerPool::Job>::iterator WorkerPool::nextJob(bool beyondShare)
{
    if (m_queue.empty())
        return m_queue.end();
    // A worker waiting for its reader takes nothing from the others: it is counted apart.
    QHash<QString, int> running;
    for (const auto &slot : m_slots)
        if (slot->session && !slot->parked)
            ++running[slot->share];
    QSet<QString> withWork(running.keyBegin(), running.keyEnd());
    for (const Job &job : m_queue)
        withWork.insert(job.share);
    // Example: m_core 8 with 3 shares having work gives min(4, 2) = 2 per share; m_core 1 with 5
    // shares gives min(2, 0) = 0, raised to 1. withWork is never empty here, so there is no
    // division by zero.
    const int share = qMax(1, qMin(qMax(2, m_core / 2), m_core / int(withWork.size())));
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
        if (running.value(it->share) < share)
            return it;
    // With beyondShare the oldest job goes even if its share is used up.
    return beyondShare ? m_queue.begin() : m_queue.end();
}

std::deque<WorkerPool::Job>::iterator WorkerPool::nextLogin()
{
    if (m_logins.empty())
        return m_logins.end();
    QHash<QString, int> running;
    for (const auto &slot : m_lane)
        if (slot->session)
            ++running[slot->client];
    for (auto it = m_logins.begin(); it != m_logins.end(); ++it)
        if (running.value(it->client) < m_gate->maxPerAddress())
            return it;
    return m_logins.end();
}

int WorkerPool::idleCount(const Slot *except) const
{
    int n = 0;
    for (const auto &slot : m_slots)
        n += slot.get() != except && !slot->finished && !slot->session;
    return n;
}

int WorkerPool::threadsNeeded()
{
    const int parked = parkedCount();
    // Non-parked threads stay within m_max, and all threads within m_max + m_maxParked. Example:
    // m_max 10, m_maxParked 4, 12 live, 3 parked gives min(1, 2) = 1.
    const int room = std::min(m_max - (m_live - parked), m_max + m_maxParked - m_live);
    if (room <= 0)
        return 0;
    // Replaces parked workers: m_core 4, 5 live, 2 parked gives 1.
    int needed = m_core - (m_live - parked);
    if (!m_queue.empty()) {
        int counted = 0, idle = 0;
        for (const auto &slot : m_slots) {
            if (slot->finished)
                continue;
            if (!slot->session)
                ++idle;
            else if (!slot->parked && !slot->since.hasExpired(m_settings.SlowRequestMs))
                ++counted;
        }
        // Jobs beyond their users' shares may not have the idle workers kept for the others.
        const int free = nextJob(false) != m_queue.end() ? idle : idle - m_reserve;
        // Example: 5 queued, 1 idle, the first job within its share, m_core 4, 2 running fast:
        // min(5 - 1, 4 - 2 - 1) = 1. Requests that have run past SlowRequestMs leave counted,
        // which lets more threads start.
        needed = std::max(needed, std::min(int(m_queue.size()) - free, m_core - counted - idle));
    }
    return qBound(0, needed, room);
}

int WorkerPool::parkedCount() const
{
    int n = 0;
    for (const auto &slot : m_slots)
        n += !slot->finished && slot->session && slot->parked;
    return n;
}

void WorkerPool::monitor()
{
    QMutexLocker lock(&m_mutex);
    while (!m_stopping) {
        std::vector<QThread *> ended;
        for (auto it = m_slots.begin(); it != m_slots.end();) {
            // A finished thread may still be detaching and removing its connection, so it is
            // joined outside the lock before it is deleted.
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
            // Rescans because the state may have changed while the lock was released.
            continue;
        }
        for (int n = threadsNeeded(); n > 0; --n)
            startThread();
        // While jobs wait, it polls (SlowRequestMs 1000 gives 200 ms, never under 5) to notice
        // requests turning slow.
        if (m_queue.empty())
            m_monitorWake.wait(&m_mutex);
        else
            m_monitorWake.wait(&m_mutex, qMax(5, m_settings.SlowRequestMs / 5));
    }
}

WorkerPool::Park WorkerPool::park(Slot *slot, bool waiting)
{
    QMutexLocker lock(&m_mutex);
    // Only the change to waiting is limited; a worker already parked keeps its place, and
    // un-parking is always granted.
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
    // The monitor recounts, so a newly parked worker is replaced.
    m_monitorWake.wakeOne();
    return Park::Granted;
}

DboAnswer WorkerPool::slowReaderRefusal(const Job &job, Park parking) const
{
    // n is the limit reached; it fills the inner text's %1, and that text fills the outer %1.
    const bool here = parking == Park::AddressTaken;
    const int n = here ? m_maxParkedPerAddress : m_maxParked;
    qWarning("Request server: %s reads its answer slowly while %d workers wait for slow readers %s "
             "already; its answer refused",
             qPrintable(job.client), n, here ? "of that address" : "in all");
    const QString &language = job.request.Language;
    const QString why =
        here ? server_text(language,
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

void WorkerPool::dropKeptStatements(Slot *self, ServerContext &context)
{
    // Its own statements are dropped first, with the lock released.
    context.Queries.reset();
    QMutexLocker lock(&m_mutex);
    // A raised epoch makes every other worker drop its kept statements at the top of its loop;
    // idle ones are woken now, and busy ones notice after their request.
    const int epoch = ++m_epoch;
    self->epoch = epoch;
    wakeAllIdle();
    // Waits at most 2 s, and only for idle workers; wait returns false on time-out, which ends the
    // wait.
    const QDeadlineTimer deadline(2000);
    for (;;) {
        bool waiting = false;
        for (const auto &slot : m_slots)
            waiting = waiting || (!slot->finished && !slot->session && slot->epoch != epoch);
        if (!waiting || !m_flushed.wait(&m_mutex, deadline))
            return;
    }
}

void WorkerPool::serve(Slot *slot, Job &job, ServerContext &context)
{
    // An object may answer before it ends (the first page of a large answer); the client then sends its
    // next request while this worker still fetches. A large answer leaves in parts while it is fetched.
    bool answered = false;
    Park parking = Park::Granted;
    // A final payload marks the request answered. A part first reserves its sealed size (length
    // prefix plus sealer overhead) in the outflow for up to SlowReaderMs, parking the worker
    // through park; a refusal reports false to the work.
    context.AnswerNow = [this, slot, &job, &answered, &parking](const QByteArray &payload) {
        const bool part = payload_kind(payload) == 'P';
        if (!part)
            answered = true;
        else if (!job.flow->reserve(4 + payload.size() + DboSealer::Overhead, m_settings.SlowReaderMs,
                                    [this, slot, &parking](bool waiting) {
                                        parking = park(slot, waiting);
                                        return parking == Park::Granted;
                                    }))
            return false;
        job.done(job.seal->seal(payload), !part);
        return true;
    };
    QByteArray last;
    try {
        DboAnswer answer = m_broker->dispatch(job.request, context);
        // The refusal replaces the broker's answer only if no final answer has gone out yet.
        if (parking != Park::Granted && !answered)
            answer = slowReaderRefusal(job, parking);
        // Nothing more is sent once the client is gone.
        if (!answered && !slot->stop)
            last = encode_answer(answer);
    } catch (...) {
        // Whatever the work threw (out of memory among it) ends this request, not the server: the
        // client learns why, and the attachment, whose transaction the work may have left open, is
        // opened anew.
        const QString reason = thrown_reason();
        qWarning("Request server: a %s request of %s failed: %s",
                 qPrintable(job.request.FunctionCode.trimmed()), qPrintable(job.client), qPrintable(reason));
        context.ReopenAttachment = true;
        if (!answered && !slot->stop)
            last = encode_answer(thrown_answer(job.request.Language, reason));
    }
    // The closure refers to locals of this call, so it must not outlive it.
    context.AnswerNow = nullptr;
    if (context.ChangesSchema)
        m_tableKeys->forget(); // a key may have come or gone
    if (!last.isEmpty())
        job.done(job.seal->seal(last), true);
}

void WorkerPool::run(Slot *slot)
{
    // Qt connection names are process-wide, so each thread gets a unique one. It is removed at the
    // end, after the block has destroyed every copy of the handle.
    const QString name = (slot->lane ? QStringLiteral("login-worker-") : QStringLiteral("request-worker-"))
                         + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = add_server_attachment(name, m_database);
        ServerContext context;
        context.Packets = m_packets;
        context.SaveLane = m_saveLane;
        context.Keys = m_tableKeys;
        context.MaxSaveStatements = m_settings.MaxSaveStatements;
        context.MaxRequestChars = m_settings.MaxRequestChars;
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
        // The loop holds m_mutex except around database work and serving.
        QMutexLocker lock(&m_mutex);
        for (;;) {
            if (m_stopping)
                break;
            // Going offline: a worker detaches before taking anything, then wakes setOnline.
            if (attached && !m_online) {
                lock.unlock();
                detach();
                lock.relock();
                attached = false;
                --m_attached;
                m_detached.wakeAll();
                continue;
            }
            // Catches up with dropKeptStatements, then tells it this worker has followed.
            if (slot->epoch != m_epoch) {
                slot->epoch = m_epoch;
                lock.unlock();
                context.Queries.reset();
                lock.relock();
                m_flushed.wakeAll();
                continue;
            }
            std::deque<Job> &queue = slot->lane ? m_logins : m_queue;
            // Beyond their users' shares, jobs take a worker only while others stay idle for the rest.
            const auto next = slot->lane ? nextLogin() : nextJob(idleCount(slot) >= m_reserve);
            if (next == queue.end()) {
                if (slot->lane) {
                    m_laneIdle.push_back(slot);
                    slot->wake.wait(&m_mutex);
                    if (const auto it = std::find(m_laneIdle.begin(), m_laneIdle.end(), slot);
                        it != m_laneIdle.end())
                        m_laneIdle.erase(it);
                    continue;
                }
                // Parked workers do not count: the usual number stays ready beside them.
                const bool spare = m_live - parkedCount() > m_core;
                if (spare && idle.hasExpired(m_settings.SpareIdleMs))
                    break; // a thread started for a busy while, not needed now
                m_idle.push_back(slot);
                // Only with more than m_core live threads is there a timed wait, so a spare can
                // notice it is no longer needed.
                if (m_live > m_core)
                    slot->wake.wait(&m_mutex, QDeadlineTimer(qMax(1, m_settings.SpareIdleMs)));
                else
                    slot->wake.wait(&m_mutex);
                // Handed on by a wake; still listed after a time-out or a spurious wake.
                if (const auto it = std::find(m_idle.begin(), m_idle.end(), slot); it != m_idle.end())
                    m_idle.erase(it);
                continue;
            }
            Job job = std::move(*next);
            queue.erase(next);
            // Setting session makes this worker count as busy for the share and idle counts.
            slot->session = job.session;
            slot->client = job.client;
            slot->share = job.share;
            slot->since.start();
            slot->parked = false;
            slot->cancelled = false;
            slot->stop = false;
            const bool online = m_online;
            if (online && !attached) {
                // The online flag is read under the lock.
                attached = true; // counted before the attachment exists, so setOnline waits for it
                ++m_attached;
            }
            lock.unlock();

            if (online && !db.isOpen() && !db.open())
                qWarning("Request worker cannot attach: %s", qPrintable(db.lastError().text()));
            // When the attachment cannot be opened, the request runs with an empty database
            // handle.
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
            // Published under the lock so cancelSlot can reach the attachment. A cancel that came
            // since the job was taken set cancelled, so the job is skipped without an answer.
            slot->db = online ? fb_attachment_handle(db) : 0;
            const bool gone = slot->cancelled;
            lock.unlock();

            if (!gone)
                serve(slot, job, context);

            lock.relock();
            // Cleared under the lock, so a later cancel of this session reaches neither this
            // attachment nor the next request.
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
            if (slot->lane) {
                // All lane workers look again, since this address now holds one worker fewer.
                if (!m_logins.empty())
                    wakeLane(); // a login of the address this one was from may go now
                continue;
            }
            if (!m_queue.empty()) {
                // All idle workers look, since the shares have changed with this request's end.
                wakeAllIdle();
                m_monitorWake.wakeOne();
            }
            if (context.LowPriority)
                break; // its priority cannot be raised again: a fresh thread takes its place
        }
        if (attached)
            --m_attached;
        // The monitor joins and erases finished request workers; lane workers are joined only by
        // the destructor.
        slot->finished = true;
        if (!slot->lane)
            --m_live;
        m_monitorWake.wakeOne();
        m_detached.wakeAll();
        lock.unlock();
        // Detached outside the lock because closing the attachment does database work.
        detach();
        context.Database = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(name);
}
