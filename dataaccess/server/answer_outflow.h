#pragma once

#include "dataaccess/wire/dbo_protocol.h"

#include <QMutex>
#include <QWaitCondition>

#include <functional>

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
    bool reserve(qint64 n, int slowAfterMs, const std::function<bool(bool)> &waiting);
    // On the server's thread: n posted bytes went to the socket, which still holds inSocket unsent.
    void written(qint64 n, qint64 inSocket);
    void close();

private:
    QMutex m_mutex;
    QWaitCondition m_room;
    qint64 m_posted = 0;
    qint64 m_inSocket = 0;
    bool m_closed = false;
};
