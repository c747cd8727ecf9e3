#include "dataaccess/routines/child_process.h"

#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <csignal>
#include <memory>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

// The highest descriptor number a process may hold, read before a fork (getrlimit is not one of the
// calls allowed between fork and exec in a process with threads).
int descriptor_limit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 65536;
    return int(qMin<rlim_t>(limit.rlim_cur, 1 << 20));
}

// Between fork and exec: every descriptor above standard error is closed by the exec. Marked rather than
// closed, so that a pipe the starter reports a failed exec through still works up to the exec. Only calls
// that are safe in a child of a process with threads.
void mark_inherited_close_on_exec(int limit) noexcept
{
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    for (int fd = 3; fd < limit; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// The signals this program handles itself or ignores start as the default in the child, none blocked.
void reset_signals() noexcept
{
    for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2})
        ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

QString find_program(const QString &program)
{
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).isExecutable() ? QFileInfo(program).absoluteFilePath() : QString();
    return QStandardPaths::findExecutable(program);
}

QMutex g_openerMutex;
DesktopOpener g_opener;

} // namespace

void start_with_standard_descriptors_only(QProcess &process, bool dieWithParent)
{
    const int limit = descriptor_limit();
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([limit, parent, dieWithParent] {
        if (dieWithParent) {
            // The signal comes when the thread that started the child ends; the one that starts a
            // validation waits for it, so that is when this process ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) // this process ended before the line above
                ::raise(SIGKILL);
        }
        reset_signals();
        mark_inherited_close_on_exec(limit);
    });
}

void open_with_desktop(const QUrl &url, DesktopAnswer answered)
{
    const auto answer = [answered = std::move(answered)](bool opened) {
        if (answered)
            answered(opened);
    };
    DesktopOpener opener;
    {
        QMutexLocker lock(&g_openerMutex);
        opener = g_opener;
    }
    if (opener) {
        answer(opener(url));
        return;
    }
    const QString path = find_program(QStringLiteral("xdg-open"));
    if (!url.isValid() || path.isEmpty()) {
        answer(false);
        return;
    }
    // Lives until the opener ends, however long after this call that is; it then tells its answer and
    // goes, so that no ended opener is left behind unreaped.
    auto *process = new QProcess;
    process->setProgram(path);
    // Given as a URL (a file as file:///...), so that a name starting with "-" is never read as an option.
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // The program it starts inherits these: no pipe of this process that it would hold open.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const int limit = descriptor_limit();
    // A session of its own: the program it starts outlives this one and a signal to this program's group.
    process->setChildProcessModifier([limit] {
        ::setsid();
        reset_signals();
        mark_inherited_close_on_exec(limit);
    });
    QObject::connect(process, &QProcess::finished, process,
                     [answer, process](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         answer(status == QProcess::NormalExit && exitCode == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [answer, process](QProcess::ProcessError e) {
        // Every other error ends in finished as well.
        if (e != QProcess::FailedToStart)
            return;
        process->deleteLater();
        answer(false);
    });
    process->start();
}

DesktopOpener set_desktop_opener(DesktopOpener opener)
{
    QMutexLocker lock(&g_openerMutex);
    DesktopOpener before = std::move(g_opener);
    g_opener = std::move(opener);
    return before;
}
