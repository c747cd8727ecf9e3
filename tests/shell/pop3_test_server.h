/*
 * Serves a fixed list of mails over POP3 from a thread of its own, so a blocking client in the
 * test thread can talk to it. startListening starts run, which opens a loopback listener and
 * releases a semaphore whether or not listening worked, so the caller gets the port only after the
 * attempt. Connections are served one at a time. Login state lives inside each session, while the
 * stop flag and the counters are atomics shared with the test thread. Every wait in the loops
 * times out, so the destructor's stop flag is seen within a bounded time.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

// A small POP3 server on a loopback port, on its own thread, because the client under test blocks.
// It knows CAPA (refused), USER, PASS, STAT, LIST, RETR, NOOP and QUIT; RETR of a number listed in
// failing answers -ERR. It counts DELE commands so a test can see that nothing is deleted.
class Pop3TestServer : public QThread
{
public:
    // Mails are kept as given and numbered from 1 in RETR and LIST; user and password must match
    // the argument exactly, after trimming.
    Pop3TestServer(QList<QByteArray> mails, QByteArray user, QByteArray password)
        : m_mails(std::move(mails))
        , m_user(std::move(user))
        , m_password(std::move(password))
    {}
    ~Pop3TestServer() override
    {
        // The flag is set before waiting, because run only leaves its loops once it sees the flag.
        m_stop = true;
        wait();
    }

    // Starts the thread and returns the port it listens on (0 when listening failed).
    quint16 startListening()
    {
        start();
        // Blocks until run has tried to listen; a failed listen still releases, so the result is
        // then 0.
        m_ready.acquire();
        return m_port;
    }
    // n is a 1-based message number; the default 0 never matches, because RETR already refuses
    // numbers below 1.
    void setFailingRetrieval(int n) { m_failing = n; }
    int deletes() const { return m_deletes; }
    int sessions() const { return m_sessions; }

protected:
    void run() override
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port, which is then read back.
        if (server.listen(QHostAddress::LocalHost, 0))
            m_port = server.serverPort();
        m_ready.release();
        if (!m_port)
            return;
        while (!m_stop) {
            if (!server.waitForNewConnection(50))
                continue;
            QTcpSocket *s = server.nextPendingConnection();
            serve(s);
            delete s;
        }
    }

private:
    // Dot-stuffs a mail: each line starting with '.' gets a second one, so "a\r\n.b" becomes
    // "a\r\n..b". Splitting on '\n' keeps each CR at the end of its line, and no newline is added
    // after the last line.
    static QByteArray stuffed(const QByteArray &mail)
    {
        QByteArray out;
        const QList<QByteArray> lines = mail.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            if (line.startsWith('.'))
                line.prepend('.');
            out += line;
            if (i + 1 < lines.size())
                out += '\n';
        }
        return out;
    }

    void serve(QTcpSocket *s)
    {
        ++m_sessions;
        auto say = [s](const QByteArray &text) {
            s->write(text);
            s->waitForBytesWritten(1000);
        };
        say("+OK test POP3 ready\r\n");
        bool userOk = false;
        bool loggedIn = false;
        QByteArray buffer;
        while (!m_stop && s->state() == QAbstractSocket::ConnectedState) {
            // Lines already buffered are handled at once; the wait is only for new data.
            if (!s->canReadLine() && !s->waitForReadyRead(100))
                continue;
            while (s->canReadLine()) {
                const QByteArray line = s->readLine().trimmed();
                // "user bob" gives cmd "USER" and arg "bob"; only the command word is uppercased.
                const QByteArray cmd = line.split(' ').value(0).toUpper();
                const QByteArray arg = line.mid(cmd.size()).trimmed();
                if (cmd == "CAPA") {
                    say("-ERR no capabilities\r\n");
                } else if (cmd == "USER") {
                    // USER always answers +OK, so a wrong user name shows only as a refused PASS.
                    userOk = arg == m_user;
                    say("+OK\r\n");
                } else if (cmd == "PASS") {
                    loggedIn = userOk && arg == m_password;
                    say(loggedIn ? "+OK logged in\r\n" : "-ERR invalid login\r\n");
                } else if (cmd == "QUIT") {
                    say("+OK bye\r\n");
                    s->disconnectFromHost();
                    return;
                } else if (!loggedIn) {
                    say("-ERR log in first\r\n");
                } else if (cmd == "STAT") {
                    say("+OK " + QByteArray::number(m_mails.size()) + " 0\r\n");
                } else if (cmd == "LIST") {
                    QByteArray out = "+OK\r\n";
                    for (int i = 0; i < m_mails.size(); ++i)
                        out +=
                            QByteArray::number(i + 1) + ' ' + QByteArray::number(m_mails[i].size()) + "\r\n";
                    say(out + ".\r\n");
                } else if (cmd == "RETR") {
                    const int n = arg.toInt();
                    if (n < 1 || n > m_mails.size() || n == m_failing)
                        say("-ERR no such message\r\n");
                    else
                        say("+OK\r\n" + stuffed(m_mails[n - 1]) + ".\r\n");
                } else if (cmd == "DELE") {
                    // DELE is only counted and answered +OK, for any argument; no mail is removed.
                    ++m_deletes;
                    say("+OK\r\n");
                } else if (cmd == "NOOP") {
                    say("+OK\r\n");
                } else {
                    say("-ERR unknown\r\n");
                }
            }
        }
    }

    QList<QByteArray> m_mails;
    QByteArray m_user;
    QByteArray m_password;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_failing = 0;
    std::atomic<int> m_deletes = 0;
    std::atomic<int> m_sessions = 0;
    quint16 m_port = 0;
    QSemaphore m_ready;
};

// A mail in the form the server keeps it: headers, a blank line, the body, lines ended by CR LF.
inline QByteArray test_mail(const QByteArray &subject, const QByteArray &body,
                            const QByteArray &extraHeaders = {})
{
    // Each extra header must carry its own CR LF; the bare CR LF after extraHeaders is the blank
    // line that ends the headers.
    return "From: publisher@example.test\r\nSubject: " + subject + "\r\n" + extraHeaders + "\r\n" + body
           + "\r\n";
}
