// The programs this program starts hold nothing of it: a child started the two ways the program starts
// them (waited for, as the engine's validation; through the desktop's opener, which starts the program
// for a file and ends) has standard input, output and error only, while this process holds an open file
// (as the engine holds the database, without close-on-exec) and a listening socket, and blocks none of
// the signals this process blocks; a child asked to die with its starter does so when the starter is
// killed. The opener's answer, whenever it comes, decides whether the file counts as opened; nothing waits
// for it, and an opener that runs the program for the file itself until the reader closes it has opened it.
// What a child holds is listed by the child itself once its own code runs (this executable started with
// --list-descriptors), so that what the dynamic loader holds open while it loads the child's libraries is
// never taken for inherited.

#include "dataaccess/routines/child_process.h"
#include "support/fake_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What a descriptor link of /proc points at, as the kernel writes it ("socket:[...]" for a socket).
QString link_of(const QString &path)
{
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}

// What a child listed of itself (list_own_descriptors): its descriptors, each with what it points at,
// and the signals it blocks (a mask, bit n-1 for signal n). listed is false when its listing was not read.
struct Listing
{
    bool listed = false;
    QMap<int, QString> fds;
    quint64 blocked = ~quint64(0);
};

Listing parse_listing(const QByteArray &text)
{
    Listing l;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (line == "end")
            l.listed = true;
        else if (line.startsWith("blocked "))
            l.blocked = line.mid(8).toULongLong(nullptr, 16);
        else if (space > 0)
            l.fds.insert(line.left(space).toInt(), QFile::decodeName(line.mid(space + 1)));
    }
    return l;
}

// Run in a child, first thing in main(): the descriptors this process holds (the loader has closed what
// it opened by now) and the signals it blocks, written to the file named (through a temporary name, so
// that a reader sees all or nothing) or to standard output. With a file the child then waits a while to
// be killed, so that its parent can be looked at.
int list_own_descriptors(const char *into)
{
    QByteArray text;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return 2;
    const int own = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd == own)
            continue;
        const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        text += QByteArray::number(fd) + ' ' + QByteArray(target, n > 0 ? int(n) : 0) + '\n';
    }
    ::closedir(dir);
    sigset_t blocked;
    ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
    quint64 mask = 0;
    for (int sig = 1; sig <= 64; ++sig)
        if (sigismember(&blocked, sig) == 1)
            mask |= quint64(1) << (sig - 1);
    text += "blocked " + QByteArray::number(mask, 16) + "\nend\n";
    if (!into) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fflush(stdout);
        return 0;
    }
    const QByteArray part = QByteArray(into) + ".part";
    const int out = ::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0 || ::write(out, text.constData(), size_t(text.size())) != ssize_t(text.size()))
        return 2;
    ::close(out);
    ::rename(part.constData(), into);
    ::sleep(120); // a test that failed before killing it does not leave it behind for long
    return 0;
}

// The program blocks SIGTERM and SIGINT in every thread and reads them itself; a child would keep them
// blocked across its exec and could not be ended by them.
struct QuitSignalsBlocked
{
    sigset_t before;
    QuitSignalsBlocked()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        ::pthread_sigmask(SIG_BLOCK, &set, &before);
    }
    ~QuitSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &before, nullptr); }
};

// Whether pid still runs (a process that ended but was not yet reaped counts as ended).
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}

bool wait_until_ended(qint64 pid, int ms)
{
    QElapsedTimer t;
    t.start();
    while (running(pid) && t.elapsed() < ms)
        QTest::qWait(50);
    return !running(pid);
}

// Reads what the process at pid wrote into file, waiting for it a while.
QByteArray wait_for_file(const QString &file)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll();
            if (text.endsWith('\n'))
                return text;
        }
        QTest::qWait(50);
    }
    return {};
}

// What a child must not get: a file held open the way the engine holds the database (no close-on-exec)
// and a listening socket, made inheritable the same way.
struct HeldOpen
{
    int file = -1;
    int listener = -1;
    QString filePath;
    quint16 port = 0;

    explicit HeldOpen(const QString &path)
        : filePath(path)
    {
        file = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0600);
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener >= 0
            && (::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
                || ::listen(listener, 4) != 0
                || ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len) != 0)) {
            ::close(listener);
            listener = -1;
        }
        port = ntohs(a.sin_port);
    }
    ~HeldOpen()
    {
        if (file >= 0)
            ::close(file);
        if (listener >= 0)
            ::close(listener);
    }
    bool ok() const { return file >= 0 && listener >= 0; }
};

// The starter a test kills: starts sleep through the launcher (dying with it or not), says its id and
// waits to be killed.
int run_starter(bool dieWithParent)
{
    QProcess sleeper;
    start_with_standard_descriptors_only(sleeper, dieWithParent);
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("120")});
    if (!sleeper.waitForStarted(10000))
        return 3;
    std::printf("%lld\n", static_cast<long long>(sleeper.processId()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

class tst_child_process : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void waitedForChild_holdsOnlyStandardDescriptors_data();
    void waitedForChild_holdsOnlyStandardDescriptors();
    void desktopOpener_answerDecides_data();
    void desktopOpener_answerDecides();
    void desktopOpener_runningTheProgramItself_isNotWaitedFor();
    void desktopOpener_ofATest_standsIn();
    void childToldToDieWithItsStarter_diesWhenTheStarterIsKilled_data();
    void childToldToDieWithItsStarter_diesWhenTheStarterIsKilled();

private:
    QTemporaryDir m_dir;
};

void tst_child_process::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("sleep")).isEmpty(), "sleep is the child here");
}

void tst_child_process::waitedForChild_holdsOnlyStandardDescriptors_data()
{
    QTest::addColumn<bool>("throughLauncher");
    QTest::addColumn<bool>("dieWithParent");
    // The first row shows that the check sees what an ordinary start passes on.
    QTest::newRow("an ordinary start passes them on") << false << false;
    QTest::newRow("through the launcher") << true << false;
    QTest::newRow("through the launcher, dying with this process") << true << true;
}

void tst_child_process::waitedForChild_holdsOnlyStandardDescriptors()
{
    QFETCH(bool, throughLauncher);
    QFETCH(bool, dieWithParent);
    HeldOpen held(m_dir.filePath(QStringLiteral("live.fdb")));
    QVERIFY(held.ok());
    QuitSignalsBlocked blocked;

    QProcess child;
    if (throughLauncher)
        start_with_standard_descriptors_only(child, dieWithParent);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--list-descriptors")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    // Its output reaches this process: it runs as started.
    const Listing listed = parse_listing(child.readAllStandardOutput());
    QVERIFY(listed.listed);
    QVERIFY(listed.fds.contains(0) && listed.fds.contains(1) && listed.fds.contains(2));
    const QString heldSocket = link_of(QStringLiteral("/proc/self/fd/%1").arg(held.listener));
    QVERIFY(heldSocket.startsWith(QLatin1String("socket:")));
    const bool hasFile = listed.fds.values().contains(held.filePath);
    const bool hasSocket = listed.fds.values().contains(heldSocket);
    const quint64 termBit = quint64(1) << (SIGTERM - 1);
    if (!throughLauncher) {
        QVERIFY2(hasFile && hasSocket, "the check must see what an ordinary start passes on");
        QVERIFY(listed.blocked & termBit);
        return;
    }
    QCOMPARE(listed.blocked, quint64(0));
    QVERIFY2(!hasFile, qPrintable(held.filePath));
    QVERIFY2(!hasSocket, qPrintable(heldSocket));
    QCOMPARE(listed.fds.keys(), (QList<int>{0, 1, 2}));
}

void tst_child_process::desktopOpener_answerDecides_data()
{
    // What stands in for the desktop's opener, found in the PATH as the real one is: a script (its body
    // here; %1 the program for the file it starts, %2 where it notes what it was given), a file that is
    // no program, or nothing at all. The real opener starts the program for the file and ends with 0, or
    // ends with another status when the desktop has none.
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("opened");
    QTest::newRow("starts the program for the file and ends")
        << "\"%1\" --list-descriptors \"%2.program\" &\necho \"$! $1\" > \"%2.tmp\"\nmv \"%2.tmp\" "
           "\"%2\"\nexit 0\n"
        << true;
    QTest::newRow("no program for the file") << "echo \"$1\" > \"%2\"\nexit 3\n" << false;
    // As a desktop's opener that tries its ways one after another for seconds.
    QTest::newRow("no program for the file, after a while") << "echo \"$1\" > \"%2\"\nsleep 1\nexit 3\n"
                                                            << false;
    QTest::newRow("killed before it answered") << "kill -9 $$\n" << false;
    QTest::newRow("no program at all") << "" << false;
    QTest::newRow("an opener that does not start") << "broken" << false;
}

void tst_child_process::desktopOpener_answerDecides()
{
    QFETCH(QString, opener);
    QFETCH(bool, opened);
    const QString noted =
        m_dir.filePath(QStringLiteral("opened-%1.txt").arg(QTest::currentDataTag()).replace(u' ', u'-'));
    // Without an opener nothing else in the PATH may stand in: the machine's own opener neither.
    FakeDesktopOpener fake(
        opener.isEmpty() ? QByteArray()
        : opener == QLatin1String("broken")
            ? QByteArray("\x7f"
                         "ELF broken")
            : QStringLiteral("#!/bin/sh\n").toUtf8()
                  + QString(opener)
                        .replace(QLatin1String("%1"), QCoreApplication::applicationFilePath())
                        .replace(QLatin1String("%2"), noted)
                        .toUtf8());
    QVERIFY(fake.ok());

    HeldOpen held(m_dir.filePath(QStringLiteral("live3.fdb")));
    QVERIFY(held.ok());
    QuitSignalsBlocked blocked;
    const QString document = m_dir.filePath(QStringLiteral("-report 1.xls"));
    QList<bool> answers;
    open_with_desktop(QUrl::fromLocalFile(document), [&answers](bool yes) { answers << yes; });
    QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), 30000);
    QCOMPARE(answers, QList<bool>{opened});
    if (opener.isEmpty() || opener == QLatin1String("broken") || opener.startsWith(QLatin1String("kill")))
        return;
    // The opener has ended when the answer comes: what it noted is there.
    QFile told(noted);
    QVERIFY(told.open(QIODevice::ReadOnly));
    const QByteArray line = told.readAll().trimmed();
    // The name is passed as an address: one that starts with "-" cannot be taken for an option.
    QCOMPARE(QUrl(QString::fromUtf8(line.mid(line.indexOf(' ') + 1))).toLocalFile(), document);
    if (!opened)
        return;
    // The program it started holds only its three and blocks nothing, and nobody here waits for it.
    const qint64 pid = line.left(line.indexOf(' ')).toLongLong();
    QVERIFY(pid > 0);
    const auto stop = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });
    const Listing listed = parse_listing(wait_for_file(noted + QStringLiteral(".program")));
    QVERIFY(listed.listed);
    QCOMPARE(listed.fds.keys(), (QList<int>{0, 1, 2}));
    QCOMPARE(listed.fds.value(1), QStringLiteral("/dev/null"));
    QCOMPARE(listed.blocked, quint64(0));
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf("PPid:");
    QVERIFY(at >= 0);
    QVERIFY(text.mid(at + 5, text.indexOf('\n', at) - at - 5).trimmed().toLongLong() != qint64(::getpid()));
}

void tst_child_process::desktopOpener_runningTheProgramItself_isNotWaitedFor()
{
    // A plain X session's opener runs the program for the file in the foreground: it ends only when the
    // reader closes the file (here: when the file named %3 appears; after a minute at the latest).
    const QString noted = m_dir.filePath(QStringLiteral("foreground.txt"));
    const QString closed = m_dir.filePath(QStringLiteral("foreground.closed"));
    FakeDesktopOpener fake(FakeDesktopOpener::waitingUntil(noted, closed, 0));
    QVERIFY(fake.ok());

    QList<bool> answers;
    open_with_desktop(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("report.xls"))),
                      [&answers](bool opened) { answers << opened; });
    // The call returned while the program for the file is still open, and nothing counts as failed.
    const qint64 pid = wait_for_file(noted).trimmed().toLongLong();
    QVERIFY(pid > 0);
    const auto stop = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });
    QVERIFY2(running(pid), "the opener ended before the reader closed the file");
    QCoreApplication::processEvents();
    QCOMPARE(answers, QList<bool>());
    // The reader closes it: the opener ends, says it opened the file, and nothing of it is left behind
    // (reaped, no zombie).
    QFile done(closed);
    QVERIFY(done.open(QIODevice::WriteOnly));
    done.close();
    QTRY_COMPARE_WITH_TIMEOUT(answers, QList<bool>{true}, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), 30000);
}

void tst_child_process::desktopOpener_ofATest_standsIn()
{
    // A test's own opener stands in for the desktop's until it is taken away.
    QList<QUrl> seen;
    set_desktop_opener([&seen](const QUrl &url) {
        seen << url;
        return false;
    });
    QList<bool> answers;
    open_with_desktop(QUrl(QStringLiteral("https://example.com/")),
                      [&answers](bool opened) { answers << opened; });
    QCOMPARE(answers, QList<bool>{false});
    QCOMPARE(seen, QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))});
    QVERIFY(set_desktop_opener({}));
}

void tst_child_process::childToldToDieWithItsStarter_diesWhenTheStarterIsKilled_data()
{
    QTest::addColumn<bool>("dieWithParent");
    QTest::newRow("told to die with it") << true;
    QTest::newRow("not told: outlives it") << false;
}

void tst_child_process::childToldToDieWithItsStarter_diesWhenTheStarterIsKilled()
{
    QFETCH(bool, dieWithParent);
    QProcess starter;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WOLAN_TEST_STARTER"),
               dieWithParent ? QStringLiteral("1") : QStringLiteral("0"));
    starter.setProcessEnvironment(env);
    starter.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(starter.waitForStarted(10000));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains('\n') && t.elapsed() < 20000 && starter.state() == QProcess::Running) {
        starter.waitForReadyRead(500);
        out += starter.readAllStandardOutput();
    }
    const qint64 sleeper = out.trimmed().toLongLong();
    QVERIFY2(sleeper > 0, out.constData());
    const auto stop = qScopeGuard([sleeper] { ::kill(pid_t(sleeper), SIGKILL); });
    QVERIFY(running(sleeper));

    ::kill(pid_t(starter.processId()), SIGKILL);
    QVERIFY(starter.waitForFinished(10000));
    if (dieWithParent) {
        QVERIFY2(wait_until_ended(sleeper, 10000), "the child outlived the program that started it");
    } else {
        QTest::qWait(500);
        QVERIFY(running(sleeper));
    }
}

int main(int argc, char **argv)
{
    // Before anything of this process opens a file.
    if (argc >= 2 && qstrcmp(argv[1], "--list-descriptors") == 0)
        return list_own_descriptors(argc >= 3 ? argv[2] : nullptr);
    if (qEnvironmentVariableIsSet("WOLAN_TEST_STARTER")) {
        QCoreApplication app(argc, argv);
        return run_starter(qEnvironmentVariableIntValue("WOLAN_TEST_STARTER") == 1);
    }
    QCoreApplication app(argc, argv);
    tst_child_process tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_child_process.moc"
