#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

SingleInstance::SingleInstance(const QString &title)
    : m_name(server_name_for(title))
{}

SingleInstance::~SingleInstance()
{
    delete m_server;
}

QString SingleInstance::server_name_for(const QString &title)
{
    // Socket names must be plain file names; the title is Chinese, so it is named by its hash.
    const QByteArray hash =
        QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("wolan-%1-%2").arg(QString::fromLatin1(hash)).arg(uint(getuid()));
}

bool SingleInstance::claim()
{
    if (m_server)
        return true;
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(1000))
            return false; // a copy answers
    }
    auto *server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // Nobody answered, so the name is left over from a copy that crashed.
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name)) {
            delete server;
            return false;
        }
    }
    m_server = server;
    return true;
}
