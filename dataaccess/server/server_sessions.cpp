/*
 * Tracks which user is logged in on each connection and admits each request by it. logIn and join
 * record a Login per session under m_mutex, backed by a token that a connection from the same
 * client address can present later to join without a password; renew swaps the token after a
 * password change. admit refuses connections without a login, checks that the login's session
 * number still holds (first against the SessionWatch's number in memory, else by a database read)
 * and binds the worker's attachment to the user through SP_SESSION_BIND on the owner link.
 * TServerObjectLogin serves the login actions, reading and writing through the owner link.
 */
#include "dataaccess/server/server_sessions.h"

#include "dataaccess/routines/login_checks.h"
#include "dataaccess/routines/password_encoder.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/routines/version_info.h"
#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/server_owner_link.h"
#include "dataaccess/server/session_watch.h"
#include "dataaccess/server/sql_judge.h"
#include "dataaccess/wire/dbo_login.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

// Logins kept answerable by their tokens; past this many the oldest is forgotten (its connections,
// once closed, log in again).
constexpr int kMaxTokens = 20000;
// A token no connection runs for and none has presented for this long is forgotten: its program has
// ended or logged in anew.
constexpr qint64 kTokenIdleMs = qint64(24) * 3600 * 1000;
// How often newToken sweeps out idle tokens: at most once a minute, at the next token made.
constexpr qint64 kTokenSweepMs = 60 * 1000;

// How long after the watch of the session numbers failed a new one is tried.
constexpr qint64 kWatchRetryMs = 5000;

// Sent by admit for every function except Login and the MetaSql reads SqlJudge allows before
// login, and by the Login object for actions that need a user.
DboAnswer not_logged_in(const QString &language)
{
    return DboAnswer::failure(
        DBO_STATUS_NOT_LOGGED_IN,
        server_text(
            language,
            QStringLiteral("Nobody has logged in on this connection: log in first (function "
                           "Login); until then only the login's own reads are answered."),
            QStringLiteral("此连接尚未登录:请先登录(功能 Login);登录之前只回答登录画面所需的读取。")));
}

// The session of a connection has ended: said as the login form says it of the user now.
DboAnswer session_ended(const QString &language, const ServerSessions::UserSession &now)
{
    // The checks run in order: a missing user is reported before a cancelled one, and any other
    // ended session is put down to a changed password.
    QString text;
    if (!now.exists)
        text = server_text(language,
                           QStringLiteral("Error: this user no longer exists; your session has ended. "),
                           kMsgUnknownUser + kLoginMessageSuffix);
    else if (now.cancelled)
        text = server_text(language,
                           QStringLiteral("Error: this user has been cancelled; your session has ended. "),
                           kMsgCancelledUser + kLoginMessageSuffix);
    else
        text = server_text(
            language, QStringLiteral("Error: the password of this user has been changed; log in again. "),
            kMsgPasswordChanged);
    return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, text);
}

// Answered to every failed join except one from another address, including a failed database read.
DboAnswer unknown_session(const QString &language)
{
    return DboAnswer::failure(
        DBO_STATUS_LOGIN_REFUSED,
        server_text(language,
                    QStringLiteral("This server does not know the session (it may have been restarted): "
                                   "log in again."),
                    QStringLiteral("服务器不认识这个登录(服务器可能已经重新启动):请重新登录。")));
}

// The first record holds the field names and the second their values, in the same order.
DboAnswer two_records(const QStringList &names, const QStringList &values)
{
    DboAnswer a;
    a.Status = DBO_STATUS_OK;
    a.Records = {names, values};
    return a;
}

DboAnswer database_failure(const QString &language, const QString &error)
{
    // Another transaction's update of the same row outlasted every try: said in words, not in the engine's.
    if (is_update_conflict(error))
        return DboAnswer::failure(
            DBO_STATUS_UPDATE_FAILED,
            server_text(language,
                        QStringLiteral("The server is busy with the same user's row; try again in a moment."),
                        QStringLiteral("服务器正忙于更新同一用户的记录,请稍后再试。")));
    return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, error);
}

} // namespace

// ---- who is logged in ----

ServerSessions::ServerSessions(const OwnerDatabase &owner)
    : m_owner(owner)
    , m_checks(check_slots(), qMax(1, check_slots() / 2))
{}

// The watch is let go on destruction, so the SessionWatch ends once no caller still holds it.
ServerSessions::~ServerSessions()
{
    stopWatching();
}

void ServerSessions::setOwner(const OwnerDatabase &owner)
{
    bool moved = false;
    {
        QMutexLocker lock(&m_mutex);
        // A new owner file makes the watch of the old database useless: it is dropped outside the
        // lock, and the next watch(true) starts one on the new owner.
        moved = m_owner.File != owner.File;
        m_owner = owner;
    }
    if (moved)
        stopWatching();
}

std::optional<ServerSessions::Login> ServerSessions::loginOf(quint64 session) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_users.constFind(session);
    if (it == m_users.constEnd())
        return std::nullopt;
    // A copy is returned, so the caller reads it without holding the mutex.
    return *it;
}

std::optional<QString> ServerSessions::userOf(quint64 session) const
{
    const std::optional<Login> login = loginOf(session);
    return login ? std::optional<QString>(login->user) : std::nullopt;
}

// Only the login is forgotten; its token stays, so a later connection from the same address can
// still join it.
void ServerSessions::connectionGone(quint64 session)
{
    QMutexLocker lock(&m_mutex);
    m_users.remove(session);
}

void ServerSessions::logOut(quint64 session)
{
    // Logging out is the same as the connection going: the token remains usable for join.
    connectionGone(session);
}

// The login is marked ended rather than removed, so admit keeps answering session_ended with its
// reason until the connection logs in again.
void ServerSessions::endSession(quint64 session, const UserSession &now)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_users.find(session);
    if (it != m_users.end())
        it->ended = now;
}

QMutex &ServerSessions::userRowLock(const QString &user)
{
    // Users share a fixed set of mutexes chosen by the hash of the trimmed upper-case id, so "
    // abc" and "ABC" take the same lock; two different users may share one too.
    return m_rowLocks[qHash(user.trimmed().toUpper()) % m_rowLocks.size()];
}

QString ServerSessions::newToken(const QString &user, qint64 sessionNo, const QString &address)
{
    // newToken is called only with m_mutex held (from logIn and renew), which guards m_sweep,
    // m_tokens and m_tokenOrder.
    if (!m_sweep.isValid() || m_sweep.hasExpired(kTokenSweepMs)) {
        m_sweep.start();
        QSet<QString> inUse;
        for (const Login &l : std::as_const(m_users))
            inUse.insert(l.token);
        // A listed token goes when m_tokens no longer has it, or when it has been idle past
        // kTokenIdleMs and no current login holds it.
        for (auto it = m_tokenOrder.begin(); it != m_tokenOrder.end();) {
            const auto t = m_tokens.constFind(*it);
            if (t == m_tokens.constEnd() || (t->used.hasExpired(kTokenIdleMs) && !inUse.contains(*it))) {
                m_tokens.remove(*it);
                it = m_tokenOrder.erase(it);
            } else {
                ++it;
            }
        }
    }
    // 32 random bytes written as 64 hexadecimal characters.
    const QString token = QString::fromLatin1(dbo_random_bytes(32).toHex());
    Token t;
    t.user = user;
    t.sessionNo = sessionNo;
    t.address = address;
    t.used.start();
    m_tokens.insert(token, t);
    m_tokenOrder.append(token);
    // Past the cap the oldest tokens go first, whatever their use.
    while (m_tokenOrder.size() > kMaxTokens)
        m_tokens.remove(m_tokenOrder.takeFirst());
    return token;
}

void ServerSessions::dropToken(const QString &token)
{
    // removeOne walks m_tokenOrder from the front; it runs only when the token was present in
    // m_tokens.
    if (m_tokens.remove(token))
        m_tokenOrder.removeOne(token);
}

std::optional<QString> ServerSessions::logIn(const ServerContext &context, const QString &user,
                                             qint64 sessionNo)
{
    QMutexLocker lock(&m_mutex);
    // The connection's end tells its requests to stop before it forgets who was logged in there.
    if (context.stopped())
        return std::nullopt;
    // The token is tied to this connection's client address, and join refuses it from any other.
    const QString token = newToken(user, sessionNo, context.Client);
    // insert replaces any login this session already had.
    m_users.insert(context.Session, Login{user, sessionNo, token, std::nullopt});
    return token;
}

std::optional<QString> ServerSessions::join(ServerContext &context, const QString &token, QString *why)
{
    // The token is copied under the lock, the lock is released for the database read, then taken
    // again, so the token is looked up a second time before it is used.
    Token t;
    {
        QMutexLocker lock(&m_mutex);
        if (context.stopped())
            return std::nullopt;
        const auto it = m_tokens.constFind(token);
        if (token.isEmpty() || it == m_tokens.constEnd())
            return std::nullopt;
        // A token is the login's, on the workstation that logged in: taken elsewhere, it proves nothing.
        if (it->address != context.Client) {
            *why = QStringLiteral("address");
            return std::nullopt;
        }
        t = *it;
    }
    QString error;
    // Read on the worker's own attachment: the user's current status and session number decide,
    // not what held when the token was made.
    const std::optional<UserSession> now = read_session(context.Database, t.user, &error);
    if (!now) {
        *why = error;
        return std::nullopt;
    }
    QMutexLocker lock(&m_mutex);
    // A token whose user is gone, cancelled or now has another session number is dropped, so its
    // next use fails without a read.
    if (!now->exists || now->cancelled || now->sessionNo != t.sessionNo) {
        dropToken(token);
        *why = QStringLiteral("ended");
        return std::nullopt;
    }
    // While the lock was released another thread may have dropped the token, or the connection may
    // have stopped.
    const auto it = m_tokens.find(token);
    if (it == m_tokens.end() || context.stopped())
        return std::nullopt;
    // Joining counts as use, so the token's idle time starts over.
    it->used.restart();
    m_users.insert(context.Session, Login{t.user, t.sessionNo, token, std::nullopt});
    return t.user;
}

// Called after a password change: every login holding the old token, on any connection, moves to
// the new token and session number. The new token takes the address stored with the old one.
QString ServerSessions::renew(quint64 session, qint64 sessionNo)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_users.constFind(session);
    if (it == m_users.constEnd())
        return {};
    const QString old = it->token;
    const QString user = it->user;
    const QString address = m_tokens.value(old).address;
    dropToken(old);
    const QString fresh = newToken(user, sessionNo, address);
    for (Login &l : m_users)
        if (l.token == old) {
            l.token = fresh;
            l.sessionNo = sessionNo;
        }
    return fresh;
}

std::optional<ServerSessions::UserSession> ServerSessions::read_session(const QSqlDatabase &db,
                                                                        const QString &user, QString *error)
{
    // Without a row for the user, s is returned as made by default; with a user row but no session
    // row, the session number is -1.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select u.STATUS, s.SESSIONNO from RV_USR u left join RV_USRSESSION s on "
                                  "s.USERID = u.USERID where u.USERID = ?"))) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    q.addBindValue(user);
    if (!q.exec()) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    UserSession s;
    if (q.next()) {
        s.exists = true;
        // Only the status "X", after trimming, counts as cancelled.
        s.cancelled = q.value(0).toString().trimmed() == QLatin1String("X");
        s.sessionNo = q.value(1).isNull() ? -1 : q.value(1).toLongLong();
    }
    q.finish();
    return s;
}

// True lets the request run; false puts the answer to send in *refusal.
bool ServerSessions::admit(const DboRequest &request, ServerContext &context, DboAnswer *refusal)
{
    std::optional<Login> login = loginOf(context.Session);
    // Whose request it is: a packet list answers only its user.
    context.User = login ? login->user : QString();
    const QString code = request.FunctionCode.trimmed().toUpper();
    const bool loginFunction = code == kDboLoginFunction.toUpper();
    if (!login) {
        bool allowed = loginFunction;
        // Without a login, a MetaSql runs only when SqlJudge allows its SQL lines, joined by
        // newlines, before login; every other function but Login is refused.
        if (code == QLatin1String("METASQL"))
            allowed = SqlJudge::readable_before_login(request.SQL.join(QLatin1Char('\n')));
        if (!allowed) {
            *refusal = not_logged_in(request.Language);
            return false;
        }
    }
    // With the worker's attachment closed there is nothing to check or bind, and the request goes
    // through.
    if (!context.Database.isOpen())
        return true;
    const QString action = loginFunction ? request.SQL.value(0).trimmed().toUpper() : QString();
    // The login and join actions skip the session check, since they replace the connection's login
    // anyway.
    if (login && !(loginFunction && (action == kDboLoginAction || action == kDboJoinAction))) {
        if (login->ended) {
            *refusal = session_ended(request.Language, *login->ended);
            return false;
        }
        if (!sessionHolds(*login, request, context, refusal))
            return false;
    }
    // Binding is skipped while the attachment is already bound to the same user and session
    // number; a connection with no login counts as the empty user with number 0.
    if (context.BoundUser && *context.BoundUser == (login ? login->user : QString())
        && context.BoundSessionNo == (login ? login->sessionNo : 0))
        return true;
    QString error;
    // A failed bind refuses the request with the engine's message appended to the text.
    if (!bind(context, login ? &*login : nullptr, &error)) {
        *refusal = DboAnswer::failure(
            DBO_STATUS_QUERY_FAILED,
            server_text(request.Language,
                        QStringLiteral("The server could not tell the database whose request this is: "),
                        QStringLiteral("服务器无法告诉数据库这是谁的请求: "))
                + error);
        return false;
    }
    return true;
}

bool ServerSessions::sessionHolds(const Login &login, const DboRequest &request, ServerContext &context,
                                  DboAnswer *refusal)
{
    // The number kept in memory, when it says the login's number still holds.
    if (const std::shared_ptr<SessionWatch> w = watch(true); w && w->number(login.user) == login.sessionNo)
        return true;
    // Else the database's truth: the user may have been cancelled, deleted or given a new password since
    // (or the number in memory is older than the login).
    QString error;
    // Read on the worker's attachment, so each request that the watch's number does not settle
    // costs one query.
    const std::optional<UserSession> now = read_session(context.Database, login.user, &error);
    if (!now) {
        *refusal = DboAnswer::failure(DBO_STATUS_QUERY_FAILED, error);
        return false;
    }
    if (!now->exists || now->cancelled || now->sessionNo != login.sessionNo) {
        // endSession keeps the reason, so later requests on this connection are refused without
        // another read.
        endSession(context.Session, *now);
        *refusal = session_ended(request.Language, *now);
        return false;
    }
    return true;
}

std::shared_ptr<SessionWatch> ServerSessions::watch(bool start)
{
    QMutexLocker lock(&m_watchMutex);
    // A failed watch is replaced only once kWatchRetryMs have passed since it was started, so a
    // failing watch is not made again on every request.
    if (m_watch && m_watch->failed() && m_watchSince.hasExpired(kWatchRetryMs))
        m_watch.reset();
    if (!m_watch && start) {
        m_watch = std::make_shared<SessionWatch>(owner());
        m_watchSince.start();
    }
    return m_watch;
}

void ServerSessions::stopWatching()
{
    std::shared_ptr<SessionWatch> gone;
    {
        QMutexLocker lock(&m_watchMutex);
        // The watch is swapped out under the lock and destroyed only when gone leaves scope after
        // the lock is released, so its teardown does not hold m_watchMutex.
        gone.swap(m_watch);
    }
}

void ServerSessions::startWatching()
{
    // A request before then reads the database's number itself.
    watch(true)->waitListening(10000);
}

quint64 ServerSessions::numbersRead()
{
    // watch(false) never starts a watch, though it may drop a failed one; without a watch the
    // count is zero.
    const std::shared_ptr<SessionWatch> w = watch(false);
    return w ? w->reads() : 0;
}

qint64 ServerSessions::watchAttachment()
{
    const std::shared_ptr<SessionWatch> w = watch(false);
    return w ? w->attachment() : 0;
}

// After a request the watch is told to read the session numbers again when the count of rows
// written to its relation has changed. Counts are kept on the owner link, so each worker compares
// with its own last reading: if the worker's attachment had written 12 and now has 13, 13 is
// stored and readAgain is called.
void ServerSessions::settle(const DboRequest &request, ServerContext &context)
{
    ServerOwnerLink *link = context.OwnerLink.get();
    const std::shared_ptr<SessionWatch> w = watch(false);
    if (!link || !w || !context.Database.isOpen())
        return;
    const int relation = w->relation();
    if (relation < 0) // not listening yet: its first reading comes after this request's commit
        return;
    bool wrote = false;
    const qint64 worker = rows_written(context.Database, relation);
    if (worker != link->workerNumbersWritten) {
        link->workerNumbersWritten = worker;
        wrote = true;
    }
    // The Login function writes through the owner link (a new password of the connection's user).
    if (request.FunctionCode.trimmed().compare(kDboLoginFunction, Qt::CaseInsensitive) == 0
        && link->isOpen()) {
        const qint64 own = rows_written(link->db(), relation);
        if (own != link->ownNumbersWritten) {
            link->ownNumbersWritten = own;
            wrote = true;
        }
    }
    if (wrote)
        w->readAgain();
}

bool ServerSessions::bind(ServerContext &context, const Login *login, QString *error) const
{
    // The attachment id is read again whenever the binding was lost or no id is known, since an
    // attachment opened anew has another CURRENT_CONNECTION.
    if (!context.BoundUser || !context.AttachmentId) {
        context.BoundUser.reset();
        QSqlQuery q(context.Database);
        if (!q.exec(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")) || !q.next()) {
            *error = q.lastError().text();
            return false;
        }
        context.AttachmentId = q.value(0).toLongLong();
    }
    // The binding is cleared before any write, so a failure below leaves the context unbound and
    // the next request tries again.
    context.BoundUser.reset();
    ServerOwnerLink *link = owner_link(context, owner(), error);
    if (!link)
        return false;
    // The row of the worker's attachment before it was opened anew goes.
    if (link->boundAttachment && link->boundAttachment != context.AttachmentId) {
        QString ignored;
        // A failed delete is ignored; the new attachment's binding goes on regardless.
        link->exec(QStringLiteral("delete from RV_SESSION_BOUND where ATTACHMENTID = ?"),
                   {link->boundAttachment}, &ignored);
    }
    // boundAttachment is set before the bind runs, so a later try on the same attachment does not
    // delete its own row.
    link->boundAttachment = context.AttachmentId;
    // A connection with no login binds the empty user with a null session number.
    if (!link->execRetrying(QStringLiteral("execute procedure SP_SESSION_BIND(?, ?, ?)"),
                            {context.AttachmentId, login ? login->user : QString(),
                             login ? QVariant(login->sessionNo) : QVariant(QMetaType(QMetaType::LongLong))},
                            error))
        return false;
    context.BoundUser = login ? login->user : QString();
    context.BoundSessionNo = login ? login->sessionNo : 0;
    return true;
}

// Removes bindings of attachments the monitoring tables no longer list; a failure only logs a
// warning.
void clear_session_bindings(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("delete from RV_SESSION_BOUND where ATTACHMENTID not in (select "
                               "MON$ATTACHMENT_ID from MON$ATTACHMENTS)")))
        qWarning("Cannot clear the session bindings: %s", qPrintable(q.lastError().text()));
}

// ---- the Login function ----

namespace {

// A missing line reads as empty, so a short request fails the emptiness checks instead of indexing
// out of range.
QString line(const DboRequest &request, int i)
{
    return i < request.SQL.size() ? request.SQL.at(i) : QString();
}

int number(const QVariant &v)
{
    // A null column counts as zero.
    return v.isNull() ? 0 : v.toInt();
}

// Reads the limit and the user's row through the owner link, refuses by judge_user, checks the
// password inside a CheckTurn, counts the failure or success, and records the login with a new
// token.
DboAnswer login(ServerSessions &sessions, const DboRequest &request, ServerContext &context)
{
    // A connection that logs in again runs for nobody until the new login succeeds.
    sessions.logOut(context.Session);
    const QString &language = request.Language;
    const QString userId = line(request, 1).trimmed();
    const QString password = line(request, 2).trimmed();
    // Both are trimmed first, so a password made only of blanks counts as empty.
    if (userId.isEmpty() || password.isEmpty())
        return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, kMsgEmptyLogin);
    QString error;
    ServerOwnerLink *owner = owner_link(context, sessions.owner(), &error);
    if (!owner)
        return database_failure(language, error);
    std::optional<LoginUserRow> row;
    int maxTry = 0;
    qint64 sessionNo = -1;
    {
        QSqlQuery q(owner->db());
        q.setForwardOnly(true);
        if (!owner->query(q, QStringLiteral("select UserLoginMaxTry from setup"), {}, &error))
            return database_failure(language, error);
        if (q.next())
            maxTry = number(q.value(0));
        // The hash and the session number of one moment: a password changed after this read ends the
        // session at its first request. The typed id finds its user by the id's normal form, the one form
        // the database stores (USERID_NORMAL): whatever its case or blanks, it is that one user, and from
        // here on the login names him by his stored id only.
        if (!owner->query(
                q,
                QStringLiteral("select u.USERID, p.USERPASSWORD, u.FAILLOGINCOUNT, u.SUCCESSLOGINCOUNT, "
                               "u.LEVELNO, u.USERTYPENO, u.SECTION, u.LOADALLRECORDOVERRIDE, u.STATUS, "
                               "u.SHOWWHWARNING, u.NAME, s.SESSIONNO from RV_USR u left join RV_USRPWD p on "
                               "p.USERID = u.USERID left join RV_USRSESSION s on s.USERID = u.USERID "
                               "where u.USERID = USERID_NORMAL(?)"),
                {userId}, &error))
            return database_failure(language, error);
        if (q.next()) {
            LoginUserRow r;
            r.user_id = q.value(0).toString().trimmed();
            r.password = q.value(1).toString();
            r.fail_count = number(q.value(2));
            r.success_count = number(q.value(3));
            r.level_no = number(q.value(4));
            r.user_type_no = q.value(5).toString();
            r.section = q.value(6).toString();
            r.load_all_record_override = q.value(7).toString();
            r.status = q.value(8).toString();
            r.show_wh_warning = q.value(9).toString();
            r.name = q.value(10).toString();
            // A user without a session row keeps -1, and that is the number the login records.
            sessionNo = q.value(11).isNull() ? -1 : q.value(11).toLongLong();
            row = r;
        }
        q.finish();
        // Ends the transaction the reads ran in on the owner link before any write.
        owner->db().commit();
    }
    // The refusals before the password (no user, cancelled, locked as read).
    const LoginVerdict before = judge_user(row, maxTry, [](const QString &) { return true; });
    if (before != LoginVerdict::Accepted)
        return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, refusal_message(before));

    // Every wrong guess is counted by one update of its own, whatever arrives at once; guesses at one
    // user that were checked side by side may pass the limit by as many as the checks that ran at once
    // (PasswordCheckGate bounds them), never more.
    bool matches = false;
    {
        // Waits for a slot of the sessions' check gate for this client; the turn tests false when
        // none was given.
        CheckTurn turn(sessions.checks(), context.Client, context.Stop);
        if (!turn) // the connection has gone or the server closes: nothing is kept for it
            return DboAnswer::failure(DBO_STATUS_CONNECTION_LOST, QStringLiteral("connection gone"));
        // The count again once the check's turn has come: guesses that waited for it meanwhile may have
        // reached the limit.
        if (maxTry != 0) {
            QSqlQuery q(owner->db());
            q.setForwardOnly(true);
            if (!owner->query(q, QStringLiteral("select FAILLOGINCOUNT from RV_USR where USERID = ?"),
                              {row->user_id}, &error))
                return database_failure(language, error);
            // is_locked_out decides from the count just read and maxTry.
            const bool locked = q.next() && is_locked_out(number(q.value(0)), maxTry);
            q.finish();
            owner->db().commit();
            if (locked)
                return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, refusal_message(LoginVerdict::Locked));
        }
        // The hash comparison runs inside the turn, so no more of them run at once than the gate
        // allows.
        matches = verify_password(password, row->password);
    }
    if (!matches) {
        // The failure is stamped with the day only, and counts toward the lock-out.
        QMutexLocker lock(&sessions.userRowLock(row->user_id));
        if (!owner->execRetrying(
                QStringLiteral("update RV_USR set LASTLOGINTIME = CAST(CURRENT_DATE AS TIMESTAMP), "
                               "LASTLOGINSTATUS = 'Fail', FAILLOGINCOUNT = COALESCE(FAILLOGINCOUNT, 0) + 1 "
                               "where USERID = ?"),
                {row->user_id}, &error))
            return database_failure(language, error);
        return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, refusal_message(LoginVerdict::WrongPassword));
    }
    {
        QMutexLocker lock(&sessions.userRowLock(row->user_id));
        if (!owner->execRetrying(
                QStringLiteral("update RV_USR set SUCCESSLOGINCOUNT = COALESCE(SUCCESSLOGINCOUNT, 0) + 1 "
                               "where USERID = ?"),
                {row->user_id}, &error))
            return database_failure(language, error);
    }

    // The login is recorded under the stored user id and the session number read together with the
    // hash.
    const std::optional<QString> token = sessions.logIn(context, row->user_id, sessionNo);
    if (!token) // the connection has gone: nothing is kept for it
        return DboAnswer::failure(DBO_STATUS_CONNECTION_LOST, QStringLiteral("connection gone"));
    // Values line up with the names: token, id, name, type, level, section, load-all flag and
    // warning flag.
    return two_records({kDboLoginFieldToken, kDboLoginFieldUserId, kDboLoginFieldName, kDboLoginFieldUserType,
                        kDboLoginFieldLevel, kDboLoginFieldSection, kDboLoginFieldLoadAll,
                        kDboLoginFieldShowWhWarning},
                       {*token, row->user_id, row->name, row->user_type_no, QString::number(row->level_no),
                        row->section, row->load_all_record_override, row->show_wh_warning});
}

DboAnswer join(ServerSessions &sessions, const DboRequest &request, ServerContext &context)
{
    sessions.logOut(context.Session);
    QString why;
    // The token is taken from the request's second SQL line.
    const std::optional<QString> user = sessions.join(context, line(request, 1).trimmed(), &why);
    if (user)
        return two_records({kDboLoginFieldUserId}, {*user});
    const QString &language = request.Language;
    // Only a token presented from another address has a message of its own; every other failure
    // reads as an unknown session.
    if (why == QLatin1String("address"))
        return DboAnswer::failure(
            DBO_STATUS_LOGIN_REFUSED,
            server_text(language,
                        QStringLiteral("This session was opened on another workstation: log in here."),
                        QStringLiteral("这个登录是在另一个工作站上打开的:请在本工作站登录。")));
    return unknown_session(language);
}

DboAnswer row_changed(const QString &language)
{
    return DboAnswer::failure(
        DBO_STATUS_ROW_CHANGED,
        server_text(language,
                    QStringLiteral("The row was changed or deleted by another workstation meanwhile."),
                    QStringLiteral("该记录已被另一工作站修改或删除。")));
}

DboAnswer change_password(ServerSessions &sessions, ServerOwnerLink &owner, const QString &user,
                          const DboRequest &request, ServerContext &context)
{
    const QString &language = request.Language;
    // The old password, the new one and the new one retyped follow the action in the request's SQL
    // lines.
    const QString oldPassword = line(request, 1).trimmed();
    const QString newPassword = line(request, 2).trimmed();
    const QString retyped = line(request, 3).trimmed();
    if (oldPassword.isEmpty() || newPassword.isEmpty() || retyped.isEmpty())
        return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, kMsgPasswordEmpty);
    QString stored;
    {
        QSqlQuery q(owner.db());
        q.setForwardOnly(true);
        QString error;
        if (!owner.query(
                q,
                QStringLiteral("select u.USERID, p.USERPASSWORD from RV_USR u left join RV_USRPWD p on "
                               "p.USERID = u.USERID where u.USERID = ?"),
                {user}, &error))
            return database_failure(language, error);
        if (!q.next())
            return DboAnswer::failure(DBO_STATUS_NO_USER, QStringLiteral("The user's row is gone."));
        stored = q.value(1).toString();
        q.finish();
        owner.db().commit();
    }
    QString hash;
    {
        CheckTurn turn(sessions.checks(), context.Client, context.Stop);
        if (!turn)
            return DboAnswer::failure(DBO_STATUS_CONNECTION_LOST, QStringLiteral("connection gone"));
        // The old password is checked against the hash just read before the two new ones are
        // compared.
        if (!verify_password(oldPassword, stored))
            return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, kMsgOldPasswordWrong);
        // Passwords count without regard to case (the dialog's edits are upper case anyway).
        if (newPassword.toUpper() != retyped.toUpper())
            return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, kMsgNewPasswordsDiffer);
        hash = encode_password(newPassword);
    }
    int rows = 0;
    QString error;
    // Stored only over the hash the old password was checked against: a change another workstation made
    // meanwhile is not overwritten unseen. The new hash draws the user a new session number: his other
    // sessions end, and this one goes on under the new number with a fresh token.
    if (!owner.execRetrying(
            QStringLiteral("update RV_USRPWD set USERPASSWORD = ? where USERID = ? and USERPASSWORD = ?"),
            {hash, user, stored}, &error, &rows))
        return database_failure(language, error);
    // No row changed means the stored hash was no longer the one read: another change came first.
    if (rows == 0)
        return row_changed(language);
    // The user's session number as it stands after the update's commit, read on the owner link.
    const std::optional<ServerSessions::UserSession> now =
        ServerSessions::read_session(owner.db(), user, &error);
    owner.db().commit();
    if (!now)
        return database_failure(language, error);
    // renew moves every connection holding this login's token to the new token and number.
    const QString token = sessions.renew(context.Session, now->sessionNo);
    return two_records({kDboLoginFieldToken}, {token});
}

// One update through execRetrying; OK with no records, or the failure in words.
DboAnswer stamp(const ServerOwnerLink &owner, const QString &language, const QString &sql,
                const QVariantList &values, int *rows = nullptr)
{
    QString error;
    if (!owner.execRetrying(sql, values, &error, rows))
        return database_failure(language, error);
    return DboAnswer{DBO_STATUS_OK, {}, {}};
}

// Compares the stored version with the program's and raises it only when the program's is newer,
// answering which of the three cases held.
DboAnswer raise_version(const ServerOwnerLink &owner, const DboRequest &request)
{
    const QString &language = request.Language;
    QString version;
    QString text;
    exe_version_info(version, text);
    const int program = version_number(version);
    QVariant stored;
    {
        QSqlQuery q(owner.db());
        q.setForwardOnly(true);
        QString error;
        if (!owner.query(q, QStringLiteral("select VersionNo from setup"), {}, &error))
            return database_failure(language, error);
        if (!q.next())
            return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, QStringLiteral("setup has no row"));
        stored = q.value(0);
        q.finish();
        owner.db().commit();
    }
    // Raised only over the version the workstation read: one stored meanwhile stays.
    if (stored.toString() != line(request, 1))
        return row_changed(language);
    const int database = version_number(stored.toString());
    if (database > program)
        return two_records({QStringLiteral("RESULT")}, {kDboVersionNewer});
    if (database == program)
        return two_records({QStringLiteral("RESULT")}, {kDboVersionLatest});
    int rows = 0;
    const DboAnswer done =
        stamp(owner, language, QStringLiteral("update setup set VersionNo = ? where VersionNo = ?"),
              {version, stored}, &rows);
    if (done.Status != DBO_STATUS_OK)
        return done;
    // Zero rows means the version changed between the read and the update.
    return rows == 0 ? row_changed(language) : two_records({QStringLiteral("RESULT")}, {kDboVersionRaised});
}

} // namespace

// The action is the first SQL line, upper-cased: login, join and the version action need no login;
// confirm, reset and password need a user logged in on this connection.
DboAnswer TServerObjectLogin::process(const DboRequest &request, ServerContext &context)
{
    const QString &language = request.Language;
    if (!context.Database.isOpen())
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED,
                                  server_text(language, QStringLiteral("The database is not open"),
                                              QStringLiteral("数据库没有打开")));
    const QString action = line(request, 0).trimmed().toUpper();
    if (action == kDboLoginAction)
        return login(*m_sessions, request, context);
    if (action == kDboJoinAction)
        return join(*m_sessions, request, context);

    const QString user = m_sessions->userOf(context.Session).value_or(QString());
    if (action == kDboVersionAction || !user.isEmpty()) {
        QString error;
        ServerOwnerLink *owner = owner_link(context, m_sessions->owner(), &error);
        if (!owner)
            return database_failure(language, error);
        if (action == kDboVersionAction)
            return raise_version(*owner, request);
        if (action == kDboConfirmAction) {
            QMutexLocker lock(&m_sessions->userRowLock(user));
            return stamp(
                *owner, language,
                QStringLiteral("update RV_USR set LASTLOGINTIME = CURRENT_TIMESTAMP, LASTLOGINSTATUS = "
                               "'Success' where USERID = ?"),
                {user});
        }
        if (action == kDboResetFailAction) {
            // Only the count the dialog read and shows is cleared: a failure recorded meanwhile is not
            // wiped unseen.
            const QString read = line(request, 1).trimmed();
            int rows = 0;
            QMutexLocker lock(&m_sessions->userRowLock(user));
            const DboAnswer done =
                read.isEmpty()
                    ? stamp(*owner, language,
                            QStringLiteral("update RV_USR set FAILLOGINCOUNT = 0 where USERID = ? and "
                                           "FAILLOGINCOUNT is null"),
                            {user}, &rows)
                    : stamp(*owner, language,
                            QStringLiteral("update RV_USR set FAILLOGINCOUNT = 0 where USERID = ? and "
                                           "FAILLOGINCOUNT = ?"),
                            {user, read.toInt()}, &rows);
            if (done.Status != DBO_STATUS_OK)
                return done;
            return rows == 0 ? row_changed(language) : done;
        }
        if (action == kDboPasswordAction)
            return change_password(*m_sessions, *owner, user, request, context);
    } else if (action == kDboConfirmAction || action == kDboResetFailAction || action == kDboPasswordAction) {
        return not_logged_in(language);
    }
    // Reached by any other action, whether or not a user is logged in.
    return DboAnswer::failure(
        DBO_STATUS_QUERY_FAILED,
        server_text(language, QStringLiteral("Unknown login action: "), QStringLiteral("未知的登录动作: "))
            + action);
}
