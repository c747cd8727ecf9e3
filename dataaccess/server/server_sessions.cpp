#include "dataaccess/server/server_sessions.h"

#include "dataaccess/routines/login_checks.h"
#include "dataaccess/routines/password_encoder.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/routines/version_info.h"
#include "dataaccess/server/fb_client.h"
#include "dataaccess/wire/dbo_login.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Logins kept answerable by their tokens; past this many the oldest is forgotten (its connections,
// once closed, log in again).
constexpr int kMaxTokens = 20000;

QString normalised(const QString &sql)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return sql.simplified().replace(blanks, QStringLiteral(" ")).toUpper();
}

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

DboAnswer two_records(const QStringList &names, const QStringList &values)
{
    DboAnswer a;
    a.Status = DBO_STATUS_OK;
    a.Records = {names, values};
    return a;
}

// An attachment of the database's owner for one request, on the worker's own thread (a connection belongs
// to the thread that made it). Logins are rare enough that one attachment per request costs nothing
// worth keeping one open, and nothing is left attached when the server closes its database.
class OwnerAttachment
{
public:
    explicit OwnerAttachment(const ServerSessions::OwnerDatabase &owner)
        : m_name(QStringLiteral("login-owner-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
        db.setDatabaseName(owner.File);
        db.setUserName(owner.User);
        db.setPassword(owner.Password);
        db.setConnectOptions(owner.Options);
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~OwnerAttachment()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen()) {
                db.rollback();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    OwnerAttachment(const OwnerAttachment &) = delete;
    OwnerAttachment &operator=(const OwnerAttachment &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    const QString &error() const { return m_error; }

    // Runs sql (q is a query of db()) with values bound in order; false with the engine's message in
    // *error. The driver commits a statement that changes rows at once.
    bool exec(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error) const
    {
        if (!q.prepare(sql)) {
            *error = q.lastError().text();
            return false;
        }
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        return true;
    }

private:
    QString m_name;
    QString m_error;
};

DboAnswer database_failure(const QString &error)
{
    return DboAnswer::failure(DBO_STATUS_UPDATE_FAILED, error);
}

} // namespace

// ---- who is logged in ----

std::optional<QString> ServerSessions::userOf(quint64 session) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_users.constFind(session);
    if (it == m_users.constEnd())
        return std::nullopt;
    return *it;
}

void ServerSessions::setUser(quint64 session, const QString &user)
{
    QMutexLocker lock(&m_mutex);
    m_users.insert(session, user);
}

void ServerSessions::connectionGone(quint64 session)
{
    QMutexLocker lock(&m_mutex);
    m_users.remove(session);
}

QString ServerSessions::issueToken(const QString &user)
{
    const QString token = QString::fromLatin1(dbo_random_bytes(32).toHex());
    QMutexLocker lock(&m_mutex);
    m_tokens.insert(token, user);
    m_tokenOrder.append(token);
    while (m_tokenOrder.size() > kMaxTokens)
        m_tokens.remove(m_tokenOrder.takeFirst());
    return token;
}

std::optional<QString> ServerSessions::tokenUser(const QString &token) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_tokens.constFind(token);
    if (token.isEmpty() || it == m_tokens.constEnd())
        return std::nullopt;
    return *it;
}

bool ServerSessions::reads_only(const QString &sql)
{
    const QStringView s = sql_statement_start(sql);
    qsizetype n = 0;
    while (n < s.size() && s.at(n).isLetter())
        ++n;
    const QStringView word = s.left(n);
    return word.compare(u"SELECT", Qt::CaseInsensitive) == 0
           || word.compare(u"WITH", Qt::CaseInsensitive) == 0;
}

bool ServerSessions::readable_before_login(const QString &sql)
{
    const QString asked = normalised(sql);
    for (const QString &allowed : dbo_reads_before_login())
        if (normalised(allowed) == asked)
            return true;
    return false;
}

bool ServerSessions::admit(const DboRequest &request, ServerContext &context, DboAnswer *refusal)
{
    const std::optional<QString> user = userOf(context.Session);
    if (!user) {
        const QString code = request.FunctionCode.trimmed().toUpper();
        bool allowed = code == kDboLoginFunction.toUpper() || code == QLatin1String("NEXTPACKET")
                       || code == QLatin1String("KILLPACKET");
        if (code == QLatin1String("METASQL"))
            allowed = readable_before_login(request.SQL.join(QLatin1Char('\n')));
        if (!allowed) {
            *refusal = not_logged_in(request.Language);
            return false;
        }
    }
    const QString bound = user.value_or(QString());
    if (!context.Database.isOpen() || context.BoundUser == bound)
        return true;
    QString error;
    if (!bind(context, bound, &error)) {
        *refusal = DboAnswer::failure(DBO_STATUS_QUERY_FAILED,
                                      QStringLiteral("The server could not tell the database whose request "
                                                     "this is: ")
                                          + error);
        return false;
    }
    return true;
}

bool ServerSessions::bind(ServerContext &context, const QString &user, QString *error) const
{
    context.BoundUser.reset();
    FbTransaction tr(context);
    if (!tr.start(error))
        return false;
    // The key goes as a mark's value: in the statement's text another attachment could read it.
    if (!tr.execute(QStringLiteral("EXECUTE PROCEDURE SP_SESSION_BIND(?, ?)"), error, {user, m_key}))
        return false;
    if (!tr.commit(error))
        return false;
    context.BoundUser = user;
    return true;
}

// ---- the Login function ----

namespace {

QString line(const DboRequest &request, int i)
{
    return i < request.SQL.size() ? request.SQL.at(i) : QString();
}

int number(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

DboAnswer login(ServerSessions &sessions, const DboRequest &request, ServerContext &context)
{
    // A connection that logs in again runs for nobody until the new login succeeds.
    sessions.connectionGone(context.Session);
    const QString userId = line(request, 1).trimmed();
    const QString password = line(request, 2).trimmed();
    if (userId.isEmpty() || password.isEmpty())
        return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, kMsgEmptyLogin);
    OwnerAttachment owner(sessions.owner());
    if (!owner.error().isEmpty())
        return database_failure(owner.error());
    QString error;
    std::optional<LoginUserRow> row;
    int maxTry = 0;
    {
        QSqlQuery q(owner.db());
        if (!owner.exec(q, QStringLiteral("select UserLoginMaxTry from setup"), {}, &error))
            return database_failure(error);
        if (q.next())
            maxTry = number(q.value(0));
        if (!owner.exec(
                q,
                QStringLiteral("select u.USERID, p.USERPASSWORD, u.FAILLOGINCOUNT, u.SUCCESSLOGINCOUNT, "
                               "u.LEVELNO, u.USERTYPENO, u.SECTION, u.LOADALLRECORDOVERRIDE, u.STATUS, "
                               "u.SHOWWHWARNING, u.NAME from RV_USR u left join RV_USRPWD p on "
                               "p.USERID = u.USERID where u.USERID = ?"),
                {userId}, &error))
            return database_failure(error);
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
            row = r;
        }
    }
    const LoginVerdict verdict =
        judge_user(row, maxTry, [&](const QString &stored) { return verify_password(password, stored); });
    QSqlQuery q(owner.db());
    if (verdict == LoginVerdict::WrongPassword) {
        // The failure is stamped with the day only, and counts toward the lock-out.
        if (!owner.exec(
                q,
                QStringLiteral("update RV_USR set LASTLOGINTIME = CAST(CURRENT_DATE AS TIMESTAMP), "
                               "LASTLOGINSTATUS = 'Fail', FAILLOGINCOUNT = COALESCE(FAILLOGINCOUNT, 0) + 1 "
                               "where USERID = ?"),
                {userId}, &error))
            return database_failure(error);
    }
    if (verdict != LoginVerdict::Accepted)
        return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, refusal_message(verdict));
    if (!owner.exec(q,
                    QStringLiteral("update RV_USR set SUCCESSLOGINCOUNT = COALESCE(SUCCESSLOGINCOUNT, 0) + 1 "
                                   "where USERID = ?"),
                    {userId}, &error))
        return database_failure(error);

    sessions.setUser(context.Session, row->user_id);
    const QString token = sessions.issueToken(row->user_id);
    return two_records({kDboLoginFieldToken, kDboLoginFieldUserId, kDboLoginFieldName, kDboLoginFieldUserType,
                        kDboLoginFieldLevel, kDboLoginFieldSection, kDboLoginFieldLoadAll,
                        kDboLoginFieldShowWhWarning},
                       {token, row->user_id, row->name, row->user_type_no, QString::number(row->level_no),
                        row->section, row->load_all_record_override, row->show_wh_warning});
}

DboAnswer join(ServerSessions &sessions, const DboRequest &request, ServerContext &context)
{
    const std::optional<QString> user = sessions.tokenUser(line(request, 1).trimmed());
    if (!user)
        return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED,
                                  QStringLiteral("This server does not know the session (it may have been "
                                                 "restarted): log in again."));
    sessions.setUser(context.Session, *user);
    return two_records({kDboLoginFieldUserId}, {*user});
}

// An update of the logged-in user's row through the owner; rows gets how many it touched.
DboAnswer stamp(const OwnerAttachment &owner, const QString &sql, const QVariantList &values,
                int *rows = nullptr)
{
    QSqlQuery q(owner.db());
    QString error;
    if (!owner.exec(q, sql, values, &error))
        return database_failure(error);
    if (rows)
        *rows = q.numRowsAffected();
    return DboAnswer{DBO_STATUS_OK, {}, {}};
}

DboAnswer row_changed()
{
    return DboAnswer::failure(
        DBO_STATUS_ROW_CHANGED,
        QStringLiteral("The row was changed or deleted by another workstation meanwhile."));
}

DboAnswer change_password(const OwnerAttachment &owner, const QString &user, const DboRequest &request)
{
    const QString oldPassword = line(request, 1).trimmed();
    const QString newPassword = line(request, 2).trimmed();
    const QString retyped = line(request, 3).trimmed();
    if (oldPassword.isEmpty() || newPassword.isEmpty() || retyped.isEmpty())
        return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, kMsgPasswordEmpty);
    QSqlQuery q(owner.db());
    QString error;
    if (!owner.exec(q,
                    QStringLiteral("select u.USERID, p.USERPASSWORD from RV_USR u left join RV_USRPWD p on "
                                   "p.USERID = u.USERID where u.USERID = ?"),
                    {user}, &error))
        return database_failure(error);
    if (!q.next())
        return DboAnswer::failure(DBO_STATUS_NO_USER, QStringLiteral("The user's row is gone."));
    const QString stored = q.value(1).toString();
    if (!verify_password(oldPassword, stored))
        return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, kMsgOldPasswordWrong);
    // Passwords count without regard to case (the dialog's edits are upper case anyway).
    if (newPassword.toUpper() != retyped.toUpper())
        return DboAnswer::failure(DBO_STATUS_LOGIN_REFUSED, kMsgNewPasswordsDiffer);
    int rows = 0;
    // Stored only over the hash the old password was checked against: a change another workstation made
    // meanwhile is not overwritten unseen.
    const DboAnswer done = stamp(owner,
                                 QStringLiteral("update RV_USRPWD set USERPASSWORD = ? where USERID = ? and "
                                                "USERPASSWORD = ?"),
                                 {encode_password(newPassword), user, stored}, &rows);
    if (done.Status != DBO_STATUS_OK)
        return done;
    return rows == 0 ? row_changed() : done;
}

DboAnswer raise_version(const OwnerAttachment &owner, const DboRequest &request)
{
    QString version;
    QString text;
    exe_version_info(version, text);
    const int program = version_number(version);
    QSqlQuery q(owner.db());
    QString error;
    if (!owner.exec(q, QStringLiteral("select VersionNo from setup"), {}, &error))
        return database_failure(error);
    if (!q.next())
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, QStringLiteral("setup has no row"));
    const QVariant stored = q.value(0);
    q.finish();
    // Raised only over the version the workstation read: one stored meanwhile stays.
    if (stored.toString() != line(request, 1))
        return row_changed();
    const int database = version_number(stored.toString());
    if (database > program)
        return two_records({QStringLiteral("RESULT")}, {kDboVersionNewer});
    if (database == program)
        return two_records({QStringLiteral("RESULT")}, {kDboVersionLatest});
    int rows = 0;
    const DboAnswer done = stamp(owner, QStringLiteral("update setup set VersionNo = ? where VersionNo = ?"),
                                 {version, stored}, &rows);
    if (done.Status != DBO_STATUS_OK)
        return done;
    return rows == 0 ? row_changed() : two_records({QStringLiteral("RESULT")}, {kDboVersionRaised});
}

} // namespace

DboAnswer TServerObjectLogin::process(const DboRequest &request, ServerContext &context)
{
    if (!context.Database.isOpen())
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, QStringLiteral("The database is not open"));
    const QString action = line(request, 0).trimmed().toUpper();
    if (action == kDboLoginAction)
        return login(*m_sessions, request, context);
    if (action == kDboJoinAction)
        return join(*m_sessions, request, context);

    const QString user = m_sessions->userOf(context.Session).value_or(QString());
    if (action == kDboVersionAction || !user.isEmpty()) {
        OwnerAttachment owner(m_sessions->owner());
        if (!owner.error().isEmpty())
            return database_failure(owner.error());
        if (action == kDboVersionAction)
            return raise_version(owner, request);
        if (action == kDboConfirmAction)
            return stamp(
                owner,
                QStringLiteral("update RV_USR set LASTLOGINTIME = CURRENT_TIMESTAMP, LASTLOGINSTATUS = "
                               "'Success' where USERID = ?"),
                {user});
        if (action == kDboResetFailAction) {
            // Only the count the dialog read and shows is cleared: a failure recorded meanwhile is not
            // wiped unseen.
            const QString read = line(request, 1).trimmed();
            int rows = 0;
            const DboAnswer done =
                read.isEmpty()
                    ? stamp(owner,
                            QStringLiteral("update RV_USR set FAILLOGINCOUNT = 0 where USERID = ? and "
                                           "FAILLOGINCOUNT is null"),
                            {user}, &rows)
                    : stamp(owner,
                            QStringLiteral("update RV_USR set FAILLOGINCOUNT = 0 where USERID = ? and "
                                           "FAILLOGINCOUNT = ?"),
                            {user, read.toInt()}, &rows);
            if (done.Status != DBO_STATUS_OK)
                return done;
            return rows == 0 ? row_changed() : done;
        }
        if (action == kDboPasswordAction)
            return change_password(owner, user, request);
    } else if (action == kDboConfirmAction || action == kDboResetFailAction || action == kDboPasswordAction) {
        return not_logged_in(request.Language);
    }
    return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, QStringLiteral("Unknown login action: ") + action);
}
