#include "dataaccess/server/dm_server.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/app_paths.h"
#include "dataaccess/wire/dbo_login.h"
#include "dataaccess/wire/dbo_protocol.h"
#include "dataaccess/routines/ini_file.h"
#include "dataaccess/server/packet_files.h"
#include "dataaccess/server/request_server.h"
#include "dataaccess/server/server_sessions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <condition_variable>
#include <mutex>
#include <thread>

Tfrm_server *frm_server = nullptr;

namespace {

const QString kSupplierContact = QStringLiteral("(沃岚软件客户服务中心)");
const QString kDefaultDatabasePassword = QStringLiteral("vodizired");

} // namespace

QString date_range_message()
{
    return QStringLiteral("你的电脑日期可能不对(big),请调整好电脑日期或与供应商联系") + kSupplierContact
           + QStringLiteral(" !");
}

QString missing_database_message()
{
    return QStringLiteral("错误:系统出现严重的错误,无法启动,请与供应商联系") + kSupplierContact
           + QStringLiteral(" !");
}

QString database_open_failed_message(const QString &file, const QString &engineText)
{
    const QString native = QDir::toNativeSeparators(file);
    // The engine's words when another process holds the file (it locks the whole file while open).
    const bool heldElsewhere = engineText.contains(QLatin1String("already opened with engine instance"));
    const QString what =
        heldElsewhere ? QStringLiteral("错误:数据库文件 %1 正被另一个程序使用,本程序不能打开它。\n"
                                       "请关闭使用它的程序(本机上另一个打开同一个数据库文件的本系统程序,"
                                       "或者正在建立这个数据库文件的 db/mkdb.sh),然后重新启动本程序。")
                            .arg(native)
                      : QStringLiteral("错误:不能打开数据库文件 %1。\n请确认该文件完好、本程序可以读写它,"
                                       "然后重新启动本程序;仍然不行请与供应商联系")
                                .arg(native)
                            + kSupplierContact + QStringLiteral("。");
    return what + QStringLiteral("\n\n数据库引擎的说明: ") + engineText.trimmed();
}

bool computer_date_plausible(const QDate &today)
{
    return today >= QDate(2000, 1, 1) && today <= QDate(2037, 12, 31);
}

Tfrm_server::Tfrm_server(QObject *parent)
    : QObject(parent)
{
    m_connectionName = QStringLiteral("frm_server-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!frm_server)
        frm_server = this;
}

Tfrm_server::~Tfrm_server()
{
    DataModuleDestroy();
    if (frm_server == this)
        frm_server = nullptr;
}

void Tfrm_server::requestTerminate()
{
    m_terminate = true;
    emit terminateRequested();
}

quint16 Tfrm_server::ListeningPort() const
{
    return m_appServer && m_appServer->isListening() ? m_appServer->serverPort() : 0;
}

// The first attachment of a run, made on a thread of its own: the engine loads and reads the database
// in on it while the program shows its login form. It stays open until the module's own attachment is
// made, because when the last attachment goes the engine shuts the database down and the next open
// would read it in anew.
struct Tfrm_server::FirstAttachment
{
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool attached = false; // the open has returned
    bool release = false;  // the module no longer needs it
    QString error;         // why the open failed; empty when it succeeded
};

QStringList Tfrm_server::DataModuleCreate()
{
    BeginStart();
    {
        std::unique_lock lock(m_first->mutex);
        m_first->changed.wait(lock, [this] { return m_first->attached; });
    }
    finishStart();
    if (!m_startError.isEmpty())
        raise_error(m_startError);
    return m_startMessages;
}

QStringList Tfrm_server::BeginStart()
{
    endFirstAttachment(); // a start begun before
    m_startMessages.clear();
    m_startError.clear();
    // 1. A computer date outside these years means its clock is wrong; the program must not run on it.
    const QDate today = Today.isValid() ? Today : QDate::currentDate();
    if (!computer_date_plausible(today)) {
        m_startMessages << date_range_message();
        requestTerminate();
    }

    // 2. The database connection starts closed.
    if (!QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        m_database = db;
    }
    QSqlDatabase db = m_database;
    db.close();
    if (DatabasePassword.isEmpty()) {
        const QString ini = application_folder() + QStringLiteral("qxclientinfo.ini");
        DatabasePassword = ini_read(ini, QStringLiteral("SYS"), QStringLiteral("DBPASSWORD"));
        if (DatabasePassword.isEmpty())
            DatabasePassword = kDefaultDatabasePassword;
    }
    db.setPassword(DatabasePassword);

    // 3. The database file, whole under its name also after a backup or restore that was cut short.
    const QString path = DatabaseFile.isEmpty() ? database_file_path() : DatabaseFile;
    recoverCutMaintenance(path);
    if (QFile::exists(path)) {
        db.setDatabaseName(path);
    } else {
        m_startMessages << missing_database_message();
        requestTerminate();
    }

    // 4. The server objects, and the private packet folder of this server run. Every request is admitted
    // by the sessions: a connection logs in before it may do more than the login form does.
    if (m_broker.objectCount() == 0)
        register_standard_server_objects(m_broker);
    const ServerSessions::OwnerDatabase owner{db.databaseName(), db.userName(), db.password(),
                                              db.connectOptions()};
    if (!m_sessions) {
        m_sessions = std::make_shared<ServerSessions>(owner);
        m_broker.registerFactory(
            QStringLiteral("TServerObject") + kDboLoginFunction,
            [sessions = m_sessions] { return std::make_unique<TServerObjectLogin>(sessions); });
        m_broker.setSessions(m_sessions);
    } else {
        m_sessions->setOwner(owner);
    }
    if (!m_packets) {
        QString error;
        const QString folder =
            make_packet_folder(PacketBase.isEmpty() ? QDir::tempPath() : PacketBase, &error);
        if (folder.isEmpty())
            qWarning("Cannot make the packet folder: %s", qPrintable(error));
        m_packets = std::make_shared<PacketStore>(folder);
    }

    // 5. A test that the database opens at all, on a thread of its own; the attachment it makes holds
    // the database open until this module's own attachment is made in finishStart.
    m_starting = true;
    m_first = std::make_unique<FirstAttachment>();
    FirstAttachment *first = m_first.get();
    const QString name = m_connectionName + QStringLiteral("-start");
    // The thread gets the settings as texts: a connection belongs to the thread that made it.
    m_first->thread =
        std::thread([this, first, name, driver = db.driverName(), file = db.databaseName(),
                     user = db.userName(), password = db.password(), options = db.connectOptions()] {
            {
                QSqlDatabase attachment = QSqlDatabase::addDatabase(driver, name);
                attachment.setDatabaseName(file);
                attachment.setUserName(user);
                attachment.setPassword(password);
                attachment.setConnectOptions(options);
                const bool ok = attachment.open();
                {
                    std::lock_guard lock(first->mutex);
                    first->error = ok ? QString() : attachment.lastError().text();
                    first->attached = true;
                }
                first->changed.notify_all();
                // The module lives until this thread has ended (endFirstAttachment joins it); a call still
                // queued when it goes is dropped with it.
                QMetaObject::invokeMethod(this, &Tfrm_server::finishStart, Qt::QueuedConnection);
                std::unique_lock lock(first->mutex);
                first->changed.wait(lock, [first] { return first->release; });
                attachment.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    return m_startMessages;
}

void Tfrm_server::finishStart()
{
    if (!m_starting || !m_first)
        return;
    QString error;
    {
        std::lock_guard lock(m_first->mutex);
        if (!m_first->attached)
            return;
        error = m_first->error;
    }
    try {
        if (!error.isEmpty())
            raise_error(database_open_failed_message(m_database.databaseName(), error));

        // 7. The port.
        if (PortText.isEmpty())
            PortText = QStringLiteral("8001 - ZORevirize");
        const quint16 port = port_from_port_text(PortText);

        // 8. Listen on all interfaces.
        QSqlDatabase db = m_database;
        if (!m_appServer) {
            m_appServer = new RequestServer(&m_broker, m_packets, this);
        }
        m_appServer->Settings = Settings;
        // The workers run what workstations send: they attach as the program's database user, never as
        // the owner this module keeps for backup and restore.
        m_appServer->setDatabase({db.databaseName(), kProgramDatabaseUser, QString(), db.connectOptions()});
        m_appServer->setConnectionKey(ConnectionKey.isEmpty() ? dbo_connection_key() : ConnectionKey);
        if (!m_appServer->listen(port))
            // Said before login, when the session speaks Chinese.
            raise_error(QStringLiteral("服务器不能在端口 %1 上启动(该端口可能已被另一个程序占用): %2")
                            .arg(port)
                            .arg(m_appServer->errorString()));

        // 9. The database stays open from here on.
        if (!db.open())
            raise_error(database_open_failed_message(db.databaseName(), db.lastError().text()));

        // 10. A backup cut short left the engine holding its writes back in the delta file: merged back
        // now rather than at the next backup. A restore cut after its copy took the database's name left
        // the safety copy: the database opened, so it is not needed.
        try {
            end_backup_mode(db);
        } catch (const AppError &e) {
            qWarning("Cannot end the backup state of %s: %s", qPrintable(db.databaseName()),
                     qPrintable(e.message()));
        }
        removeSafetyCopies(db);

        // 11. No attachment is bound to a login yet; the users' session numbers are kept from here on.
        clearSessionBindings();
        m_sessions->startWatching();
    } catch (const AppError &e) {
        m_startError = e.message();
    }
    endFirstAttachment();
    m_starting = false;
    emit started();
}

void Tfrm_server::endFirstAttachment()
{
    if (!m_first)
        return;
    {
        std::lock_guard lock(m_first->mutex);
        m_first->release = true;
    }
    m_first->changed.notify_all();
    if (m_first->thread.joinable())
        m_first->thread.join();
    m_first.reset();
}

void Tfrm_server::CloseDatabase()
{
    if (m_appServer)
        m_appServer->detach();
    if (m_sessions)
        m_sessions->stopWatching();
    m_database.close();
}

bool Tfrm_server::OpenDatabase()
{
    const bool ok = m_database.open();
    if (ok) {
        clearSessionBindings(); // a restored database holds the bindings of the run that made its copy
        if (m_sessions)
            m_sessions->startWatching();
    }
    if (m_appServer)
        m_appServer->attach();
    return ok;
}

void Tfrm_server::clearSessionBindings()
{
    // Bindings of attachments of an earlier run (or of the run that copied a restored file) name
    // attachments that are gone; the workers bind theirs anew.
    if (m_sessions && m_database.isOpen())
        clear_session_bindings(m_database);
}

ServerSettings read_server_settings(const QString &iniPath)
{
    ServerSettings s;
    IniFile ini(iniPath);
    const auto number = [&ini](const char *key, qint64 fallback, qint64 least) {
        bool ok = false;
        const qint64 v = ini.value(QStringLiteral("SYS"), QLatin1String(key)).trimmed().toLongLong(&ok);
        return ok && v >= least ? v : fallback;
    };
    s.Workers = int(qMin<qint64>(256, number("SRVWORKERS", s.Workers, 1)));
    s.LockTimeoutSec = int(qMin<qint64>(86400, number("SRVLOCKTIMEOUT", s.LockTimeoutSec, 0)));
    s.MaxSaveStatements = int(qMin<qint64>(10000000, number("SRVMAXSAVESTATEMENTS", s.MaxSaveStatements, 1)));
    s.MaxRequestChars =
        qMin<qint64>(DBO_MAX_REQUEST_FRAME, number("SRVMAXREQUESTCHARS", s.MaxRequestChars, 1));
    s.MaxAnswerBytes =
        qMin<qint64>(4096, number("SRVMAXANSWERMB", s.MaxAnswerBytes / (1024 * 1024), 1)) * 1024 * 1024;
    return s;
}

void Tfrm_server::DataModuleDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // An end asked for while the database is still being read in waits for that attachment.
    endFirstAttachment();
    m_starting = false;
    if (m_appServer)
        m_appServer->close();
    if (m_sessions)
        m_sessions->stopWatching();
    if (m_packets) {
        m_packets->clear();
        if (!m_packets->Folder.isEmpty())
            QDir(m_packets->Folder).removeRecursively();
    }
    if (QSqlDatabase::contains(m_connectionName)) {
        if (m_sessions && m_database.isOpen())
            clear_session_bindings(m_database);
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

#include "moc_dm_server.cpp"
