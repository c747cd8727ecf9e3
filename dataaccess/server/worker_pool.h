#pragma once

#include "dataaccess/server/fb_marked_statements.h"
#include "dataaccess/server/request_server.h"
#include "dataaccess/server/server_context.h"
#include "dataaccess/wire/dbo_protocol.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class Outflow;
class QThread;
class RequestBroker;

// Threads that run requests, each with its own attachment, opened on its first request and kept; a
// request goes to the worker that became free last, so the requests of one client may run on several of
// them, but a quiet server runs them on few: each attachment pays once for what it reads into its caches
// (the compiled procedures and triggers, the prepared queries), and a worker used least lately ends as
// a spare.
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
               std::shared_ptr<PacketStore> packets);

    ~WorkerPool();

    void submit(Job job);

    // The connection has gone: its waiting requests are dropped and its running ones cancelled.
    // Its requests are told to stop before whoever was logged in on it is forgotten: a login still running
    // there sees the stop and keeps nothing for a connection that is gone.
    void cancel(quint64 session);

    void setOnline(bool online);

    int threadCount();
    // The connection whose save holds the write lane now (WriteLane::holderSession).
    std::optional<quint64> writeLaneHolder() const { return m_saveLane->holderSession(); }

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
        QWaitCondition wake;           // signalled when it is handed a job or must look again
    };

    // Under m_mutex.
    void startThread();

    // Under m_mutex.
    void cancelSlot(Slot &slot);

    // Under m_mutex: the first waiting job whose connection holds fewer workers than its share, or end.
    std::deque<Job>::iterator nextJob();

    // Under m_mutex: how many more threads to start. A parked worker is replaced at once, so the usual
    // number of workers stays ready for the other clients while it waits for its reader (a request
    // arriving then does not wait for a thread to start). Beyond that, the waiting jobs: the running
    // requests that neither wait for their clients nor have run long count against the usual number of
    // workers; idle threads take jobs first.
    int threadsNeeded();

    // Under m_mutex.
    int parkedCount() const;

    // Under m_mutex: the worker that became idle last looks for a job (submit), or all idle ones do.
    void wakeLastIdle();
    void wakeAllIdle();

    void monitor();

    // Whether the worker may wait for its slow client: not when as many wait for theirs already, in all
    // or for clients of its client's address.
    enum class Park { Granted, AllTaken, AddressTaken };
    Park park(Slot *slot, bool waiting);

    // The answer of a reader too slow to be waited for, as many others waiting already.
    DboAnswer slowReaderRefusal(const Job &job, Park parking) const;

    // Before a request that changes the schema: the other workers drop the statements they keep, which
    // hold the tables and procedures they use; those running a request do so when it ends.
    void dropKeptStatements(Slot *self, ServerContext &context);

    void run(Slot *slot);

    RequestBroker *m_broker;
    const ServerDatabase m_database;
    const ServerSettings m_settings;
    std::shared_ptr<PacketStore> m_packets;
    const std::shared_ptr<WriteLane> m_saveLane = std::make_shared<WriteLane>();
    const std::shared_ptr<TableKeys> m_tableKeys = std::make_shared<TableKeys>();
    int m_core = 1;
    int m_max = 1;
    int m_maxParked = 0;
    int m_maxParkedPerAddress = 0;
    std::vector<std::unique_ptr<Slot>> m_slots;
    QThread *m_monitor = nullptr;
    QMutex m_mutex;
    std::vector<Slot *> m_idle; // waiting for a job, the one that became idle last at the back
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
