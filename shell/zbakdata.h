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
        enum Outcome { Restored, NotADatabase, OthersConnected, Failed };
        Outcome outcome = Failed;
        QString Detail;           // the engine's or the file system's message
        QStringList Workstations; // the other workstations connected
        bool Reopened = true;     // after a failure: the original database answers again
        QString SafetyCopy;       // the original, when it could not be put back under its name
    };

    std::function<QString()> DatabaseFile;
    // Empty when the copy is written, else why not.
    std::function<QString(const QString &target)> Backup;
    std::function<Restore(const QString &file)> RestoreFrom;
};

void set_database_file_service(const DatabaseFileService &service);
const DatabaseFileService &database_file_service();

// Backup and restore of the standalone setting's database file, behind the operation password.
class Tfrm_zbakdata : public Tfrm_zform
{
    Q_OBJECT
public:
    static QString defaultPassword() { return QStringLiteral("TORNQUILE"); }
    // The session port of the standalone setting, the only one on which the two work.
    static QString standalonePort() { return QStringLiteral("8001"); }

    explicit Tfrm_zbakdata(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *Password = nullptr;
    QPushButton *btn_backDB = nullptr, *btn_HuiFuDB = nullptr;

    // The file dialogs; tests answer them instead (an empty answer is a cancel).
    using SaveAsker = std::function<QString(const QString &proposed)>;
    using OpenAsker = std::function<QString()>;
    static void setFileAskers(SaveAsker save, OpenAsker open);

    QString password() const { return m_password; }

    void btn_backDBClick();
    void btn_HuiFuDBClick();

protected:
    void FormCreate() override;

private:
    // The port, the password and the database file; false when one refused (its box shown).
    bool passChecks(const QString &missingFileMessage);

    QString m_password;
};

// Registers the screen with the program's form registry.
void register_backup_forms();
