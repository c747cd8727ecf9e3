#pragma once

// The benchmarks' clients log in through the server as the program does, as the user BENCH (a super user
// made as the database's owner on the benchmark's copy).

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_login_client.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/password_encoder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>

// Makes user (BENCH unless named, his password his name) on the database file and logs in as him at
// server:port with key; the session's token, which further connections present (SessionToken). Empty
// after a message on stderr when refused.
inline QString bench_log_in(const QString &databaseFile, quint16 port, const QByteArray &key,
                            const QString &user = QStringLiteral("BENCH"))
{
    const QString name = QStringLiteral("bench-login-") + QUuid::createUuid().toString(QUuid::Id128);
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(databaseFile);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "update or insert into RV_USR (USERID, NAME, LEVELNO, USERPASSWORD, STATUS, "
                "FAILLOGINCOUNT, SUCCESSLOGINCOUNT) values (?, ?, 99, ?, 'O', 0, 0) matching (USERID)"));
            q.addBindValue(user);
            q.addBindValue(user);
            q.addBindValue(encode_password(user));
            made = q.exec();
            if (!made)
                std::fprintf(stderr, "cannot make the bench user: %s\n", qPrintable(q.lastError().text()));
        } else {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(databaseFile),
                         qPrintable(db.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!made)
        return {};
    TdbOClientConnection c;
    c.Server = QStringLiteral("127.0.0.1");
    c.Port = QString::number(port);
    c.ConnectionKey = key;
    try {
        return dbo_login(c, user, user).token;
    } catch (const AppError &e) {
        std::fprintf(stderr, "login refused: %s\n", qPrintable(e.message()));
        return {};
    }
}
