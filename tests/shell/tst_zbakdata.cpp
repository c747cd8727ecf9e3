// Backup and restore through the screen against the program's own server and a real database: the gates
// before anything is copied, a consistent backup while another connection stores receipts, a restore
// that refuses what is no sound database of this system or while another program is connected (on
// another computer or this one), a restore that asks first, and a restore that fails half-way putting the
// original back.

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/wire/dbo_protocol.h"
#include "shell/program.h"
#include "shell/zbakdata.h"
#include "support/screen_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>
#include <QLineEdit>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>

namespace {

const QString kTestKey = QStringLiteral("data-module-test-key");
const QString kWarehouse = QStringLiteral("BK1");
const QString kItem = QStringLiteral("BAKITEM");
using Step = Tfrm_server::MaintenanceStep;

// Another client storing goods receipts one after the other on its own connection and thread, each
// receipt (header and one line of 1 piece) in one request; a receipt counts once the server answered
// that it is stored.
class ReceiptWriter
{
public:
    // session: the token of the test's login, which the writer's connection joins.
    ReceiptWriter(quint16 port, const QString &prefix, const QString &session)
        : m_port(port)
        , m_prefix(prefix)
        , m_session(session)
    {}
    ~ReceiptWriter() { stop(); }

    void start()
    {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
    }
    void stop()
    {
        m_stop = true;
        if (m_thread)
            m_thread->wait();
    }
    QStringList acknowledged() const
    {
        QMutexLocker lock(&m_mutex);
        return m_acknowledged;
    }
    QString lastError() const
    {
        QMutexLocker lock(&m_mutex);
        return m_error;
    }

private:
    void run()
    {
        TdbOClientConnection connection;
        connection.Server = QStringLiteral("127.0.0.1");
        connection.Port = QString::number(m_port);
        connection.ConnectionKey = kTestKey.toLatin1();
        connection.SessionToken = m_session;
        for (int n = 1; !m_stop; ++n) {
            const QString key = m_prefix + QString::number(n).rightJustified(6, QLatin1Char('0'));
            DboRequest request;
            request.FunctionCode = QStringLiteral("ExecCacheSQL");
            request.SQL = {
                QStringLiteral(
                    "insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, "
                    "DTLSUMAMT, OTAMT, ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values ('%1', 'SI', '%1', "
                    "current_date, 'V0001', 'v', 2, 0, 2, 0, 'O', 'TEST')")
                    .arg(key),
                QStringLiteral(
                    "insert into STOCKINL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, "
                    "UNITNO, QTY, UNITPRICE, AMOUNT, STATUS, FIRSTUPDATE, FIRSTSTAFF) values ('%1', 1, "
                    "'%2', 'x', 'PCS', '%3', 1, 'PCS', 1, 2, 2, 'O', current_timestamp, 'TEST')")
                    .arg(key, kItem, kWarehouse)};
            const DboAnswer answer = connection.request(request);
            QMutexLocker lock(&m_mutex);
            if (answer.Status == DBO_STATUS_OK)
                m_acknowledged << key;
            else if (m_error.isEmpty())
                m_error = answer.Records.value(0).value(0);
        }
        connection.disconnectFromServer();
    }

    const quint16 m_port;
    const QString m_prefix;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    QStringList m_acknowledged;
    QString m_session;
    QString m_error;
};

// A client of another computer: a connection from another local address that proves the key and
// stays connected.
class OtherWorkstation
{
public:
    bool connect(const QHostAddress &from, quint16 port)
    {
        if (!m_socket.bind(from, 0))
            return false;
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!m_socket.waitForConnected(5000))
            return false;
        QByteArray serverNonce;
        if (!decode_challenge(read(), &serverNonce))
            return false;
        const QByteArray key = kTestKey.toLatin1();
        const QByteArray nonce = dbo_random_bytes(DBO_NONCE_SIZE);
        m_socket.write(dbo_frame(encode_auth(nonce, dbo_proof(key, "client", serverNonce, nonce))));
        QByteArray proof;
        return decode_accept(read(), &proof);
    }
    void close() { m_socket.abort(); }

private:
    QByteArray read()
    {
        QByteArray payload;
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            m_reader.append(m_socket.readAll());
            if (m_reader.next(&payload))
                return payload;
            QTest::qWait(5);
        }
        return {};
    }
    QTcpSocket m_socket;
    DboFrameReader m_reader{DBO_MAX_ANSWER_FRAME};
};

// Another program on this computer connected to the server: this test program run again in a process of
// its own (see main), connected from the address given until its input is closed.
class OtherProgram
{
public:
    bool start(quint16 port, const QString &from)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WOLAN_TEST_WORKSTATION_PORT"), QString::number(port));
        env.insert(QStringLiteral("WOLAN_TEST_WORKSTATION_FROM"), from);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {});
        if (!m_process.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            m_output += m_process.readAllStandardOutput();
            if (m_output.contains("connected"))
                return true;
        }
        return false;
    }
    void stop()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    ~OtherProgram()
    {
        if (m_process.state() != QProcess::NotRunning)
            stop();
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// The files beside the database other than the database itself: the safety copy and the staged copy
// must be gone after every restore, whatever its end.
QStringList files_beside(const QString &database)
{
    const QFileInfo info(database);
    QStringList names = QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(info.fileName());
    return names;
}

} // namespace

class tst_zbakdata : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void gates_refuseBeforeAnythingIsCopied_data();
    void gates_refuseBeforeAnythingIsCopied();
    void backup_whileReceiptsAreStored_restoresEveryAcknowledgedOne();
    void backup_thatFails_leavesNoFileAndTheEngineNormal();
    void restore_refusesWhatIsNoDatabaseOfThisSystem_data();
    void restore_refusesWhatIsNoDatabaseOfThisSystem();
    void restore_thatFailsHalfWay_putsTheOriginalBack_data();
    void restore_thatFailsHalfWay_putsTheOriginalBack();
    void restore_refusedWhileAnotherProgramIsConnected_data();
    void restore_refusedWhileAnotherProgramIsConnected();
    void restore_refusesADamagedBackup_data();
    void restore_refusesADamagedBackup();
    void restore_answeredNo_changesNothing();
    void dialogs_openInTheClerksFolder();
    void screen_showsItsTitleAndAPasswordCaption();

private:
    Tfrm_zbakdata *open();
    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Backs up through the screen to a new file of the temp folder; its name, empty on failure.
    QString backUp(Tfrm_zbakdata *f, const QString &name = QStringLiteral("Back_test.qxk"));
    void restore(Tfrm_zbakdata *f, const QString &file);
    QString databaseFile() const { return m_session.fx->db.path(); }
    QString backupState() const
    {
        return m_session.scalar(QStringLiteral("select MON$BACKUP_STATE from MON$DATABASE"));
    }

    ScreenSession m_session;
    std::unique_ptr<QTemporaryDir> m_files;
    QList<Step> m_steps; // the steps of the server's backup and restore that were reached
    int m_asked = 0;     // file dialogs shown
    QString m_saveAnswer, m_openAnswer;
    // what the last file dialog was given: the backup's proposed path, the restore's folder
    QString m_offered;
};

// A backup is a copy of the file taken while clerks store: it is checked on a database that writes as a
// clerk's does.
void tst_zbakdata::initTestCase()
{
    TestDatabase::setForcedWrites(true);
}

void tst_zbakdata::init()
{
    QVERIFY(m_session.start());
    m_files = std::make_unique<QTemporaryDir>();
    // the session runs against the program's own server, as a fresh install's does
    rvglobal1().setServerPort(QString::number(m_session.fx->server->ListeningPort()));
    rvglobal1().setServerIp(QStringLiteral("127.0.0.1"));
    connect_database_file_service(m_session.fx->server.get());
    m_steps.clear();
    m_session.fx->server->FailAt = [this](Step step) { m_steps << step; };
    m_asked = 0;
    Tfrm_zbakdata::setFileAskers(
        [this](const QString &proposed) {
            ++m_asked;
            m_offered = proposed;
            return m_saveAnswer;
        },
        [this](const QString &folder) {
            ++m_asked;
            m_offered = folder;
            return m_openAnswer;
        });
    m_session.exec(QStringLiteral("insert into QXTYPEL (KEYNO, VNO, CNAME, STATUS) "
                                  "values ('60000000000306', '%1', '一号仓', 'O')")
                       .arg(kWarehouse));
}

void tst_zbakdata::cleanup()
{
    Tfrm_zbakdata::setFileAskers(nullptr, nullptr);
    set_database_file_service({});
    m_session.stop<Tfrm_zbakdata>();
    m_files.reset();
}

Tfrm_zbakdata *tst_zbakdata::open()
{
    auto *f = make_form<Tfrm_zbakdata>();
    f->show();
    f->Password->setText(Tfrm_zbakdata::defaultPassword());
    return f;
}

QString tst_zbakdata::backUp(Tfrm_zbakdata *f, const QString &name)
{
    m_saveAnswer = m_files->filePath(name);
    m_session.boxes->clear();
    click(f->btn_backDB);
    const QString expected = QStringLiteral("数据备份成功,备份数据所在的位置是 ") + m_saveAnswer;
    if (m_session.boxes->last_text() != expected) {
        qWarning("backup: %s", qPrintable(m_session.boxes->last_text()));
        return {};
    }
    return m_saveAnswer;
}

void tst_zbakdata::restore(Tfrm_zbakdata *f, const QString &file)
{
    m_openAnswer = file;
    m_session.boxes->clear();
    click(f->btn_HuiFuDB);
}

void tst_zbakdata::gates_refuseBeforeAnythingIsCopied_data()
{
    QTest::addColumn<QString>("server"); // "own": the program's own server; else the session's address
    QTest::addColumn<int>("portShift");  // added to the own server's port for the session's port
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("databaseThere");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("message");

    const QString right = Tfrm_zbakdata::defaultPassword();
    const QString standalone = QStringLiteral("本备份/恢复数据仅适用单机版,");
    // the server is looked at before the password
    QTest::newRow("backup, another port") << "own" << 1 << "WRONG" << true << false << standalone;
    QTest::newRow("restore, another port") << "own" << 1 << right << true << true << standalone;
    QTest::newRow("backup, another computer's server")
        << "192.0.2.1" << 0 << right << true << false << standalone;
    QTest::newRow("backup, wrong password")
        << "own" << 0 << "TORNQUIL" << true << false << "密码错误,不能使用此功能 ! ";
    QTest::newRow("restore, no password") << "own" << 0 << "" << true << true << "密码错误,不能使用此功能 ! ";
    QTest::newRow("backup, no database")
        << "own" << 0 << right << false << false << "需备份的数据库文件不存在,";
    QTest::newRow("restore, no database")
        << "own" << 0 << right << false << true << "需恢复的数据库文件不存在,";
}

void tst_zbakdata::gates_refuseBeforeAnythingIsCopied()
{
    QFETCH(QString, server);
    QFETCH(int, portShift);
    QFETCH(QString, password);
    QFETCH(bool, databaseThere);
    QFETCH(bool, restore);
    QFETCH(QString, message);

    rvglobal1().setServerPort(QString::number(m_session.fx->server->ListeningPort() + portShift));
    if (server != QLatin1String("own"))
        rvglobal1().setServerIp(server);
    if (!databaseThere) {
        DatabaseFileService service = database_file_service();
        service.DatabaseFile = [this] { return m_files->filePath(QStringLiteral("gone.dll")); };
        set_database_file_service(service);
    }
    auto *f = open();
    f->Password->setText(password);
    m_saveAnswer = m_openAnswer = m_files->filePath(QStringLiteral("x.qxk"));
    m_session.boxes->clear();
    click(restore ? f->btn_HuiFuDB : f->btn_backDB);
    QCOMPARE(m_session.boxes->shown().size(), 1);
    QVERIFY2(m_session.boxes->last_text().startsWith(message), qPrintable(m_session.boxes->last_text()));
    QCOMPARE(m_session.boxes->shown().last().kind, mkError);
    QCOMPARE(m_asked, 0);
    QVERIFY(m_steps.isEmpty());
    QVERIFY(!QFile::exists(m_saveAnswer));
}

void tst_zbakdata::backup_whileReceiptsAreStored_restoresEveryAcknowledgedOne()
{
    auto *f = open();
    ReceiptWriter writer(m_session.fx->server->ListeningPort(), QStringLiteral("BK"), m_session.fx->token());
    writer.start();
    QTRY_VERIFY2_WITH_TIMEOUT(writer.acknowledged().size() >= 20, qPrintable(writer.lastError()), 30000);
    const QStringList before = writer.acknowledged();

    const QString backup = backUp(f);
    QVERIFY(!backup.isEmpty());
    // the writer went on during the copy and goes on afterwards
    const int atEnd = writer.acknowledged().size();
    QTRY_VERIFY_WITH_TIMEOUT(writer.acknowledged().size() >= atEnd + 5, 30000);
    writer.stop();
    QVERIFY2(writer.lastError().isEmpty(), qPrintable(writer.lastError()));
    const QStringList all = writer.acknowledged();

    // the engine is back to normal and nothing but the backup was written beside it
    QCOMPARE(backupState(), QStringLiteral("0"));
    QCOMPARE(files_beside(databaseFile()), QStringList());
    QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), QStringList{QStringLiteral("Back_test.qxk")});

    // the backup is a sound database file
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"),
                                        QStringLiteral("-user"), QStringLiteral("SYSDBA"), backup});
    QVERIFY(gfix.waitForFinished(120000));
    const QString gfixOutput =
        QString::fromLocal8Bit(gfix.readAllStandardOutput() + gfix.readAllStandardError());
    QCOMPARE(gfix.exitCode(), 0);
    QVERIFY2(gfixOutput.trimmed().isEmpty(), qPrintable(gfixOutput));

    restore(f, backup);
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("数据恢复成功!"));
    QCOMPARE(files_beside(databaseFile()), QStringList());

    // the receipts were stored one after the other, so the backup holds the first n of them with no gap:
    // every one acknowledged before the backup began, none acknowledged after it ended
    const int n =
        m_session.scalar(QStringLiteral("select count(*) from STOCKINH where KEYNO starting with 'BK'"))
            .toInt();
    QVERIFY2(n >= before.size() && n <= atEnd, qPrintable(QStringLiteral("%1 of %2").arg(n).arg(all.size())));
    QCOMPARE(
        m_session.scalar(QStringLiteral("select count(*) from STOCKINH where KEYNO between '%1' and '%2'")
                             .arg(all.first(), all.at(n - 1))),
        QString::number(n));
    // and what the database derived from them came along with them: one piece in stock per receipt line
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from STOCKINL where ITEMNO = '%1'").arg(kItem)),
             QString::number(n));
    QCOMPARE(
        m_session.scalar(QStringLiteral("select QTY from SP_GETWHQTY('%1', '%2')").arg(kItem, kWarehouse))
            .toDouble(),
        double(n));
}

void tst_zbakdata::backup_thatFails_leavesNoFileAndTheEngineNormal()
{
    auto *f = open();
    m_session.fx->server->FailAt = [this](Step step) {
        m_steps << step;
        if (step == Step::BackupCopied)
            raise_error(QStringLiteral("disk full"));
    };
    m_saveAnswer = m_files->filePath(QStringLiteral("Back_failed.qxk"));
    m_session.boxes->clear();
    click(f->btn_backDB);
    QVERIFY2(m_session.boxes->last_text().startsWith(QStringLiteral("数据备份失败,")),
             qPrintable(m_session.boxes->last_text()));
    QVERIFY(m_session.boxes->last_text().contains(QStringLiteral("disk full")));
    QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), QStringList());
    QCOMPARE(backupState(), QStringLiteral("0"));
    QCOMPARE(files_beside(databaseFile()), QStringList());

    // the next backup is not held up by the failed one
    m_session.fx->server->FailAt = nullptr;
    QVERIFY(!backUp(f).isEmpty());
}

void tst_zbakdata::restore_refusesWhatIsNoDatabaseOfThisSystem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asksTheServer");

    QTest::newRow("a text file renamed")
        << "notes.qxk" << QByteArray("a text file, not a database\n") << true;
    QTest::newRow("an empty file") << "empty.QXK" << QByteArray() << true;
    QTest::newRow("another extension") << "Back_1.fdb" << QByteArray("x") << false;
    // a database of this system, but of a version the program does not run
    QTest::newRow("a backup of another version") << "" << QByteArray() << true;
}

void tst_zbakdata::restore_refusesWhatIsNoDatabaseOfThisSystem()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, asksTheServer);

    auto *f = open();
    QString file;
    if (name.isEmpty()) {
        file = backUp(f);
        QVERIFY(!file.isEmpty());
        m_session.exec(QStringLiteral("update SETUP set VERSIONNO = '9.9.9.9'"));
    } else {
        file = m_files->filePath(name);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
    }
    m_session.exec(QStringLiteral("update SETUP set COMPALIAS = 'before the restore'"));
    m_steps.clear();

    restore(f, file);
    QCOMPARE(m_session.boxes->shown().size(), 1);
    QVERIFY2(m_session.boxes->last_text().startsWith(QStringLiteral("不是有效的备份文件,不能恢复数据!")),
             qPrintable(m_session.boxes->last_text()));
    if (asksTheServer)
        QVERIFY(m_session.boxes->last_text().contains(QLatin1Char('\n'))); // the engine's reason
    // nothing was closed and the program still answers from its own database
    QVERIFY(!m_steps.contains(Step::RestoreClosed));
    QCOMPARE(m_session.scalar(QStringLiteral("select COMPALIAS from SETUP")),
             QStringLiteral("before the restore"));
    QCOMPARE(files_beside(databaseFile()), QStringList());
}

void tst_zbakdata::restore_thatFailsHalfWay_putsTheOriginalBack_data()
{
    QTest::addColumn<int>("stepNumber");
    QTest::newRow("the copy into place fails") << int(Step::RestoreSafetyMade);
    QTest::newRow("the restored file fails") << int(Step::RestoreMoved);
    QTest::newRow("failing right after the close") << int(Step::RestoreClosed);
}

void tst_zbakdata::restore_thatFailsHalfWay_putsTheOriginalBack()
{
    QFETCH(int, stepNumber);
    const Step step = Step(stepNumber);
    auto *f = open();
    const QString backup = backUp(f);
    QVERIFY(!backup.isEmpty());
    // the original moves on after the backup, so which of the two answers is told apart
    m_session.exec(QStringLiteral("update SETUP set COMPALIAS = 'after the backup'"));

    m_session.fx->server->FailAt = [this, step](Step reached) {
        m_steps << reached;
        if (reached == step)
            raise_error(QStringLiteral("copy failed"));
    };
    restore(f, backup);
    QVERIFY2(m_session.boxes->last_text().startsWith(QStringLiteral("数据恢复失败,")),
             qPrintable(m_session.boxes->last_text()));
    QVERIFY(m_session.boxes->last_text().contains(QStringLiteral("copy failed")));
    QVERIFY(m_steps.contains(step));
    // the original is back, open and answering, with nothing left beside it
    QCOMPARE(m_session.scalar(QStringLiteral("select COMPALIAS from SETUP")),
             QStringLiteral("after the backup"));
    m_session.exec(QStringLiteral("update SETUP set COMPALIAS = 'still writable'"));
    QCOMPARE(m_session.scalar(QStringLiteral("select COMPALIAS from SETUP")),
             QStringLiteral("still writable"));
    QCOMPARE(files_beside(databaseFile()), QStringList());

    // and the same restore without the failure takes the backup
    m_session.fx->server->FailAt = nullptr;
    restore(f, backup);
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("数据恢复成功!"));
    QVERIFY(m_session.scalar(QStringLiteral("select COMPALIAS from SETUP"))
            != QStringLiteral("still writable"));
}

void tst_zbakdata::restore_refusedWhileAnotherProgramIsConnected_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("on another computer") << "127.0.0.2";
    QTest::newRow("on this computer") << "127.0.0.1";
}

void tst_zbakdata::restore_refusedWhileAnotherProgramIsConnected()
{
    QFETCH(QString, from);
    auto *f = open();
    const QString backup = backUp(f);
    QVERIFY(!backup.isEmpty());
    m_session.exec(QStringLiteral("update SETUP set COMPALIAS = 'after the backup'"));
    m_steps.clear();

    OtherProgram other;
    if (!other.start(m_session.fx->server->ListeningPort(), from)) {
        if (from != QLatin1String("127.0.0.1"))
            QSKIP("this computer cannot connect from a second loopback address");
        QFAIL("the other program did not connect");
    }
    restore(f, backup);
    QCOMPARE(m_session.boxes->shown().size(), 1); // refused before the question
    QVERIFY2(m_session.boxes->last_text().startsWith(QStringLiteral("以下工作站正在使用本机数据"))
                 && m_session.boxes->last_text().contains(from),
             qPrintable(m_session.boxes->last_text()));
    QVERIFY(!m_steps.contains(Step::RestoreClosed));
    QCOMPARE(m_session.scalar(QStringLiteral("select COMPALIAS from SETUP")),
             QStringLiteral("after the backup"));
    QCOMPARE(files_beside(databaseFile()), QStringList());

    // once it has gone, the restore goes ahead (this program's own connections do not count)
    other.stop();
    QTRY_VERIFY(m_session.fx->server->OtherWorkstations().isEmpty());
    restore(f, backup);
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("数据恢复成功!"));
    QVERIFY(m_session.scalar(QStringLiteral("select COMPALIAS from SETUP"))
            != QStringLiteral("after the backup"));
}

void tst_zbakdata::restore_refusesADamagedBackup_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message"); // empty: either refusal
    const QString damaged = QStringLiteral("备份文件已损坏,不能恢复数据");
    const QString notABackup = QStringLiteral("不是有效的备份文件,不能恢复数据!");
    QTest::newRow("100 pages in the middle overwritten") << "pages" << damaged;
    QTest::newRow("an index page zeroed") << "index" << damaged;
    QTest::newRow("cut to half its length") << "truncated" << QString();
    QTest::newRow("another database") << "other" << notABackup;
    QTest::newRow("an empty file") << "empty" << notABackup;
}

void tst_zbakdata::restore_refusesADamagedBackup()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    auto *f = open();
    const QString backup = backUp(f);
    QVERIFY(!backup.isEmpty());
    const QString file = m_files->filePath(QStringLiteral("Damaged.qxk"));
    if (damage == QLatin1String("other")) {
        // a database of the same engine that is not this system's
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
        QVERIFY(isql.waitForStarted());
        isql.write(
            QStringLiteral("create database '%1' user SYSDBA password 'x'; create table T (A integer); "
                           "commit; quit;\n")
                .arg(file)
                .toUtf8());
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(60000));
        QVERIFY2(QFileInfo(file).size() > 0, isql.readAllStandardError().constData());
    } else {
        QFile in(backup);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        in.close();
        const int pageSize = qFromLittleEndian<quint16>(bytes.constData() + 16);
        QVERIFY(pageSize >= 4096);
        const int pages = int(bytes.size() / pageSize);
        if (damage == QLatin1String("pages")) {
            QVERIFY(pages > 200);
            QRandomGenerator random(42);
            for (int p = pages / 2 - 50; p < pages / 2 + 50; ++p)
                for (int i = 0; i < pageSize; i += 4)
                    qToLittleEndian<quint32>(random.generate(), bytes.data() + qsizetype(p) * pageSize + i);
        } else if (damage == QLatin1String("index")) {
            // the fullest index page (type 7, its used length at byte 30): the file still opens and
            // its setup row reads, only a walk through every index finds it
            int fullest = -1, used = 0;
            for (int p = 0; p < pages; ++p) {
                const char *page = bytes.constData() + qsizetype(p) * pageSize;
                if (page[0] == 7 && qFromLittleEndian<quint16>(page + 30) > used) {
                    fullest = p;
                    used = qFromLittleEndian<quint16>(page + 30);
                }
            }
            QVERIFY(fullest > 0 && used > 200);
            std::memset(bytes.data() + qsizetype(fullest) * pageSize + 60, 0, 60);
        } else if (damage == QLatin1String("truncated")) {
            bytes.truncate(bytes.size() / 2);
        } else {
            bytes.clear();
        }
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    m_session.exec(QStringLiteral("update SETUP set COMPALIAS = 'the live database'"));
    m_steps.clear();

    restore(f, file);
    QCOMPARE(m_session.boxes->shown().size(), 1); // refused, not asked
    const QString shown = m_session.boxes->last_text();
    QCOMPARE(m_session.boxes->shown().last().kind, mkError);
    if (message.isEmpty())
        QVERIFY2(shown.startsWith(QStringLiteral("备份文件已损坏,不能恢复数据"))
                     || shown.startsWith(QStringLiteral("不是有效的备份文件,不能恢复数据!")),
                 qPrintable(shown));
    else
        QVERIFY2(shown.startsWith(message), qPrintable(shown));
    QVERIFY2(shown.contains(QLatin1Char('\n')), qPrintable(shown)); // the engine's reason
    // nothing was closed, nothing made beside the database, and the live one answers as it was
    QVERIFY(!m_steps.contains(Step::RestoreClosed));
    QCOMPARE(files_beside(databaseFile()), QStringList());
    QCOMPARE(m_session.scalar(QStringLiteral("select COMPALIAS from SETUP")),
             QStringLiteral("the live database"));
    m_session.exec(QStringLiteral("update SETUP set COMPALIAS = 'still writable'"));
    QCOMPARE(m_session.scalar(QStringLiteral("select COMPALIAS from SETUP")),
             QStringLiteral("still writable"));

    // the good backup beside it still restores
    restore(f, backup);
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("数据恢复成功!"));
    QVERIFY(m_session.scalar(QStringLiteral("select COMPALIAS from SETUP"))
            != QStringLiteral("still writable"));
}

void tst_zbakdata::restore_answeredNo_changesNothing()
{
    auto *f = open();
    const QString backup = backUp(f);
    QVERIFY(!backup.isEmpty());
    m_session.exec(QStringLiteral("update SETUP set COMPALIAS = 'after the backup'"));
    m_steps.clear();
    MessageBoxAnswerer no(mrNo);
    m_openAnswer = backup;
    click(f->btn_HuiFuDB);
    QCOMPARE(no.shown().size(), 1);
    // a question whose default answer (Enter) keeps the data
    QCOMPARE(no.shown().first().kind, mkYesCancelKeepWork);
    QVERIFY(m_steps.contains(Step::RestoreValidated));
    QVERIFY(!m_steps.contains(Step::RestoreClosed));
    QCOMPARE(files_beside(databaseFile()), QStringList());
    QCOMPARE(m_session.scalar(QStringLiteral("select COMPALIAS from SETUP")),
             QStringLiteral("after the backup"));
}

void tst_zbakdata::dialogs_openInTheClerksFolder()
{
    // the clerk's documents folder, or his home: never the program's working directory
    const QStringList clerks{
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
        QDir::cleanPath(QDir::homePath())};
    auto *f = open();
    m_saveAnswer.clear(); // cancelled
    click(f->btn_backDB);
    QCOMPARE(m_asked, 1);
    const QFileInfo proposed(m_offered);
    QVERIFY2(clerks.contains(QDir::cleanPath(proposed.absolutePath())) && proposed.isAbsolute(),
             qPrintable(m_offered));
    QVERIFY2(QRegularExpression(QStringLiteral("^Back_\\d{12}$")).match(proposed.fileName()).hasMatch(),
             qPrintable(m_offered));
    m_openAnswer.clear();
    click(f->btn_HuiFuDB);
    QCOMPARE(m_asked, 2);
    QVERIFY2(clerks.contains(QDir::cleanPath(m_offered)), qPrintable(m_offered));
}

void tst_zbakdata::screen_showsItsTitleAndAPasswordCaption()
{
    auto *f = open();
    QVERIFY2(f->windowTitle().contains(Tfrm_zbakdata::title()), qPrintable(f->windowTitle()));
    QVERIFY(!f->windowTitle().contains(QStringLiteral("frm_zbakdata")));
    QVERIFY(f->PasswordCaption->isVisible());
    QCOMPARE(f->PasswordCaption->text(), QStringLiteral("Password"));
    QCOMPARE(f->PasswordCaption->buddy(), f->Password);
}

// Run again with WOLAN_TEST_WORKSTATION_PORT set, this program is another program: it connects to that
// port from the address WOLAN_TEST_WORKSTATION_FROM, proves the key, says "connected" and stays until
// its input closes.
static int run_as_other_program(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OtherWorkstation w;
    if (!w.connect(QHostAddress(qEnvironmentVariable("WOLAN_TEST_WORKSTATION_FROM")),
                   quint16(qEnvironmentVariableIntValue("WOLAN_TEST_WORKSTATION_PORT"))))
        return 2;
    std::fputs("connected\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    w.close();
    return 0;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("WOLAN_TEST_WORKSTATION_PORT"))
        return run_as_other_program(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_zbakdata tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_zbakdata.moc"
