#pragma once

#include "dataaccess/server/server_context.h"
#include "dataaccess/wire/dbo_protocol.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// One server object per function code. An object answers one request at a time; it holds no state
// between requests beyond the context.
class TServerObject
{
public:
    virtual ~TServerObject() = default;
    virtual DboAnswer process(const DboRequest &request, ServerContext &context) = 0;
};

// Runs the query; answers the column descriptions and the rows, in packets when asked: then the first
// page leaves while the worker still fetches the rest into the packet file.
class TServerObjectMetaSql : public TServerObject
{
public:
    DboAnswer process(const DboRequest &request, ServerContext &context) override;
};

// Runs one statement in its own read-committed transaction.
class TServerObjectExecSql : public TServerObject
{
public:
    DboAnswer process(const DboRequest &request, ServerContext &context) override;
};

// Runs the queued statements of a client in one read-committed transaction.
class TServerObjectExecCacheSQL : public TServerObject
{
public:
    DboAnswer process(const DboRequest &request, ServerContext &context) override;
};

// The names of the database's tables.
class TServerObjectGETDBTABLES : public TServerObject
{
public:
    DboAnswer process(const DboRequest &request, ServerContext &context) override;
};

// The next piece of a packet file.
class TServerObjectNextPacket : public TServerObject
{
public:
    DboAnswer process(const DboRequest &request, ServerContext &context) override;
};

// Deletes a packet file.
class TServerObjectKillPacket : public TServerObject
{
public:
    DboAnswer process(const DboRequest &request, ServerContext &context) override;
};

// Hands a request to the server object registered for its function code. The code is the object's
// class name without "TServerObject", matched after trimming and without regard to case.
class ServerSessions;

class RequestBroker
{
public:
    using Factory = std::function<std::unique_ptr<TServerObject>()>;

    template <class T>
    void registerObject(const QString &className)
    {
        registerFactory(className, [] { return std::make_unique<T>(); });
    }
    void registerFactory(const QString &className, Factory factory);
    DboAnswer dispatch(const DboRequest &request, ServerContext &context);
    int objectCount() const { return int(m_objects.size()); }
    bool serves(const QString &functionCode) const;

    // From here on every request is admitted by sessions first (who is logged in on its connection, and
    // the binding of the worker's attachment to that user); without it requests run as they come.
    void setSessions(std::shared_ptr<ServerSessions> sessions) { m_sessions = std::move(sessions); }
    const std::shared_ptr<ServerSessions> &sessions() const { return m_sessions; }
    // The connection has closed: whoever was logged in on it is forgotten.
    void connectionGone(quint64 session);

private:
    std::shared_ptr<ServerSessions> m_sessions;
    std::vector<std::pair<QString, std::unique_ptr<TServerObject>>> m_objects; // code upper-cased
};

// The standard objects the clients use: MetaSql, ExecSql, ExecCacheSQL, GETDBTABLES, NextPacket,
// KillPacket.
void register_standard_server_objects(RequestBroker &broker);
