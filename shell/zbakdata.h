#pragma once

#include "framework/zform.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// What the backup screen asks of the program's own server; the program start connects it
// (connect_database_file_service in shell/program.h), so the screen needs no link to the server.
struct DatabaseFileService
{
    struct Restore
    {
        enum Outcome { Restored, NotADatabase, OthersConnected, Failed, Damaged, Cancelled };
        Outcome outcome = Failed;
        QString Detail;           // the engine's or the file system's message
        QStringList Workstations; // the other workstations connected
        bool Reopened = true;     // after a failure: the original database answers again
        QString SafetyCopy;       // the original, when it could not be put back under its name
    };

    std::function<QString()> DatabaseFile;
    // The port the program's own server listens on; 0 when it does not.
    std::function<quint16()> ListeningPort;
    // Empty when the copy is written, else why not.
    std::function<QString(const QString &target)> Backup;
    // confirm is asked once the file has passed every check, before the database is replaced.
    std::function<Restore(const QString &file, const std::function<bool()> &confirm)> RestoreFrom;
};

void set_database_file_service(const DatabaseFileService &service);
const DatabaseFileService &database_file_service();

// Backup and restore of the database file of the program's own server, behind the operation password:
// they work when the session runs against that server (on this computer, on its port).
class Tfrm_zbakdata : public Tfrm_zform
{
    Q_OBJECT
public:
    static QString defaultPassword() { return QStringLiteral("TORNQUILE"); }
    static QString title() { return QStringLiteral("备份/恢复数据"); }

    explicit Tfrm_zbakdata(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr, *PasswordCaption = nullptr;
    QLineEdit *Password = nullptr;
    QPushButton *btn_backDB = nullptr, *btn_HuiFuDB = nullptr;

    // The file dialogs; tests answer them instead (an empty answer is a cancel). The backup's is given the
    // path it proposes, the restore's the folder it opens in.
    using SaveAsker = std::function<QString(const QString &proposed)>;
    using OpenAsker = std::function<QString(const QString &folder)>;
    static void setFileAskers(SaveAsker save, OpenAsker open);

    QString password() const { return m_password; }

    void btn_backDBClick();
    void btn_HuiFuDBClick();

protected:
    void FormCreate() override;
    // Esc closes the screen, as every dialog; nothing is running while a key can reach it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The session's server, the password and the database file; false when one refused (its box shown).
    bool passChecks(const QString &missingFileMessage);

    QString m_password;
};

// Registers the screen with the program's form registry.
void register_backup_forms();
