#pragma once

#include "dataaccess/wire/dbo_protocol.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>

// Password checks that run at once. Each takes 64 MiB and a core for a fraction of a second; a login
// that finds the checks taken waits its turn (it is never refused for it), and one address may hold
// only some of them, so a burst from one workstation leaves room for the others' logins. Waiting checks
// are taken oldest first among those whose address may start one. A check whose request is stopped
// while it waits (its client has gone, the server closes) leaves without a turn.
class PasswordCheckGate
{
public:
    PasswordCheckGate(int maxRunning, int maxPerAddress)
        : m_max(qMax(1, maxRunning))
        , m_maxPerAddress(qBound(1, maxPerAddress, qMax(1, maxRunning)))
    {}
    // Waits for a turn. False, without one, once *stop is set: whoever sets it calls wakeWaiting().
    bool acquire(const QString &address, const std::atomic<bool> *stop = nullptr);
    void release(const QString &address);
    // The waiting checks look again whether their requests were stopped.
    void wakeWaiting();
    int maxRunning() const { return m_max; }
    int maxPerAddress() const { return m_maxPerAddress; }
    // Checks waiting for their turn now.
    int waiting() const;
    // The most that ever ran at once, in all and from one address.
    int peak() const;
    int peakPerAddress() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_turn;
    const int m_max;
    const int m_maxPerAddress;
    int m_running = 0;
    QHash<QString, int> m_byAddress;
    QList<quint64> m_waiting; // tickets, oldest first
    QHash<quint64, QString> m_waitingAddress;
    quint64 m_lastTicket = 0;
    int m_peak = 0;
    int m_peakPerAddress = 0;
};

// A turn at the gate for as long as it lives. False (no turn) when its request was stopped meanwhile.
class CheckTurn
{
public:
    CheckTurn(PasswordCheckGate &gate, const QString &address, const std::atomic<bool> *stop)
        : m_gate(gate)
        , m_address(address)
        , m_held(gate.acquire(address, stop))
    {}
    ~CheckTurn()
    {
        if (m_held)
            m_gate.release(m_address);
    }
    CheckTurn(const CheckTurn &) = delete;
    CheckTurn &operator=(const CheckTurn &) = delete;
    explicit operator bool() const { return m_held; }

private:
    PasswordCheckGate &m_gate;
    const QString m_address;
    const bool m_held;
};

// A check takes a core and 64 MiB for a fraction of a second: half the cores, at most four at once, keep
// the checks within 256 MiB and leave the other cores to the workers' queries; half of them from one
// address leaves the other half to everybody else.
int check_slots();

// Whether a request checks a password (a login, a password change). The request server runs such
// requests on workers of their own, as many as the checks that may run at once: a burst of logins
// waits there, not on the workers that serve the logged-in clerks.
bool checks_password(const DboRequest &request);
