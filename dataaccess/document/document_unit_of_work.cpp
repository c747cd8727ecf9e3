#include "dataaccess/document/document_unit_of_work.h"

#include "dataaccess/client/dbo_client_dataset.h"

#include <algorithm>

TDocumentUnitOfWork::TDocumentUnitOfWork(const TdbOClientDataset &through) : m_through(through) {}

TDocumentUnitOfWork::~TDocumentUnitOfWork()
{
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

void TDocumentUnitOfWork::Commit()
{
    if (m_committed)
        return;
    if (!m_statements.isEmpty()) {
        TdbOClientDataset request;
        request.setConnection(m_through.Connection());
        request.setServer(m_through.Server());
        request.setPort(m_through.Port());
        request.OnDataDone = m_through.OnDataDone;
        request.setFunctionCode(QStringLiteral("ExecCacheSQL"));
        request.setSQL(m_statements);
        if (std::any_of(m_params.cbegin(), m_params.cend(), [](const QStringList &p) { return !p.isEmpty(); }))
            request.setParams(m_params);
        request.Open();
        request.Close();
    }
    m_committed = true;
    // Stored: what the cached datasets queued has nothing left to send.
    for (TdbOClientDataset *ds : m_cached)
        ds->CommitUpdates();
}
