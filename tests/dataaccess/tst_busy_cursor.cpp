/*
 * Checks busy_cursor guards. Each guard pushes one busy cursor on the handler and pops it when its
 * scope ends, including when an exception unwinds it. The depth count stays exact while many
 * threads hold guards at once, and it still counts when no handler is set. Each test clears the
 * handler before it ends, so the next test never reaches a handler that has gone out of scope.
 */
#include <QtTest>

#include "dataaccess/routines/busy_cursor.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {
// Records the cursor stack the way the framework's override cursor keeps it.
struct RecordingHandler : CursorHandler
{
    // Starting from one arrow entry, any balanced set of guards must leave exactly that one entry
    // behind.
    QStringList stack{QStringLiteral("arrow")};
    void push_busy() override { stack << QStringLiteral("busy"); }
    void pop_busy() override { stack.removeLast(); }
};

void work_that_fails()
{
    // The guard is still alive when the throw unwinds the function.
    auto guard = busy_cursor();
    throw std::runtime_error("database gone");
}
} // namespace

class tst_busy_cursor : public QObject
{
    Q_OBJECT
private slots:
    void showsAndRestores()
    {
        RecordingHandler h;
        set_cursor_handler(&h);
        {
            auto guard = busy_cursor();
            QCOMPARE(h.stack.last(), QStringLiteral("busy"));
            {
                auto inner = busy_cursor();
                // The stack now holds arrow, busy and busy.
                QCOMPARE(h.stack.size(), 3);
                QCOMPARE(BusyCursor::depth(), 2);
            }
            QCOMPARE(h.stack.size(), 2);
        }
        QCOMPARE(h.stack, QStringList{QStringLiteral("arrow")});
        QCOMPARE(BusyCursor::depth(), 0);
        set_cursor_handler(nullptr);
    }

    void restoredOnException()
    {
        RecordingHandler h;
        set_cursor_handler(&h);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, work_that_fails());
        QCOMPARE(h.stack, QStringList{QStringLiteral("arrow")});
        QCOMPARE(BusyCursor::depth(), 0);
        set_cursor_handler(nullptr);
    }

    // Client threads of the tests (and requests sent off the GUI thread) hold guards at once: none of
    // their counts is lost.
    void guardsOfManyThreads_allCounted()
    {
        // With no handler set, the threads only touch the shared depth count.
        set_cursor_handler(nullptr);
        constexpr int kThreads = 8;
        constexpr int kRounds = 50000;
        std::atomic<int> holding{0};
        std::atomic<bool> release{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < kRounds; ++i) {
                    // Eight threads each run 50000 rounds of paired guards, so a single lost
                    // increment or decrement would leave the depth wrong.
                    BusyCursor outer;
                    BusyCursor inner;
                }
                // Each thread holds one guard until it is released, so the depth must be exactly 8
                // while all of them hold.
                BusyCursor held;
                ++holding;
                while (!release)
                    std::this_thread::yield();
            });
        QTRY_COMPARE_WITH_TIMEOUT(holding.load(), kThreads, 120000);
        QCOMPARE(BusyCursor::depth(), kThreads);
        release = true;
        for (std::thread &t : threads)
            t.join();
        // Once every thread has joined, all of their guards have been destroyed.
        QCOMPARE(BusyCursor::depth(), 0);
    }

    void withoutHandler()
    {
        set_cursor_handler(nullptr);
        // Without a handler the guard still counts toward the depth.
        auto guard = busy_cursor();
        QCOMPARE(BusyCursor::depth(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_busy_cursor)
#include "tst_busy_cursor.moc"
