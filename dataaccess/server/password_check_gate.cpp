/*
 * Limits how many password checks run at once, in all and per address, and decides which waiting
 * check runs next. acquire gives each caller a ticket, queues it and waits on one condition until
 * the total is under its cap and the ticket is the oldest queued one whose address is under the
 * per-address cap. release, wakeWaiting and every acquire that gets its turn wake all waiters, so
 * each looks again. The file also sizes the gate from the core count and picks out the requests
 * that check a password.
 */
#include "dataaccess/server/password_check_gate.h"

#include "dataaccess/wire/dbo_login.h"

#include <QThread>

bool PasswordCheckGate::acquire(const QString &address, const std::atomic<bool> *stop)
{
    QMutexLocker lock(&m_mutex);
    const quint64 ticket = ++m_lastTicket;
    m_waiting.append(ticket);
    m_waitingAddress.insert(ticket, address);
    for (;;) {
        if (stop && stop->load()) {
            m_waiting.removeOne(ticket);
            m_waitingAddress.remove(ticket);
            m_turn.wakeAll(); // a check behind it may be first now
            return false;
        }
        if (m_running < m_max && m_byAddress.value(address) < m_maxPerAddress) {
            // The oldest waiting check whose address may start one goes first.
            quint64 first = 0;
            // With a per-address cap of 2 and address A running 2, tickets 5 (A) and 6 (B) wait: 5
            // is skipped, so 6 goes first although it is younger.
            for (quint64 t : std::as_const(m_waiting))
                if (m_byAddress.value(m_waitingAddress.value(t)) < m_maxPerAddress) {
                    first = t;
                    break;
                }
            if (first == ticket)
                break;
        }
        m_turn.wait(&m_mutex);
    }
    m_waiting.removeOne(ticket);
    m_waitingAddress.remove(ticket);
    ++m_running;
    const int here = ++m_byAddress[address];
    m_peak = qMax(m_peak, m_running);
    m_peakPerAddress = qMax(m_peakPerAddress, here);
    // The next waiting ticket may be first now, and it can only find out when woken.
    m_turn.wakeAll();
    return true;
}

void PasswordCheckGate::release(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    --m_running;
    if (--m_byAddress[address] <= 0)
        m_byAddress.remove(address);
    m_turn.wakeAll();
}

void PasswordCheckGate::wakeWaiting()
{
    QMutexLocker lock(&m_mutex);
    m_turn.wakeAll();
}

int PasswordCheckGate::waiting() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_waiting.size());
}

int PasswordCheckGate::peak() const
{
    QMutexLocker lock(&m_mutex);
    return m_peak;
}

int PasswordCheckGate::peakPerAddress() const
{
    QMutexLocker lock(&m_mutex);
    return m_peakPerAddress;
}

int check_slots()
{
    // Twelve cores give 6, bounded to 4; one core gives 0, raised to 1.
    return qBound(1, QThread::idealThreadCount() / 2, 4);
}

bool checks_password(const DboRequest &request)
{
    if (request.FunctionCode.trimmed().compare(kDboLoginFunction, Qt::CaseInsensitive) != 0)
        return false;
    const QString action = request.SQL.value(0).trimmed().toUpper();
    return action == kDboLoginAction || action == kDboPasswordAction;
}
