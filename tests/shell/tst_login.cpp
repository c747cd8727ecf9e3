/*
 * Starts one embedded server on a free port over the test database, hands the data modules'
 * connections and setters to the login code through set_login_modules, and points the setup row at
 * that port; init then resets every user's counters and the stored version before each test.
 * runLogin types the credentials and clicks Login while a 20 ms timer answers the modal status
 * dialog and main menu through a ModalScript, so each test reads the script's counters right after
 * the click returns. value and exec read and write the database directly, not through the server,
 * which lets a test act as another workstation; writeAfterRead does the same at the moment a
 * dataset has just answered a read.
 */
#include <QtTest>
#include <QLabel>
#include <QStatusBar>

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/login_checks.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/dm_masterac.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/server/server_sessions.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/password_encoder.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/form_registry.h"
#include "shell/login.h"
#include "shell/login_modules.h"
#include "shell/program.h"
#include "shell/mainmenu.h"
#include "shell/zlogin2.h"
#include "dataaccess/client/dbo_login_client.h"
#include "shell/zpass.h"
#include "support/testdb.h"

#include <functional>
#include <memory>

// The login form, the login-status dialog and the password dialog, offscreen, over the program's data
// modules and embedded server on a copy of the demo database.
class tst_login : public QObject
{
    Q_OBJECT

private slots:
    // Runs once: every test below shares this server, these modules and this port.
    void initTestCase();
    void cleanupTestCase();
    // Runs before each test, so a test may change counters, limits or the version without undoing
    // it.
    void init();
    void cleanup();

    void form_shows_the_product_captions();
    void refusals_data();
    void refusals();
    void login_sets_up_the_session();
    void login_status_reset_and_confirm();
    void login_status_reset_failureRecordedElsewhereMeanwhile_refused_data();
    void login_status_reset_failureRecordedElsewhereMeanwhile_refused();
    void quit_from_the_main_window_and_close();
    void logout_leavesTheUserId_butNoPassword();
    void lock_out_through_the_form();
    void login_defaults_fill_the_form();
    void version_mismatch_ends_the_program();
    void version_raise();
    void version_raise_newerStoredElsewhereMeanwhile_kept_data();
    void version_raise_newerStoredElsewhereMeanwhile_kept();
    void password_change_data();
    void password_change();
    void password_change_storedElsewhereMeanwhile_refused();
    void password_change_success();
    void password_change_clerkWithoutAGrant_ownOnly();
    void login_waits_for_a_server_still_starting();

private:
    // Answers the modal windows the login opens: the status dialog, then the session window.
    struct ModalScript
    {
        // When unset, runLogin just clicks the dialog's OK.
        std::function<void(Tfrm_zlogin2 *)> on_status;
        // Called before runLogin closes the window; if the callback already closed it, nothing
        // more happens.
        std::function<void(Tfrm_mainmenu *)> on_session;
        // Stays 0 when the login is refused before the status dialog opens, which the refusal
        // tests check.
        int statusSeen = 0;
        int sessionSeen = 0;
    };
    // The click runs the whole login, modal windows included, before returning, so the local timer
    // inside is still alive while they are answered.
    void runLogin(Tfrm_login *form, const QString &user, const QString &password, ModalScript &script);
    Tfrm_login *newForm();
    // Returns an invalid QVariant when the query fails or yields no row, so toInt() then gives 0
    // and toString() an empty string.
    QVariant value(const QString &sql);
    void exec(const QString &sql);
    // The modules' connections logged in as user through the server, as after the login form.
    void logModulesIn(const QString &user, const QString &password);
    // Runs sql from another workstation (straight on the database) right after the first answer of dataset
    // to a statement holding marker, as a screen has just read it. Restored when the guard ends.
    [[nodiscard]] auto writeAfterRead(TdbOClientDataset *dataset, const QString &marker, const QString &sql,
                                      bool *written);

    // Holds the program folder for the whole run; removed when the test object goes.
    QTemporaryDir m_dir;
    TestDatabase m_db;
    // Records each message box with its text and kind instead of showing it; tests clear it and
    // then read last_text() or shown().
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<Tzdm_master> m_zdm;
    std::unique_ptr<Tfrm_server> m_server;
    std::unique_ptr<Tdm_masterac> m_ac;
    std::unique_ptr<Tdm_master1> m_m1;
    // Decimal text of the listening port, reused in port texts, the setup row and the report temp
    // path.
    QString m_port;
    QString m_programFolder;
    // Reset in cleanup, so each test builds its own form through newForm.
    std::unique_ptr<Tfrm_login> m_form;
};

// Given to the server and to every client connection alike, including the login form's own.
static const QByteArray kKey = "login-form-test-key";

void tst_login::initTestCase()
{
    QVERIFY(m_db.isValid());
    // The form shows this version on its status bar and the login compares it with setup's
    // VersionNo.
    QCoreApplication::setApplicationVersion(kProgramVersion);
    m_boxes = std::make_unique<MessageBoxAnswerer>();
    m_programFolder = m_dir.filePath(QStringLiteral("prog/"));
    QVERIFY(QDir().mkpath(m_programFolder));

    // The server listens on the port text's first four characters: a free port of four digits. Tests
    // run in parallel, so a port taken by another between the probe and the listening is replaced.
    quint16 port = 0;
    // Built once, outside the retry loop, since only the server depends on the port.
    m_zdm = std::make_unique<Tzdm_master>(nullptr, m_programFolder + QStringLiteral("qxclientinfo.ini"));
    // Up to 10 attempts, as the catch below allows.
    for (int attempt = 1;; ++attempt) {
        port = 0;
        // Each candidate lies in 2000..8999, so its text is always four digits; the probe stops
        // listening at the end of each iteration, leaving the port free again for the server.
        for (int probeNo = 0; probeNo < 200 && !port; ++probeNo) {
            const auto candidate = quint16(2000 + QRandomGenerator::global()->bounded(7000));
            QTcpServer probe;
            if (probe.listen(QHostAddress::Any, candidate))
                port = candidate;
        }
        // Fails the run when 200 random candidates were all taken.
        QVERIFY(port != 0);
        m_port = QString::number(port);
        // Assigning a new server destroys the one from a failed attempt first.
        m_server = std::make_unique<Tfrm_server>();
        m_server->DatabaseFile = m_db.path();
        m_server->PortText = m_port + QStringLiteral(" - ZORevirize");
        m_server->ConnectionKey = kKey;
        try {
            // Throws AppError when the server cannot start; success leaves the loop.
            m_server->DataModuleCreate();
            break;
        } catch (const AppError &e) {
            // Only a port taken meanwhile is retried; any other error, or the tenth failure,
            // propagates.
            if (attempt == 10 || !e.message().contains(QLatin1String("already in use")))
                throw;
        }
    }
    // Confirms the server took the probed port, not another one parsed from the port text.
    QCOMPARE(m_server->ListeningPort(), port);
    m_ac = std::make_unique<Tdm_masterac>();
    m_m1 = std::make_unique<Tdm_master1>();

    // The bundle the login code works through: the queries it reads with, the connections it
    // points at the server, and callbacks for what it learns.
    LoginModules m;
    m.port_text = m_port + QStringLiteral(" - ZORevirize");
    m.query1 = m_zdm->cds_query1;
    m.query2 = m_zdm->cds_query2;
    m.business_query = m_m1->cds_query;
    // After a login each of these three gets the server and port, as login_sets_up_the_session
    // checks.
    m.connections = {m_zdm->client_connection, m_m1->client_connection, m_ac->client_connection};
    for (TdbOClientConnection *c : m.connections)
        c->ConnectionKey = kKey;
    m.next_key = [] { return next_key_no(QStringLiteral("genno")); };
    // These setters write into m_m1, which is where the tests read the language, user name and
    // warning flag back.
    m.set_language = [this](const QString &l) { m_m1->LanguageID = l; };
    m.set_show_wh_warning = [this](const QString &f) { m_m1->ShowWHWarning = f; };
    m.set_user_name = [this](const QString &n) { m_m1->UserName = n; };
    m.apply_client_settings = [this](const ClientSettings &s) { m_m1->CompanyGroupCode = s.company_group; };
    set_login_modules(m);
    register_login_forms();

    // The setup row belongs to the port this test's server listens on.
    exec(QStringLiteral("update setup set DboPort='%1'").arg(m_port));
}

// The modules are cleared before the data modules they point into are destroyed, so no registered
// pointer outlives its object.
void tst_login::cleanupTestCase()
{
    m_form.reset();
    set_login_modules({});
    m_m1.reset();
    m_ac.reset();
    m_server.reset();
    m_zdm.reset();
    m_boxes.reset();
}

void tst_login::init()
{
    // Puts back the counters a previous login test raised; the counts asserted later, such as
    // SuccessLoginCount 1 after one login, start from these zeros.
    exec(QStringLiteral("update rv_usr set FailLoginCount=0, SuccessLoginCount=0, LastLoginStatus=null, "
                        "LastLoginTime=null, Status='O'"));
    exec(QStringLiteral("update setup set UserLoginMaxTry=5, VersionNo='1.0.0.0'"));
    // Clears a version a previous login left in the globals.
    rvglobal1().setCompVersionNo(QString());
    m_boxes->clear();
}

void tst_login::cleanup()
{
    m_form.reset();
}

// Runs on the test database connection, not through the server, as a second workstation would.
void tst_login::exec(const QString &sql)
{
    QSqlQuery q(m_db.connection());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
}

// The caller must keep the returned guard alive for the injected write to happen at all.
auto tst_login::writeAfterRead(TdbOClientDataset *dataset, const QString &marker, const QString &sql,
                               bool *written)
{
    // Kept so the screen's own handling still runs after the write, and to restore it when the
    // guard ends.
    const auto previous = dataset->OnDataDone;
    *written = false;
    // Captures written, marker, sql and previous by value; the pointers and the test object must
    // outlive the guard.
    dataset->OnDataDone = [=, this](TdbOClientDataset &ds, int code, const QString &message) {
        // Fires at most once: only on the first successful answer (code 0) whose statement text,
        // its lines joined with spaces, holds marker in any case.
        if (!*written && code == 0 && ds.SQL().join(' ').contains(marker, Qt::CaseInsensitive)) {
            *written = true;
            exec(sql);
        }
        // The original handler runs after the write, so the screen sees its read result as usual
        // while the row has already moved on.
        if (previous)
            previous(ds, code, message);
    };
    // If the result were discarded, the guard would restore the previous handler at once and
    // nothing would be injected; hence [[nodiscard]].
    return qScopeGuard([dataset, previous] { dataset->OnDataDone = previous; });
}

// Logs in once, on the first connection, and hands the one session token to every connection, so
// they all act as that user.
void tst_login::logModulesIn(const QString &user, const QString &password)
{
    const DboLoginResult r = dbo_login(*login_modules().connections.value(0), user, password);
    for (TdbOClientConnection *c : login_modules().connections)
        c->SessionToken = r.token;
    // The password dialog works for the user code held in the globals, so it is set here as the
    // login form would.
    rvglobal1().setUserCode(r.user_id);
}

QVariant tst_login::value(const QString &sql)
{
    QSqlQuery q(m_db.connection());
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

// The caller owns the form; tests hand it to m_form.
Tfrm_login *tst_login::newForm()
{
    auto *form = new Tfrm_login;
    form->setProgramFolder(m_programFolder);
    form->ensureFormCreated();
    // Matches the server's key, like the modules' connections.
    form->LoginConnection->ConnectionKey = kKey;
    form->show();
    return form;
}

void tst_login::runLogin(Tfrm_login *form, const QString &user, const QString &password, ModalScript &script)
{
    // Polls every 20 ms; the modal windows block the click, so this timer is what answers them.
    QTimer timer;
    timer.setInterval(20);
    // Captures form and script by reference; both outlive the click, which is the only time the
    // timer runs.
    connect(&timer, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *status = qobject_cast<Tfrm_zlogin2 *>(modal)) {
            // A window stays the active modal after being answered until it has closed, so without
            // this flag a later tick would answer it a second time.
            if (status->property("handled").toBool())
                return;
            status->setProperty("handled", true);
            ++script.statusSeen;
            if (script.on_status)
                script.on_status(status);
            else
                status->btn_ok->click();
        } else if (auto *session = qobject_cast<Tfrm_mainmenu *>(modal)) {
            if (session->property("handled").toBool())
                return;
            session->setProperty("handled", true);
            ++script.sessionSeen;
            // A failure here leaves only this lambda, and the test fails once control returns.
            QVERIFY(form->isHidden()); // the login form hides behind the main window
            if (script.on_session)
                script.on_session(session);
            // A window left open would keep the login's modal loop running, so the timer closes
            // it.
            if (session->isVisible())
                session->close(); // logging out is closing the main menu
        }
    });
    timer.start();
    // Typed, so that the edits put the text in capitals as they do for a user.
    form->EditUser->clear();
    QTest::keyClicks(form->EditUser, user);
    form->EditPassword->clear();
    QTest::keyClicks(form->EditPassword, password);
    form->btn_ok->click();
}

// Captions, status panels and edit behaviour of a freshly opened form, before any login.
void tst_login::form_shows_the_product_captions()
{
    // Before the login form the program has no date format of its own yet.
    rvglobal1().setRptDateFormat(QString());
    m_form.reset(newForm());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("沃岚企业管理系统单机版"));
    QCOMPARE(m_form->btn_ok->text(), QStringLiteral("登录"));
    QCOMPARE(m_form->btn_close->text(), QStringLiteral("关闭"));
    QCOMPARE(m_form->lblUser->text(), QStringLiteral("用户编号"));
    QCOMPARE(m_form->lblPassword->text(), QStringLiteral("用户密码"));
    QCOMPARE(m_form->lblApplicationName->text(), QStringLiteral(" 沃岚企业管理系统 "));
    QVERIFY(m_form->ComboIP->isHidden());
    QVERIFY(!m_form->ComboIP->isEnabled());
    QCOMPARE(m_form->ComboIP->currentText(), QStringLiteral("Local PC"));
    QCOMPARE(m_form->ComboPort->currentText(), m_port + QStringLiteral(" - ZORevirize"));
    QCOMPARE(m_form->statusText(Tfrm_zform::PanelMsg), QStringLiteral("Ver: 1.0.0.0"));
    // The form fills in the program's date format when it opens.
    QCOMPARE(rvglobal1().RptDateFormat(), QStringLiteral("yyyy/mm/dd"));
    // today's date in the program's own format, which fits its panel
    QCOMPARE(m_form->statusText(Tfrm_zform::PanelRecordCount),
             QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    // every panel is as wide as its text: the long support line crowds none of the others out
    QApplication::processEvents();
    const QList<QLabel *> panels = m_form->StatusBar->findChildren<QLabel *>();
    // Four panels: message, record count, program id and the support line.
    QCOMPARE(panels.size(), 4);
    for (QLabel *panel : panels)
        QVERIFY2(panel->width() >= panel->sizeHint().width(), qPrintable(panel->text()));
    // The default button is what makes Enter in an edit log in, as
    // quit_from_the_main_window_and_close checks.
    QVERIFY(m_form->btn_ok->isDefault());
    // The edits take capitals only.
    QTest::keyClicks(m_form->EditUser, QStringLiteral("admin"));
    QCOMPARE(m_form->EditUser->text(), QStringLiteral("ADMIN"));
}

void tst_login::refusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // The password of three spaces counts as empty, so the check looks at trimmed text.
    QTest::newRow("empty user") << ""
                                << "ADMIN"
                                << "用户编号和密码不能为空!";
    QTest::newRow("blank password") << "ADMIN"
                                    << "   "
                                    << "用户编号和密码不能为空!";
    QTest::newRow("unknown user") << "NOBODY"
                                  << "X"
                                  << "错误:用户名不存在,请与管理员联系 ! ";
    QTest::newRow("wrong password") << "ADMIN"
                                    << "WRONG"
                                    << "错误:用户密码错误,请与管理员联系 ! ";
}

void tst_login::refusals()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    m_form.reset(newForm());
    ModalScript script;
    runLogin(m_form.get(), user, password, script);
    // Each refusal shows exactly this text as an error box and opens no status dialog.
    QCOMPARE(m_boxes->last_text(), message);
    QCOMPARE(int(m_boxes->shown().last().kind), int(mkError));
    QCOMPARE(script.statusSeen, 0);
    QVERIFY(m_form->btn_ok->isEnabled()); // ready for another try
    QVERIFY(m_form->isVisible());
}

void tst_login::login_sets_up_the_session()
{
    m_form.reset(newForm());
    QString sessionText;
    ModalScript script;
    script.on_session = [&](Tfrm_mainmenu *w) { sessionText = w->statusText(2); };
    // Spaces around a lowercase user id are trimmed and capitalised: the session and globals hold
    // SUPERVISOR.
    runLogin(m_form.get(), QStringLiteral(" supervisor "), QStringLiteral("supervisor"), script);
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->last_text()));
    QCOMPARE(script.statusSeen, 1);
    QCOMPARE(script.sessionSeen, 1);
    QVERIFY(sessionText.contains(QStringLiteral("SUPERVISOR")));
    QVERIFY(m_form->isVisible()); // back after the main window closed

    const TRVglobal &g = rvglobal1();
    QCOMPARE(g.UserCode(), QStringLiteral("SUPERVISOR"));
    // The form's Local PC choice becomes localhost.
    QCOMPARE(g.ServerIp(), QStringLiteral("localhost"));
    QCOMPARE(g.ServerPort(), m_port);
    // Report temp path is program folder plus port, for example the prog/ folder followed by the
    // four port digits.
    QCOMPARE(g.RptTempPath(), m_programFolder + m_port);
    QCOMPARE(g.CompAliasName(), QStringLiteral("沃岚演示"));
    QCOMPARE(m_m1->LanguageID, QStringLiteral("C"));
    QCOMPARE(m_m1->UserName, QStringLiteral("系统主管"));
    QCOMPARE(m_m1->ShowWHWarning, QStringLiteral("N"));
    for (TdbOClientConnection *c : login_modules().connections) {
        QCOMPARE(c->Server, QStringLiteral("localhost"));
        QCOMPARE(c->Port, m_port);
    }
    QVERIFY(QFile::exists(g.RptTempPath() + QStringLiteral("/apply.dat")));
    QVERIFY(QFile::exists(g.RptTempPath() + QStringLiteral("/accfin.dat")));

    const QString ini = g.RptTempPath() + QStringLiteral("/default.ini");
    // The login writes the defaults into the report folder; the next form reads them back (see
    // login_defaults_fill_the_form).
    const auto defaults = read_login_defaults(ini);
    QVERIFY(defaults.has_value());
    QCOMPARE(defaults->user_id, QStringLiteral("SUPERVISOR"));
    QCOMPARE(defaults->server, QStringLiteral("Local PC"));
    QCOMPARE(defaults->port_index, 0);

    const QString workstation = g.WorkStationID();
    const QString session = g.SessionID();
    QVERIFY(!workstation.isEmpty());
    QVERIFY(!session.isEmpty());
    // 1 because init reset it to 0 and this is the first login.
    QCOMPARE(value(QStringLiteral("select SuccessLoginCount from rv_usr where UserID='SUPERVISOR'")).toInt(),
             1);
    QCOMPARE(value(QStringLiteral("select LastLoginStatus from rv_usr where UserID='SUPERVISOR'")).toString(),
             QStringLiteral("Success"));

    // A second login keeps the workstation id and draws a new session id.
    ModalScript again;
    // Typed in capitals this time; the same form is reused after the main menu closed.
    runLogin(m_form.get(), QStringLiteral("SUPERVISOR"), QStringLiteral("SUPERVISOR"), again);
    QCOMPARE(again.sessionSeen, 1);
    QCOMPARE(g.WorkStationID(), workstation);
    QVERIFY(g.SessionID() != session);
    QCOMPARE(value(QStringLiteral("select SuccessLoginCount from rv_usr where UserID='SUPERVISOR'")).toInt(),
             2);
}

// The status dialog shows the counts and Escape resets the fail count while the dialog stays open.
void tst_login::login_status_reset_and_confirm()
{
    exec(QStringLiteral("update rv_usr set FailLoginCount=2 where UserID='ADMIN'"));
    m_form.reset(newForm());
    QString shownFail;
    QString shownSuccess;
    ModalScript script;
    script.on_status = [&](Tfrm_zlogin2 *d) {
        shownFail = d->EditFailLoginCount->text();
        shownSuccess = d->EditSuccessLoginCount->text();
        QCOMPARE(d->windowTitle().contains(QStringLiteral("用户登录状态")), true);
        QTest::keyClick(d, Qt::Key_Escape); // the reset button; the dialog stays open
        QVERIFY(d->isVisible());
        QCOMPARE(d->EditFailLoginCount->text(), QStringLiteral("0"));
        d->btn_ok->click();
    };
    runLogin(m_form.get(), QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), script);
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->last_text()));
    QCOMPARE(shownFail, QStringLiteral("2"));
    QCOMPARE(shownSuccess, QStringLiteral("1")); // already counts this login
    QCOMPARE(value(QStringLiteral("select FailLoginCount from rv_usr where UserID='ADMIN'")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("select LastLoginStatus from rv_usr where UserID='ADMIN'")).toString(),
             QStringLiteral("Success"));
    const QDateTime stamped =
        value(QStringLiteral("select LastLoginTime from rv_usr where UserID='ADMIN'")).toDateTime();
    // Within two minutes of now, so the stamp carries a time of day.
    QVERIFY(qAbs(stamped.secsTo(QDateTime::currentDateTime())) < 120); // the server's time, not only a date
}

void tst_login::login_status_reset_failureRecordedElsewhereMeanwhile_refused_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("chinese") << "C";
    QTest::newRow("english") << "E";
}

// Runs in both languages because the refusal text depends on the language read from setup at
// login.
void tst_login::login_status_reset_failureRecordedElsewhereMeanwhile_refused()
{
    QFETCH(QString, language);
    const QString languageBefore = value(QStringLiteral("select LanguageID from setup")).toString();
    exec(QStringLiteral("update setup set LanguageID='%1'").arg(language));
    // Restores the database and the module both, so later tests log in with the language they had.
    const auto restore = qScopeGuard([&] {
        exec(QStringLiteral("update setup set LanguageID='%1'").arg(languageBefore));
        m_m1->LanguageID = languageBefore;
    });
    exec(QStringLiteral("update rv_usr set FailLoginCount=2 where UserID='ADMIN'"));
    m_form.reset(newForm());
    QString shown;
    QStringList boxes;
    QString shownAfterRefusal;
    QString shownAfterSecondPress;
    int kept = -1;
    qsizetype boxesOfSecondPress = -1;
    ModalScript script;
    script.on_status = [&](Tfrm_zlogin2 *d) {
        shown = d->EditFailLoginCount->text();
        // Another workstation records a failed login of the same user after the dialog read the count.
        exec(QStringLiteral("update rv_usr set FailLoginCount=FailLoginCount+1 where UserID='ADMIN'"));
        m_boxes->clear();
        // The first press finds the row changed since the dialog read it: refused with one box,
        // the dialog then shows the stored count.
        d->btn_reset->click();
        boxes.clear();
        for (const auto &box : m_boxes->shown())
            boxes << box.text;
        shownAfterRefusal = d->EditFailLoginCount->text();
        kept = value(QStringLiteral("select FailLoginCount from rv_usr where UserID='ADMIN'")).toInt();
        // The count now shown is the one a second press clears.
        m_boxes->clear();
        d->btn_reset->click();
        boxesOfSecondPress = m_boxes->shown().size();
        shownAfterSecondPress = d->EditFailLoginCount->text();
        d->btn_ok->click();
    };
    runLogin(m_form.get(), QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), script);
    QCOMPARE(script.statusSeen, 1);
    QCOMPARE(m_m1->LanguageID, language);
    QCOMPARE(shown, QStringLiteral("2"));
    QCOMPARE(boxes, QStringList{row_changed_message(language)});
    // 3 is the shown 2 plus the other workstation's failure; the refused reset left it untouched.
    QCOMPARE(kept, 3);
    QCOMPARE(shownAfterRefusal, QStringLiteral("3"));
    QCOMPARE(boxesOfSecondPress, 0);
    // The second press starts from the 3 it now shows, so it clears the row to 0 with no box.
    QCOMPARE(shownAfterSecondPress, QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select FailLoginCount from rv_usr where UserID='ADMIN'")).toInt(), 0);
}

void tst_login::quit_from_the_main_window_and_close()
{
    m_form.reset(newForm());
    // Quitting from the main menu asks the program to quit without closing the login dialog, hence
    // one quit and no finished.
    QSignalSpy quit(m_form.get(), &Tfrm_login::quitRequested);
    QSignalSpy finished(m_form.get(), &QDialog::finished);
    ModalScript script;
    script.on_session = [](Tfrm_mainmenu *w) { w->QuitClick(); };
    runLogin(m_form.get(), QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), script);
    QCOMPARE(script.sessionSeen, 1);
    QCOMPARE(quit.count(), 1);
    QCOMPARE(finished.count(), 0);
    // Enter in an edit is the login button.
    m_boxes->clear();
    m_form->EditPassword->clear();
    // The edit is empty, so Enter reaches the empty-field refusal, proving it pressed Login.
    QTest::keyClick(m_form->EditPassword, Qt::Key_Return);
    QCOMPARE(m_boxes->last_text(), QStringLiteral("用户编号和密码不能为空!"));
    // Esc is the close button: the form closes, which ends the program.
    QTest::keyClick(m_form->EditUser, Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    QVERIFY(m_form->isHidden());
}

void tst_login::logout_leavesTheUserId_butNoPassword()
{
    // The next person at the workstation finds the form as the user left it, without his password: Enter
    // does not log him in again.
    m_form.reset(newForm());
    ModalScript script;
    runLogin(m_form.get(), QStringLiteral("SUPERVISOR"), QStringLiteral("SUPERVISOR"), script);
    QCOMPARE(script.sessionSeen, 1);
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->EditUser->text(), QStringLiteral("SUPERVISOR"));
    QCOMPARE(m_form->EditPassword->text(), QString());
    // Focus waits in the password edit so the next user only types a password.
    QCOMPARE(m_form->focusWidget(), m_form->EditPassword);
    m_boxes->clear();
    QTest::keyClick(m_form->EditPassword, Qt::Key_Return);
    QCOMPARE(m_boxes->last_text(), QStringLiteral("用户编号和密码不能为空!"));
    QCOMPARE(script.sessionSeen, 1);
}

// With a limit of 2, two wrong passwords raise FailLoginCount to 2, and the third login, with the
// right password, is refused as locked.
void tst_login::lock_out_through_the_form()
{
    exec(QStringLiteral("update setup set UserLoginMaxTry=2"));
    m_form.reset(newForm());
    ModalScript script;
    for (int i = 0; i < 2; ++i)
        runLogin(m_form.get(), QStringLiteral("ADMIN"), QStringLiteral("WRONG"), script);
    runLogin(m_form.get(), QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), script);
    QCOMPARE(m_boxes->last_text(), QStringLiteral("错误:该用户已经被锁定,请与管理员联系 ! "));
    QCOMPARE(script.statusSeen, 0);
    // Still 2: the locked attempt is not counted as another failure.
    QCOMPARE(value(QStringLiteral("select FailLoginCount from rv_usr where UserID='ADMIN'")).toInt(), 2);
    QCOMPARE(value(QStringLiteral("select LastLoginStatus from rv_usr where UserID='ADMIN'")).toString(),
             QStringLiteral("Fail"));

    // Limit 0: however high the counter, no lock-out.
    exec(QStringLiteral("update setup set UserLoginMaxTry=0"));
    // The counter is still 2 here, yet the login goes on to the main menu.
    runLogin(m_form.get(), QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), script);
    QCOMPARE(script.sessionSeen, 1);
}

void tst_login::login_defaults_fill_the_form()
{
    // Read relative to the current folder, as the form opens.
    QTemporaryDir cwd;
    const QString previous = QDir::currentPath();
    // The form reads the port-named folder under the current folder while it is being created, so
    // the folder is switched only around newForm.
    QVERIFY(QDir::setCurrent(cwd.path()));
    QVERIFY(QDir().mkpath(m_port));
    write_login_defaults(m_port + QStringLiteral("/default.ini"),
                         LoginDefaults{QStringLiteral("192.168.0.5"), 0, QStringLiteral("ADMIN")});
    m_form.reset(newForm());
    // Restored before the asserts, so a failure cannot leave the process in the temporary folder.
    QDir::setCurrent(previous);
    QCOMPARE(m_form->EditUser->text(), QStringLiteral("ADMIN"));
    QCOMPARE(m_form->ComboIP->currentText(), QStringLiteral("192.168.0.5"));
    QCOMPARE(m_form->focusWidget(), m_form->EditPassword);
}

// Setup demands a version other than the program's, so the login asks the program to end.
void tst_login::version_mismatch_ends_the_program()
{
    exec(QStringLiteral("update setup set VersionNo='1.0.0.6'"));
    m_form.reset(newForm());
    QSignalSpy terminate(m_form.get(), &Tfrm_zlogin::terminateRequested);
    ModalScript script;
    runLogin(m_form.get(), QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), script);
    QCOMPARE(terminate.count(), 1);
    QCOMPARE(m_boxes->last_text(), QStringLiteral("版本错误:请到管理员处获得版本:1.0.0.6 的程序!"));
    QCOMPARE(script.statusSeen, 0);
    // The version is checked before the login is counted.
    QCOMPARE(value(QStringLiteral("select SuccessLoginCount from rv_usr where UserID='ADMIN'")).toInt(), 0);
}

void tst_login::version_raise()
{
    exec(QStringLiteral("update setup set VersionNo='0.9.0.0'"));
    m_form.reset(newForm());
    const auto dblClick = [&] { QTest::mouseDClick(m_form->lblCopyright2, Qt::LeftButton); };

    // With any other text the double-click does nothing, without a message.
    m_form->EditPassword->setText(QStringLiteral("RW3048")); // not the code: nothing happens
    dblClick();
    QCOMPARE(value(QStringLiteral("select VersionNo from setup")).toString(), QStringLiteral("0.9.0.0"));
    QVERIFY(m_boxes->shown().isEmpty());

    m_form->EditPassword->setText(QStringLiteral("RW3047"));
    dblClick();
    QCOMPARE(value(QStringLiteral("select VersionNo from setup")).toString(), QStringLiteral("1.0.0.0"));
    QCOMPARE(m_form->statusText(Tfrm_zform::PanelProgramId), QStringLiteral("OK!"));

    // Same version now: refused as already current.
    dblClick();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("你的程序版本已经是最新的版本,不需要更新 !"));
    // A newer stored version is refused and kept.
    exec(QStringLiteral("update setup set VersionNo='2.0.0.0'"));
    dblClick();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("你的程序版本不是最新的版本,不能更新 ! "));
    QCOMPARE(value(QStringLiteral("select VersionNo from setup")).toString(), QStringLiteral("2.0.0.0"));
}

void tst_login::version_raise_newerStoredElsewhereMeanwhile_kept_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("failed");
    QTest::newRow("chinese") << "C"
                             << "更新失败 ! ";
    QTest::newRow("english") << "E"
                             << "Update Failed ! ";
}

// Setup is raised by another workstation between this screen's read and its update; the update
// must be refused and the newer version kept.
void tst_login::version_raise_newerStoredElsewhereMeanwhile_kept()
{
    QFETCH(QString, language);
    QFETCH(QString, failed);
    const QString languageBefore = m_m1->LanguageID;
    m_m1->LanguageID = language;
    // Only the module's language is changed here; the form's messages follow it.
    const auto restore = qScopeGuard([&] { m_m1->LanguageID = languageBefore; });
    exec(QStringLiteral("update setup set VersionNo='0.9.0.0'"));
    m_form.reset(newForm());
    m_form->EditPassword->setText(QStringLiteral("RW3047"));
    bool written = false;
    {
        // Another workstation, with a newer program, raises the version right after this screen read it.
        const auto guard =
            writeAfterRead(login_modules().query2, QStringLiteral("select VersionNo from setup"),
                           QStringLiteral("update setup set VersionNo='2.0.0.0'"), &written);
        m_boxes->clear();
        QTest::mouseDClick(m_form->lblCopyright2, Qt::LeftButton);
    }
    QVERIFY(written);
    QCOMPARE(value(QStringLiteral("select VersionNo from setup")).toString(), QStringLiteral("2.0.0.0"));
    QStringList boxes;
    for (const auto &box : m_boxes->shown())
        boxes << box.text;
    // Two boxes in order: the row-changed refusal, then the failure text in the same language.
    QCOMPARE(boxes, (QStringList{row_changed_message(language), failed}));
    QVERIFY(m_form->statusText(Tfrm_zform::PanelProgramId) != QStringLiteral("OK!"));
}

void tst_login::password_change_data()
{
    QTest::addColumn<QString>("oldPass");
    QTest::addColumn<QString>("newPass");
    QTest::addColumn<QString>("retype");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty new") << "ADMIN"
                               << ""
                               << "X"
                               << "错误:密码不能为空 !";
    QTest::newRow("wrong old") << "NOTIT"
                               << "NEW1"
                               << "NEW1"
                               << "错误:老密码不正确 !";
    QTest::newRow("retyped differently") << "ADMIN"
                                         << "NEW1"
                                         << "NEW2"
                                         << "错误: 两次输入的新密码不相同 !";
}

void tst_login::password_change()
{
    QFETCH(QString, oldPass);
    QFETCH(QString, newPass);
    QFETCH(QString, retype);
    QFETCH(QString, message);
    // Set here because the password tests log in through logModulesIn, not the form; the later
    // password tests rely on these staying set.
    for (TdbOClientConnection *c : login_modules().connections) {
        c->Server = QStringLiteral("localhost");
        c->Port = m_port;
    }
    logModulesIn(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    const QString before =
        value(QStringLiteral("select UserPassword from rv_usrpwd where UserID='ADMIN'")).toString();
    QVERIFY(!before.isEmpty());
    std::unique_ptr<QWidget> w(FormRegistry::create(QStringLiteral("Tfrm_zpass")));
    auto *form = qobject_cast<Tfrm_zpass *>(w.get());
    QVERIFY(form);
    form->show();
    form->oldpass->setText(oldPass);
    form->newpass->setText(newPass);
    form->retypepass->setText(retype);
    form->btn_ok1->click();
    QCOMPARE(m_boxes->last_text(), message);
    // The dialog stays open with what was typed, to be put right.
    QVERIFY(form->isVisible());
    // The refusal leaves the dialog open and not accepted, every edit as typed, and the stored
    // password unchanged.
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QCOMPARE(form->oldpass->text(), oldPass);
    QCOMPARE(form->newpass->text(), newPass);
    QCOMPARE(form->retypepass->text(), retype);
    QCOMPARE(value(QStringLiteral("select UserPassword from rv_usrpwd where UserID='ADMIN'")).toString(),
             before);
}

void tst_login::password_change_storedElsewhereMeanwhile_refused()
{
    // Runs after password_change, which already pointed the connections at the server.
    logModulesIn(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    const QVariant before = value(QStringLiteral("select UserPassword from rv_usrpwd where UserID='ADMIN'"));
    std::unique_ptr<QWidget> w(FormRegistry::create(QStringLiteral("Tfrm_zpass")));
    auto *form = qobject_cast<Tfrm_zpass *>(w.get());
    QVERIFY(form);
    form->show();
    QTest::keyClicks(form->oldpass, QStringLiteral("admin"));
    QTest::keyClicks(form->newpass, QStringLiteral("secret9"));
    QTest::keyClicks(form->retypepass, QStringLiteral("secret9"));
    // Another workstation stores a new password while the dialog is open: that ends this session, so the
    // change is refused with the login's word for it, and the other's password stays. Stored here past the
    // server, the change reaches the server with the database's event, a moment after the commit (a
    // workstation's change through the server is answered only once the server has it).
    const quint64 readBefore = m_server->sessions()->numbersRead();
    exec(QStringLiteral("update rv_usr set UserPassword='%1' where UserID='ADMIN'")
             .arg(encode_password(QStringLiteral("OTHER1"))));
    // Up to a minute for the database's event to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(m_server->sessions()->numbersRead() > readBefore, 60000);
    // Put back after the test so later tests log in with the original password.
    const auto restore = qScopeGuard([&] {
        exec(QStringLiteral("update rv_usr set UserPassword='%1' where UserID='ADMIN'")
                 .arg(before.toString()));
    });
    m_boxes->clear();
    form->btn_ok1->click();
    QCOMPARE(m_boxes->last_text(), kMsgPasswordChanged);
    const QString stored =
        value(QStringLiteral("select UserPassword from rv_usrpwd where UserID='ADMIN'")).toString();
    // The other workstation's password stays; the dialog's change did not overwrite it.
    QVERIFY(verify_password(QStringLiteral("OTHER1"), stored));
    QVERIFY(!verify_password(QStringLiteral("SECRET9"), stored));
}

// The new password is typed with spaces around it and the retype without them; the edit keeps the
// spaces, yet both match, so the dialog trims before comparing.
void tst_login::password_change_success()
{
    logModulesIn(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    std::unique_ptr<QWidget> w(FormRegistry::create(QStringLiteral("Tfrm_zpass")));
    auto *form = qobject_cast<Tfrm_zpass *>(w.get());
    QVERIFY(form);
    form->show();
    QTest::keyClicks(form->oldpass, QStringLiteral("admin"));
    QTest::keyClicks(form->newpass, QStringLiteral(" secret9 "));
    QTest::keyClicks(form->retypepass, QStringLiteral("secret9"));
    QCOMPARE(form->newpass->text(), QStringLiteral(" SECRET9 "));
    form->btn_ok1->click();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("新密码设置成功,下次登录请用新密码!"));
    // stored: the dialog keeps none of them
    for (const QLineEdit *edit : {form->oldpass, form->newpass, form->retypepass})
        QCOMPARE(edit->text(), QString());
    const QString stored =
        value(QStringLiteral("select UserPassword from rv_usrpwd where UserID='ADMIN'")).toString();
    // Stored encoded: the plain text appears nowhere in it, yet verify_password accepts it.
    QVERIFY(!stored.contains(QStringLiteral("SECRET9"), Qt::CaseInsensitive));
    QVERIFY(verify_password(QStringLiteral("SECRET9"), stored));
    QVERIFY(!verify_password(QStringLiteral("ADMIN"), stored));

    // The new password logs in; the old one no longer does.
    m_form.reset(newForm());
    ModalScript script;
    runLogin(m_form.get(), QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), script);
    QCOMPARE(m_boxes->last_text(), QStringLiteral("错误:用户密码错误,请与管理员联系 ! "));
    // Typed in lowercase, capitalised by the edit, so it matches the stored SECRET9.
    runLogin(m_form.get(), QStringLiteral("ADMIN"), QStringLiteral("secret9"), script);
    QCOMPARE(script.sessionSeen, 1);
}

void tst_login::password_change_clerkWithoutAGrant_ownOnly()
{
    // Nobody granted WANG the password program: each user changes his own password all the same, and the
    // server stores it for the user logged in on the connection, nobody else.
    QCOMPARE(value(QStringLiteral("select count(*) from rv_secu where UserID='WANG' and ProgramID='ZPASS'"))
                 .toInt(),
             0);
    const QString wangBefore =
        value(QStringLiteral("select UserPassword from rv_usrpwd where UserID='WANG'")).toString();
    const QString adminBefore =
        value(QStringLiteral("select UserPassword from rv_usrpwd where UserID='ADMIN'")).toString();
    // The clerk's connections log in as that user, so the server stores the change for that user
    // alone.
    logModulesIn(QStringLiteral("WANG"), QStringLiteral("WANG"));
    std::unique_ptr<QWidget> w(FormRegistry::create(QStringLiteral("Tfrm_zpass")));
    auto *form = qobject_cast<Tfrm_zpass *>(w.get());
    QVERIFY(form);
    form->show();
    QTest::keyClicks(form->oldpass, QStringLiteral("wang"));
    QTest::keyClicks(form->newpass, QStringLiteral("clerk7"));
    QTest::keyClicks(form->retypepass, QStringLiteral("clerk7"));
    form->btn_ok1->click();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("新密码设置成功,下次登录请用新密码!"));
    // Accepted, unlike the refusals in password_change.
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(verify_password(
        QStringLiteral("CLERK7"),
        value(QStringLiteral("select UserPassword from rv_usrpwd where UserID='WANG'")).toString()));
    // Another user's password is untouched.
    QCOMPARE(value(QStringLiteral("select UserPassword from rv_usrpwd where UserID='ADMIN'")).toString(),
             adminBefore);
    // Puts the clerk's password back for later tests that log in as that user.
    exec(QStringLiteral("update rv_usr set UserPassword='%1' where UserID='WANG'").arg(wangBefore));
}

// Generates main; the method below is declared as a slot above, so it still runs.
QTEST_MAIN(tst_login)
void tst_login::login_waits_for_a_server_still_starting()
{
    // The program shows the login form while its server still reads the database in. Here the fixture's
    // server makes way for one on the same port whose start has only begun when Login is clicked.
    m_server.reset();
    m_server = std::make_unique<Tfrm_server>();
    m_server->DatabaseFile = m_db.path();
    m_server->PortText = m_port + QStringLiteral(" - ZORevirize");
    m_server->ConnectionKey = kKey;
    // An empty result means the start began without an error; Starting() then holds until it ends.
    QVERIFY(m_server->BeginStart().isEmpty());
    QVERIFY(m_server->Starting());
    // Kept to restore afterwards, so later tests do not wait on this server.
    const LoginModules before = login_modules();
    LoginModules m = before;
    Tfrm_server *server = m_server.get();
    // The login calls this hook before it connects, blocking until the server has started.
    m.wait_for_server = [server] { return wait_for_server_start(*server); };
    set_login_modules(m);

    m_form.reset(newForm());
    bool buttonOff = false;
    int busy = 0;
    // The server's started signal fires while the login is still waiting, so the button state and
    // busy-cursor depth seen here are those during the wait.
    const QMetaObject::Connection whileWaiting = connect(server, &Tfrm_server::started, this, [&] {
        buttonOff = !m_form->btn_ok->isEnabled();
        busy = BusyCursor::depth();
        // Typed while the button waits: the login goes on with it.
        QTest::keyClicks(m_form->EditPassword, QStringLiteral("supervisor"));
    });
    ModalScript script;
    // The password is empty at the click; the login succeeds only because it reads the edits after
    // the wait, once the password was typed.
    runLogin(m_form.get(), QStringLiteral("supervisor"), QString(), script);
    // Disconnected before the checks, since the lambda refers to locals of this test.
    disconnect(whileWaiting);
    set_login_modules(before);

    QVERIFY(buttonOff);
    QVERIFY(busy > 0);
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->last_text()));
    QCOMPARE(script.sessionSeen, 1);
    QCOMPARE(rvglobal1().UserCode(), QStringLiteral("SUPERVISOR"));
    // The restarted server listens on the fixture's port, so later tests still reach it.
    QCOMPARE(m_server->ListeningPort(), quint16(m_port.toUInt()));
    // The button comes back once the login has finished.
    QVERIFY(m_form->btn_ok->isEnabled());
}

#include "tst_login.moc"
