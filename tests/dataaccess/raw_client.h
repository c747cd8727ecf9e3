#pragma once

// A raw protocol client for the server tests: speaks the handshake and the sealed frames by hand, so a
// test can send what the real client never sends.

#include "dataaccess/wire/dbo_protocol.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

class RawClient
{
public:
    // from: the local address the connection comes from (another loopback address acts as another
    // workstation).
    explicit RawClient(quint16 port, const QHostAddress &from = QHostAddress())
    {
        if (!from.isNull())
            m_socket.bind(from);
        m_elsewhere = !from.isNull() && !from.isEqual(QHostAddress(QHostAddress::LocalHost));
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(5000);
    }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // Waits for the next payload; empty when the server closed the connection instead.
    QByteArray read(int timeoutMs = 5000)
    {
        QByteArray p;
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            m_reader.append(m_throttle > 0 ? m_socket.read(m_throttle) : m_socket.readAll());
            if (m_reader.next(&p))
                return p;
            if (m_socket.state() != QAbstractSocket::ConnectedState && m_socket.bytesAvailable() == 0)
                return QByteArray();
            QTest::qWait(m_throttle > 0 ? m_throttleMs : 5);
        }
        return QByteArray();
    }
    // Reads what comes at most bytes every ms milliseconds, as a client on a slow line.
    void throttle(qint64 bytes, int ms)
    {
        m_throttle = bytes;
        m_throttleMs = ms;
        m_socket.setReadBufferSize(bytes);
    }
    void write(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // The challenge and a correct (or wrong) proof; with the right key the session's sealers are made.
    bool authenticate(const QByteArray &key)
    {
        QByteArray serverNonce;
        if (!decode_challenge(read(), &serverNonce))
            return false;
        const QByteArray cn = dbo_random_bytes(DBO_NONCE_SIZE);
        write(dbo_frame(encode_auth(cn, dbo_proof(key, "client", serverNonce, cn))));
        QByteArray proof;
        if (!decode_accept(read(), &proof))
            return false;
        m_seal = std::make_unique<DboSealer>(key, "c2s", serverNonce, cn);
        m_open = std::make_unique<DboSealer>(key, "s2c", serverNonce, cn);
        if (Session.isEmpty())
            return true;
        // The test's logged-in user: the connection joins that session, as the program's connections do.
        // A session joins only from the address that logged in: from another one, the connection logs in
        // as the same user itself.
        DboRequest join;
        join.FunctionCode = QStringLiteral("Login");
        join.SQL = m_elsewhere ? QStringList{QStringLiteral("LOGIN"), SessionUser, SessionPassword}
                               : QStringList{QStringLiteral("JOIN"), Session};
        return ask(join).Status == DBO_STATUS_OK;
    }

    // The session raw clients join right after the handshake (set by a test to its server's session);
    // empty: they stay logged out.
    static inline QString Session;
    // Who logged in for it.
    static inline QString SessionUser = QStringLiteral("TESTER");
    static inline QString SessionPassword = QStringLiteral("TESTER");
    // A payload sealed as the session's next request frame.
    QByteArray sealed(const QByteArray &payload) { return dbo_frame(m_seal->seal(payload)); }
    // The next answer frame opened: a part or the closing answer; empty when none came or it did not open.
    QByteArray nextAnswerFrame(int timeoutMs = 10000)
    {
        QByteArray payload;
        return m_open->open(read(timeoutMs), &payload) ? payload : QByteArray();
    }
    // Sends a request and reads its answer, parts and all; status 0 when none came or a frame did not open.
    DboAnswer ask(const DboRequest &request, int timeoutMs = 10000)
    {
        write(sealed(encode_request(request)));
        return readAnswer(timeoutMs);
    }
    // Reads the answer to the request sent last, parts and all.
    DboAnswer readAnswer(int timeoutMs = 10000)
    {
        QList<QStringList> parts;
        for (;;) {
            QByteArray payload;
            if (!m_open->open(read(timeoutMs), &payload))
                return DboAnswer{};
            if (payload_kind(payload) == 'P') {
                if (!decode_answer_part(payload, &parts))
                    return DboAnswer{};
                continue;
            }
            DboAnswer answer;
            if (!decode_answer(payload, &answer))
                return DboAnswer{};
            if (answer.Status == DBO_STATUS_OK) {
                parts.append(answer.Records);
                answer.Records = parts;
            }
            return answer;
        }
    }
    bool waitClosed(int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            m_socket.readAll();
            if (m_socket.state() == QAbstractSocket::UnconnectedState)
                return true;
            QTest::qWait(5);
        }
        return false;
    }
    void close() { m_socket.abort(); }
    // Takes nothing more from the network: what the server sends piles up on its side, once this end's
    // kernel buffer is full. (That buffer is left as it is: shrunk and grown again on an open connection,
    // the kernel announces the room only after the sender's probes have backed off for minutes.)
    void stopReading() { m_socket.setReadBufferSize(1); }
    // Reads again after stopReading.
    void resumeReading() { m_socket.setReadBufferSize(0); }
    // Takes at most max bytes off the network, as a client that reads slowly; returns how many it took.
    qint64 readSome(qint64 max)
    {
        m_socket.setReadBufferSize(max);
        QTest::qWait(0);
        return m_socket.read(max).size();
    }
    qint64 bytesAvailable()
    {
        QTest::qWait(0);
        return m_socket.bytesAvailable();
    }

private:
    bool m_elsewhere = false; // from another address than the test session's login
    QTcpSocket m_socket;
    DboFrameReader m_reader{DBO_MAX_ANSWER_FRAME};
    std::unique_ptr<DboSealer> m_seal;
    std::unique_ptr<DboSealer> m_open;
    qint64 m_throttle = 0;
    int m_throttleMs = 0;
};
