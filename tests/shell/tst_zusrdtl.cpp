// User maintenance as the supervisor reaches it: the System menu, the user list and the user form in the
// edit host. A user made there logs in with the password typed (stored only as a salted hash), a locked
// user is unlocked through the fail counter.

#include "edit_host_fixture.h"
#include "support/box_look.h"
#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "dataaccess/routines/sql_builders.h"

#include "dataaccess/routines/password_encoder.h"
#include "framework/zdtl.h"
#include "framework/zlst.h"
#include "shell/login_rules.h"
#include "shell/login_session_rules.h"
#include "shell/zmainmenu.h"
#include "shell/zpass.h"
#include "shell/zusrdtl.h"
#include "shell/zusrdtl_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSqlQuery>
#include <QtTest>

class tst_zusrdtl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void passwordToStore_hashesWhatIsTypedAndKeepsTheStoredOneOtherwise();
    void supervisor_addsAUserThroughTheMenuWhoThenLogsIn();
    void aNewUserWithoutPassword_isRefusedAndNothingIsStored();
    void editingWithoutPassword_keepsIt_andTheFailCounterUnlocks();
    void deletedUser_takesHisRightsAlong_aNewOneOfTheSameIdHasNone();
    void clerkSession_runsForTheClerkWithoutTheAdministratorsRight();
    void guardRefusal_reachesTheClerkAsItsOwnSentence();
    void strongerUser_refusedInTheSessionsLanguage_whatWasTypedKept();
    void boxesOfASave_lookLikeEveryOtherOfTheirKind_data();
    void boxesOfASave_lookLikeEveryOtherOfTheirKind();

private:
    // The login's own check of a user and password against the database; its refusal text or "".
    QString loginRefusal(const QString &user, const QString &password, int maxTry = 3);
    // The hash stored for user, where only the database's owner reads it; the workstations read the
    // user's row with an empty password column.
    QString storedHash(const QString &user);
    // Runs the user form in the host for a command on a user (or a new one), step filling it in.
    void runUserForm(Tdostatus command, const QString &user, const std::function<void(Tfrm_zusrdtl *)> &step);
    ScreenSession m_session;
};

void tst_zusrdtl::initTestCase()
{
    QVERIFY(m_session.start());
    register_login_forms();
    register_admin_forms();
    dm_master1->LanguageID = QStringLiteral("C");
}

void tst_zusrdtl::cleanupTestCase()
{
    m_session.stop<Tfrm_zdtl>();
}

QString tst_zusrdtl::loginRefusal(const QString &user, const QString &password, int maxTry)
{
    TRVglobal g;
    return raised_message([&] {
        m_session.owner(QStringLiteral("update setup set UserLoginMaxTry=%1").arg(maxTry));
        TdbOClientConnection c;
        c.Server = zdm_master->client_connection->Server;
        c.Port = zdm_master->client_connection->Port;
        c.ConnectionKey = zdm_master->client_connection->ConnectionKey;
        authenticate_user(c, user, password, g);
    });
}

QString tst_zusrdtl::storedHash(const QString &user)
{
    [&] {
        QCOMPARE(
            m_session.scalar(QStringLiteral("select USERPASSWORD from RV_USR where USERID='%1'").arg(user)),
            QString());
    }();
    QSqlQuery q(m_session.fx->db.connection());
    if (!q.exec(QStringLiteral("select USERPASSWORD from RV_USRPWD where USERID='%1'").arg(user))
        || !q.next())
        return {};
    return q.value(0).toString();
}

void tst_zusrdtl::runUserForm(Tdostatus command, const QString &user,
                              const std::function<void(Tfrm_zusrdtl *)> &step)
{
    std::unique_ptr<Tfrm_zdtl> host(make_form<Tfrm_zdtl>());
    host->ChildProgramID = QStringLiteral("ZUSRDTL");
    host->Command = command;
    host->KeyFieldName = QStringLiteral("USERID");
    host->MasterFilter =
        command == doInsert ? QStringLiteral("1=2") : QStringLiteral("USERID=") + quoted_str(user);
    host->EmbedChildForm();
    auto *form = qobject_cast<Tfrm_zusrdtl *>(host->ChildForm());
    QVERIFY(form);
    const QPointer<QTimer> poll = when_shown<Tfrm_zdtl>([&](Tfrm_zdtl *shown) {
        step(form);
        press(shown, Qt::Key_Return, Qt::ControlModifier);
    });
    host->RunEditCommand();
    // A delete shows the screen only while it asks and stores; the step, holding this call's locals,
    // must not outlive it.
    delete poll.data();
}

void tst_zusrdtl::passwordToStore_hashesWhatIsTypedAndKeepsTheStoredOneOtherwise()
{
    const QString hash = password_to_store(QStringLiteral("Secret1"), true);
    QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(verify_password(QStringLiteral("SECRET1"), hash));
    QVERIFY(!hash.contains(QLatin1String("SECRET1"), Qt::CaseInsensitive));
    QCOMPARE(password_to_store(QStringLiteral("   "), false), QString());
    QCOMPARE(raised_message([] { password_to_store(QString(), true); }),
             QStringLiteral("Password cannot be blank!"));
}

void tst_zusrdtl::supervisor_addsAUserThroughTheMenuWhoThenLogsIn()
{
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    std::unique_ptr<Tfrm_zmainmenu> menu(make_form<Tfrm_zmainmenu>());
    bool listShown = false;
    QString passwordShown = QStringLiteral("?");
    when_shown<Tfrm_zlst>([&](Tfrm_zlst *list) {
        listShown = true;
        when_shown<Tfrm_zdtl>([&](Tfrm_zdtl *host) {
            auto *form = qobject_cast<Tfrm_zusrdtl *>(host->ChildForm());
            QVERIFY(form);
            type_into(form->EditUserID, QStringLiteral("clerk7"));
            type_into(form->EditName, QStringLiteral("Clerk Seven"));
            type_into(form->EditLevelNo, QStringLiteral("10"));
            type_into(form->EditUserPassword, QStringLiteral("pw7x"));
            press(host, Qt::Key_Return, Qt::ControlModifier);
        });
        list->setLstStatus(doInsert);
        // the stored value is never shown: the edit of an existing user starts empty
        list->RequestTabControlChange(1); // every user
        QVERIFY(list->ds_master()->Locate(QStringLiteral("USERID"), QStringLiteral("CLERK7")));
        QVERIFY(!list->ds_master()->FindField(QStringLiteral("USERPASSWORD")));
        when_shown<Tfrm_zdtl>([&](Tfrm_zdtl *host) {
            passwordShown = qobject_cast<Tfrm_zusrdtl *>(host->ChildForm())->EditUserPassword->text();
        });
        list->setLstStatus(doView);
    });
    menu->dispatch_program(QStringLiteral("ZUSRMAS"));
    QVERIFY(listShown);
    QCOMPARE(passwordShown, QString());

    const QString stored = storedHash(QStringLiteral("CLERK7"));
    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), qPrintable(stored));
    QCOMPARE(
        m_session.scalar(QStringLiteral("select NAME || '/' || LEVELNO || '/' || STATUS || '/' || FIRSTSTAFF "
                                        "from RV_USR where USERID='CLERK7'")),
        QStringLiteral("Clerk Seven/10/O/SUPERVISOR"));
    QCOMPARE(loginRefusal(QStringLiteral("CLERK7"), QStringLiteral("PW7X")), QString());
    QVERIFY(loginRefusal(QStringLiteral("CLERK7"), QStringLiteral("PW7Y")).startsWith(kMsgWrongPassword));
}

void tst_zusrdtl::aNewUserWithoutPassword_isRefusedAndNothingIsStored()
{
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    m_session.boxes->clear();
    QString afterUserId;
    runUserForm(doInsert, QString(), [&](Tfrm_zusrdtl *form) {
        type_into(form->EditUserID, QStringLiteral("NOPASS"));
        // Tab goes on to the name, not to the search button beside the id
        form->EditUserID->setFocus();
        QTest::keyClick(form->EditUserID, Qt::Key_Tab);
        if (const QWidget *focused = QApplication::focusWidget())
            afterUserId = QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(':')
                          + focused->objectName();
        type_into(form->EditName, QStringLiteral("No Password"));
    });
    QCOMPARE(afterUserId, QStringLiteral("QLineEdit:EditName"));
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("Password cannot be blank!"));
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from RV_USR where USERID='NOPASS'")),
             QStringLiteral("0"));
}

void tst_zusrdtl::editingWithoutPassword_keepsIt_andTheFailCounterUnlocks()
{
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    runUserForm(doInsert, QString(), [](Tfrm_zusrdtl *form) {
        type_into(form->EditUserID, QStringLiteral("LOCKME"));
        type_into(form->EditUserPassword, QStringLiteral("OPEN1"));
    });
    const QString hash = storedHash(QStringLiteral("LOCKME"));
    QVERIFY(!hash.isEmpty());
    // three wrong passwords lock the user out, the right one included
    for (int k = 0; k < 3; ++k)
        QVERIFY(
            loginRefusal(QStringLiteral("LOCKME"), QStringLiteral("WRONG")).startsWith(kMsgWrongPassword));
    QVERIFY(loginRefusal(QStringLiteral("LOCKME"), QStringLiteral("OPEN1")).startsWith(kMsgLockedUser));

    int counterShown = -1;
    runUserForm(doEdit, QStringLiteral("LOCKME"), [&](Tfrm_zusrdtl *form) {
        counterShown = form->SpinFailLoginCount->value();
        QVERIFY(!form->EditUserID->isEnabled() || form->EditUserID->isReadOnly());
        type_into(form->SpinFailLoginCount, QStringLiteral("0"));
        type_into(form->EditName, QStringLiteral("Unlocked"));
    });
    QCOMPARE(counterShown, 3);
    QCOMPARE(
        m_session.scalar(QStringLiteral("select FAILLOGINCOUNT || NAME from RV_USR where USERID='LOCKME'")),
        QStringLiteral("0Unlocked"));
    // the password nobody retyped is the one that was stored
    QCOMPARE(storedHash(QStringLiteral("LOCKME")), hash);
    QCOMPARE(loginRefusal(QStringLiteral("LOCKME"), QStringLiteral("OPEN1")), QString());
}

void tst_zusrdtl::deletedUser_takesHisRightsAlong_aNewOneOfTheSameIdHasNone()
{
    // the demo's clerk WANG, with his rights on purchase orders and a menu row
    m_session.exec(
        QStringLiteral("update or insert into RV_MENUUSEROPTION (USERID, PROGRAMID) values ('WANG', 'PO') "
                       "matching (USERID, PROGRAMID)"));
    const QString rights =
        QStringLiteral("select OFUNCTIONAUTH from SP_ZGETUSERSECUREDFUNCTION('WANG', 'N', 'PO', 'PO')");
    QCOMPARE(m_session.scalar(rights), QStringLiteral("YYYYYYYYNNNY"));

    m_session.boxes->clear();
    runUserForm(doDel, QStringLiteral("WANG"), [](Tfrm_zusrdtl *) {});
    for (const MessageBoxAnswerer::Shown &box : m_session.boxes->shown())
        QVERIFY2(box.kind != mkError, qPrintable(box.text));
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from RV_USR where USERID='WANG'")),
             QStringLiteral("0"));
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from RV_SECU where USERID='WANG'")),
             QStringLiteral("0"));
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from RV_MENUUSEROPTION where USERID='WANG'")),
             QStringLiteral("0"));

    // created again under the same id, he starts without the rights of the one deleted
    m_session.exec(
        QStringLiteral("insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('WANG', 'Wang again', "
                       "10, 'O')"));
    QCOMPARE(m_session.scalar(rights), QStringLiteral("NNNNNNNNNNNN"));
}

void tst_zusrdtl::clerkSession_runsForTheClerkWithoutTheAdministratorsRight()
{
    const QString who = QStringLiteral("select OUSERID || '/' || OLEVELNO from SP_SESSION_USER");
    const QString may = QStringLiteral("select OMAY from SP_SESSION_MAY('ZUSRMAS', 0)");
    QCOMPARE(m_session.scalar(who), QStringLiteral("TESTER/99"));
    QCOMPARE(m_session.scalar(may), QStringLiteral("Y"));
    QVERIFY(m_session.loginAs(QStringLiteral("CLERK9")));
    const auto back = qScopeGuard(
        [this] { QVERIFY(m_session.fx->loginAs(QStringLiteral("TESTER"), QStringLiteral("TESTER"))); });
    QCOMPARE(rvglobal1().UserCode(), QStringLiteral("CLERK9"));
    // every one of the modules' connections runs for the clerk
    for (TdbOClientConnection *c :
         {zdm_master->client_connection, dm_master1->client_connection, dm_masterac->client_connection}) {
        DboRequest r;
        r.FunctionCode = QStringLiteral("MetaSql");
        r.SQL = {who};
        QCOMPARE(c->request(r).Records.value(1), QStringList{QStringLiteral("CLERK9/10")});
    }
    QCOMPARE(m_session.scalar(may), QStringLiteral("N"));
}

void tst_zusrdtl::guardRefusal_reachesTheClerkAsItsOwnSentence()
{
    // A clerk who may look at the users but not change them: the database's guard refuses his statement,
    // and he is told its sentence, not the engine's exception number, name and trace.
    QVERIFY(m_session.loginAs(QStringLiteral("CLERK8")));
    const auto back = qScopeGuard(
        [this] { QVERIFY(m_session.fx->loginAs(QStringLiteral("TESTER"), QStringLiteral("TESTER"))); });
    QCOMPARE(m_session.owner(QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION6) "
                                            "values ('CLERK8', 'ZUSRMAS', 'Y', 'Y')")),
             QString());
    const QString name = QStringLiteral("select NAME from RV_USR where USERID = 'WANG'");
    const QString before = m_session.scalar(name);
    QVERIFY(!before.isEmpty());
    const QString refused = raised_message(
        [this] { m_session.exec(QStringLiteral("update RV_USR set NAME = 'x' where USERID = 'WANG'")); });
    QCOMPARE(refused,
             QStringLiteral("没有权限: 用户 CLERK8 不能修改用户资料,需要模块 ZUSRMAS [Edit] 的权限!"));
    QCOMPARE(m_session.scalar(name), before);
}

void tst_zusrdtl::strongerUser_refusedInTheSessionsLanguage_whatWasTypedKept()
{
    // A user maintainer of level 10 types a password for ADMIN (level 99) and saves: the database refuses,
    // the screen says so in the English session's words, and the form keeps what he typed.
    QVERIFY(m_session.loginAs(QStringLiteral("CLERK6")));
    const auto back = qScopeGuard([this] {
        dm_master1->LanguageID = QStringLiteral("C");
        QVERIFY(m_session.fx->loginAs(QStringLiteral("TESTER"), QStringLiteral("TESTER")));
    });
    QCOMPARE(m_session.owner(QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, "
                                            "FUNCTION3, FUNCTION4) values ('CLERK6', 'ZUSRMAS', 'Y', 'Y', "
                                            "'Y', 'Y')")),
             QString());
    dm_master1->LanguageID = QStringLiteral("E");
    const QString hash = storedHash(QStringLiteral("ADMIN"));
    QVERIFY(!hash.isEmpty());
    const QString failures = QStringLiteral("select FAILLOGINCOUNT from RV_USR where USERID='ADMIN'");
    const QString failuresBefore = m_session.scalar(failures);
    auto host = open_edit_host(QStringLiteral("ZUSRDTL"), doEdit, QStringLiteral("USERID='ADMIN'"),
                               QStringLiteral("USERID"));
    auto *form = qobject_cast<Tfrm_zusrdtl *>(host->ChildForm());
    QVERIFY(form);
    type_into(form->EditUserPassword, QStringLiteral("mine1"));
    type_into(form->SpinFailLoginCount, QStringLiteral("3"));
    m_session.boxes->clear();
    const QString refused = raised_message([&] { host->btn_okClick(); });
    QCOMPARE(refused,
             QStringLiteral("No right: User CLERK6 cannot change user ADMIN, whose level is above his "
                            "own level 10!"));
    QCOMPARE(form->EditUserPassword->text(), QStringLiteral("MINE1"));
    QCOMPARE(form->SpinFailLoginCount->value(), 3);
    QCOMPARE(storedHash(QStringLiteral("ADMIN")), hash);
    QCOMPARE(m_session.scalar(failures), failuresBefore);
    // the same refusal in a Chinese session is the database's own sentence
    dm_master1->LanguageID = QStringLiteral("C");
    QCOMPARE(raised_message([&] { host->btn_okClick(); }),
             QStringLiteral("没有权限: 用户 CLERK6 不能修改级别高于自己级别 10 的用户 ADMIN!"));
    m_session.boxes->queue_answers({mrYes});
    host->btn_cancelClick();
}

void tst_zusrdtl::boxesOfASave_lookLikeEveryOtherOfTheirKind_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("byTheDatabase"); // the guard refuses the save; else the screen's own check
    QTest::addColumn<QStringList>("boxes");
    // the host's question, then the refusal: an error box, whoever refuses
    QTest::newRow("database's refusal, Chinese")
        << "C" << true << QStringList{"确认 / question / 是 否", "错误 / error / 是"};
    QTest::newRow("database's refusal, English")
        << "E" << true << QStringList{"Confirm / question / Yes No", "Error / error / Yes"};
    QTest::newRow("screen's own check, Chinese")
        << "C" << false << QStringList{"确认 / question / 是 否", "错误 / error / 是"};
}

void tst_zusrdtl::boxesOfASave_lookLikeEveryOtherOfTheirKind()
{
    QFETCH(QString, language);
    QFETCH(bool, byTheDatabase);
    QFETCH(QStringList, boxes);
    const auto back = qScopeGuard([this] {
        dm_master1->LanguageID = QStringLiteral("C");
        QVERIFY(m_session.fx->loginAs(QStringLiteral("TESTER"), QStringLiteral("TESTER")));
    });
    std::unique_ptr<Tfrm_zdtl> host;
    if (byTheDatabase) {
        // a user maintainer of level 10 changes the password of ADMIN (level 99)
        QVERIFY(m_session.loginAs(QStringLiteral("CLERK5")));
        QCOMPARE(m_session.owner(QStringLiteral(
                     "update or insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, "
                     "FUNCTION4) values ('CLERK5', 'ZUSRMAS', 'Y', 'Y', 'Y', 'Y') matching (USERID, "
                     "PROGRAMID)")),
                 QString());
        host = open_edit_host(QStringLiteral("ZUSRDTL"), doEdit, QStringLiteral("USERID='ADMIN'"),
                              QStringLiteral("USERID"));
    } else {
        // a new user without a password
        host = open_edit_host(QStringLiteral("ZUSRDTL"), doInsert, QStringLiteral("1=2"),
                              QStringLiteral("USERID"));
    }
    dm_master1->LanguageID = language;
    auto *form = qobject_cast<Tfrm_zusrdtl *>(host->ChildForm());
    QVERIFY(form);
    if (byTheDatabase)
        type_into(form->EditUserPassword, QStringLiteral("mine1"));
    else
        type_into(form->EditUserID, QStringLiteral("NOPASS"));
    QCOMPARE(boxes_shown_by([&] { click(host->btn_ok); }), boxes);
    m_session.boxes->queue_answers({mrYes});
    host->btn_cancelClick();
}

QTEST_MAIN(tst_zusrdtl)
#include "tst_zusrdtl.moc"
