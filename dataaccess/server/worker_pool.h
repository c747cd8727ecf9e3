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
class PasswordCheckGate;
class QThread;
class RequestBroker;
class ServerSessions;

// Threads that run requests, each with its own attachment, opened on its first request and kept; a
// request goes to the worker that became free last, so the requests of one client may run on several of
// them, but a quiet server runs them on few: each attachment pays once for what it reads into its caches
// (the compiled procedures and triggers, the prepared queries), and a worker used least lately ends as
// a spare.
//
// No few clients can take the pool: a request whose client is gone is cancelled in the engine at once;
// while requests wait and the running ones have run longer than SlowRequestMs (a locked row, a long
// query), more threads start, up to MaxWorkers, and end again when they have had nothing to do for
// SpareIdleMs. The workers are shared by users, not by connections: the requests of one user, however
// many connections he opens (a workstation joins all of its connections to one login), take no more
// than a fair share of the workers while other users' requests wait; connections nobody has logged in
// on yet share as their address. Beyond his share a user's requests take only workers that leave a few
// idle, so another user's request finds one at once. A worker waiting for its client to read a large
// answer does not count toward MaxWorkers at all: slow readers cannot starve the others. Such workers
// are bounded by MaxParkedWorkers of their own; past it the reader that would hold one more has its
// answer refused.
//
// Requests that check a password (a login, a password change) run on a lane of workers of their own, as
// many as the password checks that may run at once and no more of them for one address than it may run:
// a burst of logins waits there, while the workers go on serving the clerks who are logged in.
//
// Whatever a request's work throws is answered DBO_STATUS_UPDATE_FAILED with the reason, and logged; the
// worker goes on with a fresh attachment.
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
        // Whose share of the workers it takes (set by submit): the user logged in on the connection, or
        // for a connection nobody has logged in on, its address.
        QString share;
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

    // The threads running requests, without the login lane's.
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
        QString share;                 // whose share of the workers it takes
        bool lane = false;             // a worker of the login lane
        bool cancelled = false;        // a cancel reached its attachment, which is opened anew afterwards
        bool finished = false;         // the thread has ended
        int epoch = 0;                 // the last request for dropping kept statements it has followed
        std::atomic<bool> stop{false}; // its request's client has gone
        QWaitCondition wake;           // signalled when it is handed a job or must look again
    };

    // Under m_mutex.
    void startThread();
    void startLaneThread();

    // Under m_mutex.
    void cancelSlot(Slot &slot);

    // Under m_mutex: the first waiting job whose user holds fewer workers than his share; else, when
    // beyondShare, the first waiting job; else end.
    std::deque<Job>::iterator nextJob(bool beyondShare);
    // Under m_mutex: the first login waiting whose address holds fewer of the lane's workers than it may.
    std::deque<Job>::iterator nextLogin();
    // Under m_mutex: the workers (not the lane's) with nothing to do, apart from except.
    int idleCount(const Slot *except) const;

    // Under m_mutex: how many more threads to start. A parked worker is replaced at once, so the usual
    // number of workers stays ready for the other clients while it waits for its reader (a request
    // arriving then does not wait for a thread to start). Beyond that, the waiting jobs: the running
    // requests that neither wait for their clients nor have run long count against the usual number of
    // workers; idle threads take jobs first, but not the few kept idle for other users from jobs beyond
    // their users' shares.
    int threadsNeeded();

    // Under m_mutex.
    int parkedCount() const;

    // Under m_mutex: the worker that became idle last looks for a job (submit), or all idle ones do.
    void wakeLastIdle();
    void wakeAllIdle();
    void wakeLane();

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

    // Runs the job on the worker: the broker's answer, or what the work threw answered as a failure.
    void serve(Slot *slot, Job &job, ServerContext &context);

    void run(Slot *slot);

    RequestBroker *m_broker;
    // Who is logged in on each connection (whose share a request takes), and the password checks' gate
    // (how many the login lane runs); null without logins.
    const std::shared_ptr<ServerSessions> m_sessions;
    PasswordCheckGate *m_gate = nullptr;
    const ServerDatabase m_database;
    const ServerSettings m_settings;
    std::shared_ptr<PacketStore> m_packets;
    const std::shared_ptr<WriteLane> m_saveLane = std::make_shared<WriteLane>();
    const std::shared_ptr<TableKeys> m_tableKeys = std::make_shared<TableKeys>();
    int m_core = 1;
    int m_max = 1;
    int m_maxParked = 0;
    int m_maxParkedPerAddress = 0;
    int m_reserve = 1; // workers a user beyond his share leaves idle
    std::vector<std::unique_ptr<Slot>> m_slots;
    QThread *m_monitor = nullptr;
    QMutex m_mutex;
    std::vector<Slot *> m_idle; // waiting for a job, the one that became idle last at the back
    QWaitCondition m_monitorWake;
    QWaitCondition m_detached;
    QWaitCondition m_flushed;
    std::deque<Job> m_queue;
    std::vector<std::unique_ptr<Slot>> m_lane; // the login lane's workers
    std::vector<Slot *> m_laneIdle;
    std::deque<Job> m_logins; // waiting for the login lane
    bool m_stopping = false;
    bool m_online = true;
    int m_attached = 0;
    int m_live = 0;
    int m_started = 0;
    int m_epoch = 0;
};
