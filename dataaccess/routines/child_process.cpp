#include "dataaccess/routines/child_process.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

bool start_detached_child(const QString &program, const QStringList &arguments, qint64 *pid)
{
    const QString path = find_program(program);
    if (path.isEmpty())
        return false;
    // Everything the child needs is made here: after the fork only the calls safe there are made.
    QList<QByteArray> texts{QFile::encodeName(path)};
    for (const QString &a : arguments)
        texts << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    const int limit = descriptor_limit();

    // The middle process tells the program's id through ids; the program tells a failed exec (its errno)
    // through failures, which its exec closes when it succeeds.
    int ids[2], failures[2];
    if (::pipe2(ids, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(failures, O_CLOEXEC) != 0) {
        ::close(ids[0]);
        ::close(ids[1]);
        return false;
    }
    const pid_t middle = ::fork();
    if (middle == 0) {
        // The middle process only starts the program and ends, so that the program is nobody's child
        // here (init takes it) and needs no one to wait for it.
        ::setsid();
        const pid_t child = ::fork();
        if (child < 0)
            ::_exit(1);
        if (child > 0) {
            const qint64 id = child;
            ::_exit(::write(ids[1], &id, sizeof id) == ssize_t(sizeof id) ? 0 : 1);
        }
        reset_signals();
        mark_inherited_close_on_exec(limit);
        ::execv(argv[0], argv.data());
        const int e = errno;
        (void)!::write(failures[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(ids[1]);
    ::close(failures[1]);
    bool started = false;
    if (middle > 0) {
        int status = 0;
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
        qint64 id = 0;
        ssize_t n;
        while ((n = ::read(ids[0], &id, sizeof id)) < 0 && errno == EINTR) {
        }
        const bool gotId = WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == ssize_t(sizeof id);
        int failure = 0;
        while ((n = ::read(failures[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
        }
        started = gotId && n == 0;
        if (started && pid)
            *pid = id;
    }
    ::close(ids[0]);
    ::close(failures[0]);
    return started;
}

bool open_with_desktop(const QUrl &url)
{
    DesktopOpener opener;
    {
        QMutexLocker lock(&g_openerMutex);
        opener = g_opener;
    }
    if (opener)
        return opener(url);
    // Given as a URL (a file as file:///...), so that a name starting with "-" is never read as an option.
    return url.isValid()
           && start_detached_child(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

DesktopOpener set_desktop_opener(DesktopOpener opener)
{
    QMutexLocker lock(&g_openerMutex);
    DesktopOpener before = std::move(g_opener);
    g_opener = std::move(opener);
    return before;
}
