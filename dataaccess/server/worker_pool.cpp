#include "dataaccess/server/worker_pool.h"

#include "dataaccess/server/answer_outflow.h"
#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/server_objects.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUuid>

#include <algorithm>

namespace {

// Whether a request changes the schema: its statements then must not wait for the tables and procedures
// that the workers' kept statements hold. The first word of each statement tells, after blanks and
// comments.
bool changes_schema(const DboRequest &request)
{
    static const QStringList words = {QStringLiteral("CREATE"),  QStringLiteral("ALTER"),
                                      QStringLiteral("DROP"),    QStringLiteral("RECREATE"),
                                      QStringLiteral("COMMENT"), QStringLiteral("GRANT"),
                                      QStringLiteral("REVOKE"),  QStringLiteral("DECLARE")};
    for (const QString &statement : request.SQL)
        if (words.contains(sql_first_word(statement)))
            return true;
    return false;
}

} // namespace

WorkerPool::WorkerPool(RequestBroker *broker, const ServerDatabase &database, const ServerSettings &settings,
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

WorkerPool::~WorkerPool()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_queue.clear();
        // What still runs stops now rather than when it ends by itself.
        for (const auto &slot : m_slots)
            if (slot->session)
                cancelSlot(*slot);
        wakeAllIdle();
        m_monitorWake.wakeAll();
    }
    m_monitor->wait();
    delete m_monitor;
    for (const auto &slot : m_slots) {
        slot->thread->wait();
        delete slot->thread;
    }
}

void WorkerPool::submit(Job job)
{
    QMutexLocker lock(&m_mutex);
    m_queue.push_back(std::move(job));
    wakeLastIdle();
    m_monitorWake.wakeOne();
}

void WorkerPool::cancel(quint64 session)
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

void WorkerPool::setOnline(bool online)
{
    if (online)
        m_tableKeys->forget(); // a restored database may have other keys
    QMutexLocker lock(&m_mutex);
    m_online = online;
    wakeAllIdle();
    while (!online && m_attached > 0)
        m_detached.wait(&m_mutex);
}

void WorkerPool::wakeLastIdle()
{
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

int WorkerPool::threadCount()
{
    QMutexLocker lock(&m_mutex);
    return m_live;
}

void WorkerPool::startThread()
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

void WorkerPool::cancelSlot(Slot &slot)
{
    slot.stop = true;
    slot.cancelled = true;
    if (slot.db)
        fb_cancel_running(slot.db);
}

std::deque<WorkerPool::Job>::iterator WorkerPool::nextJob()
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

int WorkerPool::threadsNeeded()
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

WorkerPool::Park WorkerPool::park(Slot *slot, bool waiting)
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

DboAnswer WorkerPool::slowReaderRefusal(const Job &job, Park parking) const
{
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
    context.Queries.reset();
    QMutexLocker lock(&m_mutex);
    const int epoch = ++m_epoch;
    self->epoch = epoch;
    wakeAllIdle();
    const QDeadlineTimer deadline(2000);
    for (;;) {
        bool waiting = false;
        for (const auto &slot : m_slots)
            waiting = waiting || (!slot->finished && !slot->session && slot->epoch != epoch);
        if (!waiting || !m_flushed.wait(&m_mutex, deadline))
            return;
    }
}

void WorkerPool::run(Slot *slot)
{
    const QString name = QStringLiteral("request-worker-") + QUuid::createUuid().toString(QUuid::Id128);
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
                m_idle.push_back(slot);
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
            slot->db = online ? fb_attachment_handle(db) : 0;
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
                if (context.ChangesSchema)
                    m_tableKeys->forget(); // a key may have come or gone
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
                wakeAllIdle();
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
