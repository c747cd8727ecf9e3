/*
 * A loopback SMTP server for tests that takes mail from one client and records it. Each new
 * connection is greeted with 220, and its readyRead runs read(), which answers each complete line
 * by its first four letters. MAIL and RCPT store the text after the colon, and DATA switches to
 * collecting the body until a lone dot line. One m_in_data flag serves every connection. Setting
 * refuse_recipient before the client's RCPT makes the server answer 550.
 */
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

// Speaks just enough SMTP on a loopback port to take one message, and records what it was told.
class SmtpTestServer : public QObject
{
public:
    QByteArray mail_from;
    QByteArray rcpt_to;
    QByteArray data;
    bool refuse_recipient = false;

    SmtpTestServer()
    {
        // No port is given, so the system picks a free loopback port, which port() reports.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = m_server.nextPendingConnection();
            // read() only consumes whole lines, so a line split across two reads waits in the
            // socket's buffer for the next one.
            connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            s->write("220 loopback ESMTP test\r\n");
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Listens again on a free port that a small-integer column can hold (the company setup keeps the
    // port so); false when none of the ports tried was free.
    bool listenOnSmallPort()
    {
        m_server.close();
        // The start depends on the process id so parallel runs spread out. For example, pid 123456
        // starts at 20000 + 3456 = 23456, then tries 23553 and so on in steps of 97 while below
        // 32768.
        for (quint16 p = 20000 + quint16(QCoreApplication::applicationPid() % 10000); p < 32768; p += 97)
            if (m_server.listen(QHostAddress::LocalHost, p))
                return true;
        return false;
    }

private:
    void read(QTcpSocket *s)
    {
        while (s->canReadLine()) {
            const QByteArray line = s->readLine();
            // Body lines are appended raw with their CRLF. Only exactly ".\r\n" ends the body, and
            // dot-stuffed lines are kept unchanged.
            if (m_in_data) {
                if (line == ".\r\n") {
                    m_in_data = false;
                    s->write("250 2.0.0 queued\r\n");
                } else {
                    data += line;
                }
                continue;
            }
            const QByteArray cmd = line.trimmed();
            const QByteArray verb = cmd.left(4).toUpper();
            if (verb == "EHLO" || verb == "HELO") {
                s->write("250 loopback\r\n");
            } else if (verb == "MAIL") {
                // "MAIL FROM:<a@x>" stores "<a@x>". Without a colon, indexOf gives -1, so the
                // whole command is stored.
                mail_from = cmd.mid(cmd.indexOf(':') + 1).trimmed();
                s->write("250 2.1.0 ok\r\n");
            } else if (verb == "RCPT") {
                rcpt_to = cmd.mid(cmd.indexOf(':') + 1).trimmed();
                s->write(refuse_recipient ? "550 5.1.1 no such user\r\n" : "250 2.1.5 ok\r\n");
            } else if (verb == "DATA") {
                m_in_data = true;
                s->write("354 go ahead\r\n");
            } else if (verb == "QUIT") {
                s->write("221 bye\r\n");
                s->disconnectFromHost();
            } else {
                s->write("502 5.5.2 not here\r\n");
            }
        }
    }

    QTcpServer m_server;
    bool m_in_data = false;
};
