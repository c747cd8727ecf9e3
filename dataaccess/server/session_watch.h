#pragma once

#include "dataaccess/server/server_context.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QReadWriteLock>
#include <QSqlDatabase>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <optional>
#include <thread>

#include <ibase.h>

struct FbClient;

// Every user's session number, kept in memory so that a request need not read it: one owner attachment
// of its own listens for the database's event on every change of a number and then reads them all
// anew. A change is seen by the server once the event has been delivered, a moment after its commit;
// a request of the server that made such a change waits for the numbers to be read anew before it is
// answered (ServerSessions::settle), so no request sent after that answer meets the old number.
//
// The engine ends an attachment (an administrator deleting its row of the monitoring tables, a
// shutdown) without a word to the events that wait on it: a number is given only while the attachment
// it was told on is there, which each asking looks at. A watch that finds its attachment gone knows
// nothing until it has attached anew, listens again and has read every number.
class SessionWatch
{
public:
    explicit SessionWatch(const ServerDatabase &owner);
    ~SessionWatch();
    SessionWatch(const SessionWatch &) = delete;
    SessionWatch &operator=(const SessionWatch &) = delete;

    // The user's number as last read, once every change told so far is read; nullopt while nothing is
    // known for certain (not listening yet or any more, the attachment gone, the user has no number, a
    // change told that was not read within the wait).
    std::optional<qint64> number(const QString &user);
    // The numbers are read anew, after whatever has been committed until now.
    void readAgain();
    // Waits until the numbers are read for the first time, or the watch failed; at most ms.
    void waitListening(int ms);
    // The id of the table of numbers, for the attachments' counts of written rows; -1 until known.
    int relation() const { return m_relation.load(); }
    // The owner attachment could not be made or listened on: a new watch is tried later.
    bool failed() const;
    // Reads completed so far (for the tests).
    quint64 reads() const;
    // The engine's id of the attachment the watch listens on; 0 while it has none (for the tests).
    qint64 attachment() const { return m_attachment.load(); }

private:
    enum class Ended { Stopped, Lost, Failed };

    bool waitRead(quint64 wanted);
    static void delivered(void *self, ISC_USHORT length, const ISC_UCHAR *updated);
    void fail(const QString &why);
    // Whether the attachment listened on is still there (the engine answers a call on it).
    bool linkLives() const;
    // Under m_mutex: from now until the numbers are read on a new attachment, nothing is known.
    void lost();
    bool readNumbers(QSqlDatabase &db, QHash<QString, qint64> *numbers, QString *error);
    void run();
    Ended listen(const FbClient &api, QSqlDatabase &db, QString *error);

    // How long a request waits for a change told to be read before it reads its own number instead.
    static constexpr int kReadWaitMs = 2000;
    // How often a watch told nothing looks whether its attachment is still there, so that one the engine
    // ended is made anew also while no request asks.
    static constexpr int kLookMs = 2000;

    const ServerDatabase m_owner;
    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    quint64 m_told = 0; // changes told (deliveries, and requests that wrote numbers)
    quint64 m_read = 0; // the numbers were read after this many
    quint64 m_reads = 0;
    bool m_listening = false;
    bool m_registered = false; // the event is asked for and not yet delivered: one request at a time
    bool m_lost = false;       // the attachment is gone: the watch attaches anew
    bool m_look = false;       // a request found the attachment gone: the watch looks at once
    bool m_failed = false;
    bool m_stop = false;
    QHash<QString, qint64> m_numbers;
    QByteArray m_result; // the counts of the last delivery
    std::atomic<int> m_relation{-1};
    std::atomic<qint64> m_attachment{0};
    // The attachment's handle for the looks of requests: written by the watch's thread under the write
    // lock, before it is closed.
    mutable QReadWriteLock m_linkLock;
    isc_db_handle m_handle = 0;
    std::thread m_thread; // last: starts once the rest is made
};

// How many rows of table relation the attachment has inserted, updated and deleted since it was
// opened (its own statements and the triggers they fired, committed or not); -1 when the engine does
// not say.
qint64 rows_written(const QSqlDatabase &db, int relation);
