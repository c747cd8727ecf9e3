#pragma once

#include "framework/zform.h"
#include "shell/login_rules.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TdbOClientConnection;

// The login form base: reads the client settings when it is created, and its login button runs the
// start of a session in a fixed order (server choice, company setup, version, user, data modules,
// workstation and session ids, work tables, the login-status dialog, then the program's main window).
class Tfrm_zlogin : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_zlogin(QWidget *parent = nullptr);
    ~Tfrm_zlogin() override;

    QLabel *lblApplication = nullptr;
    QLabel *lblApplicationName = nullptr;
    QLabel *lblCompany = nullptr;
    QLabel *lblCompanyName = nullptr;
    QLabel *lblFirm = nullptr;
    QLabel *lblCopyright1 = nullptr;
    QLabel *lblCopyright2 = nullptr; // a double click raises the database's version number
    QLabel *lblUser = nullptr;
    QLabel *lblPassword = nullptr;
    QLabel *lblIP = nullptr;
    QLabel *lblPort = nullptr;
    QLineEdit *EditUser = nullptr;
    QLineEdit *EditPassword = nullptr;
    QComboBox *ComboIP = nullptr;
    QComboBox *ComboPort = nullptr;
    QPushButton *btn_ok = nullptr;
    QPushButton *btn_close = nullptr;
    // The connection of every query of the login itself; setup_ipcfg points it at the chosen server.
    TdbOClientConnection *LoginConnection = nullptr;

    // The login sequence; refusals raise, the guard of the button shows them.
    void btn_okClick();
    void btn_closeClick();
    void lblCopyright2DblClick();

    // The folder whose qxclientinfo.ini the form reads (default: the program folder). Tests set it
    // before the form is created.
    void setProgramFolder(const QString &folder);

    virtual void setup_apps();
    virtual void setup_ipcfg();
    virtual void setup_dm();
    virtual void MainRoutine();
    virtual void get_defaultSetup();
    virtual void check_login();
    virtual void check_version();
    void setup_session();
    // The program's own server may still be starting when the form is up: waits for it with the login
    // button off, keeping what is typed meanwhile; ends the action silently when the program ends instead.
    void wait_for_server();
    // The address of the mailbox discovery; a test may replace the reader.
    virtual QString discover_server_address();

signals:
    // The version check failed: the program ends.
    void terminateRequested();

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter is the login button and Esc the close button.
    void keyPressEvent(QKeyEvent *event) override;

    QString m_programFolder;
    ClientSettings m_client;
};
