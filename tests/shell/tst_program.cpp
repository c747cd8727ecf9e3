#include <QtTest>

#include "shell/program.h"
#include "shell/single_instance.h"

#include <QDialog>
#include <QMessageBox>

#include <csignal>
#include <cstdio>
#include <thread>

// Program start in separate processes: this test's own executable plays the copies of the program
// (--hold-instance: a copy that runs until its standard input closes; --run-program: a program start;
// --run-program-told: a program start that says "login shown" on its output when the login form shows;
// --run-program-boxes: the same with real message boxes, each saying "box shown: <text>" as it shows).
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

private:
    static QProcess *start_copy(const QStringList &args);
    // A copy of this executable in a program folder of its own, with data/msvcr70.dll holding database,
    // started with --run-program-told and its own temporary folder (so that its single-instance name and
    // packet folder are its own).
    // A null database: no file there. mode: the program start it is.
    static QProcess *start_in_folder(const QTemporaryDir &dir, const QByteArray &database,
                                     const QString &mode = QStringLiteral("--run-program-told"));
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
                                       const QString &mode)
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

bool g_tellLoginShown = false;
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
