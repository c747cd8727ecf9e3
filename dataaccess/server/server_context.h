#pragma once

#include "dataaccess/server/sql_tokens.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The database user the workers attach as: a clerk's rights, granted by the database's own scripts. It
// cannot write what the database derives nor change the schema; the embedded engine takes the name
// without a password. The owner's attachment serves only the server module's own functions.
inline const QString kProgramDatabaseUser = QStringLiteral("WOLAN");

// Where the workers attach (and, with the owner's name, the server's own attachments).
struct ServerDatabase
{
    QString File;
    QString User = kProgramDatabaseUser;
    QString Password;
    QString Options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
};

// Adds the Qt connection name for an attachment to d, not yet opened; the caller opens, closes and
// removes it.
inline QSqlDatabase add_server_attachment(const QString &name, const ServerDatabase &d)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(d.File);
    db.setUserName(d.User);
    db.setPassword(d.Password);
    db.setConnectOptions(d.Options);
    return db;
}

// The most characters a request's statements may hold together (the setting SRVMAXREQUESTCHARS): the
// server reads no more of one request. A screen's largest save, 10,001 inserts of lines of the widest line
// table (337 characters each, the values sent apart), holds 3,370,337.
inline constexpr qint64 kDefaultMaxRequestChars = 10000000;

class ServerOwnerLink;
class ServerQueryCache;
class TableKeys;
class WriteLane;

// The server's own texts follow the language of the request that they answer: the client's session
// language, "E" English and any other code Chinese, as the client's own texts choose it. A request that
// names no language (a client of an earlier version) is answered in English.
inline QString server_text(const QString &language, const QString &english, const QString &chinese)
{
    return language.isEmpty() || language == QLatin1String("E") ? english : chinese;
}

// One packet file while and after its query fills it. The worker that runs the query appends rows and
// says so; the workers that answer NextPacket wait here for the rows they are to send. Where each row
// ends is kept here rather than in the file, so rows can be read while the file still grows.
class PacketFill
{
public:
    mutable QMutex Mutex;
    QWaitCondition Grown;               // rows were added, the fill ended or it was stopped
    QList<qint64> RowEnds;              // the end of each row written, counted from the first row's start
    int Sent = 0;                       // rows already sent to the client
    bool Done = false;                  // the query has ended and every row is in the file
    QString Error;                      // why the fill stopped early; rows past those written are not coming
    std::atomic<bool> Cancelled{false}; // set to stop the worker that fills it
    qint64 Charged = 0;                 // bytes counted against the packet folder's limit (the store's lock)
    QString Client;   // whose fill it is (the client's address), for the limit of one client
    QString Language; // of the client's session, for the reasons the fill stops

    // Wakes the readers with Error as the reason, unless the fill has ended already.
    void stop(const QString &why)
    {
        Cancelled = true;
        QMutexLocker lock(&Mutex);
        if (!Done && Error.isEmpty())
            Error = why;
        Grown.wakeAll();
    }
};

// The packet files of one server run: its private folder and the fill of each file, shared by every
// worker (a client's next packet may be read by another worker than the one that writes the file).
//
// A file belongs to the connection whose query made it, and is read or removed only for the user logged
// in there (any of his connections). When that connection closes, a fill still running stops and its
// file goes at once; a finished file is kept a while for the client, which may come back on a new
// connection of the same user (it reconnects after a pause) and then owns it, and is removed when nobody
// asked for it within that time. All files together may hold no more than a set number of bytes,
// and the files of one client (all its connections) no more than a smaller number, so no client can fill
// the folder for the others; a fill that finds the folder full first makes room by removing kept files
// of closed connections, the longest kept first.
class PacketStore
{
public:
    explicit PacketStore(const QString &folder = QString())
        : Folder(folder)
    {}

    const QString Folder;

    // maxBytes: what the files may hold together (0: no limit); keepMs: how long a finished file of a
    // closed connection is kept; maxClientBytes: what the files of one client may hold (0: no limit).
    void setLimits(qint64 maxBytes, int keepMs, qint64 maxClientBytes = 0);
    std::shared_ptr<PacketFill> add(const QString &name, quint64 owner = 0, const QString &client = QString(),
                                    const QString &user = QString());
    // Null for a file this run does not know or that is another user's. A kept file of a closed
    // connection passes to owner.
    std::shared_ptr<PacketFill> find(const QString &name, quint64 owner = 0, const QString &user = QString());
    // Room for n more bytes of fill's file; false with the reason when the files would pass a limit or
    // the file was removed meanwhile.
    bool charge(PacketFill &fill, qint64 n, QString *why = nullptr);
    qint64 bytes() const;
    void forget(const QString &name); // a fill still running stops
    // The same for a file of user's; false (and nothing done) for a file this run does not know or that
    // is another user's.
    bool forget(const QString &name, const QString &user);
    // Connection owner has closed: its running fills stop and their files go; finished ones are kept.
    void ownerGone(quint64 owner);
    // Kept files nobody asked for within the keeping time are removed.
    void expire();
    // Every fill still running stops (the server is closing); the files stay known.
    void stopAll();
    void clear();

private:
    struct Entry
    {
        std::shared_ptr<PacketFill> fill;
        quint64 owner = 0;
        QString user;      // logged in on the owner's connection
        bool kept = false; // its connection has closed
        QElapsedTimer keptSince;
    };
    void removeFile(const QString &name) const;
    // Under m_mutex: takes the entry out and gives back what it was charged.
    std::shared_ptr<PacketFill> takeEntry(const QString &name);

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_fills;
    qint64 m_bytes = 0;
    qint64 m_maxBytes = 0;
    qint64 m_maxClientBytes = 0;
    QHash<QString, qint64> m_clientBytes;
    int m_keepMs = 600000;
};

// What a server object works on: the database attachment of the worker that runs it, this run's packet
// files and the limits of the server's settings.
struct ServerContext
{
    QSqlDatabase Database;
    std::shared_ptr<PacketStore> Packets;
    // The connection whose request runs (0 outside the request server), and set once it has gone: an
    // object that waits stops waiting.
    quint64 Session = 0;
    // The client's address: what one client holds is bounded over all its connections.
    QString Client;
    // The user logged in on the connection (empty: nobody, or a server without logins): his packet lists
    // are the only ones the request reads or removes.
    QString User;
    const std::atomic<bool> *Stop = nullptr;
    bool stopped() const { return Stop && Stop->load(std::memory_order_relaxed); }
    // A statement waits this long for a row another transaction (or its own autonomous one) holds, then
    // fails; 0 waits for ever.
    int LockTimeoutSec = 30;
    // An answer may not grow beyond this many bytes of wire form.
    qint64 MaxAnswerBytes = qint64(256) * 1024 * 1024;
    // The server's write lane: saves take it one at a time, so saves of the same rows (the on-hand of one
    // item) follow each other instead of colliding; reads never take it. Null: saves run side by side.
    std::shared_ptr<WriteLane> SaveLane;
    // The request changes the schema: it waits for the tables it changes rather than taking the lane.
    bool ChangesSchema = false;
    // The tables' keys as the catalogue has them, which tell a save of rows by their keys. Null: no
    // statement counts as one.
    std::shared_ptr<TableKeys> Keys;
    // A save of more statements is refused.
    int MaxSaveStatements = 25000;
    // A request whose statements hold more characters together is refused unread.
    qint64 MaxRequestChars = kDefaultMaxRequestChars;
    // A piece of a packet file sent at once holds no more than this many bytes of rows (at least one
    // row), whatever number of rows the client asks for.
    qint64 MaxPieceBytes = qint64(16) * 1024 * 1024;
    // Queries kept prepared between requests on this attachment (made by the first query).
    std::shared_ptr<ServerQueryCache> Queries;
    // Sends an answer payload to the client at once, while the object goes on working (a large answer's
    // first page, with the rest still being fetched); what the object returns afterwards is not sent.
    // A 'P' part is sent the same way, and then the object's answer still closes it. False when the
    // client is gone: the object may stop. Empty where nobody waits for an early answer.
    std::function<bool(const QByteArray &payload)> AnswerNow;
    // The user this worker's attachment is bound to in the database (empty: nobody) and the session number
    // of that login; unknown (nullopt) until the first bind, and again once the attachment is closed.
    std::optional<QString> BoundUser;
    qint64 BoundSessionNo = 0;
    // The engine's id of this worker's attachment, read at its first bind.
    qint64 AttachmentId = 0;
    // The worker's own attachment as the database's owner, which binds its attachment and serves the
    // login; closed with the worker's attachment.
    std::shared_ptr<ServerOwnerLink> OwnerLink;
    // The language of the request's client, for the server's own texts (server_text).
    QString Language;
    // Set by an object after which the attachment must be opened anew: a cancel meant for a statement
    // that had ended meanwhile may still be pending there and would fail the next request's first call.
    bool ReopenAttachment = false;
    // Set by an object that lowered its thread's priority for long work: the thread ends after the request.
    bool LowPriority = false;
};
