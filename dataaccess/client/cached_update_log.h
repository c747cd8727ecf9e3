#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// What a dataset with cached updates has queued since its last apply: the statements in the order they
// were made, and its rows as they were before the first of them, so that giving the changes up puts the
// rows back as they were read.
class TCachedUpdateLog
{
public:
    bool IsEmpty() const { return m_statements.isEmpty(); }
    const QStringList &Statements() const { return m_statements; }

    // Queues a statement. rowsBefore is asked only for the first change since the log was last cleared,
    // before that change touches the rows.
    void Add(const QString &statement, const std::function<QList<QVariantList>()> &rowsBefore);
    // The statements were sent (or are dropped with the rows as they stand now).
    void Clear();
    // Drops the statements and hands back the rows as they were before them; nothing when no change was
    // queued since the last clear.
    std::optional<QList<QVariantList>> TakeRowsBefore();

private:
    QStringList m_statements;
    std::optional<QList<QVariantList>> m_rowsBefore;
};
