#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TdbOClientConnection;
class TdbOClientDataset;

// One save of a document: the statements of its header and lines gathered and sent as one
// "ExecCacheSQL" request, which the server runs in one transaction, so the database stores the whole
// document (and posts what its triggers post from it) or nothing of it.
//
// Commit sends the statements and raises when the request fails. A unit of work dropped without a
// successful commit sends nothing and runs OnDrop, so that a caller puts back what it prepared for it
// (the datasets' queued changes are cancelled there).
class TDocumentUnitOfWork
{
public:
    // The request goes through the dataset's connection, its outcome to the dataset's OnDataDone.
    explicit TDocumentUnitOfWork(const TdbOClientDataset &through);
    ~TDocumentUnitOfWork();
    TDocumentUnitOfWork(const TDocumentUnitOfWork &) = delete;
    TDocumentUnitOfWork &operator=(const TDocumentUnitOfWork &) = delete;

    void Add(const QString &statement);
    void Add(const QStringList &statements);
    // A statement with '?' marks and the texts of its values (see TdbOClientDataset::BuildInsertSQL).
    void Add(const QString &statement, const QStringList &params);
    // Takes over a cached dataset's queue; the queue is cancelled if the unit is dropped, and dropped
    // as sent once the unit commits.
    void AddCached(TdbOClientDataset &dataset);
    QStringList Statements() const { return m_statements; }

    void Commit();
    bool Committed() const { return m_committed; }

    std::function<void()> OnDrop;

private:
    const TdbOClientDataset &m_through;
    QStringList m_statements;
    QList<QStringList> m_params; // one entry per statement, empty for one without marks
    QList<TdbOClientDataset *> m_cached;
    bool m_committed = false;
};
