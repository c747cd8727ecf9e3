// How long the program's own waits last where a test only checks that they end: the server discovery
// through a mailbox that does not answer, and the pause that keeps the events running.
//
//   build-x/bench/bench_waits
//
// Prints
//   WAIT discovery_unreachable_ms <ms>   a mailbox port nobody listens on (time-out 2 s)
//   WAIT discovery_silent_ms <ms>        a mailbox that accepts but never speaks (time-out 1 s)
//   WAIT pause_150_ms <ms>               pause_with_messages(0.15)
// Each should stay close to its time-out or pause: well under a few seconds more on a busy machine.

#include "dataaccess/routines/small_helpers.h"
#include "shell/server_discovery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>

#include <cstdio>

namespace {

double ms_since(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quint16 freePort = 0;
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 2;
        freePort = probe.serverPort();
    }
    QElapsedTimer t;
    t.start();
    discover_server_address(Pop3Mailbox{QStringLiteral("127.0.0.1"), freePort, QStringLiteral("reader"),
                                        QStringLiteral("secret"), 2000},
                            QString());
    std::printf("WAIT discovery_unreachable_ms %.1f\n", ms_since(t));

    QTcpServer silent;
    if (!silent.listen(QHostAddress::LocalHost, 0))
        return 2;
    t.restart();
    discover_server_address(Pop3Mailbox{QStringLiteral("127.0.0.1"), silent.serverPort(),
                                        QStringLiteral("reader"), QStringLiteral("secret"), 1000},
                            QString());
    std::printf("WAIT discovery_silent_ms %.1f\n", ms_since(t));

    t.restart();
    pause_with_messages(0.15);
    std::printf("WAIT pause_150_ms %.1f\n", ms_since(t));
    return 0;
}
