#include "dataaccess/server/session_watch.h"

#include "dataaccess/server/fb_client.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

const char kSessionEvent[] = "RV_USRSESSION_CHANGED";

} // namespace

SessionWatch::SessionWatch(const ServerDatabase &owner)
    : m_owner(owner)
    , m_thread([this] { run(); })
{}

SessionWatch::~SessionWatch()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_changed.wakeAll();
    }
    m_thread.join();
}

std::optional<qint64> SessionWatch::number(const QString &user)
{
    // Looked at before memory is: a change committed since the attachment was ended was told to nobody.
    const bool lives = linkLives();
    QMutexLocker lock(&m_mutex);
    if (!lives) {
        m_look = true; // the watch looks itself and attaches anew
        m_changed.wakeAll();
        return std::nullopt;
    }
    if (!m_listening || !waitRead(m_told))
        return std::nullopt;
    const auto it = m_numbers.constFind(user);
    return it == m_numbers.constEnd() ? std::nullopt : std::optional<qint64>(*it);
}

void SessionWatch::readAgain()
{
    QMutexLocker lock(&m_mutex);
    const quint64 wanted = ++m_told;
    m_changed.wakeAll();
    waitRead(wanted);
}

void SessionWatch::waitListening(int ms)
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(ms);
    while (!m_listening && !m_failed && !m_stop)
        if (!m_changed.wait(&m_mutex, deadline))
            break;
}

bool SessionWatch::failed() const
{
    QMutexLocker lock(&m_mutex);
    return m_failed;
}

quint64 SessionWatch::reads() const
{
    QMutexLocker lock(&m_mutex);
    return m_reads;
}

// Under m_mutex: waits until a read began after the wanted-th change was told. False when the watch
// cannot say (not listening, or the read did not come in time).
bool SessionWatch::waitRead(quint64 wanted)
{
    QDeadlineTimer deadline(kReadWaitMs);
    while (!m_failed && !m_stop && (!m_listening || m_read < wanted))
        if (!m_changed.wait(&m_mutex, deadline))
            break;
    return m_listening && !m_failed && m_read >= wanted;
}

void SessionWatch::delivered(void *self, ISC_USHORT length, const ISC_UCHAR *updated)
{
    // On the engine's thread: only takes the counts and wakes the watch.
    auto *w = static_cast<SessionWatch *>(self);
    QMutexLocker lock(&w->m_mutex);
    if (updated && length > 0 && length <= w->m_result.size())
        std::memcpy(w->m_result.data(), updated, length);
    w->m_registered = false; // a delivery ends the request: the watch asks anew
    ++w->m_told;
    w->m_changed.wakeAll();
}

void SessionWatch::fail(const QString &why)
{
    qWarning("The server cannot keep the session numbers in memory: %s", qPrintable(why));
    QMutexLocker lock(&m_mutex);
    m_failed = true;
    m_changed.wakeAll();
}

bool SessionWatch::linkLives() const
{
    QReadLocker lock(&m_linkLock);
    return m_handle && fb_attachment_lives(FbClient::get(), m_handle);
}

bool SessionWatch::readNumbers(QSqlDatabase &db, QHash<QString, qint64> *numbers, QString *error)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select USERID, SESSIONNO from RV_USRSESSION"))) {
        *error = q.lastError().text();
        db.rollback();
        return false;
    }
    while (q.next())
        numbers->insert(q.value(0).toString().trimmed(), q.value(1).toLongLong());
    q.finish();
    db.commit();
    return true;
}

void SessionWatch::run()
{
    const FbClient &api = FbClient::get();
    if (!api.loadError.isEmpty())
        return fail(api.loadError);
    for (;;) {
        const QString name = QStringLiteral("session-watch-") + QUuid::createUuid().toString(QUuid::Id128);
        QString error;
        Ended how = Ended::Failed;
        {
            QSqlDatabase db = add_server_attachment(name, m_owner);
            how = listen(api, db, &error);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (how == Ended::Failed)
            fail(error);
        if (how != Ended::Lost)
            return;
        qWarning("The engine ended the attachment that listens for changes of the session numbers; the "
                 "server attaches anew.");
    }
}

SessionWatch::Ended SessionWatch::listen(const FbClient &api, QSqlDatabase &db, QString *error)
{
    if (!db.open()) {
        *error = db.lastError().text();
        return Ended::Failed;
    }
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select RDB$RELATION_ID, CURRENT_CONNECTION from RDB$RELATIONS where "
                                   "RDB$RELATION_NAME = 'RV_USRSESSION'"))
            || !q.next()) {
            *error = q.lastError().text();
            return Ended::Failed;
        }
        m_relation = q.value(0).toInt();
        m_attachment = q.value(1).toLongLong();
        q.finish();
        db.commit();
    }
    ISC_UCHAR *events = nullptr;
    ISC_UCHAR *result = nullptr;
    const ISC_LONG length = api.eventBlock(&events, &result, 1, kSessionEvent);
    isc_db_handle handle = fb_attachment_handle(db);
    {
        QMutexLocker lock(&m_mutex);
        // The result buffer comes unfilled: the first counts are those asked for.
        m_result = QByteArray(reinterpret_cast<const char *>(events), int(length));
        m_registered = false;
        m_look = false;
    }
    {
        QWriteLocker lock(&m_linkLock);
        m_handle = handle;
    }
    ISC_LONG id = 0;
    bool listened = false;
    Ended how = Ended::Stopped;
    for (;;) {
        quint64 wanted = 0;
        bool ask = false;
        bool lives = true;
        {
            QMutexLocker lock(&m_mutex);
            // Woken by a change told; else now and then, to look whether the attachment is still there.
            while (!m_stop && lives && m_registered && m_read >= m_told) {
                if (m_look || !m_changed.wait(&m_mutex, QDeadlineTimer(kLookMs))) {
                    m_look = false;
                    lock.unlock();
                    lives = linkLives();
                    lock.relock();
                }
            }
            if (m_stop)
                break;
            if (!lives) {
                m_listening = false; // nothing is known until the numbers are read on a new attachment
                how = listened ? Ended::Lost : Ended::Failed;
                *error = QStringLiteral("the engine ended the watch's attachment");
                break;
            }
            wanted = m_told;
            ask = !m_registered;
            if (ask) {
                // The counts delivered become those the next wait compares with.
                std::memcpy(result, m_result.constData(), size_t(length));
                // Before asking: the delivery may come before the asking returns.
                m_registered = true;
            }
        }
        if (ask) {
            ISC_ULONG counts[ISC_STATUS_LENGTH] = {};
            api.eventCounts(counts, short(length), events, result);
            // Listening again before reading, so a change committed while the numbers are read is told.
            ISC_STATUS status[ISC_STATUS_LENGTH] = {};
            api.queEvents(status, &handle, &id, short(length), events, &SessionWatch::delivered, this);
            if (fb_failed(status)) {
                *error = fb_message(api, status, QLatin1StringView("; "));
                {
                    QMutexLocker lock(&m_mutex);
                    m_registered = false;
                }
                how = listened && !linkLives() ? Ended::Lost : Ended::Failed;
                break;
            }
        }
        QHash<QString, qint64> numbers;
        if (!readNumbers(db, &numbers, error)) {
            how = listened && !linkLives() ? Ended::Lost : Ended::Failed;
            break;
        }
        QMutexLocker lock(&m_mutex);
        m_numbers = std::move(numbers);
        m_read = wanted;
        m_listening = true;
        listened = true;
        ++m_reads;
        m_changed.wakeAll();
    }
    bool registered = false;
    {
        QMutexLocker lock(&m_mutex);
        m_listening = false;
        registered = m_registered;
    }
    if (registered) {
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        api.cancelEvents(status, &handle, &id);
    }
    {
        QWriteLocker lock(&m_linkLock);
        m_handle = 0;
    }
    m_attachment = 0;
    // The engine may still hold a delivery under way: it finishes before the attachment closes.
    db.close();
    {
        QMutexLocker lock(&m_mutex);
        m_registered = false;
    }
    api.freeMemory(reinterpret_cast<ISC_SCHAR *>(events));
    api.freeMemory(reinterpret_cast<ISC_SCHAR *>(result));
    return how;
}

qint64 rows_written(const QSqlDatabase &db, int relation)
{
    isc_db_handle handle = fb_attachment_handle(db);
    if (!handle || relation < 0)
        return -1;
    static const char items[] = {isc_info_insert_count, isc_info_update_count, isc_info_delete_count,
                                 isc_info_end};
    // Six bytes for each table the attachment wrote: a few dozen usually, a few hundred at most. The
    // buffer's length travels as a short: a larger one would arrive negative, which the library takes for
    // gigabytes it may write.
    char small[4096];
    QByteArray large;
    char *buf = small;
    int size = int(sizeof small);
    for (;;) {
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        FbClient::get().dbInfo(status, &handle, short(sizeof items), items, short(size), buf);
        if (fb_failed(status))
            return -1;
        qint64 sum = 0;
        bool truncated = false;
        const char *p = buf;
        const char *const end = p + size;
        while (p < end && quint8(*p) != isc_info_end) {
            const quint8 item = quint8(*p);
            if (item == isc_info_truncated || p + 3 > end) {
                truncated = true;
                break;
            }
            const int length = qFromLittleEndian<quint16>(p + 1);
            p += 3;
            if (p + length > end) {
                truncated = true;
                break;
            }
            for (const char *e = p; e + 6 <= p + length; e += 6)
                if (qFromLittleEndian<quint16>(e) == relation)
                    sum += qFromLittleEndian<quint32>(e + 2);
            p += length;
        }
        if (!truncated)
            return sum;
        if (!large.isEmpty())
            return -1;
        large.resize(std::numeric_limits<short>::max());
        buf = large.data();
        size = int(large.size());
    }
}
