// Backup and restore through the screen against the program's own server and a real database: the gates
// before anything is copied, a consistent backup while another connection stores receipts, a restore
// that refuses what is no database of this system or while another workstation is connected, and a
// restore that fails half-way putting the original back.

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/wire/dbo_protocol.h"
#include "shell/program.h"
#include "shell/zbakdata.h"
#include "support/screen_fixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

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
    ReceiptWriter(quint16 port, const QString &prefix)
        : m_port(port)
        , m_prefix(prefix)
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
    void restore_refusedWhileAnotherWorkstationIsConnected();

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
};

void tst_zbakdata::init()
{
    QVERIFY(m_session.start());
    m_files = std::make_unique<QTemporaryDir>();
    rvglobal1().setServerPort(Tfrm_zbakdata::standalonePort());
    connect_database_file_service(m_session.fx->server.get());
    m_steps.clear();
    m_session.fx->server->FailAt = [this](Step step) { m_steps << step; };
    m_asked = 0;
    Tfrm_zbakdata::setFileAskers(
        [this](const QString &proposed) {
            ++m_asked;
            if (!proposed.startsWith(QLatin1String("Back_")) || proposed.size() != 17)
                qWarning("unexpected proposed name %s", qPrintable(proposed));
            return m_saveAnswer;
        },
        [this] {
            ++m_asked;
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
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("databaseThere");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("message");

    const QString right = Tfrm_zbakdata::defaultPassword();
    const QString standalone = QStringLiteral("本备份/恢复数据仅适用单机版,");
    // the port is looked at before the password
    QTest::newRow("backup, port 5001") << "5001"
                                       << "WRONG" << true << false << standalone;
    QTest::newRow("restore, port 5001") << "5001" << right << true << true << standalone;
    QTest::newRow("backup, wrong password") << "8001"
                                            << "TORNQUIL" << true << false << "密码错误,不能使用此功能 ! ";
    QTest::newRow("restore, no password") << "8001"
                                          << "" << true << true << "密码错误,不能使用此功能 ! ";
    QTest::newRow("backup, no database") << "8001" << right << false << false << "需备份的数据库文件不存在,";
    QTest::newRow("restore, no database") << "8001" << right << false << true << "需恢复的数据库文件不存在,";
}

void tst_zbakdata::gates_refuseBeforeAnythingIsCopied()
{
    QFETCH(QString, port);
    QFETCH(QString, password);
    QFETCH(bool, databaseThere);
    QFETCH(bool, restore);
    QFETCH(QString, message);

    rvglobal1().setServerPort(port);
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
    ReceiptWriter writer(m_session.fx->server->ListeningPort(), QStringLiteral("BK"));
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
    QVERIFY(m_steps.isEmpty());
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

void tst_zbakdata::restore_refusedWhileAnotherWorkstationIsConnected()
{
    auto *f = open();
    const QString backup = backUp(f);
    QVERIFY(!backup.isEmpty());
    m_session.exec(QStringLiteral("update SETUP set COMPALIAS = 'after the backup'"));
    m_steps.clear();

    OtherWorkstation other;
    if (!other.connect(QHostAddress(QStringLiteral("127.0.0.2")), m_session.fx->server->ListeningPort()))
        QSKIP("this computer cannot connect from a second loopback address");
    restore(f, backup);
    QCOMPARE(m_session.boxes->shown().size(), 1);
    QVERIFY2(m_session.boxes->last_text().contains(QStringLiteral("127.0.0.2")),
             qPrintable(m_session.boxes->last_text()));
    QVERIFY(m_steps.isEmpty());
    QCOMPARE(m_session.scalar(QStringLiteral("select COMPALIAS from SETUP")),
             QStringLiteral("after the backup"));
    QCOMPARE(files_beside(databaseFile()), QStringList());

    // once it has gone, the restore goes ahead
    other.close();
    QTRY_VERIFY(m_session.fx->server->OtherWorkstations().isEmpty());
    restore(f, backup);
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("数据恢复成功!"));
    QVERIFY(m_session.scalar(QStringLiteral("select COMPALIAS from SETUP"))
            != QStringLiteral("after the backup"));
}

QTEST_MAIN(tst_zbakdata)
#include "tst_zbakdata.moc"
