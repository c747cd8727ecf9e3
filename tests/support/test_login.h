#pragma once

// Test clients log in through the server as the program does: a user made as the database's owner on a
// direct connection (before or while the server runs), then the Login request on the client's connection.

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_login_client.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/password_encoder.h"

#include <QHash>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "support/testdb.h"

#include <sodium.h>

// A stored password hash of the kind the program makes, at the library's least cost: the cost is written
// in the hash itself, so the server checks it by the same routine, but a test login does not spend the
// quarter of a second and 64 MB a real one does on purpose. Only the password encoder's own tests need
// the real cost.
inline QString cheap_test_password_hash(const QString &password)
{
    const QByteArray plain = normalised_password(password);
    char out[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0
        || crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                             crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN)
               != 0)
        return QString();
    return QString::fromLatin1(out);
}

// The test user every logged-in test client runs for: a super user unless a test makes him otherwise.
inline constexpr const char *kTestUser = "TESTER";
inline constexpr const char *kTestPassword = "TESTER";

// Makes user id with password pass and level on db as its owner, on a connection of its own that commits at
// once (the test's own direct connection may hold a transaction open), as user maintenance stores him; a
// user already there is made so again. False with a warning when refused.
// Hashes are made once per password and test run.
inline bool add_test_user(TestDatabase &db, const QString &id, const QString &pass, int level = 99,
                          const QString &status = QStringLiteral("O"))
{
    static QHash<QString, QString> hashes;
    if (!hashes.contains(pass))
        hashes.insert(pass, cheap_test_password_hash(pass));
    // Closed again at once: an attachment left open would keep the engine holding the file (a restore
    // test puts another file in its place).
    QSqlDatabase owner = db.connection(QStringLiteral("test-login"));
    const auto close = qScopeGuard([&owner] { owner.close(); });
    QSqlQuery q(owner);
    q.prepare(
        QStringLiteral("update or insert into RV_USR (USERID, NAME, LEVELNO, USERPASSWORD, STATUS, "
                       "FAILLOGINCOUNT, SUCCESSLOGINCOUNT, LOADALLRECORDOVERRIDE, SHOWWHWARNING) values "
                       "(?, ?, ?, ?, ?, 0, 0, 'Y', 'N') matching (USERID)"));
    q.addBindValue(id);
    q.addBindValue(id);
    q.addBindValue(level);
    q.addBindValue(hashes.value(pass));
    q.addBindValue(status);
    if (q.exec()) {
        q.finish();
        return true;
    }
    qWarning("Cannot add the user %s: %s", qPrintable(id), qPrintable(q.lastError().text()));
    return false;
}

// Logs c in as id (made first on db); false with a warning when refused.
inline bool log_in_test_client(TdbOClientConnection &c, TestDatabase &db,
                               const QString &id = QString::fromLatin1(kTestUser),
                               const QString &pass = QString::fromLatin1(kTestPassword))
{
    if (!add_test_user(db, id, pass))
        return false;
    try {
        dbo_login(c, id, pass);
        return true;
    } catch (const AppError &e) {
        qWarning("Login of %s refused: %s", qPrintable(id), qPrintable(e.message()));
        return false;
    }
}

// The session of TESTER on the server at port (made first on db), logged in
// on a connection of its own: further test connections present it (SessionToken) and run for TESTER
// without a login each. Empty with a warning when refused.
inline QString test_session_token(quint16 port, const QByteArray &key, TestDatabase &db)
{
    TdbOClientConnection c;
    c.Server = QStringLiteral("127.0.0.1");
    c.Port = QString::number(port);
    c.ConnectionKey = key;
    return log_in_test_client(c, db) ? c.SessionToken : QString();
}
