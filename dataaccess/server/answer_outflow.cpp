/*
 * Bounds the bytes a worker has posted but the socket has not yet sent; reserve blocks on one
 * mutex until written or close wakes it.
 */
#include "dataaccess/server/answer_outflow.h"

#include <QDeadlineTimer>

bool Outflow::reserve(qint64 n, int slowAfterMs, const std::function<bool(bool)> &waiting)
{
    QMutexLocker lock(&m_mutex);
    bool waited = false;
    const QDeadlineTimer slow(slowAfterMs);
    // The check comes before adding n, so the total can exceed the window: at exactly kMaxQueued
    // the loop exits and m_posted reaches kMaxQueued plus n.
    while (!m_closed && m_posted + m_inSocket > kMaxQueued) {
        if (!waited && !slow.hasExpired()) {
            m_room.wait(&m_mutex, slow);
            continue;
        }
        if (!waited) {
            // The callback runs without the mutex, so it may call written or close.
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

void Outflow::written(qint64 n, qint64 inSocket)
{
    QMutexLocker lock(&m_mutex);
    m_posted -= n;
    m_inSocket = inSocket;
    m_room.wakeAll();
}

void Outflow::close()
{
    QMutexLocker lock(&m_mutex);
    m_closed = true;
    m_room.wakeAll();
}
