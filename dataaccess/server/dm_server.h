#pragma once

#include "dataaccess/server/request_server.h"
#include "dataaccess/server/server_objects.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class ServerSessions;
#include <memory>

// The embedded server data module: the database connection, the request broker and the application
// server. Created at start right after the framework data module; lives until the program ends.
//
// The settings below are filled before DataModuleCreate (the program takes them from the framework
// data module and qxclientinfo.ini; tests point them at a test database and a free port).
class Tfrm_server : public QObject
{
    Q_OBJECT
public:
    explicit Tfrm_server(QObject *parent = nullptr);
    ~Tfrm_server() override; // DataModuleDestroy

    QString DatabaseFile;     // default database_file_path()
    QString PortText;         // zdm_master's port text; empty gives "8001 - ZORevirize"
    QString DatabasePassword; // default: key DBPASSWORD of section SYS of qxclientinfo.ini, else "vodizired"
    QByteArray ConnectionKey; // default dbo_connection_key()
    QDate Today;              // null: this computer's date (tests set it)
    QString PacketBase;       // where this run's packet folder is made; default the system's temp folder
    ServerSettings Settings;  // workers, pauses, time-outs and limits of the request server

    // The start-up steps. Shows nothing: the texts of the error boxes start-up asks for (wrong computer
    // date, missing database file) are returned in order and kept in StartMessages(), for the program to
    // show. A database that cannot be opened or a port that cannot be listened on raises AppError and
    // leaves the server not listening; StartMessages() then still holds what came before.
    QStringList DataModuleCreate();
    const QStringList &StartMessages() const { return m_startMessages; }

    // The same start in two halves, so that the program's login form is up while the engine reads the
    // database in (the first attachment of a run takes most of the program's start). BeginStart runs
    // the quick steps and returns their messages as DataModuleCreate does, then attaches to the
    // database on a thread of its own; the rest (listening, the module's own attachment) follows on
    // this object's thread when that attachment is made, and then started() is emitted, also when the
    // start failed. Nothing is raised: the error is kept in StartError().
    QStringList BeginStart();
    // Between BeginStart and started().
    bool Starting() const { return m_starting; }
    // Empty when the server listens on its port with the database open; else what stopped it, the text
    // DataModuleCreate raises.
    const QString &StartError() const { return m_startError; }
    // Stops the server, closes the database and removes this run's packet folder. Run by the destructor.
    void DataModuleDestroy();

    // Set when start-up asked the program to end (wrong computer date, missing database file).
    bool TerminateRequested() const { return m_terminate; }

    // Backup and restore: every attachment of the server closed (requests meanwhile fail as with a closed
    // database), then opened again.
    void CloseDatabase();
    bool OpenDatabase();

    // ---- backup and restore of the database file, while the program runs ----

    // The connections that have proven the key other than this program's own (its data modules'),
    // wherever they come from, another program on this computer included; by address, each named once.
    QStringList OtherWorkstations() const;

    // A consistent copy of the open database written to target while requests go on: the engine holds
    // its writes back in a delta file while the file is copied, and the copy is made an ordinary
    // database and opened once before it takes target's name. Empty when done, else why not; a copy that
    // fails leaves nothing under target's name (nor a part file). Runs on the module's own attachment,
    // the owner's.
    QString BackupDatabase(const QString &target);

    struct RestoreResult
    {
        enum Outcome {
            Restored,
            NotADatabase,    // the file is no database of this system: nothing was closed
            OthersConnected, // other workstations are connected (Workstations names them): nothing closed
            Failed,          // the original database is back (Reopened: it opened), or SafetyCopy names it
            Damaged,         // the file failed the engine's full validation (Detail): nothing closed
            Cancelled        // confirm answered no: nothing closed
        };
        Outcome outcome = Failed;
        QString Detail; // the engine's or the file system's message
        QStringList Workstations;
        bool Reopened = true;
        QString SafetyCopy; // the original, when it could not be put back under its name: nothing is
                            // opened then, and the next start puts it back
    };
    // Puts the database in file in the place of the open one. A copy of file beside the database is
    // checked first: it opens, its setup row names the version of the open database and it passes the
    // engine's full validation of every page. Then, with no other workstation connected and confirm (when
    // given) answering true, every attachment of the server is closed, the open database becomes the
    // safety copy (three digits, "_HF_", the time, ".qxk", beside the database), the copy takes its name
    // and is opened; the safety copy is removed only once the restored database has answered. Any
    // failure after the close puts the original back and opens it again. The restored file keeps the mode
    // and owner of the database it replaces.
    RestoreResult RestoreDatabase(const QString &file, const std::function<bool()> &confirm = {});

    // Tests make a step of the two fail by raising AppError here (or stop the program there).
    enum class MaintenanceStep {
        BackupCopied,
        RestoreClosed,
        RestoreSafetyMade,
        RestoreMoved,
        BackupBegun,      // the engine holds its writes back, nothing copied yet
        BackupEnded,      // the copy is whole and the engine normal; the copy not yet under its name
        RestoreStaged,    // the copy beside the database is written, not yet checked
        RestoreValidated, // the copy passed every check; nothing closed yet
        RestoreAnswered,  // the restored database answered; the safety copy still there
        RestorePutBack    // a failed restore is about to put the original back under its name
    };
    std::function<void(MaintenanceStep)> FailAt;

    QSqlDatabase Database1() const { return m_database; }
    RequestBroker &dbORequestBroker1() { return m_broker; }
    RequestServer *dbOAppServer1() const { return m_appServer; }
    ServerSessions *sessions() const { return m_sessions.get(); }
    QString PacketFolder() const { return m_packets ? m_packets->Folder : QString(); }
    quint16 ListeningPort() const; // 0 when not listening

signals:
    // The program ends itself when this arrives (queued, so it ends as soon as its loop runs).
    void terminateRequested();
    // The start begun by BeginStart has ended; StartError() tells how.
    void started();

private:
    struct FirstAttachment;
    void failAt(MaintenanceStep step) const
    {
        if (FailAt)
            FailAt(step);
    }
    QString readVersion(const QString &file) const;
    static void recoverCutMaintenance(const QString &database);
    static void removeSafetyCopies(QSqlDatabase db);
    static QString keepAsOnlyOriginal(const QString &safety, const QString &database, bool restoredInPlace);
    void requestTerminate();
    void finishStart();
    void endFirstAttachment();
    // Removes, through the module's own attachment, the bindings of attachments that are gone.
    void clearSessionBindings();

    RequestBroker m_broker;
    std::shared_ptr<ServerSessions> m_sessions;
    QSqlDatabase m_database;
    std::shared_ptr<PacketStore> m_packets;
    RequestServer *m_appServer = nullptr;
    QString m_connectionName;
    QStringList m_startMessages;
    QString m_startError;
    std::unique_ptr<FirstAttachment> m_first;
    bool m_starting = false;
    bool m_terminate = false;
    bool m_destroyed = false;
};

extern Tfrm_server *frm_server;

// Ends the engine's physical-backup state on db when it is in it (a backup cut short leaves it so).
void end_backup_mode(QSqlDatabase db);

// Whether the computer's date can be right: 2000-01-01 to 2037-12-31, both included.
bool computer_date_plausible(const QDate &today);

// The request server's settings from section SYS of qxclientinfo.ini: SRVWORKERS (worker threads),
// SRVLOCKTIMEOUT (seconds a statement waits for a locked row) and SRVMAXANSWERMB (largest answer, in MB);
// a missing or unreadable value keeps the default.
ServerSettings read_server_settings(const QString &iniPath);

// The two start-up messages, as shown.
QString date_range_message();
QString missing_database_message();
// What the clerk is told when the database file does not open at the start: what is wrong and what to do
// in the start's language (Chinese: the company's language is in the database), then the engine's own
// words for whoever helps. A file another program holds (the engine refuses a second instance a file one
// holds) is told as such.
QString database_open_failed_message(const QString &file, const QString &engineText);
