#include <QtTest>

#include "shell/program.h"
#include "shell/single_instance.h"

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/wire/dbo_protocol.h"
#include "support/test_login.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

// Program start in separate processes: this test's own executable plays the copies of the program
// (--hold-instance: a copy that runs until its standard input closes; --run-program: a program start;
// --run-program-told: a program start that says "login shown" on its output when the login form shows;
// --run-program-boxes: the same with real message boxes, each saying "box shown: <text>" as it shows;
// --run-program-request: a program start that, once the login form shows, sends a request to the server
// named by WOLAN_TEST_SERVER_PORT and WOLAN_TEST_SERVER_KEY and says "request answered: <status>" when it
// comes back; --run-program-login: a program start that logs in as the test user once the login form
// shows and says "logged in" when the login status shows).
class tst_program : public QObject
{
    Q_OBJECT

private slots:
    void second_start_refused_while_the_first_runs();
    void start_without_database_ends_after_the_message();
    void server_that_cannot_start_shows_its_error_over_the_login_form();
    void end_signal_while_the_server_starts_ends_cleanly();
    void end_signal_while_a_box_shows_ends_the_program_data();
    void end_signal_while_a_box_shows_ends_the_program();
    void end_signal_while_a_request_waits_ends_the_program();
    void second_start_beside_a_running_server_logs_in_through_it();

private:
    static QProcess *start_copy(const QStringList &args);
    // A copy of this executable in a program folder of its own, with data/msvcr70.dll holding database,
    // started with --run-program-told and its own temporary folder (so that its single-instance name and
    // packet folder are its own).
    // A null database: no file there. mode: the program start it is.
    // extra: variables added to its environment.
    static QProcess *start_in_folder(const QTemporaryDir &dir, const QByteArray &database,
                                     const QString &mode = QStringLiteral("--run-program-told"),
                                     const QProcessEnvironment &extra = {});
    static bool wait_for_output(QProcess &p, const QByteArray &text, QByteArray &seen);
};

QProcess *tst_program::start_copy(const QStringList &args)
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), args);
    return p;
}

QProcess *tst_program::start_in_folder(const QTemporaryDir &dir, const QByteArray &database,
                                       const QString &mode, const QProcessEnvironment &extra)
{
    const QString program = dir.filePath(QStringLiteral("wolan"));
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    QDir(dir.path()).mkpath(QStringLiteral("tmp"));
    if (!QFile::copy(QCoreApplication::applicationFilePath(), program))
        return nullptr;
    QFile db(dir.filePath(QStringLiteral("data/msvcr70.dll")));
    if (!database.isNull() && (!db.open(QIODevice::WriteOnly) || db.write(database) != database.size()))
        return nullptr;
    db.close();
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    env.insert(extra);
    p->setProcessEnvironment(env);
    p->start(program, {mode});
    return p;
}

bool tst_program::wait_for_output(QProcess &p, const QByteArray &text, QByteArray &seen)
{
    if (!p.waitForStarted(30000))
        return false;
    QElapsedTimer t;
    t.start();
    while (!seen.contains(text) && t.elapsed() < 60000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        seen += p.readAllStandardOutput();
    }
    return seen.contains(text);
}

void tst_program::second_start_refused_while_the_first_runs()
{
    std::unique_ptr<QProcess> first(start_copy({QStringLiteral("--hold-instance")}));
    QVERIFY(first->waitForStarted(10000));
    QVERIFY(first->waitForReadyRead(10000));
    QCOMPARE(first->readAllStandardOutput().trimmed(), QByteArray("ready"));

    std::unique_ptr<QProcess> second(start_copy({QStringLiteral("--run-program")}));
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitCode(), 1);
    const QString err = QString::fromUtf8(second->readAllStandardError());
    QVERIFY2(err.contains(kAlreadyRunningMessage), qPrintable(err));
    // Refused before anything else: no module was created, so no server start-up message either.
    QVERIFY2(!err.contains(QStringLiteral("错误:系统出现严重的错误")), qPrintable(err));

    {
        SingleInstance here(kApplicationTitle);
        QVERIFY(!here.claim());
    }

    // Once the first copy has ended, a start is no longer refused.
    first->closeWriteChannel();
    QVERIFY(first->waitForFinished(10000));
    QCOMPARE(first->exitCode(), 0);
    SingleInstance later(kApplicationTitle);
    QVERIFY(later.claim());
}

void tst_program::start_without_database_ends_after_the_message()
{
    // The test's folder holds no data/msvcr70.dll: the server module reports it and the program ends by
    // itself once its loop runs, after creating and destroying every module.
    if (QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/data/msvcr70.dll")))
        QSKIP("a database lies beside the test executable");
    std::unique_ptr<QProcess> copy(start_copy({QStringLiteral("--run-program")}));
    QVERIFY(copy->waitForFinished(30000));
    const QString err = QString::fromUtf8(copy->readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("错误:系统出现严重的错误,无法启动")), qPrintable(err));
    QVERIFY2(!err.contains(kAlreadyRunningMessage), qPrintable(err));
    QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
}

void tst_program::server_that_cannot_start_shows_its_error_over_the_login_form()
{
    // The database file is there but is no database: the login form comes up, and the engine's error
    // follows as a box while it is up (the program goes on, as it does for a server that cannot start).
    QTemporaryDir dir;
    std::unique_ptr<QProcess> copy(start_in_folder(dir, QByteArray(64 * 1024, 'x')));
    QVERIFY(copy);
    QByteArray out;
    const bool loginShown = wait_for_output(*copy, "login shown", out);
    // The error may come before the login line was read: what stderr holds by now counts (the failure text
    // of a check is built even when it passes, so it must not be what reads it).
    QByteArray err = copy->readAllStandardError();
    QVERIFY2(loginShown, err.constData());
    QElapsedTimer t;
    t.start();
    while (!err.contains("[error]") && t.elapsed() < 60000) {
        copy->waitForReadyRead(500);
        err += copy->readAllStandardError();
    }
    QVERIFY2(err.contains("[error]"), err.constData());
    QCOMPARE(copy->state(), QProcess::Running);
    // Not the missing-file message: the file is there.
    QVERIFY2(!err.contains(QStringLiteral("错误:系统出现严重的错误").toUtf8()), err.constData());

    ::kill(pid_t(copy->processId()), SIGTERM);
    QVERIFY(copy->waitForFinished(30000));
    QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy->exitCode(), 0);
}

void tst_program::end_signal_while_the_server_starts_ends_cleanly()
{
    // SIGTERM as soon as the login form is up, very likely while the database is still being read in:
    // the program waits for that, closes everything and removes its packet folder.
    const QString templ = qEnvironmentVariable("WOLAN_TEST_DB_TEMPLATE");
    QFile source(templ);
    if (templ.isEmpty() || !source.open(QIODevice::ReadOnly))
        QSKIP("no test database template");
    QTemporaryDir dir;
    for (int signal : {SIGTERM, SIGINT}) {
        std::unique_ptr<QProcess> copy(start_in_folder(dir, source.readAll()));
        source.seek(0);
        QVERIFY(copy);
        QByteArray out;
        QVERIFY2(wait_for_output(*copy, "login shown", out), copy->readAllStandardError().constData());
        ::kill(pid_t(copy->processId()), signal);
        QVERIFY(copy->waitForFinished(30000));
        const QByteArray err = copy->readAllStandardError();
        QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
        QVERIFY2(copy->exitCode() == 0, err.constData());
        const QStringList left = QDir(dir.filePath(QStringLiteral("tmp")))
                                     .entryList({QStringLiteral("dbOTempData-*")}, QDir::Dirs);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
        QFile::remove(dir.filePath(QStringLiteral("wolan")));
    }
}

void tst_program::end_signal_while_a_box_shows_ends_the_program_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QByteArray>("box"); // the one box shown
    // The start ends the program: its own box is the one shown, never the engine's on top of it.
    QTest::newRow("no database file") << false << QStringLiteral("错误:系统出现严重的错误,无法启动").toUtf8();
    // The engine's error over the login form, in the program's own loop.
    QTest::newRow("a file that is no database") << true << QByteArray("box shown: ");
}

void tst_program::end_signal_while_a_box_shows_ends_the_program()
{
    QFETCH(bool, withFile);
    QFETCH(QByteArray, box);
    QTemporaryDir dir;
    std::unique_ptr<QProcess> copy(start_in_folder(dir, withFile ? QByteArray(64 * 1024, 'x') : QByteArray(),
                                                   QStringLiteral("--run-program-boxes")));
    QVERIFY(copy);
    QByteArray out;
    QVERIFY2(wait_for_output(*copy, "box shown: ", out), copy->readAllStandardError().constData());
    // Whatever else would come has come by now.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && copy->state() == QProcess::Running) {
        copy->waitForReadyRead(200);
        out += copy->readAllStandardOutput();
    }
    QCOMPARE(copy->state(), QProcess::Running); // the box waits for its answer
    QCOMPARE(out.count("box shown: "), 1);
    QVERIFY2(out.contains(box), out.constData());
    if (withFile)
        QVERIFY2(!out.contains(QStringLiteral("错误:系统出现严重的错误").toUtf8()), out.constData());

    ::kill(pid_t(copy->processId()), SIGTERM);
    QVERIFY2(copy->waitForFinished(10000), "the box held the end up");
    QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy->exitCode(), 0);
    out += copy->readAllStandardOutput();
    QCOMPARE(out.count("box shown: "), 1);
    const QStringList left =
        QDir(dir.filePath(QStringLiteral("tmp"))).entryList({QStringLiteral("dbOTempData-*")}, QDir::Dirs);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
}

namespace {

// A server that goes through the handshake with its key, takes one request and never answers it, as a
// server busy with a long statement; on a thread of its own, so that it serves while the test waits.
class SilentServer
{
public:
    explicit SilentServer(QByteArray key)
        : m_key(std::move(key))
        , m_thread([this] { run(); })
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_port != 0 || m_done; });
    }
    ~SilentServer()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 port()
    {
        std::lock_guard lock(m_mutex);
        return m_port;
    }
    bool requestArrived(int ms)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_arrived || m_done; })
               && m_arrived;
    }

private:
    void run()
    {
        const auto done = qScopeGuard([this] { tell([this] { m_done = true; }); });
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            return;
        tell([&] { m_port = server.serverPort(); });
        while (!m_stop && !server.waitForNewConnection(100)) {
        }
        std::unique_ptr<QTcpSocket> peer(m_stop ? nullptr : server.nextPendingConnection());
        if (!peer)
            return;
        DboFrameReader reader(DBO_MAX_ANSWER_FRAME);
        QByteArray payload;
        const auto next = [&] {
            while (!m_stop && !reader.failed() && peer->state() == QAbstractSocket::ConnectedState) {
                if (reader.next(&payload))
                    return true;
                if (peer->waitForReadyRead(100))
                    reader.append(peer->readAll());
            }
            return false;
        };
        const QByteArray serverNonce = dbo_random_bytes(DBO_NONCE_SIZE);
        peer->write(dbo_frame(encode_challenge(serverNonce)));
        peer->waitForBytesWritten(5000);
        QByteArray clientNonce, proof;
        if (!next() || !decode_auth(payload, &clientNonce, &proof))
            return;
        peer->write(dbo_frame(encode_accept(dbo_proof(m_key, "server", serverNonce, clientNonce))));
        peer->waitForBytesWritten(5000);
        if (!next())
            return;
        tell([this] { m_arrived = true; });
        // Answers nothing, and holds the connection until the client goes.
        while (!m_stop && peer->state() == QAbstractSocket::ConnectedState)
            if (peer->waitForReadyRead(100))
                peer->readAll();
    }
    template <typename F>
    void tell(F change)
    {
        {
            std::lock_guard lock(m_mutex);
            change();
        }
        m_changed.notify_all();
    }

    QByteArray m_key;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    quint16 m_port = 0;
    bool m_arrived = false;
    bool m_done = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The template database with the test user, as the bytes of a database file; empty without a template.
QByteArray database_with_the_test_user()
{
    if (qEnvironmentVariable("WOLAN_TEST_DB_TEMPLATE").isEmpty())
        return {};
    QByteArray bytes;
    {
        TestDatabase db;
        if (!db.isValid() || !add_test_user(db, QLatin1String(kTestUser), QLatin1String(kTestPassword)))
            return {};
        QFile file(db.path());
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    return bytes;
}

bool write_client_ini(const QTemporaryDir &dir, const QByteArray &key)
{
    QFile ini(dir.filePath(QStringLiteral("qxclientinfo.ini")));
    return ini.open(QIODevice::WriteOnly) && ini.write("[SYS]\nCONNKEY=" + key + "\n") > 0;
}

} // namespace

void tst_program::end_signal_while_a_request_waits_ends_the_program()
{
    // The request waits for a server that took it and does not answer (a long statement); SIGTERM then
    // gives it up at once and the program ends, rather than waiting on until the request's time-out.
    const QByteArray key("silent-server-key");
    SilentServer server(key);
    QVERIFY(server.port() != 0);
    QTemporaryDir dir;
    QProcessEnvironment env;
    env.insert(QStringLiteral("WOLAN_TEST_SERVER_PORT"), QString::number(server.port()));
    env.insert(QStringLiteral("WOLAN_TEST_SERVER_KEY"), QString::fromLatin1(key));
    // The program's own server does not start (a file that is no database): it takes no part here.
    std::unique_ptr<QProcess> copy(
        start_in_folder(dir, QByteArray(64 * 1024, 'x'), QStringLiteral("--run-program-request"), env));
    QVERIFY(copy);
    QByteArray out;
    QVERIFY2(wait_for_output(*copy, "login shown", out), copy->readAllStandardError().constData());
    QVERIFY2(server.requestArrived(60000), copy->readAllStandardError().constData());
    ::kill(pid_t(copy->processId()), SIGTERM);
    QVERIFY2(copy->waitForFinished(60000), "the wait for the answer held the end up");
    QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy->exitCode(), 0);
    out += copy->readAllStandardOutput();
    // Given up because the program ends, not answered nor timed out.
    QVERIFY2(out.contains("request answered: " + QByteArray::number(DBO_STATUS_CONNECTION_LOST)),
             out.constData());
}

void tst_program::second_start_beside_a_running_server_logs_in_through_it()
{
    // Two copies of the program on one computer (two folders, as two users would have), with the same
    // connection key: the second finds the port served by the first's server, says nothing of its own
    // server not starting, and its login goes through the first's.
    const QByteArray database = database_with_the_test_user();
    if (database.isEmpty())
        QSKIP("no test database template");
    {
        QTcpServer free;
        if (!free.listen(QHostAddress::Any, 5001))
            QSKIP("port 5001 is taken on this computer");
    }
    const QByteArray key("one-key-for-both-copies");
    QTemporaryDir first, second;
    QVERIFY(write_client_ini(first, key) && write_client_ini(second, key));
    std::unique_ptr<QProcess> serving(start_in_folder(first, database));
    QVERIFY(serving);
    const auto endFirst = qScopeGuard([&] {
        ::kill(pid_t(serving->processId()), SIGTERM);
        serving->waitForFinished(30000);
    });
    QByteArray out;
    QVERIFY2(wait_for_output(*serving, "login shown", out), serving->readAllStandardError().constData());
    // The first copy's server is up once it goes through the handshake with the key.
    TdbOClientConnection probe;
    probe.Server = QStringLiteral("localhost");
    probe.Port = QStringLiteral("5001");
    probe.ConnectionKey = key;
    QTRY_VERIFY_WITH_TIMEOUT(probe.connectToServer().Status == DBO_STATUS_OK, 60000);
    probe.disconnectFromServer();

    std::unique_ptr<QProcess> copy(start_in_folder(second, database, QStringLiteral("--run-program-login")));
    QVERIFY(copy);
    out.clear();
    const bool loggedIn = wait_for_output(*copy, "logged in", out);
    const QByteArray err = copy->readAllStandardError();
    QVERIFY2(loggedIn, err.constData());
    // No box: none of the headless handler's lines.
    QVERIFY2(!err.contains("[error]") && !err.contains("[information]") && !err.contains("[warning]"),
             err.constData());
    ::kill(pid_t(copy->processId()), SIGTERM);
    QVERIFY(copy->waitForFinished(30000));
    QCOMPARE(copy->exitCode(), 0);
}

namespace {

bool g_tellLoginShown = false;
bool g_requestOnLogin = false;
bool g_loginOnLogin = false;
bool g_tellBoxes = false;

// Says "box shown: <its text>" when a message box shows.
class BoxShownTeller : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                std::printf("box shown: %s\n", box->text().toUtf8().constData());
                std::fflush(stdout);
            }
        }
        return false;
    }
};

// Sends a request to the server the test named and says how it was answered (the status).
void send_request()
{
    TdbOClientConnection connection;
    connection.Server = QStringLiteral("127.0.0.1");
    connection.Port = qEnvironmentVariable("WOLAN_TEST_SERVER_PORT");
    connection.ConnectionKey = qgetenv("WOLAN_TEST_SERVER_KEY");
    DboRequest request;
    request.FunctionCode = QStringLiteral("MetaSql");
    request.SQL = QStringList{QStringLiteral("select 1 from rdb$database")};
    const DboAnswer answer = connection.request(request);
    std::printf("request answered: %d\n", answer.Status);
    std::fflush(stdout);
}

// Says "logged in" when the login status dialog shows.
class LoggedInTeller : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && watched->inherits("Tfrm_zlogin2")) {
            std::puts("logged in");
            std::fflush(stdout);
        }
        return false;
    }
};

// Logs in on the login form as the test user.
void log_in(QWidget *login)
{
    auto *user = login->findChild<QLineEdit *>(QStringLiteral("EditUser"));
    auto *password = login->findChild<QLineEdit *>(QStringLiteral("EditPassword"));
    auto *ok = login->findChild<QAbstractButton *>(QStringLiteral("btn_ok"));
    if (!user || !password || !ok) {
        std::puts("no login form");
        std::fflush(stdout);
        return;
    }
    user->setText(QLatin1String(kTestUser));
    password->setText(QLatin1String(kTestPassword));
    ok->click();
}

// Says "login shown" when the login form (the window with the program's title) is shown.
class LoginShownTeller : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w->windowTitle() == kApplicationTitle) {
                std::puts("login shown");
                std::fflush(stdout);
                qApp->removeEventFilter(this);
                if (g_requestOnLogin)
                    QTimer::singleShot(0, qApp, send_request);
                if (g_loginOnLogin)
                    QTimer::singleShot(0, qApp, [w] { log_in(w); });
            }
        }
        return false;
    }
};

void on_application_created()
{
    if (g_tellLoginShown)
        qApp->installEventFilter(new LoginShownTeller(qApp));
    if (g_tellBoxes)
        qApp->installEventFilter(new BoxShownTeller(qApp));
    if (g_loginOnLogin)
        qApp->installEventFilter(new LoggedInTeller(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(on_application_created)

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--hold-instance") == 0) {
        QCoreApplication app(argc, argv);
        SingleInstance instance(kApplicationTitle);
        if (!instance.claim())
            return 2;
        std::puts("ready");
        std::fflush(stdout);
        std::thread waiter([&app] {
            int c;
            while ((c = std::getchar()) != EOF) {
            }
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
        const int rc = app.exec();
        waiter.join();
        return rc;
    }
    if (argc >= 2 && qstrcmp(argv[1], "--run-program-told") == 0)
        g_tellLoginShown = true;
    if (argc >= 2 && qstrcmp(argv[1], "--run-program-boxes") == 0)
        g_tellLoginShown = g_tellBoxes = true;
    if (argc >= 2 && qstrcmp(argv[1], "--run-program-request") == 0)
        g_tellLoginShown = g_requestOnLogin = true;
    if (argc >= 2 && qstrcmp(argv[1], "--run-program-login") == 0)
        g_tellLoginShown = g_loginOnLogin = true;
    if (argc >= 2 && (qstrcmp(argv[1], "--run-program") == 0 || g_tellLoginShown)) {
        ProgramOptions options;
        options.window_message_boxes = g_tellBoxes;
        return run_program(argc, argv, options);
    }
    QApplication app(argc, argv);
    tst_program test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program.moc"
