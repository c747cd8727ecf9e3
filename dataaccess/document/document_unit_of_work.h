#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class TdbOClientConnection;
class TdbOClientDataset;

// Statements that belong together (a document's header and lines, a record and its lines, a header
// deleted with its lines) gathered and sent as one "ExecCacheSQL" request, which the server runs in one
// transaction, so the database stores all of them (and posts what its triggers post from them) or none.
//
// Commit sends the statements and raises when the request fails. A unit of work dropped without a
// successful commit sends nothing and runs OnDrop, so that a caller puts back what it prepared for it.
class TDocumentUnitOfWork
{
public:
    // The request goes through the dataset's connection, its outcome to the dataset's OnDataDone.
    explicit TDocumentUnitOfWork(const TdbOClientDataset &through);
    using TDataDoneEvent = std::function<void(TdbOClientDataset &, int, const QString &)>;
    // The request goes through the connection, its outcome to onDataDone (a data module's handler, which
    // raises a failure as the server's error); without one a failure raises a plain error.
    explicit TDocumentUnitOfWork(TdbOClientConnection *connection, TDataDoneEvent onDataDone = {});
    ~TDocumentUnitOfWork();
    TDocumentUnitOfWork(const TDocumentUnitOfWork &) = delete;
    TDocumentUnitOfWork &operator=(const TDocumentUnitOfWork &) = delete;

    void Add(const QString &statement);
    void Add(const QStringList &statements);
    // A statement with '?' marks and the texts of its values (see TdbOClientDataset::BuildInsertSQL).
    void Add(const QString &statement, const QStringList &params);
    // Takes over a cached dataset's queue; the queue is cancelled (its rows put back as they were) if the
    // unit is dropped, and dropped as sent once the unit commits.
    void AddCached(TdbOClientDataset &dataset);
    // Takes over a cached dataset's queue that stays queued, with the rows as typed, if the unit is
    // dropped (a refused save is corrected and saved again), and is dropped as sent once it commits.
    void AddPending(TdbOClientDataset &dataset);
    QStringList Statements() const { return m_statements; }

    void Commit();
    bool Committed() const { return m_committed; }

    std::function<void()> OnDrop;

private:
    QPointer<TdbOClientConnection> m_connection;
    QString m_server;
    QString m_port;
    TDataDoneEvent m_onDataDone;
    QStringList m_statements;
    QList<QStringList> m_params;          // one entry per statement, empty for one without marks
    QList<TdbOClientDataset *> m_cached;  // cancelled when dropped
    QList<TdbOClientDataset *> m_pending; // kept when dropped
    bool m_committed = false;
};
