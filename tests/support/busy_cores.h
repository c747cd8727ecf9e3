#pragma once

// A busy processor for the saves of a load: every thread of this process (the server's included, and the
// threads started later, which inherit the mask) is pinned to the first two cores it may use, and `loops`
// threads spin there until the object goes; then every thread gets its cores back. Header only: the
// benchmarks use it too.

#include <QDir>
#include <QStringList>

#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>

class BusyCores
{
public:
    explicit BusyCores(int loops)
    {
        CPU_ZERO(&m_all);
        if (loops <= 0 || ::sched_getaffinity(0, sizeof m_all, &m_all) != 0)
            return;
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < 2; ++cpu)
            if (CPU_ISSET(cpu, &m_all)) {
                CPU_SET(cpu, &two);
                ++n;
            }
        m_pinned = setForAll(two);
        for (int i = 0; i < loops; ++i)
            m_loops.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyCores()
    {
        m_stop = true;
        for (std::thread &t : m_loops)
            t.join();
        if (m_pinned)
            setForAll(m_all);
    }
    BusyCores(const BusyCores &) = delete;
    BusyCores &operator=(const BusyCores &) = delete;

    // Whether every thread was pinned (false too without loops).
    bool pinned() const { return m_pinned; }

private:
    static bool setForAll(const cpu_set_t &mask)
    {
        bool all = true;
        const QStringList tasks =
            QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks)
            all = ::sched_setaffinity(pid_t(task.toInt()), sizeof mask, &mask) == 0 && all;
        return all && !tasks.isEmpty();
    }

    cpu_set_t m_all;
    bool m_pinned = false;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_loops;
};
