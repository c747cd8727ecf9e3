// Program start to a usable login form, offscreen, against a minimal Qt Widgets program that shows one
// dialog.
//
//   build-x/bench/bench_start [database.fdb] [runs]
//
// The database defaults to $WOLAN_TEST_DB_TEMPLATE (made by `ctest -R testdb_build`). The benchmark
// copies itself with a copy of the database into a program folder of its own and starts that copy, as
// the program or as the minimal one, timing from the start of the process to its "READY" line (the login
// form shown and taking input). Prints
//   START_MS <ms>            median of the program's starts
//   RATIO start <program / minimal program>
//   SERVER_READY_MS <ms>     median time until the program's own server has ended its start (it reads the
//                            database in while the login form is up; a Login click waits for it)

#include "dataaccess/server/dm_server.h"
#include "shell/program.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Says READY when the first top-level window with this title is shown, then SERVER once the program's
// server (if any) has ended its start, then ends the program.
class ShownWatcher : public QObject
{
public:
    explicit ShownWatcher(const QString &title)
        : m_title(title)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_seen && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w->windowTitle() == m_title) {
                m_seen = true;
                std::printf("READY\n");
                std::fflush(stdout);
                const auto end = [w] {
                    std::printf("SERVER\n");
                    std::fflush(stdout);
                    QTimer::singleShot(0, w, &QWidget::close);
                    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                };
                if (frm_server && frm_server->Starting())
                    QObject::connect(frm_server, &Tfrm_server::started, w, end);
                else
                    end();
            }
        }
        return false;
    }

private:
    QString m_title;
    bool m_seen = false;
};

void watch_login()
{
    qApp->installEventFilter(new ShownWatcher(kApplicationTitle));
}

bool g_childProgram = false;

void on_application_created()
{
    if (g_childProgram)
        watch_login();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Starts the copy with mode and waits for its READY and SERVER lines; -1 for one that never came. The copy
// gets a temporary folder of its own, so that a copy of the program that runs elsewhere on the machine (a
// test) neither holds its single-instance name nor shares its packet folders.
struct Times
{
    double ready = -1;  // the window shown
    double server = -1; // the server's start ended
};

Times time_start(const QString &program, const QString &mode, const QString &temp)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), temp);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, {mode});
    Times times;
    QByteArray out;
    while (times.server < 0 && p.waitForReadyRead(60000)) {
        out += p.readAllStandardOutput();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (times.ready < 0 && out.contains("READY"))
            times.ready = ms;
        if (out.contains("SERVER"))
            times.server = ms;
    }
    if (times.server >= 0) {
        p.waitForFinished(30000);
        return times;
    }
    std::fprintf(stderr, "%s %s: %s\n", qPrintable(program), qPrintable(mode),
                 p.readAllStandardError().constData());
    p.kill();
    p.waitForFinished();
    return times;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(on_application_created)

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--program") == 0) {
        g_childProgram = true;
        ProgramOptions options;
        options.window_message_boxes = false;
        return run_program(argc, argv, options);
    }
    if (argc > 1 && std::strcmp(argv[1], "--dialog") == 0) {
        QApplication app(argc, argv);
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("minimal"));
        app.installEventFilter(new ShownWatcher(QStringLiteral("minimal")));
        dialog.show();
        return app.exec();
    }

    QCoreApplication app(argc, argv);
    const QString source =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("WOLAN_TEST_DB_TEMPLATE");
    const int runs = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 5;
    if (source.isEmpty() || !QFile::exists(source)) {
        std::fprintf(stderr, "usage: bench_start <database.fdb> [runs] (or set WOLAN_TEST_DB_TEMPLATE)\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bench_start"));
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    if (!QFile::copy(QCoreApplication::applicationFilePath(), program)
        || !QFile::copy(source, dir.filePath(QStringLiteral("data/msvcr70.dll")))) {
        std::fprintf(stderr, "cannot make the program folder\n");
        return 2;
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(dir.filePath(QStringLiteral("data/msvcr70.dll")),
                          QFile::ReadOwner | QFile::WriteOwner);

    std::vector<double> programs, dialogs, servers;
    for (int i = 0; i < runs; ++i) {
        const Times a = time_start(program, QStringLiteral("--program"), temp);
        const Times b = time_start(program, QStringLiteral("--dialog"), temp);
        if (a.server < 0 || b.server < 0)
            return 1;
        programs.push_back(a.ready);
        servers.push_back(a.server);
        dialogs.push_back(b.ready);
    }
    std::printf("program %.1f ms, minimal dialog program %.1f ms (medians of %d)\n", median(programs),
                median(dialogs), runs);
    std::printf("START_MS %.1f\n", median(programs));
    std::printf("RATIO start %.3f\n", median(programs) / median(dialogs));
    std::printf("SERVER_READY_MS %.1f\n", median(servers));
    return 0;
}
