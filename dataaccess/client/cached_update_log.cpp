/*
 * Queues statements and keeps one snapshot of the rows from before the first of them; Clear or
 * TakeRowsBefore empties both.
 */
#include "dataaccess/client/cached_update_log.h"

void TCachedUpdateLog::Add(const QString &statement, const std::function<QList<QVariantList>()> &rowsBefore)
{
    // The snapshot is taken only while none is held, so later changes keep the first one.
    if (!m_rowsBefore)
        m_rowsBefore = rowsBefore();
    m_statements << statement;
}

void TCachedUpdateLog::Clear()
{
    m_statements.clear();
    m_rowsBefore.reset();
}

std::optional<QList<QVariantList>> TCachedUpdateLog::TakeRowsBefore()
{
    m_statements.clear();
    std::optional<QList<QVariantList>> rows = std::move(m_rowsBefore);
    m_rowsBefore.reset();
    return rows;
}
