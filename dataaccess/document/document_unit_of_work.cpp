/*
 * Gathers SQL statements, each with an optional list of parameter texts, plus the datasets whose
 * queued changes supplied them, and sends every statement as one "ExecCacheSQL" request through a
 * temporary dataset. Statements and parameter lists stay aligned index for index. Commit sends,
 * marks the unit committed and then commits each taken-over dataset's queue. Destruction without a
 * commit cancels the queues of cached datasets only, leaves pending ones as they are, and then
 * runs OnDrop.
 */
#include "dataaccess/document/document_unit_of_work.h"

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"

#include <algorithm>

// Connection, server, port and outcome handler all come from the dataset, so the request takes the
// same route as that dataset's own requests.
TDocumentUnitOfWork::TDocumentUnitOfWork(const TdbOClientDataset &through)
    : m_connection(through.Connection())
    , m_server(through.Server())
    , m_port(through.Port())
    , m_onDataDone(through.OnDataDone)
{}

TDocumentUnitOfWork::TDocumentUnitOfWork(TdbOClientConnection *connection, TDataDoneEvent onDataDone)
    : m_connection(connection)
    , m_onDataDone(std::move(onDataDone))
{
    // With a null connection, server and port stay empty.
    if (connection) {
        m_server = connection->Server;
        m_port = connection->Port;
    }
}

TDocumentUnitOfWork::~TDocumentUnitOfWork()
{
    // After a commit the datasets' queues were already committed, so nothing is put back and
    // OnDrop does not run.
    if (m_committed)
        return;
    for (TdbOClientDataset *ds : m_cached)
        ds->CancelUpdates();
    if (OnDrop)
        OnDrop();
}

void TDocumentUnitOfWork::Add(const QString &statement)
{
    Add(statement, QStringList());
}

void TDocumentUnitOfWork::Add(const QString &statement, const QStringList &params)
{
    // An empty statement adds no parameter entry either, which keeps m_statements and m_params the
    // same length.
    if (statement.isEmpty())
        return;
    m_statements << statement;
    m_params << params;
}

void TDocumentUnitOfWork::Add(const QStringList &statements)
{
    for (const QString &s : statements)
        Add(s);
}

void TDocumentUnitOfWork::AddCached(TdbOClientDataset &dataset)
{
    Add(dataset.PendingStatements());
    m_cached << &dataset;
}

void TDocumentUnitOfWork::AddPending(TdbOClientDataset &dataset)
{
    Add(dataset.PendingStatements());
    m_pending << &dataset;
}

void TDocumentUnitOfWork::Commit()
{
    if (m_committed)
        return;
    if (!m_statements.isEmpty()) {
        TdbOClientDataset request;
        request.setConnection(m_connection);
        request.setServer(m_server);
        request.setPort(m_port);
        request.OnDataDone = m_onDataDone;
        request.setFunctionCode(QStringLiteral("ExecCacheSQL"));
        request.setSQL(m_statements);
        // Parameters go with the request only when at least one statement has values; otherwise it
        // carries the SQL alone.
        if (std::any_of(m_params.cbegin(), m_params.cend(),
                        [](const QStringList &p) { return !p.isEmpty(); }))
            request.setParams(m_params);
        request.Open();
        request.Close();
    }
    // Reached only when Open returns; if it throws, m_committed stays false, and the destructor
    // cancels the cached queues and runs OnDrop. A unit with no statements still counts as
    // committed here.
    m_committed = true;
    // Stored: what the cached datasets queued has nothing left to send.
    for (TdbOClientDataset *ds : m_cached)
        ds->CommitUpdates();
    for (TdbOClientDataset *ds : m_pending)
        ds->CommitUpdates();
}
