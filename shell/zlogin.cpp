#include "shell/zlogin.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/app_paths.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/dbo_login_client.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/request_error.h"
#include "dataaccess/routines/password_encoder.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/version_info.h"
#include "dataaccess/routines/work_tables.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "framework/ui_language.h"
#include "shell/login_modules.h"
#include "shell/login_rules.h"
#include "shell/login_session_rules.h"
#include "shell/server_discovery.h"
#include "shell/upper_case_edit.h"
#include "shell/zlogin2.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Runs its action when the scope ends, however it ends.
template <class F>
struct ScopeExit
{
    F f;
    // The action runs in the destructor, so it also runs while an exception unwinds; it must not
    // throw itself, because a destructor that throws during unwinding ends the program.
    ~ScopeExit() { f(); }
};
// Lets ScopeExit name{lambda} deduce the lambda's type without spelling it out.
template <class F>
ScopeExit(F) -> ScopeExit<F>;

QLabel *named_label(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

Tfrm_zlogin::Tfrm_zlogin(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    resize(800, 400); // wide enough for the four status panels
    // This is the default; setProgramFolder may replace it before FormCreate reads the ini from
    // it.
    m_programFolder = application_folder();

    LoginConnection = new TdbOClientConnection(this);
    LoginConnection->setObjectName(QStringLiteral("LoginConnection"));

    QWidget *client = clientArea();
    lblApplication = named_label(QStringLiteral("Application: "), "lblApplication", client);
    lblApplicationName = named_label(QString(), "lblApplicationName", client);
    lblCompany = named_label(QStringLiteral("Company: "), "lblCompany", client);
    lblCompanyName = named_label(QString(), "lblCompanyName", client);
    lblFirm = named_label(QStringLiteral("沃岚软件"), "lblFirm", client);
    lblCopyright1 = named_label(QStringLiteral("本系统仅供授权单位使用"), "lblCopyright1", client);
    lblCopyright2 = named_label(QStringLiteral("版权所有 © 沃岚软件"), "lblCopyright2", client);
    lblUser = named_label(QStringLiteral("User ID"), "lblUser", client);
    lblPassword = named_label(QStringLiteral("Password"), "lblPassword", client);
    lblIP = named_label(QStringLiteral("Server"), "lblIP", client);
    lblPort = named_label(QStringLiteral("Port"), "lblPort", client);

    EditUser = new QLineEdit(client);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    force_upper_case(EditUser);
    EditPassword = new QLineEdit(client);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    force_upper_case(EditPassword);
    // Editable, so that the saved login defaults may put any server text into it.
    ComboIP = new QComboBox(client);
    ComboIP->setObjectName(QStringLiteral("ComboIP"));
    ComboIP->setEditable(true);
    ComboPort = new QComboBox(client);
    ComboPort->setObjectName(QStringLiteral("ComboPort"));

    btn_ok = new QPushButton(QStringLiteral("Login"), client);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    // Enter is also handled in keyPressEvent; Close is not auto-default, so focus on it never
    // makes it the Enter button.
    btn_ok->setDefault(true);
    btn_close = new QPushButton(QStringLiteral("Close"), client);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    btn_close->setAutoDefault(false);

    auto *head = new QGridLayout;
    head->addWidget(lblApplication, 0, 0);
    head->addWidget(lblApplicationName, 0, 1);
    head->addWidget(lblCompany, 1, 0);
    head->addWidget(lblCompanyName, 1, 1);
    head->setColumnStretch(1, 1);
    auto *inputs = new QGridLayout;
    inputs->addWidget(lblUser, 0, 0);
    inputs->addWidget(EditUser, 0, 1);
    inputs->addWidget(lblPassword, 1, 0);
    inputs->addWidget(EditPassword, 1, 1);
    inputs->addWidget(lblIP, 2, 0);
    inputs->addWidget(ComboIP, 2, 1);
    inputs->addWidget(lblPort, 3, 0);
    inputs->addWidget(ComboPort, 3, 1);
    inputs->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_close);
    auto *layout = new QVBoxLayout(client);
    layout->addLayout(head);
    layout->addWidget(lblFirm);
    layout->addLayout(inputs);
    layout->addLayout(buttons);
    layout->addStretch();
    layout->addWidget(lblCopyright1);
    layout->addWidget(lblCopyright2);

    // QLabel has no double-click signal, so the double click is caught in eventFilter.
    lblCopyright2->installEventFilter(this);
    connect(btn_ok, &QPushButton::clicked, this, guarded(this, [this] { btn_okClick(); }));
    connect(btn_close, &QPushButton::clicked, this, guarded(this, [this] { btn_closeClick(); }));
}

Tfrm_zlogin::~Tfrm_zlogin() = default;

void Tfrm_zlogin::setProgramFolder(const QString &folder)
{
    // cleanPath drops any trailing separator, so exactly one '/' is appended: "/opt/app/" and
    // "/opt/app" both become "/opt/app/".
    m_programFolder = QDir::cleanPath(folder) + QLatin1Char('/');
}

void Tfrm_zlogin::FormCreate()
{
    Tfrm_zform::FormCreate();
    // The program keeps its own date format and does not follow the regional settings of the desktop,
    // so the date-separator check of other platforms has nothing to test here.
    QLocale::setDefault(QLocale::c());
    // When the file is absent, file_exists is false and nothing from it is applied, though
    // discovery and the upgrade code still read m_client later.
    m_client = read_client_settings(m_programFolder + QStringLiteral("qxclientinfo.ini"));
    if (m_client.file_exists) {
        lblCompanyName->setToolTip(m_client.company_hint);
        // Each module hook is optional and is called only when it is set.
        if (login_modules().apply_client_settings)
            login_modules().apply_client_settings(m_client);
    }
    // The report format is kept in the program's own pattern; qt_date_format converts it wherever
    // a QDate is printed with it.
    rvglobal1().setRptDateFormat(QStringLiteral("yyyy/mm/dd"));

    // The combos must be filled first, because the next step reads the port text to find the saved
    // defaults.
    setup_apps();

    SetStatusText(PanelMsg, exe_version_caption());
    // The root form wrote today's date before the program had a date format of its own; written again
    // in that format it fits its panel instead of showing the desktop's longer form cut off.
    SetStatusText(PanelRecordCount,
                  QDate::currentDate().toString(qt_date_format(rvglobal1().RptDateFormat())));
    SetStatusText(PanelUserId, QStringLiteral("技术支持: 沃岚软件服务部"));

    // Defaults are looked up for the port that is selected.
    const QString port = selected_port(ComboPort->currentText());
    if (const auto defaults = read_login_defaults(login_defaults_file_for_port(port))) {
        if (!defaults->server.isEmpty())
            ComboIP->setEditText(defaults->server);
        // A saved index outside the current port list, for example 2 when there is a single port,
        // is ignored and index 0 stays.
        if (defaults->port_index >= 0 && defaults->port_index < ComboPort->count())
            ComboPort->setCurrentIndex(defaults->port_index);
        EditUser->setText(defaults->user_id);
    }
}

void Tfrm_zlogin::showEvent(QShowEvent *event)
{
    Tfrm_zform::showEvent(event);
    // The support line is wider than its panel; the form widens so that every panel keeps its text whole.
    if (QLayout *panels = StatusBar->layout())
        panels->invalidate(); // the panels' texts count as they are now, not as the last layout pass saw them
    // The form only ever widens: at width 800 with a status bar that wants 860, it becomes 860.
    resize(std::max(width(), StatusBar->sizeHint().width()), height());
    // When the user id came from the saved defaults, the cursor goes straight to the password.
    if (EditUser->text().isEmpty())
        EditUser->setFocus();
    else
        EditPassword->setFocus();
}

bool Tfrm_zlogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblCopyright2 && event->type() == QEvent::MouseButtonDblClick) {
        // Returning true consumes the double click, so the label never sees it.
        run_guarded([this] { lblCopyright2DblClick(); });
        return true;
    }
    return Tfrm_zform::eventFilter(watched, event);
}

void Tfrm_zlogin::keyPressEvent(QKeyEvent *event)
{
    // Only plain or keypad keys are taken here; Ctrl+Enter and the like go to the base form.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            btn_close->click();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // While the button is off, during a login or while waiting for the server, Enter does
            // nothing.
            if (btn_ok->isEnabled())
                btn_ok->click();
            return;
        default:
            break;
        }
    }
    Tfrm_zform::keyPressEvent(event);
}

void Tfrm_zlogin::setup_apps()
{
    ComboIP->clear();
    // The local-PC choice is first and is selected by default; server_address_for_choice later
    // turns the text into an address.
    ComboIP->addItems({kChoiceLocalPc, kChoiceAutoConnect});
    ComboIP->setCurrentIndex(0);
    ComboPort->clear();
    // The module supplies the single port offered.
    ComboPort->addItem(login_modules().port_text);
    ComboPort->setCurrentIndex(0);
}

QString Tfrm_zlogin::discover_server_address()
{
    Pop3Mailbox box;
    box.host = m_client.pop3_host;
    box.port = m_client.pop3_port;
    box.user = m_client.pop3_user;
    box.password = m_client.pop3_password;
    box.timeout_ms = m_client.pop3_timeout_ms;
    // The :: prefix calls the free function; without it, this member would call itself.
    return ::discover_server_address(box, m_client.discovery_subject);
}

void Tfrm_zlogin::setup_ipcfg()
{
    TRVglobal &g = rvglobal1();
    // The port is read first, because both the temp folder and the server address depend on it.
    const QString port = selected_port(ComboPort->currentText());
    g.setServerPort(port);
    g.setRptTempPath(temp_folder_for_port(m_programFolder, port));
    QDir().mkpath(g.RptTempPath());
    // Discovery is passed as a callable, so the mailbox is read only if server_address_for_choice
    // calls it.
    g.setServerIp(server_address_for_choice(ComboIP->currentText(), port, g.ServerLocal(),
                                            [this] { return discover_server_address(); }));
    // Every later step of the login runs over this connection, so it has to be set before them.
    LoginConnection->Server = g.ServerIp();
    LoginConnection->Port = g.ServerPort();
}

void Tfrm_zlogin::get_defaultSetup()
{
    // Needs the connection that setup_ipcfg configured; the customer name comes from the client
    // settings.
    const CompanySetupResult r =
        load_company_setup(*LoginConnection, *login_modules().query1, m_client.customer_name, rvglobal1());
    if (login_modules().set_language)
        login_modules().set_language(r.language_id);
}

void Tfrm_zlogin::check_version()
{
    QString result;
    QString requestError;
    QString versionError;
    // On "ERROR", the request's own error is shown first when there is one, then the version
    // message; the program is asked to end and the action stops without a further message.
    if (check_exe_version(LoginConnection, QStringLiteral("VersionNo"), result, &requestError, &versionError)
        == QLatin1String("ERROR")) {
        if (!requestError.isEmpty())
            show_error_box(RequestError(requestError));
        show_message_kind(versionError, mkError);
        emit terminateRequested();
        silent_abort();
    }
}

void Tfrm_zlogin::check_login()
{
    const LoginModules &m = login_modules();
    try {
        const LoginUserRow row =
            authenticate_user(*LoginConnection, EditUser->text(), EditPassword->text(), rvglobal1());
        if (m.set_show_wh_warning)
            m.set_show_wh_warning(row.show_wh_warning);
        if (m.set_user_name)
            m.set_user_name(row.name);
    } catch (const AppError &e) {
        // A wrong password moves the cursor back to the password field; the error is rethrown so
        // the button's guard still reports it.
        if (e.message().startsWith(kMsgWrongPassword))
            EditPassword->setFocus();
        throw;
    }
}

void Tfrm_zlogin::setup_dm()
{
    const TRVglobal &g = rvglobal1();
    // The modules' connections run for the user who logged in on the login's own connection.
    for (TdbOClientConnection *c : login_modules().connections) {
        c->Server = g.ServerIp();
        c->Port = g.ServerPort();
        c->SessionToken = LoginConnection->SessionToken;
    }
}

void Tfrm_zlogin::setup_session()
{
    TRVglobal &g = rvglobal1();
    const QString ini = g.RptTempPath() + QStringLiteral("/default.ini");
    // Only the server text, the port index and the user id are saved, never the password;
    // FormCreate reads them back on the next start.
    write_login_defaults(ini,
                         LoginDefaults{ComboIP->currentText(), ComboPort->currentIndex(), EditUser->text()});
    // The same draw serves workstation_id, which also gets the ini, and gives a fresh session id
    // on every login.
    const auto draw = [] { return login_modules().next_key(); };
    g.setWorkStationID(workstation_id(ini, draw));
    g.setSessionID(draw());
}

// Does nothing in this form; a derived form overrides it to run the program's main window.
void Tfrm_zlogin::MainRoutine() {}

void Tfrm_zlogin::wait_for_server()
{
    const LoginModules &m = login_modules();
    if (!m.wait_for_server)
        return;
    BusyCursor cursor;
    // The button's earlier state is restored rather than simply switched on, so a wait during a
    // login does not re-enable it too early.
    const bool enabled = btn_ok->isEnabled();
    btn_ok->setEnabled(false);
    const bool ready = m.wait_for_server();
    btn_ok->setEnabled(enabled);
    // If the server never became ready, the action ends here without a message.
    if (!ready)
        silent_abort();
}

void Tfrm_zlogin::btn_okClick()
{
    {
        BusyCursor cursor;
        wait_for_server();
        // The trimmed text is written back, so the following steps and the saved defaults see it
        // without surrounding spaces.
        EditUser->setText(EditUser->text().trimmed());
        EditPassword->setText(EditPassword->text().trimmed());
        if (EditUser->text().isEmpty() || EditPassword->text().isEmpty())
            raise_error(kMsgEmptyLogin);

        // The button stays off through the steps so that Enter cannot start a second login;
        // restore switches it back on and returns focus to the password however the block ends.
        btn_ok->setEnabled(false);
        ScopeExit restore{[this] {
            EditPassword->setFocus();
            btn_ok->setEnabled(true);
        }};
        // Each step depends on the ones before it; see the overview.
        setup_ipcfg();
        get_defaultSetup();
        check_version();
        check_login();
        setup_dm();
        setup_session();
        const QString folder = rvglobal1().RptTempPath();
        QDir().mkpath(folder); // a failure shows when the tables are made
        create_work_tables(folder);
    }

    {
        // The dialog is deleted when this scope ends, after exec returns.
        std::unique_ptr<Tfrm_zlogin2> status(make_form<Tfrm_zlogin2>());
        status->exec();
    }
    // The login has done its work: whoever comes to this workstation after the main menu closes finds the
    // user id, never the password that logged it in.
    EditPassword->clear();
    hide();
    // The form comes back when MainRoutine returns or raises.
    ScopeExit showAgain{[this] {
        show();
        EditPassword->setFocus();
    }};
    MainRoutine();
}

void Tfrm_zlogin::btn_closeClick()
{
    close();
}

void Tfrm_zlogin::lblCopyright2DblClick()
{
    // Without the upgrade code in the password field, the double click does nothing.
    if (EditPassword->text() != m_client.upgrade_code)
        return;
    wait_for_server();
    // The language is read once, and every message below uses it.
    const bool english = ui_language_code() == QLatin1String("E");
    bool changedElsewhere = false;
    try {
        setup_ipcfg();
        QString version;
        QString text;
        exe_version_info(version, text);
        // Both versions are compared as numbers from version_number; only a database older than
        // the program is raised.
        const int program = version_number(version);
        const QVariant read = stored_database_version(*LoginConnection, *login_modules().query2);
        const int database = version_number(read.toString());
        if (database < program) {
            // The server raises the version to its own program's, only over the version read here: a
            // newer one another workstation stored meanwhile is never lowered again.
            const DboAnswer raised = dbo_raise_version(*LoginConnection, read.toString());
            // Read before the checks that may raise, so the AppError handler below can tell
            // whether another workstation stored a version first.
            changedElsewhere = dbo_row_changed_elsewhere(raised);
            if (!dbo_answered(raised))
                raise_login_failure(raised);
            if (!dbo_version_raised(raised))
                raise_error(QStringLiteral("The database's version was not raised"));
            SetStatusText(PanelProgramId, QStringLiteral("OK!"));
        } else if (database == program) {
            show_message_kind(english ? QStringLiteral("Your version is the latest version ! ")
                                      : QStringLiteral("你的程序版本已经是最新的版本,不需要更新 !"),
                              mkInformation);
        } else {
            show_message_kind(english
                                  ? QStringLiteral("Your version is not the latest version,can not update ! ")
                                  : QStringLiteral("你的程序版本不是最新的版本,不能更新 ! "),
                              mkInformation);
        }
    } catch (const RequestError &e) {
        // A request failure shows its own error and then the general failure message.
        show_error_box(e);
        show_message_kind(english ? QStringLiteral("Update Failed ! ") : QStringLiteral("更新失败 ! "),
                          mkError);
    } catch (const AppError &e) {
        // Another workstation stored a version after it was read here: it is kept, and the user learns why
        // nothing was raised.
        if (changedElsewhere)
            show_error_box(e);
        show_message_kind(english ? QStringLiteral("Update Failed ! ") : QStringLiteral("更新失败 ! "),
                          mkError);
    } catch (...) {
        // Any other exception gets only the general failure message.
        show_message_kind(english ? QStringLiteral("Update Failed ! ") : QStringLiteral("更新失败 ! "),
                          mkError);
    }
}

#include "moc_zlogin.cpp"
