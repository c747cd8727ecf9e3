// The letter launcher against the server and the database built from the scripts: every way a program
// runs (report centre, generic list, form class), the letter buttons whose screens are not built, the
// refusals of a user without rights or without a user code, and the hourglass after each of them.

#include "support/screen_fixture.h"

#include "dataaccess/routines/busy_cursor.h"
#include "framework/busy_cursor_qt.h"
#include "framework/form_registry.h"
#include "framework/rptsel.h"
#include "framework/zlst.h"
#include "framework/zlstcomp.h"
#include "trustee/letter2.h"
#include "trustee/letter2_rules.h"
#include "trustee/register_letter_forms.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QtTest>

namespace {

QStringList g_opened;

// A letter screen that notes the rights it was opened with instead of showing itself.
class Tfrm_TLTRFORM : public QDialog
{
public:
    using QDialog::QDialog;
    int exec() override
    {
        g_opened << QStringLiteral("form ") + rvglobal1().PgmFunkey();
        return 0;
    }
};

} // namespace

class tst_letter2 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void runProgram_opensEachKindWithTheUsersRights();
    void buttons_data();
    void buttons();
    void refusals_data();
    void refusals();
    void escape_closesOnlyOnYes();
    void enterOrSpaceOnOpening_runsTheFirstLetter_data();
    void enterOrSpaceOnOpening_runsTheFirstLetter();

private:
    Tfrm_letter2 *open();
    ScreenSession m_s;
    Tfrm_letter2 *m_launcher = nullptr;
};

void tst_letter2::initTestCase()
{
    QVERIFY(m_s.start());
    register_framework_forms();
    register_letter_forms();
    register_form_class<Tfrm_TLTRFORM>(QStringLiteral("Tfrm_TLTRFORM"));
    // the hourglass of the running program, so that one left on is seen as the application's cursor
    install_qt_busy_cursor();
    m_s.exec(QStringLiteral(
        "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('LCLERK', 'Letters', 1, 'O')"));
    m_s.exec(QStringLiteral(
        "insert into RV_PGM (PROGRAMID, DESCRIPTION, ISREPORT) values ('TLTRFORM', 'Form', 'N')"));
    for (const char *id : {"LETTER2", "TLTRFORM", "LETTYMAS", "ZRMKMAS1", "SPROXY", "LETTER_SP"})
        m_s.exec(QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION6) "
                                "values ('LCLERK', '%1', 'N', 'Y', 'Y')")
                     .arg(QLatin1String(id)));
    // a row without any right is no right
    m_s.exec(QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION6) "
                            "values ('LCLERK', 'MILETTER', 'N', 'N')"));
}

void tst_letter2::cleanupTestCase()
{
    m_s.stop<Tfrm_letter2>();
}

void tst_letter2::init()
{
    rvglobal1().setUserCode(QStringLiteral("LCLERK"));
    rvglobal1().setPgmFunkey(QString());
    dm_master1->LanguageID = QStringLiteral("C");
    g_opened.clear();
    m_s.boxes->clear();
}

void tst_letter2::cleanup()
{
    delete m_launcher;
    m_launcher = nullptr;
    // whatever ran, refused or not, the hourglass is gone
    QCOMPARE(BusyCursor::depth(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
}

Tfrm_letter2 *tst_letter2::open()
{
    m_launcher = make_form<Tfrm_letter2>();
    m_launcher->show();
    m_launcher->activateWindow();
    if (!QTest::qWaitForWindowActive(m_launcher))
        qWarning("launcher not active");
    return m_launcher;
}

void tst_letter2::runProgram_opensEachKindWithTheUsersRights()
{
    Tfrm_letter2 *launcher = open();
    QCOMPARE(launcher->windowTitle().startsWith(QLatin1String("Letter Menu2")), true);
    QVERIFY(!launcher->btn_ok->isVisible());
    QVERIFY(!launcher->btn_ok->isEnabled());

    // a program without list parameters: its form class, with the rights fetched for it
    QCOMPARE(raised_message([&] { launcher->RunProgram(QStringLiteral("TLTRFORM")); }), QString());
    QCOMPARE(g_opened, QStringList{QStringLiteral("form NYNNNYNNNNNN")});
    QCOMPARE(launcher->statusText(Tfrm_zform::PanelMsg), QStringLiteral("Program TLTRFORM is completed."));

    // a program with list parameters: the generic list over the framework's list datasets
    QString listProgram;
    when_shown<Tfrm_zlst>([&](Tfrm_zlst *list) { listProgram = list->ProgramID(); });
    QCOMPARE(raised_message([&] { launcher->RunProgram(QStringLiteral("LETTYMAS")); }), QString());
    QCOMPARE(listProgram, QStringLiteral("LETTYMAS"));
    QCOMPARE(launcher->listcomp->MasterData.DataSet, zdm_master->cds_MasterList);
    QCOMPARE(launcher->listcomp->DetailData.DataSet, zdm_master->cds_DetailList);

    // a report: the report centre with the report loaded
    QString centreProgram;
    bool cursorWhileShown = true;
    when_shown<Tfrm_rptsel>([&](Tfrm_rptsel *centre) {
        centreProgram = centre->statusText(Tfrm_zform::PanelProgramId);
        cursorWhileShown = QGuiApplication::overrideCursor() != nullptr;
    });
    QCOMPARE(raised_message([&] { launcher->RunProgram(QStringLiteral("ZRMKMAS1")); }), QString());
    QCOMPARE(centreProgram, QStringLiteral("ZRMKMAS1"));
    QVERIFY(!cursorWhileShown);
    QCOMPARE(launcher->statusText(Tfrm_zform::PanelMsg), QStringLiteral("Program ZRMKMAS1 is completed."));
}

void tst_letter2::buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("shown");
    // screens this test does not register: the launcher names the class it lacks and stays up
    QTest::newRow("mail merge") << "sproxy"
                                << "SPROXY"
                                << "Class Tfrm_SPROXY not found";
    QTest::newRow("special proxy report") << "Letter_sp"
                                          << "LETTER_SP"
                                          << "Class Tfrm_LETTER_SP not found";
    // the clerk holds a row for the missing-income letters without any right in it
    QTest::newRow("missing income, no right") << "MILETTER"
                                              << "MILETTER"
                                              << "您没有权限使用该模块,请与管理员联系 !";
}

void tst_letter2::buttons()
{
    QFETCH(QString, button);
    QFETCH(QString, program);
    QFETCH(QString, shown);
    Tfrm_letter2 *launcher = open();
    auto *b = launcher->findChild<QPushButton *>(button);
    QVERIFY(b);
    QCOMPARE(letter_program_of_button(QStringLiteral(" ") + b->objectName() + QStringLiteral(" ")), program);
    click(b);
    QCOMPARE(m_s.boxes->last_text(), shown);
    QVERIFY(launcher->isVisible());
    QCOMPARE(launcher->statusText(Tfrm_zform::PanelMsg),
             QStringLiteral("Program ") + program + QStringLiteral(" is completed."));
    QVERIFY(g_opened.isEmpty());
}

void tst_letter2::refusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("message");
    // each branch refuses before anything opens, and each refusal takes the hourglass away (see cleanup)
    QTest::newRow("form, no right, Chinese") << "LCLERK"
                                             << "C"
                                             << "MILETTER"
                                             << "您没有权限使用该模块,请与管理员联系 !";
    QTest::newRow("form, no right, English") << "LCLERK"
                                             << "E"
                                             << "MILETTER"
                                             << "User has no Security!";
    QTest::newRow("list, unknown user") << "NOBODY"
                                        << "E"
                                        << "LETTYMAS"
                                        << "User has no Security!";
    QTest::newRow("report, unknown user") << "NOBODY"
                                          << "E"
                                          << "ZRMKMAS1"
                                          << "User has no Security!";
    QTest::newRow("no user code") << ""
                                  << "E"
                                  << "TLTRFORM"
                                  << "User code is null !";
    QTest::newRow("not in the catalogue") << "LCLERK"
                                          << "E"
                                          << "NOLETTER"
                                          << "No Program definition, Call Administrator!";
}

void tst_letter2::refusals()
{
    QFETCH(QString, user);
    QFETCH(QString, language);
    QFETCH(QString, program);
    QFETCH(QString, message);
    rvglobal1().setUserCode(user);
    dm_master1->LanguageID = language;
    rvglobal1().setPgmFunkey(QStringLiteral("before"));
    Tfrm_letter2 *launcher = open();
    QCOMPARE(raised_message([&] { launcher->RunProgram(program); }), message);
    QVERIFY(g_opened.isEmpty());
    // a refused program leaves the rights of the session as they were
    QCOMPARE(rvglobal1().PgmFunkey(), QStringLiteral("before"));
    QCOMPARE(launcher->statusText(Tfrm_zform::PanelMsg),
             QStringLiteral("Program ") + program + QStringLiteral(" is completed."));
}

void tst_letter2::escape_closesOnlyOnYes()
{
    Tfrm_letter2 *launcher = open();
    m_s.boxes->queue_answers({mrNo});
    press(launcher, Qt::Key_Escape);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("你确定要现在关闭吗 ?"));
    QVERIFY(launcher->isVisible());
    m_s.boxes->queue_answers({mrYes});
    press(launcher, Qt::Key_Escape);
    QVERIFY(!launcher->isVisible());
}

void tst_letter2::enterOrSpaceOnOpening_runsTheFirstLetter_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void tst_letter2::enterOrSpaceOnOpening_runsTheFirstLetter()
{
    // The launcher opens with the focus on its first letter button, not on the toolbar's Exit: the key
    // runs that letter (a screen this test does not register) and asks nothing about closing.
    QFETCH(int, key);
    Tfrm_letter2 *launcher = open();
    QCOMPARE(QApplication::focusWidget(), launcher->sproxy);
    press(launcher, key);
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Class Tfrm_SPROXY not found"));
    QVERIFY(launcher->isVisible());
    QCOMPARE(launcher->statusText(Tfrm_zform::PanelMsg), QStringLiteral("Program SPROXY is completed."));
}

QTEST_MAIN(tst_letter2)
#include "tst_letter2.moc"
