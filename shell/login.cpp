/*
 * Adapts the shared login form to a single server. The constructor hides the port picker and
 * setup_apps hides the server picker and sets the captions. setup_dm copies any port the server
 * reports onto every client connection before a login is tried. After a successful login,
 * MainRoutine runs the main menu modally and passes its quit request on as quitRequested.
 */
#include "shell/login.h"

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/rvglobal.h"
#include "shell/login_modules.h"
#include "shell/login_session_rules.h"
#include "shell/mainmenu.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tfrm_login::Tfrm_login(QWidget *parent)
    : Tfrm_zlogin(parent)
{
    // The port is not chosen on this form, so its label and picker are hidden as soon as the form
    // exists.
    lblPort->hide();
    ComboPort->hide();
}

void Tfrm_login::setup_apps()
{
    // The base setup runs first, so the captions and hidden controls set below are not overwritten
    // by it.
    Tfrm_zlogin::setup_apps();
    ComboIP->setEnabled(false);
    ComboIP->hide();
    lblIP->hide();
    setWindowTitle(QStringLiteral("沃岚企业管理系统单机版"));
    lblApplication->setText(QStringLiteral("系统名称: "));
    lblApplicationName->setText(QStringLiteral(" 沃岚企业管理系统 "));
    lblCompany->setText(QStringLiteral("公司名称: "));
    lblCompanyName->setText(QLatin1Char(' ') + m_client.customer_name);
    lblUser->setText(QStringLiteral("用户编号"));
    lblPassword->setText(QStringLiteral("用户密码"));
    btn_ok->setText(QStringLiteral("登录"));
    btn_close->setText(QStringLiteral("关闭"));
}

void Tfrm_login::setup_dm()
{
    Tfrm_zlogin::setup_dm();
    // The server may ask its clients to use another port; the login's own connection keeps the chosen one.
    const QList<TdbOClientConnection *> &connections = login_modules().connections;
    if (connections.isEmpty())
        return;
    TdbOClientDataset probe;
    // The first connection is asked for the port. An empty answer means the query failed or
    // returned nothing, and every connection then keeps its port.
    const QString port = server_port_override(*connections.first(), probe);
    if (port.isEmpty())
        return;
    for (TdbOClientConnection *c : connections)
        c->Port = port;
}

void Tfrm_login::MainRoutine()
{
    Tfrm_mainmenu window;
    // exec blocks until the main window closes, so quitRequested can only be emitted after the
    // user leaves it.
    window.exec();
    if (window.quitRequested())
        emit quitRequested();
}

void Tfrm_login::check_login()
{
    Tfrm_zlogin::check_login();
}

#include "moc_login.cpp"
