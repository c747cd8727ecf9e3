#pragma once

#include <QString>

class QLocalServer;

// One running copy per user and desktop: the first copy listens on a local socket named from the
// application title; a later copy finds it answering and refuses to start.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &title);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process is now the one copy; false when another copy already runs.
    bool claim();
    const QString &serverName() const { return m_name; }

    // The socket name for a title: readable, and the same for every copy of one user.
    static QString server_name_for(const QString &title);

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};
