#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/routines/message_box.h"
#include "support/testdb.h"

#include <QSqlQuery>
#include <QTcpServer>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The server module's start in two halves: the quick steps at once, the database read in on a thread of
// its own while the program goes on, the rest when that is done.
class tst_dm_server_start : public QObject
{
    Q_OBJECT
private slots:
    void beginStart_returnsAtOnce_thenServes();
    void failures_data();
    void failures();
    void destroyedWhileStarting_leavesTheDatabaseFree();
};

namespace {

const QByteArray kStartKey = "dm-server-start-test-key";

std::unique_ptr<Tfrm_server> newServer(const QString &file, const QString &portText = QStringLiteral("0"))
{
    auto s = std::make_unique<Tfrm_server>();
    s->DatabaseFile = file;
    s->PortText = portText;
    s->ConnectionKey = kStartKey;
    s->Settings.ConnectPauseMs = 0;
    return s;
}

int serverRequestStatus(quint16 port)
{
    TdbOClientConnection c;
    c.Server = QStringLiteral("127.0.0.1");
    c.Port = QString::number(port);
    c.ConnectionKey = kStartKey;
    DboRequest r;
    r.FunctionCode = QStringLiteral("MetaSql");
    r.SQL = {QStringLiteral("select VersionNo from setup")}; // a read the login form makes before login
    return c.request(r).Status;
}

} // namespace

void tst_dm_server_start::beginStart_returnsAtOnce_thenServes()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    MessageBoxAnswerer boxes;
    auto s = newServer(db.path());
    QSignalSpy started(s.get(), &Tfrm_server::started);
    QVERIFY(s->BeginStart().isEmpty());
    // The rest of the start runs on this thread's loop only, so nothing of it has happened yet.
    QVERIFY(s->Starting());
    QCOMPARE(s->ListeningPort(), quint16(0));
    QVERIFY(!s->Database1().isOpen());
    QVERIFY(started.isEmpty());

    QVERIFY(started.wait(60000));
    QCOMPARE(started.size(), 1);
    QVERIFY(!s->Starting());
    QCOMPARE(s->StartError(), QString());
    QVERIFY(s->ListeningPort() != 0);
    QVERIFY(s->Database1().isOpen());
    QCOMPARE(serverRequestStatus(s->ListeningPort()), 200);
    QVERIFY(boxes.shown().isEmpty()); // the program shows what there is to show
}

void tst_dm_server_start::failures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("told"); // how the clerk's message begins (%1 the file); empty: not checked
    QTest::newRow("not a database") << "file"
                                    << "错误:不能打开数据库文件 %1。";
    // As another engine instance holds it: the whole file locked.
    QTest::newRow("held by another program") << "held"
                                             << "错误:数据库文件 %1 正被另一个程序使用";
    QTest::newRow("port taken") << "port"
                                << "";
}

void tst_dm_server_start::failures()
{
    QFETCH(QString, failure);
    QFETCH(QString, told);
    TestDatabase db;
    QVERIFY(db.isValid());
    QTemporaryDir dir;
    QString file = db.path();
    QTcpServer taken;
    QString portText = QStringLiteral("0");
    if (failure == QLatin1String("file")) {
        file = dir.filePath(QStringLiteral("msvcr70.dll"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, 'x'));
    }
    int holder = -1;
    const auto release = qScopeGuard([&holder] {
        if (holder >= 0)
            ::close(holder);
    });
    if (failure == QLatin1String("held")) {
        holder = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
    } else if (failure == QLatin1String("port")) {
        for (quint16 p = quint16(7000 + QRandomGenerator::global()->bounded(2000)); p < 9999; ++p) {
            if (taken.listen(QHostAddress::Any, p))
                break;
        }
        QVERIFY(taken.isListening());
        portText = QStringLiteral("%1 - ZORevirize").arg(taken.serverPort());
    }

    // What the one-step start raises...
    auto once = newServer(file, portText);
    QString raised;
    try {
        once->DataModuleCreate();
    } catch (const AppError &e) {
        raised = e.message();
    }
    QVERIFY(!raised.isEmpty());
    once.reset();

    // ...the two-step start keeps for started(), raising nothing and asking for no end: the program goes
    // on against other servers, as it does when the one-step start raises.
    auto s = newServer(file, portText);
    QSignalSpy started(s.get(), &Tfrm_server::started);
    QVERIFY(s->BeginStart().isEmpty());
    QVERIFY(started.wait(60000));
    QVERIFY(!s->Starting());
    QCOMPARE(s->StartError(), raised);
    if (!told.isEmpty()) {
        // what to do first, in the start's language; the engine's own words last
        QVERIFY2(raised.startsWith(told.arg(QDir::toNativeSeparators(file))), qPrintable(raised));
        QVERIFY2(raised.contains(QStringLiteral("\n\n数据库引擎的说明: ")), qPrintable(raised));
    }
    if (failure == QLatin1String("held"))
        QVERIFY2(raised.contains(QStringLiteral("already opened with engine instance")), qPrintable(raised));
    if (failure == QLatin1String("port"))
        QVERIFY2(raised.startsWith(QStringLiteral("服务器不能在端口 %1 上启动").arg(taken.serverPort())),
                 qPrintable(raised));
    QCOMPARE(s->ListeningPort(), quint16(0));
    QVERIFY(!s->TerminateRequested());
    QVERIFY(s->StartMessages().isEmpty());
}

void tst_dm_server_start::destroyedWhileStarting_leavesTheDatabaseFree()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    QString folder;
    {
        auto s = newServer(db.path());
        s->BeginStart();
        folder = s->PacketFolder();
        QVERIFY(QFileInfo(folder).isDir());
        // Ends before the loop ran the rest of the start: the attachment being made is waited for and
        // closed, and the queued rest is never run on a module that is gone.
    }
    QVERIFY(!QFileInfo::exists(folder));
    QTest::qWait(50); // a queued call of the gone module would run here

    // Nothing holds the database: a second run opens it and serves.
    auto again = newServer(db.path());
    again->DataModuleCreate();
    QCOMPARE(serverRequestStatus(again->ListeningPort()), 200);
    again.reset();
    QSqlQuery q(db.connection());
    QVERIFY(q.exec(QStringLiteral("select count(*) from rv_usr")) && q.next());
}

QTEST_MAIN(tst_dm_server_start)
#include "tst_dm_server_start.moc"
