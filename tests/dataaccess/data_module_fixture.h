#pragma once

// The program's data modules and its embedded server on a private test database, pointed at each other
// as login does: the three client connections at the server's free port, logged in through the server as
// the test user TESTER (a super user, made as the database's owner once the server runs), the session
// user set. loginAs() logs the three in as another user (a clerk without rights, for the refusals).

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_login_client.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/dm_masterac.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/dm/zdm_master.h"

#include "support/raised_message.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QVariantList>
#include <QVariantMap>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

class DataModuleFixture
{
public:
    static constexpr const char *user = kTestUser;
    static constexpr const char *password = kTestPassword;

    // level: TESTER's level (99 sees every program).
    explicit DataModuleFixture(int level = 99)
    {
        if (!db.isValid())
            return;
        const QString ini = temp.filePath(QStringLiteral("qxclientinfo.ini"));
        zdm = std::make_unique<Tzdm_master>(nullptr, ini);
        ac = std::make_unique<Tdm_masterac>();
        m1 = std::make_unique<Tdm_master1>();

        // Tests run in parallel: another one may take the probed port before this server binds it,
        // so a port found busy at listening time is replaced by another.
        quint16 port = 0;
        const QByteArray key = QByteArrayLiteral("data-module-test-key");
        for (int attempt = 1;; ++attempt) {
            port = free_port();
            server = std::make_unique<Tfrm_server>();
            server->DatabaseFile = db.path();
            server->PortText = QStringLiteral("%1 - ZORevirize").arg(port);
            server->ConnectionKey = key;
            server->Today = QDate::currentDate();
            server->Settings.ConnectPauseMs = 0;
            try {
                server->DataModuleCreate();
                break;
            } catch (const AppError &e) {
                if (attempt == 10 || !e.message().contains(QLatin1String("already in use")))
                    throw;
            }
        }
        for (TdbOClientConnection *c :
             {zdm->client_connection, m1->client_connection, ac->client_connection}) {
            c->Server = QStringLiteral("127.0.0.1");
            c->Port = QString::number(port);
            c->ConnectionKey = key;
        }
        rvglobal1().setRptTempPath(temp.path());
        rvglobal1().setCompCur(QStringLiteral("RMB"));
        // The user is made while the server holds the database open: made before, his attachment would
        // be the last and the engine would close the database, only to open it again for the server.
        m_ready = server->ListeningPort() == port
                  && addUser(QString::fromLatin1(user), QString::fromLatin1(password), level)
                  && loginAs(QString::fromLatin1(user), QString::fromLatin1(password));
    }

    // A user made as the database's owner, as user maintenance would store him; false with a warning when
    // the database refuses.
    bool addUser(const QString &id, const QString &pass, int level,
                 const QString &status = QStringLiteral("O"))
    {
        return add_test_user(db, id, pass, level, status);
    }

    // Logs the three connections in as id through the server, as the login form does: the framework
    // module's connection logs in, the other two join its session. False with a warning when refused.
    bool loginAs(const QString &id, const QString &pass)
    {
        try {
            const DboLoginResult r = dbo_login(*zdm->client_connection, id, pass);
            m1->client_connection->SessionToken = r.token;
            ac->client_connection->SessionToken = r.token;
            rvglobal1().setUserCode(r.user_id);
            return true;
        } catch (const AppError &e) {
            qWarning("Login of %s refused: %s", qPrintable(id), qPrintable(e.message()));
            return false;
        }
    }

    // The session token of the modules' login, for further connections of the test.
    QString token() const { return zdm ? zdm->client_connection->SessionToken : QString(); }

    ~DataModuleFixture()
    {
        // the business module owns the session settings; the server goes before the database copy
        m1.reset();
        ac.reset();
        server.reset();
        zdm.reset();
    }

    bool ready() const { return m_ready; }

    // The server reads its port from the first four characters of the port text: a free four-digit port.
    static quint16 free_port()
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            const quint16 port = quint16(3000 + QRandomGenerator::global()->bounded(6000));
            QTcpServer probe;
            if (probe.listen(QHostAddress::Any, port))
                return port;
        }
        return 0;
    }

    QTemporaryDir temp;
    TestDatabase db;
    std::unique_ptr<Tzdm_master> zdm;
    std::unique_ptr<Tfrm_server> server;
    std::unique_ptr<Tdm_masterac> ac;
    std::unique_ptr<Tdm_master1> m1;

private:
    bool m_ready = false;
};

// Opens the dataset empty and begins a new row with these values.
inline void start_row(TdbOClientDataset *ds, const QVariantMap &values)
{
    ds->setFilter(QStringLiteral("1=2"));
    ds->Open();
    ds->Append();
    for (auto it = values.begin(); it != values.end(); ++it)
        ds->FieldByName(it.key())->setValue(it.value());
}

// The first row a statement answers on the fixture's own connection; empty when none.
inline QVariantList row_of(DataModuleFixture &f, const QString &sql)
{
    QSqlQuery q(f.db.connection());
    QVariantList out;
    if (q.exec(sql) && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << q.value(i);
    return out;
}

// A row posted new carries the poster and one time in both stamps; a change of column edit by another user
// later keeps the first stamp and moves the last. The row's first value is its key.
inline void check_stamped_on_insert_and_edit(DataModuleFixture &f, TdbOClientDataset *ds,
                                             const QVariantMap &row, const QString &edit)
{
    start_row(ds, row);
    ds->Post();
    const QString where = QStringLiteral(" from %1 where %2='%3'")
                              .arg(ds->ServerTableName(), row.firstKey(), row.first().toString());
    const QString stamps = QStringLiteral("select FIRSTSTAFF, LASTSTAFF, FIRSTUPDATE, LASTUPDATE") + where;
    QVariantList stored = row_of(f, stamps);
    QCOMPARE(stored.size(), 4);
    QCOMPARE(stored[0].toString(), QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(stored[1].toString(), QString::fromLatin1(DataModuleFixture::user));
    QVERIFY(stored[2].toDateTime().isValid());
    QCOMPARE(stored[3].toDateTime(), stored[2].toDateTime());

    QTest::qWait(20);
    rvglobal1().setUserCode(QStringLiteral("EDITOR"));
    ds->Edit();
    ds->FieldByName(edit)->setValue(QStringLiteral("changed"));
    ds->Post();
    stored = row_of(f, stamps);
    QCOMPARE(stored[0].toString(), QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(stored[1].toString(), QStringLiteral("EDITOR"));
    QVERIFY(stored[3].toDateTime() > stored[2].toDateTime());
}
