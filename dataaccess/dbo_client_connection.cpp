/*
 * Keeps one TCP connection to the request server and exchanges framed requests over it
 * synchronously. request calls ensureConnected, which reuses a ready socket or reconnects and runs
 * the nonce handshake with the key from qxclientinfo.ini. It then writes the framed request and
 * waits in waitPayload for one answer. Every protocol or socket failure goes through drop, so the
 * next request starts a fresh connection. dbo_connection_key reads the key, or creates one and
 * writes it back to the ini file.
 */
#include "dataaccess/dbo_client_connection.h"

#include "dataaccess/app_paths.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTimer>

TdbOClientConnection::TdbOClientConnection(QObject *parent) : QObject(parent) {}

TdbOClientConnection::~TdbOClientConnection()
{
    drop();
}

// Parses the leading decimal digits and stops at the first other character. Example: "8080x" gives
// 8080; "70000" gives 0 as soon as the running value passes 65535; "abc" gives 0 because no digit
// was read.
quint16 TdbOClientConnection::portNumber(const QString &portText)
{
    const QString t = portText.trimmed();
    quint32 value = 0;
    int digits = 0;
    for (QChar c : t) {
        if (c.unicode() < '0' || c.unicode() > '9')
            break;
        value = value * 10 + (c.unicode() - '0');
        if (value > 65535)
            return 0;
        ++digits;
    }
    return digits ? quint16(value) : 0;
}

bool TdbOClientConnection::isConnected() const
{
    return m_ready && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TdbOClientConnection::disconnectFromServer()
{
    drop();
}

void TdbOClientConnection::drop()
{
    m_ready = false;
    m_reader.clear();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

bool TdbOClientConnection::waitPayload(QByteArray *payload, qint64 deadlineMs, DboAnswer *error)
{
    const QDeadlineTimer deadline(deadlineMs);
    for (;;) {
        // Each pass appends the bytes that have arrived and tries to take one whole frame.
        // Failure, disconnection and the deadline are checked only when no frame is complete, so a
        // frame that arrived just before the socket closed is still returned.
        m_reader.append(m_socket->readAll());
        if (m_reader.next(payload))
            return true;
        if (m_reader.failed()) {
            *error = DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                        QStringLiteral("The server sent a malformed answer"));
            drop();
            return false;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            *error = DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                        QStringLiteral("The connection to the server was lost"));
            drop();
            return false;
        }
        if (deadline.hasExpired()) {
            *error = DboAnswer::failure(DBO_STATUS_TIMEOUT,
                                        QStringLiteral("The server did not answer in time"));
            drop();
            return false;
        }
        // The server may live on this thread: keep processing events while waiting for it.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(m_socket, &QIODevice::readyRead, &loop, &QEventLoop::quit);
        connect(m_socket, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
        connect(m_socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        // The timer is clamped to at least 1 ms so that a nearly expired deadline still wakes the
        // loop. The loop also ends on readyRead, disconnection or a socket error, and the next
        // pass checks which of them happened.
        timer.start(int(qMax<qint64>(1, deadline.remainingTime())));
        loop.exec(QEventLoop::AllEvents);
    }
}

DboAnswer TdbOClientConnection::ensureConnected(const QString &host, quint16 port)
{
    // Reuse needs the same host and port and a last use within IdleReconnectMs. Otherwise the
    // socket is dropped and rebuilt before the request is written.
    if (isConnected() && host == m_host && port == m_port && !m_lastUse.hasExpired(IdleReconnectMs))
        return DboAnswer{DBO_STATUS_OK, {}};
    drop();
    if (port == 0 || host.isEmpty())
        return DboAnswer::failure(DBO_STATUS_CONNECT_FAILED,
                                  QStringLiteral("No server address or port: %1:%2").arg(host, Port));

    m_socket = new QTcpSocket(this);
    m_host = host;
    m_port = port;
    {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(m_socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
        connect(m_socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        m_socket->connectToHost(host, port);
        timer.start(ConnectTimeoutMs);
        // connectToHost may succeed or fail at once, so the loop is entered only while the socket
        // is still connecting.
        if (m_socket->state() != QAbstractSocket::ConnectedState
            && m_socket->state() != QAbstractSocket::UnconnectedState)
            loop.exec(QEventLoop::AllEvents);
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        // A socket with no recorded error (the timer ended the wait) is reported as a timeout.
        const QString why = m_socket->error() == QAbstractSocket::UnknownSocketError
            ? QStringLiteral("Connection timed out")
            : m_socket->errorString();
        drop();
        return DboAnswer::failure(DBO_STATUS_CONNECT_FAILED,
                                  QStringLiteral("%1:%2: %3").arg(host).arg(port).arg(why));
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    // Handshake: the server's challenge, our proof, the server's proof.
    DboAnswer error;
    QByteArray payload, serverNonce, serverProof;
    // A connection lost during the greeting is reported as a refused key; a timeout keeps its own
    // status.
    if (!waitPayload(&payload, ConnectTimeoutMs, &error))
        return error.Status == DBO_STATUS_CONNECTION_LOST
            ? DboAnswer::failure(DBO_STATUS_KEY_REFUSED, QStringLiteral("The server refused the connection"))
            : error;
    if (!decode_challenge(payload, &serverNonce)) {
        drop();
        return DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                  QStringLiteral("The server did not greet as a request server"));
    }
    // The key is loaded from the ini file when it is first needed, then kept in ConnectionKey for
    // later connections.
    if (ConnectionKey.isEmpty())
        ConnectionKey = dbo_connection_key();
    // Each side proves the key with a proof over both nonces under its own label. The server's
    // proof is recomputed here and compared with the one it sent, so a server without the key is
    // refused.
    const QByteArray clientNonce = dbo_random_bytes(DBO_NONCE_SIZE);
    m_socket->write(dbo_frame(
        encode_auth(clientNonce, dbo_proof(ConnectionKey, "client", serverNonce, clientNonce))));
    if (!waitPayload(&payload, ConnectTimeoutMs, &error) || !decode_accept(payload, &serverProof)
        || !dbo_proof_matches(dbo_proof(ConnectionKey, "server", serverNonce, clientNonce), serverProof)) {
        drop();
        return DboAnswer::failure(DBO_STATUS_KEY_REFUSED,
                                  QStringLiteral("The server refused the connection key"));
    }
    // Only a completed handshake marks the connection ready; isConnected is false until then.
    m_ready = true;
    m_lastUse.start();
    return DboAnswer{DBO_STATUS_OK, {}};
}

DboAnswer TdbOClientConnection::request(const DboRequest &req)
{
    const QString host = Server.trimmed();
    DboAnswer state = ensureConnected(host, portNumber(Port));
    if (state.Status != DBO_STATUS_OK)
        return state;

    m_socket->write(dbo_frame(encode_request(req)));
    QByteArray payload;
    DboAnswer error;
    if (!waitPayload(&payload, TimeoutMs, &error))
        return error;
    DboAnswer answer;
    if (!decode_answer(payload, &answer)) {
        drop();
        return DboAnswer::failure(DBO_STATUS_CONNECTION_LOST,
                                  QStringLiteral("The server sent a malformed answer"));
    }
    // Only a decoded answer refreshes the idle clock that ensureConnected checks.
    m_lastUse.start();
    return answer;
}

// ---- the connection key in qxclientinfo.ini ----
// A small reader of its own for the one key, with the ini rules of the program: section and key names
// without regard to case, the value kept as written.

namespace {

const QString kSection = QStringLiteral("SYS");
const QString kKey = QStringLiteral("CONNKEY");

// Returns the trimmed value of the first matching key line in any section of that name. found
// tells an absent key from an empty value, and eq > 0 skips lines without a name before the '='.
QString read_ini_value(const QStringList &lines, const QString &section, const QString &key, bool *found)
{
    bool inSection = false;
    *found = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            *found = true;
            return line.mid(eq + 1).trimmed();
        }
    }
    return QString();
}

} // namespace

QString dbo_ini_read(const QString &iniPath, const QString &section, const QString &key)
{
    QFile in(iniPath);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool found = false;
    // A missing or unreadable file gives empty text, the same result as an absent key.
    return read_ini_value(QString::fromUtf8(in.readAll()).split(QLatin1Char('\n')), section, key, &found);
}

QByteArray dbo_connection_key(const QString &iniPath)
{
    const QString path = iniPath.isEmpty() ? application_folder() + QStringLiteral("qxclientinfo.ini")
                                           : iniPath;
    QStringList lines;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly | QIODevice::Text))
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    in.close();
    bool found = false;
    const QString value = read_ini_value(lines, kSection, kKey, &found);
    // An empty value is treated like a missing key, so a new key is generated and stored.
    if (found && !value.isEmpty())
        return value.toUtf8();

    // No key yet: make one and store it, so that this server and the workstations that copy it agree.
    const QString key = QString::fromLatin1(dbo_random_bytes(24).toHex());
    // Trailing blank lines and carriage returns are removed before the lines are joined again with
    // CRLF, so the rewritten file ends in exactly one line break.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    int insertAt = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))
            && t.mid(1, t.size() - 2).trimmed().compare(kSection, Qt::CaseInsensitive) == 0) {
            // The new entry goes right under the first [SYS] header. When there is no such
            // section, one is appended at the end of the file.
            insertAt = i + 1;
            break;
        }
    }
    const QString entry = kKey + QLatin1Char('=') + key;
    if (insertAt >= 0) {
        // An empty "CONNKEY=" line is replaced rather than shadowed.
        for (int i = insertAt; i < lines.size() && !lines.at(i).trimmed().startsWith(QLatin1Char('[')); ++i) {
            const QString t = lines.at(i).trimmed();
            const int eq = t.indexOf(QLatin1Char('='));
            if (eq > 0 && t.left(eq).trimmed().compare(kKey, Qt::CaseInsensitive) == 0) {
                lines.removeAt(i);
                break;
            }
        }
        lines.insert(insertAt, entry);
    } else {
        lines << QLatin1Char('[') + kSection + QLatin1Char(']') << entry;
    }
    // QSaveFile replaces the ini file only on commit, so a failed write leaves the old file in
    // place. The new key is returned whether or not it was stored.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        if (!out.commit())
            qWarning("Cannot store the connection key in %s", qPrintable(path));
    }
    return key.toUtf8();
}
