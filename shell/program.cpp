#include "shell/program.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/app_paths.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/dm_masterac.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/busy_cursor_qt.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "framework/message_box_qt.h"
#include "framework/ui_language.h"
#include "modules/all/all_forms.h"
#include "trustee/case_lines_view.h"
#include "trustee/register_letter_forms.h"
#include "trustee/register_mi_forms.h"
#include "trustee/register_report_forms.h"
#include "trustee/register_sp_forms.h"
#include "trustee/register_trustee_forms.h"
#include "shell/login.h"
#include "shell/login_modules.h"
#include "shell/zusrdtl.h"
#include "shell/single_instance.h"
#include "shell/zcheck.h"
#include "shell/zpass.h"
#include "shell/zbakdata.h"

#include "framework/app_palette.h"

#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// The values of qxclientinfo.ini and of the login that the business data module keeps for the session.
LoginModules modules_of_the_program(Tfrm_server *server)
{
    LoginModules m;
    m.wait_for_server = [server] { return wait_for_server_start(*server); };
    m.port_text = zdm_master->PortText();
    m.query1 = zdm_master->cds_query1;
    m.query2 = zdm_master->cds_query2;
    m.business_query = dm_master1->cds_query;
    m.connections = {zdm_master->client_connection, dm_master1->client_connection,
                     dm_masterac->client_connection};
    m.next_key = [] { return next_key_no(QStringLiteral("genno")); };
    m.apply_client_settings = [](const ClientSettings &s) {
        dm_master1->MenuPicturePath = s.menu_picture_path;
        dm_master1->CompanyGroupCode = s.company_group;
        dm_master1->MenuTabIndex = s.menu_tab_index;
        dm_master1->UseCustomPaper = s.use_custom_paper;
        if (s.use_custom_paper) {
            dm_master1->PaperName = s.paper_name;
            dm_master1->PaperWidth = float(s.paper_width);
            dm_master1->PaperHeight = float(s.paper_height);
            dm_master1->MarginTop = float(s.margin_top);
            dm_master1->MarginBottom = float(s.margin_bottom);
            dm_master1->MarginLeft = float(s.margin_left);
            dm_master1->MarginRight = float(s.margin_right);
        }
    };
    m.set_language = [](const QString &language) {
        dm_master1->LanguageID = language;
        use_qt_texts_in_language(language);
    };
    m.set_show_wh_warning = [](const QString &flag) { dm_master1->ShowWHWarning = flag; };
    m.set_user_name = [](const QString &name) { dm_master1->UserName = name; };
    return m;
}

// A data module reports a dataset that was open at its creation; the user learns of it as it starts.
void show_creation_notices(const TDataModule &module)
{
    for (const QString &notice : module.creation_notices())
        show_message_kind(notice, mkInformation);
}

// SIGTERM and SIGINT end the program the way closing it does: the event loop returns, the server stops,
// its database closes and the packet folder goes. The two signals are blocked in every thread (threads
// inherit the mask of the one that makes them) and read from a signal descriptor by the event loop, so
// the handlers the database engine installs for them, which shut the engine down under a program that
// goes on running, never run.
int g_quitSignals = -1;
bool g_quitBySignal = false;

void block_quit_signals() // before any thread is started
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0)
        g_quitSignals = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

// Whatever loop runs when the signal comes (the program's own, a message box's, a wait for the server)
// ends, and every loop begun after it returns at once: a box showing does not hold the end up. The start
// asks quit_requested() between its steps, as it may still be before the program's own loop.
void quit_on_signals()
{
    if (g_quitSignals < 0)
        return;
    auto *notifier = new QSocketNotifier(qintptr(g_quitSignals), QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        signalfd_siginfo info;
        while (::read(g_quitSignals, &info, sizeof info) == ssize_t(sizeof info)) {
        }
        g_quitBySignal = true;
        QCoreApplication::exit(0);
    });
}

bool quit_requested()
{
    return g_quitBySignal;
}

// Another copy of the program on this computer (another user's, another folder's) already serves the
// port: this copy's server got as far as listening (the database opened) and could not, and the server
// on the port proves the connection key this copy holds. The login's "Local PC" then works through it,
// as a workstation on another computer would.
bool port_served_by_our_own_server(const Tfrm_server &server)
{
    if (server.ListeningPort() != 0 || !server.dbOAppServer1())
        return false;
    TdbOClientConnection probe;
    probe.Server = rvglobal1().ServerLocal();
    probe.Port = QString::number(port_from_port_text(server.PortText));
    probe.ConnectionKey = server.ConnectionKey;
    return probe.connectToServer().Status == DBO_STATUS_OK;
}

} // namespace

bool wait_for_server_start(Tfrm_server &server)
{
    if (server.Starting()) {
        QEventLoop loop;
        QObject::connect(&server, &Tfrm_server::started, &loop, &QEventLoop::quit);
        // An end asked for meanwhile ends this loop too.
        loop.exec();
    }
    return !server.Starting();
}

void connect_database_file_service(Tfrm_server *server)
{
    using Restore = DatabaseFileService::Restore;
    set_database_file_service(
        {[server] { return server->Database1().databaseName(); },
         [server] { return server->ListeningPort(); },
         [server](const QString &target) { return server->BackupDatabase(target); },
         [server](const QString &file, const std::function<bool()> &confirm) {
             const Tfrm_server::RestoreResult r = server->RestoreDatabase(file, confirm);
             static_assert(int(Tfrm_server::RestoreResult::Failed) == int(Restore::Failed)
                           && int(Tfrm_server::RestoreResult::OthersConnected)
                                  == int(Restore::OthersConnected)
                           && int(Tfrm_server::RestoreResult::Damaged) == int(Restore::Damaged)
                           && int(Tfrm_server::RestoreResult::Cancelled) == int(Restore::Cancelled));
             return Restore{Restore::Outcome(int(r.outcome)), r.Detail, r.Workstations, r.Reopened,
                            r.SafetyCopy};
         }});
}

void register_program_forms()
{
    register_framework_forms();
    register_modules_forms();
    install_trustee_list_views();
    register_trustee_forms();
    register_login_forms();
    register_admin_forms();
    register_backup_forms();
    register_admin3_forms();
    register_letter_forms();
    register_trustee_report_forms();
    register_mi_forms();
    register_sp_forms();
}

int run_program(int argc, char **argv, const ProgramOptions &options)
{
    block_quit_signals();
    QApplication app(argc, argv);
    quit_on_signals();
    // Before login the session speaks Chinese; the login sets its company's language.
    if (!use_qt_texts_in_language(ui_language_code()))
        qWarning("Qt's Chinese texts (qtbase_zh_CN.qm) are not installed: its dialogs speak English");
    // Boxes and the hourglass on the real screen; tests keep their own answerer instead.
    if (options.window_message_boxes)
        install_framework_services();

    SingleInstance instance(kApplicationTitle);
    if (!instance.claim()) {
        show_message_kind(kAlreadyRunningMessage, mkError);
        return 1;
    }
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationVersion(kProgramVersion);
    apply_readable_palette();
    // The login form ends the program when it closes; hiding it behind the main window must not.
    app.setQuitOnLastWindowClosed(false);
    register_program_forms();

    const auto quitSoon = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    int rc = 0;
    {
        std::unique_ptr<Tzdm_master> zdm;
        std::unique_ptr<Tfrm_server> server;
        std::unique_ptr<Tdm_masterac> ac;
        std::unique_ptr<Tdm_master1> dm1;
        std::unique_ptr<Tfrm_login> login;
        run_guarded([&] { zdm = std::make_unique<Tzdm_master>(); });
        if (!zdm)
            return quit_requested() ? 0 : 1;
        show_creation_notices(*zdm);
        server = std::make_unique<Tfrm_server>();
        server->PortText = zdm->PortText();
        server->Settings = read_server_settings(application_folder() + QStringLiteral("qxclientinfo.ini"));
        // A server that cannot start leaves the program running against other servers only. Its start-up
        // messages are shown here, before the login form and before what the database or the port
        // raised. The database is read in while the login form is already up (it is most of the start):
        // what stops the server is shown when it is known, and the login button waits for it.
        // When the start itself ends the program (no database file, a wrong computer date), its own box is
        // the one shown: the engine's complaint about the missing file would only come on top of it.
        // A port this program's own server already serves is no error: the session goes through that one.
        QObject::connect(server.get(), &Tfrm_server::started, qApp, [srv = server.get()] {
            if (!srv->StartError().isEmpty() && !srv->TerminateRequested() && !quit_requested()
                && !port_served_by_our_own_server(*srv))
                run_guarded([srv] { raise_error(srv->StartError()); });
        });
        run_guarded([&] {
            for (const QString &message : server->BeginStart())
                show_message_kind(message, mkError);
        });
        // A program that ends at once lets its start finish before it goes.
        if (server->TerminateRequested() && !quit_requested())
            wait_for_server_start(*server);
        if (quit_requested())
            return 0;
        // Heard only from here on: an end asked for at start-up comes below, after its box was read.
        QObject::connect(server.get(), &Tfrm_server::terminateRequested, qApp, quitSoon,
                         Qt::QueuedConnection);
        run_guarded([&] {
            ac = std::make_unique<Tdm_masterac>();
            dm1 = std::make_unique<Tdm_master1>();
        });
        if (!ac || !dm1)
            return quit_requested() ? 0 : 1;
        show_creation_notices(*ac);
        show_creation_notices(*dm1);
        set_login_modules(modules_of_the_program(server.get()));
        connect_database_file_service(server.get());

        run_guarded([&] { login.reset(make_form<Tfrm_login>()); });
        if (!login)
            return quit_requested() ? 0 : 1;
        QObject::connect(login.get(), &QDialog::finished, qApp, &QCoreApplication::quit);
        QObject::connect(login.get(), &Tfrm_zlogin::terminateRequested, qApp, quitSoon);
        QObject::connect(login.get(), &Tfrm_login::quitRequested, login.get(), &QWidget::close,
                         Qt::QueuedConnection);
        if (server->TerminateRequested())
            quitSoon();
        // The program's own loop would run on regardless of an end asked for before it.
        if (quit_requested()) {
            login.reset();
            set_login_modules({});
            return 0;
        }
        login->show();
        rc = app.exec();

        // Reverse order of creation: the login form first, the framework data module last.
        login.reset();
        set_login_modules({});
        dm1.reset();
        ac.reset();
        server.reset();
        zdm.reset();
    }
    return rc;
}
