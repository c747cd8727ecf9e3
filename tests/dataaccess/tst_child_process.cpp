// The programs this program starts hold nothing of it: a child started the two ways the program starts
// them (waited for, as the engine's validation; on its own, as the desktop's opener) has standard input,
// output and error only, while this process holds an open file (as the engine holds the database, without
// close-on-exec) and a listening socket, and blocks none of the signals this process blocks; a child asked
// to die with its starter does so when the starter is killed.

#include "dataaccess/routines/child_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>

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

// The descriptors process pid holds, each with what it points at; empty when it cannot be read.
QMap<int, QString> descriptors_of(qint64 pid)
{
    QMap<int, QString> fds;
    const QDir dir(QStringLiteral("/proc/%1/fd").arg(pid));
    // Every kind: a link to a regular file is no "system" entry.
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        fds.insert(name.toInt(), link_of(dir.filePath(name)));
    return fds;
}

// The signals process pid blocks, as /proc tells them (a mask in hexadecimal).
quint64 blocked_signals_of(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return ~quint64(0);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigBlk:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return ~quint64(0);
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
    void detachedChild_holdsOnlyStandardDescriptorsAndIsNotOurs();
    void desktopOpener_getsTheFileAsAnAddressAndNothingElse();
    void desktopOpener_missing_saysSo();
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
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(child.waitForStarted(10000));
    const auto stop = qScopeGuard([&] {
        child.kill();
        child.waitForFinished(5000);
    });
    const QMap<int, QString> fds = descriptors_of(child.processId());
    QVERIFY(fds.contains(0) && fds.contains(1) && fds.contains(2));
    const QString heldSocket = link_of(QStringLiteral("/proc/self/fd/%1").arg(held.listener));
    QVERIFY(heldSocket.startsWith(QLatin1String("socket:")));
    const bool hasFile = fds.values().contains(held.filePath);
    const bool hasSocket = fds.values().contains(heldSocket);
    const quint64 termBit = quint64(1) << (SIGTERM - 1);
    if (!throughLauncher) {
        QVERIFY2(hasFile && hasSocket, "the check must see what an ordinary start passes on");
        QVERIFY(blocked_signals_of(child.processId()) & termBit);
        return;
    }
    QCOMPARE(blocked_signals_of(child.processId()), quint64(0));
    QVERIFY2(!hasFile, qPrintable(held.filePath));
    QVERIFY2(!hasSocket, qPrintable(heldSocket));
    QCOMPARE(fds.keys(), (QList<int>{0, 1, 2}));
    // and the child still runs as started: its output reaches this process
    QProcess echo;
    start_with_standard_descriptors_only(echo, dieWithParent);
    echo.start(QStringLiteral("sh"),
               {QStringLiteral("-c"), QStringLiteral("echo started; ls /proc/self/fd")});
    QVERIFY(echo.waitForFinished(10000));
    QCOMPARE(echo.exitCode(), 0);
    // sh's own listing: its three and the directory ls reads
    const QList<QByteArray> lines = echo.readAllStandardOutput().split('\n');
    QCOMPARE(lines.value(0), QByteArray("started"));
    QVERIFY2(lines.size() <= 6, qPrintable(QString::fromLatin1(lines.join(' '))));
}

void tst_child_process::detachedChild_holdsOnlyStandardDescriptorsAndIsNotOurs()
{
    HeldOpen held(m_dir.filePath(QStringLiteral("live2.fdb")));
    QVERIFY(held.ok());
    QuitSignalsBlocked blocked;
    qint64 pid = 0;
    QVERIFY(start_detached_child(QStringLiteral("sleep"), {QStringLiteral("30")}, &pid));
    QVERIFY(pid > 0);
    const auto stop = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });
    QCOMPARE(descriptors_of(pid).keys(), (QList<int>{0, 1, 2}));
    QCOMPARE(blocked_signals_of(pid), quint64(0));
    // Nobody here waits for it: it is not this process's child.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf("PPid:");
    QVERIFY(at >= 0);
    QVERIFY(text.mid(at + 5, text.indexOf('\n', at) - at - 5).trimmed().toLongLong() != qint64(::getpid()));

    QVERIFY(!start_detached_child(m_dir.filePath(QStringLiteral("no-such-program")), {}));
    QVERIFY(!start_detached_child(QStringLiteral("no-such-program-anywhere-xyz"), {}));
    // a file that is not a program: found, but its start fails, and that is told
    QFile text2(m_dir.filePath(QStringLiteral("not-a-program")));
    QVERIFY(text2.open(QIODevice::WriteOnly));
    text2.write("\x7f"
                "ELF broken");
    text2.close();
    QVERIFY(text2.setPermissions(text2.permissions() | QFileDevice::ExeOwner));
    QVERIFY(!start_detached_child(text2.fileName(), {}));
}

void tst_child_process::desktopOpener_getsTheFileAsAnAddressAndNothingElse()
{
    // A stand-in for the desktop's opener, found in the PATH as the real one is: it notes its id and its
    // argument, then becomes a program that stays (as a spreadsheet holding the file would).
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString noted = m_dir.filePath(QStringLiteral("opened.txt"));
    QFile opener(bin + QStringLiteral("/xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\necho \"$$ $1\" > '%1.tmp'\nmv '%1.tmp' '%1'\nexec sleep 30\n")
                     .arg(noted)
                     .toUtf8());
    opener.close();
    QVERIFY(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

    HeldOpen held(m_dir.filePath(QStringLiteral("live3.fdb")));
    QVERIFY(held.ok());
    const QString document = m_dir.filePath(QStringLiteral("-report 1.xls"));
    QVERIFY(open_with_desktop(QUrl::fromLocalFile(document)));
    const QByteArray line = wait_for_file(noted).trimmed();
    QVERIFY2(!line.isEmpty(), "the opener did not run");
    const qint64 pid = line.left(line.indexOf(' ')).toLongLong();
    const auto stop = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });
    // The name is passed as an address: one that starts with "-" cannot be taken for an option.
    QCOMPARE(QUrl(QString::fromUtf8(line.mid(line.indexOf(' ') + 1))).toLocalFile(), document);
    QTRY_VERIFY(descriptors_of(pid).size() == 3);
    QCOMPARE(descriptors_of(pid).keys(), (QList<int>{0, 1, 2}));

    // A test's own opener stands in for the desktop's until it is taken away.
    QList<QUrl> seen;
    set_desktop_opener([&seen](const QUrl &url) {
        seen << url;
        return false;
    });
    QVERIFY(!open_with_desktop(QUrl(QStringLiteral("https://example.com/"))));
    QCOMPARE(seen, QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))});
    QVERIFY(set_desktop_opener({}));
}

void tst_child_process::desktopOpener_missing_saysSo()
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_dir.path()));
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    QVERIFY(!open_with_desktop(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("a.xls")))));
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
