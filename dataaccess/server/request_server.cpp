#include "dataaccess/server/request_server.h"

#include "dataaccess/server/server_io.h"
#include "dataaccess/server/worker_pool.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include <limits>

#include <sys/resource.h>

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

std::optional<quint64> RequestServer::writeLaneHolder() const
{
    return m_pool ? m_pool->writeLaneHolder() : std::nullopt;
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
